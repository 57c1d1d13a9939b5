/*
 * Evaluates a single line against a single tool part by building the axis, row and line terms on
 * the spot and passing them to the inline evaluators. The grid bounds are per-thread state that
 * persists between calls, so a thread sets or clears them before asking for intervals.
 */
#include "work/tool_parts.h"

#include "work/tool_parts_eval.h"

namespace {

// The grid of the view whose lines this thread cuts (see dexel_tool_set_grid).
thread_local bool t_grid_set = false;
thread_local double t_grid_lo[2], t_grid_hi[2];

struct OneLine {
    PartAxis axis;
    PartRow row;
    PartLine line;
};

// The order matters: the row reads the axis, and the line reads both.
OneLine one_line(const double P[3], const double A[3], double x, double y)
{
    OneLine o;
    o.axis = part_axis(P, A);
    // Otherwise the bounds stay infinite, so no line counts as outermost and bases and sides stay
    // open.
    if (t_grid_set)
        part_axis_grid(&o.axis, t_grid_lo, t_grid_hi);
    o.row = part_row(o.axis, y);
    o.line = part_line(o.axis, o.row, x);
    return o;
}

} // namespace

void dexel_tool_set_grid(const double lo[2], const double hi[2])
{
    // Only lo is tested, so a non-null lo needs a valid hi too.
    t_grid_set = lo != nullptr;
    for (int k = 0; t_grid_set && k < 2; k++) {
        t_grid_lo[k] = lo[k];
        t_grid_hi[k] = hi[k];
    }
}

// With P = (5, 0, 0), A = (0, 0, 1) and R = 5, the line at (0, 0) only touches the side: it
// misses, unless the grid's lo[0] is 0.
int32_t dexel_tool_cylinder(const double P[3], const double A[3], double R, double L, double x,
                            double y, double depths[2], double heights[2])
{
    const OneLine o = one_line(P, A, x, y);
    return part_cylinder(o.axis, o.row, o.line, R, L, depths, heights);
}

int32_t dexel_tool_shank(const double P[3], const double A[3], double R, double x, double y,
                         double depths[2], double heights[2])
{
    const OneLine o = one_line(P, A, x, y);
    return part_shank(o.axis, o.row, o.line, R, depths, heights);
}

int32_t dexel_tool_cone(const double P[3], const double A[3], double r0, double k, double L,
                        double x, double y, double depths[2], double heights[2])
{
    const OneLine o = one_line(P, A, x, y);
    return part_cone(o.axis, o.row, o.line, r0, k, L, depths, heights);
}

int32_t dexel_tool_cone_narrow(const double P[3], const double A[3], double r0, double k,
                               double L, double x, double y, double depths[2], double heights[2])
{
    const OneLine o = one_line(P, A, x, y);
    return part_cone_narrow(o.axis, o.row, o.line, r0, k, L, depths, heights);
}

int32_t dexel_tool_ellipsoid(const double P[3], const double A[3], double R, double H,
                             double tmax, double x, double y, double depths[2],
                             double heights[2])
{
    const OneLine o = one_line(P, A, x, y);
    return part_ellipsoid(o.axis, o.row, o.line, R, H, tmax, depths, heights);
}

// Both arrays need four slots: with R0 = 3, rc = 1, an axis across the line and the line meeting
// it at height 1, the depths are P[2] - 4, - 2, + 2 and + 4.
int32_t dexel_tool_torus(const double P[3], const double A[3], double R0, double rc, double x,
                         double y, double depths[4], double heights[4])
{
    const OneLine o = one_line(P, A, x, y);
    return part_torus(o.axis, o.row, o.line, R0, rc, depths, heights);
}
