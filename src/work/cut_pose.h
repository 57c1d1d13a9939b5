// Cutting at a tool pose: removes the current tool (defs/tool_select.h) from a work at one
// tool tip and tool axis given in work coordinates, then runs the shank and arbor passes
// (work/cut_shank.h). The simulation cuts every step of a move as what the tool sweeps from the
// pose the step leaves to its own (work/sweep.h), through the cutting step of work/cut_step.h
// for gang layouts; the main window and the control-point dialog cut a pose alone. Callers
// prepare g_cut_end_colours and g_cut_end_ids first.
#pragma once

#include "work/cut_job.h"
#include "work/work.h"

#include <cstdint>

// Cuts the current tool at the pose; sets g_step_volume (the cutter's share; the holder passes
// add theirs) and raises g_chk_cut_done when material was removed.
void work_cut_at_pose(WorkModel* work, const double tip[3], const double axis[3]);

// The pose a step leaves: the tip and axis as the cut takes them, and the machine position
// that places an imported (STL) tool.
struct CutFrom {
    double tip[3], axis[3];
    double mach[5];
};

// Sub-steps a step that turns the tool takes at most (work_cut_swept).
enum { SUB_STEPS_MOST = 1024 };

// Cuts what the current tool sweeps from `from` to the pose, both poses included, as
// work_cut_at_pose cuts the pose (from null: the pose alone). A step that keeps the tool's
// axis is swept exactly; one that turns it, or a tool whose recipe is not made of convex parts,
// is cut in sub-steps that keep the cut within 0.0005 mm of the tool's true sweep (as far as
// SUB_STEPS_MOST of them can), each swept as far as it can be. g_step_volume and g_chk_cut_done tell the whole step.
void work_cut_swept(WorkModel* work, const CutFrom* from, const double tip[3],
                    const double axis[3]);
// A step whose tip turns on a circular arc: its centre and the unit axis it turns about, in the
// frame of the tips.
struct CutArc {
    double centre[3];
    double axis[3];
};
// The same through n poses `via` on the way, each part swept from the pose before: a step whose
// path bends (sim/sim_curve.h). The parts end at the machine axes of their poses, which place an
// imported tool. A step on an arc the cut can sweep along (work_cut_arc_applies) is swept along
// it, its holder passes through the poses.
void work_cut_path(WorkModel* work, const CutFrom& from, const CutFrom* via, int32_t n,
                   const CutArc* arc, const double tip[3], const double axis[3]);
// The cut of a step on spinning work, a whole turn of what the tool sweeps from `from` to the
// pose, where the tool stands along the spinning axis at both ends and its tip steps in a plane
// through that axis (work/cut_spin.h): `centre` is a point of the spinning axis, in the frame of
// the tips. False, and nothing cut, where it does not apply (another tool or path, a cut that
// keeps the points the tool met). Sets g_step_volume and g_chk_cut_done as work_cut_swept does,
// without the holder passes; *holder_clear tells whether those would find nothing and change
// nothing at any angle.
bool work_cut_spin(WorkModel* work, const CutFrom& from, const double tip[3],
                   const double axis[3], const double centre[3], bool* holder_clear);
// Whether the cut sweeps a step on the arc along the arc itself: a tool of convex parts whose
// axis stays along the arc's, which runs along an axis of the work's grid; the step in one plane,
// at one distance from the centre, turning by no more than a right angle.
bool work_cut_arc_applies(const WorkModel* work, const CutFrom& from, const CutArc& arc,
                          const double tip[3], const double axis[3]);

// One step of a batch: the pose (and the pose it leaves, when `swept`) as work_cut_swept takes
// them, and the end colours and ids its caller prepares; out: the step volume and whether
// material was removed.
struct PoseStep {
    double tip[3], axis[3];
    bool swept;
    CutFrom from;
    bool on_arc;                // swept along `arc` (work_cut_arc_applies holds)
    CutArc arc;
    uint8_t end_colours[2];
    int32_t end_ids[2];
    double step_volume;
    int32_t cut_done;
};

// The swept step from `from` to (tip, axis) with the end colours and ids the caller prepared
// (g_cut_end_colours, g_cut_end_ids), not on an arc.
PoseStep work_cut_pose_step(const CutFrom& from, const double tip[3], const double axis[3]);

// A run begins (true) or ends (false). While a run cuts, only cutting changes the work, so a
// step whose sweep begins at the last pose cut need not cut that pose again; outside a run
// every cut takes both of its poses.
void work_cut_track(bool run);

// Whether poses of the current tool and settings can be cut in a batch: an ordinary recipe,
// holder passes that only measure (the caller runs them, work/holder_probe.h), no check that
// keeps run-wide values line by line.
bool work_cut_batchable();
// The step's pose as the cut takes it: tip and snapped axis in the work's own frame, and the
// move from the pose it leaves (zeros when not swept).
void work_cut_local_pose(const WorkModel* work, const PoseStep& step, double tip[3],
                         double axis[3], double move[3]);
// The holder passes of the step's pose, as the cut at the pose runs them after its cutter
// (a recorded step whose holder may meet the work: work/holder_probe.h).
void work_cut_holder_at(WorkModel* work, const PoseStep& step);

// Records the cut of the current tool at the step into `pose`, with what the cut reads of the
// moment (the move's modes, the pen), so that it can be cut later together with others
// (work_cut_recorded), as long as the current tool, the work and its slot stay. Leaves the cut
// state and the views as work_cut_swept sets them up; only when work_cut_batchable(). False,
// with nothing recorded, for a step that one recorded cut cannot hold (one that turns the tool).
bool work_cut_record(WorkModel* work, const PoseStep& step, PoseCut* pose);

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
// The same for the solid swept from c - move to c: the box of both ends.
bool work_cut_index_box_swept(const WorkModel* work, const double c[3], const double u[3],
                              double r, double len, bool open, const double move[3],
                              int32_t lo[3], int32_t hi[3]);
// The move of the cut under way from the pose it leaves, in the frame of g_cut_tip (zeros: the
// pose alone).
extern double g_cut_move[3];
// Gives a view, or each view, its ranges of axes a and b from the box and clears its sums.
void work_cut_set_view_box(DexelView* view, const int32_t lo[3], const int32_t hi[3]);
void work_cut_set_view_boxes(const int32_t lo[3], const int32_t hi[3]);
// A point or vector of the work frame in the axis order (a, b, line) of view v.
void work_cut_to_view_order(const double p[3], int32_t v, double out[3]);
