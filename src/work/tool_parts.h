// Tool part intervals: where one dexel line enters and leaves one analytic part of a tool
// placed at a pose. The cutting of a view and the shank and arbor passes build every tool solid
// from these parts. All coordinates are those of one dexel view, in its axis order (in-plane a,
// in-plane b, line): the line runs along the third axis at (x, y); P is the part's base on the
// tool axis, A the unit axis pointing from the tip into the tool.
//
// Each function returns the count: 0 the line misses the part, 2 one interval
// [depths[0], depths[1]] (the torus also 4: two intervals), and the cones may return 1 (a
// single crossing in slot 0). heights[] holds the height along the axis at each depth.
// Depths ascend when the count is 2 or 4, except where a function says otherwise.
// Comparisons with 0, 1 and the radii are exact; the results are reproducible to the bit.
#pragma once

#include <cstdint>

// The grid whose lines the calling thread evaluates: its outermost line coordinates along the
// in-plane axes a and b. A line there lying in a part's base plane has no material beyond it
// and is inside the part (work/tool_parts_eval.h). Null: no grid, as for the holder passes.
void dexel_tool_set_grid(const double lo[2], const double hi[2]);

// Radius < R for 0 <= t <= L.
int32_t dexel_tool_cylinder(const double P[3], const double A[3], double R, double L, double x,
                            double y, double depths[2], double heights[2]);
// Radius < R for t >= 0; along the line the open end is reported as the fixed depth +-1e7.
int32_t dexel_tool_shank(const double P[3], const double A[3], double R, double x, double y,
                         double depths[2], double heights[2]);
// Radius <= r0 + k t for 0 <= t <= L.
int32_t dexel_tool_cone(const double P[3], const double A[3], double r0, double k, double L,
                        double x, double y, double depths[2], double heights[2]);
// The same for k <= 0 where the line runs along the axis; with k = 0 there the result keeps
// the axis order (not ascending when A2 < 0).
int32_t dexel_tool_cone_narrow(const double P[3], const double A[3], double r0, double k,
                               double L, double x, double y, double depths[2], double heights[2]);
// Radius^2 <= (R/H)^2 t (2H - t) for t <= tmax; crossed partly above tmax, a zero-length
// interval at the crossing below it.
int32_t dexel_tool_ellipsoid(const double P[3], const double A[3], double R, double H,
                             double tmax, double x, double y, double depths[2],
                             double heights[2]);
// (radius - R0)^2 + (t - rc)^2 <= rc^2 (resting on the plane of height 0). A ring radius of 0
// is the ball of radius rc it describes.
int32_t dexel_tool_torus(const double P[3], const double A[3], double R0, double rc, double x,
                         double y, double depths[4], double heights[4]);
