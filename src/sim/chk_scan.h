// Shared pieces of the structure interference checks (sim/chk_head.h, sim/chk_arbor.h): the box
// tests that reject whole models, triangles and lines cheaply, the scans of a machine part's
// facet records against one posed triangle or one line, and the rotary angles the posing
// transforms read.
//
// Boxes are a minimum and a maximum corner. Boxes that only touch overlap; "strictly inside"
// needs every side clear. A part's records are sorted by their maximum z, highest first, so a
// scan stops at the first record that lies wholly below the triangle or line.
#pragma once

#include "defs/mach_model.h"

// Boxes and points.
bool chk_boxes_disjoint(const double a_min[3], const double a_max[3], const double b_min[3],
                        const double b_max[3]);
bool chk_box_strictly_inside(const double in_min[3], const double in_max[3],
                             const double out_min[3], const double out_max[3]);
bool chk_point_strictly_inside(const double p[3], const double min[3], const double max[3]);
// All n points lie beyond one face of the box (all above its maximum z, all below its minimum
// x, ...).
bool chk_points_beyond_one_face(const double* const points[], int n, const double min[3],
                                const double max[3]);
// Bounding box of two points.
void chk_line_bounds(const double p0[3], const double p1[3], double min[3], double max[3]);

// Record scans. 1 when the posed triangle (nine doubles, its box given) crosses a facet of the
// model; 1 when the line p0-p1 meets a facet of the model. 0 otherwise.
int chk_triangle_hits_model(const MachineModel* model, const double tri[9],
                            const double tri_min[3], const double tri_max[3]);
int chk_line_hits_model(const MachineModel* model, const double p0[3], const double p1[3]);

// The posing transforms of the kinematics turn by the cosines and sines of g_rot_trig. A check
// handed a machine position makes those the position's own angles for its duration, so a
// position whose trigonometry was never refreshed is still posed at its angles. The global is
// written only when it differs (true: saved holds the old values for the restore), so the
// usual step, whose chain refreshed it, leaves it untouched for readers on other threads.
bool chk_angles_of_position(const double pos[5], double saved[4]);
void chk_angles_restore(bool replaced, const double saved[4]);
