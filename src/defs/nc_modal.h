// The part of the interpreter's modal state (NcModal, nc/nc_state.h) that the layers below the
// interpreter read or seed: the program, machine and target positions, the plane, the modes the
// kinematics follow, the cutting and cycle marks of the move, the tool-length offset in force,
// the line being run, the alarm pose and the process marks. The interpreter writes them and
// nc_reset puts them into their start state; the kinematics, the work model, the view and the
// simulation read them; the controller, settings and tool readers seed a few (the plane, the
// cutting and tool-centre modes, the control point, the length offset). They live here, with
// the definitions, because those readers sit lowest.
//
// Positions are five doubles X, Y, Z, rotary 1, rotary 2 (mm and degrees).
#pragma once

#include <cstdint>

// ---- The line and the current move ----------------------------------------------------
extern int g_line_no;
extern int g_motion_mode;        // 0 rapid, 1 line, 2 CW arc, 3 CCW arc, 132 point-list block
extern double g_nc_prev[5];
extern double g_nc_target[5];
extern double g_nc_last_abs[5];  // base of incremental words
extern double g_nc_cmd_pos[5];   // commanded position (target with length offset, rotation, mirror)

// Program and machine position (the kinematics keep them up to date).
extern double g_prog_pos[5];
extern double g_mach_pos[5];
// The machine position the kinematics computed for the end of the last move (g_mach_pos
// itself is stepped along a move by the simulation); the end of tool-centre-point control
// takes the program position back from it.
extern double g_mach_pos_copy[5];
// Non-zero while a tool change is in progress (set by the simulation's tool change).
extern int g_tool_change_active;

// ---- Modal codes ----------------------------------------------------------------------
extern int g_plane;              // 17, 18, 19; negative for the reversed planes
extern int g_plane_axis1;        // first plane axis (0 X, 1 Y, 2 Z)
extern int g_plane_axis2;        // second plane axis
extern int g_plane_axis3;        // axis normal to the plane
extern int g_incremental;        // G91
extern int g_gcode_special;      // last G code of the block, decimal codes as number x 10 + digit
extern int g_tcp_mode;
extern int g_len_comp_dir;       // 1 G43, -1 G44, 0 off
extern int g_cut_on;
extern int g_pos_input_mode;     // 0 normal, 1 first leg handed out, 2 machine coordinates
extern int g_block_mach_coord;   // G53 block
extern int g_cycle_code;         // 80 = no cycle

// Plane selection: resolves the requested plane in g_plane (17, 18 or 19) through the
// controller's plane codes (g_plane_codes, defs/ctl.h) into the machine plane (+-17, +-18,
// +-19) and sets the three plane axis indices. The interpreter calls it for G17-G19 and at its
// reset, the controller definition reader once the axis letters are known.
void nc_set_plane();

// ---- Tool-length offset in force --------------------------------------------------------
extern double g_len_offset;
extern double g_tool_len_vector[3];
extern int g_len_axis;

// 1 while the comment-defined tool 0 is current (tools from NC comments, nc/nc_state.h).
extern int g_comment_tool_current;

// Set by the step driver for the elementary moves of a canned cycle that pass its position
// test; while set, the cutting of a view marks no cut end as beyond the flute length.
// The work model's name for g_cycle_retract: the step driver keeps both equal.
extern int g_cycle_move_flag;

// 1 while a data check runs (nc/nc_check.h): the step driver splits no rapid and lists no
// interference.
extern int32_t g_check_running;

// ---- Processes of the program (the "VELMOR:" comment directives, nc/nc_text.h) -------------
constexpr int NC_PROCESS_MAX = 200;
extern int32_t g_process_cut[NC_PROCESS_MAX]; // 1 when the process removed material
extern int32_t g_process_index;

// ---- The alarm pose ---------------------------------------------------------------------
// Where the tool met the material at the step of a finding, for the tool pane to mark on its
// picture of that tool: the lowest and the highest removed point along the tool's axis, each
// as its distance from the axis and its height above the tip at the step's pose (mm). None for
// a finding of a step that removed nothing, an over-stroke or an error of the NC data.
struct AlarmMarks {
    int32_t count;      // 0 none, 2: [0] the lowest point, [1] the highest
    double radius[2];
    double height[2];
};

// The pose of the step that raised a finding; the kinematics save it (kin_save_pos_state,
// kin/kin_rotary.h), the 3D view draws the alarm pose from it (the J key swaps its positions
// with the current ones; its tool and marks stay), a new tool table forgets its tool.
// The field order is the one the run's records keep.
struct SimMoveRecord {
    int32_t tool_no;
    double prog[5];
    double mach[5];
    double work_offset[5];
    double tip[3];
    double axis[3];
    double prev[5];  // program position where the step began
    AlarmMarks marks;
};
extern SimMoveRecord g_sim_move_record;

// The record's tool and marks are written by the run's worker while the window's tool pane
// may be painting them: both go through these, under one lock.
void sim_record_set_tool(int32_t tool_no, const AlarmMarks& marks);
// The record's marks when its tool is tool_no (0 or more), else none.
AlarmMarks sim_record_marks_of(int32_t tool_no);
// The record keeps its tool and pose but marks nothing (a run that ended on an error of its
// NC data).
void sim_record_forget_marks();
