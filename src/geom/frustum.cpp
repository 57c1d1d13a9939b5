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
    double w[3], d[3];
    for (int i = 0; i < 3; i++) {
        w[i] = p0[i] - f.c[i];
        d[i] = p1[i] - p0[i];
    }
    // The stretch of the segment within the frustum's heights.
    const double hw = dot(f.a, w), hd = dot(f.a, d);
    double ta = 0.0, tb = 1.0;
    if (hd == 0.0) {
        if (hw < f.h0 || hw > f.h1)
            return false;
    } else {
        double t0 = (f.h0 - hw) / hd, t1 = (f.h1 - hw) / hd;
        if (t0 > t1)
            std::swap(t0, t1);
        ta = std::max(ta, t0);
        tb = std::min(tb, t1);
        if (ta > tb)
            return false;
    }
    // The distance from the axis less the radius there, g(t) = sqrt(al t^2 + 2 be t + ga) -
    // (l0 + l1 t), is convex: its least value on the stretch is at an end or where it is
    // stationary, (al t + be) / sqrt(...) = l1.
    double u[3], ud[3];
    for (int i = 0; i < 3; i++) {
        u[i] = w[i] - hw * f.a[i];
        ud[i] = d[i] - hd * f.a[i];
    }
    const double al = dot(ud, ud), be = dot(u, ud), ga = dot(u, u);
    const double l0 = f.r0 + f.k * (hw - f.h0), l1 = f.k * hd;
    auto g = [&](double t) {
        return std::sqrt(std::max(0.0, (al * t + 2.0 * be) * t + ga)) - (l0 + l1 * t);
    };
    double least = std::min(g(ta), g(tb));
    if (al > l1 * l1) {
        const double D = std::max(0.0, al * ga - be * be);
        const double t = (l1 * std::sqrt(D / (al - l1 * l1)) - be) / al;
        if (t > ta && t < tb)
            least = std::min(least, g(t));
    }
    return least <= 0.0;
}

bool geom_frustum_meets_triangle(const GeomFrustum& f, const double tri[9])
{
    const double* v[3] = {tri, tri + 3, tri + 6};
    for (int i = 0; i < 3; i++)
        if (geom_frustum_meets_segment(f, v[i], v[(i + 1) % 3]))
            return true;
    // No edge meets it: the triangle's plane cuts the frustum in a convex section that lies
    // wholly inside the triangle or wholly outside it. A point of the section tells which: on
    // the chord between the frustum's lowest and highest point across the plane.
    double e1[3], e2[3];
    for (int i = 0; i < 3; i++) {
        e1[i] = v[1][i] - v[0][i];
        e2[i] = v[2][i] - v[0][i];
    }
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0)
        return false;
    const double level = dot(n, v[0]), na = dot(n, f.a);
    double w[3];
    for (int i = 0; i < 3; i++)
        w[i] = n[i] - na * f.a[i];
    const double s = std::sqrt(dot(w, w));
    for (int i = 0; i < 3; i++)
        w[i] = s > 0.0 ? w[i] / s : 0.0;
    double lo = INFINITY, hi = -INFINITY, p_lo[3] = {0, 0, 0}, p_hi[3] = {0, 0, 0};
    for (int end = 0; end < 2; end++) {
        double c[3], r;
        end_disc(f, end, c, &r);
        const double at = dot(n, c);
        if (at - r * s < lo) {
            lo = at - r * s;
            for (int i = 0; i < 3; i++)
                p_lo[i] = c[i] - r * w[i];
        }
        if (at + r * s > hi) {
            hi = at + r * s;
            for (int i = 0; i < 3; i++)
                p_hi[i] = c[i] + r * w[i];
        }
    }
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
