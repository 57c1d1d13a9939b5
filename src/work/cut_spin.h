// Turning: work that spins about an axis takes from every step a whole turn of what the tool
// swept. Where the tool stands along the spinning axis at both ends of a step whose tip stays in
// one plane through that axis, the turned solid is a solid of revolution about the spinning axis,
// and its section by a half-plane through the axis is the tool's own section swept along the
// tip's path in that plane: each convex part of the tool's outline swept along a segment, which is
// the part at both ends and the segments that join them, all of them straight edges or discs. So
// a line along the spinning axis meets the turned solid where the section meets the line's
// distance from the axis (on either side of it), and a line across the axis meets it where the
// section at the line's height holds the line's distance from the axis. Both are exact: no ribs
// between angles, whatever the tool's point.
//
// A line meets the solid only where it runs deeper than DEXEL_TOUCH inside it; a cut that tells a
// deep removal tests the pieces against the solid the tool less WORK_CRASH_DEPTH turns
// (work/cut_deep.h).
#pragma once

#include "work/sweep.h"
#include "work/work.h"

#include <cstdint>

// A convex part's section swept along the step: its boundary lies on the segments, and on the
// discs of radius `rad` about the points (rad 0: the segments alone), each segment widened by
// rad to both sides.
struct SpinShape {
    int32_t segs, pts;
    double seg[12][4];  // (a, h) to (a, h): signed distance from the spinning axis, height
    double pt[8][2];
    double rad;
    double a_lo, a_hi;  // the shape's extent
};

// The step's turned section: each part of the outline, whole, less DEXEL_TOUCH and less
// WORK_CRASH_DEPTH.
struct SpinPlan {
    int32_t n;
    SpinShape whole[6], inner[6], deep[6];
    double reach;       // the largest distance from the spinning axis
    double h_lo, h_hi;  // heights the section spans
};

// Plans the section of the outline (heights above the tip) for a tip that steps from (a0, h0)
// to (a1, h1): its signed distance from the spinning axis along one direction across it, and
// its height along the tool's axis. False for an outline part that has no straight section (an
// ellipsoid).
bool work_spin_plan(const ToolOutline& o, double a0, double h0, double a1, double h1,
                    SpinPlan* out);

// Heights (above the spinning axis's centre, along the tool's axis) where a line along the axis at
// distance rho from it meets the parts: pairs ascending and merged, each part's taken where the
// line meets that part of `test`; returns the count of values.
int32_t work_spin_along(const SpinPlan& p, const SpinShape* shapes, const SpinShape* test,
                        double rho, double out[24]);

// A ring of the section at one height: the distances from the axis a part holds there, and the
// distance within which a line across the axis meets the part of `test`.
struct SpinRing {
    double in, out, test_out;
};
// The rings of the parts at height h; returns their count.
int32_t work_spin_rings(const SpinPlan& p, const SpinShape* shapes, const SpinShape* test,
                        double h, SpinRing rings[6]);
// Offsets along a line across the axis, from the foot of the axis's perpendicular, where the line
// at distance c from the axis meets the rings: pairs ascending and merged, count of values.
int32_t work_spin_ring_line(const SpinRing* rings, int32_t n, double c, double out[24]);

// Cuts the turned solid from the lines of the three views, whose cut state (plane, colours,
// flute) the caller has set for the step's pose: the spinning axis runs along the work's grid
// axis k through `centre` (the work's own frame), heights counted along it times `sign`. Sets
// each view's removed volume and ends; returns whether a line lost material the solid less
// WORK_CRASH_DEPTH holds, when `deep` asks.
bool work_spin_cut(const SpinPlan& p, int32_t k, double sign, const double centre[3], bool deep);
