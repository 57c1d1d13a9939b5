// Where the tool can lie on the rows of a view: every part of an ordinary recipe lies within
// the tool's largest radius r of the ray from `start` up the axis, so a row's lines outside
// that ray's shadow (half-width r, or narrower across a unit axis) are misses and need no
// evaluation. Within the shadow, a line whose material lies wholly beyond the stretch of the
// ray that can reach it is left alone too: a tilted tool's open shank shadows a long strip of
// lines whose material it passes high above. Skipping lines leaves the result as it was: a
// part meets one run of a row's lines, so on the lines still visited it gives what it gives
// under the row states of the whole box (a part the states call passed only misses).
// Special recipes and STL tools use the whole box.
#pragma once

#include "work/dexel.h"
#include "work/dexel_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

struct RowBound {
    bool on;
    double start[3];
    double half[3];     // half-widths of the shadow across the ray, axes a, b and line
};

// The stretch of the ray (parameters t_lo .. t_hi) that can reach a row's lines.
struct RowReach {
    double t_lo, t_hi;
};

// The bound of the current tool on the view at its pose (radius: the cutter's radius of the
// pose); off (the whole box) when `whole`.
RowBound dexel_row_bound(const DexelView* v, double radius, bool whole);

// The row's line range along a inside the box; false when the tool cannot reach the row.
bool dexel_row_range(const DexelView* v, const RowBound& rb, double y, int32_t* i_lo,
                     int32_t* i_hi, RowReach* reach);

// Whether lines of the row need the per-line test below.
bool dexel_row_per_line(const DexelView* v, const RowBound& rb, const RowReach& reach);

// What the ray's stretch on the row can reach along the line at x along a: the parameters
// t_lo .. t_hi and the depths l0 .. l1 (widened for rounding).
struct LineStretch {
    int32_t state;      // 1 a stretch, 0 none, -1 NaN (the line is kept)
    double t_lo, t_hi, l0, l1;
};

inline LineStretch dexel_line_stretch(const DexelView* v, const RowBound& rb,
                                      const RowReach& reach, double x)
{
    const double* A = v->axis_v;
    const double* T = rb.start;
    const double Ra = rb.half[0], Rl = rb.half[2];
    double t_lo = reach.t_lo, t_hi = reach.t_hi;
    if (A[0] != 0.0) {
        // Dividing by +-1 is exact: it is the product.
        const double u0 = x - T[0] - Ra, u1 = x - T[0] + Ra;
        double t0 = std::fabs(A[0]) == 1.0 ? u0 * A[0] : u0 / A[0];
        double t1 = std::fabs(A[0]) == 1.0 ? u1 * A[0] : u1 / A[0];
        if (t0 > t1)
            std::swap(t0, t1);
        t_lo = std::max(t_lo, t0);
        t_hi = std::min(t_hi, t1);
    }
    if (!(t_lo <= t_hi))
        return {t_lo != t_lo || t_hi != t_hi ? -1 : 0, t_lo, t_hi, 0.0, 0.0};
    double l0 = T[2] + A[2] * t_lo, l1 = std::isinf(t_hi) ? A[2] * INFINITY : T[2] + A[2] * t_hi;
    if (A[2] == 0.0)
        l1 = l0;
    if (l0 > l1)
        std::swap(l0, l1);
    // Widened for rounding far from the origin too.
    l0 -= Rl + 1e-9 * (1.0 + std::fabs(l0));
    l1 += Rl + 1e-9 * (1.0 + std::fabs(l1));
    return {1, t_lo, t_hi, l0, l1};
}

// Whether the material of line k reaches into the depths [l0, l1].
inline bool dexel_line_meets(const DexelView* v, int64_t k, double l0, double l1)
{
    const int32_t n = v->counts[k];
    const double* d = n > v->stride ? dexel_line_depths((int32_t)k, v->stride, v->counts, v->depths)
                                    : v->depths + k * v->stride;
    return !(l1 < d[0] || l0 > d[n - 1]);
}

// False when the material of line k (at x along a) lies wholly outside what the ray's stretch
// on this row can reach along the line; such a line would not be changed.
inline bool dexel_line_reached(const DexelView* v, const RowBound& rb, const RowReach& reach,
                               double x, int64_t k)
{
    const LineStretch s = dexel_line_stretch(v, rb, reach, x);
    if (s.state != 1)
        return s.state < 0;
    return dexel_line_meets(v, k, s.l0, s.l1);
}
