// Cutting at a tool pose: removes the current tool (defs/tool_select.h) from a work at one
// tool tip and tool axis given in work coordinates, then runs the shank and arbor passes
// (work/cut_shank.h). The simulation calls it for every cutting position of a move (through
// the cutting step of work/cut_step.h for gang layouts); the main window and the control-point
// dialog call it too. Callers prepare g_cut_end_colours and g_cut_end_ids first.
#pragma once

#include "work/cut_job.h"
#include "work/work.h"

#include <cstdint>

// Cuts the current tool at the pose; sets g_step_volume (the cutter's share; the holder passes
// add theirs) and raises g_chk_cut_done when material was removed.
void work_cut_at_pose(WorkModel* work, const double tip[3], const double axis[3]);

// One pose of a batch: the tip and axis as work_cut_at_pose takes them and the end colours
// and ids its caller prepares; out: the step volume and whether material was removed.
struct PoseStep {
    double tip[3], axis[3];
    uint8_t end_colours[2];
    int32_t end_ids[2];
    double step_volume;
    int32_t cut_done;
};

// Whether poses of the current tool and settings can be cut in a batch: an ordinary recipe,
// no holder passes, no check that keeps run-wide values line by line.
bool work_cut_batchable();

// Records the cut of the current tool at the step's pose into `pose`, with what the cut reads
// of the moment (the move's modes, the pen), so that it can be cut later together with others
// (work_cut_recorded), as long as the current tool, the work and its slot stay. Leaves the cut
// state and the views as work_cut_at_pose sets them up; only when work_cut_batchable().
void work_cut_record(WorkModel* work, const PoseStep& step, PoseCut* pose);

// Cuts recorded poses in order, as calls of work_cut_at_pose with g_step_volume cleared before
// each would have cut them where they were recorded; the work's lines come out the same.
// Cutting may run ahead on other threads: only the steps' outputs tell what each pose removed.
// The views are left as the last pose leaves them; g_step_volume and g_chk_cut_done are the
// caller's. From one thread (the simulation's).
void work_cut_recorded(PoseCut* poses, PoseStep* steps, int32_t count);

// Index box of a solid of revolution about axis u from centre c with radius r and length len
// along u, on the work's grid: inclusive ranges per axis X, Y, Z, clamped to the grid. With
// `open` set the box also runs 10000 up the axis (the open shank). False when the solid
// cannot reach the grid.
bool work_cut_index_box(const WorkModel* work, const double c[3], const double u[3], double r,
                        double len, bool open, int32_t lo[3], int32_t hi[3]);
// Gives each view its ranges of axes a and b from the box and clears its sums.
void work_cut_set_view_boxes(const int32_t lo[3], const int32_t hi[3]);
// A point or vector of the work frame in the axis order (a, b, line) of view v.
void work_cut_to_view_order(const double p[3], int32_t v, double out[3]);
