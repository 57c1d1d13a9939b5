// Box and cylinder works: the pitch choice of the work dialog and the creators that lay a box
// or a cylinder onto the tri-dexel grid. The shell sets slot_count from "UNDO", calls
// work_choose_pitch, then creates the current work; a negative result of work_alloc is shown
// as "Memory over!" (caption "Data size error").
#pragma once

#include "work/work.h"

// A degenerate definition (zero or negative extent, length or radius, pitch <= 0, a value that
// is not finite, inner radius not below the outer): the creator has shown its own message and
// created nothing; the shell shows nothing more.
enum { WORK_CREATE_REFUSED = -20001 };

// Sets g_work_pitch (and g_move_pitch when the move pitch follows the work pitch), choosing the
// pitch from the 23-step list when "PITCH(WORK)" is AUTO.
void work_choose_pitch();

// The record must hold no work (work_free it first) and have slot_count set.
// corners: minimum X, Y, Z then maximum X, Y, Z in the work frame; placement: twelve doubles.
// Returns 1, WORK_CREATE_REFUSED, WORK_OUT_OF_RANGE (a corner at or beyond WORK_COORD_RANGE, or a
// placement that work_stock_in_range refuses), or the negative code of work_alloc (nx is then 0).
int32_t work_create_box(WorkModel* work, const double corners[6], const double placement[12],
                        double pitch);
int32_t work_create_box_identity(WorkModel* work, const double corners[6], double pitch);
// base: centre of the bottom face; axis 0 X, 1 Y, 2 Z; inner radius 0 gives a solid cylinder.
// Returns 1, WORK_CREATE_REFUSED, WORK_OUT_OF_RANGE (the cylinder reaches WORK_COORD_RANGE), or
// the negative code of work_alloc (nx is then 0).
int32_t work_create_cylinder(WorkModel* work, const double base[3], int32_t axis, double length,
                             double outer_radius, double inner_radius, double pitch);
