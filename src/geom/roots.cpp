/*
 * Solves polynomials up to degree four and bounds circular arcs. The closed-form solvers give
 * complex roots: each passes an equation whose leading coefficient is exactly 0 to the next lower
 * degree, and the quartic also solves a cubic on its way. The bracketing solver gives real roots
 * only, recursing through the derivatives to split the line into monotone stretches and refining
 * one root in each stretch where the sign changes. Nothing is kept between calls.
 */
#include "geom/roots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double k_pi = std::numbers::pi;

GeomComplex c_add(GeomComplex a, GeomComplex b)
{
    return {a.re + b.re, a.im + b.im};
}

GeomComplex c_sub(GeomComplex a, GeomComplex b)
{
    return {a.re - b.re, a.im - b.im};
}

GeomComplex c_scale(double k, GeomComplex a)
{
    return {k * a.re, k * a.im};
}

// |p(x)| at the real part of the first root with a zero imaginary part. With no real root the
// set scores b/(4a) (here Bn/4), so that the first set stays when neither has a real root.
double quartic_score(const GeomComplex r[4], double bn, double cn, double dn, double en)
{
    // The exact comparison works because geom_complex_sqrt gives a real number that is not
    // negative a zero imaginary part, which the pairing's sums preserve.
    for (int k = 0; k < 4; k++) {
        if (r[k].im == 0.0) {
            double x = r[k].re;
            return std::fabs((((x + bn) * x + cn) * x + dn) * x + en);
        }
    }
    return bn / 4.0;
}

// Roots of y^2 - s1 y + (z + s2) and y^2 + s1 y + (z - s2), the two factors of the shifted
// quartic; d1 and d2 are the square roots of their discriminants. Subtracting shift turns y back
// into x.
void quartic_pairing(GeomComplex s1, GeomComplex d1, GeomComplex d2, double shift,
                     GeomComplex r[4])
{
    GeomComplex ns1 = c_scale(-1.0, s1);
    r[0] = c_scale(0.5, c_add(s1, d1));
    r[1] = c_scale(0.5, c_sub(s1, d1));
    r[2] = c_scale(0.5, c_add(ns1, d2));
    r[3] = c_scale(0.5, c_sub(ns1, d2));
    for (int k = 0; k < 4; k++)
        r[k].re -= shift;
}

} // namespace

// The root with real part >= 0. A negative real number gets a negative imaginary part: (-4, 0)
// gives (0, -2).
GeomComplex geom_complex_sqrt(GeomComplex z)
{
    double m = std::sqrt(z.re * z.re + z.im * z.im);
    double re = std::sqrt((m + z.re) / 2.0);
    double im = std::sqrt((m - z.re) / 2.0);
    return {re, z.im > 0.0 ? im : -im};
}

void geom_solve_quadratic(double a, double b, double c, GeomComplex roots[2])
{
    // A linear equation writes roots[0] alone and leaves roots[1] as the caller had it; with b
    // zero too, the root is given as 0.
    if (a == 0.0) {
        roots[0] = {b == 0.0 ? 0.0 : -c / b, 0.0};
        return;
    }
    double bn = b / a;
    double disc = bn * bn - 4.0 * c / a;
    if (disc < 0.0) {
        double h = std::sqrt(-disc) / 2.0;
        roots[0] = {-bn / 2.0, h};
        roots[1] = {-bn / 2.0, -h};
    } else {
        // The larger root comes first: x^2 - 3x + 2 has disc 1 and gives 2, then 1.
        double s = std::sqrt(disc);
        roots[0] = {(s - bn) / 2.0, 0.0};
        roots[1] = {(-bn - s) / 2.0, 0.0};
    }
}

void geom_solve_cubic(double a, double b, double c, double d, GeomComplex roots[3])
{
    if (a == 0.0) {
        geom_solve_quadratic(b, c, d, roots);
        return;
    }
    double bn = b / a, cn = c / a, dn = d / a;
    // The branches for real roots below set only the real parts.
    for (int k = 0; k < 3; k++)
        roots[k].im = 0.0;
    if (dn == 0.0) {
        roots[0].re = 0.0;
        geom_solve_quadratic(1.0, bn, cn, roots + 1);
        return;
    }
    // With x = y - bn/3 the cubic becomes y^3 + 3q y + 2r = 0. The sign of disc then tells three
    // distinct real roots (negative), a repeated root (zero) or one real root and a conjugate pair
    // (positive).
    double q = (3.0 * cn - bn * bn) / 9.0;
    double r = (2.0 * bn * bn * bn - 9.0 * bn * cn + 27.0 * dn) / 54.0;
    double disc = q * q * q + r * r;
    double third = bn / 3.0;
    if (disc == 0.0) {
        double u = std::cbrt(-r);
        roots[0].re = 2.0 * u - third;
        roots[1].re = -u - third;
        roots[2].re = -u - third;
    } else if (disc < 0.0) {
        // Rounding can push the ratio a hair outside [-1, 1]; acos would then give NaN roots.
        double ratio = std::clamp(-r / std::sqrt(-(q * q * q)), -1.0, 1.0);
        // Example: x^3 - 6x^2 + 11x - 6 has q = -1/3 and r = 0, so theta is 30 degrees and the
        // roots come out as 3, 2, 1.
        double theta = std::acos(ratio) / 3.0;
        double m = std::sqrt(-q);
        roots[0].re = 2.0 * m * std::cos(theta) - third;
        roots[1].re = -2.0 * m * std::cos(theta + k_pi / 3.0) - third;
        roots[2].re = -2.0 * m * std::cos(theta - k_pi / 3.0) - third;
    } else {
        double sd = std::sqrt(disc);
        // Cardano's formula: s + t is the real root before the shift. It goes into roots[0], which
        // is real in every branch; the quartic relies on that.
        double s = std::cbrt(sd - r);
        double t = std::cbrt(-r - sd);
        roots[0].re = s + t - third;
        roots[1].re = -(s + t) / 2.0 - third;
        roots[2].re = roots[1].re;
        roots[1].im = std::sqrt(3.0) / 2.0 * (s - t);
        roots[2].im = -(std::sqrt(3.0) / 2.0 * (s - t));
    }
}

void geom_solve_quartic(double a, double b, double c, double d, double e, GeomComplex roots[4])
{
    if (a == 0.0) {
        geom_solve_cubic(b, c, d, e, roots);
        return;
    }
    double bn = b / a, cn = c / a, dn = d / a, en = e / a;
    // With x = y - bn/4 the quartic becomes y^4 + p y^2 + q y + r.
    double p = cn - 3.0 * bn * bn / 8.0;
    double q = (bn * bn / 8.0 - cn / 2.0) * bn + dn;
    double r = ((cn / 16.0 - 3.0 * bn * bn / 256.0) * bn - dn / 4.0) * bn + en;

    // The resolvent cubic is (2z - p)(z^2 - r) = q^2/4 divided out. Its root z makes (y^2 + z)^2
    // equal to the square of s1 y - s2, which splits the quartic into two quadratics. With a zero
    // constant term, z = 0 is already a root.
    double constant = (4.0 * p * r - q * q) / 8.0;
    double z = 0.0;
    if (constant != 0.0) {
        GeomComplex res[3];
        geom_solve_cubic(1.0, -p / 2.0, -r, constant, res);
        z = res[0].re;
    }

    double u = 2.0 * z - p;
    // z^2 - r vanishes for a quartic that is even about its centre (q = 0), e.g. a line through
    // the centre of a torus. A rounding residue below zero there would turn all four real roots
    // complex, so a negative value within rounding of z^2 and r is taken as 0.
    double w = z * z - r;
    if (w < 0.0 && w >= -4.0 * std::numeric_limits<double>::epsilon() * std::max(z * z, std::fabs(r)))
        w = 0.0;
    // Example: x^4 - 5x^2 + 4 has z = 2, u = 9 and w = 0, so s1 = 3, d1 = d2 = 1 and the roots are
    // 2, 1, -1, -2.
    GeomComplex s1 = geom_complex_sqrt({u, 0.0});
    GeomComplex s2 = geom_complex_sqrt({w, 0.0});
    GeomComplex uc = {u, 0.0};
    GeomComplex zc = {z, 0.0};
    GeomComplex d1 = geom_complex_sqrt(c_sub(uc, c_scale(4.0, c_add(zc, s2))));
    GeomComplex d2 = geom_complex_sqrt(c_sub(uc, c_scale(4.0, c_sub(zc, s2))));
    double shift = bn / 4.0;

    quartic_pairing(s1, d1, d2, shift, roots);
    double first_score = quartic_score(roots, bn, cn, dn, en);
    if (first_score <= 2.220446049250313e-16)
        return;

    GeomComplex first[4];
    std::copy(roots, roots + 4, first);
    // The factors multiply back to the quartic only if 2 s1 s2 = q. The square roots' signs were
    // chosen without regard to q, and the wrong choice solves the quartic with -q, so the other
    // sign of s1 is tried. d1 and d2 depend on u alone and stay.
    quartic_pairing(c_scale(-1.0, s1), d1, d2, shift, roots);
    double second_score = quartic_score(roots, bn, cn, dn, en);
    if (second_score <= 2.220446049250313e-16)
        return;
    // Written so that a tie or a NaN score keeps the first set.
    if (!(first_score > second_score))
        std::copy(first, first + 4, roots);
}

void geom_arc_bounds(int axis1, int axis2, int normal_axis, int motion_mode, const double start[3],
                     const double end[3], const double centre[3], double radius, double sweep,
                     double min[3], double max[3])
{
    min[normal_axis] = std::min(start[normal_axis], end[normal_axis]);
    max[normal_axis] = std::max(start[normal_axis], end[normal_axis]);

    // A sweep this near a full turn reaches all four extremes, whatever the start.
    if (std::fabs(2.0 * k_pi - sweep) < 0.01) {
        for (int axis : {axis1, axis2}) {
            min[axis] = centre[axis] - radius;
            max[axis] = centre[axis] + radius;
        }
        return;
    }

    // The endpoints give the least box; it then grows by each extreme point the arc passes.
    for (int axis : {axis1, axis2}) {
        min[axis] = std::min(start[axis], end[axis]);
        max[axis] = std::max(start[axis], end[axis]);
    }
    double dx = start[axis1] - centre[axis1];
    double dy = start[axis2] - centre[axis2];
    double l = std::sqrt(dx * dx + dy * dy);
    // A start at the centre has no direction to measure the sweep from.
    if (l < 0.001)
        return;
    double angle = std::acos(std::clamp(dx / l, -1.0, 1.0));
    if (dy < 0.0)
        angle = 2.0 * k_pi - angle;

    double lo, hi;
    // Mode 2 runs towards falling angles, any other mode towards rising ones. Angles count from
    // axis1 towards axis2.
    if (motion_mode == 2) {
        lo = angle - sweep;
        hi = angle;
    } else {
        lo = angle;
        hi = angle + sweep;
        // Moving the range back a turn keeps its end below 2 pi, so each extreme needs testing
        // only at its angle and, except for 0, one turn lower. A start at 270 degrees with a sweep
        // of 180 becomes -90..90.
        if (hi >= 2.0 * k_pi) {
            lo -= 2.0 * k_pi;
            hi -= 2.0 * k_pi;
        }
    }

    const double tol = 1e-5;
    auto contains = [&](double a) { return lo <= a + tol && hi >= a - tol; };
    auto grow_max = [&](int axis, double v) { max[axis] = std::max(max[axis], v); };
    auto grow_min = [&](int axis, double v) { min[axis] = std::min(min[axis], v); };
    if (contains(0.0))
        grow_max(axis1, centre[axis1] + radius);
    if (contains(k_pi / 2.0) || contains(-3.0 * k_pi / 2.0))
        grow_max(axis2, centre[axis2] + radius);
    if (contains(k_pi) || contains(-k_pi))
        grow_min(axis1, centre[axis1] - radius);
    if (contains(3.0 * k_pi / 2.0) || contains(-k_pi / 2.0))
        grow_min(axis2, centre[axis2] - radius);
}

namespace {

double horner(const double* c, int n, double x)
{
    double v = c[0];
    for (int i = 1; i <= n; i++)
        v = v * x + c[i];
    return v;
}

// The root of the polynomial in the bracket [lo, hi] whose ends have opposite signs: Newton
// steps from the bracket's middle, bisection where a step leaves the bracket.
double refine(const double* c, int n, double lo, double hi, double f_lo)
{
    double dc[4] = {};
    for (int i = 0; i < n; i++)
        dc[i] = c[i] * (n - i);
    double x = 0.5 * (lo + hi);
    for (int it = 0; it < 200; it++) {
        const double f = horner(c, n, x);
        if (f == 0.0)
            return x;
        // lo only ever takes points with the sign of f_lo, so the root stays bracketed.
        if ((f < 0.0) == (f_lo < 0.0))
            lo = x;
        else
            hi = x;
        const double df = horner(dc, n - 1, x);
        double next = df != 0.0 ? x - f / df : 0.5 * (lo + hi);
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        // x is now an end of the bracket, so next equals it only when the midpoint rounds onto
        // that end and no double is left between.
        if (next == x || hi - lo <= 0.0)
            return next;
        x = next;
        if (!(lo < x && x < hi))
            break;
    }
    return 0.5 * (lo + hi);
}

// Real roots of c[0] x^n + ... + c[n] (c[0] != 0, n <= 4) where the sign changes, ascending.
int real_roots(const double* c, int n, double* out)
{
    if (n == 1) {
        out[0] = -c[1] / c[0];
        return 1;
    }
    double dc[4] = {};
    for (int i = 0; i < n; i++)
        dc[i] = c[i] * (n - i);
    double points[6];
    int np = 0;
    // No root lies beyond 1 + max|c[i]/c[0]|, so the outer points enclose them all.
    double bound = 0.0;
    for (int i = 1; i <= n; i++)
        bound = std::max(bound, std::fabs(c[i] / c[0]));
    bound += 1.0;
    points[np++] = -bound;
    double crit[3];
    const int nc = real_roots(dc, n - 1, crit);
    // Strictly rising points keep every stretch non-empty.
    for (int i = 0; i < nc; i++)
        if (crit[i] > -bound && crit[i] < bound && crit[i] > points[np - 1])
            points[np++] = crit[i];
    points[np++] = bound;
    int count = 0;
    double f_prev = horner(c, n, points[0]);
    // Example: x^2 - 3x + 2 is 30, -0.25 and 6 at -4, 1.5 and 4, giving a root in each stretch.
    // x^2 - 2x + 1 is 16, 0 and 4 at -3, 1 and 3 and gives none.
    for (int i = 1; i < np; i++) {
        const double f = horner(c, n, points[i]);
        if ((f_prev < 0.0 && f > 0.0) || (f_prev > 0.0 && f < 0.0)) {
            out[count++] = refine(c, n, points[i - 1], points[i], f_prev);
        } else if (f == 0.0 && i + 1 < np) {
            // A zero at an extremum crosses only when the sides differ.
            const double f_next = horner(c, n, points[i + 1]);
            if ((f_prev < 0.0 && f_next > 0.0) || (f_prev > 0.0 && f_next < 0.0))
                out[count++] = points[i];
            continue;
        }
        if (f != 0.0)
            f_prev = f;
    }
    return count;
}

} // namespace

// a must not be 0, since the bound divides by it. The return value tells how many entries of out
// were written.
int geom_quartic_real_roots(double a, double b, double c, double d, double e, double out[4])
{
    const double coeffs[5] = {a, b, c, d, e};
    return real_roots(coeffs, 4, out);
}
