// Whether a cut went deep: a rapid move (and a part of the tool that must not cut: its shank
// stages and holder, when ARBOR CHECK breaks or stops on them) is a crash only where it entered
// material by more than WORK_CRASH_DEPTH, measured inside the solid it swept. Machines position
// to a few micrometres: a tool coming back by rapid along a wall it cut may take what rounding
// and the model's straight sweeps left there, and that is no crash; an entry of twice as much is
// always one. Between DEXEL_TOUCH and WORK_CRASH_DEPTH the cut takes the material and raises
// nothing.
//
// The test is the cut's own tool made smaller by WORK_CRASH_DEPTH: every part less that much
// all round its side (square to the side), the tool's end face that much higher; faces where
// two parts meet inside the tool stay where they are. Material a cut removed that this smaller
// tool holds on the same line lay deeper than WORK_CRASH_DEPTH. Only the lines a cut changed
// are tested, only in cuts that ask (work_cut_deep_check).
//
// An imported (STL) tool is a mesh, which has no smaller tool: a removed piece is deep where a
// point of it (its ends and its middle) lies deeper than WORK_CRASH_DEPTH inside the mesh at
// some pose along the step, the depth being the distance to the nearest facet of a point the
// mesh winds around. The pose is found by a search along the step that finds the deepest one
// for a convex mesh; a mesh with hollows may hide a deeper one.
//
// Recipes of more than convex parts (T-THROW, RADIUS, concave corners) have no smaller tool
// here: any material they remove counts as deep, as before.
#pragma once

#include "work/dexel_view.h"
#include "work/sweep.h"

#include <cstdint>

// How deep a rapid or a non-cutting part may enter material and not be a crash (mm).
constexpr double WORK_CRASH_DEPTH = 0.001;

// The smaller tool of one view of a pose: its parts, each as a swept part of the view (with its
// pieces where the view's lines cross the move), and how the move takes the view.
struct DeepTool {
    int32_t n;                  // parts; -1: every removal counts as deep; -2: a mesh
    SweptPart parts[6];
    int32_t sweep;              // SWEEP_NONE, SWEEP_ALONG or SWEEP_ACROSS
    double along;               // the move along the lines (SWEEP_ALONG)
    // A mesh: its facets at the pose (nine doubles each, the work's own frame), the move from
    // the pose left to it, and the view's axes (a, b, line).
    const double* facets;
    size_t facet_count;
    double move[3];
    int32_t axes[3];
};

// The smaller tool of the current tool at the pose of view v (its section points, axis and
// move), radius the cut's (g_cut_radius).
void work_deep_plan(const DexelView& v, double radius, DeepTool* out);

// The current tool's own outline at the pose of view v (none for a recipe of more than convex
// parts).
void work_tool_outline(const DexelView& v, double radius, ToolOutline* out);

// The mesh of an imported tool on view v, swept by `move` (null: none).
void work_deep_mesh(const DexelView& v, const double* facets, size_t count, const double* move,
                    DeepTool* out);

// Whether the smaller tool holds any of the pieces a line at (x, y) lost: n values, ascending
// pairs of removed depths.
bool work_deep_line(const DeepTool& t, double x, double y, const double* pieces, int32_t n);
