// Rotary kinematics by machine type.
//
// The other directions of the tool-pose chain of kin_pose.h: machine X Y Z from a tool-tip
// point and two rotary angles (ordinary and tool-centre-point variants), turning a point with the
// table in tool-centre-point mode, moving points of spindle-side and table-side machine-part
// models into work coordinates at the current angles (interference checks, polygon-tool cut),
// a plain turn about Z by the table angle, and saving the pose of a step that raised a finding.
//
// Called by the chain (kin_chain.h), the simulation worker, the interference checks and the
// work model's polygon-tool cut.
#pragma once

#include <cstdint>

#include "defs/nc_modal.h"

// Cosine and sine of the current machine angles: cos R1, sin R1, cos R2, sin R2, with their
// direction signs; refreshed by every kin_to_machine.
extern double g_rot_trig[4];
// Cosine and sine of the two table angles in tool-centre-point mode (same layout), set by the
// run drivers.
extern double g_tcp_table_trig[4];
// Angle (degrees) by which the polygon-tool cut turns its points about Z; set by the worker.
extern double g_table_turn_angle;

// The pose of the step that raised a finding (SimMoveRecord, g_sim_move_record): a new tool
// table forgets its tool, so it lives in defs/nc_modal.h.

// Inverse chains: the machine X Y Z that puts the tool tip at tip with these angles (degrees).
void kin_rotate_pos(const double tip[3], const double angles[2], double mach[3]);
// The same with the active length offset as the tool length (tool-centre-point mode).
void kin_machine_point(const double tip[3], const double angles[2], double mach[3]);

// Table turn of tool-centre-point mode by g_tcp_table_trig, and its inverse; in place.
void kin_rotate_pos_type2(double p[3]);
void kin_rotate_pos_type2_back(double p[3]);

// A point of a machine-part model, given relative to the machine point at zero angles, in work
// coordinates at machine position mach, with the angles of g_rot_trig. Every member writes out.
void kin_spindle_to_work_head(const double mach[5], const double p[3], double out[3]);
void kin_spindle_to_work_mix(const double mach[5], const double p[3], double out[3]);
void kin_spindle_to_work_mix2(const double mach[5], const double p[3], double out[3]);
void kin_spindle_to_work_table(const double mach[5], const double p[3], double out[3]);
void kin_spindle_to_work_table2(const double mach[5], const double p[3], double out[3]);

// Directions turned by the current angles (g_rot_trig): both axes with the tool-axis rules, or
// axis 1 alone.
void kin_rotate_part_a(const double in[3], double out[3]);
void kin_rotate_part_b(const double in[3], double out[3]);
// X and Y turned about Z by g_table_turn_angle.
void kin_rotate_table_angle(const double in[3], double out[3]);

// Copies the current tool, positions, work offset and pose into g_sim_move_record, with the
// marks of where the tool met the material at that pose (none: nothing was met).
void kin_save_pos_state(const AlarmMarks& marks = AlarmMarks{});
