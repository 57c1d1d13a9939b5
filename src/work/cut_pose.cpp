#include "work/cut_pose.h"

#include "defs/nc_modal.h"
#include "defs/tool_select.h"
#include "work/alarm_flags.h"
#include "work/cut_shank.h"
#include "work/cut_state.h"
#include "work/cut_stl.h"
#include "work/cut_job.h"
#include "work/dexel_cut_pool.h"
#include "work/dexel_view.h"
#include "geom/geom.h"
#include "work/work_enable.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

bool work_cut_index_box(const WorkModel* work, const double c[3], const double u[3], double r,
                        double len, bool open, int32_t lo[3], int32_t hi[3])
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
        const int64_t il = grid_index(l, n[k]);
        const int64_t ih = grid_index(h, -1);
        if (il >= n[k] || ih < 0)
            return false;
        lo[k] = (int32_t)std::clamp<int64_t>(il, 0, n[k] - 1);
        hi[k] = (int32_t)std::clamp<int64_t>(ih, 0, n[k] - 1);
    }
    return true;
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

// Cut state of the pose: frame, plane, reach and section points, copied into the views.
void set_cut_state(WorkModel* work, const double tip[3], const double axis[3])
{
    for (int k = 0; k < 3; k++) {
        g_cut_tip[k] = tip[k];
        g_cut_axis[k] = axis[k];
    }
    if (work->placed) {
        work_point_to_local(work, g_cut_tip);
        geom_mat3_mul_vec(work->inv_orient, axis, g_cut_axis);
    }
    geom_snap_axis(g_cut_axis);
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
bool cutter_box(const WorkModel* work, double R, int32_t lo[3], int32_t hi[3])
{
    const bool concave = g_cur_tool.corner_radius < 0.0f;
    const double* c = concave ? g_cut_tip : g_cut_points[0];
    const double L = (double)g_cur_tool_length.value[0];
    const bool hit = work_cut_index_box(work, c, g_cut_axis, R, L, true, lo, hi);
    if (concave || !(std::fabs(g_cur_tool_state.corner_centre_z) > R))
        return hit;
    int32_t tlo[3], thi[3];
    if (!work_cut_index_box(work, g_cut_tip, g_cut_axis, R, L, true, tlo, thi))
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
    work_cut_by_polytool(nullptr);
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

} // namespace

namespace {

bool cutting_on(const WorkModel* work)
{
    return g_cut_on && g_work_defined && g_work_ignore <= 0 && g_cur_tool.defined && work &&
           work->nx != 0;
}

// The cut state and view boxes of the pose; false when the cutter cannot reach the grid (the
// views then report nothing).
bool set_up_pose(WorkModel* work, const double tip[3], const double axis[3])
{
    set_cut_state(work, tip, axis);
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

} // namespace

void work_cut_at_pose(WorkModel* work, const double tip[3], const double axis[3])
{
    if (!cutting_on(work))
        return;
    // The views point into the work's current slot: bind them to this work every time.
    dexel_setup_views(work);
    if (set_up_pose(work, tip, axis)) {
        DexelView* v = g_dexel_views;
        if (g_cur_tool.type != TOOL_STL) {
            PoseCut pose;
            dexel_cut_capture(&pose);
            dexel_cut_poses(&pose, 1, dexel_cut_team());
            for (int i = 0; i < 3; i++)
                v[i] = pose.views[i];
            step_volume(v, &g_step_volume, &g_chk_cut_done);
        } else {
            cut_with_stl();
        }
    }
    work_cut_holder_passes();
}

bool work_cut_batchable()
{
    return g_cur_tool.type != TOOL_STL && dexel_cut_batchable() && !work_cut_holder_passes_run();
}

void work_cut_record(WorkModel* work, const PoseStep& step, PoseCut* pose)
{
    for (int e = 0; e < 2; e++) {
        g_cut_end_colours[e] = step.end_colours[e];
        g_cut_end_ids[e] = step.end_ids[e];
    }
    // The views point into the work's current slot: bind them to this work every time.
    dexel_setup_views(work);
    const bool hit = cutting_on(work) && set_up_pose(work, step.tip, step.axis);
    dexel_cut_capture(pose);
    // A pose that cuts nothing has an empty box and nothing removed in every view.
    if (!hit) {
        for (DexelView& view : pose->views) {
            view.box_a_hi = view.box_a_lo - 1;
            view.removed_volume = 0.0;
            view.removed_ends = 0;
        }
    }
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
