// Cutting the three views of one pose, or of a batch of poses in order, on the team of
// work/dexel_cut_pool.h. Worker w of T owns row j of view v (X 0, Y 1, Z 2) when (j + v) mod T
// is w, the same rows for every pose, so every line is cut by one thread and sees the poses'
// cuts in their order: the lines come out as a cut on one thread leaves them, and a worker runs
// through the poses of a batch without waiting for the others. Rows are dealt out cyclically
// because the material and the tool's shadow are spread unevenly along b. The removed volume of
// a view is the sum of its pieces' volumes in the order of a cut on one thread: each worker
// logs its rows' addends, and the last worker to finish a view of a pose folds the logs row by
// row. Changed display blocks are marked per worker and merged at its end.
//
// A pose records what the per-line cut reads of the cut state, so the poses of a batch need no
// globals of their own. A batch takes only the current tool's ordinary recipes (BALL, FLAT,
// VERTICAL and the recipe of the other analytic types) with the length and chip checks off;
// everything else is cut one pose at a time with the cut state's globals set for that pose.
#pragma once

#include "work/dexel_view.h"

#include <cstdint>

struct PoseCut {
    DexelView views[3];         // boxes, section points and axis in view order; sums out
    double plane[4];            // g_cut_plane
    double flute_reach;         // g_cut_flute_reach
    double flute_shift;         // g_cut_flute_shift
    double radius, radius_sq;   // g_cut_radius, g_cut_radius_sq
    double p1[3];               // section point P1, work frame
    double axis[3];             // g_cut_axis
    double axis_len;            // g_cut_axis_len
    double axis_len_sq;         // g_cut_axis_len_sq
    uint8_t end_colours[2];     // g_cut_end_colours
    int32_t end_ids[2];         // g_cut_end_ids
    int32_t motion_mode;        // g_motion_mode
    int32_t cycle_move;         // g_cycle_move_flag
    uint8_t pen;                // g_cut_pen_code
    bool deep_check;            // g_cut_deep_check (a pose cut alone)
    bool deep;                  // out: a line lost material deeper than the crash depth
};

// 1: the reference cut (tests): one thread, every line of the boxes, the plain per-line cut.
extern int32_t g_cut_plain;

// Records the cut state of the pose set up by the cut at a pose (globals and g_dexel_views).
void dexel_cut_capture(PoseCut* pose);

// Whether poses of the current tool can be cut in a batch.
bool dexel_cut_batchable();

// Cuts the poses in order with the current tool on up to `threads` threads and leaves each
// view's removed volume and ends in the pose. More than one pose only when batchable; one
// pose is cut with the cut state's globals, which must describe it.
void dexel_cut_poses(PoseCut* poses, int32_t count, int32_t threads);
