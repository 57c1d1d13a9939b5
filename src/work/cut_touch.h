// Where the tool met the material at a step: of every piece of material the step's cut removed,
// the point lowest and the point highest along the tool's axis, each measured from the pose
// along the step where the tool first reached it (the tip and axis it cuts at, in the work's own
// frame, moved back along the step's move until the tool's outline, defs/tool_profile.h, no
// longer holds the point). The simulation keeps them with the alarm pose of a finding
// (defs/nc_modal.h: AlarmMarks), for the tool pane to mark where a crash or an overload touched
// its tool.
//
// A removed piece is a range along one dexel line, and a point's height above the tip changes
// linearly along a line: its extreme points lie at the ends of the line's removed pieces, and of
// several points of one height the farthest from the axis, too (the distance is convex along a
// line). So the cutting code hands over the outermost ends of what one line lost
// (work_touch_piece), per removed piece, never per line tested.
//
// The cut of a step that runs on several threads gives each worker a CutTouch of its own; the
// caller merges them when the workers are done. Points are ordered totally (height to a
// micrometre, then distance from the axis, then the height itself), so the merge gives the same
// points in any order. Steps cut in batches (work_cut_recorded) keep none, nor do the steps the
// simulation tells to keep none (work_touch_keep): neither kind can raise a finding.
#pragma once

#include "defs/nc_modal.h"
#include "work/sweep.h"

#include <cstdint>

// The extreme points met so far: height above the tip along the axis, its level (the height in
// micrometres, rounded: heights that close count as one) and the squared distance from the axis;
// and the heights above the lowest and below the highest beyond which no point can take their
// place (both 0 while there is none: every point is looked at).
struct CutTouch {
    bool any;
    int64_t low_level, high_level;
    double low_h, low_r2;
    double high_h, high_r2;
    double low_gate, high_gate;
};

// ---- The step ---------------------------------------------------------------------------

// Forgets the step's points, for a step of the current tool (alarm_clear_flags, at the start of
// every step). Cuts of another tool during the step (the tools of a gang layout) keep none.
void work_touch_clear();
// Whether the steps from now on keep their points (at the start: yes). The simulation keeps them
// only for a step whose judgement may find something: the others would pay for them on every
// line they cut and never show them.
void work_touch_keep(bool keep);
// Sets the frame of a cut at tip and axis (the work's own frame, the axis as the cut snaps it),
// swept from the pose `move` back (null: none), when the current tool is the step's;
// work_touch_frame_end when the cut is done.
void work_touch_frame_begin(const double tip[3], const double axis[3], const double* move);
void work_touch_frame_end();
// Where a cut on this thread adds its points: the step's own, or null when no frame is on.
CutTouch* work_touch_sink();
// The solid of the part that cuts next (the cutter, a stage of the holder), whose outline tells
// where along the move it reached a point: from the frame's tip along its axis.
void work_touch_outline(const ToolOutline& o);
// Adds a worker's points to the step's.
void work_touch_merge(const CutTouch& t);
// The step's two points as the alarm pose keeps them (none when nothing was met).
AlarmMarks work_touch_marks();

// ---- Per removed piece ------------------------------------------------------------------

// The pose the cut under way measures from, in the axis order (a, b, line) of each view (the
// views' index is their line axis), the axis of unit length. `on` while the cut of a step that
// keeps its points runs (work_cut_swept); read by the cutting threads.
struct TouchFrame {
    bool on;
    double tip[3][3];
    double axis[3][3];
    bool moves;
    double move[3][3];
    double rise;        // the move along the axis: a point's height at the pose it was met at
                        // lies between its height at the cut's pose and that plus the rise
    ToolOutline outline;  // the solid of the part cutting (no parts: the step's pose counts)
};
extern TouchFrame g_touch_frame;

// Adds the point at height h above the tip and squared distance r2 from the axis (as computed:
// it may come out a little below 0) to t.
void work_touch_point(CutTouch* t, double h, double r2);
// Adds the point at offset p (view order) from the tip of view v's frame, as measured from the
// pose along the cut's move where the tool reached it; `into`: the sense along the line in which
// the piece it ends lies (+1 from its lower end, -1 from its upper), where the tool holds it.
void work_touch_point_met(CutTouch* t, int32_t v, const double p[3], double into);

// Adds the ends lo and hi of what the line at (x, y) of view v lost (its first removed value and
// its last) to t. Most pieces lie between the extremes found: for them only a height is worked
// out, inline, so the cutting loops make no call.
inline void work_touch_piece(CutTouch* t, int32_t v, double x, double y, double lo, double hi)
{
    const double* p = g_touch_frame.tip[v];
    const double* u = g_touch_frame.axis[v];
    const double dx = x - p[0], dy = y - p[1];
    const double across = dx * u[0] + dy * u[1];
    const double dz[2] = {lo - p[2], hi - p[2]};
    const double rise = g_touch_frame.rise;
    for (int i = 0; i < 2; i++) {
        const double h = across + dz[i] * u[2];
        if (h + (rise < 0.0 ? rise : 0.0) > t->low_gate && h + (rise > 0.0 ? rise : 0.0) < t->high_gate)
            continue;
        if (g_touch_frame.moves) {
            const double p[3] = {dx, dy, dz[i]};
            work_touch_point_met(t, v, p, i == 0 ? 1.0 : -1.0);
        } else {
            work_touch_point(t, h, dx * dx + dy * dy + dz[i] * dz[i] - h * h);
        }
    }
}
