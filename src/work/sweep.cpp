#include "work/sweep.h"

#include "work/dexel_cut.h"
#include "work/sweep_eval.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double TWO_PI = 6.283185307179586;

double dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A component within rounding of zero is zero, and a vector left with one component is that
// axis: the part evaluators take their exact branches for axes along or across the lines.
void snap(double v[3])
{
    int32_t nonzero = 0, at = 0;
    for (int c = 0; c < 3; c++) {
        if (std::fabs(v[c]) < 1e-15)
            v[c] = 0.0;
        if (v[c] != 0.0) {
            nonzero++;
            at = c;
        }
    }
    if (nonzero == 1)
        v[at] = v[at] > 0.0 ? 1.0 : -1.0;
}

void unit(double v[3])
{
    const double n = std::sqrt(dot(v, v));
    for (int c = 0; c < 3; c++)
        v[c] /= n;
    snap(v);
}

// The grid's outermost line coordinates along the view's in-plane axes.
void grid_bounds(const DexelView& v, double lo[2], double hi[2])
{
    lo[0] = v.coord_a[0];
    lo[1] = v.coord_b[0];
    hi[0] = v.coord_a[v.last_a];
    hi[1] = v.coord_b[v.last_b];
}

// A move all but level across a cone's or an ellipsoid's axis leaves the axis a hair's breadth
// off the planes of the frame, whose lines then cross the part's heights within that breadth:
// the general forms of those parts' evaluators, which part a line by height along the axis, keep
// none of their digits there. Such an axis is taken as lying in the planes: no point of the part
// moves by more than its length times SWEEP_FRAME_TILT.
constexpr double SWEEP_FRAME_TILT = 1e-5;

void level_off(double v[3])
{
    bool tilted = false;
    for (int c = 0; c < 3; c++)
        if (v[c] != 0.0 && std::fabs(v[c]) < SWEEP_FRAME_TILT) {
            v[c] = 0.0;
            tilted = true;
        }
    if (tilted)
        unit(v);
}

bool tiny(double x, double scale)
{
    return !(std::fabs(x) > 1e-12 * scale);
}

// The line's points whose move fraction tau + tau_s s lies in [0, 1] begin at
// slab . (x, y, 1) + min(0, w) and end at slab . (x, y, 1) + max(0, w).
void set_slab(const double tau[3], double tau_s, double slab[3], double* w)
{
    if (tau_s == 0.0) {
        slab[0] = slab[1] = slab[2] = 0.0;
        *w = 0.0;
        return;
    }
    const double inv = 1.0 / tau_s;
    for (int i = 0; i < 3; i++)
        slab[i] = -tau[i] * inv;
    *w = inv;
}

// The diametral plane m . X = c of the part at the pose left for the move d, or false when the
// chords along d need no plane (the part's ends take them all).
bool diametral(const SweptPart& p, const double P0[3], const double A[3], const double d[3],
               double m[3], double* c)
{
    const double du = dot(d, A);
    double dr[3];
    for (int i = 0; i < 3; i++)
        dr[i] = d[i] - du * A[i];
    const double scale = std::sqrt(dot(d, d));
    switch (p.kind) {
    case SWEEP_CYLINDER:
    case SWEEP_SHANK:
        for (int i = 0; i < 3; i++)
            m[i] = dr[i];
        *c = dot(m, P0);
        break;
    case SWEEP_CONE:
    case SWEEP_CONE_NARROW:
        for (int i = 0; i < 3; i++)
            m[i] = dr[i] - p.k * p.k * du * A[i];
        *c = dot(m, P0) + p.k * p.r * du;
        break;
    case SWEEP_SPHERE:
        for (int i = 0; i < 3; i++)
            m[i] = d[i];
        *c = dot(m, P0);
        break;
    case SWEEP_ELLIPSOID: {
        double C[3];
        for (int i = 0; i < 3; i++) {
            m[i] = dr[i] / (p.r * p.r) + du / (p.k * p.k) * A[i];
            C[i] = P0[i] + p.k * A[i];
        }
        *c = dot(m, C);
        break;
    }
    default:
        // A torus has a plane only for a move across its axis: the meridian plane.
        if (!tiny(du, scale))
            return false;
        for (int i = 0; i < 3; i++)
            m[i] = dr[i];
        *c = dot(m, P0);
        break;
    }
    const double mm = std::sqrt(dot(m, m));
    return mm > 0.0 && !tiny(dot(m, d), mm * scale);
}

void plan_frame(const DexelView& v, SweptPart* p, const double P0[3], const double A[3],
                const double d[3], const double m[3], double cm, bool grid)
{
    SweepFrame& f = p->frame;
    const double M = dot(m, d);
    const double e[3] = {0.0, 0.0, 1.0};
    double f3[3], f2[3] = {m[0], m[1], m[2]}, f1[3];
    for (int i = 0; i < 3; i++)
        f3[i] = e[i] - m[2] / M * d[i];
    const double len_e = std::sqrt(dot(f3, f3));
    unit(f3);
    unit(f2);
    f1[0] = f2[1] * f3[2] - f2[2] * f3[1];
    f1[1] = f2[2] * f3[0] - f2[0] * f3[2];
    f1[2] = f2[0] * f3[1] - f2[1] * f3[0];
    snap(f1);
    const double* F[3] = {f1, f2, f3};
    double P[3], Af[3];
    for (int i = 0; i < 3; i++) {
        P[i] = dot(F[i], P0);
        Af[i] = dot(F[i], A);
    }
    if (p->kind == SWEEP_CONE || p->kind == SWEEP_CONE_NARROW || p->kind == SWEEP_ELLIPSOID)
        level_off(Af);
    snap(Af);
    f.axis = part_axis(P, Af);
    // A frame axis along one of the view's in-plane axes, with no move along it, keeps the
    // lines' own coordinates there: the grid's outermost lines close the part's faces as they
    // do at the pose.
    double glo[2], ghi[2];
    grid_bounds(v, glo, ghi);
    for (int c = 0; c < 2 && grid; c++) {
        for (int j = 0; j < 2; j++) {
            if (std::fabs(F[c][j]) != 1.0 || d[j] != 0.0)
                continue;
            f.axis.lo[c] = F[c][j] > 0.0 ? glo[j] : -ghi[j];
            f.axis.hi[c] = F[c][j] > 0.0 ? ghi[j] : -glo[j];
        }
    }
    // The lines' projections all lie in the plane: their common second coordinate, taken from
    // the part's base where the plane holds it so that an axis in the plane has no offset.
    const double mm = std::sqrt(dot(m, m));
    const double off = cm - dot(m, P0);
    f.row = part_row(f.axis, off == 0.0 ? P[1] : cm / mm);
    // The projection of the line's point at s = 0: Y0 = L0 - t0 d, t0 = (m . L0 - c)/M.
    const double fd1 = dot(f1, d), fd3 = dot(f3, d);
    f.x[0] = f1[0] - m[0] * fd1 / M;
    f.x[1] = f1[1] - m[1] * fd1 / M;
    f.x[2] = cm * fd1 / M;
    f.z[0] = f3[0] - m[0] * fd3 / M;
    f.z[1] = f3[1] - m[1] * fd3 / M;
    f.z[2] = cm * fd3 / M;
    f.ds = 1.0 / len_e;
    // Move fraction of the line's point at s, counted from the pose left: (m . L(s) - c)/M.
    f.tau[0] = m[0] / M;
    f.tau[1] = m[1] / M;
    f.tau[2] = -cm / M;
    f.tau_s = m[2] / M;
    set_slab(f.tau, f.tau_s, f.slab, &f.slab_w);
    p->framed = true;
}

// face: the end's outward normal along the axis (-1 the base, +1 the top, 0 an inner section).
void plan_cap(SweptPart* p, const double C[3], const double A[3], const double d[3], double r2,
              int32_t face)
{
    const double D = dot(A, d);
    if (tiny(D, std::sqrt(dot(d, d))) || !(r2 > 0.0))
        return;
    SweepCap& c = p->cap[p->caps++];
    c.rise = D;
    // An end advancing along its outward normal leaves its start inside the swept solid; one
    // retreating leaves its stop there.
    const double advance = face * D;
    c.open0 = advance < 0.0;
    c.open1 = advance > 0.0;
    const double AC = dot(A, C);
    for (int i = 0; i < 3; i++) {
        c.c[i] = C[i];
        c.d[i] = d[i];
        c.q1[i] = (i == 2 ? 1.0 : 0.0) - d[i] * A[2] / D;
    }
    c.a = dot(c.q1, c.q1);
    c.r2 = r2;
    c.band = r2 - dexel_touch_sq(std::sqrt(r2));
    c.tau[0] = A[0] / D;
    c.tau[1] = A[1] / D;
    c.tau[2] = -AC / D;
    c.tau_s = A[2] / D;
    set_slab(c.tau, c.tau_s, c.slab, &c.slab_w);
}

void plan_caps(SweptPart* p, const double P0[3], const double A[3], const double d[3])
{
    p->caps = 0;
    auto at = [&](double t, double r2, int32_t face) {
        double C[3];
        for (int i = 0; i < 3; i++)
            C[i] = P0[i] + t * A[i];
        plan_cap(p, C, A, d, r2, face);
    };
    switch (p->kind) {
    case SWEEP_CYLINDER:
        at(0.0, p->r * p->r, -1);
        at(p->len, p->r * p->r, 1);
        break;
    case SWEEP_SHANK:
        at(0.0, p->r * p->r, -1);
        break;
    case SWEEP_CONE:
    case SWEEP_CONE_NARROW: {
        const double top = p->r + p->k * p->len;
        at(0.0, p->r * p->r, -1);
        at(p->len, top * top, 1);
        break;
    }
    case SWEEP_ELLIPSOID:
        if (p->len < 2.0 * p->k)
            at(p->len, (p->r / p->k) * (p->r / p->k) * p->len * (2.0 * p->k - p->len), 1);
        break;
    case SWEEP_TORUS: {
        // A move along the axis: the tube's widest circle swept along it.
        double dr[3];
        const double du = dot(d, A);
        for (int i = 0; i < 3; i++)
            dr[i] = d[i] - du * A[i];
        if (tiny(std::sqrt(dot(dr, dr)), std::sqrt(dot(d, d))))
            at(p->k, (p->r + p->k) * (p->r + p->k), 0);
        break;
    }
    default:
        break;
    }
}

// ---- A torus's surface along the move ---------------------------------------------------------

struct GrazePoint {
    double g, dg;
    double X[3];
};

GrazePoint graze_at(const SweepGraze& t, double theta, bool point)
{
    const double c = std::cos(theta), s = std::sin(theta);
    const double k = t.dr * c, dk = -t.dr * s;
    const double D = std::sqrt(t.du * t.du + k * k);
    const double sign = t.du > 0.0 ? 1.0 : -1.0;
    const double cpsi = std::fabs(t.du) / D, spsi = -sign * k / D;
    const double rho = t.R0 + t.rc * cpsi;
    const double dD = k * dk / D;
    const double dcpsi = -std::fabs(t.du) * dD / (D * D);
    const double dspsi = -sign * dk * t.du * t.du / (D * D * D);
    const double nr = c * t.na1 + s * t.na2, dnr = -s * t.na1 + c * t.na2;
    GrazePoint g;
    g.g = t.g0 + rho * nr + t.rc * spsi * t.nA;
    g.dg = t.rc * dcpsi * nr + rho * dnr + t.rc * dspsi * t.nA;
    if (point)
        for (int i = 0; i < 3; i++)
            g.X[i] = t.P[i] + (t.hc + t.rc * spsi) * t.A[i] + rho * (c * t.a1[i] + s * t.a2[i]);
    return g;
}

// The angle in [a, b] where g has its greatest value (`most`) or its least: where g' changes
// sign from rising to falling, or the other way. The sign looked for, not g's sign at a, steers
// the halving: at a sample that is itself an extremum g' is 0 but for rounding.
double extremum(const SweepGraze& t, double a, double b, bool most)
{
    for (int i = 0; i < 60; i++) {
        const double mid = 0.5 * (a + b);
        if ((graze_at(t, mid, false).dg > 0.0) == most)
            a = mid;
        else
            b = mid;
    }
    return 0.5 * (a + b);
}

// The range of the cosine over [a, b] (b - a less than a turn).
void cos_range(double a, double b, double* lo, double* hi)
{
    const double ca = std::cos(a), cb = std::cos(b);
    *lo = std::min(ca, cb);
    *hi = std::max(ca, cb);
    if (std::floor(b / TWO_PI) >= std::ceil(a / TWO_PI))
        *hi = 1.0;
    const double half = 0.5 * TWO_PI;
    if (std::floor((b - half) / TWO_PI) >= std::ceil((a - half) / TWO_PI))
        *lo = -1.0;
}

// The least and greatest offset along the move d (in the lines' plane) of the points at angles
// in [a, b]: the point is P + (hc + rc sin psi) A + (R0 + rc cos psi) (cos th a1 + sin th a2),
// psi a monotone function of k = dr cos th, each factor bounded over the span on its own.
void span_offsets(const SweepGraze& t, const double d[3], double a, double b, double* lo,
                  double* hi)
{
    auto in_plane = [&](const double v[3]) { return d[0] * v[0] + d[1] * v[1]; };
    const double wP = in_plane(t.P), wA = in_plane(t.A);
    const double w1 = in_plane(t.a1), w2 = in_plane(t.a2);
    double c_lo, c_hi;
    cos_range(a, b, &c_lo, &c_hi);
    const double k_lo = t.dr * c_lo, k_hi = t.dr * c_hi;
    auto slope = [&](double k) { return k / std::sqrt(t.du * t.du + k * k); };
    const double sign = t.du > 0.0 ? 1.0 : -1.0;
    const double s_lo = sign > 0.0 ? -slope(k_hi) : slope(k_lo);
    const double s_hi = sign > 0.0 ? -slope(k_lo) : slope(k_hi);
    const double near = k_lo <= 0.0 && k_hi >= 0.0 ? 0.0 : std::min(std::fabs(k_lo), std::fabs(k_hi));
    const double far = std::max(std::fabs(k_lo), std::fabs(k_hi));
    const double rho_lo = t.R0 + t.rc * std::fabs(t.du) / std::sqrt(t.du * t.du + far * far);
    const double rho_hi = t.R0 + t.rc * std::fabs(t.du) / std::sqrt(t.du * t.du + near * near);
    const double h_lo = t.hc + t.rc * s_lo, h_hi = t.hc + t.rc * s_hi;
    // cos th w1 + sin th w2 = Q cos(th - phi).
    const double Q = std::hypot(w1, w2), phi = std::atan2(w2, w1);
    double q_lo, q_hi;
    cos_range(a - phi, b - phi, &q_lo, &q_hi);
    q_lo *= Q;
    q_hi *= Q;
    const double r_lo = q_lo >= 0.0 ? rho_lo * q_lo : rho_hi * q_lo;
    const double r_hi = q_hi >= 0.0 ? rho_hi * q_hi : rho_lo * q_hi;
    *lo = wP + std::min(h_lo * wA, h_hi * wA) + r_lo;
    *hi = wP + std::max(h_lo * wA, h_hi * wA) + r_hi;
}

// The graze of a tube of radius rc about the circle of radius R0 at height hc; false when the
// move leaves it none.
bool plan_graze(SweepGraze& t, double R0, double hc, double rc, const double P0[3],
                const double A[3], const double d[3])
{
    const double du = dot(d, A);
    double dr[3];
    for (int i = 0; i < 3; i++)
        dr[i] = d[i] - du * A[i];
    const double drn = std::sqrt(dot(dr, dr)), scale = std::sqrt(dot(d, d));
    // Across the axis the meridian plane, along it the widest circle, take the torus's part.
    if (tiny(du, scale) || tiny(drn, scale) || !(R0 > 0.0) || !(rc > 0.0))
        return false;
    for (int i = 0; i < 3; i++) {
        t.P[i] = P0[i];
        t.A[i] = A[i];
        t.a1[i] = dr[i] / drn;
    }
    t.a2[0] = A[1] * t.a1[2] - A[2] * t.a1[1];
    t.a2[1] = A[2] * t.a1[0] - A[0] * t.a1[2];
    t.a2[2] = A[0] * t.a1[1] - A[1] * t.a1[0];
    t.R0 = R0;
    t.rc = rc;
    t.hc = hc;
    t.dr = drn;
    t.du = du;
    t.n[0] = -d[1];
    t.n[1] = d[0];
    t.n[2] = 0.0;
    t.d2 = d[2];
    double centre[3];
    for (int i = 0; i < 3; i++)
        centre[i] = P0[i] + t.hc * A[i];
    t.g0 = dot(t.n, centre);
    t.na1 = dot(t.n, t.a1);
    t.na2 = dot(t.n, t.a2);
    t.nA = dot(t.n, A);
    // The extrema of g around the circle split it into stretches where g is monotone. Each lies
    // within a sample of a sample greater (or less) than both its neighbours. A move in a plane
    // that holds the axis and is square to the lines (an arc in a plane of the axis) makes g
    // even about the move's own angle, a sample: there g' is 0, and no change of its sign
    // between two samples would show that extremum.
    double ext[SWEEP_GRAZE_PIECES];
    int32_t n_ext = 0;
    const double step = TWO_PI / (double)SWEEP_GRAZE_SAMPLES;
    double g[SWEEP_GRAZE_SAMPLES];
    for (int32_t i = 0; i < SWEEP_GRAZE_SAMPLES; i++)
        g[i] = graze_at(t, i * step, false).g;
    for (int32_t i = 0; i < SWEEP_GRAZE_SAMPLES && n_ext < SWEEP_GRAZE_PIECES; i++) {
        const double before = g[(i + SWEEP_GRAZE_SAMPLES - 1) % SWEEP_GRAZE_SAMPLES];
        const double after = g[(i + 1) % SWEEP_GRAZE_SAMPLES];
        const bool most = g[i] > before && g[i] >= after;
        if (most || (g[i] < before && g[i] <= after))
            ext[n_ext++] = extremum(t, (i - 1) * step, (i + 1) * step, most);
    }
    t.pieces = 0;
    if (n_ext < 2)
        return false;
    int32_t node = 0;
    for (int32_t i = 0; i < n_ext; i++) {
        const double a = ext[i], b = i + 1 < n_ext ? ext[i + 1] : ext[0] + TWO_PI;
        const double ga = graze_at(t, a, false).g, gb = graze_at(t, b, false).g;
        const int32_t k = t.pieces++;
        t.t0[k] = a;
        t.t1[k] = b;
        t.rising[k] = gb > ga;
        t.g_lo[k] = std::min(ga, gb);
        t.g_hi[k] = std::max(ga, gb);
        // Spans of about a turn over SWEEP_GRAZE_SPANS; the stretches share the nodes.
        const int32_t spans = std::clamp(
            (int32_t)std::ceil((b - a) / TWO_PI * (double)SWEEP_GRAZE_SPANS), 1,
            SWEEP_GRAZE_NODES - node - 2 * (n_ext - i - 1) - 1);
        t.first[k] = node;
        for (int32_t j = 0; j <= spans; j++) {
            const double at = j == spans ? b : a + (b - a) * j / spans;
            t.node_t[node + j] = at;
            t.node_g[node + j] = j == 0 ? ga : j == spans ? gb : graze_at(t, at, false).g;
            if (j > 0)
                span_offsets(t, d, t.node_t[node + j - 1], at, &t.w_lo[node + j - 1],
                             &t.w_hi[node + j - 1]);
        }
        node += spans + 1;
    }
    t.first[t.pieces] = node;
    return true;
}

// The angle of the stretch [a, b] (g monotone, rising or not) where g is c, from x.
double graze_root(const SweepGraze& t, double a, double b, bool rising, double c, double x)
{
    for (int i = 0; i < 100 && b - a > 1e-15; i++) {
        const GrazePoint g = graze_at(t, x, false);
        const double f = g.g - c;
        if (f == 0.0)
            return x;
        if ((f < 0.0) == rising)
            a = x;
        else
            b = x;
        double next = x - f / g.dg;
        if (!(next > a && next < b))
            next = 0.5 * (a + b);
        if (std::fabs(next - x) < 1e-15)
            return next;
        x = next;
    }
    return x;
}

} // namespace

void sweep_capsule_plan(const DexelView& v, const double c1[3], const double A[3], double r,
                        SweepCapsule* out)
{
    SweepCapsule& c = *out;
    const double* d = v.sweep_d;
    const double dd = dot(d, d);
    double c0[3];
    for (int i = 0; i < 3; i++)
        c0[i] = c1[i] - d[i];
    // Cylinder along the move: the line's offset from the centres' path, less its part along it.
    const double e[3] = {0.0, 0.0, 1.0};
    for (int i = 0; i < 3; i++)
        c.e[i] = e[i] - d[2] * d[i] / dd;
    c.a = dot(c.e, c.e);
    c.inv_a = 1.0 / c.a;
    for (int i = 0; i < 3; i++) {
        // (L0 - c0) - ((L0 - c0) . d / dd) d with L0 = (x, y, 0).
        c.w[i][0] = (i == 0 ? 1.0 : 0.0) - d[0] * d[i] / dd;
        c.w[i][1] = (i == 1 ? 1.0 : 0.0) - d[1] * d[i] / dd;
        c.w[i][2] = -c0[i] + dot(c0, d) * d[i] / dd;
    }
    c.bx = c.w[0][0] * c.e[0] + c.w[1][0] * c.e[1] + c.w[2][0] * c.e[2];
    c.q2 = c.w[0][0] * c.w[0][0] + c.w[1][0] * c.w[1][0] + c.w[2][0] * c.w[2][0];
    c.r = r;
    c.r2 = r * r;
    c.band = c.r2 - dexel_touch_sq(r);
    c.rt = r - DEXEL_TOUCH;
    c.tau[0] = d[0] / dd;
    c.tau[1] = d[1] / dd;
    c.tau[2] = -dot(c0, d) / dd;
    c.tau_s = d[2] / dd;
    set_slab(c.tau, c.tau_s, c.slab, &c.slab_w);
    // The plate: L(s) - c0 = f d + t A + o n, n the unit normal of the plane of d and A.
    double n[3] = {d[1] * A[2] - d[2] * A[1], d[2] * A[0] - d[0] * A[2], d[0] * A[1] - d[1] * A[0]};
    const double nn = std::sqrt(dot(n, n));
    c.plate = nn > 1e-12 * std::sqrt(dd);
    if (!c.plate)
        return;
    for (double& x : n)
        x /= nn;
    // Columns d, A, n; the rows of its inverse give f, t and o.
    const double* col[3] = {d, A, n};
    const double det = d[0] * (A[1] * n[2] - A[2] * n[1]) - d[1] * (A[0] * n[2] - A[2] * n[0]) +
                       d[2] * (A[0] * n[1] - A[1] * n[0]);
    double inv[3][3];
    for (int row = 0; row < 3; row++) {
        // Row `row` of the inverse: the cross product of the other two columns over det.
        const double* u = col[(row + 1) % 3];
        const double* w = col[(row + 2) % 3];
        inv[row][0] = (u[1] * w[2] - u[2] * w[1]) / det;
        inv[row][1] = (u[2] * w[0] - u[0] * w[2]) / det;
        inv[row][2] = (u[0] * w[1] - u[1] * w[0]) / det;
    }
    for (int k = 0; k < 3; k++) {
        c.pl[k][0] = inv[k][0];
        c.pl[k][1] = inv[k][1];
        c.pl[k][2] = -dot(inv[k], c0);
        c.pl[k][3] = inv[k][2];
        c.inv_pl[k] = c.pl[k][3] != 0.0 ? 1.0 / c.pl[k][3] : 0.0;
    }
}

int32_t sweep_mode_of(const double d[3])
{
    if (d[0] == 0.0 && d[1] == 0.0)
        return d[2] == 0.0 ? SWEEP_NONE : SWEEP_ALONG;
    return SWEEP_ACROSS;
}

void sweep_part_plan(const DexelView& v, int32_t kind, const double P[3], const double A[3],
                     double r, double k, double len, SweptPart* out, bool pieces, bool grid)
{
    // Only what every part reads is set; the pieces set their own (a plan is made for every
    // view of every step).
    SweptPart& p = *out;
    p.framed = false;
    p.caps = 0;
    p.grazed = false;
    p.grazed_in = false;
    p.kind = kind;
    p.r = r;
    p.k = k;
    p.len = len;
    double base[3] = {P[0], P[1], P[2]};
    // A torus of ring radius 0 is the ball it describes.
    if (kind == SWEEP_TORUS && !(r > 0.0)) {
        p.kind = SWEEP_SPHERE;
        for (int i = 0; i < 3; i++)
            base[i] = P[i] + k * A[i];
        p.r = k;
    }
    if (kind == SWEEP_SPHERE)
        p.q = r;
    else if (p.kind == SWEEP_SPHERE)
        p.q = k * k;
    if (p.kind == SWEEP_SPHERE)
        p.qt = dexel_touch_sq(std::sqrt(p.q));
    const double* d = v.sweep_d;
    double P0[3];
    for (int i = 0; i < 3; i++)
        P0[i] = base[i] - d[i];
    double glo[2], ghi[2];
    grid_bounds(v, glo, ghi);
    p.at1 = part_axis(base, A);
    p.at0 = part_axis(P0, A);
    if (grid) {
        part_axis_grid(&p.at1, glo, ghi);
        part_axis_grid(&p.at0, glo, ghi);
    }
    if (!pieces)
        return;
    double m[3], cm;
    if (diametral(p, P0, A, d, m, &cm))
        plan_frame(v, &p, P0, A, d, m, cm, grid);
    plan_caps(&p, P0, A, d);
    if (p.kind == SWEEP_TORUS) {
        p.grazed = plan_graze(p.graze, p.r, p.k, p.k, P0, A, d);
        p.grazed_in = p.grazed && plan_graze(p.graze_in, p.r, p.k, p.k - DEXEL_TOUCH, P0, A, d);
    }
}

// Flattened: the holder's passes and the per-line cut call it for every line under a part.
[[gnu::flatten]] void sweep_part_hull(const SweptPart& p, const PartRow& row1, const PartRow* row0,
                                      double x, double y, SweepHull* h)
{
    sweep_part_hull_inline(p, row1, row0, x, y, h);
}

namespace {

// The points of the swept tube's surface on the line at (x, y); their count.
int32_t graze_points(const SweepGraze& t, double x, double y, double out[SWEEP_GRAZE_PIECES])
{
    int32_t n = 0;
    const double c = t.n[0] * x + t.n[1] * y;
    // The move d = (n[1], -n[0], d2) in the view's in-plane axes; a point X lands on the line
    // at move fraction tau = (m - d . X) / dd, which must lie in [0, 1].
    const double d0 = t.n[1], d1 = -t.n[0];
    const double dd = d0 * d0 + d1 * d1;
    const double m = d0 * x + d1 * y;
    const double margin = 1e-9 * (1.0 + std::fabs(m));
    for (int32_t k = 0; k < t.pieces; k++) {
        if (c < t.g_lo[k] || c > t.g_hi[k])
            continue;
        // The span whose g reaches c.
        int32_t lo = t.first[k], hi = t.first[k + 1] - 2;
        while (lo < hi) {
            const int32_t mid = (lo + hi + 1) / 2;
            if ((t.node_g[mid] <= c) == t.rising[k])
                lo = mid;
            else
                hi = mid - 1;
        }
        if (t.w_hi[lo] < m - dd - margin || t.w_lo[lo] > m + margin)
            continue;
        const double ta = t.node_t[lo], tb = t.node_t[lo + 1];
        const double ga = t.node_g[lo], gb = t.node_g[lo + 1];
        const double start = gb != ga ? ta + (tb - ta) * std::clamp((c - ga) / (gb - ga), 0.0, 1.0)
                                      : 0.5 * (ta + tb);
        const double theta = graze_root(t, ta, tb, t.rising[k], c, start);
        const GrazePoint g = graze_at(t, theta, true);
        const double tau = (m - (g.X[0] * d0 + g.X[1] * d1)) / dd;
        if (!(tau >= 0.0 && tau <= 1.0))
            continue;
        // The tube's ends on the line: points, between which the line runs inside.
        out[n++] = g.X[2] + tau * t.d2;
    }
    return n;
}

} // namespace

void sweep_graze_hull(const SweptPart& p, double x, double y, SweepHull* h)
{
    double s[SWEEP_GRAZE_PIECES];
    const int32_t n = graze_points(p.graze, x, y, s);
    if (n == 0)
        return;
    // Alone, the points bound the line's run inside the swept tube: one that meets no point of
    // the tube less DEXEL_TOUCH only touches it. Beside another piece that the line enters, they
    // bound its run inside the convex body.
    double inner[SWEEP_GRAZE_PIECES];
    if (!h->any && !(p.grazed_in && graze_points(p.graze_in, x, y, inner) > 0))
        return;
    for (int32_t i = 0; i < n; i++)
        sweep_detail::widen(h, s[i], s[i]);
}

void sweep_stretch(int32_t* n, double* v, double dl)
{
    for (int32_t i = 0; i + 1 < *n; i += 2) {
        if (dl > 0.0)
            v[i] -= dl;
        else
            v[i + 1] -= dl;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i + 1 < *n; i += 2) {
        if (kept > 0 && v[i] - v[kept - 1] < 1e-9) {
            v[kept - 1] = std::max(v[kept - 1], v[i + 1]);
            continue;
        }
        v[kept] = v[i];
        v[kept + 1] = v[i + 1];
        kept += 2;
    }
    *n = kept;
}
