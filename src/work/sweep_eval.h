// The per-line evaluation of swept parts (work/sweep.h), inline: the cut of a view evaluates
// it for every line under the tool at every step. A part's kind picks its evaluator at compile
// time where the caller knows it, at run time through sweep_part_hull otherwise.
#pragma once

#include "work/cut_state.h"
#include "work/dexel_cut.h"
#include "work/sweep.h"

#include <algorithm>
#include <cmath>

namespace sweep_detail {

// Widens the hull by the point or interval [a, b].
inline void widen(SweepHull* h, double a, double b)
{
    if (!h->any) {
        h->lo = a;
        h->hi = b;
        h->any = true;
        return;
    }
    if (a < h->lo)
        h->lo = a;
    if (b > h->hi)
        h->hi = b;
}

// Adds a piece that the move's bounds or a flat end cut to [a, b]: one that they leave no
// longer than DEXEL_TOUCH only touches the swept solid there, and takes no part, or two such
// touches on a face of the solid would span the face between them. A part's own evaluator may
// give a single depth for a line it meets (the end of an ellipsoid cut off above): that takes
// part as the pose's recipe takes it (`point`).
inline void add_clipped(SweepHull* h, double a, double b, bool point)
{
    if (b - a > DEXEL_TOUCH || point)
        widen(h, a, b);
}

// The part's evaluator at a pose; the count as the recipes' hulls take it (dexel_hull): one
// interval, or a torus's two (or three crossings).
template <int Kind>
inline bool range(const SweptPart& p, const PartAxis& a, const PartRow& r, const PartLine& l,
                  double* lo, double* hi)
{
    double d[4];
    int32_t n;
    if constexpr (Kind == SWEEP_CYLINDER)
        n = part_cylinder(a, r, l, p.r, p.len, d, nullptr);
    else if constexpr (Kind == SWEEP_SHANK)
        n = part_shank(a, r, l, p.r, d, nullptr);
    else if constexpr (Kind == SWEEP_CONE)
        n = part_cone(a, r, l, p.r, p.k, p.len, d, nullptr);
    else if constexpr (Kind == SWEEP_CONE_NARROW)
        n = part_cone_narrow(a, r, l, p.r, p.k, p.len, d, nullptr);
    else if constexpr (Kind == SWEEP_SPHERE)
        n = dexel_sphere(a.P[2], l.dd, p.q, p.qt, d);
    else if constexpr (Kind == SWEEP_ELLIPSOID)
        n = part_ellipsoid(a, r, l, p.r, p.k, p.len, d, nullptr);
    else
        n = part_torus(a, r, l, p.r, p.k, d, nullptr);
    if (n < 2 || n > 4)
        return false;
    *lo = d[0];
    *hi = d[n - 1];
    return true;
}

// Narrows [s0, s1] to the line's points whose move fraction lies in [0, 1]: the fraction
// tau . (x, y, 1) + tau_s s, through the slab form of set_slab where tau_s is not 0.
inline bool in_move(const double tau[3], double tau_s, const double f[3], double w, double x,
                    double y, double* s0, double* s1);

inline bool slab(const double f[3], double w, double x, double y, double* s0, double* s1)
{
    const double base = f[0] * x + f[1] * y + f[2];
    const double a = base + (w < 0.0 ? w : 0.0), b = base + (w > 0.0 ? w : 0.0);
    if (a > *s0)
        *s0 = a;
    if (b < *s1)
        *s1 = b;
    return *s0 <= *s1;
}

inline bool in_move(const double tau[3], double tau_s, const double f[3], double w, double x,
                    double y, double* s0, double* s1)
{
    if (tau_s == 0.0) {
        const double t = tau[0] * x + tau[1] * y + tau[2];
        return t >= 0.0 && t <= 1.0;
    }
    return slab(f, w, x, y, s0, s1);
}

// Whether a line parallel to a swept end, at move fraction tau, lies in the end's sweep: its
// height above the end's start lies between 0 and the rise, an open end counting only when the
// line clears it by more than DEXEL_TOUCH, a closed one within DEXEL_TOUCH beyond it.
inline bool cap_height_in(const SweepCap& c, double tau)
{
    const double h = tau * c.rise, sign = c.rise > 0.0 ? 1.0 : -1.0;
    const double above0 = sign * h, below1 = sign * (c.rise - h);
    const bool in0 = c.open0 ? above0 > DEXEL_TOUCH : above0 >= -DEXEL_TOUCH;
    const bool in1 = c.open1 ? below1 > DEXEL_TOUCH : below1 >= -DEXEL_TOUCH;
    return in0 && in1;
}

inline void cap(const SweepCap& c, double x, double y, SweepHull* h)
{
    // The line's point the projection is taken from: at half the move, or on a line parallel to
    // the end, its own move fraction at s = 0.
    double sm = 0.0, tau = 0.5;
    if (c.tau_s != 0.0) {
        sm = c.slab[0] * x + c.slab[1] * y + c.slab[2] + 0.5 * c.slab_w;
    } else {
        tau = c.tau[0] * x + c.tau[1] * y + c.tau[2];
        if (!cap_height_in(c, tau))
            return;
    }
    const double q0 = x - c.c[0] - tau * c.d[0];
    const double q1 = y - c.c[1] - tau * c.d[1];
    const double q2 = sm - c.c[2] - tau * c.d[2];
    const double bq = q0 * c.q1[0] + q1 * c.q1[1] + q2 * c.q1[2];
    const double cq = q0 * q0 + q1 * q1 + q2 * q2 - c.r2;
    // disc = a (r^2 - e^2), e the nearest the line's projection comes to the end's centre.
    const double disc = bq * bq - c.a * cq;
    if (!(disc > c.a * c.band))
        return;
    const double root = std::sqrt(disc);
    double s0 = sm + (-bq - root) / c.a, s1 = sm + (root - bq) / c.a;
    if (c.tau_s == 0.0 || slab(c.slab, c.slab_w, x, y, &s0, &s1))
        add_clipped(h, s0, s1, false);
}

// Narrows [s0, s1] to where v0 + vs s lies in [lo, hi] (strictly inside when `open`); inv is
// 1 / vs.
inline bool clip(double v0, double vs, double inv, double lo, double hi, bool open, double* s0,
                 double* s1)
{
    if (vs == 0.0)
        return open ? v0 > lo && v0 < hi : v0 >= lo && v0 <= hi;
    double a = (lo - v0) * inv, b = (hi - v0) * inv;
    if (a > b)
        std::swap(a, b);
    if (a > *s0)
        *s0 = a;
    if (b < *s1)
        *s1 = b;
    return open ? *s0 < *s1 : *s0 <= *s1;
}

// The capsule's cylinder along the move (with `cylinder`) and its plate (with `plate`), added to
// the hull; r the row's terms.
inline void capsule(const SweepCapsule& c, const SweepCapsuleRow& r, double x, SweepHull* h,
                    bool cylinder, bool plate)
{
    // A line at one move fraction all along (across the move) is tested on it first: most
    // lines of such a view lie beyond the move's ends.
    bool in = cylinder;
    if (in && c.tau_s == 0.0) {
        const double t = c.tau[0] * x + r.tau0;
        in = t >= 0.0 && t <= 1.0;
    }
    const double b = c.bx * x + r.b0;
    // disc = a (r^2 - e^2), e the line's distance from the centres' path.
    const double disc = in ? b * b - c.a * ((c.q2 * x + r.q1) * x + r.q0) : 0.0;
    if (disc > c.a * c.band) {
        const double root = std::sqrt(disc);
        double s0 = (-b - root) * c.inv_a, s1 = (root - b) * c.inv_a;
        if (c.tau_s != 0.0) {
            const double base = c.slab[0] * x + r.slab0;
            s0 = std::max(s0, base + std::min(0.0, c.slab_w));
            s1 = std::min(s1, base + std::max(0.0, c.slab_w));
            in = s0 <= s1;
        }
        if (in)
            add_clipped(h, s0, s1, false);
    }
    if (!plate || !c.plate)
        return;
    // Up the axis the plate is open, as the shank: its end is the shank's fixed depth.
    double s0 = -1e7, s1 = 1e7;
    if (clip(c.pl[0][0] * x + r.pl0[0], c.pl[0][3], c.inv_pl[0], 0.0, 1.0, false, &s0, &s1) &&
        clip(c.pl[1][0] * x + r.pl0[1], c.pl[1][3], c.inv_pl[1], 0.0, 1e300, false, &s0, &s1) &&
        clip(c.pl[2][0] * x + r.pl0[2], c.pl[2][3], c.inv_pl[2], -c.rt, c.rt, true, &s0, &s1))
        add_clipped(h, s0, s1, false);
}

} // namespace sweep_detail

// The swept pieces of a part of kind Kind on the line at (x, y), added to the hull.
template <int Kind>
inline void sweep_part_hull_k(const SweptPart& p, const PartRow& row1, const PartRow* row0,
                              double x, double y, SweepHull* h)
{
    using namespace sweep_detail;
    double a, b;
    if (range<Kind>(p, p.at1, row1, part_line(p.at1, row1, x), &a, &b))
        widen(h, a, b);
    if (row0 && range<Kind>(p, p.at0, *row0, part_line(p.at0, *row0, x), &a, &b))
        widen(h, a, b);
    if (p.framed) {
        const SweepFrame& f = p.frame;
        const double xf = f.x[0] * x + f.x[1] * y + f.x[2];
        if (range<Kind>(p, f.axis, f.row, part_line(f.axis, f.row, xf), &a, &b)) {
            const double z0 = f.z[0] * x + f.z[1] * y + f.z[2];
            double s0 = (a - z0) * f.ds, s1 = (b - z0) * f.ds;
            if (s0 > s1)
                std::swap(s0, s1);
            if (in_move(f.tau, f.tau_s, f.slab, f.slab_w, x, y, &s0, &s1))
                add_clipped(h, s0, s1, a == b);
        }
    }
    for (int32_t i = 0; i < p.caps; i++)
        cap(p.cap[i], x, y, h);
    if constexpr (Kind == SWEEP_TORUS)
        if (p.grazed)
            sweep_graze_hull(p, x, y, h);
}

// The same for a kind known at run time.
inline void sweep_part_hull_inline(const SweptPart& p, const PartRow& row1, const PartRow* row0,
                                   double x, double y, SweepHull* h)
{
    switch (p.kind) {
    case SWEEP_CYLINDER: sweep_part_hull_k<SWEEP_CYLINDER>(p, row1, row0, x, y, h); break;
    case SWEEP_SHANK: sweep_part_hull_k<SWEEP_SHANK>(p, row1, row0, x, y, h); break;
    case SWEEP_CONE: sweep_part_hull_k<SWEEP_CONE>(p, row1, row0, x, y, h); break;
    case SWEEP_CONE_NARROW: sweep_part_hull_k<SWEEP_CONE_NARROW>(p, row1, row0, x, y, h); break;
    case SWEEP_SPHERE: sweep_part_hull_k<SWEEP_SPHERE>(p, row1, row0, x, y, h); break;
    case SWEEP_ELLIPSOID: sweep_part_hull_k<SWEEP_ELLIPSOID>(p, row1, row0, x, y, h); break;
    default: sweep_part_hull_k<SWEEP_TORUS>(p, row1, row0, x, y, h); break;
    }
}

// The parts' row terms (sweep_tool_rows), inline.
inline void sweep_tool_rows_inline(const SweptTool& t, double y, SweptRows* out)
{
    if (t.capsule) {
        out->at1[0] = part_row(t.lower[0].at1, y);
        if (!t.left_cut)
            out->at0[0] = part_row(t.lower[0].at0, y);
        const SweepCapsule& c = t.cap;
        SweepCapsuleRow& r = out->cap;
        double w[3];
        for (int k = 0; k < 3; k++)
            w[k] = c.w[k][1] * y + c.w[k][2];
        r.b0 = w[0] * c.e[0] + w[1] * c.e[1] + w[2] * c.e[2];
        r.q1 = 2.0 * (c.w[0][0] * w[0] + c.w[1][0] * w[1] + c.w[2][0] * w[2]);
        r.q0 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2] - c.r2;
        const PartAxis& a1 = t.lower[0].at1;
        r.py = y - a1.P[1] + t.cap_d[1];
        r.pyd = r.py * t.cap_d[1];
        r.hy = a1.A[1] * (y - a1.P[1]);
        r.slab0 = c.slab[1] * y + c.slab[2];
        r.tau0 = c.tau[1] * y + c.tau[2];
        for (int k = 0; k < 3; k++)
            r.pl0[k] = c.pl[k][1] * y + c.pl[k][2];
        return;
    }
    for (int32_t i = 0; i < t.lower_n; i++) {
        out->at1[i] = part_row(t.lower[i].at1, y);
        out->at0[i] = part_row(t.lower[i].at0, y);
    }
    if (t.has_upper) {
        out->at1[3] = part_row(t.upper.at1, y);
        out->at0[3] = part_row(t.upper.at0, y);
    }
    if (t.has_neck) {
        out->at1[4] = part_row(t.neck.at1, y);
        out->at0[4] = part_row(t.neck.at0, y);
    }
}

// The heights of a row's lines across the axis of the ball on its shank (SweptTool::capsule):
// the line at x lies ax (x - px) + hy above the ball's centre at the pose (sweep_height), and dh
// more above the centre at the pose left.
struct SweepHeights {
    double ax, px, hy, dh;
};

inline SweepHeights sweep_heights_of(const SweptTool& t, const SweptRows& rows)
{
    const PartAxis& a1 = t.lower[0].at1;
    return SweepHeights{a1.A[0], a1.P[0], rows.cap.hy, t.cap_dh};
}

inline double sweep_height(const SweepHeights& h, double x)
{
    return h.ax * (x - h.px) + h.hy;
}

// The shank memo of a row (SweptTool::shank_rows_same) in terms the row's loop keeps in
// registers: a line above both centres, once the memo holds, takes the memo's answer without
// the evaluation below (most lines of such a view lie above the ball).
struct SweepShankMemo {
    bool on;            // the tool has the memo and no neck
    SweepHeights h;         // the lines' heights above the centres
};

inline SweepShankMemo sweep_shank_memo_of(const SweptTool& t, const SweptRows& rows)
{
    SweepShankMemo m{t.capsule && t.shank_rows_same && !t.has_neck, {}};
    if (m.on)
        m.h = sweep_heights_of(t, rows);
    return m;
}

// The memo's answer on the line at x (count 0 or 2 in out), or -1 when the line needs the
// evaluation: the same test as sweep_capsule_hull's, in the same arithmetic.
inline int32_t sweep_shank_memo_line(const SweepShankMemo& m, const CutRowState& state, double x,
                                     double out[2])
{
    if (!m.on || state.shank_memo == 0 || state.upper == 1 || state.lower == 1)
        return -1;
    const double h1 = sweep_height(m.h, x);
    const double h0 = h1 + m.h.dh;
    if (!(h1 > DEXEL_TOUCH && h0 > DEXEL_TOUCH))
        return -1;
    if (state.shank_memo != 2)
        return 0;
    out[0] = state.shank_lo;
    out[1] = state.shank_hi;
    return 2;
}

// Where the swept balls' lowest point on a line along the axis lies, heights taken up the axis
// (sign): -1 in the ball at the pose left, 1 in the ball at the pose, 0 between them on the
// capsule's cylinder. p is the line's offset from the centre left, u0 = p . d its offset along
// the move d, q the squared radius. The balls' depth on the line, c(s) - sqrt(q - rho(s)^2)
// over the move fraction s, is convex: its slope at either pose, compared by squares, says where
// its least value lies without a root.
inline int32_t lowest_ball(double px, double py, double u0, const double d[3], double sign,
                           double q)
{
    const double dz = sign * d[2], dz2 = dz * dz;
    // The slope at a pose is dz - u / sqrt(q - rho^2), u the offset along the move.
    const double s0 = q - (px * px + py * py);
    if (s0 > 0.0 && (dz >= 0.0 ? u0 <= 0.0 || dz2 * s0 >= u0 * u0
                               : u0 < 0.0 && dz2 * s0 <= u0 * u0))
        return -1;
    const double ox = px - d[0], oy = py - d[1];
    const double u1 = ox * d[0] + oy * d[1], s1 = q - (ox * ox + oy * oy);
    if (s1 > 0.0 && (dz <= 0.0 ? u1 >= 0.0 || dz2 * s1 >= u1 * u1
                               : u1 > 0.0 && dz2 * s1 <= u1 * u1))
        return 1;
    return 0;
}

// A column's answer on the rows above both centres (SweptTool::shank_cols_same), for the plan
// whose serial it holds.
struct SweepColumn {
    uint64_t serial;
    int32_t n;
    double lo, hi;
};

// Whether the lines of the row take their columns' answers: the row lies above both centres,
// by the test of sweep_capsule_hull (whose term across the row is 0 here).
inline bool sweep_shank_cols_row(const SweptTool& t, const SweptRows& rows)
{
    if (!t.capsule || !t.shank_cols_same)
        return false;
    const double h1 = rows.cap.hy, h0 = h1 + t.cap_dh;
    return h1 > DEXEL_TOUCH && h0 > DEXEL_TOUCH;
}

// How far below the centres' plane a line across the axis lies clear of the shank and plate.
constexpr double SWEEP_BASE_CLEAR = 1e-6;

// The lines of a row across the axis that the step leaves as the cut before left them, when that
// cut took the whole tool at the pose left (SweptTool::left_cut): on them the body swept lies in
// that pose's. They are passed over before their material is read; about half of a small step's
// lines across the axis are such.
// - Above both centres: only the shank reaches the line, with a chord
//   centred where the line passes the axis (fixed while the move has no part along the lines)
//   and as wide as the line is near the axis; at every move fraction s no wider than at the pose
//   left when the line's offset across the axis from the centre left, p, and the move's, dn,
//   have no like sign (|p - s dn| is then at least |p|).
// - Below both centres on a line across the move, at a move fraction before 0: the ball at the
//   pose left holds the rest (ball_across_move).
struct SweepLeftRow {
    bool on;                // the ball on its shank, across the lines, the pose left cut
    SweepHeights h;         // the lines' heights above the centres
    bool above;             // the move has no part along the lines
    double na, n0, dn;      // the offset across the axis from the centre left: na x + n0
    bool below;             // the lines lie across the move
    double fa, f0;          // their move fraction: fa x + f0
};

inline SweepLeftRow sweep_left_row_of(const SweptTool& t, const SweptRows& rows, double y)
{
    const PartAxis& a1 = t.lower[0].at1;
    SweepLeftRow r{};
    if (!(t.capsule && t.left_cut && a1.across && !t.has_neck))
        return r;
    const double* A = a1.A;
    const double* d = t.cap_d;
    r.h = sweep_heights_of(t, rows);
    r.above = d[2] == 0.0;
    // Across the axis in the view's plane: (-A1, A0); the centre left is P - d.
    r.na = -A[1];
    r.n0 = A[1] * (a1.P[0] - d[0]) + A[0] * (y - a1.P[1] + d[1]);
    r.dn = A[0] * d[1] - A[1] * d[0];
    r.below = t.cap.tau_s == 0.0;
    r.fa = t.cap.tau[0];
    r.f0 = rows.cap.tau0;
    // A test whose terms do not change along the row holds for all its lines or none.
    r.above = r.above && (r.na != 0.0 || r.n0 * r.dn <= 0.0);
    r.below = r.below && (r.fa != 0.0 || r.f0 < 0.0);
    r.on = r.above || r.below;
    return r;
}

// Which test passes the line at x of a row across the axis over: 1 above both centres, 2 below,
// 0 none. Each holds on an interval of the row's lines: it joins tests of terms linear in x, and
// rounding keeps them monotone.
inline int32_t sweep_left_side(const SweepLeftRow& r, double x)
{
    const double h1 = sweep_height(r.h, x), h0 = h1 + r.h.dh;
    if (h1 > DEXEL_TOUCH && h0 > DEXEL_TOUCH)
        return r.above && (r.na * x + r.n0) * r.dn <= 0.0 ? 1 : 0;
    return r.below && h1 < -SWEEP_BASE_CLEAR && h0 < -SWEEP_BASE_CLEAR && r.fa * x + r.f0 < 0.0
               ? 2
               : 0;
}

// The last line of the run from line i (coordinates xs) that the step passes over, or i - 1 when
// it takes line i: the run's end is found by halving the row's rest.
inline int32_t sweep_left_run(const SweepLeftRow& r, const double* xs, int32_t i, int32_t i_hi)
{
    const int32_t side = sweep_left_side(r, xs[i]);
    if (side == 0)
        return i - 1;
    int32_t lo = i, hi = i_hi;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo + 1) / 2;
        if (sweep_left_side(r, xs[mid]) == side)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The swept ball at one of its poses on the line at x, added to the hull; false when it misses.
inline bool sweep_ball_at(const SweptPart& ball, const PartAxis& a, const PartRow& r, double x,
                          SweepHull* h)
{
    double d[2];
    if (dexel_sphere(a.P[2], part_line(a, r, x).dd, ball.q, ball.qt, d) != 2)
        return false;
    sweep_detail::widen(h, d[0], d[1]);
    return true;
}

// A line across the move and below both centres: it lies in one plane across the move, where
// the balls' sections and the cylinder's are discs about one point, a ball's no wider than the
// cylinder's, and the ball at the nearer pose's the wider of the two beyond them: the line's
// move fraction picks the one piece that holds the hull. False when that piece misses the line
// (rounding at its edge, or a cylinder's chord short enough to count as a touch): then all the
// pieces decide.
inline bool ball_across_move(const SweptTool& t, const SweptRows& rows, double x, SweepHull* h)
{
    const SweptPart& ball = t.lower[0];
    const double f = t.cap.tau[0] * x + rows.cap.tau0;
    // Behind the move's start: the cut before took the ball at the pose left whole.
    if (f < 0.0 && t.left_cut)
        return true;
    if (f >= 0.0 && f <= 1.0) {
        sweep_detail::capsule(t.cap, rows.cap, x, h, true, false);
        return h->any;
    }
    return f > 1.0 ? sweep_ball_at(ball, ball.at1, rows.at1[0], x, h)
                   : sweep_ball_at(ball, ball.at0, rows.at0[0], x, h);
}

// A ball on its open shank swept (SweptTool::capsule): the body at both poses, the shank under
// its row states, then the capsule's pieces.
inline bool sweep_capsule_hull(const SweptTool& t, const SweptRows& rows, CutRowState* state,
                               double x, SweepHull* h)
{
    using namespace sweep_detail;
    const SweptPart& ball = t.lower[0];
    const PartAxis& a1 = ball.at1;
    if (a1.along) {
        // A line along the axis meets the swept body where its offset from the centres' path,
        // seen along the axis, is below the radius: there the shank takes it to its open end and
        // only the capsule below the centres bounds it. A line within DEXEL_TOUCH of the radius
        // is left to the parts, whose sides decide a touch (and close the grid's outermost
        // lines).
        const double px = x - a1.P[0] + t.cap_d[0], py = rows.cap.py;
        const double u0 = px * t.cap_d[0] + rows.cap.pyd;
        double f = u0 * t.cap_inv_dd;
        f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
        const double ox = px - f * t.cap_d[0], oy = py - f * t.cap_d[1];
        const double rho2 = ox * ox + oy * oy;
        if (rho2 > ball.q)
            return false;
        if (rho2 < ball.qt) {
            auto ball_at = [&](const PartAxis& a, const PartRow& r) {
                return sweep_ball_at(ball, a, r, x, h);
            };
            // Only the body's end below the centres needs a root, and one piece holds it.
            const int32_t low =
                lowest_ball(px, py, u0, t.cap_d, a1.A[2] > 0.0 ? 1.0 : -1.0, ball.q);
            bool found;
            // The cut before took the ball at the pose left whole, and the shank above it: on
            // this line that holds all the body does.
            if (low < 0 && t.left_cut)
                return false;
            if (low < 0)
                found = ball_at(ball.at0, rows.at0[0]);
            else if (low > 0)
                found = ball_at(a1, rows.at1[0]);
            else {
                capsule(t.cap, rows.cap, x, h, true, false);
                found = h->any;
            }
            // Rounding at a piece's edge: all the pieces.
            if (!found) {
                ball_at(a1, rows.at1[0]);
                if (!t.left_cut)
                    ball_at(ball.at0, rows.at0[0]);
                capsule(t.cap, rows.cap, x, h, true, false);
            }
            // The line passes through the ball about the path's point nearest to it, at that
            // point's height, and from there runs inside up the shank.
            const double at = a1.P[2] - t.cap_d[2] + f * t.cap_d[2];
            if (a1.A[2] > 0.0)
                widen(h, at, 1e7);
            else
                widen(h, -1e7, at);
            return true;
        }
    }
    // A line across the axis lies at one height above the centres all along: above both (not
    // in the shank's base plane, which only the ball closes), only the shank and the plate
    // reach it; a radius below both, nothing does.
    bool ball_reaches = true, shank_reaches = true, memo = false;
    if (a1.across) {
        const double h1 = sweep_height(sweep_heights_of(t, rows), x);
        const double h0 = h1 + t.cap_dh;
        if (h1 <= -ball.r && h0 <= -ball.r)
            return false;
        ball_reaches = !(h1 > DEXEL_TOUCH && h0 > DEXEL_TOUCH);
        // Well below both centres (far beyond any rounding of the base plane) neither the shank
        // nor the plate reaches. The shank's row states then stay as they were: the height is
        // linear along the row, so every later line lies below too.
        shank_reaches = !(h1 < -SWEEP_BASE_CLEAR && h0 < -SWEEP_BASE_CLEAR);
        if (!shank_reaches && t.cap.tau_s == 0.0 && ball_across_move(t, rows, x, h))
            return h->any;
        // A row state that has passed the shank would leave it out: then the parts decide.
        memo = !ball_reaches && t.shank_rows_same && state->upper != 1 && state->lower != 1;
        if (memo && state->shank_memo != 0) {
            if (state->shank_memo == 2)
                widen(h, state->shank_lo, state->shank_hi);
            return h->any;
        }
    }
    auto pose = [&](const PartAxis& a, const PartRow& r, int32_t* st) {
        const PartLine l = part_line(a, r, x);
        double d[2];
        if (ball_reaches && dexel_sphere(a.P[2], l.dd, ball.q, ball.qt, d) == 2)
            widen(h, d[0], d[1]);
        if (shank_reaches &&
            dexel_row_part(st, [&] { return part_shank(a, r, l, ball.r, d, nullptr); }) == 2)
            widen(h, d[0], d[1]);
    };
    pose(ball.at1, rows.at1[0], &state->upper);
    if (!t.left_cut)
        pose(ball.at0, rows.at0[0], &state->lower);
    capsule(t.cap, rows.cap, x, h, ball_reaches, shank_reaches);
    if (memo) {
        state->shank_memo = h->any ? 2 : 1;
        state->shank_lo = h->lo;
        state->shank_hi = h->hi;
    }
    return h->any;
}

// A part at the pose with axis terms a (its at1, or at0 for the pose left) on the line at
// (x, y), added to the hull.
inline void sweep_part_pose(const SweptPart& p, const PartAxis& a, double x, double y,
                            SweepHull* h)
{
    double lo, hi;
    const PartRow r = part_row(a, y);
    const PartLine l = part_line(a, r, x);
    bool hit;
    switch (p.kind) {
    case SWEEP_CYLINDER: hit = sweep_detail::range<SWEEP_CYLINDER>(p, a, r, l, &lo, &hi); break;
    case SWEEP_SHANK: hit = sweep_detail::range<SWEEP_SHANK>(p, a, r, l, &lo, &hi); break;
    case SWEEP_CONE: hit = sweep_detail::range<SWEEP_CONE>(p, a, r, l, &lo, &hi); break;
    case SWEEP_CONE_NARROW: hit = sweep_detail::range<SWEEP_CONE_NARROW>(p, a, r, l, &lo, &hi); break;
    case SWEEP_SPHERE: hit = sweep_detail::range<SWEEP_SPHERE>(p, a, r, l, &lo, &hi); break;
    case SWEEP_ELLIPSOID: hit = sweep_detail::range<SWEEP_ELLIPSOID>(p, a, r, l, &lo, &hi); break;
    default: hit = sweep_detail::range<SWEEP_TORUS>(p, a, r, l, &lo, &hi); break;
    }
    if (hit)
        sweep_detail::widen(h, lo, hi);
}

// sweep_tool_line, inline.
inline int32_t sweep_tool_line_inline(const SweptTool& t, const SweptRows& rows,
                                      CutRowState* state, double x, double y, double out[6])
{
    if (t.arc)
        return sweep_arc_line(t, x, y, out);
    if (t.capsule) {
        SweepHull h{false, 0.0, 0.0};
        int32_t n = sweep_capsule_hull(t, rows, state, x, &h) ? 2 : 0;
        out[0] = h.lo;
        out[1] = h.hi;
        if (!t.has_neck)
            return n;
        double nk[2] = {};
        const int32_t nn = dexel_row_part(&state->neck, [&] {
            SweepHull k{false, 0.0, 0.0};
            sweep_part_hull_inline(t.neck, rows.at1[4], &rows.at0[4], x, y, &k);
            nk[0] = k.lo;
            nk[1] = k.hi;
            return k.any ? 2 : 0;
        });
        dexel_unite_ranges(&n, out, 0, nullptr, nn, nk);
        return n;
    }
    // The lower body may leave out its parts at the pose left when the cut before took them:
    // what it then misses lies in them. A torus's pieces are points, not intervals, so the tube
    // at the pose left still bounds the hull. The upper body and the neck keep theirs: their
    // row states need the whole swept part, whose lines along a row are one run.
    SweepHull lower{false, 0.0, 0.0};
    for (int32_t i = 0; i < t.lower_n; i++) {
        const bool keep0 = !t.left_cut || t.lower[i].kind == SWEEP_TORUS;
        sweep_part_hull_inline(t.lower[i], rows.at1[i], keep0 ? &rows.at0[i] : nullptr, x, y,
                               &lower);
    }
    int32_t n = 0;
    if (lower.any) {
        out[0] = lower.lo;
        out[1] = lower.hi;
        n = 2;
    }
    auto single = [&](const SweptPart& p, int32_t k, double o[2]) -> int32_t {
        SweepHull h{false, 0.0, 0.0};
        sweep_part_hull_inline(p, rows.at1[k], &rows.at0[k], x, y, &h);
        o[0] = h.lo;
        o[1] = h.hi;
        return h.any ? 2 : 0;
    };
    double up[2] = {}, nk[2] = {};
    int32_t nu = 0, nn = 0;
    if (t.has_upper)
        nu = dexel_row_part(&state->upper, [&] { return single(t.upper, 3, up); });
    if (t.has_neck)
        nn = dexel_row_part(&state->neck, [&] { return single(t.neck, 4, nk); });
    dexel_unite_ranges(&n, out, nu, up, nn, nk);
    return n;
}
