#include "work/cut_shank.h"

#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "work/alarm_flags.h"
#include "work/blocks.h"
#include "work/cut_check.h"
#include "work/cut_deep.h"
#include "work/cut_pose.h"
#include "work/cut_state.h"
#include "work/cut_touch.h"
#include "work/dexel.h"
#include "work/row_extents.h"
#include "work/sweep.h"
#include "work/tool_parts.h"

#include <algorithm>
#include <cmath>
#include <vector>

double g_need_shank_length = 0.0;
double g_need_neck_length = 0.0;
double g_need_arbor_length = 0.0;
double g_need_total_length = 0.0;

namespace {

// Measuring loops stop here (the neck at NECK_LIMIT).
constexpr double MEASURE_LIMIT = 499.0;
constexpr double NECK_LIMIT = 199.0;
constexpr double MEASURE_STEP = 0.1;
// Length of the last shank stage while measuring.
constexpr double MEASURE_SHANK_LEN = 500.0;

// Which pass is running: decides colours, write-back and the length check.
struct Pass {
    bool arbor;
    bool measuring;
};
Pass g_pass;
// The solid of the stage or section being applied.
HolderSolid g_stage_solid;
// How far the stage's base rises in its smaller solid (work/cut_deep.h): the crash depth where
// the base is a face of the holder (it stands out over what lies below it), else 0.
double g_stage_lift = 0.0;
// How far up the axis from the tip the stage starts.
double g_stage_start = 0.0;
// Whether the stage's cut must tell a deep removal, and whether it found one.
bool g_stage_deep_wanted = false;
bool g_stage_deep = false;

// A stage solid: its start point in view order, radii at both ends and length.
struct StageShape {
    int32_t solid;
    double P[3];
    double r0, r1, len;
    bool any;   // false: a smaller solid with nothing left
};

StageShape stage_shape(const DexelView* v, const HolderStage& st)
{
    StageShape s{st.solid, {v->p_tip[0], v->p_tip[1], v->p_tip[2]}, st.r0, st.r1, st.len, true};
    return s;
}

// The stage less the crash depth all round its side and, by the stage's lift, at its base.
StageShape stage_smaller(const DexelView* v, const StageShape& s, double lift)
{
    StageShape m = s;
    const double e = WORK_CRASH_DEPTH;
    const double k = s.solid == HOLDER_CONE && s.len > 0.0 ? (s.r1 - s.r0) / s.len : 0.0;
    const double in = e * std::sqrt(1.0 + k * k);
    for (int c = 0; c < 3; c++)
        m.P[c] = s.P[c] + lift * v->axis_v[c];
    m.r0 = s.r0 - in + k * lift;
    m.r1 = s.r1 - in;
    m.len = s.len - lift;
    m.any = m.r0 > 0.0 && m.r1 > 0.0 && (s.solid == HOLDER_OPEN || m.len > 0.0);
    return m;
}

int32_t kind()
{
    return (int32_t)g_cur_tool_length.kind;
}

// The stage solid as a swept part of view v (work/sweep.h).
void stage_sweep(const DexelView* v, const StageShape& s, SweptPart* out)
{
    const double r0 = s.r0, r1 = s.r1, len = s.len;
    if (s.solid == HOLDER_OPEN)
        sweep_part_plan(*v, SWEEP_SHANK, s.P, v->axis_v, r0, 0.0, 0.0, out, true, false);
    else if (s.solid == HOLDER_CYLINDER || r1 == r0)
        sweep_part_plan(*v, SWEEP_CYLINDER, s.P, v->axis_v, r0, 0.0, len, out, true, false);
    else
        sweep_part_plan(*v, r1 > r0 ? SWEEP_CONE : SWEEP_CONE_NARROW, s.P, v->axis_v, r0,
                        (r1 - r0) / len, len, out, true, false);
}

// Range of the stage solid on one line, ascending; false when the line misses it.
bool stage_range(const DexelView* v, const StageShape& s, double x, double y, double out[2])
{
    const double r0 = s.r0, r1 = s.r1, len = s.len;
    double h[2];
    int32_t n;
    if (s.solid == HOLDER_OPEN)
        n = dexel_tool_shank(s.P, v->axis_v, r0, x, y, out, h);
    else if (s.solid == HOLDER_CYLINDER || r1 == r0)
        n = dexel_tool_cylinder(s.P, v->axis_v, r0, len, x, y, out, h);
    else if (r1 > r0)
        n = dexel_tool_cone(s.P, v->axis_v, r0, (r1 - r0) / len, len, x, y, out, h);
    else
        n = dexel_tool_cone_narrow(s.P, v->axis_v, r0, (r1 - r0) / len, len, x, y, out, h);
    if (n != 2)
        return false;
    if (out[0] > out[1])
        std::swap(out[0], out[1]);
    if (v->sweep == SWEEP_ALONG) {
        int32_t count = 2;
        sweep_stretch(&count, out, v->sweep_d[2]);
    }
    return true;
}

// The range of the stage solid swept across the line.
bool swept_range(const SweptPart& p, double x, double y, double out[2])
{
    SweepHull h{false, 0.0, 0.0};
    const PartRow r0 = part_row(p.at0, y);
    sweep_part_hull(p, part_row(p.at1, y), &r0, x, y, &h);
    out[0] = h.lo;
    out[1] = h.hi;
    return h.any;
}

thread_local std::vector<double> t_depths, t_removed;
// Rows and lines the holder passes of this thread looked at (work_holder_visits).
thread_local int64_t t_visits = 0;
thread_local std::vector<uint8_t> t_colours;
thread_local std::vector<int32_t> t_ids;

void mark_blocks(DexelView* v, int32_t i, int32_t j, const double* removed, int32_t n)
{
    const int32_t a_lo = v->block_lo_a[i], a_hi = v->block_hi_a[i];
    const int32_t b_lo = v->block_lo_b[j], b_hi = v->block_hi_b[j];
    if (v->line_axis == 0)
        work_mark_blocks_x(v->work, a_lo, a_hi, b_lo, b_hi, removed, n);
    else if (v->line_axis == 1)
        work_mark_blocks_y(v->work, a_lo, a_hi, b_lo, b_hi, removed, n);
    else
        work_mark_blocks_z(v->work, a_lo, a_hi, b_lo, b_hi, removed, n);
}

// Where along a line the stage solid can lie, found without solving for it: the solid lies in
// the cylinder of its largest radius r around the axis from the start point (open upwards for
// the open shank), so a point of it at (a, b) has an axis parameter t with |a - Pa - t Aa| and
// |b - Pb - t Ab| at most r sqrt(1 - Aa^2), r sqrt(1 - Ab^2), and its depth is Pw + t Aw within
// r sqrt(1 - Aw^2). Lines whose material lies beyond that by more than the rounding of the
// solid's own solution (margin) cannot change, nor can rows whose material does.
struct StageBound {
    bool usable;
    double P[3], A[3];
    double half[3];   // r sqrt(1 - A^2) per coordinate, plus the margin
    double t_len;     // axis length of the solid (infinite for the open shank)
    double margin;
};

StageBound stage_bound(const DexelView* v, const HolderStage& st)
{
    StageBound sb{};
    const double r = std::max(st.r0, st.r1);
    const double* A = v->axis_v;
    const double norm = A[0] * A[0] + A[1] * A[1] + A[2] * A[2];
    sb.t_len = st.solid == HOLDER_OPEN ? INFINITY : st.len;
    double scale = 1.0 + r + (std::isfinite(sb.t_len) ? std::fabs(sb.t_len) : 0.0);
    for (int k = 0; k < 3; k++)
        scale += std::fabs(v->p_tip[k]);
    // Tangent lines solve for their ends through a square root of a near-zero difference:
    // the ends can move by about 1e-8 of the solid's size; stay a hundred times clear of that.
    sb.margin = 1e-6 * scale;
    sb.usable = std::fabs(norm - 1.0) < 1e-9 && r >= 0.0 && std::isfinite(scale) &&
                !(sb.t_len < 0.0);
    // A swept stage: the solid at every point of the move lies within half the move of the
    // solid at the move's midpoint.
    for (int k = 0; k < 3; k++) {
        sb.P[k] = v->p_tip[k] - v->sweep_d[k] / 2.0;
        sb.A[k] = A[k];
        sb.half[k] = r * std::sqrt(std::max(0.0, 1.0 - A[k] * A[k])) + sb.margin +
                     std::fabs(v->sweep_d[k]) / 2.0;
    }
    return sb;
}

// Narrows [t[0], t[1]] to the axis parameters whose cross-section reaches coordinate c of
// axis k; false when none does.
bool bound_clip(const StageBound& sb, int k, double c, double t[2])
{
    const double d = c - sb.P[k];
    if (sb.A[k] == 0.0)
        return std::fabs(d) <= sb.half[k];
    double lo = (d - sb.half[k]) / sb.A[k], hi = (d + sb.half[k]) / sb.A[k];
    if (lo > hi)
        std::swap(lo, hi);
    t[0] = std::max(t[0], lo);
    t[1] = std::min(t[1], hi);
    return t[0] <= t[1];
}

// Whether depths within [lo, hi] can meet the solid over axis parameters t: the depth range
// of the solid there, widened by the margin, overlaps them.
bool bound_meets(const StageBound& sb, const double t[2], double lo, double hi)
{
    double w0 = sb.P[2] - sb.half[2], w1 = sb.P[2] + sb.half[2];
    if (sb.A[2] != 0.0) {
        double e0 = sb.A[2] * t[0], e1 = sb.A[2] * t[1];
        if (e0 > e1)
            std::swap(e0, e1);
        w0 += e0;
        w1 += e1;
    }
    return !(hi < w0 || lo > w1);
}

// The coordinates along axis k (0 a, 1 b) that the solid can reach over axis parameters t:
// those for which bound_clip can hold. Unbounded (infinite) ends where t is.
void bound_span(const StageBound& sb, int k, const double t[2], double* lo, double* hi)
{
    double e0 = 0.0, e1 = 0.0;
    if (sb.A[k] != 0.0) {
        e0 = sb.A[k] * t[0];
        e1 = sb.A[k] * t[1];
        if (e0 > e1)
            std::swap(e0, e1);
    }
    *lo = sb.P[k] + e0 - sb.half[k];
    *hi = sb.P[k] + e1 + sb.half[k];
}

// Narrows the index range [*i_lo, *i_hi] of the ascending coordinates c to those within
// [lo, hi] widened by 1e-9 of their size: the lines it drops lie beyond where the solid can
// reach by far more than the rounding of the tests they would fail.
void narrow_span(const double* c, double lo, double hi, int32_t* i_lo, int32_t* i_hi)
{
    if (*i_lo > *i_hi || std::isnan(lo) || std::isnan(hi))
        return;
    const double slack = 1e-9 * (1.0 + (std::isfinite(lo) ? std::fabs(lo) : 0.0) +
                                 (std::isfinite(hi) ? std::fabs(hi) : 0.0));
    const double* first = c + *i_lo;
    const double* end = c + *i_hi + 1;
    const int32_t a = (int32_t)(std::lower_bound(first, end, lo - slack) - c);
    const int32_t b = (int32_t)(std::upper_bound(first, end, hi + slack) - c) - 1;
    *i_lo = std::max(*i_lo, a);
    *i_hi = std::min(*i_hi, b);
}

// Whether subtracting [a, b] would take anything from the line.
bool range_meets_line(const double* d, int32_t n, const double range[2])
{
    for (int32_t i = 0; i + 1 < n; i += 2)
        if (dexel_range_cuts(d[i], d[i + 1], range[0], range[1]))
            return true;
    return false;
}

// Applies one stage or section solid to every line of the view's box, in the pass `pass`; the
// rows' extents of the view's family (null: none known).
int32_t holder_lines(DexelView* v, const HolderStage& st, Pass pass, const RowExtent* row_extents)
{
    const bool cutter_ends = !pass.arbor && kind() >= 11;
    const StageBound sb = stage_bound(v, st);
    const RowExtent* extents = sb.usable ? row_extents : nullptr;
    const StageShape shape = stage_shape(v, st);
    const StageShape small = stage_smaller(v, shape, st.lift);
    // Only a cutting pass tells a deep removal.
    const bool deep_wanted = !pass.measuring && g_stage_deep_wanted;
    // Only the rows, and along each row only the lines, the solid's bound reaches: the box
    // holds the solid's radius all round, also along the axis.
    int32_t j_lo = v->box_b_lo, j_hi = v->box_b_hi;
    int32_t a_lo = v->box_a_lo, a_hi = v->box_a_hi;
    if (sb.usable) {
        const double all_t[2] = {0.0, sb.t_len};
        double lo, hi;
        bound_span(sb, 1, all_t, &lo, &hi);
        narrow_span(v->coord_b, lo, hi, &j_lo, &j_hi);
        bound_span(sb, 0, all_t, &lo, &hi);
        narrow_span(v->coord_a, lo, hi, &a_lo, &a_hi);
        if (a_lo > a_hi)
            return 0;
        // Where the material of all those rows lies, against where the solid can lie on any.
        if (extents) {
            double m_lo = INFINITY, m_hi = -INFINITY;
            for (int32_t j = j_lo; j <= j_hi; j++) {
                const RowExtent& e = extents[j];
                if (e.first > e.last || e.first > a_hi || e.last < a_lo)
                    continue;
                m_lo = std::min(m_lo, e.lo);
                m_hi = std::max(m_hi, e.hi);
            }
            if (!(m_lo <= m_hi) || !bound_meets(sb, all_t, m_lo, m_hi))
                return 0;
        }
    }
    SweptPart swept, swept_small;
    const bool across = v->sweep == SWEEP_ACROSS;
    if (across) {
        stage_sweep(v, shape, &swept);
        if (deep_wanted && small.any)
            stage_sweep(v, small, &swept_small);
    }
    // Rows that leave the axis parameters as they were have the lines of the row before.
    double span_t[2] = {NAN, NAN};
    int32_t span_lo = a_lo, span_hi = a_hi;
    for (int32_t j = j_lo; j <= j_hi; j++) {
        int32_t i_lo = a_lo, i_hi = a_hi;
        double row_t[2] = {0.0, sb.t_len};
        if (sb.usable) {
            if (!bound_clip(sb, 1, v->coord_b[j], row_t))
                continue;
            if (row_t[0] != span_t[0] || row_t[1] != span_t[1]) {
                double lo, hi;
                bound_span(sb, 0, row_t, &lo, &hi);
                span_lo = a_lo;
                span_hi = a_hi;
                narrow_span(v->coord_a, lo, hi, &span_lo, &span_hi);
                span_t[0] = row_t[0];
                span_t[1] = row_t[1];
            }
            i_lo = span_lo;
            i_hi = span_hi;
            t_visits++;
            if (i_lo > i_hi)
                continue;
            if (extents) {
                const RowExtent& e = extents[j];
                i_lo = std::max(i_lo, e.first);
                i_hi = std::min(i_hi, e.last);
                if (i_lo > i_hi || !bound_meets(sb, row_t, e.lo, e.hi))
                    continue;
            }
        }
        for (int32_t i = i_lo; i <= i_hi; i++) {
            const int64_t k = (int64_t)j * v->n_a + i;
            const int32_t count = v->counts[k];
            if (count <= 0)
                continue;
            const double x = v->coord_a[i], y = v->coord_b[j];
            const double* line = dexel_line_depths((int32_t)k, v->stride, v->counts, v->depths);
            t_visits++;
            if (sb.usable) {
                double t[2] = {row_t[0], row_t[1]};
                if (!bound_clip(sb, 0, x, t) || !bound_meets(sb, t, line[0], line[count - 1]))
                    continue;
            }
            double range[2];
            const bool met = across ? swept_range(swept, x, y, range)
                                    : stage_range(v, shape, x, y, range);
            if (!met || !range_meets_line(line, count, range))
                continue;
            const double weight = dexel_view_line_weight(v, i, j);
            g_cut_line_value = g_cut_plane[v->axis_a] * x + g_cut_plane[v->axis_b] * y +
                               g_cut_plane[3];
            uint8_t colours[2] = {g_arbor_end_colours[0], g_arbor_end_colours[1]};
            if (cutter_ends) {
                colours[0] = g_cut_end_colours[0];
                colours[1] = g_cut_end_colours[1];
                if (g_motion_mode > 0)
                    dexel_flute_end_colours(v->line_axis, range, colours);
            }
            const size_t room = (size_t)count + 2;
            if (t_depths.size() < room) {
                t_depths.resize(room);
                t_colours.resize(room);
                t_ids.resize(room);
                t_removed.resize(room);
            }
            int32_t c = 0, removed_n = 0;
            dexel_get_ray((int32_t)k, v->stride, v->counts, v->depths, v->colours, v->ids,
                          t_depths.data(), t_colours.data(), t_ids.data(), &c);
            double volume = v->removed_volume;
            dexel_cut_interval_copy(t_depths.data(), t_colours.data(), t_ids.data(), &c, v->pitch,
                                    v->n_line, v->coord_line, weight, &volume, t_removed.data(),
                                    &removed_n, range, colours, g_cut_end_ids);
            if (removed_n == 0)
                continue;
            if (pass.measuring) {
                v->removed_ends += removed_n;
                return 1;
            }
            if (!dexel_put_ray((int32_t)k, v->stride, v->counts, v->depths, v->colours, v->ids,
                               t_depths.data(), t_colours.data(), t_ids.data(), c))
                continue;  // no memory for the line's blocks: it stays as it was
            v->removed_volume = volume;
            v->removed_ends += removed_n;
            mark_blocks(v, i, j, t_removed.data(), removed_n);
            if (CutTouch* touch = work_touch_sink())
                work_touch_piece(touch, v->line_axis, x, y, t_removed[0], t_removed[removed_n - 1]);
            if (deep_wanted && !g_stage_deep && small.any) {
                double deep[2];
                if (across ? swept_range(swept_small, x, y, deep)
                           : stage_range(v, small, x, y, deep))
                    for (int32_t r = 0; r + 1 < removed_n && !g_stage_deep; r += 2)
                        g_stage_deep = std::max(deep[0], t_removed[r]) <
                                       std::min(deep[1], t_removed[r + 1]);
            }
            if (!pass.arbor && g_check_switches.cut_length_mode > 0 && kind() > 10) {
                CutCheck found;
                work_check_length(&found, work_check_terms(), v->line_axis, g_cut_line_value,
                                  t_removed.data(), removed_n);
                work_check_take(found);
            }
        }
    }
    return 0;
}

// Stage box from B (start distance `start` up the axis) with radius r and length len; sets
// the views for the stage. False when it misses the grid.
bool stage_setup(double start, double len, double r0, double r1, int32_t section)
{
    double B[3];
    for (int k = 0; k < 3; k++)
        B[k] = g_cut_tip[k] + g_cut_axis[k] * start;
    const double r = std::max(r0, r1);
    WorkModel* work = g_dexel_views[0].work;
    int32_t lo[3], hi[3];
    if (!work_cut_index_box_swept(work, B, g_cut_axis, r, len, false, g_cut_move, lo, hi))
        return false;
    work_cut_set_view_boxes(lo, hi);
    for (int32_t v = 0; v < 3; v++) {
        g_dexel_views[v].section = section;
        work_cut_to_view_order(B, v, g_dexel_views[v].p_tip);
    }
    g_cut_stage_len = len;
    g_stage_start = start;
    g_cut_stage_r0 = r0;
    g_cut_stage_r1 = r1;
    g_cut_radius = r;
    g_cut_radius_sq = r * r;
    return true;
}

// One stage or section on all three views: cutting (X, Y, Z, then the step bookkeeping) or
// measuring (Z, Y, X, stopping at the first view that meets material). Returns whether
// material was met (measuring) or removed (cutting).
bool run_stage(int32_t (*check)(DexelView*), int32_t* flag)
{
    DexelView* v = g_dexel_views;
    if (g_pass.measuring)
        return check(&v[DEXEL_VIEW_Z]) || check(&v[DEXEL_VIEW_Y]) || check(&v[DEXEL_VIEW_X]);
    g_stage_deep_wanted = flag || g_cut_deep_check;
    g_stage_deep = false;
    if (work_touch_sink()) {
        // The stage's solid tells where along the move it met a point.
        const double len = g_cut_stage_len, r0 = g_cut_stage_r0, r1 = g_cut_stage_r1;
        ToolOutline o{1, {}};
        if (g_stage_solid == HOLDER_OPEN)
            o.parts[0] = {SWEEP_SHANK, g_stage_start, r0, 0.0, 0.0, 0.0};
        else
            o.parts[0] = {g_stage_solid == HOLDER_CONE ? SWEEP_CONE : SWEEP_CYLINDER, g_stage_start,
                          r0, len > 0.0 ? (r1 - r0) / len : 0.0, len, 0.0};
        work_touch_outline(o);
    }
    check(&v[DEXEL_VIEW_X]);
    check(&v[DEXEL_VIEW_Y]);
    check(&v[DEXEL_VIEW_Z]);
    double estimate = 0.0;
    work_step_volume_estimate(v[0].removed_volume, v[0].removed_ends, v[1].removed_volume,
                              v[1].removed_ends, v[2].removed_volume, v[2].removed_ends, &estimate);
    const bool removed = v[0].removed_ends > 0 || v[1].removed_ends > 0 || v[2].removed_ends > 0;
    // The shank and the holder are a crash only where they went deeper than the crash depth.
    if (g_stage_deep) {
        g_chk_cut_deep = 1;
        if (flag)
            *flag = 1;
    }
    g_step_volume += estimate;
    if (g_step_volume > 0.0)
        g_chk_cut_done = 1;
    if ((g_step_volume > 0.0 || g_chk_cut_done == 1) && g_process_index >= 0 &&
        g_process_index < NC_PROCESS_MAX)
        g_process_cut[g_process_index] = 1;
    return removed;
}


// The three shank stages from `start`: stage 0 of length n0 from r0 to r1, the taper to the
// shank radius (not for kinds 2 and 12), the shank of length `shank_len` (or up to L).
bool shank_stages(double start, double n0, double r0, double r1, double shank_len, bool to_length)
{
    const ToolState& st = g_cur_tool_state;
    const bool taper = !(kind() == 2 || kind() == 12);
    int32_t* flag = (g_check_switches.arbor_check_mode >= 3 && kind() < 10) ? &g_chk_cut_flags.taper
                                                                            : nullptr;
    bool met = false;
    double at = start;
    // The stages stand on the cutter and on each other: no base of theirs shows.
    g_stage_lift = 0.0;
    // Stage 0: cone, narrowing cone or the open cylinder.
    if (n0 > 0.0 && stage_setup(at, n0, r0, r1, 0)) {
        g_stage_solid = r1 == r0 ? HOLDER_OPEN : HOLDER_CONE;
        met = run_stage(work_check_shank, flag) || met;
        if (met && g_pass.measuring)
            return true;
    }
    at += n0;
    if (taper) {
        const double len = (st.body_r - r1) * st.neck_slope2;
        if (len > 0.0 && stage_setup(at, len, r1, st.body_r, 1)) {
            g_stage_solid = HOLDER_CONE;
            met = run_stage(work_check_shank, flag) || met;
            if (met && g_pass.measuring)
                return true;
        }
        at += len;
    }
    const double len = to_length ? (double)g_cur_tool_length.value[0] - at : shank_len;
    if (len > 0.0 && stage_setup(at, len, st.body_r, st.body_r, 2)) {
        g_stage_solid = HOLDER_CYLINDER;
        met = run_stage(work_check_shank, flag) || met;
    }
    return met;
}

void shank_pass(bool measuring)
{
    const ToolState& st = g_cur_tool_state;
    const double S = (double)g_cur_tool_length.value[1];
    const double N = (double)g_cur_tool_length.value[2];
    const double r1 = (kind() == 2 || kind() == 12) ? st.body_r : st.neck_mid_r;
    g_pass = {false, measuring};
    if (!measuring) {
        for (int i = 0; i < 4; i++)
            g_arbor_end_colours[i] = (uint8_t)(g_cut_pen_code | 1);
        shank_stages(S, N, st.cut_r, r1, 0.0, true);
        return;
    }
    for (;;) {
        const bool met = shank_stages(g_need_shank_length, N, st.cut_r, r1, MEASURE_SHANK_LEN, false);
        if (!met || g_need_shank_length >= MEASURE_LIMIT)
            break;
        g_need_shank_length += MEASURE_STEP;
        g_chk_taper_code = 0;
    }
    if (!(g_need_neck_length >= 0.0))
        return;
    for (;;) {
        const double r = st.neck_slope1 * g_need_neck_length +
                         (kind() == 2 ? st.body_r : g_cur_tool_radius);
        if (r > st.body_r) {
            g_need_neck_length = -1.0;
            return;
        }
        if (!shank_stages(S, g_need_neck_length, st.cut_r, r, MEASURE_SHANK_LEN, false))
            return;
        g_need_neck_length += MEASURE_STEP;
        if (g_need_neck_length >= NECK_LIMIT) {
            g_need_neck_length = -1.0;
            return;
        }
    }
}

// The arbor sections from `start` that have a length, in their order.
void measured_arbor_sections(double start, std::vector<HolderStage>* out)
{
    const ArborDef& a = g_cur_arbor;
    const ToolState& st = g_cur_tool_state;
    const int32_t count = std::clamp(a.count, 0, (int32_t)ARBOR_MAX_STEPS);
    double at = start;
    double prev_r1 = st.body_r;
    for (int32_t i = 0; i < count; i++) {
        const double len = (double)a.length[i];
        double r0 = (double)a.diameter[i] / 2.0, r1 = r0;
        if (a.mode == 1)
            r0 = i == 0 ? st.body_r : (double)a.diameter[i - 1] / 2.0;
        else if (a.mode == 2 && a.flag[i] != 0)
            r1 = (double)a.diameter[i + 1] / 2.0;
        // A section wider than what it stands on shows its base.
        const double below = i == 0 ? st.body_r : prev_r1;
        prev_r1 = r1;
        if (len > 0.0)
            out->push_back({at, r0 == r1 ? HOLDER_CYLINDER : HOLDER_CONE, r0, r1, len,
                            r0 > below ? WORK_CRASH_DEPTH : 0.0, i});
        at += len;
    }
}

// The arbor sections from `start`; cutting or measuring by g_pass.
bool arbor_sections(double start)
{
    int32_t* flag = g_check_switches.arbor_check_mode >= 3 ? &g_chk_cut_flags.arbor : nullptr;
    std::vector<HolderStage> sections;
    measured_arbor_sections(start, &sections);
    bool met = false;
    for (const HolderStage& s : sections) {
        g_stage_lift = s.lift;
        // The box holds both ends of the section whatever the mode.
        if (stage_setup(s.start, s.len, s.r0, s.r1, s.section)) {
            g_stage_solid = (HolderSolid)s.solid;
            met = run_stage(work_check_arbor, flag) || met;
            if (met && g_pass.measuring)
                return true;
        }
    }
    return met;
}

void arbor_pass(bool measuring)
{
    g_pass = {true, measuring};
    if (!measuring) {
        for (int i = 0; i < 4; i++)
            g_arbor_end_colours[i] = (uint8_t)(g_cut_pen_code | 1);
        arbor_sections((double)g_cur_tool_length.value[0]);
        return;
    }
    g_need_arbor_length = std::max(g_need_arbor_length, g_need_shank_length);
    for (;;) {
        if (!arbor_sections(g_need_arbor_length) || g_need_arbor_length >= MEASURE_LIMIT)
            return;
        g_need_arbor_length += MEASURE_STEP;
        g_chk_report_code = 0;
        if (g_check_switches.len_check_all)
            g_need_total_length =
                std::max(g_need_total_length, g_tool_arbor_base + g_need_arbor_length);
    }
}

// The stage the cut state's globals describe.
HolderStage current_stage()
{
    return {g_stage_start, g_stage_solid, g_cut_stage_r0, g_cut_stage_r1, g_cut_stage_len,
            g_stage_lift, g_dexel_views[0].section};
}

} // namespace

int32_t work_check_shank(DexelView* view)
{
    return holder_lines(view, current_stage(), g_pass, work_row_extents(view));
}

int32_t work_check_arbor(DexelView* view)
{
    return holder_lines(view, current_stage(), g_pass, work_row_extents(view));
}

namespace {

// The stages of shank_stages(start, n0, r0, r1, MEASURE_SHANK_LEN, false), as a measuring pass
// tests them.
void measured_shank_stages(double start, double n0, double r0, double r1,
                           std::vector<HolderStage>* out)
{
    const ToolState& st = g_cur_tool_state;
    double at = start;
    if (n0 > 0.0)
        out->push_back({at, r1 == r0 ? HOLDER_OPEN : HOLDER_CONE, r0, r1, n0, 0.0, 0});
    at += n0;
    if (!(kind() == 2 || kind() == 12)) {
        const double len = (st.body_r - r1) * st.neck_slope2;
        if (len > 0.0)
            out->push_back({at, HOLDER_CONE, r1, st.body_r, len, 0.0, 0});
        at += len;
    }
    out->push_back({at, HOLDER_CYLINDER, st.body_r, st.body_r, MEASURE_SHANK_LEN, 0.0, 0});
}

bool shank_pass_runs()
{
    const int32_t mode = g_check_switches.arbor_check_mode;
    return kind() >= 11 || (mode >= 1 && kind() >= 2);
}

bool arbor_pass_runs()
{
    return g_check_switches.arbor_check_mode >= 1 && g_cur_arbor.present;
}

// Whether a pass that runs only measures the length it needs.
bool shank_pass_measures()
{
    return g_check_switches.arbor_check_mode == 1 && kind() < 10;
}

bool arbor_pass_measures()
{
    return g_check_switches.arbor_check_mode == 1;
}

} // namespace

bool work_holder_probe_stages(std::vector<HolderStage>* out)
{
    out->clear();
    const ToolState& st = g_cur_tool_state;
    if (shank_pass_runs()) {
        if (!shank_pass_measures() || g_need_shank_length >= MEASURE_LIMIT)
            return false;
        const double r1 = (kind() == 2 || kind() == 12) ? st.body_r : st.neck_mid_r;
        measured_shank_stages(g_need_shank_length, (double)g_cur_tool_length.value[2], st.cut_r,
                              r1, out);
        if (g_need_neck_length >= 0.0) {
            const double r = st.neck_slope1 * g_need_neck_length +
                             (kind() == 2 ? st.body_r : g_cur_tool_radius);
            if (r > st.body_r)
                return false;
            measured_shank_stages((double)g_cur_tool_length.value[1], g_need_neck_length,
                                  st.cut_r, r, out);
        }
    }
    if (arbor_pass_runs()) {
        if (!arbor_pass_measures() || g_need_arbor_length < g_need_shank_length ||
            g_need_arbor_length >= MEASURE_LIMIT)
            return false;
        measured_arbor_sections(g_need_arbor_length, out);
    }
    return true;
}

int64_t work_holder_visits()
{
    return t_visits;
}

bool work_holder_passes_measure_only()
{
    return (!shank_pass_runs() || shank_pass_measures()) &&
           (!arbor_pass_runs() || arbor_pass_measures());
}

bool work_holder_pose_meets(const DexelView base[3], const RowExtent* const extents[3],
                            const double tip[3], const double axis[3], const double move[3],
                            const std::vector<HolderStage>& stages)
{
    for (const HolderStage& s : stages) {
        double B[3];
        for (int k = 0; k < 3; k++)
            B[k] = tip[k] + axis[k] * s.start;
        int32_t lo[3], hi[3];
        if (!work_cut_index_box_swept(base[0].work, B, axis, std::max(s.r0, s.r1), s.len, false,
                                      move, lo, hi))
            continue;
        // The order of the measuring pass.
        for (int32_t v : {DEXEL_VIEW_Z, DEXEL_VIEW_Y, DEXEL_VIEW_X}) {
            DexelView view = base[v];
            const int32_t order[3] = {view.axis_a, view.axis_b, view.line_axis};
            work_cut_set_view_box(&view, lo, hi);
            for (int k = 0; k < 3; k++) {
                view.p_tip[k] = B[order[k]];
                view.axis_v[k] = axis[order[k]];
                view.sweep_d[k] = move[order[k]];
            }
            view.sweep = sweep_mode_of(view.sweep_d);
            if (holder_lines(&view, s, {true, true}, extents[v]))
                return true;
        }
    }
    return false;
}

void work_cut_holder_passes()
{
    if (shank_pass_runs())
        shank_pass(shank_pass_measures());
    if (arbor_pass_runs())
        arbor_pass(arbor_pass_measures());
}

bool work_cut_holder_passes_run()
{
    return shank_pass_runs() || arbor_pass_runs();
}

void dexel_cut_interval_copy(double* depths, uint8_t* colours, int32_t* ids, int32_t* count,
                             double pitch, int32_t n_line, const double* coord_line,
                             double weight, double* volume, double* removed, int32_t* n_removed,
                             const double range[2], const uint8_t new_colours[2],
                             const int32_t new_ids[2])
{
    (void)n_line;
    const double a = range[0], b = range[1];
    // Material that ends within DEXEL_TOUCH beyond the range goes whole: no sliver that thin
    // is left behind.
    const double a1 = a - DEXEL_TOUCH, b1 = b + DEXEL_TOUCH;
    const int32_t n = *count;
    int32_t kept = 0, nr = 0;
    auto keep = [&](int32_t from) {
        depths[kept] = depths[from];
        colours[kept] = colours[from];
        ids[kept] = ids[from];
        kept++;
    };
    auto piece = [&](double lo, double hi) {
        removed[nr++] = lo;
        removed[nr++] = hi;
        *volume += (hi - lo) * weight;
    };
    int32_t i = 0;
    for (; i + 1 < n; i += 2) {
        const double s = depths[i], e = depths[i + 1];
        if (!dexel_range_cuts(s, e, a, b)) {
            keep(i);
            keep(i + 1);
        } else if (a1 <= s && e <= b1) {
            piece(s, e);
        } else if (s >= a1) {
            piece(s, b);
            depths[kept] = b;
            colours[kept] = new_colours[1];
            ids[kept] = new_ids[1];
            kept++;
            keep(i + 1);
        } else if (e <= b1) {
            piece(a, e);
            keep(i);
            depths[kept] = a;
            colours[kept] = new_colours[0];
            ids[kept] = new_ids[0];
            kept++;
        } else {
            break;  // the range lies strictly inside this interval
        }
    }
    if (i + 1 >= n) {
        *count = kept;
        *n_removed = nr;
        return;
    }
    // [s, e] strictly contains the range; the intervals after it stay as they are.
    const double s = depths[i], e = depths[i + 1];
    const double g0 = coord_line[0];
    auto cell = [&](double x) { return (x - g0) / pitch; };
    auto tail = [&](int32_t from, int32_t shift) {
        if (shift > 0) {
            for (int32_t t = n - 1; t >= from; t--) {
                depths[t + shift] = depths[t];
                colours[t + shift] = colours[t];
                ids[t + shift] = ids[t];
            }
        } else {
            for (int32_t t = from; t < n; t++) {
                depths[t + shift] = depths[t];
                colours[t + shift] = colours[t];
                ids[t + shift] = ids[t];
            }
        }
    };
    const int32_t shift = kept - i;  // zero or negative: slots freed before the interval
    if (b - a < pitch && std::trunc(cell(a)) + 1.0 == std::ceil(cell(b))) {
        if (std::trunc(cell(e)) == std::trunc(cell(a))) {
            depths[kept] = s;
            colours[kept] = colours[i];
            ids[kept] = ids[i];
            depths[kept + 1] = a;
            colours[kept + 1] = new_colours[0];
            ids[kept + 1] = new_ids[0];
            removed[nr++] = a;
            removed[nr++] = e;
            *volume += (b - a) * weight;
            tail(i + 2, shift);
            *count = n + shift;
            *n_removed = nr;
            return;
        }
        if (std::ceil(cell(s)) == std::ceil(cell(b))) {
            depths[kept] = b;
            colours[kept] = new_colours[1];
            ids[kept] = new_ids[1];
            depths[kept + 1] = e;
            colours[kept + 1] = colours[i + 1];
            ids[kept + 1] = ids[i + 1];
            removed[nr++] = s;
            removed[nr++] = b;
            *volume += (b - a) * weight;
            tail(i + 2, shift);
            *count = n + shift;
            *n_removed = nr;
            return;
        }
    }
    // Split into [s, a] and [b, e]: the later values move up by two.
    const uint8_t cs = colours[i], ce = colours[i + 1];
    const int32_t is = ids[i], ie = ids[i + 1];
    tail(i + 2, shift + 2);
    depths[kept] = s;
    colours[kept] = cs;
    ids[kept] = is;
    depths[kept + 1] = a;
    colours[kept + 1] = new_colours[0];
    ids[kept + 1] = new_ids[0];
    depths[kept + 2] = b;
    colours[kept + 2] = new_colours[1];
    ids[kept + 2] = new_ids[1];
    depths[kept + 3] = e;
    colours[kept + 3] = ce;
    ids[kept + 3] = ie;
    piece(a, b);
    *count = n + shift + 2;
    *n_removed = nr;
}
