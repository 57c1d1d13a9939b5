#include "work/cut_fast.h"

#include "defs/settings.h"
#include "defs/tool_select.h"
#include "work/cut_state.h"
#include "work/cut_deep.h"
#include "work/cut_touch.h"
#include "work/dexel.h"
#include "work/sweep_eval.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The columns' answers of the plan this thread last cut rows of (SweptTool::shank_cols_same).
thread_local std::vector<SweepColumn> t_columns;

// Grid cell of depth `v` along the line axis, clamped to the grid, as the display-block
// marking takes it: trunc((v - origin)/pitch). The product with the reciprocal lies within a
// few units in the last place of that quotient, so it truncates the same way unless it is that
// close to a whole number; then the quotient itself decides.
int32_t cell_of(const FastView& f, double v)
{
    const double x = v - f.grid_origin;
    if (!(x > 0.0))
        return 0;
    const double q = x * f.inv_pitch;
    if (q >= f.last_line + 1.0)
        return f.last_line;
    int32_t c = (int32_t)q;
    const double frac = q - c;
    const double margin = 1e-12 * (1.0 + q);
    if (!(frac > margin && 1.0 - frac > margin))
        c = (int32_t)(x / f.pitch);
    return c >= f.last_line ? f.last_line : c;
}

// The blocks changed along one row, collected as runs of lines with the same block range
// along a and overlapping or neighbouring block ranges along the line: the blocks of a run are
// those of its lines. v_lo and v_hi are the depths whose cells gave l_lo and l_hi; a line whose
// removed depths lie between them adds no block (the cell and block maps never decrease).
struct MarkRun {
    bool open;
    int32_t a_lo, a_hi, l_lo, l_hi;
    int32_t b_lo, b_hi;
    double v_lo, v_hi;
};

void flush(const FastView& f, CutMarks* marks, MarkRun* run)
{
    if (!run->open)
        return;
    run->open = false;
    marks->any = true;
    for (int32_t l = run->l_lo; l <= run->l_hi; l++)
        for (int32_t b = run->b_lo; b <= run->b_hi; b++)
            for (int32_t a = run->a_lo; a <= run->a_hi; a++)
                marks->local[a * f.mark_stride[0] + b * f.mark_stride[1] + l * f.mark_stride[2]] = 1;
}

void mark(const FastView& f, const DexelView* v, CutMarks* marks, MarkRun* run, int32_t i,
          double r0, double r1)
{
    const int32_t a_lo = v->block_lo_a[i], a_hi = v->block_hi_a[i];
    const bool same_a = run->open && a_lo == run->a_lo && a_hi == run->a_hi;
    if (same_a && r0 >= run->v_lo && r1 <= run->v_hi)
        return;
    const int32_t l_lo = f.line_lo[cell_of(f, r0)], l_hi = f.line_hi[cell_of(f, r1)];
    if (same_a && l_lo <= run->l_hi + 1 && l_hi >= run->l_lo - 1) {
        if (r0 < run->v_lo) {
            run->v_lo = r0;
            run->l_lo = l_lo;
        }
        if (r1 > run->v_hi) {
            run->v_hi = r1;
            run->l_hi = l_hi;
        }
        return;
    }
    flush(f, marks, run);
    *run = {true, a_lo, a_hi, l_lo, l_hi, run->b_lo, run->b_hi, r0, r1};
}

// The line being cut and what its row shares.
struct Line {
    const FastView* f;
    const PoseCut* pose;
    DexelView* v;
    CutRowState* row;
    CutSums* sums;
    CutMarks* marks;
    MarkRun* run;
    int32_t i, j;
    int64_t k;
    double x, y;
    double row_weight;          // pitch^2, halved on the first and last row
    double plane_b;             // the plane's term of the row's coordinate
    bool chip = false;          // the chip check of a line cut by a single range

    // The line's volume weight and the plane function at its depth 0, needed only where the
    // line changes.
    double weight() const { return i == 0 || i == v->last_a ? row_weight / 2.0 : row_weight; }
    double line_value() const { return pose->plane[v->axis_a] * x + plane_b + pose->plane[3]; }
};

// Colour byte of a new end at depth e (0 the lower end, 1 the upper end of the range).
inline uint8_t end_colour(const Line& L, double e, int32_t end, bool core)
{
    const FastView& f = *L.f;
    if (!f.feed)
        return f.caller_colours[end];
    uint8_t c = f.pen;
    const double h = f.plane_line * e + L.line_value();
    if (f.flute_marks && std::fabs(h) > f.flute_reach && std::fabs(h + f.flute_shift) > f.flute_reach)
        c |= 1;
    if (core) {
        const PoseCut& p = *L.pose;
        const DexelView* v = L.v;
        double q[3];
        q[v->axis_a] = L.x;
        q[v->axis_b] = L.y;
        q[v->line_axis] = e;
        const double d[3] = {p.p1[0] - q[0], p.p1[1] - q[1], p.p1[2] - q[2]};
        const double s = d[0] * p.axis[0] + d[1] * p.axis[1] + d[2] * p.axis[2];
        const double t = -s / p.axis_len_sq;
        const double d_sq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (g_cur_tool_state.vertical_r2 > d_sq + p.axis_len_sq * t * t + 2.0 * t * s)
            c |= 1;
    }
    return c;
}

void add_volume(CutSums* sums, double add)
{
    if (sums->direct)
        *sums->direct += add;
    else
        sums->log->push_back(add);
}

// The line's own slots, and how a cut writes them.
struct Slots {
    const Line& L;
    bool core;
    double* d;
    uint8_t* col;
    int32_t* id;

    Slots(const Line& line, bool core_ends)
        : L(line), core(core_ends), d(line.v->depths + line.k * line.v->stride),
          col(line.v->colours + line.k * line.v->stride),
          id(line.v->ids + line.k * line.v->stride)
    {
    }
    void move(int32_t from, int32_t to)
    {
        d[to] = d[from];
        col[to] = col[from];
        id[to] = id[from];
    }
    // A new end: 0 the lower end of the tool's range, 1 the upper.
    void stamp(int32_t at, double value, int32_t end)
    {
        d[at] = value;
        col[at] = end_colour(L, value, end, core);
        id[at] = L.pose->end_ids[end];
    }
};

// What the tool's range [a, b] strictly inside the material [s, e] leaves: a split, or, when a
// and b lie in one grid cell and the material ends in that cell too, the material on one side
// only, so that no sliver smaller than the cell stays.
enum Inside { INSIDE_SPLIT, INSIDE_KEEP_BELOW, INSIDE_KEEP_ABOVE };

Inside inside_cut(const FastView& f, double a, double b, double s, double e)
{
    const double p = f.pitch, g0 = f.grid_origin;
    const double ia = std::trunc((a - g0) / p);
    const double ib = std::trunc(std::ceil((b - g0) / p));
    if (b - a < p && ia + 1.0 == ib) {
        if (std::trunc((e - g0) / p) == ia)
            return INSIDE_KEEP_BELOW;
        if (std::trunc(std::ceil((s - g0) / p)) == ib)
            return INSIDE_KEEP_ABOVE;
    }
    return INSIDE_SPLIT;
}

// The length and chip checks of the n values a cut removed from the line.
void check_removed(const Line& L, const double* removed, int32_t n)
{
    const FastView& f = *L.f;
    const DexelView* v = L.v;
    if (f.length_check)
        work_check_length(&L.sums->check, f.check, v->line_axis, L.line_value(), removed, n);
    if (L.chip)
        work_check_chip(&L.sums->check, f.check, v->axis_a, v->axis_b, v->line_axis, L.x, L.y,
                        removed, n);
}

// The books of a cut that removed `pieces` pieces, listed in pc, from r0 to r1 (their volume
// added already).
void removed(const Line& L, int32_t pieces, double r0, double r1, const double* pc)
{
    L.sums->ends += 2 * pieces;
    mark(*L.f, L.v, L.marks, L.run, L.i, r0, r1);
    if (L.sums->touch)
        work_touch_piece(L.sums->touch, L.v->line_axis, L.x, L.y, r0, r1);
    if (L.sums->deep_tool && !L.sums->deep)
        L.sums->deep = work_deep_line(*L.sums->deep_tool, L.x, L.y, pc, 2 * pieces);
    check_removed(L, pc, 2 * pieces);
}

// Subtracts [a, b] from a line of two values, as dexel_cut_interval_tool does.
void cut_two(const Line& L, double a, double b, bool core)
{
    Slots sl(L, core);
    const double s = sl.d[0], e = sl.d[1];
    if (!dexel_range_cuts(s, e, a, b))
        return;
    double r0 = a, r1 = b, add = (b - a) * L.weight();
    if (a <= s && e <= b) {
        L.v->counts[L.k] = 0;
        r0 = s;
        r1 = e;
        add = (e - s) * L.weight();
    } else if (s >= a) {
        sl.stamp(0, b, 1);
        r0 = s;
        add = (b - s) * L.weight();
    } else if (e <= b) {
        sl.stamp(1, a, 0);
        r1 = e;
        add = (e - a) * L.weight();
    } else {
        const Inside in = inside_cut(*L.f, a, b, s, e);
        if (in == INSIDE_KEEP_BELOW) {
            sl.stamp(1, a, 0);
            r1 = e;
        } else if (in == INSIDE_KEEP_ABOVE) {
            sl.stamp(0, b, 1);
            r0 = s;
        } else {
            sl.move(1, 3);
            sl.stamp(1, a, 0);
            sl.stamp(2, b, 1);
            L.v->counts[L.k] = 4;
        }
    }
    add_volume(L.sums, add);
    const double pc[2] = {r0, r1};
    removed(L, 1, r0, r1, pc);
}

// Subtracts [a, b] from a line held in its own slots with room for a split (fewer values than
// the stride), as dexel_cut_interval_tool does there; the colours of new ends are worked out
// only for the ends made.
void cut_inline(const Line& L, double a, double b, bool core)
{
    Slots sl(L, core);
    double* d = sl.d;
    const int32_t n = L.v->counts[L.k];
    // A range that cuts no interval leaves the line alone (also a range of NaN ends, which
    // the walk below would take as lying inside an interval).
    bool overlap = false;
    for (int32_t i = 0; i + 1 < n && !overlap; i += 2)
        overlap = dexel_range_cuts(d[i], d[i + 1], a, b);
    if (!overlap)
        return;
    double r_first = 0.0, r_last = 0.0;
    int32_t pieces = 0;
    // A line held in its slots has fewer intervals than the stride can hold.
    double pc[WORK_STRIDE + 2];
    auto piece = [&](double lo, double hi, double add) {
        if (pieces == 0)
            r_first = lo;
        pc[2 * pieces] = lo;
        pc[2 * pieces + 1] = hi;
        pieces++;
        r_last = hi;
        add_volume(L.sums, add);
    };
    int32_t kept = 0;
    int32_t inside = -1;
    for (int32_t i = 0; i + 1 < n; i += 2) {
        const double s = d[i], e = d[i + 1];
        if (!dexel_range_cuts(s, e, a, b)) {
            if (kept != i) {
                sl.move(i, kept);
                sl.move(i + 1, kept + 1);
            }
            kept += 2;
        } else if (a <= s && e <= b) {
            piece(s, e, (e - s) * L.weight());
        } else if (s >= a) {
            piece(s, b, (b - s) * L.weight());
            sl.stamp(kept, b, 1);
            if (kept != i)
                sl.move(i + 1, kept + 1);
            kept += 2;
        } else if (e <= b) {
            piece(a, e, (e - a) * L.weight());
            if (kept != i)
                sl.move(i, kept);
            sl.stamp(kept + 1, a, 0);
            kept += 2;
        } else {
            inside = i;
            break;
        }
    }
    if (inside < 0) {
        L.v->counts[L.k] = kept;
    } else {
        const int32_t i = inside;
        const double s = d[i], e = d[i + 1];
        const Inside in = inside_cut(*L.f, a, b, s, e);
        if (in == INSIDE_KEEP_BELOW) {
            sl.stamp(i + 1, a, 0);
            piece(a, e, (b - a) * L.weight());
        } else if (in == INSIDE_KEEP_ABOVE) {
            sl.stamp(i, b, 1);
            piece(s, b, (b - a) * L.weight());
        } else {
            for (int32_t j = n - 1; j > i; j--)
                sl.move(j, j + 2);
            sl.stamp(i + 1, a, 0);
            sl.stamp(i + 2, b, 1);
            L.v->counts[L.k] = n + 2;
            piece(a, b, (b - a) * L.weight());
        }
    }
    if (pieces > 0)
        removed(L, pieces, r_first, r_last, pc);
}

// Cuts the intervals of the list in order, as dexel_cut_line_ranges does.
void cut_list(const Line& L, const CutRanges& list)
{
    DexelView* v = L.v;
    const bool core = L.f->vertical && list.n == 2;
    for (int32_t r = 0; r + 1 < list.n; r += 2) {
        const double lo = list.v[r], hi = list.v[r + 1];
        const int32_t n = v->counts[L.k];
        if (n == 2) {
            cut_two(L, lo, hi, core);
        } else if (n < v->stride) {
            cut_inline(L, lo, hi, core);
        } else {
            const uint8_t colours[2] = {end_colour(L, lo, 0, core), end_colour(L, hi, 1, core)};
            CutLine line{v, L.i, L.j, L.k, L.x, L.y, L.weight(), 0.0, L.row, L.sums, L.pose->end_ids};
            const double* removed;
            const int32_t n_removed = dexel_cut_line_interval(&line, lo, hi, colours, &removed);
            if (n_removed > 0)
                check_removed(L, removed, n_removed);
        }
        if (v->counts[L.k] == 0)
            break;
    }
}

// Row terms of the parts a recipe evaluates.
struct Rows {
    PartRow tip, p1, p2, p3, p4, p5;
};

struct Lines {
    PartLine tip, p1, p2, p3, p4, p5;
};

int32_t neck(const Line& L, const PartRow& r, const PartLine& l, double out[2])
{
    if (!L.f->neck)
        return 0;
    const double neck_r = g_cur_tool_state.neck_r;
    return dexel_row_part(&L.row->neck,
                          [&] { return part_shank(L.f->p5, r, l, neck_r, out, nullptr); });
}

// The upper body from axis `at`: the open shank, or a cylinder when there is one.
int32_t upper(const Line& L, const PartAxis& at, const PartRow& r, const PartLine& l,
              double out[2])
{
    const FastView& f = *L.f;
    return dexel_row_part(&L.row->upper, [&]() -> int32_t {
        if (f.upper_shank)
            return part_shank(at, r, l, f.upper_r, out, nullptr);
        if (!f.upper)
            return 0;
        return part_cylinder(at, r, l, f.upper_r, f.upper_len, out, nullptr);
    });
}

void recipe_ball(const Line& L, const Rows& rows, CutRanges& list)
{
    const FastView& f = *L.f;
    const PartLine l1 = part_line(f.p1, rows.p1, L.x);
    list.n = dexel_sphere(f.p1.P[2], l1.dd, L.pose->radius_sq, f.ball_qt, list.v);
    double up[2] = {}, nk[2] = {};
    const int32_t nu = upper(L, f.p1, rows.p1, l1, up);
    int32_t nn = 0;
    if (f.neck)
        nn = neck(L, rows.p5, part_line(f.p5, rows.p5, L.x), nk);
    dexel_unite_ranges(&list.n, list.v, nu, up, nn, nk);
}

void recipe_flat(const Line& L, const Rows& rows, CutRanges& list)
{
    const FastView& f = *L.f;
    list.n = upper(L, f.tip, rows.tip, part_line(f.tip, rows.tip, L.x), list.v);
    if (list.n != 2)
        list.n = 0;
    double nk[2] = {};
    int32_t nn = 0;
    if (f.neck)
        nn = neck(L, rows.p5, part_line(f.p5, rows.p5, L.x), nk);
    dexel_unite_ranges(&list.n, list.v, 0, nullptr, nn, nk);
}

void recipe_general(const Line& L, const Rows& rows, CutRanges& list)
{
    const FastView& f = *L.f;
    const ToolState& st = g_cur_tool_state;
    list.n = 0;
    double d[4];
    int32_t n = 0;
    if (f.bottom == FAST_BOTTOM_SPHERE) {
        const PartLine l1 = part_line(f.p1, rows.p1, L.x);
        n = dexel_sphere(f.p1.P[2], l1.dd, st.corner_r2, f.corner_qt, d);
    } else if (f.bottom != FAST_BOTTOM_NONE) {
        const PartLine lt = part_line(f.tip, rows.tip, L.x);
        if (f.bottom == FAST_BOTTOM_OVAL)
            n = part_ellipsoid(f.tip, rows.tip, lt, st.oval_a, st.oval_b, st.oval_low_z, d,
                               nullptr);
        else if (f.bottom == FAST_BOTTOM_CONE)
            n = part_cone(f.tip, rows.tip, lt, st.tip_flat_r, 1.0 / st.bottom_slope,
                          st.bottom_z_at_centre, d, nullptr);
        else
            n = part_cylinder(f.tip, rows.tip, lt, st.corner_low_rho, st.corner_centre_z, d,
                              nullptr);
    }
    dexel_hull(&list, n, d, false);
    if (f.torus) {
        n = part_torus(f.p2, rows.p2, part_line(f.p2, rows.p2, L.x), st.corner_low_rho,
                       st.corner_r, d, nullptr);
        dexel_hull(&list, n, d, true);
    }
    if (f.side) {
        n = part_cone(f.p3, rows.p3, part_line(f.p3, rows.p3, L.x), st.corner_high_rho,
                      1.0 / st.side_slope, st.flute_z - st.corner_high_z, d, nullptr);
        dexel_hull(&list, n, d, false);
    }
    double up[2] = {}, nk[2] = {};
    const int32_t nu = upper(L, f.p4, rows.p4, part_line(f.p4, rows.p4, L.x), up);
    int32_t nn = 0;
    if (f.neck)
        nn = neck(L, rows.p5, part_line(f.p5, rows.p5, L.x), nk);
    dexel_unite_ranges(&list.n, list.v, nu, up, nn, nk);
}

// The test of dexel_line_reached for the lines of one row. When the axis has no component
// along a, the reachable stretch along the lines is the same for the whole row. Else it is
// worked out for runs of lines: along a run the stretch's parameters move one way with x
// (every operation giving them rounds monotonically), and so do its ends but for the rounding
// of the widening; a line whose material reaches past the run's innermost ends, less a margin
// far above that rounding, is reached, one whose material lies beyond its outermost ends is
// not, and only the other lines are tested one by one. The run's end lines must have a
// stretch; then every line between has one, and it lies between theirs when their parameter
// ranges overlap. An axis across the lines gives every line a stretch of the same depths
// (the parameters only pick whether there is one), so its end lines' ranges need not overlap:
// along a unit axis each line meets the ray at a single parameter.
constexpr int32_t REACH_RUN = 16;

struct RowTest {
    bool per_line;      // lines are tested at all
    bool by_row;        // the stretch below is the row's
    bool none;          // by_row: no line of the row is reached
    double l0, l1;      // by_row: the reachable stretch; else the current run's inner ends
    double out0, out1;  // the current run's outer ends
    bool run_sure;      // l0 .. out1 hold for the lines up to run_end
    int32_t run_end;
};

RowTest row_test(const DexelView* v, const RowBound& rb, const RowReach& reach)
{
    RowTest t{};
    t.run_end = -1;
    t.per_line = dexel_row_per_line(v, rb, reach);
    if (!t.per_line || v->axis_v[0] != 0.0)
        return t;
    t.by_row = true;
    const LineStretch s = dexel_line_stretch(v, rb, reach, 0.0);
    // An empty stretch reaches no line; NaN keeps every line.
    t.per_line = s.state >= 0;
    t.none = s.state == 0;
    t.l0 = s.l0;
    t.l1 = s.l1;
    return t;
}

void plan_run(RowTest* t, const DexelView* v, const RowBound& rb, const RowReach& reach,
              int32_t i, int32_t i_hi)
{
    const int32_t last = std::min(i + REACH_RUN - 1, i_hi);
    t->run_end = last;
    t->run_sure = false;
    const double xa = v->coord_a[i], xb = v->coord_a[last];
    if (!(xa <= xb))
        return;
    const LineStretch a = dexel_line_stretch(v, rb, reach, xa);
    const LineStretch b = dexel_line_stretch(v, rb, reach, xb);
    if (a.state != 1 || b.state != 1)
        return;
    if (v->axis_v[2] != 0.0 && !(std::max(a.t_lo, b.t_lo) <= std::min(a.t_hi, b.t_hi)))
        return;
    const double lo = std::max(a.l0, b.l0), hi = std::min(a.l1, b.l1);
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return;
    const double margin = 1e-10 * (1.0 + std::fabs(lo) + std::fabs(hi) + rb.half[2]);
    t->l0 = lo + margin;
    t->l1 = hi - margin;
    t->out0 = std::min(a.l0, b.l0) - margin;
    t->out1 = std::max(a.l1, b.l1) + margin;
    t->run_sure = true;
}

bool line_reached(RowTest* t, const DexelView* v, const RowBound& rb, const RowReach& reach,
                  int32_t i, int32_t i_hi, int64_t k)
{
    if (t->by_row)
        return !t->none && dexel_line_meets(v, k, t->l0, t->l1);
    if (i > t->run_end)
        plan_run(t, v, rb, reach, i, i_hi);
    if (t->run_sure) {
        const int32_t n = v->counts[k];
        const double* d = n > v->stride
                              ? dexel_line_depths((int32_t)k, v->stride, v->counts, v->depths)
                              : v->depths + k * v->stride;
        if (!(t->l1 < d[0] || t->l0 > d[n - 1]))
            return true;
        if (t->out1 < d[0] || t->out0 > d[n - 1])
            return false;
    }
    return dexel_line_reached(v, rb, reach, v->coord_a[i], k);
}

// A swept line's intervals: its column's answer where the row takes them (c), else the row's
// shank memo's, else the evaluation's.
int32_t swept_line(const SweptTool& t, const SweptRows& rows, const SweepShankMemo& memo,
                   CutRowState* row, SweepColumn* c, uint64_t serial, double x, double y,
                   double out[4])
{
    if (c && c->serial == serial) {
        out[0] = c->lo;
        out[1] = c->hi;
        return c->n;
    }
    int32_t n = sweep_shank_memo_line(memo, *row, x, out);
    if (n < 0)
        n = sweep_tool_line_inline(t, rows, row, x, y, out);
    if (c)
        *c = SweepColumn{serial, n, out[0], out[1]};
    return n;
}

// Flattened: every step of a line inlined into the loop, so that the row's terms stay in
// registers and no call is made per line.
template <int Recipe>
[[gnu::flatten]] void cut_row(const FastView& f, const PoseCut& pose, DexelView* v,
                              const RowBound& rb, int32_t j, CutSums* sums, CutMarks* marks)
{
    const double y = v->coord_b[j];
    int32_t i_lo, i_hi;
    RowReach reach{0.0, INFINITY};
    if (!dexel_row_range(v, rb, y, &i_lo, &i_hi, &reach))
        return;
    if (f.extents) {
        // Lines beyond the row's material hold none.
        const RowExtent& e = f.extents[j];
        i_lo = std::max(i_lo, e.first);
        i_hi = std::min(i_hi, e.last);
        if (i_lo > i_hi)
            return;
    }
    RowTest test = row_test(v, rb, reach);
    // A row whose material lies wholly beyond the stretch the tool reaches has no line the
    // test below would keep.
    if (f.extents && test.per_line && test.by_row &&
        (f.extents[j].hi < test.l0 || f.extents[j].lo > test.l1))
        return;
    CutRowState row{-1, -1, -1, 0, 0.0, 0.0};
    MarkRun run{};
    run.b_lo = v->block_lo_b[j];
    run.b_hi = v->block_hi_b[j];
    // A swept cut reads none of the pose's rows: they are cleared only for the recipes.
    Rows rows;
    if constexpr (Recipe != FAST_SWEPT)
        rows = Rows{};
    SweptRows swept_rows;
    SweepShankMemo memo{};
    SweepLeftRow left{};
    SweepColumn* columns = nullptr;
    uint64_t serial = 0;
    if (Recipe == FAST_SWEPT) {
        sweep_tool_rows_inline(*f.swept, y, &swept_rows);
        memo = sweep_shank_memo_of(*f.swept, swept_rows);
        left = sweep_left_row_of(*f.swept, swept_rows, y);
        if (sweep_shank_cols_row(*f.swept, swept_rows)) {
            if (t_columns.size() < (size_t)v->n_a)
                t_columns.resize((size_t)v->n_a, SweepColumn{0, 0, 0.0, 0.0});
            columns = t_columns.data();
            serial = f.swept->serial;
        }
    } else if (Recipe == FAST_BALL) {
        rows.p1 = part_row(f.p1, y);
    } else if (Recipe == FAST_FLAT) {
        rows.tip = part_row(f.tip, y);
    } else {
        rows.tip = part_row(f.tip, y);
        rows.p1 = part_row(f.p1, y);
        rows.p2 = part_row(f.p2, y);
        rows.p3 = part_row(f.p3, y);
        rows.p4 = part_row(f.p4, y);
    }
    if (f.neck && Recipe != FAST_SWEPT)
        rows.p5 = part_row(f.p5, y);
    double row_weight = v->pitch * v->pitch;
    if (j == 0 || j == v->last_b)
        row_weight /= 2.0;
    Line L{&f, &pose, v, &row, sums, marks, &run, 0, j, 0, 0.0, y, row_weight,
           pose.plane[v->axis_b] * y};
    const int64_t row_base = (int64_t)j * v->n_a;
    int64_t tested = 0, changed = 0;
    // A line along the axis of a ball on its shank is evaluated before its material is read:
    // the step takes nothing on most of them (those behind the move, whose lowest point lies in
    // the ball at the pose left that the step before cut).
    const bool first = Recipe == FAST_SWEPT && f.swept->capsule && f.swept->lower[0].at1.along;
    for (int32_t i = i_lo; i <= i_hi; i++) {
        const int64_t k = row_base + i;
        if (Recipe == FAST_SWEPT && left.on) {
            const int32_t last = sweep_left_run(left, v->coord_a, i, i_hi);
            if (last >= i) {
                i = last;
                continue;
            }
        }
        if (v->counts[k] == 0)
            continue;
        const double x = v->coord_a[i];
        CutRanges list;
        list.n = 0;
        if (first) {
            list.n = sweep_tool_line_inline(*f.swept, swept_rows, &row, x, y, list.v);
            if (list.n == 0)
                continue;
        }
        if (test.per_line && !line_reached(&test, v, rb, reach, i, i_hi, k))
            continue;
        L.i = i;
        L.k = k;
        L.x = x;
        const int64_t ends = sums->ends;
        if (Recipe == FAST_SWEPT) {
            if (!first)
                list.n = swept_line(*f.swept, swept_rows, memo, &row,
                                    columns ? &columns[i] : nullptr, serial, x, y, list.v);
        } else if (Recipe == FAST_BALL)
            recipe_ball(L, rows, list);
        else if (Recipe == FAST_FLAT)
            recipe_flat(L, rows, list);
        else
            recipe_general(L, rows, list);
        L.chip = f.chip_check && list.n == 2;
        if (Recipe != FAST_SWEPT && f.sweep == SWEEP_ALONG)
            sweep_stretch(&list.n, list.v, f.along);
        cut_list(L, list);
        tested++;
        changed += sums->ends != ends;
    }
    sums->tested += tested;
    sums->changed += changed;
    flush(f, marks, &run);
}

} // namespace

bool dexel_fast_applies()
{
    const ToolDef& t = g_cur_tool;
    return !(t.type == TOOL_TTHROW || t.type == TOOL_RADIUS || t.type == TOOL_STL ||
             t.corner_radius < 0.0f);
}

void dexel_fast_plan(const PoseCut& pose, int32_t vi, FastView* f, SweptTool* swept)
{
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    const DexelView& v = pose.views[vi];
    const WorkModel* w = v.work;
    *f = FastView{};
    f->recipe = t.type == TOOL_BALL                                  ? FAST_BALL
                : t.type == TOOL_FLAT || t.type == TOOL_VERTICAL ? FAST_FLAT
                                                                   : FAST_GENERAL;
    f->vertical = t.type == TOOL_VERTICAL;
    f->tip = part_axis(v.p_tip, v.axis_v);
    f->p1 = part_axis(v.p_1, v.axis_v);
    f->p2 = part_axis(v.p_2, v.axis_v);
    f->p3 = part_axis(v.p_3, v.axis_v);
    f->p4 = part_axis(v.p_4, v.axis_v);
    f->p5 = part_axis(v.p_5, v.axis_v);
    const double grid_lo[2] = {v.coord_a[0], v.coord_b[0]};
    const double grid_hi[2] = {v.coord_a[v.last_a], v.coord_b[v.last_b]};
    for (PartAxis* a : {&f->tip, &f->p1, &f->p2, &f->p3, &f->p4, &f->p5})
        part_axis_grid(a, grid_lo, grid_hi);
    f->neck = st.has_neck != 0;
    f->upper_shank = dexel_upper_is_shank();
    f->ball_qt = dexel_touch_sq(std::sqrt(pose.radius_sq));
    f->corner_qt = dexel_touch_sq(std::sqrt(st.corner_r2));
    if (f->recipe == FAST_BALL) {
        const double L = dexel_upper_length();
        f->upper_r = pose.radius;
        f->upper = st.corner_centre_z < L;
        f->upper_len = L - st.corner_centre_z;
    } else if (f->recipe == FAST_FLAT) {
        f->upper_r = (double)t.diameter / 2.0;
        f->upper_len = dexel_upper_length();
        f->upper = dexel_flat_has_cutter();
    } else {
        const double L = dexel_upper_length();
        f->upper_r = pose.radius;
        f->upper = L > st.flute_z;
        f->upper_len = L - st.flute_z;
        if (t.type == TOOL_OVAL)
            f->bottom = FAST_BOTTOM_OVAL;
        else if (st.bottom_z_at_centre > 0.0)
            f->bottom = FAST_BOTTOM_CONE;
        else if (st.corner_centre_rho > 0.0)
            f->bottom = FAST_BOTTOM_CORE;
        else if (t.type == TOOL_TAPERBALL)
            f->bottom = FAST_BOTTOM_SPHERE;
        f->torus = f->bottom != FAST_BOTTOM_SPHERE && st.corner_high_rho > st.corner_centre_rho;
        f->side = g_cur_tool_radius > st.corner_high_rho;
    }
    f->feed = pose.motion_mode > 0;
    f->flute_marks = !pose.cycle_move;
    f->pen = pose.pen;
    f->caller_colours[0] = pose.end_colours[0];
    f->caller_colours[1] = pose.end_colours[1];
    f->plane_line = pose.plane[v.line_axis];
    f->length_check = g_check_switches.cut_length_mode > 0;
    f->chip_check = f->vertical && g_check_switches.cut_chip_mode >= 1;
    f->check = {pose.plane, pose.axis_len, pose.flute_reach, pose.p1, pose.axis, pose.axis_len_sq};
    f->flute_reach = pose.flute_reach;
    f->flute_shift = pose.flute_shift;
    f->sweep = v.sweep;
    f->along = v.sweep_d[2];
    f->swept = swept;
    if (f->sweep == SWEEP_ACROSS || f->sweep == SWEEP_ARC)
        sweep_tool_plan(v, pose.radius, pose.radius_sq, swept);
    f->pitch = v.pitch;
    f->inv_pitch = 1.0 / v.pitch;
    f->grid_origin = w->grid_min[v.line_axis];
    f->last_line = v.n_line - 1;
    const int64_t step[3] = {1, w->blocks_x, (int64_t)w->blocks_x * w->blocks_y};
    f->mark_stride[0] = step[v.axis_a];
    f->mark_stride[1] = step[v.axis_b];
    f->mark_stride[2] = step[v.line_axis];
    const int32_t* lo[3] = {w->xgrid_block_lo, w->ygrid_block_lo, w->zgrid_block_lo};
    const int32_t* hi[3] = {w->xgrid_block_hi, w->ygrid_block_hi, w->zgrid_block_hi};
    f->line_lo = lo[v.line_axis];
    f->line_hi = hi[v.line_axis];
}

void dexel_fast_row(const FastView& f, const PoseCut& pose, DexelView* v, const RowBound& rb,
                    int32_t j, CutSums* sums, CutMarks* marks)
{
    if (f.sweep == SWEEP_ACROSS || f.sweep == SWEEP_ARC)
        cut_row<FAST_SWEPT>(f, pose, v, rb, j, sums, marks);
    else if (f.recipe == FAST_BALL)
        cut_row<FAST_BALL>(f, pose, v, rb, j, sums, marks);
    else if (f.recipe == FAST_FLAT)
        cut_row<FAST_FLAT>(f, pose, v, rb, j, sums, marks);
    else
        cut_row<FAST_GENERAL>(f, pose, v, rb, j, sums, marks);
}
