#include "work/dexel_cut.h"

#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "work/blocks.h"
#include "work/cut_check.h"
#include "work/cut_recipe.h"
#include "work/cut_state.h"
#include "work/dexel.h"
#include "work/dexel_cut_pool.h"
#include "work/tool_parts.h"

#include <algorithm>
#include <cmath>
#include <mutex>

int32_t g_cut_threads = 0;
int32_t g_cut_row_bounds = 1;
int64_t g_cut_lines_tested = 0;
int64_t g_cut_lines_changed = 0;

namespace {

// The length and chip checks keep run-wide maxima and flags: one thread at a time.
std::mutex g_check_lock;

// Working copy of one line and the removed pieces of one cut, per thread; grown on demand.
struct LineBuffers {
    std::vector<double> depths;
    std::vector<uint8_t> colours;
    std::vector<int32_t> ids;
    std::vector<double> removed;
};
thread_local LineBuffers t_buf;

void record_volume(CutSums* sums, double local, const double* removed, int32_t n, double weight)
{
    // A cut of one piece added exactly `local` (the sliver rule may count less than the piece);
    // a cut of several pieces added (hi - lo) x weight for each, in order.
    if (n == 2) {
        sums->log->push_back(local);
        return;
    }
    for (int32_t r = 0; r + 1 < n; r += 2)
        sums->log->push_back((removed[r + 1] - removed[r]) * weight);
}

// True when [lo, hi] overlaps a material interval of the line: otherwise a cut changes
// nothing and the line need not be copied.
bool overlaps(const double* d, int32_t n, double lo, double hi)
{
    for (int32_t i = 0; i + 1 < n; i += 2)
        if (d[i + 1] > lo && d[i] < hi)
            return true;
    return false;
}

// Subtracts [lo, hi] from the line; returns the count of removed values.
int32_t cut_interval(CutLine* line, double lo, double hi, const uint8_t colours[2])
{
    DexelView* v = line->view;
    int32_t* count = &v->counts[line->k];
    const int32_t n = *count;
    if (!overlaps(dexel_line_depths((int32_t)line->k, v->stride, v->counts, v->depths), n, lo, hi))
        return 0;
    double local = 0.0;
    double* volume = line->sums->direct ? line->sums->direct : &local;
    int32_t removed_n = 0;
    if ((size_t)n + 2 > t_buf.removed.size())
        t_buf.removed.resize((size_t)n + 2);
    double* removed = t_buf.removed.data();
    if (n < v->stride) {
        const int64_t base = line->k * v->stride;
        dexel_cut_interval_tool(v->depths + base, v->colours + base, v->ids + base, count,
                                v->pitch, v->coord_line[0], line->weight, volume, removed,
                                &removed_n, lo, hi, colours, g_cut_end_ids);
    } else {
        if ((size_t)n + 2 > t_buf.depths.size()) {
            t_buf.depths.resize((size_t)n + 2);
            t_buf.colours.resize((size_t)n + 2);
            t_buf.ids.resize((size_t)n + 2);
        }
        int32_t c = 0;
        dexel_get_ray((int32_t)line->k, v->stride, v->counts, v->depths, v->colours, v->ids,
                      t_buf.depths.data(), t_buf.colours.data(), t_buf.ids.data(), &c);
        const double before = *volume;
        dexel_cut_interval_tool(t_buf.depths.data(), t_buf.colours.data(), t_buf.ids.data(), &c,
                                v->pitch, v->coord_line[0], line->weight, volume, removed,
                                &removed_n, lo, hi, colours, g_cut_end_ids);
        if (removed_n > 0 &&
            !dexel_put_ray((int32_t)line->k, v->stride, v->counts, v->depths, v->colours, v->ids,
                           t_buf.depths.data(), t_buf.colours.data(), t_buf.ids.data(), c)) {
            // Out of memory for the line's blocks: the line stays as it was, nothing removed.
            *volume = before;
            removed_n = 0;
        }
    }
    if (removed_n > 0 && !line->sums->direct)
        record_volume(line->sums, local, removed, removed_n, line->weight);
    return removed_n;
}

void mark_blocks(CutLine* line, const double* removed, int32_t n)
{
    DexelView* v = line->view;
    const int32_t a_lo = v->block_lo_a[line->i], a_hi = v->block_hi_a[line->i];
    const int32_t b_lo = v->block_lo_b[line->j], b_hi = v->block_hi_b[line->j];
    if (v->line_axis == 0)
        work_mark_blocks_x(v->work, a_lo, a_hi, b_lo, b_hi, removed, n);
    else if (v->line_axis == 1)
        work_mark_blocks_y(v->work, a_lo, a_hi, b_lo, b_hi, removed, n);
    else
        work_mark_blocks_z(v->work, a_lo, a_hi, b_lo, b_hi, removed, n);
}

} // namespace

int32_t dexel_cut_line_interval(CutLine* line, double lo, double hi, const uint8_t colours[2],
                                const double** removed)
{
    const int32_t n = cut_interval(line, lo, hi, colours);
    *removed = t_buf.removed.data();
    if (n > 0) {
        line->sums->ends += n;
        mark_blocks(line, t_buf.removed.data(), n);
    }
    return n;
}

int32_t dexel_cut_line_ranges(CutLine* line, const CutRanges& list, int32_t options,
                              const double** last_removed, int32_t* last_removed_n)
{
    DexelView* v = line->view;
    int32_t total = 0;
    *last_removed = nullptr;
    *last_removed_n = 0;
    for (int32_t r = 0; r + 1 < list.n; r += 2) {
        const double ends[2] = {list.v[r], list.v[r + 1]};
        uint8_t colours[2] = {g_cut_end_colours[0], g_cut_end_colours[1]};
        if (g_motion_mode > 0) {
            dexel_flute_end_colours(v->line_axis, ends, colours);
            if ((options & CUT_CORE_ENDS) && list.n == 2)
                dexel_mark_core_ends(v->axis_a, v->axis_b, v->line_axis, line->x, line->y, ends,
                                     colours);
        }
        const double* removed;
        const int32_t n = dexel_cut_line_interval(line, ends[0], ends[1], colours, &removed);
        *last_removed = removed;
        *last_removed_n = n;
        total += n;
        if (n > 0 && g_check_switches.cut_length_mode > 0 && !(options & CUT_NO_LENGTH_CHECK)) {
            std::lock_guard<std::mutex> lock(g_check_lock);
            work_check_length(v->line_axis, removed, n);
        }
        if (v->counts[line->k] == 0)
            break;
    }
    return total;
}

void dexel_hull(CutRanges* list, int32_t n, const double* depths, bool torus)
{
    if (!(n == 2 || (torus && n == 4)))
        return;
    const double lo = depths[0], hi = depths[n - 1];
    if (list->n == 0) {
        list->v[0] = lo;
        list->v[1] = hi;
        list->n = 2;
        return;
    }
    if (lo < list->v[0])
        list->v[0] = lo;
    if (hi > list->v[list->n - 1])
        list->v[list->n - 1] = hi;
}

int32_t dexel_sphere_p1(const CutLine* line, double q, double out[2])
{
    if (!(line->d2_p1 < q))
        return 0;
    const double h = std::sqrt(q - line->d2_p1);
    const double c = line->view->p_1[2];
    out[0] = c - h;
    out[1] = c + h;
    return 2;
}

bool dexel_upper_is_shank()
{
    const ToolState& st = g_cur_tool_state;
    return st.cut_r <= st.body_r && st.cut_r == st.neck_r;
}

double dexel_upper_length()
{
    const ToolState& st = g_cur_tool_state;
    return st.body_r < st.cut_r ? (double)g_cur_tool_length.value[1]
                                : (double)g_cur_tool.flute_length;
}

namespace {

// Neck part of a line: the open shank from p_5 (row state), when the tool has a neck.
int32_t neck_part(CutLine* line, double out[2])
{
    const ToolState& st = g_cur_tool_state;
    if (!st.has_neck)
        return 0;
    DexelView* v = line->view;
    double h[2];
    return dexel_row_part(&line->row->neck, [&] {
        return dexel_tool_shank(v->p_5, v->axis_v, st.neck_r, line->x, line->y, out, h);
    });
}

// Upper body from P (height h0 above the tip): the open shank under the shank condition, else
// a cylinder of length L - h0 when L > h0 (row state).
int32_t upper_part(CutLine* line, const double P[3], double radius, double h0, double out[2])
{
    DexelView* v = line->view;
    double h[2];
    return dexel_row_part(&line->row->upper, [&]() -> int32_t {
        if (dexel_upper_is_shank())
            return dexel_tool_shank(P, v->axis_v, radius, line->x, line->y, out, h);
        const double L = dexel_upper_length();
        if (!(h0 < L))
            return 0;
        return dexel_tool_cylinder(P, v->axis_v, radius, L - h0, line->x, line->y, out, h);
    });
}

void cut_list(CutLine* line, const CutRanges& list, int32_t options)
{
    const double* removed;
    int32_t n;
    dexel_cut_line_ranges(line, list, options, &removed, &n);
}

void recipe_ball(CutLine* line)
{
    const ToolState& st = g_cur_tool_state;
    CutRanges list{};
    list.n = dexel_sphere_p1(line, g_cut_radius_sq, list.v);
    double upper[2], neck[2];
    const int32_t nu = upper_part(line, line->view->p_1, g_cut_radius, st.corner_centre_z, upper);
    const int32_t nn = neck_part(line, neck);
    dexel_unite_ranges(&list.n, list.v, nu, upper, nn, neck);
    cut_list(line, list, 0);
}

void recipe_flat(CutLine* line, bool vertical)
{
    const ToolState& st = g_cur_tool_state;
    DexelView* v = line->view;
    const double radius = (double)g_cur_tool.diameter / 2.0;
    CutRanges list{};
    double h[2];
    list.n = dexel_row_part(&line->row->upper, [&]() -> int32_t {
        if (dexel_upper_is_shank())
            return dexel_tool_shank(v->p_tip, v->axis_v, radius, line->x, line->y, list.v, h);
        double L;
        if (st.cut_r > st.body_r) {
            L = (double)g_cur_tool_length.value[1];
            if (!(L > 0.0))
                return 0;
        } else {
            L = (double)g_cur_tool.flute_length;
        }
        return dexel_tool_cylinder(v->p_tip, v->axis_v, radius, L, line->x, line->y, list.v, h);
    });
    if (list.n != 2)
        list.n = 0;
    double neck[2];
    const int32_t nn = neck_part(line, neck);
    dexel_unite_ranges(&list.n, list.v, 0, nullptr, nn, neck);
    const double* removed;
    int32_t removed_n;
    dexel_cut_line_ranges(line, list, vertical ? CUT_CORE_ENDS : 0, &removed, &removed_n);
    if (vertical && list.n == 2 && g_check_switches.cut_chip_mode >= 1 && removed_n > 0) {
        std::lock_guard<std::mutex> lock(g_check_lock);
        work_check_chip(v->axis_a, v->axis_b, v->line_axis, line->x, line->y, removed, removed_n);
    }
}

void recipe_general(CutLine* line)
{
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    DexelView* v = line->view;
    CutRanges list{};
    double d[4], h[4];
    int32_t n = 0;
    bool taperball = false;
    if (t.type == TOOL_OVAL) {
        n = dexel_tool_ellipsoid(v->p_tip, v->axis_v, st.oval_a, st.oval_b, st.oval_low_z,
                                 line->x, line->y, d, h);
    } else if (st.bottom_z_at_centre > 0.0) {
        // A grazing single crossing (count 1) opens no interval: the corner and side still
        // count for the line.
        n = dexel_tool_cone(v->p_tip, v->axis_v, st.tip_flat_r, 1.0 / st.bottom_slope,
                            st.bottom_z_at_centre, line->x, line->y, d, h);
    } else if (st.corner_centre_rho > 0.0) {
        n = dexel_tool_cylinder(v->p_tip, v->axis_v, st.corner_low_rho, st.corner_centre_z,
                                line->x, line->y, d, h);
    } else if (t.type == TOOL_TAPERBALL) {
        taperball = true;
        n = dexel_sphere_p1(line, st.corner_r2, d);
    }
    dexel_hull(&list, n, d, false);
    if (!taperball && st.corner_high_rho > st.corner_centre_rho) {
        n = dexel_tool_torus(v->p_2, v->axis_v, st.corner_low_rho, st.corner_r, line->x, line->y,
                             d, h);
        dexel_hull(&list, n, d, true);
    }
    if (g_cur_tool_radius > st.corner_high_rho) {
        n = dexel_tool_cone(v->p_3, v->axis_v, st.corner_high_rho, 1.0 / st.side_slope,
                            st.flute_z - st.corner_high_z, line->x, line->y, d, h);
        dexel_hull(&list, n, d, false);
    }
    double upper[2], neck[2];
    int32_t nu = dexel_row_part(&line->row->upper, [&]() -> int32_t {
        if (dexel_upper_is_shank())
            return dexel_tool_shank(v->p_4, v->axis_v, g_cut_radius, line->x, line->y, upper, h);
        const double L = dexel_upper_length();
        if (!(L > st.flute_z))
            return 0;
        return dexel_tool_cylinder(v->p_4, v->axis_v, g_cut_radius, L - st.flute_z, line->x,
                                   line->y, upper, h);
    });
    const int32_t nn = neck_part(line, neck);
    dexel_unite_ranges(&list.n, list.v, nu, upper, nn, neck);
    cut_list(line, list, 0);
}

void cut_line(CutLine* line)
{
    const ToolDef& t = g_cur_tool;
    if (t.type == TOOL_BALL)
        recipe_ball(line);
    else if (t.type == TOOL_FLAT || t.type == TOOL_VERTICAL)
        recipe_flat(line, t.type == TOOL_VERTICAL);
    else if (t.type == TOOL_TTHROW)
        dexel_recipe_tthrow(line);
    else if (t.type == TOOL_RADIUS)
        dexel_recipe_radius(line);
    else if (t.corner_radius < 0.0f)
        dexel_recipe_concave(line);
    else
        recipe_general(line);
}

// Where the tool can lie on a row: every part of an ordinary recipe lies within the tool's
// largest radius r of the ray from `start` up the axis, so a row's lines outside that ray's
// shadow (half-width r, or narrower across a unit axis, below) are misses and need no
// evaluation. Within the shadow, a line whose material lies wholly beyond the stretch of the
// ray that can reach it is left alone too: a tilted tool's open shank shadows a long strip of
// lines whose material it passes high above. Skipping lines leaves the result as it was: a
// part meets one run of a row's lines, so on the lines still visited it gives what it gives
// under the row states of the whole box (a part the states call passed only misses).
// Special recipes and STL tools use the whole box.
struct RowBound {
    bool on;
    double start[3];
    double half[3];     // half-widths of the shadow across the ray, axes a, b and line
};

// The stretch of the ray (parameters t_lo .. t_hi) that can reach a row's lines.
struct RowReach {
    double t_lo, t_hi;
};

RowBound row_bound(const DexelView* v)
{
    RowBound rb{};
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    if (!g_cut_row_bounds || t.type == TOOL_TTHROW || t.type == TOOL_RADIUS || t.type == TOOL_STL ||
        t.corner_radius < 0.0f)
        return rb;
    double r = std::max({g_cut_radius, g_cur_tool_radius, (double)t.diameter / 2.0, st.neck_r,
                         st.body_r, st.cut_r, st.corner_high_rho,
                         st.corner_low_rho + st.corner_r, st.oval_a});
    if (!std::isfinite(r))
        return rb;
    // A margin for rounding; in general the ray starts one radius below the tip and below
    // the corner centre's depth.
    r = r * (1.0 + 1e-9) + v->pitch * 1e-9;
    const double* u = v->axis_v;
    double below = r + std::fabs(st.corner_centre_z);
    for (int k = 0; k < 3; k++)
        rb.half[k] = r;
    // Ball, flat and VERTICAL tools: every part lies in the cylinder of radius r about the
    // axis from the lowest part's height up, whose shadow across a unit axis is narrower
    // (a vertical tool's X and Y lines below the tip are not visited).
    const double unit = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const bool simple = t.type == TOOL_BALL || t.type == TOOL_FLAT || t.type == TOOL_VERTICAL;
    if (simple && std::fabs(unit - 1.0) <= 1e-12) {
        auto height = [&](const double P[3]) {
            return (P[0] - v->p_tip[0]) * u[0] + (P[1] - v->p_tip[1]) * u[1] +
                   (P[2] - v->p_tip[2]) * u[2];
        };
        double h0 = t.type == TOOL_BALL ? height(v->p_1) - g_cut_radius
                                        : std::min(0.0, (double)t.flute_length);
        if (st.has_neck)
            h0 = std::min(h0, height(v->p_5));
        if (std::isfinite(h0)) {
            below = -(h0 - 1e-9 * (1.0 + r + std::fabs(h0)));
            for (int k = 0; k < 3; k++)
                rb.half[k] = r * std::sqrt(std::max(0.0, 1.0 - u[k] * u[k])) + 1e-9 * (1.0 + r);
        }
    }
    for (int k = 0; k < 3; k++)
        rb.start[k] = v->p_tip[k] - u[k] * below;
    rb.on = true;
    return rb;
}

// The row's line range along a inside the box; false when the tool cannot reach the row.
bool row_range(const DexelView* v, const RowBound& rb, double y, int32_t* i_lo, int32_t* i_hi,
               RowReach* reach)
{
    *i_lo = v->box_a_lo;
    *i_hi = v->box_a_hi;
    if (!rb.on)
        return true;
    const double* A = v->axis_v;
    const double* T = rb.start;
    const double Ra = rb.half[0], Rb = rb.half[1];
    double t_lo = 0.0, t_hi = INFINITY;
    if (A[1] == 0.0) {
        if (std::fabs(y - T[1]) > Rb)
            return false;
    } else {
        double t0 = (y - T[1] - Rb) / A[1], t1 = (y - T[1] + Rb) / A[1];
        if (t0 > t1)
            std::swap(t0, t1);
        if (t1 < 0.0)
            return false;
        t_lo = std::max(0.0, t0);
        t_hi = t1;
    }
    reach->t_lo = t_lo;
    reach->t_hi = t_hi;
    double a_lo, a_hi;
    if (A[0] == 0.0) {
        a_lo = T[0] - Ra;
        a_hi = T[0] + Ra;
    } else if (A[0] > 0.0) {
        a_lo = T[0] + A[0] * t_lo - Ra;
        a_hi = std::isinf(t_hi) ? INFINITY : T[0] + A[0] * t_hi + Ra;
    } else {
        a_lo = std::isinf(t_hi) ? -INFINITY : T[0] + A[0] * t_hi - Ra;
        a_hi = T[0] + A[0] * t_lo + Ra;
    }
    const double g0 = v->coord_a[0], p = v->pitch;
    const double l = std::floor((a_lo - g0) / p), h = std::ceil((a_hi - g0) / p);
    if (!(l <= (double)v->box_a_hi) || !(h >= (double)v->box_a_lo))
        return std::isnan(l) || std::isnan(h);
    if (l > (double)v->box_a_lo)
        *i_lo = (int32_t)l;
    if (h < (double)v->box_a_hi)
        *i_hi = (int32_t)h;
    return true;
}

// False when the material of line k (at x along a) lies wholly outside what the ray's stretch
// on this row can reach along the line; such a line would not be changed.
bool line_reached(const DexelView* v, const RowBound& rb, const RowReach& reach, double x,
                  int64_t k)
{
    const double* A = v->axis_v;
    const double* T = rb.start;
    const double Ra = rb.half[0], Rl = rb.half[2];
    double t_lo = reach.t_lo, t_hi = reach.t_hi;
    if (A[0] != 0.0) {
        double t0 = (x - T[0] - Ra) / A[0], t1 = (x - T[0] + Ra) / A[0];
        if (t0 > t1)
            std::swap(t0, t1);
        t_lo = std::max(t_lo, t0);
        t_hi = std::min(t_hi, t1);
    }
    if (!(t_lo <= t_hi))
        return t_lo != t_lo || t_hi != t_hi;  // NaN: keep the line
    double l0 = T[2] + A[2] * t_lo, l1 = std::isinf(t_hi) ? A[2] * INFINITY : T[2] + A[2] * t_hi;
    if (A[2] == 0.0)
        l1 = l0;
    if (l0 > l1)
        std::swap(l0, l1);
    // Widened for rounding far from the origin too.
    l0 -= Rl + 1e-9 * (1.0 + std::fabs(l0));
    l1 += Rl + 1e-9 * (1.0 + std::fabs(l1));
    const int32_t n = v->counts[k];
    const double* d = dexel_line_depths((int32_t)k, v->stride, v->counts, v->depths);
    return !(l1 < d[0] || l0 > d[n - 1]);
}

void cut_rows(DexelView* v, int32_t b_lo, int32_t b_hi, CutSums* sums)
{
    const RowBound rb = row_bound(v);
    for (int32_t j = b_lo; j <= b_hi; j++) {
        CutRowState row{-1, -1, -1};
        const double y = v->coord_b[j];
        const int64_t row_base = (int64_t)j * v->n_a;
        int32_t i_lo, i_hi;
        RowReach reach{0.0, INFINITY};
        if (!row_range(v, rb, y, &i_lo, &i_hi, &reach))
            continue;
        // Only worth testing when the reach along the lines can be bounded.
        const bool per_line = rb.on && (v->axis_v[0] != 0.0 || !std::isinf(reach.t_hi));
        for (int32_t i = i_lo; i <= i_hi; i++) {
            const int64_t k = row_base + i;
            if (v->counts[k] == 0)
                continue;
            if (per_line && !line_reached(v, rb, reach, v->coord_a[i], k))
                continue;
            CutLine line;
            line.view = v;
            line.i = i;
            line.j = j;
            line.k = k;
            line.x = v->coord_a[i];
            line.y = y;
            line.weight = dexel_view_line_weight(v, i, j);
            g_cut_line_value = g_cut_plane[v->axis_a] * line.x + g_cut_plane[v->axis_b] * y +
                               g_cut_plane[3];
            const double dx = v->p_1[0] - line.x;
            const double dy = v->p_1[1] - y;
            line.d2_p1 = dx * dx + dy * dy;
            line.row = &row;
            line.sums = sums;
            const int64_t ends = sums->ends;
            cut_line(&line);
            sums->tested++;
            sums->changed += sums->ends != ends;
        }
    }
}

// The least number of lines worth spreading over threads.
constexpr int64_t PARALLEL_MIN_LINES = 32768;

// A threaded cut of one or more views: each view's rows are split into tasks (tasks of view
// n follow those of view n-1), and every task logs its volume addends in cutting order.
struct ViewsJob {
    DexelView* views[3];
    int32_t first_task[4];      // tasks of view n: first_task[n] .. first_task[n + 1] - 1
    int32_t rows_per_task[3];
    std::vector<std::vector<double>>* logs;
    std::vector<CutSums>* sums;
};

void views_task(void* ctx, int32_t t)
{
    ViewsJob* job = (ViewsJob*)ctx;
    int32_t n = 0;
    while (t >= job->first_task[n + 1])
        n++;
    DexelView* v = job->views[n];
    const int32_t b0 = v->box_b_lo + (t - job->first_task[n]) * job->rows_per_task[n];
    const int32_t b1 = std::min(v->box_b_hi, b0 + job->rows_per_task[n] - 1);
    // The task works on its own copies: the shared arrays hold the records of neighbouring
    // tasks in the same cache lines.
    std::vector<double> log;
    log.swap((*job->logs)[t]);
    log.clear();
    CutSums sums{nullptr, &log, 0, 0, 0};
    cut_rows(v, b0, b1, &sums);
    log.swap((*job->logs)[t]);
    sums.log = &(*job->logs)[t];
    (*job->sums)[t] = sums;
}

bool box_empty(const DexelView* v)
{
    return v->box_a_lo > v->box_a_hi || v->box_b_lo > v->box_b_hi;
}

int64_t box_lines(const DexelView* v)
{
    return box_empty(v) ? 0
                        : (int64_t)(v->box_a_hi - v->box_a_lo + 1) * (v->box_b_hi - v->box_b_lo + 1);
}

// Threads for cutting `lines` lines of the current tool.
int32_t threads_for(int64_t lines)
{
    // The RADIUS measuring pass moves a section point line by line: one thread.
    if (g_cur_tool.type == TOOL_RADIUS && g_check_switches.cut_chip_mode == 1)
        return 1;
    if (g_cut_threads > 0)
        return g_cut_threads;
    return lines < PARALLEL_MIN_LINES ? 1 : dexel_pool_cores();
}

void cut_sequential(DexelView* v)
{
    if (box_empty(v))
        return;
    CutSums sums{&v->removed_volume, nullptr, 0, 0, 0};
    cut_rows(v, v->box_b_lo, v->box_b_hi, &sums);
    v->removed_ends += (int32_t)sums.ends;
    g_cut_lines_tested += sums.tested;
    g_cut_lines_changed += sums.changed;
}

// The views' rows on `threads` threads; each view's sums come out as a sequential cut of it
// adds them.
void cut_threaded(DexelView* const* views, int32_t count, int32_t threads)
{
    ViewsJob job{};
    int32_t total = 0;
    for (int32_t n = 0; n < count; n++) {
        DexelView* v = views[n];
        job.views[n] = v;
        job.first_task[n] = total;
        if (box_empty(v))
            continue;
        // Several tasks per thread even out rows of unequal cost.
        const int32_t rows = v->box_b_hi - v->box_b_lo + 1;
        const int32_t tasks = std::min(rows, threads * 4);
        const int32_t per = (rows + tasks - 1) / tasks;
        job.rows_per_task[n] = per;
        total += (rows + per - 1) / per;
    }
    job.first_task[count] = total;
    thread_local std::vector<std::vector<double>> logs;
    thread_local std::vector<CutSums> sums;
    if ((int32_t)logs.size() < total)
        logs.resize(total);
    sums.resize(total);
    job.logs = &logs;
    job.sums = &sums;
    dexel_pool_run(total, threads, views_task, &job);
    // The volumes in the order a sequential cut adds them.
    for (int32_t n = 0; n < count; n++) {
        DexelView* v = views[n];
        for (int32_t t = job.first_task[n]; t < job.first_task[n + 1]; t++) {
            for (double add : logs[t])
                v->removed_volume += add;
            v->removed_ends += (int32_t)sums[t].ends;
            g_cut_lines_tested += sums[t].tested;
            g_cut_lines_changed += sums[t].changed;
        }
    }
}

} // namespace

int32_t dexel_cut_view(DexelView* view)
{
    const int32_t threads = threads_for(box_lines(view));
    if (threads <= 1 || box_empty(view))
        cut_sequential(view);
    else
        cut_threaded(&view, 1, threads);
    return 0;
}

void dexel_cut_views(DexelView views[3])
{
    // The views change only their own families, and the checks they share keep maxima and
    // raise flags, so they may be cut together; the RADIUS measuring pass carries its height
    // from view to view and keeps to the order X, Y, Z.
    const int32_t threads = threads_for(box_lines(&views[0]) + box_lines(&views[1]) + box_lines(&views[2]));
    if (threads <= 1) {
        for (int32_t n = 0; n < 3; n++)
            cut_sequential(&views[n]);
        return;
    }
    DexelView* const all[3] = {&views[0], &views[1], &views[2]};
    cut_threaded(all, 3, threads);
}
