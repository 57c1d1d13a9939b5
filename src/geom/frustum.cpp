#include "geom/frustum.h"

#include <algorithm>
#include <cmath>

namespace {

double dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void end_disc(const GeomFrustum& f, int end, double centre[3], double* radius)
{
    const double h = end == 0 ? f.h0 : f.h1;
    for (int i = 0; i < 3; i++)
        centre[i] = f.c[i] + h * f.a[i];
    *radius = f.r0 + f.k * (h - f.h0);
}

// A segment p0 + t d (t from 0 to 1) seen from an axis: its start's offset w from the axis point
// at height 0, its start's height hw and its rise hd along the axis, and the stretch ta..tb of
// it within the heights h0..h1; false when it has none.
struct AxialSegment {
    double w[3], d[3];
    double hw, hd;
    double ta, tb;
};

bool axial_segment(const double c[3], const double a[3], double h0, double h1, const double p0[3],
                   const double p1[3], AxialSegment* s)
{
    for (int i = 0; i < 3; i++) {
        s->w[i] = p0[i] - c[i];
        s->d[i] = p1[i] - p0[i];
    }
    s->hw = dot(a, s->w);
    s->hd = dot(a, s->d);
    s->ta = 0.0;
    s->tb = 1.0;
    if (s->hd == 0.0)
        return s->hw >= h0 && s->hw <= h1;
    double t0 = (h0 - s->hw) / s->hd, t1 = (h1 - s->hw) / s->hd;
    if (t0 > t1)
        std::swap(t0, t1);
    s->ta = std::max(s->ta, t0);
    s->tb = std::min(s->tb, t1);
    return s->ta <= s->tb;
}

bool meets_segment(const GeomFrustum& f, const double p0[3], const double p1[3])
{
    AxialSegment sg;
    if (!axial_segment(f.c, f.a, f.h0, f.h1, p0, p1, &sg))
        return false;
    // The distance from the axis less the radius there, g(t) = sqrt(al t^2 + 2 be t + ga) -
    // (l0 + l1 t), is convex: its least value on the stretch is at an end or where it is
    // stationary, (al t + be) / sqrt(...) = l1.
    double u[3], ud[3];
    for (int i = 0; i < 3; i++) {
        u[i] = sg.w[i] - sg.hw * f.a[i];
        ud[i] = sg.d[i] - sg.hd * f.a[i];
    }
    const double al = dot(ud, ud), be = dot(u, ud), ga = dot(u, u);
    const double l0 = f.r0 + f.k * (sg.hw - f.h0), l1 = f.k * sg.hd;
    auto g = [&](double t) {
        return std::sqrt(std::max(0.0, (al * t + 2.0 * be) * t + ga)) - (l0 + l1 * t);
    };
    double least = std::min(g(sg.ta), g(sg.tb));
    if (al > l1 * l1) {
        const double D = std::max(0.0, al * ga - be * be);
        const double t = (l1 * std::sqrt(D / (al - l1 * l1)) - be) / al;
        if (t > sg.ta && t < sg.tb)
            least = std::min(least, g(t));
    }
    return least <= 0.0;
}

// Where a zone's arc stands off its axis at height h.
double zone_radius(const GeomZone& z, double h)
{
    const double q = (h - z.hc) / z.ha;
    return z.rc + z.ra * std::sqrt(std::max(0.0, 1.0 - q * q));
}

bool meets_segment(const GeomZone& z, const double p0[3], const double p1[3])
{
    AxialSegment sg;
    if (!axial_segment(z.c, z.a, z.h0, z.h1, p0, p1, &sg))
        return false;
    // Across the axis as it stands, along it scaled by ra/ha: the zone is then the points
    // within ra of the disc of radius rc about the arc's centre, and the squared distance from
    // that disc, G(t), is convex and smooth along the segment.
    const double k = z.ra / z.ha, r2 = z.ra * z.ra;
    double u[3], ud[3];
    for (int i = 0; i < 3; i++) {
        u[i] = sg.w[i] - sg.hw * z.a[i];
        ud[i] = sg.d[i] - sg.hd * z.a[i];
    }
    const double s0 = (sg.hw - z.hc) * k, sd = sg.hd * k;
    // Its distance from the arc's centre: the quadratic al t^2 + 2 be t + ga.
    const double al = dot(ud, ud) + sd * sd, be = dot(u, ud) + s0 * sd, ga = dot(u, u) + s0 * s0;
    const double t_near = al > 0.0 ? std::clamp(-be / al, sg.ta, sg.tb) : sg.ta;
    const double near2 = std::max(0.0, (al * t_near + 2.0 * be) * t_near + ga);
    if (z.rc == 0.0)
        return near2 <= r2;
    // Nothing of the zone lies farther than rc + ra from that centre.
    if (near2 > (z.rc + z.ra) * (z.rc + z.ra))
        return false;
    auto eval = [&](double t, double* g, double* dg) {
        double ut[3];
        for (int i = 0; i < 3; i++)
            ut[i] = u[i] + t * ud[i];
        const double m = std::sqrt(dot(ut, ut)), s = s0 + t * sd;
        *g = s * s;
        *dg = 2.0 * s * sd;
        if (m > z.rc) {
            const double e = m - z.rc;
            *g += e * e;
            *dg += 2.0 * e * dot(ut, ud) / m;
        }
    };
    double lo = sg.ta, hi = sg.tb, g_lo, d_lo, g_hi, d_hi;
    eval(lo, &g_lo, &d_lo);
    eval(hi, &g_hi, &d_hi);
    if (g_lo <= r2 || g_hi <= r2)
        return true;
    if (d_lo >= 0.0 || d_hi <= 0.0)
        return false;  // least at an end
    // Halve the stretch about G's least value until a point comes within ra or the tangents at
    // the stretch's ends, which bound G from below, keep it beyond ra. After 100 halvings the
    // stretch is a point, tested.
    for (int i = 0; i < 100; i++) {
        const double t = (g_hi - g_lo + d_lo * lo - d_hi * hi) / (d_lo - d_hi);
        if (g_lo + d_lo * (t - lo) > r2)
            return false;
        const double mid = 0.5 * (lo + hi);
        if (!(mid > lo && mid < hi))
            return false;
        double g, dg;
        eval(mid, &g, &dg);
        if (g <= r2)
            return true;
        if (dg < 0.0) {
            lo = mid;
            g_lo = g;
            d_lo = dg;
        } else if (dg > 0.0) {
            hi = mid;
            g_hi = g;
            d_hi = dg;
        } else {
            return false;
        }
    }
    return false;
}

// The unit direction in which n leans away from the axis a (0 when n is along a) and n's
// length across a.
double across(const double a[3], const double n[3], double w[3])
{
    const double na = dot(n, a);
    for (int i = 0; i < 3; i++)
        w[i] = n[i] - na * a[i];
    const double s = std::sqrt(dot(w, w));
    for (int i = 0; i < 3; i++)
        w[i] = s > 0.0 ? w[i] / s : 0.0;
    return s;
}

// The solid's least and greatest reach along n, and points where it has them.
void reach(const GeomFrustum& f, const double n[3], double* lo, double p_lo[3], double* hi,
           double p_hi[3])
{
    double w[3];
    const double s = across(f.a, n, w);
    *lo = INFINITY;
    *hi = -INFINITY;
    for (int end = 0; end < 2; end++) {
        double c[3], r;
        end_disc(f, end, c, &r);
        const double at = dot(n, c);
        if (at - r * s < *lo) {
            *lo = at - r * s;
            for (int i = 0; i < 3; i++)
                p_lo[i] = c[i] - r * w[i];
        }
        if (at + r * s > *hi) {
            *hi = at + r * s;
            for (int i = 0; i < 3; i++)
                p_hi[i] = c[i] + r * w[i];
        }
    }
}

void reach(const GeomZone& z, const double n[3], double* lo, double p_lo[3], double* hi,
           double p_hi[3])
{
    double w[3];
    const double s = across(z.a, n, w), na = dot(n, z.a);
    // Along the arc, n's reach (h na + radius s) is greatest where the arc's normal, scaled
    // back to an ellipse's, turns to n; a concave function of the height, so held in h0..h1 by
    // clamping.
    const double len = std::hypot(z.ha * na, z.ra * s);
    auto extreme = [&](double side, double p[3]) {
        const double lean = len > 0.0 ? side * z.ha * na / len : 0.0;
        const double h = std::clamp(z.hc + z.ha * lean, z.h0, z.h1), r = zone_radius(z, h);
        for (int i = 0; i < 3; i++)
            p[i] = z.c[i] + h * z.a[i] + side * r * w[i];
        return dot(n, p);
    };
    *lo = extreme(-1.0, p_lo);
    *hi = extreme(1.0, p_hi);
}

template <class Solid>
bool meets_triangle(const Solid& f, const double tri[9])
{
    const double* v[3] = {tri, tri + 3, tri + 6};
    for (int i = 0; i < 3; i++)
        if (meets_segment(f, v[i], v[(i + 1) % 3]))
            return true;
    // No edge meets it: the triangle's plane cuts the convex solid in a convex section that lies
    // wholly inside the triangle or wholly outside it. A point of the section tells which: on
    // the chord between the solid's lowest and highest point across the plane.
    double e1[3], e2[3];
    for (int i = 0; i < 3; i++) {
        e1[i] = v[1][i] - v[0][i];
        e2[i] = v[2][i] - v[0][i];
    }
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0)
        return false;
    const double level = dot(n, v[0]);
    double lo, hi, p_lo[3], p_hi[3];
    reach(f, n, &lo, p_lo, &hi, p_hi);
    if (level < lo || level > hi)
        return false;
    const double t = hi > lo ? (level - lo) / (hi - lo) : 0.0;
    double x[3];
    for (int i = 0; i < 3; i++)
        x[i] = p_lo[i] + t * (p_hi[i] - p_lo[i]);
    for (int i = 0; i < 3; i++) {
        const double* a = v[i];
        const double* b = v[(i + 1) % 3];
        const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double ax[3] = {x[0] - a[0], x[1] - a[1], x[2] - a[2]};
        const double side[3] = {ab[1] * ax[2] - ab[2] * ax[1], ab[2] * ax[0] - ab[0] * ax[2],
                                ab[0] * ax[1] - ab[1] * ax[0]};
        if (dot(side, n) < 0.0)
            return false;
    }
    return true;
}

} // namespace

void geom_frustum_bound(GeomFrustum* f)
{
    for (int i = 0; i < 3; i++) {
        f->box_min[i] = INFINITY;
        f->box_max[i] = -INFINITY;
    }
    for (int end = 0; end < 2; end++) {
        double c[3], r;
        end_disc(*f, end, c, &r);
        for (int i = 0; i < 3; i++) {
            // A disc square to a reaches r times the sine of a's angle to axis i along it.
            const double reach = r * std::sqrt(std::max(0.0, 1.0 - f->a[i] * f->a[i]));
            f->box_min[i] = std::min(f->box_min[i], c[i] - reach);
            f->box_max[i] = std::max(f->box_max[i], c[i] + reach);
        }
    }
}

bool geom_frustum_shrink(GeomFrustum* f, double e)
{
    const double k = f->k;
    double h0 = f->h0 + e, h1 = f->h1 - e;
    double r0 = f->r0 + k * e - e * std::sqrt(1.0 + k * k);
    if (r0 < 0.0) {
        if (!(k > 0.0))
            return false;
        h0 -= r0 / k;
        r0 = 0.0;
    }
    if (k < 0.0 && r0 + k * (h1 - h0) < 0.0)
        h1 = h0 - r0 / k;
    if (!(h0 <= h1))
        return false;
    f->h0 = h0;
    f->h1 = h1;
    f->r0 = r0;
    geom_frustum_bound(f);
    return true;
}

bool geom_frustum_meets_segment(const GeomFrustum& f, const double p0[3], const double p1[3])
{
    return meets_segment(f, p0, p1);
}

bool geom_frustum_meets_triangle(const GeomFrustum& f, const double tri[9])
{
    return meets_triangle(f, tri);
}

void geom_zone_bound(GeomZone* z)
{
    // Within the cylinder of its widest radius over its heights.
    const double r = zone_radius(*z, std::clamp(z->hc, z->h0, z->h1));
    for (int i = 0; i < 3; i++) {
        const double reach = r * std::sqrt(std::max(0.0, 1.0 - z->a[i] * z->a[i]));
        const double e0 = z->c[i] + z->h0 * z->a[i], e1 = z->c[i] + z->h1 * z->a[i];
        z->box_min[i] = std::min(e0, e1) - reach;
        z->box_max[i] = std::max(e0, e1) + reach;
    }
}

bool geom_zone_shrink(GeomZone* z, double e)
{
    const double ra = z->ra - e, ha = z->ha - e;
    if (!(ra > 0.0 && ha > 0.0))
        return false;
    const double h0 = std::max(z->h0 + e, z->hc - ha), h1 = std::min(z->h1 - e, z->hc + ha);
    if (!(h0 <= h1))
        return false;
    z->ra = ra;
    z->ha = ha;
    z->h0 = h0;
    z->h1 = h1;
    geom_zone_bound(z);
    return true;
}

bool geom_zone_meets_segment(const GeomZone& z, const double p0[3], const double p1[3])
{
    return meets_segment(z, p0, p1);
}

bool geom_zone_meets_triangle(const GeomZone& z, const double tri[9])
{
    return meets_triangle(z, tri);
}
