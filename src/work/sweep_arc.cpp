// The swept solid of a step whose tip turns on a circular arc (SWEEP_ARC, work/sweep.h).
#include "work/sweep.h"

#include "work/cut_state.h"
#include "work/dexel.h"
#include "work/sweep_eval.h"

#include <algorithm>
#include <cmath>

namespace {

double cross(const double a[2], const double b[2])
{
    return a[0] * b[1] - a[1] * b[0];
}

void add_part(ToolOutline& o, const SweptPart& p, const DexelView& v)
{
    if (o.n >= 6)
        return;
    const double* A = v.axis_v;
    double h0 = 0.0;
    for (int k = 0; k < 3; k++)
        h0 += (p.at1.P[k] - v.p_tip[k]) * A[k];
    o.parts[o.n++] = SweepProfilePart{p.kind, h0, p.r, p.k, p.len, p.q};
}

// The radius of a part of the outline at height h above the tip (0 where it has none there),
// and the radius within which a line at that height lies deeper than DEXEL_TOUCH inside the
// tool by this part. A flat base takes the line only above it by more than DEXEL_TOUCH: the
// tool's end face only touches what it rests on. A flat top keeps it within DEXEL_TOUCH above:
// where a part stands on another, the junction lies inside the tool.
void part_radius(const SweepProfilePart& p, double h, double* r, double* rt)
{
    const double T = DEXEL_TOUCH;
    const double t = h - p.h0;
    *r = *rt = 0.0;
    switch (p.kind) {
    case SWEEP_CYLINDER:
    case SWEEP_SHANK: {
        const bool open = p.kind == SWEEP_SHANK;
        if (t > 0.0 && (open || t <= p.len))
            *r = p.r;
        if (t > T && (open || t <= p.len + T))
            *rt = p.r - T;
        break;
    }
    case SWEEP_CONE:
    case SWEEP_CONE_NARROW:
        if (t > 0.0 && t <= p.len)
            *r = std::max(0.0, p.r + p.k * t);
        if (t > T && t <= p.len + T)
            *rt = p.r + p.k * std::min(t, p.len) - T * (1.0 + std::fabs(p.k));
        break;
    case SWEEP_SPHERE: {
        // About its centre at h0; q holds the squared radius.
        const double rs = std::sqrt(p.q), rts = rs - T;
        if (std::fabs(t) < rs)
            *r = std::sqrt(p.q - t * t);
        if (rts > 0.0 && std::fabs(t) < rts)
            *rt = std::sqrt(rts * rts - t * t);
        break;
    }
    case SWEEP_ELLIPSOID: {
        const double R = p.r, H = p.k, top = std::min(2.0 * H, p.len);
        if (t > 0.0 && t <= top)
            *r = std::sqrt((R / H) * (R / H) * t * (2.0 * H - t));
        // The ellipse less DEXEL_TOUCH about the same centre.
        const double Rt = R - T, Ht = H - T, tt = t - T;
        if (Rt > 0.0 && Ht > 0.0 && tt > 0.0 && tt < 2.0 * Ht && t <= top + T)
            *rt = std::sqrt((Rt / Ht) * (Rt / Ht) * tt * (2.0 * Ht - tt));
        break;
    }
    default: {
        // A torus: ring radius r, tube k resting on its base.
        const double rc = p.k, e = t - rc, rct = rc - T;
        if (t > 0.0 && t < 2.0 * rc)
            *r = p.r + std::sqrt(std::max(0.0, rc * rc - e * e));
        if (rct > 0.0 && std::fabs(e) < rct)
            *rt = p.r + std::sqrt(rct * rct - e * e);
        break;
    }
    }
}

// The recipe at one pose (the pose left with `left`) on the line at (x, y): the lower parts'
// hull, the upper body and the neck.
int32_t pose_line(const SweptTool& t, bool left, double x, double y, double out[4])
{
    SweepHull lower{false, 0.0, 0.0};
    for (int32_t i = 0; i < t.lower_n; i++)
        sweep_part_pose(t.lower[i], left ? t.lower[i].at0 : t.lower[i].at1, x, y, &lower);
    int32_t n = 0;
    if (lower.any) {
        out[0] = lower.lo;
        out[1] = lower.hi;
        n = 2;
    }
    auto single = [&](const SweptPart& p, double o[2]) -> int32_t {
        SweepHull h{false, 0.0, 0.0};
        sweep_part_pose(p, left ? p.at0 : p.at1, x, y, &h);
        o[0] = h.lo;
        o[1] = h.hi;
        return h.any ? 2 : 0;
    };
    double up[2] = {}, nk[2] = {};
    const int32_t nu = t.has_upper ? single(t.upper, up) : 0;
    const int32_t nn = t.has_neck ? single(t.neck, nk) : 0;
    dexel_unite_ranges(&n, out, nu, up, nn, nk);
    return n;
}

// A line along the arc's axis: the tool turned onto the line's own angle within the arc, else
// the nearer pose.
int32_t axial_line(const SweptTool& t, double x, double y, double out[6])
{
    const SweepArc& a = t.arcp;
    const double p[2] = {x - a.c[0], y - a.c[1]};
    if (cross(a.e0, p) >= 0.0 && cross(p, a.e1) >= 0.0) {
        const double r = std::hypot(p[0], p[1]);
        return pose_line(t, false, a.c[0] + r * a.e_pose[0], a.c[1] + r * a.e_pose[1], out);
    }
    const double to_left = p[0] * a.e_left[0] + p[1] * a.e_left[1];
    const double to_pose = p[0] * a.e_pose[0] + p[1] * a.e_pose[1];
    if (to_left > to_pose)
        return t.left_cut ? 0 : pose_line(t, true, x, y, out);
    return pose_line(t, false, x, y, out);
}

struct Span {
    double lo, hi;
};

// Narrows [lo, hi] (coordinates along the line from the centre, at offset w across it) to the
// arc's angles; false when nothing is left.
bool in_angles(const SweepArc& a, double w, double* lo, double* hi)
{
    // A point (w, s) lies counter-clockwise of e0 where e0[0] s - e0[1] w >= 0, and clockwise of
    // e1 where w e1[1] - s e1[0] >= 0: each a half-line of s.
    auto limit = [&](double coef, double rhs) {
        // coef s >= rhs
        if (coef > 0.0)
            *lo = std::max(*lo, rhs / coef);
        else if (coef < 0.0)
            *hi = std::min(*hi, rhs / coef);
        else if (rhs > 0.0)
            *hi = -INFINITY;
    };
    limit(a.e0[0], a.e0[1] * w);
    limit(-a.e1[0], -w * a.e1[1]);
    return *lo < *hi;
}

// A line across the arc's axis: the ring the outline's radius at its height makes about the
// centre, within the arc's angles, and the tool at both poses.
int32_t radial_line(const SweptTool& t, double x, double y, double out[6])
{
    const SweepArc& a = t.arcp;
    const double along = a.axis == 0 ? x : y;
    const double w = (a.axis == 0 ? y : x) - a.c[a.q[0]];
    // The ring's two pieces and a run at each pose.
    Span s[6];
    int32_t n = 0;
    double r, rt;
    sweep_outline_at(a.outline, (along - a.tip_h) * a.up, &r, &rt);
    const double reach = a.rho + rt;
    if (rt > 0.0 && std::fabs(w) < reach) {
        const double outer = std::sqrt((a.rho + r) * (a.rho + r) - w * w);
        const double in = a.rho - r;
        Span ring[2] = {{-outer, outer}, {0.0, 0.0}};
        int32_t m = 1;
        // The ring's hole is no part of the tool: exact.
        if (in > 0.0 && std::fabs(w) < in) {
            const double hole = std::sqrt(in * in - w * w);
            ring[0] = {-outer, -hole};
            ring[1] = {hole, outer};
            m = 2;
        }
        for (int32_t i = 0; i < m; i++) {
            double lo = ring[i].lo, hi = ring[i].hi;
            if (in_angles(a, w, &lo, &hi))
                s[n++] = {lo + a.c[2], hi + a.c[2]};
        }
    }
    double d[4];
    for (int pose = 0; pose < 2; pose++) {
        if (pose == 1 && t.left_cut)
            break;
        const int32_t k = pose_line(t, pose == 1, x, y, d);
        for (int32_t i = 0; i + 1 < k && n < 6; i += 2)
            s[n++] = {d[i], d[i + 1]};
    }
    // By their lower ends: a handful, in place.
    for (int32_t i = 1; i < n; i++)
        for (int32_t j = i; j > 0 && s[j].lo < s[j - 1].lo; j--)
            std::swap(s[j], s[j - 1]);
    int32_t count = 0;
    for (int32_t i = 0; i < n; i++) {
        if (count > 0 && s[i].lo - out[count - 1] < 1e-9) {
            out[count - 1] = std::max(out[count - 1], s[i].hi);
            continue;
        }
        // Room for three: a fourth joins the third (it cannot come: the ring's two pieces and
        // the poses' discs make one or two runs).
        if (count == 6) {
            out[5] = std::max(out[5], s[i].hi);
            continue;
        }
        out[count] = s[i].lo;
        out[count + 1] = s[i].hi;
        count += 2;
    }
    return count;
}

} // namespace

void sweep_arc_plan(const DexelView& v, SweptTool* t)
{
    SweepArc& a = t->arcp;
    const DexelArc& d = v.arc;
    a.axis = d.axis;
    a.q[0] = d.axis == 0 ? 1 : 0;
    a.q[1] = d.axis == 2 ? 1 : 2;
    for (int k = 0; k < 3; k++)
        a.c[k] = d.c[k];
    for (int k = 0; k < 2; k++) {
        a.e_left[k] = d.e_left[k];
        a.e_pose[k] = d.e_pose[k];
    }
    const bool ccw = cross(d.e_left, d.e_pose) >= 0.0;
    for (int k = 0; k < 2; k++) {
        a.e0[k] = ccw ? d.e_left[k] : d.e_pose[k];
        a.e1[k] = ccw ? d.e_pose[k] : d.e_left[k];
    }
    a.rho = d.rho;
    a.tip_h = v.p_tip[d.axis];
    a.up = v.axis_v[d.axis] > 0.0 ? 1.0 : -1.0;
    a.outline.n = 0;
    for (int32_t i = 0; i < t->lower_n; i++)
        add_part(a.outline, t->lower[i], v);
    if (t->has_upper)
        add_part(a.outline, t->upper, v);
    if (t->has_neck)
        add_part(a.outline, t->neck, v);
}

void sweep_outline_at(const ToolOutline& o, double h, double* r, double* rt)
{
    *r = *rt = 0.0;
    for (int32_t i = 0; i < o.n; i++) {
        double pr, prt;
        part_radius(o.parts[i], h, &pr, &prt);
        *r = std::max(*r, pr);
        *rt = std::max(*rt, prt);
    }
}

// Flattened: the per-line cut calls it for every line under a tool on an arc.
[[gnu::flatten]] int32_t sweep_arc_line(const SweptTool& t, double x, double y, double out[6])
{
    return t.arcp.axis == 2 ? axial_line(t, x, y, out) : radial_line(t, x, y, out);
}
