#include "work/cut_pose.h"

#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "work/alarm_flags.h"
#include "work/cut_shank.h"
#include "work/cut_deep.h"
#include "work/cut_reach.h"
#include "work/cut_spin.h"
#include "work/cut_state.h"
#include "work/cut_touch.h"
#include "work/cut_stl.h"
#include "work/cut_job.h"
#include "work/dexel_cut.h"
#include "work/dexel_cut_pool.h"
#include "work/sweep.h"
#include "kin/kin_pose.h"
#include "work/dexel_view.h"
#include "work/holder_probe.h"
#include "geom/geom.h"
#include "work/work_enable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

double g_cut_move[3];

namespace {

// How far the open shank's box runs up the axis.
constexpr double SHANK_REACH = 10000.0;

// Grid index from a box bound, kept finite: NaN gives `miss`.
int64_t grid_index(double v, int64_t miss)
{
    if (std::isnan(v))
        return miss;
    return (int64_t)std::clamp(v, -4.0e9, 4.0e9);
}

} // namespace

namespace {

// Unclamped grid index ranges of the solid (see work_cut_index_box).
void index_ranges(const WorkModel* work, const double c[3], const double u[3], double r,
                  double len, bool open, int64_t lo[3], int64_t hi[3])
{
    const int32_t n[3] = {work->nx, work->ny, work->nz};
    const double p = work->pitch;
    for (int k = 0; k < 3; k++) {
        const double t = c[k] - work->grid_min[k];
        double l, h;
        if (u[k] == 0.0) {
            l = std::ceil((t - r) / p);
            h = std::trunc((t + r) / p);
        } else if (u[k] > 0.0) {
            l = std::ceil((t - r) / p);
            h = std::trunc((t + r + len * u[k]) / p);
            if (open)
                h = std::max(std::trunc((t + SHANK_REACH) / p), h);
        } else {
            l = std::ceil((t - r + len * u[k]) / p);
            if (open)
                l = std::min(l, std::ceil((t - SHANK_REACH) / p));
            h = std::trunc((t + r) / p);
        }
        lo[k] = grid_index(l, n[k]);
        hi[k] = grid_index(h, -1);
    }
}

// Widens [lo, hi] to hold [l, h] as well.
void join_ranges(int64_t lo[3], int64_t hi[3], const int64_t l[3], const int64_t h[3])
{
    for (int k = 0; k < 3; k++) {
        lo[k] = std::min(lo[k], l[k]);
        hi[k] = std::max(hi[k], h[k]);
    }
}

bool clamp_ranges(const WorkModel* work, const int64_t l[3], const int64_t h[3], int32_t lo[3],
                  int32_t hi[3])
{
    const int32_t n[3] = {work->nx, work->ny, work->nz};
    for (int k = 0; k < 3; k++)
        if (l[k] >= n[k] || h[k] < 0)
            return false;
    for (int k = 0; k < 3; k++) {
        lo[k] = (int32_t)std::clamp<int64_t>(l[k], 0, n[k] - 1);
        hi[k] = (int32_t)std::clamp<int64_t>(h[k], 0, n[k] - 1);
    }
    return true;
}

bool moves(const double move[3])
{
    return move[0] != 0.0 || move[1] != 0.0 || move[2] != 0.0;
}

} // namespace

bool work_cut_index_box(const WorkModel* work, const double c[3], const double u[3], double r,
                        double len, bool open, int32_t lo[3], int32_t hi[3])
{
    int64_t l[3], h[3];
    index_ranges(work, c, u, r, len, open, l, h);
    return clamp_ranges(work, l, h, lo, hi);
}

bool work_cut_index_box_swept(const WorkModel* work, const double c[3], const double u[3],
                              double r, double len, bool open, const double move[3],
                              int32_t lo[3], int32_t hi[3])
{
    int64_t l[3], h[3];
    index_ranges(work, c, u, r, len, open, l, h);
    if (moves(move)) {
        // The solid swept between the two poses lies in the box that holds both.
        const double c0[3] = {c[0] - move[0], c[1] - move[1], c[2] - move[2]};
        int64_t l0[3], h0[3];
        index_ranges(work, c0, u, r, len, open, l0, h0);
        join_ranges(l, h, l0, h0);
    }
    return clamp_ranges(work, l, h, lo, hi);
}

void work_cut_to_view_order(const double p[3], int32_t v, double out[3])
{
    const DexelView& view = g_dexel_views[v];
    out[0] = p[view.axis_a];
    out[1] = p[view.axis_b];
    out[2] = p[view.line_axis];
}

void work_cut_set_view_box(DexelView* view, const int32_t lo[3], const int32_t hi[3])
{
    view->box_a_lo = lo[view->axis_a];
    view->box_a_hi = hi[view->axis_a];
    view->box_b_lo = lo[view->axis_b];
    view->box_b_hi = hi[view->axis_b];
    view->removed_volume = 0.0;
    view->removed_ends = 0;
}

void work_cut_set_view_boxes(const int32_t lo[3], const int32_t hi[3])
{
    for (DexelView& view : g_dexel_views)
        work_cut_set_view_box(&view, lo, hi);
}

namespace {

// A point and a vector of the caller's frame in the work's own frame.
void to_local(const WorkModel* work, const double tip[3], const double axis[3], double t[3],
              double u[3])
{
    for (int k = 0; k < 3; k++) {
        t[k] = tip[k];
        u[k] = axis[k];
    }
    if (work->placed) {
        work_point_to_local(work, t);
        geom_mat3_mul_vec(work->inv_orient, axis, u);
    }
}

// The last pose cut in a run: where the next step's sweep begins it has taken its material.
// Kept only while a run cuts, when nothing but cutting changes the work.
bool g_tracking = false;
struct LastCut {
    bool valid;
    const WorkModel* work;
    int32_t slot;
    int32_t tool;
    ToolState shape;
    double tip[3], axis[3];
};
LastCut g_last_cut;

bool same_shape(const ToolState& a, const ToolState& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether the pose left at `from` (work frame) is the last pose this tool cut in this work.
// Whether the pose at tip `from` on axis `axis` (the work's own frame, the axis snapped) is the
// last pose this tool cut in this work.
bool was_cut(const WorkModel* work, const double from[3], const double axis[3])
{
    const LastCut& l = g_last_cut;
    return l.valid && l.work == work && l.slot == work->cur_slot && l.tool == g_cur_tool_no &&
           same_shape(l.shape, g_cur_tool_state) && std::memcmp(l.tip, from, sizeof l.tip) == 0 &&
           std::memcmp(l.axis, axis, sizeof l.axis) == 0;
}

// The same for the pose left by a step that keeps the cut's axis.
bool left_was_cut(const WorkModel* work, const double from[3])
{
    return was_cut(work, from, g_cut_axis);
}

void remember_cut(const WorkModel* work)
{
    LastCut& l = g_last_cut;
    l.valid = g_tracking;
    l.work = work;
    l.slot = work->cur_slot;
    l.tool = g_cur_tool_no;
    l.shape = g_cur_tool_state;
    std::memcpy(l.tip, g_cut_tip, sizeof l.tip);
    std::memcpy(l.axis, g_cut_axis, sizeof l.axis);
}

// An arc step in the work's own frame (work_cut_arc_applies has found it one): the grid axis it
// turns about and its centre.
struct LocalArc {
    int32_t axis;
    double centre[3];
};

// The unit direction from the centre to p in the arc's plane, in the order of the view axes
// other than the arc's; its length into *rho.
void arc_direction(const LocalArc& a, const DexelView& view, int32_t ax, const double p[3],
                   double e[2], double* rho)
{
    double q[3];
    for (int k = 0; k < 3; k++)
        q[k] = p[k] - a.centre[k];
    double vq[3];
    vq[0] = q[view.axis_a];
    vq[1] = q[view.axis_b];
    vq[2] = q[view.line_axis];
    const int32_t i0 = ax == 0 ? 1 : 0, i1 = ax == 2 ? 1 : 2;
    *rho = std::hypot(vq[i0], vq[i1]);
    e[0] = vq[i0] / *rho;
    e[1] = vq[i1] / *rho;
}

// The view's DexelArc for the step from the tip `from` (work frame) to g_cut_tip.
void arc_view(const LocalArc& a, const double* from, int32_t v, DexelView* view)
{
    DexelArc& d = view->arc;
    const int32_t ax = view->axis_a == a.axis ? 0 : view->axis_b == a.axis ? 1 : 2;
    d.axis = ax;
    work_cut_to_view_order(a.centre, v, d.c);
    double rho0;
    arc_direction(a, *view, ax, from, d.e_left, &rho0);
    arc_direction(a, *view, ax, g_cut_tip, d.e_pose, &d.rho);
    const double c = std::clamp(d.e_left[0] * d.e_pose[0] + d.e_left[1] * d.e_pose[1], -1.0, 1.0);
    d.pad = d.rho * (1.0 - std::sqrt(0.5 * (1.0 + c))) + 1e-9 * (1.0 + d.rho);
    view->sweep = SWEEP_ARC;
}

// Cut state of the pose: frame, plane, reach and section points, copied into the views, and
// the move from the pose the step leaves, whose tip `from` is given in the work's own frame
// (null: the pose alone). The holder passes sweep across every view; the cutter where its
// recipe can (work/cut_job.h). An axis all but along the grid's is snapped onto it, unless
// `snap` is false (a sub-step's own axis, which the cut's bound follows).
void set_cut_state(WorkModel* work, const double tip[3], const double axis[3],
                   const double* from, const LocalArc* arc = nullptr, bool snap = true)
{
    to_local(work, tip, axis, g_cut_tip, g_cut_axis);
    if (snap)
        geom_snap_axis(g_cut_axis);
    const bool left_cut = from && left_was_cut(work, from);
    const double* t = g_cut_tip;
    const double* u = g_cut_axis;
    g_cut_plane[0] = u[0];
    g_cut_plane[1] = u[1];
    g_cut_plane[2] = u[2];
    g_cut_plane[3] = -(u[0] * t[0] + u[1] * t[1] + u[2] * t[2]);
    g_cut_axis_len = vec_length(u);
    const double flute = g_cur_tool.type == TOOL_TTHROW ? (double)g_cur_tool.disc_width
                                                        : (double)g_cur_tool.flute_length;
    g_cut_flute_reach = flute * g_cut_axis_len;
    g_cut_axis_len_sq = vec_dot(u, u);
    for (int k = 0; k < 3; k++)
        g_cut_move[k] = from ? g_cut_tip[k] - from[k] : 0.0;
    g_cut_flute_shift = vec_dot(u, g_cut_move);
    work_cut_set_section_points();
    for (int32_t v = 0; v < 3; v++) {
        DexelView& view = g_dexel_views[v];
        work_cut_to_view_order(g_cut_tip, v, view.p_tip);
        work_cut_to_view_order(g_cut_points[0], v, view.p_1);
        work_cut_to_view_order(g_cut_points[1], v, view.p_2);
        work_cut_to_view_order(g_cut_points[2], v, view.p_3);
        work_cut_to_view_order(g_cut_points[3], v, view.p_4);
        work_cut_to_view_order(g_cut_points[4], v, view.p_5);
        work_cut_to_view_order(g_cut_axis, v, view.axis_v);
        work_cut_to_view_order(g_cut_move, v, view.sweep_d);
        view.sweep = sweep_mode_of(view.sweep_d);
        view.sweep_left_cut = left_cut;
        view.arc = DexelArc{};
        if (arc)
            arc_view(*arc, from, v, &view);
    }
}

double cutter_radius()
{
    const ToolDef& t = g_cur_tool;
    if (t.type == TOOL_STL) {
        const ToolModel& m = g_tool_model;
        return std::max(m.box_max[0] - m.box_min[0], m.box_max[1] - m.box_min[1]);
    }
    if (t.type == TOOL_TTHROW && t.upper_diameter > t.diameter)
        return (double)t.upper_diameter / 2.0;
    return g_cur_tool_radius;
}

// The cutter's box: around P1 (the tip for a concave corner), open up the axis. A cutter whose
// corner centre lies more than R above the tip reaches below P1's box: the tip's box is added.
// A swept cut takes the boxes at both of its poses.
bool cutter_box(const WorkModel* work, double R, int32_t lo[3], int32_t hi[3])
{
    const bool concave = g_cur_tool.corner_radius < 0.0f;
    const double* c = concave ? g_cut_tip : g_cut_points[0];
    const double L = (double)g_cur_tool_length.value[0];
    const bool hit = work_cut_index_box_swept(work, c, g_cut_axis, R, L, true, g_cut_move, lo, hi);
    if (concave || !(std::fabs(g_cur_tool_state.corner_centre_z) > R))
        return hit;
    int32_t tlo[3], thi[3];
    if (!work_cut_index_box_swept(work, g_cut_tip, g_cut_axis, R, L, true, g_cut_move, tlo, thi))
        return hit;
    if (!hit) {
        std::copy(tlo, tlo + 3, lo);
        std::copy(thi, thi + 3, hi);
        return true;
    }
    for (int k = 0; k < 3; k++) {
        lo[k] = std::min(lo[k], tlo[k]);
        hi[k] = std::max(hi[k], thi[k]);
    }
    return true;
}

void mark_process_cut()
{
    if (g_process_index >= 0 && g_process_index < NC_PROCESS_MAX)
        g_process_cut[g_process_index] = 1;
}

void cut_with_stl()
{
    // The sweep of an imported tool whose orientation the step keeps (work_cut_swept).
    work_cut_by_polytool(moves(g_cut_move) ? g_cut_move : nullptr);
    const DexelView* v = g_dexel_views;
    const bool any = v[0].removed_volume > 0.0 || v[1].removed_volume > 0.0 ||
                     v[2].removed_volume > 0.0;
    if (any) {
        g_chk_cut_done = 1;
        mark_process_cut();
    } else if (g_chk_cut_done == 1) {
        mark_process_cut();
    }
}

bool cutting_on(const WorkModel* work)
{
    return g_cut_on && g_work_defined && g_work_ignore <= 0 && g_cur_tool.defined && work &&
           work->nx != 0;
}

// The cut state and view boxes of the pose; false when the cutter cannot reach the grid (the
// views then report nothing).
bool set_up_pose(WorkModel* work, const double tip[3], const double axis[3], const double* from,
                 const LocalArc* arc = nullptr, bool snap = true)
{
    set_cut_state(work, tip, axis, from, arc, snap);
    const double R = cutter_radius();
    g_cut_radius = R;
    int32_t lo[3], hi[3];
    // An arc bulges beyond the chord between its poses by its sagitta.
    if (!cutter_box(work, R + (arc ? g_dexel_views[0].arc.pad : 0.0), lo, hi)) {
        // The views report this step, not the last one that reached the grid.
        for (DexelView& view : g_dexel_views) {
            view.removed_volume = 0.0;
            view.removed_ends = 0;
        }
        return false;
    }
    work_cut_set_view_boxes(lo, hi);
    g_cut_radius_sq = R * R;
    return true;
}

void step_volume(const DexelView* v, double* volume, int32_t* done)
{
    work_step_volume_estimate(v[0].removed_volume, v[0].removed_ends, v[1].removed_volume,
                              v[1].removed_ends, v[2].removed_volume, v[2].removed_ends, volume);
    if (v[0].removed_volume > 0.0 || v[1].removed_volume > 0.0 || v[2].removed_volume > 0.0)
        *done = 1;
}

// One cut: the pose, swept from the tip `from` (the work's own frame) where the views take it.
// The cutter's outline for where a cut that keeps its points met them (work/cut_touch.h).
void touch_outline()
{
    if (!work_touch_sink())
        return;
    ToolOutline o;
    work_tool_outline(g_dexel_views[0], g_cut_radius, &o);
    work_touch_outline(o);
}

void cut_once(WorkModel* work, const double tip[3], const double axis[3], const double* from,
              bool snap = true)
{
    if (set_up_pose(work, tip, axis, from, nullptr, snap)) {
        touch_outline();
        DexelView* v = g_dexel_views;
        if (g_cur_tool.type != TOOL_STL) {
            PoseCut pose;
            dexel_cut_capture(&pose);
            dexel_cut_poses(&pose, 1, dexel_cut_team());
            for (int i = 0; i < 3; i++)
                v[i] = pose.views[i];
            step_volume(v, &g_step_volume, &g_chk_cut_done);
            if (pose.deep)
                g_chk_cut_deep = 1;
        } else {
            cut_with_stl();
        }
    }
    remember_cut(work);
    work_cut_holder_passes();
}

// How far the sub-steps of a step may leave material inside the tool's true sweep, or take it
// beyond (mm).
constexpr double SUB_STEP_TOLERANCE = 0.0005;

// How far up its axis from the tip a tool at tip t on axis u (work frame) may meet the work: to
// where the axis leaves the work's grid widened by the tool's radius r, at most `reach`; -1 when
// the axis never comes within r of the grid.
double reach_in_grid(const WorkModel* work, const double t[3], const double u[3], double r,
                     double reach)
{
    const int32_t n[3] = {work->nx, work->ny, work->nz};
    double h0 = 0.0, h1 = reach;
    for (int k = 0; k < 3; k++) {
        const double lo = work->grid_min[k] - r;
        const double hi = work->grid_min[k] + (n[k] - 1) * work->pitch + r;
        if (u[k] == 0.0) {
            if (t[k] < lo || t[k] > hi)
                return -1.0;
            continue;
        }
        double a = (lo - t[k]) / u[k], b = (hi - t[k]) / u[k];
        if (a > b)
            std::swap(a, b);
        h0 = std::max(h0, a);
        h1 = std::min(h1, b);
    }
    return h0 <= h1 ? h1 : -1.0;
}

// Sub-steps the step needs, for the move of the tip and the turn of the axis (work frame, tips
// t0 and t1, unit axes u0 and u1): the turn moves a point at height h and radius r about the axis
// by up to |u1 - u0| (h + r).
// - No point of the tool and its holder crosses more than the work pitch between two of them.
// - A convex recipe is swept on the axis of each sub-step's pose along the move of a pivot on
//   the axis, over the stretch of the step nearer that pose than any other (cut_in_sub_steps).
//   The true tool anywhere on that stretch is the swept one turned about the pivot by at most
//   half a sub-step's turn: each point, at a distance d from the pivot, lies within that turn
//   times d of where it truly stands, on either side of the true sweep; and the pivot's chord
//   sags from its path by p a^2 / 8 for a turn of a. Kept within SUB_STEP_TOLERANCE for every
//   point that can lie in the work's grid, the pivot halfway up what of the axis can (into
//   *pivot).
// - A recipe of more than convex parts is cut at the sub-steps' poses, swept only along the
//   lines of the move from the pose before on the pose's own axis, so a point strays by up to
//   t (|h - pivot| + r) for a turn t between two of them; a side of radius r (the cutter's)
//   keeps crests of c^2 / (8 r) between poses c apart, and a turn (h t)^2 / (8 r) for a turn t
//   at height h, kept within SUB_STEP_TOLERANCE for the cutter and every step of its holder.
// Points higher up the axis than `top` (work/cut_reach.h) cannot meet material: no bound needs
// them. A step that would need more than SUB_STEPS_MOST is cut in that many: a half turn of a
// long tool in one step.

// The sub-steps n that keep stray / n + sag / n^2 within SUB_STEP_TOLERANCE.
double pieces(double stray, double sag)
{
    return std::ceil((stray + std::sqrt(stray * stray + 4.0 * SUB_STEP_TOLERANCE * sag)) /
                     (2.0 * SUB_STEP_TOLERANCE));
}

int32_t sub_steps(const WorkModel* work, const double t0[3], const double t1[3],
                  const double u0[3], const double u1[3], bool tip_moves, double top,
                  double* pivot)
{
    const double move[3] = {t1[0] - t0[0], t1[1] - t0[1], t1[2] - t0[2]};
    const ToolState& st = g_cur_tool_state;
    const double length = std::max({(double)g_cur_tool_length.value[0],
                                    (double)g_cur_tool.flute_length, 0.0});
    const double cutter = std::max(cutter_radius(), 0.0);
    const double d[3] = {u1[0] - u0[0], u1[1] - u0[1], u1[2] - u0[2]};
    const double turn = vec_length(d);
    const double angle = 2.0 * std::asin(std::min(1.0, turn / 2.0));
    double reach = length, radius = cutter;
    for (int i = 0; i < 12; i++) {
        reach = std::max(reach, st.stack_z[i]);
        radius = std::max(radius, st.stack_r[i]);
    }
    double span = turn * (std::min(reach, top) + radius);
    // The arbor removes material only when its passes cut; the tool's body runs on up its axis.
    const double far = g_check_switches.arbor_check_mode >= 2 ? radius
                                                               : std::max(cutter, st.stack_r[0]);
    const double in_grid = std::min(std::max(reach_in_grid(work, t0, u0, far, SHANK_REACH),
                                             reach_in_grid(work, t1, u1, far, SHANK_REACH)),
                                    top);
    // A ball on its open shank, nothing wider cutting above it, is the balls of its radius
    // centred up its axis from the ball's centre: turned about the pivot, each stays within its
    // centre's move of where it stood, and only centres up to where the axis can meet material
    // count. The pivot halfway between those centres, or halfway up what of the axis can.
    const bool balls = !tip_moves && g_cur_tool.type == TOOL_BALL && dexel_upper_is_shank() &&
                       !st.has_neck && far <= cutter;
    const double centres = std::max(cutter, in_grid);
    *pivot = balls ? (cutter + centres) / 2.0 : std::max(in_grid, 0.0) / 2.0;
    const double p = *pivot;
    double n = 1.0;
    if (tip_moves) {
        // The pivot's path sags from the chord the poses follow by p a^2 / 8 for a turn of a.
        const double sag = p * angle * angle / 8.0;
        // The crests of a turn at height h (from the tip; the pivot lies no farther from any
        // point below it than h or the pivot's own height) on a side of radius r, with the sag.
        auto crests = [&](double h, double r) {
            const double lever = std::max(h, p);
            return std::ceil(std::sqrt((lever * lever * turn * turn /
                                            (8.0 * std::max(r, work->pitch)) +
                                        sag) /
                                       SUB_STEP_TOLERANCE));
        };
        n = crests(std::min(length + cutter, top), cutter);
        for (int i = 0; i < 12; i++)
            if (st.stack_z[i] > 0.0)
                n = std::max(n, crests(std::min(st.stack_z[i] + st.stack_r[i], top), st.stack_r[i]));
        if (in_grid >= 0.0)
            n = std::max(n, pieces(turn * (std::max(p, in_grid - p) + far), sag));
    } else if (in_grid >= 0.0) {
        // The axis turns fastest halfway, at 2 tan(a / 2) over the step; a sub-step's pose stands
        // within half of its share of that from the stretch it is swept over. A turn all but
        // about takes the most sub-steps there are.
        const double speed = angle < 3.0 ? 2.0 * std::tan(angle / 2.0) : 1e9;
        const double lever = balls ? (centres - cutter) / 2.0
                                   : std::hypot(std::max(p, in_grid - p), far);
        n = pieces(speed * lever / 2.0, p * speed * speed / 8.0);
    }
    if (tip_moves) {
        span += vec_length(move);
        const double side = std::max((double)g_cur_tool.diameter / 2.0, SUB_STEP_TOLERANCE);
        n = std::max(n, std::ceil(vec_length(move) / std::sqrt(8.0 * side * SUB_STEP_TOLERANCE)));
    }
    n = std::max(n, std::ceil(span / work->pitch));
    return std::isnan(n) ? 1 : (int32_t)std::clamp(n, 1.0, (double)SUB_STEPS_MOST);
}

// How far up its axis the tool can meet material through a turn from (t0, u0) to (t1, u1), the
// work's own frame, unit axes; -1 when nowhere. Every part of the tool and its holder counts, whether it cuts
// or is only checked.
double turn_reach(const WorkModel* work, const double t0[3], const double t1[3],
                  const double u0[3], const double u1[3])
{
    const ToolState& st = g_cur_tool_state;
    const double cutter = std::max(cutter_radius(), 0.0);
    // The cutter up to its flutes (or the tool's length, if set shorter), then the body, then the
    // holder's steps; a cutter set shorter than its flutes may reach past the body: its radius
    // counts all the way up.
    TurnProfile tool{};
    const double flute = std::max((double)g_cur_tool.flute_length, 0.0);
    const double body = st.stack_z[0] > 0.0 ? std::min(flute, st.stack_z[0]) : flute;
    tool.height[0] = body;
    tool.radius[0] = cutter;
    tool.height[1] = std::max(body, st.stack_z[0]);
    tool.radius[1] = std::max({cutter, st.body_r, st.neck_r, st.stack_r[0]});
    tool.count = 2;
    for (int i = 0; i + 1 < 12 && st.stack_z[i + 1] > st.stack_z[i]; i++) {
        tool.height[tool.count] = st.stack_z[i + 1];
        tool.radius[tool.count] = std::max(cutter, st.stack_r[i + 1]);
        tool.count++;
    }
    const double d[3] = {u1[0] - u0[0], u1[1] - u0[1], u1[2] - u0[2]};
    return work_turn_material_reach(work, t0, u0, t1, u1, tool, vec_length(d));
}

// The recorded sweeps of a step's sub-steps and their poses, kept for the next step.
std::vector<PoseCut> g_sub_step_poses;
std::vector<PoseStep> g_sub_step_steps;

// The n sub-steps of a step, the tip's path swept exactly. A convex recipe is swept on the axis
// of each of the n + 1 poses they join, along the chord of the point `pivot` up the axis over
// the stretch nearest that pose: the true tool there is that one turned about the pivot by half
// a sub-step's turn at most. A recipe of more than convex parts is cut at the sub-steps' poses.
void cut_in_sub_steps(WorkModel* work, const CutFrom& from, const double tip[3],
                      const double axis[3], int32_t n, double pivot)
{
    double volume = 0.0;
    int32_t done = g_chk_cut_done;
    const bool both = sweep_tool_exact();
    // The sweeps of a step are cut in one job where nothing but the cutter's lines is asked of
    // them: in order, as one after the other would take them, without the team meeting between.
    // Holder passes that only measure run where the holder may meet the work (work/holder_probe.h).
    const bool holder = work_cut_holder_passes_run();
    const bool batch = both && !g_cut_deep_check && !work_touch_sink() && dexel_cut_batchable() &&
                       (!holder || work_holder_passes_measure_only());
    std::vector<PoseCut>& poses = g_sub_step_poses;
    std::vector<PoseStep>& steps = g_sub_step_steps;
    poses.clear();
    steps.clear();
    // Sweeps on the axis u from the tip `left` (the caller's frame; local: from_local) to t.
    // The sub-steps' own axes are cut as they are: snapped onto the grid's axis about the tip,
    // a tool turning away from it would leave the bound's path by up to its length times the
    // snap. The step's own poses are cut as every pose is.
    auto snaps = [&](const double u[3]) {
        return !both || std::memcmp(u, from.axis, sizeof from.axis) == 0 ||
               std::memcmp(u, axis, sizeof from.axis) == 0;
    };
    auto add = [&](const double t[3], const double u[3], const double left[3],
                   const double* from_local) {
        const bool snap = snaps(u);
        if (batch) {
            // The holder probe and passes take the sweep as a step.
            if (holder) {
                CutFrom f{};
                std::copy(left, left + 3, f.tip);
                std::copy(u, u + 3, f.axis);
                steps.push_back(work_cut_pose_step(f, t, u));
            }
            poses.emplace_back();
            const bool hit = set_up_pose(work, t, u, from_local, nullptr, snap);
            dexel_cut_capture(&poses.back());
            // A pose that cuts nothing has an empty box and nothing removed in every view.
            if (!hit)
                for (DexelView& view : poses.back().views) {
                    view.box_a_hi = view.box_a_lo - 1;
                    view.removed_volume = 0.0;
                    view.removed_ends = 0;
                }
            remember_cut(work);
            return;
        }
        g_step_volume = 0.0;
        g_chk_cut_done = 0;
        cut_once(work, t, u, from_local, snap);
        volume += g_step_volume;
        done = done || g_chk_cut_done;
    };
    // The axis at the step's fraction f: the blend of its ends, with the ends as they are.
    auto axis_at = [&](double f, double u[3]) {
        for (int k = 0; k < 3; k++)
            u[k] = f == 1.0 ? axis[k] : from.axis[k] + (axis[k] - from.axis[k]) * f;
        const double len = vec_length(u);
        if (f > 0.0 && f < 1.0 && len > 0.0)
            for (int k = 0; k < 3; k++)
                u[k] /= len;
    };
    if (both) {
        // Sub-step k's pose, at k / n, swept on its axis along the pivot's chord over the stretch
        // of the step nearer it than any other pose; the first starts at the pose left and the
        // last ends at the step's pose.
        auto pivot_at = [&](double f, double q[3]) {
            double u[3];
            axis_at(f, u);
            for (int k = 0; k < 3; k++)
                q[k] = from.tip[k] + (tip[k] - from.tip[k]) * f + pivot * u[k];
        };
        // The pivot where the stretch begins: where the one before ended.
        double a[3];
        pivot_at(0.0, a);
        for (int32_t i = 0; i <= n; i++) {
            double u[3], b[3], left[3], end[3];
            axis_at((double)i / n, u);
            pivot_at(std::min(1.0, (i + 0.5) / n), b);
            for (int k = 0; k < 3; k++) {
                left[k] = i == 0 ? from.tip[k] : a[k] - pivot * u[k];
                end[k] = i == n ? tip[k] : b[k] - pivot * u[k];
            }
            double lp[3], pu[3];
            to_local(work, left, u, lp, pu);
            add(end, u, left, lp);
            std::copy(b, b + 3, a);
        }
    } else {
        // The pose left, on its own axis, unless the cut before took it.
        double t0[3], u0[3];
        to_local(work, from.tip, from.axis, t0, u0);
        geom_snap_axis(u0);
        if (!was_cut(work, t0, u0))
            add(from.tip, from.axis, from.tip, nullptr);
        double prev[3] = {from.tip[0], from.tip[1], from.tip[2]};
        for (int32_t i = 1; i <= n; i++) {
            double t[3], u[3];
            for (int k = 0; k < 3; k++)
                t[k] = i == n ? tip[k] : from.tip[k] + (tip[k] - from.tip[k]) * i / n;
            axis_at((double)i / n, u);
            double lp[3], pu[3];
            to_local(work, prev, u, lp, pu);
            add(t, u, prev, lp);
            std::copy(t, t + 3, prev);
        }
    }
    // The recorded sweeps in order: together up to the first whose holder may meet the work,
    // that one alone with its holder passes.
    const int32_t count = (int32_t)poses.size();
    for (int32_t i = 0; i < count;) {
        const int32_t first = holder ? i + work_holder_first_meeting(work, &steps[i], count - i)
                                     : count;
        const int32_t end = std::max(first, i + 1);
        dexel_cut_poses(&poses[i], end - i, dexel_cut_team());
        for (int32_t q = i; q < end; q++) {
            double v = 0.0;
            step_volume(poses[q].views, &v, &done);
            volume += v;
        }
        for (int k = 0; k < 3; k++)
            g_dexel_views[k] = poses[end - 1].views[k];
        if (first < end) {
            g_step_volume = 0.0;
            g_chk_cut_done = 0;
            const PoseStep& at = steps[first];
            double left[3], unused[3];
            to_local(work, at.from.tip, at.from.axis, left, unused);
            set_up_pose(work, at.tip, at.axis, left, nullptr, snaps(at.axis));
            work_cut_holder_passes();
            volume += g_step_volume;
            done = done || g_chk_cut_done;
        }
        i = end;
    }
    g_step_volume = volume;
    g_chk_cut_done = done;
}

// An imported tool placed by machine positions: a step that turns it is cut at sub-steps of
// the machine's own path, each at its pose.
void cut_stl_turning(WorkModel* work, const CutFrom& from)
{
    // The cutter leaves the step volume of an imported tool as it was; the holder passes add.
    double volume = g_step_volume;
    int32_t done = g_chk_cut_done;
    double end[5];
    for (int k = 0; k < 5; k++)
        end[k] = g_mach_pos[k];
    double t0[3], u0[3], t1[3], u1[3];
    kin_tool_pose(from.mach, t0, u0);
    kin_tool_pose(end, t1, u1);
    double lt0[3], lu0[3], lt1[3], lu1[3];
    to_local(work, t0, u0, lt0, lu0);
    to_local(work, t1, u1, lt1, lu1);
    double pivot = 0.0;
    // The machine's own path bends away from the blend of its end poses: no reach is known.
    const int32_t n = sub_steps(work, lt0, lt1, lu0, lu1, true, HUGE_VAL, &pivot);
    for (int32_t i = 1; i <= n; i++) {
        for (int k = 0; k < 5; k++)
            g_mach_pos[k] = i == n ? end[k] : from.mach[k] + (end[k] - from.mach[k]) * i / n;
        double t[3], u[3];
        kin_tool_pose(g_mach_pos, t, u);
        g_step_volume = 0.0;
        g_chk_cut_done = 0;
        cut_once(work, t, u, nullptr);
        volume += g_step_volume;
        done = done || g_chk_cut_done;
    }
    g_step_volume = volume;
    g_chk_cut_done = done;
}

} // namespace

void work_cut_at_pose(WorkModel* work, const double tip[3], const double axis[3])
{
    work_cut_swept(work, nullptr, tip, axis);
}

namespace {

void cut_swept(WorkModel* work, const CutFrom* from, const double tip[3], const double axis[3])
{
    if (!from) {
        cut_once(work, tip, axis, nullptr);
        return;
    }
    double t0[3], u0[3], t1[3], u1[3];
    to_local(work, from->tip, from->axis, t0, u0);
    to_local(work, tip, axis, t1, u1);
    const double move[3] = {t1[0] - t0[0], t1[1] - t0[1], t1[2] - t0[2]};
    if (g_cur_tool.type == TOOL_STL) {
        if (from->mach[3] != g_mach_pos[3] || from->mach[4] != g_mach_pos[4])
            cut_stl_turning(work, *from);
        else
            cut_once(work, tip, axis, t0);
        return;
    }
    const bool turns = u0[0] != u1[0] || u0[1] != u1[1] || u0[2] != u1[2];
    const bool exact = sweep_tool_exact();
    if (!turns && (exact || !moves(move))) {
        cut_once(work, tip, axis, t0);
        return;
    }
    // A turn, or a recipe whose sweep across the lines is not exact: sub-steps; the lines
    // along each sub-step's move are still swept exactly. The sub-steps take the material in
    // slices, each thinner than the crash depth: where a rapid's depth counts, the pose the step
    // ends at is cut alone first, into the material as the step found it.
    const double top = turns ? turn_reach(work, t0, t1, u0, u1) : HUGE_VAL;
    if (top < 0.0) {
        // Nothing the turn sweeps comes near material: the pose it ends at stands for it.
        cut_once(work, tip, axis, nullptr);
        return;
    }
    double ahead = 0.0;
    if (turns && g_cut_deep_check) {
        g_step_volume = 0.0;
        cut_once(work, tip, axis, nullptr);
        ahead = g_step_volume;
    }
    double pivot = 0.0;
    const int32_t n = sub_steps(work, t0, t1, u0, u1, !exact, top, &pivot);
    cut_in_sub_steps(work, *from, tip, axis, n, pivot);
    g_step_volume += ahead;
}

} // namespace

namespace {

// The poses a step leaves and reaches in the work's own frame, their axes snapped as the cut
// snaps them.
void local_step(const WorkModel* work, const CutFrom& from, const double tip[3],
                const double axis[3], double t0[3], double u0[3], double t1[3], double u1[3])
{
    to_local(work, from.tip, from.axis, t0, u0);
    to_local(work, tip, axis, t1, u1);
    geom_snap_axis(u0);
    geom_snap_axis(u1);
}

// The grid axis a snapped unit vector runs along, -1 for none.
int32_t grid_axis(const double v[3])
{
    for (int32_t i = 0; i < 3; i++)
        if (std::fabs(v[i]) == 1.0)
            return i;
    return -1;
}

// Whether a step from `from` to (tip, axis) on the arc is one the cut sweeps along the arc
// itself: the tool of convex parts, its axis kept and along the arc's, which runs along a grid
// axis of the work; the step in one plane across it, at one distance from its centre, turning
// by no more than a right angle; no deep removal to tell. The arc in the work's frame in *out.
bool local_arc(const WorkModel* work, const CutFrom& from, const CutArc& arc, const double tip[3],
               const double axis[3], LocalArc* out)
{
    if (g_cur_tool.type == TOOL_STL || !sweep_tool_exact() || g_cut_deep_check)
        return false;
    double t0[3], u0[3], t1[3], u1[3], c[3], n[3];
    local_step(work, from, tip, axis, t0, u0, t1, u1);
    to_local(work, arc.centre, arc.axis, c, n);
    geom_snap_axis(n);
    const int32_t k = grid_axis(n);
    if (k < 0 || u0[0] != u1[0] || u0[1] != u1[1] || u0[2] != u1[2] || std::fabs(u1[k]) != 1.0)
        return false;
    double r0 = 0.0, r1 = 0.0, dot = 0.0;
    for (int i = 0; i < 3; i++) {
        if (i == k)
            continue;
        r0 += (t0[i] - c[i]) * (t0[i] - c[i]);
        r1 += (t1[i] - c[i]) * (t1[i] - c[i]);
        dot += (t0[i] - c[i]) * (t1[i] - c[i]);
    }
    r0 = std::sqrt(r0);
    r1 = std::sqrt(r1);
    const double tol = 1e-9 * (1.0 + r1);
    if (!(r1 > 1e-6) || !(std::fabs(r0 - r1) <= tol) || !(dot >= 0.0) ||
        !(std::fabs(t0[k] - t1[k]) <= 1e-9 * (1.0 + std::fabs(t1[k]))))
        return false;
    out->axis = k;
    std::copy(c, c + 3, out->centre);
    return true;
}

// The cutter swept along the arc, then the holder passes along the poses on it.
void cut_arc(WorkModel* work, const CutFrom& from, const CutFrom* via, int32_t n,
             const LocalArc& arc, const double tip[3], const double axis[3])
{
    double t0[3], u0[3];
    to_local(work, from.tip, from.axis, t0, u0);
    if (set_up_pose(work, tip, axis, t0, &arc)) {
        touch_outline();
        PoseCut pose;
        dexel_cut_capture(&pose);
        dexel_cut_poses(&pose, 1, dexel_cut_team());
        DexelView* v = g_dexel_views;
        for (int i = 0; i < 3; i++)
            v[i] = pose.views[i];
        step_volume(v, &g_step_volume, &g_chk_cut_done);
    }
    remember_cut(work);
    if (!work_cut_holder_passes_run())
        return;
    // The holder's parts are swept straight between the poses the caller gives on the arc.
    for (int32_t i = 0; i <= n; i++) {
        const CutFrom& a = i == 0 ? from : via[i - 1];
        double lt[3], lu[3];
        to_local(work, a.tip, a.axis, lt, lu);
        set_up_pose(work, i < n ? via[i].tip : tip, i < n ? via[i].axis : axis, lt);
        work_cut_holder_passes();
    }
}

} // namespace

bool work_cut_arc_applies(const WorkModel* work, const CutFrom& from, const CutArc& arc,
                          const double tip[3], const double axis[3])
{
    LocalArc a;
    return local_arc(work, from, arc, tip, axis, &a);
}

void work_cut_path(WorkModel* work, const CutFrom& from, const CutFrom* via, int32_t n,
                   const CutArc* arc, const double tip[3], const double axis[3])
{
    LocalArc a;
    if (arc && cutting_on(work)) {
        dexel_setup_views(work);
        if (local_arc(work, from, *arc, tip, axis, &a)) {
            double t[3], u[3], t0[3], u0[3];
            to_local(work, tip, axis, t, u);
            to_local(work, from.tip, from.axis, t0, u0);
            geom_snap_axis(u);
            // Where the tool met a point is taken along the arc's chord.
            const double chord[3] = {t[0] - t0[0], t[1] - t0[1], t[2] - t0[2]};
            work_touch_frame_begin(t, u, chord);
            cut_arc(work, from, via, n, a, tip, axis);
            work_touch_frame_end();
            return;
        }
    }
    if (n <= 0) {
        work_cut_swept(work, &from, tip, axis);
        return;
    }
    double volume = 0.0;
    int32_t done = 0;
    double end[5];
    std::copy(g_mach_pos, g_mach_pos + 5, end);
    for (int32_t i = 0; i <= n; i++) {
        const CutFrom& a = i == 0 ? from : via[i - 1];
        if (i < n)
            std::copy(via[i].mach, via[i].mach + 5, g_mach_pos);
        else
            std::copy(end, end + 5, g_mach_pos);
        g_step_volume = 0.0;
        g_chk_cut_done = 0;
        work_cut_swept(work, &a, i < n ? via[i].tip : tip, i < n ? via[i].axis : axis);
        volume += g_step_volume;
        done = done || g_chk_cut_done;
    }
    g_step_volume = volume;
    g_chk_cut_done = done;
}

void work_cut_swept(WorkModel* work, const CutFrom* from, const double tip[3],
                    const double axis[3])
{
    if (!cutting_on(work))
        return;
    // The views point into the work's current slot: bind them to this work every time.
    dexel_setup_views(work);
    // Sub-steps and the pose left are measured from the step's own pose, as the cut takes it.
    double t[3], u[3];
    to_local(work, tip, axis, t, u);
    geom_snap_axis(u);
    double move[3] = {0.0, 0.0, 0.0};
    if (from) {
        double t0[3], u0[3];
        to_local(work, from->tip, from->axis, t0, u0);
        for (int k = 0; k < 3; k++)
            move[k] = t[k] - t0[k];
    }
    work_touch_frame_begin(t, u, move);
    cut_swept(work, from, tip, axis);
    work_touch_frame_end();
}

bool work_cut_spin(WorkModel* work, const CutFrom& from, const double tip[3],
                   const double axis[3], const double centre[3], bool* holder_clear)
{
    if (!cutting_on(work) || g_cur_tool.type == TOOL_STL || !sweep_tool_exact() ||
        work_touch_sink())
        return false;
    dexel_setup_views(work);
    double t0[3], u0[3], t1[3], u1[3], c[3], w[3];
    local_step(work, from, tip, axis, t0, u0, t1, u1);
    to_local(work, centre, axis, c, w);
    const int32_t k = grid_axis(u1);
    if (k < 0 || std::memcmp(u0, u1, sizeof u0) != 0)
        return false;
    // The tips' heights along the axis and their offsets across it, which must lie on one line
    // through the axis.
    const double sign = u1[k];
    double q0[3], q1[3];
    for (int i = 0; i < 3; i++) {
        q0[i] = i == k ? 0.0 : t0[i] - c[i];
        q1[i] = i == k ? 0.0 : t1[i] - c[i];
    }
    const double l0 = vec_length(q0), l1 = vec_length(q1);
    double e[3] = {0.0, 0.0, 0.0};
    const double* far = l1 >= l0 ? q1 : q0;
    const double lf = std::max(l0, l1);
    if (lf > 0.0)
        for (int i = 0; i < 3; i++)
            e[i] = far[i] / lf;
    const double a0 = vec_dot(q0, e), a1 = vec_dot(q1, e);
    for (int i = 0; i < 3; i++)
        if (std::fabs(q0[i] - a0 * e[i]) > 1e-9 || std::fabs(q1[i] - a1 * e[i]) > 1e-9)
            return false;
    // Holder passes that only measure find nothing where every stage they test starts beyond
    // the grid's last line along the axis at both ends, whatever the angle.
    std::vector<HolderStage> stages;
    *holder_clear = work_holder_probe_stages(&stages);
    const int32_t lines[3] = {work->nx, work->ny, work->nz};
    const double last = sign > 0.0 ? work->grid_min[k] + (lines[k] - 1) * work->pitch
                                   : -work->grid_min[k];
    for (const HolderStage& s : stages)
        *holder_clear = *holder_clear && sign * t0[k] + s.start > last &&
                        sign * t1[k] + s.start > last;
    set_cut_state(work, tip, axis, t0);
    g_cut_radius = cutter_radius();
    g_cut_radius_sq = g_cut_radius * g_cut_radius;
    ToolOutline o;
    work_tool_outline(g_dexel_views[0], g_cut_radius, &o);
    SpinPlan plan;
    if (o.n == 0 || !work_spin_plan(o, a0, (t0[k] - c[k]) * sign, a1, (t1[k] - c[k]) * sign,
                                    &plan))
        return false;
    const bool deep = work_spin_cut(plan, k, sign, c, g_cut_deep_check);
    step_volume(g_dexel_views, &g_step_volume, &g_chk_cut_done);
    if (deep)
        g_chk_cut_deep = 1;
    // Every angle's pose was cut: none is the pose the next step leaves.
    g_last_cut.valid = false;
    return true;
}

PoseStep work_cut_pose_step(const CutFrom& from, const double tip[3], const double axis[3])
{
    PoseStep step{};
    std::copy(tip, tip + 3, step.tip);
    std::copy(axis, axis + 3, step.axis);
    step.swept = true;
    step.from = from;
    std::copy(g_cut_end_colours, g_cut_end_colours + 2, step.end_colours);
    std::copy(g_cut_end_ids, g_cut_end_ids + 2, step.end_ids);
    return step;
}

bool work_cut_batchable()
{
    return g_cur_tool.type != TOOL_STL && dexel_cut_batchable() &&
           (!work_cut_holder_passes_run() || work_holder_passes_measure_only());
}

void work_cut_local_pose(const WorkModel* work, const PoseStep& step, double tip[3],
                         double axis[3], double move[3])
{
    to_local(work, step.tip, step.axis, tip, axis);
    geom_snap_axis(axis);
    double from[3] = {tip[0], tip[1], tip[2]}, from_axis[3];
    if (step.swept)
        to_local(work, step.from.tip, step.from.axis, from, from_axis);
    for (int k = 0; k < 3; k++)
        move[k] = tip[k] - from[k];
}

void work_cut_holder_at(WorkModel* work, const PoseStep& step)
{
    if (!cutting_on(work))
        return;
    for (int e = 0; e < 2; e++) {
        g_cut_end_colours[e] = step.end_colours[e];
        g_cut_end_ids[e] = step.end_ids[e];
    }
    dexel_setup_views(work);
    double t0[3], u0[3];
    if (step.swept)
        to_local(work, step.from.tip, step.from.axis, t0, u0);
    set_up_pose(work, step.tip, step.axis, step.swept ? t0 : nullptr);
    work_cut_holder_passes();
}

bool work_cut_record(WorkModel* work, const PoseStep& step, PoseCut* pose)
{
    double t0[3], u0[3], t1[3], u1[3];
    if (step.swept) {
        to_local(work, step.from.tip, step.from.axis, t0, u0);
        to_local(work, step.tip, step.axis, t1, u1);
        if (u0[0] != u1[0] || u0[1] != u1[1] || u0[2] != u1[2])
            return false;
    }
    for (int e = 0; e < 2; e++) {
        g_cut_end_colours[e] = step.end_colours[e];
        g_cut_end_ids[e] = step.end_ids[e];
    }
    // The views point into the work's current slot: bind them to this work every time.
    dexel_setup_views(work);
    const bool on = cutting_on(work);
    LocalArc arc;
    const bool on_arc = on && step.swept && step.on_arc &&
                        local_arc(work, step.from, step.arc, step.tip, step.axis, &arc);
    const bool hit = on && set_up_pose(work, step.tip, step.axis, step.swept ? t0 : nullptr,
                                       on_arc ? &arc : nullptr);
    dexel_cut_capture(pose);
    // The poses of a batch are cut in order: the next step's pose left is cut before it.
    if (on)
        remember_cut(work);
    // A pose that cuts nothing has an empty box and nothing removed in every view.
    if (!hit) {
        for (DexelView& view : pose->views) {
            view.box_a_hi = view.box_a_lo - 1;
            view.removed_volume = 0.0;
            view.removed_ends = 0;
        }
    }
    return true;
}

void work_cut_recorded(PoseCut* poses, PoseStep* steps, int32_t count)
{
    if (count <= 0)
        return;
    dexel_cut_poses(poses, count, dexel_cut_team());
    for (int32_t i = 0; i < count; i++) {
        steps[i].step_volume = 0.0;
        steps[i].cut_done = 0;
        step_volume(poses[i].views, &steps[i].step_volume, &steps[i].cut_done);
    }
    for (int i = 0; i < 3; i++)
        g_dexel_views[i] = poses[count - 1].views[i];
}

void work_cut_track(bool run)
{
    g_tracking = run;
    g_last_cut.valid = false;
}
