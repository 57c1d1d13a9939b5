// The tool part intervals of work/tool_parts.h split by what they depend on: terms of the
// part's axis that every line of a view shares (PartAxis, once per pose), terms of a row
// (PartRow, once per row) and the rest per line. The per-line cut of a view builds the axes
// once and evaluates the parts line by line without calls; the functions of tool_parts.h are
// these evaluators with the axis and row built for one line. Each value is computed by the same
// operations in the same order either way, so both give the same bits.
//
// Heights along the axis are returned only where a caller reads them (the holder passes and
// the tests, through tool_parts.h); the evaluators below take a null `heights` to skip them.
//
// A part is open at its base and its side and closed at its top: a line lying in the base
// plane, or no more than DEXEL_TOUCH above it, misses the part, as does a line that enters its
// side by no more than DEXEL_TOUCH. A touch is judged by that depth, never by the length of the
// chord: a line inside a curved side by a rounding-sized depth d has a chord of about
// 2 sqrt(2 r d), thousands of times DEXEL_TOUCH, and a line along a flat or ruled face has the
// face's whole length. The chord a line does cut is the part's own, at its full radius.
// Parts stand base on top of each other, so the closed top of the part below keeps a junction
// inside the tool, while the tool's end face, where it rests on a face of the stock, only
// touches it (work/dexel.h says why touching is not cutting). A line in the base plane stays
// because material below the plane keeps it on the stock's surface; on the grid's outermost
// line on that side nothing lies below, so there the base is closed and the line is cut, or a
// cut exactly to the stock's face would leave a sheet of no thickness behind. The side of a
// cylinder is closed the same way on the grid's outermost line beyond it, where a wall cut
// exactly to the stock's side face would otherwise stay as such a sheet.
#pragma once

#include "geom/roots.h"
#include "work/dexel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

// R^2 less dexel_touch_sq(R): the band of squared distances in which a line only touches.
inline double part_touch_band(double R)
{
    return R * R - dexel_touch_sq(R);
}

// How much farther than DEXEL_TOUCH from the axis a line must pass inside a cone's side of slope
// k (radius per height) to enter it by more than DEXEL_TOUCH, measured square to the side: at
// most sqrt(1 + k^2), taken as 1 + |k|, which needs no root.
inline double part_cone_touch(double k)
{
    return DEXEL_TOUCH * (1.0 + std::fabs(k));
}

struct PartAxis {
    double P[3];
    double A[3];
    bool along;         // A0 = A1 = 0: the axis runs along the lines
    bool across;        // A2 = 0: the axis lies across the lines
    bool near;          // |A2| < 0.1
    double n;           // A0^2 + A1^2
    double a2sq;        // A2^2
    double alpha_m1;    // alpha - 1 = n/A2^2, computed as n^2/A2^2 + n
    double sqrt_n;
    double lo[2], hi[2];  // the grid's outermost line coordinates along a and b (infinite: none)
};

struct PartRow {
    double y;
    double dy;          // P1 - y
    double a1dy;        // A1 dy
    double dydy;
};

// The offsets from the line at (x, y) to P: s = A0 dx + A1 dy, dd = dx^2 + dy^2.
struct PartLine {
    double x, dx, dy, s, dd;
};

inline PartAxis part_axis(const double P[3], const double A[3])
{
    PartAxis a;
    for (int i = 0; i < 3; i++) {
        a.P[i] = P[i];
        a.A[i] = A[i];
    }
    a.along = A[0] == 0.0 && A[1] == 0.0;
    a.across = A[2] == 0.0;
    a.near = std::fabs(A[2]) < 0.1;
    a.n = A[0] * A[0] + A[1] * A[1];
    a.a2sq = A[2] * A[2];
    a.alpha_m1 = a.n * a.n / a.a2sq + a.n;
    a.sqrt_n = std::sqrt(a.n);
    a.lo[0] = a.lo[1] = -INFINITY;
    a.hi[0] = a.hi[1] = INFINITY;
    return a;
}

// Bounds the axis to a grid whose outermost lines lie at lo and hi along a and b.
inline void part_axis_grid(PartAxis* a, const double lo[2], const double hi[2])
{
    for (int k = 0; k < 2; k++) {
        a->lo[k] = lo[k];
        a->hi[k] = hi[k];
    }
}

inline PartRow part_row(const PartAxis& a, double y)
{
    PartRow r;
    r.y = y;
    r.dy = a.P[1] - y;
    r.a1dy = a.A[1] * r.dy;
    r.dydy = r.dy * r.dy;
    return r;
}

inline PartLine part_line(const PartAxis& a, const PartRow& r, double x)
{
    PartLine l;
    l.x = x;
    l.dx = a.P[0] - x;
    l.dy = r.dy;
    l.s = a.A[0] * l.dx + r.a1dy;
    l.dd = l.dx * l.dx + r.dydy;
    return l;
}

namespace part_detail {

// A line across the axis at height t: below the base, or lying in the base plane (within
// DEXEL_TOUCH) where material can lie beyond it. Only an axis along a or b has a base plane that
// a grid line can lie in on the grid's edge.
inline bool below_base(const PartAxis& a, const PartRow& r, const PartLine& l, double t)
{
    if (t < 0.0)
        return true;
    if (t > DEXEL_TOUCH)
        return false;
    if (a.A[0] == 0.0)
        return a.A[1] > 0.0 ? r.y > a.lo[1] : r.y < a.hi[1];
    if (a.A[1] == 0.0)
        return a.A[0] > 0.0 ? l.x > a.lo[0] : l.x < a.hi[0];
    return true;
}

// A line within DEXEL_TOUCH of the radius R of an upright or lying part, at offsets (dx, dy)
// from the axis along a and b (0 along the axis' own direction), that lies on the grid's
// outermost line on its side: nothing lies beyond it, so the part's side takes it.
inline bool side_closed(const PartAxis& a, double x, double y, double dx, double dy, double dist,
                        double R)
{
    if (!(dist - R <= DEXEL_TOUCH))
        return false;
    if (dy == 0.0)
        return dx > 0.0 ? x <= a.lo[0] : dx < 0.0 && x >= a.hi[0];
    if (dx == 0.0)
        return dy > 0.0 ? y <= a.lo[1] : y >= a.hi[1];
    return false;
}

inline double beta(const PartAxis& a, const PartLine& l)
{
    return l.s / a.a2sq;
}

inline double gamma(const PartAxis& a, const PartLine& l)
{
    return l.dd + l.s * l.s / a.a2sq;
}

// Height of the line point for an axis across the line (A2 = 0).
inline double across_height(const PartAxis& a, const PartLine& l, const PartRow& r)
{
    return a.A[0] * (l.x - a.P[0]) + a.A[1] * (r.y - a.P[1]);
}

// Squared distance from the axis point at height t of the in-plane position (A2 = 0).
inline double across_dist_sq(const PartAxis& a, const PartLine& l, double t)
{
    const double c0 = t * a.A[0] + l.dx, c1 = t * a.A[1] + l.dy;
    return c0 * c0 + c1 * c1;
}

inline double depth_at(const PartAxis& a, const PartLine& l, double t)
{
    return (t + l.s) / a.A[2] + a.P[2];
}

inline void set_heights(double* heights, double h0, double h1)
{
    if (heights) {
        heights[0] = h0;
        heights[1] = h1;
    }
}

inline int32_t ascending(double depths[], double* heights)
{
    if (depths[0] > depths[1]) {
        std::swap(depths[0], depths[1]);
        if (heights)
            std::swap(heights[0], heights[1]);
    }
    return 2;
}

inline int32_t chord(double P2, double q, double t, double depths[2], double* heights)
{
    const double h = std::sqrt(q);
    depths[0] = P2 - h;
    depths[1] = P2 + h;
    set_heights(heights, t, t);
    return 2;
}

// The chord of a cylinder of radius R, 0 <= t <= L (L infinite: the open shank), whose axis
// lies across the line (A2 = 0) and along neither in-plane axis.
inline int32_t across_chord(const PartAxis& a, const PartRow& r, const PartLine& l, double R,
                            double L, double depths[2], double* heights)
{
    const double t = across_height(a, l, r);
    if (below_base(a, r, l, t) || t > L)
        return 0;
    const double c_sq = across_dist_sq(a, l, t);
    if (!(c_sq < dexel_touch_sq(R)))
        return 0;
    return chord(a.P[2], R * R - c_sq, t, depths, heights);
}

// The chord of a cylinder of radius R whose axis is nearly across the line (|A2| < 0.1):
// false when the line only touches its side. Heights are always returned.
inline bool near_across_chord(const PartAxis& a, const PartLine& l, double R, double depths[2],
                              double heights[2])
{
    const double* A = a.A;
    const double e = std::fabs(A[1] * l.dx - A[0] * l.dy) / a.sqrt_n;
    if (!(e < R - DEXEL_TOUCH))
        return false;
    const double t0 = -l.s / a.n;
    const double centre = a.P[2] + t0 * A[2];
    const double w = std::sqrt((R * R - e * e) / a.n);
    depths[0] = centre - w;
    depths[1] = centre + w;
    heights[0] = t0 - A[2] * w;
    heights[1] = t0 + A[2] * w;
    return true;
}

// Where the line meets the infinite cylinder of radius R about an oblique axis: the heights
// (-beta -+ root) / (alpha - 1); false when it only touches. The quarter discriminant is
// (alpha - 1)(R^2 - e^2), e the line's distance from the axis.
inline bool oblique_roots(const PartAxis& a, const PartLine& l, double R, double* beta,
                          double* root)
{
    *beta = part_detail::beta(a, l);
    const double d4 = *beta * *beta - a.alpha_m1 * (part_detail::gamma(a, l) - R * R);
    if (!(d4 > a.alpha_m1 * part_touch_band(R)))
        return false;
    *root = std::sqrt(d4);
    return true;
}

// An end of a chord below height 0 moves to the base cap.
inline void clip_to_base(const PartAxis& a, const PartLine& l, double depths[2],
                         double heights[2])
{
    for (int i = 0; i < 2; i++) {
        if (heights[i] < 0.0) {
            heights[i] = 0.0;
            depths[i] = l.s / a.A[2] + a.P[2];
        }
    }
}

inline void copy_heights(double* out, const double* h, int32_t n)
{
    if (out)
        for (int32_t i = 0; i < n; i++)
            out[i] = h[i];
}

// The part of the chord of near_across_chord with 0 <= t <= L (L infinite: the open shank);
// its ends beyond move to the caps.
inline int32_t near_cylinder(const PartAxis& a, const PartLine& l, double R, double L,
                             double depths[2], double* heights)
{
    double h[2];
    if (!near_across_chord(a, l, R, depths, h))
        return 0;
    if ((h[0] <= DEXEL_TOUCH && h[1] <= DEXEL_TOUCH) || (h[0] > L && h[1] > L))
        return 0;
    clip_to_base(a, l, depths, h);
    for (int i = 0; i < 2; i++) {
        if (h[i] > L) {
            h[i] = L;
            depths[i] = (l.s + L) / a.A[2] + a.P[2];
        }
    }
    ascending(depths, h);
    copy_heights(heights, h, 2);
    return 2;
}

} // namespace part_detail

// Radius < R for 0 <= t <= L.
inline int32_t part_cylinder(const PartAxis& a, const PartRow& r, const PartLine& l, double R,
                             double L, double depths[2], double* heights)
{
    using namespace part_detail;
    const double* P = a.P;
    const double* A = a.A;
    if (a.along) {
        const double dist = std::sqrt(l.dd);
        if (!(dist < R - DEXEL_TOUCH) && !side_closed(a, l.x, r.y, l.dx, l.dy, dist, R))
            return 0;
        if (A[2] > 0.0) {
            set_heights(heights, 0.0, L);
            depths[0] = P[2];
            depths[1] = P[2] + L * A[2];
        } else {
            set_heights(heights, L, 0.0);
            depths[0] = P[2] + L * A[2];
            depths[1] = P[2];
        }
        return 2;
    }
    if (a.across) {
        if (A[0] == 0.0 && std::fabs(A[1]) == 1.0) {
            const double t = (r.y - P[1]) / A[1];
            if (below_base(a, r, l, t) || t > L)
                return 0;
            if (!(std::fabs(l.dx) < R - DEXEL_TOUCH) &&
                !side_closed(a, l.x, r.y, l.dx, 0.0, std::fabs(l.dx), R))
                return 0;
            return chord(P[2], std::max(0.0, R * R - l.dx * l.dx), t, depths, heights);
        }
        if (A[1] == 0.0 && std::fabs(A[0]) == 1.0) {
            const double t = (l.x - P[0]) / A[0];
            if (below_base(a, r, l, t) || t > L)
                return 0;
            if (!(std::fabs(l.dy) < R - DEXEL_TOUCH) &&
                !side_closed(a, l.x, r.y, 0.0, l.dy, std::fabs(l.dy), R))
                return 0;
            return chord(P[2], std::max(0.0, R * R - l.dy * l.dy), t, depths, heights);
        }
        return across_chord(a, r, l, R, L, depths, heights);
    }
    if (a.near)
        return near_cylinder(a, l, R, L, depths, heights);
    double beta, root;
    if (!oblique_roots(a, l, R, &beta, &root))
        return 0;
    double t_hi = (root - beta) / a.alpha_m1;
    if (t_hi <= DEXEL_TOUCH)
        return 0;
    double t_lo = (-beta - root) / a.alpha_m1;
    if (t_lo > L)
        return 0;
    if (t_lo < 0.0)
        t_lo = 0.0;
    if (t_hi > L)
        t_hi = L;
    set_heights(heights, t_lo, t_hi);
    depths[0] = depth_at(a, l, t_lo);
    depths[1] = depth_at(a, l, t_hi);
    return ascending(depths, heights);
}

// Radius < R for t >= 0; along the line the open end is reported as the fixed depth +-1e7.
inline int32_t part_shank(const PartAxis& a, const PartRow& r, const PartLine& l, double R,
                          double depths[2], double* heights)
{
    using namespace part_detail;
    const double* P = a.P;
    const double* A = a.A;
    if (a.along) {
        if (!(l.dd < dexel_touch_sq(R)) && !side_closed(a, l.x, r.y, l.dx, l.dy, std::sqrt(l.dd), R))
            return 0;
        if (A[2] > 0.0) {
            set_heights(heights, 0.0, 1e7);
            depths[0] = P[2];
            depths[1] = 1e7;
        } else {
            set_heights(heights, 1e7, 0.0);
            depths[0] = -1e7;
            depths[1] = P[2];
        }
        return 2;
    }
    if (a.across) {
        if (A[0] == 0.0) {
            if (below_base(a, r, l, A[1] > 0.0 ? r.y - P[1] : P[1] - r.y))
                return 0;
            if (!(std::fabs(l.dx) < R - DEXEL_TOUCH) &&
                !side_closed(a, l.x, r.y, l.dx, 0.0, std::fabs(l.dx), R))
                return 0;
            return chord(P[2], std::max(0.0, R * R - l.dx * l.dx), std::fabs(r.y - P[1]), depths,
                         heights);
        }
        if (A[1] == 0.0) {
            if (below_base(a, r, l, A[0] > 0.0 ? l.x - P[0] : P[0] - l.x))
                return 0;
            if (!(std::fabs(l.dy) < R - DEXEL_TOUCH) &&
                !side_closed(a, l.x, r.y, 0.0, l.dy, std::fabs(l.dy), R))
                return 0;
            return chord(P[2], std::max(0.0, R * R - l.dy * l.dy), std::fabs(l.x - P[0]), depths,
                         heights);
        }
        return across_chord(a, r, l, R, INFINITY, depths, heights);
    }
    if (a.near)
        return near_cylinder(a, l, R, INFINITY, depths, heights);
    double beta, root;
    if (!oblique_roots(a, l, R, &beta, &root))
        return 0;
    const double t_hi = (root - beta) / a.alpha_m1;
    if (t_hi <= DEXEL_TOUCH)
        return 0;
    double t_lo = (-beta - root) / a.alpha_m1;
    if (t_lo < 0.0)
        t_lo = 0.0;
    set_heights(heights, t_lo, t_hi);
    depths[0] = depth_at(a, l, t_lo);
    depths[1] = depth_at(a, l, t_hi);
    return ascending(depths, heights);
}

namespace part_detail {

// Whether a chord of a cone (radius r0 + k t) whose middle lies at height t and depth z enters
// its side by more than DEXEL_TOUCH: the middle of a grazing chord is its deepest point.
inline bool cone_chord_enters(const PartAxis& a, const PartLine& l, double r0, double k, double t,
                              double z)
{
    const double dz = z - a.P[2];
    const double rho_sq = l.dd + dz * dz - t * t;
    const double rr = r0 + k * t - part_cone_touch(k);
    return rr > 0.0 && rho_sq < rr * rr;
}

// Cone side and caps for an axis neither across nor along the line.
inline int32_t cone_general(const PartAxis& a, const PartLine& l, double r0, double k, double L,
                            double depths[2], double* heights)
{
    const double* P = a.P;
    const double* A = a.A;
    const double gamma = part_detail::gamma(a, l);
    int32_t count = 0;
    double h[2];
    auto add = [&](double t, double z) {
        h[count] = t;
        depths[count] = z;
        count++;
    };
    if (std::sqrt(gamma) <= r0)
        add(0.0, l.s / A[2] + P[2]);
    const double z_top = (l.s + L) / A[2] + P[2];
    {
        // Distance from the axis point at height L of the line point at that height.
        const double e0 = l.dx + L * A[0], e1 = l.dy + L * A[1], e2 = z_top - (P[2] + L * A[2]);
        if (std::sqrt(e0 * e0 + e1 * e1 + e2 * e2) <= r0 + k * L)
            add(L, z_top);
    }
    if (count < 2) {
        const double a2 = a.alpha_m1 - k * k;
        const double b2 = part_detail::beta(a, l) - r0 * k;
        const double c2 = gamma - r0 * r0;
        if (std::fabs(a2) < 1e-14) {
            const double t = -c2 / (2.0 * b2);
            if (t > 0.0 && t < L)
                add(t, depth_at(a, l, t));
        } else {
            const double disc = b2 * b2 - a2 * c2;
            if (disc > 0.0) {
                const double root = std::sqrt(disc);
                const double t1 = (-b2 - root) / a2;
                if (t1 > 0.0 && t1 < L)
                    add(t1, depth_at(a, l, t1));
                if (count == 1) {
                    const double t2 = (root - b2) / a2;
                    if (t2 > 0.0 && t2 < L)
                        add(t2, depth_at(a, l, t2));
                }
            }
        }
    }
    if (count == 2) {
        ascending(depths, h);
        if (!cone_chord_enters(a, l, r0, k, 0.5 * (h[0] + h[1]), 0.5 * (depths[0] + depths[1])))
            return 0;
    }
    copy_heights(heights, h, count);
    return count;
}

inline int32_t cone_across(const PartAxis& a, const PartRow& r, const PartLine& l, double r0,
                           double k, double L, double depths[2], double* heights)
{
    const double t = across_height(a, l, r);
    if (t > L || below_base(a, r, l, t))
        return 0;
    const double rr = r0 + k * t;
    const double c_sq = across_dist_sq(a, l, t);
    const double rt = rr - part_cone_touch(k);
    if (!(rt > 0.0 && c_sq < rt * rt))
        return 0;
    return chord(a.P[2], rr * rr - c_sq, t, depths, heights);
}

inline int32_t cone_along_widening(const PartAxis& a, const PartLine& l, double r0, double k,
                                   double L, double depths[2], double* heights)
{
    const double* P = a.P;
    const double* A = a.A;
    const double d = std::sqrt(l.dd);
    const double t0 = (d - r0) / k;
    // The line lies deepest under the top, where the cone is widest.
    if (t0 > L || !(d < r0 + k * L - part_cone_touch(k)))
        return 0;
    double h[2];
    if (t0 <= 0.0) {
        h[0] = 0.0;
        depths[0] = P[2];
    } else {
        h[0] = t0;
        depths[0] = P[2] + t0 * A[2];
    }
    h[1] = L;
    depths[1] = P[2] + L * A[2];
    ascending(depths, h);
    copy_heights(heights, h, 2);
    return 2;
}

} // namespace part_detail

// Radius <= r0 + k t for 0 <= t <= L.
inline int32_t part_cone(const PartAxis& a, const PartRow& r, const PartLine& l, double r0,
                         double k, double L, double depths[2], double* heights)
{
    if (a.across)
        return part_detail::cone_across(a, r, l, r0, k, L, depths, heights);
    if (a.along)
        return part_detail::cone_along_widening(a, l, r0, k, L, depths, heights);
    return part_detail::cone_general(a, l, r0, k, L, depths, heights);
}

// The same for k <= 0 where the line runs along the axis (see dexel_tool_cone_narrow).
inline int32_t part_cone_narrow(const PartAxis& a, const PartRow& r, const PartLine& l,
                                double r0, double k, double L, double depths[2], double* heights)
{
    using namespace part_detail;
    const double* P = a.P;
    const double* A = a.A;
    if (a.across)
        return cone_across(a, r, l, r0, k, L, depths, heights);
    if (!a.along)
        return cone_general(a, l, r0, k, L, depths, heights);
    if (k > 0.0)
        return cone_along_widening(a, l, r0, k, L, depths, heights);
    const double d = std::sqrt(l.dd);
    // The line lies deepest at the base, where the cone is widest.
    if (!(d < r0 - part_cone_touch(k)))
        return 0;
    if (k == 0.0) {
        set_heights(heights, 0.0, L);
        depths[0] = P[2];
        depths[1] = P[2] + L * A[2];
        return 2;
    }
    const double t1 = (d - r0) / k;
    if (t1 <= 0.0)
        return 0;
    const double t = t1 >= L ? L : t1;
    set_heights(heights, 0.0, t);
    depths[0] = P[2];
    depths[1] = P[2] + t * A[2];
    return ascending(depths, heights);
}

namespace part_detail {

// Whether the point at height t and squared distance rho_sq from the axis lies deeper than
// DEXEL_TOUCH in the ellipsoid K t (2H - t) - rho^2 >= 0, to first order: the value over its
// gradient's length, exact enough for a point within rounding of the surface.
inline bool ellipsoid_point_enters(double K, double H, double t, double rho_sq)
{
    const double f = K * t * (2.0 * H - t) - rho_sq;
    const double g = K * (H - t);
    return f > 0.0 && f * f > 4.0 * DEXEL_TOUCH * DEXEL_TOUCH * (rho_sq + g * g);
}

} // namespace part_detail

// Radius^2 <= (R/H)^2 t (2H - t) for t <= tmax (see dexel_tool_ellipsoid).
inline int32_t part_ellipsoid(const PartAxis& a, const PartRow& r, const PartLine& l, double R,
                              double H, double tmax, double depths[2], double* heights)
{
    using namespace part_detail;
    const double* P = a.P;
    const double* A = a.A;
    const double K = (R / H) * (R / H);
    const double m = R * R / H;
    if (a.across) {
        const double t = across_height(a, l, r);
        if (t > tmax)
            return 0;
        const double c_sq = across_dist_sq(a, l, t);
        const double q = (2.0 * H - t) * K * t - c_sq;
        if (!(q > 0.0) || !ellipsoid_point_enters(K, H, t, c_sq))
            return 0;
        return chord(P[2], q, t, depths, heights);
    }
    double t1, t2;
    if (a.along) {
        const double q = m * m - K * l.dd;
        if (q <= 0.0)
            return 0;
        const double root = std::sqrt(q);
        t1 = (m - root) / K;
        t2 = (m + root) / K;
        depths[0] = t1 / A[2] + P[2];
        depths[1] = t2 / A[2] + P[2];
    } else {
        const double aa = a.n * a.n / a.a2sq + a.n + K;
        const double bb = (l.s * a.n / a.a2sq + l.s) - m;
        const double disc = bb * bb - aa * part_detail::gamma(a, l);
        if (!(disc > 0.0))
            return 0;
        const double root = std::sqrt(disc);
        t1 = (-bb - root) / aa;
        t2 = (root - bb) / aa;
        depths[0] = depth_at(a, l, t1);
        depths[1] = depth_at(a, l, t2);
    }
    double h[2] = {t1, t2};
    if (t1 > tmax && t2 > tmax)
        return 0;
    if (t1 < 0.0 && t2 < 0.0)
        return 0;
    ascending(depths, h);
    {
        // The middle of the chord's part below the height limit (a junction above it), its
        // deepest point where the line only grazes.
        const double lo = std::min(h[0], h[1]), hi = std::min(std::max(h[0], h[1]), tmax);
        const double tm = 0.5 * (lo + hi);
        const double dz = (tm + l.s) / A[2];
        if (!ellipsoid_point_enters(K, H, tm, l.dd + dz * dz - tm * tm))
            return 0;
    }
    if (h[0] > tmax)
        depths[0] = depths[1];
    else if (h[1] > tmax)
        depths[1] = depths[0];
    copy_heights(heights, h, 2);
    return 2;
}

namespace part_detail {

// Whether the line point at depth z, height t lies deeper than DEXEL_TOUCH in the tube: nearer
// its centre circle (ring radius R0 at height rc) than rc - DEXEL_TOUCH.
inline bool torus_point_enters(const PartAxis& a, const PartLine& l, double R0, double rc,
                               double t, double z)
{
    const double dz = z - a.P[2];
    const double rho = std::sqrt(std::max(0.0, l.dd + dz * dz - t * t));
    const double rt = rc - DEXEL_TOUCH;
    return rt > 0.0 && (rho - R0) * (rho - R0) + (t - rc) * (t - rc) < rt * rt;
}

} // namespace part_detail

// (radius - R0)^2 + (t - rc)^2 <= rc^2 (see dexel_tool_torus).
inline int32_t part_torus(const PartAxis& a, const PartRow& r, const PartLine& l, double R0,
                          double rc, double depths[4], double* heights)
{
    using namespace part_detail;
    const double* P = a.P;
    const double* A = a.A;
    int32_t count = 0;
    double h[4];
    if (a.across) {
        const double t = across_height(a, l, r);
        if (t <= 0.0 || t >= 2.0 * rc)
            return 0;
        const double w = std::sqrt((2.0 * rc - t) * t);
        const double c_sq = across_dist_sq(a, l, t);
        // The line comes nearest the centre circle where it passes nearest the axis.
        const double off = c_sq > R0 * R0 ? std::sqrt(c_sq) - R0 : 0.0;
        const double rt = rc - DEXEL_TOUCH;
        if (!(rt > 0.0 && off * off + (t - rc) * (t - rc) < rt * rt))
            return 0;
        const double q = (R0 + w) * (R0 + w) - c_sq;
        if (q > 0.0)
            count = chord(P[2], q, t, depths, h);
        // Where the tube section reaches the axis (w >= R0) the section is a full disc: no
        // inner surface.
        const double qi = (R0 - w) * (R0 - w) - c_sq;
        if (w < R0 && qi > 0.0) {
            const double hq = std::sqrt(qi);
            depths[count] = P[2] - hq;
            depths[count + 1] = P[2] + hq;
            h[count] = h[count + 1] = t;
            count += 2;
        }
    } else if (a.along) {
        const double d = std::sqrt(l.dd);
        if (!(std::fabs(R0 - d) < rc - DEXEL_TOUCH))
            return 0;
        const double e = rc * rc - (R0 - d) * (R0 - d);
        const double root = std::sqrt(e);
        h[0] = rc - root;
        h[1] = rc + root;
        if (h[0] > 2.0 * rc && h[1] > 2.0 * rc)
            return 0;
        if (h[0] < 0.0 && h[1] < 0.0)
            return 0;
        depths[0] = P[2] + h[0] * A[2];
        depths[1] = P[2] + h[1] * A[2];
        count = 2;
    } else if (R0 <= 0.0) {
        // Ring radius 0: the ball of radius rc about the axis point at height rc.
        const double alpha = a.alpha_m1 + 1.0;
        const double b = part_detail::beta(a, l) - rc;
        const double disc = b * b - alpha * part_detail::gamma(a, l);
        if (!(disc > alpha * part_touch_band(rc)))
            return 0;
        const double root = std::sqrt(disc);
        const double t1 = (-b - root) / alpha, t2 = (root - b) / alpha;
        h[0] = t1;
        h[1] = t2;
        depths[0] = depth_at(a, l, t1);
        depths[1] = depth_at(a, l, t2);
        count = 2;
    } else {
        // The quartic in the depth w from the base along the line: (|q|^2 + R0^2 - 2 rc h)^2 =
        // 4 R0^2 (|q|^2 - h^2) with q the line point less P and h = q.A its height. In the
        // depth it is monic and stays well scaled for an axis nearly across the line, where a
        // quartic in the height is not.
        const double A2 = A[2];
        const double c1 = -2.0 * rc * A2;
        const double c0 = l.dd + R0 * R0 + 2.0 * rc * l.s;
        const double r4 = 4.0 * R0 * R0;
        double roots[4];
        const int32_t n = geom_quartic_real_roots(
            1.0, 2.0 * c1, c1 * c1 + 2.0 * c0 - r4 * a.n, 2.0 * c1 * c0 - 2.0 * r4 * A2 * l.s,
            c0 * c0 - r4 * (l.dd - l.s * l.s), roots);
        for (int32_t i = 0; i < n; i++) {
            const double t = A2 * roots[i] - l.s;
            if (t >= 0.0 && t <= 2.0 * rc) {
                h[count] = t;
                depths[count] = P[2] + roots[i];
                count++;
            }
        }
    }
    // Selection sort by depth, heights along; a later depth is taken only when strictly smaller.
    for (int32_t i = 0; i + 1 < count; i++) {
        int32_t best = i;
        for (int32_t j = i + 1; j < count; j++)
            if (depths[j] < depths[best])
                best = j;
        if (best != i) {
            std::swap(depths[i], depths[best]);
            std::swap(h[i], h[best]);
        }
    }
    if (count == 4 && depths[2] == depths[3])
        count = 2;
    if (count == 2 && depths[0] == depths[1])
        count = 0;
    // An oblique line's crossings are roots: a pair whose middle lies within DEXEL_TOUCH of the
    // tube's surface only grazes it.
    if (!a.across && !a.along && R0 > 0.0 && (count == 2 || count == 4)) {
        int32_t kept = 0;
        for (int32_t i = 0; i < count; i += 2) {
            if (!torus_point_enters(a, l, R0, rc, 0.5 * (h[i] + h[i + 1]),
                                    0.5 * (depths[i] + depths[i + 1])))
                continue;
            depths[kept] = depths[i];
            depths[kept + 1] = depths[i + 1];
            h[kept] = h[i];
            h[kept + 1] = h[i + 1];
            kept += 2;
        }
        count = kept;
    }
    copy_heights(heights, h, count);
    return count;
}
