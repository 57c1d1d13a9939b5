#include "work/cut_pose.h"

#include "defs/nc_modal.h"
#include "defs/tool_select.h"
#include "work/alarm_flags.h"
#include "work/cut_shank.h"
#include "work/cut_state.h"
#include "work/cut_touch.h"
#include "work/cut_stl.h"
#include "work/cut_job.h"
#include "work/dexel_cut_pool.h"
#include "work/sweep.h"
#include "kin/kin_pose.h"
#include "work/dexel_view.h"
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

void work_cut_set_view_boxes(const int32_t lo[3], const int32_t hi[3])
{
    for (DexelView& view : g_dexel_views) {
        view.box_a_lo = lo[view.axis_a];
        view.box_a_hi = hi[view.axis_a];
        view.box_b_lo = lo[view.axis_b];
        view.box_b_hi = hi[view.axis_b];
        view.removed_volume = 0.0;
        view.removed_ends = 0;
    }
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

// Cut state of the pose: frame, plane, reach and section points, copied into the views, and
// the move from the pose the step leaves, whose tip `from` is given in the work's own frame
// (null: the pose alone). The holder passes sweep across every view; the cutter where its
// recipe can (work/cut_job.h).
void set_cut_state(WorkModel* work, const double tip[3], const double axis[3],
                   const double* from)
{
    to_local(work, tip, axis, g_cut_tip, g_cut_axis);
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
bool set_up_pose(WorkModel* work, const double tip[3], const double axis[3], const double* from)
{
    set_cut_state(work, tip, axis, from);
    const double R = cutter_radius();
    g_cut_radius = R;
    int32_t lo[3], hi[3];
    if (!cutter_box(work, R, lo, hi)) {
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
void cut_once(WorkModel* work, const double tip[3], const double axis[3], const double* from)
{
    if (set_up_pose(work, tip, axis, from)) {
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

// Sub-steps the step needs so that no point of the tool crosses more than the work pitch
// between two of them, for the move of the tip and the turn of the axis (work frame, unit
// axes): the turn moves a point at height h and radius r about the axis by up to
// |u1 - u0| (h + r).
int32_t sub_steps(const WorkModel* work, const double move[3], const double u0[3],
                  const double u1[3], bool tip_moves)
{
    const ToolState& st = g_cur_tool_state;
    double reach = std::max({(double)g_cur_tool_length.value[0], (double)g_cur_tool.flute_length,
                             0.0});
    double radius = std::max(cutter_radius(), 0.0);
    for (int i = 0; i < 12; i++) {
        reach = std::max(reach, st.stack_z[i]);
        radius = std::max(radius, st.stack_r[i]);
    }
    const double turn[3] = {u1[0] - u0[0], u1[1] - u0[1], u1[2] - u0[2]};
    double span = vec_length(turn) * (reach + radius);
    if (tip_moves)
        span += vec_length(move);
    const double n = std::ceil(span / work->pitch);
    // A step that would take more than this is cut in this many, a bound the work pitch cannot
    // keep: a half turn of a long tool in one step.
    constexpr double MOST = 1024.0;
    return std::isfinite(n) ? (int32_t)std::clamp(n, 1.0, MOST) : 1;
}

// The sub-steps of a step, each swept from the one before along its own axis: the tip's path
// is swept exactly, only the turn between two sub-steps is left to their nearness.
void cut_in_sub_steps(WorkModel* work, const CutFrom& from, const double tip[3],
                      const double axis[3], int32_t n)
{
    double volume = 0.0;
    int32_t done = g_chk_cut_done;
    // The first sub-step leaves the pose on the axis it turns to: the pose left, on its own
    // axis, is cut first unless the cut before took it.
    double t0[3], u0[3];
    to_local(work, from.tip, from.axis, t0, u0);
    geom_snap_axis(u0);
    if (!was_cut(work, t0, u0)) {
        g_step_volume = 0.0;
        cut_once(work, from.tip, from.axis, nullptr);
        volume += g_step_volume;
        done = done || g_chk_cut_done;
    }
    double prev[3] = {from.tip[0], from.tip[1], from.tip[2]};
    for (int32_t i = 1; i <= n; i++) {
        const double f = (double)i / n;
        double t[3], u[3];
        for (int k = 0; k < 3; k++) {
            t[k] = i == n ? tip[k] : from.tip[k] + (tip[k] - from.tip[k]) * f;
            u[k] = i == n ? axis[k] : from.axis[k] + (axis[k] - from.axis[k]) * f;
        }
        if (i < n) {
            const double len = vec_length(u);
            if (len > 0.0)
                for (double& c : u)
                    c /= len;
        }
        double lp[3], pu[3];
        to_local(work, prev, u, lp, pu);
        g_step_volume = 0.0;
        g_chk_cut_done = 0;
        cut_once(work, t, u, lp);
        volume += g_step_volume;
        done = done || g_chk_cut_done;
        for (int k = 0; k < 3; k++)
            prev[k] = t[k];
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
    const double move[3] = {lt1[0] - lt0[0], lt1[1] - lt0[1], lt1[2] - lt0[2]};
    const int32_t n = sub_steps(work, move, lu0, lu1, true);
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
    // along each sub-step's move are still swept exactly.
    cut_in_sub_steps(work, *from, tip, axis, sub_steps(work, move, u0, u1, !exact));
}

} // namespace

void work_cut_path(WorkModel* work, const CutFrom& from, const CutFrom* via, int32_t n,
                   const double tip[3], const double axis[3])
{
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
    work_touch_frame_begin(t, u);
    cut_swept(work, from, tip, axis);
    work_touch_frame_end();
}

bool work_cut_batchable()
{
    return g_cur_tool.type != TOOL_STL && dexel_cut_batchable() && !work_cut_holder_passes_run();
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
    const bool hit = on && set_up_pose(work, step.tip, step.axis, step.swept ? t0 : nullptr);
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
