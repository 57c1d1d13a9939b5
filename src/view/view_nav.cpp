/*
 * Keeps the navigation state of the 3D view and turns pointer movements, picks and measured points
 * into changes of it. view_set_view_size derives the pixel scales, so it has to run before
 * dragging or panning. view_screen_to_model_delta is the common step from screen to model: pan
 * drags and missed picks both use it, and it relies on the cached sines and cosines. Zooming and
 * dragging raise g_view_changed to ask for a redraw. Measuring works apart from this, on a list of
 * picked points and a table of results.
 */
#include "view/view_nav.h"

#include "defs/cfg_hooks.h"
#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "defs/view_hooks.h"
#include "models/zev.h"
#include "kin/kin_display.h"
#include "kin/kin_pose.h"
#include "view/fixed_gl.h"
#include "view/pick.h"
#include "work/work.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

double g_view_azimuth_sin = 0.0, g_view_azimuth_cos = 1.0;
double g_view_tilt_sin = 0.0, g_view_tilt_cos = 1.0;
double g_view_zoom = 1.0;
double g_view_scale = 500.0;
double g_view_centre[3] = {0.0, 0.0, 0.0};
// Negative because the OpenGL eye looks along minus Z; -4 puts the centre inside the clipping
// range of view_set_projection.
double g_view_eye_distance = -4.0;
double g_view_fov = 30.0;
double g_view_tan_half_fov = 0.0;
double g_view_aspect = 1.0;

double g_view_home_azimuth = 315.0, g_view_home_tilt = 45.0;
double g_view_home_zoom = 1.0;
double g_zoom_rate = 5.0;
double g_view_half_size[2] = {0.0, 0.0};
double g_view_persp_scale = 0.0;
double g_view_pan_scale = 0.0;
int g_view_changed = 0;
int g_view_rotated = 0;
int g_view_spin_steps = 0;
int g_view_spin_axis = 0;
int g_view_motion = 0;
uint32_t g_view_last_drag_time = 0;
int g_view_drag_anchor[2] = {0, 0};
int g_view_follow_table = 0;
int g_view_follow_rotary = 0;

double g_measure_points[VIEW_MEASURE_MAX][3];
uint8_t g_measure_marks[VIEW_MEASURE_MAX];
int g_measure_count = 0;
double g_measure_results[8] = {0, 0, 0, 0, 0, 0, 0, 0};

void view_update_angle_trig()
{
    kin_sincos_deg(g_view_azimuth, 1, &g_view_azimuth_sin, &g_view_azimuth_cos);
    kin_sincos_deg(g_view_tilt, 1, &g_view_tilt_sin, &g_view_tilt_cos);
}

void view_set_view_size(int width, int height)
{
    g_view_half_size[0] = width / 2.0;
    g_view_half_size[1] = height / 2.0;
    g_view_tan_half_fov = std::tan(g_view_fov / 2.0 * M_PI / 180.0);
    // Pixels per display unit at distance 1; dividing by the eye distance gives the value at the
    // centre. A height of 600 with 30 degrees gives about 1120, and 280 at distance 4. A zero here
    // makes perspective panning do nothing.
    g_view_persp_scale = g_view_tan_half_fov > 0.0 ? g_view_half_size[1] / g_view_tan_half_fov : 0.0;
    const double eye = std::fabs(g_view_eye_distance);
    g_view_pan_scale = eye > 0.0 ? g_view_persp_scale / eye : 0.0;
    g_triad_redraw = 1;
}

void view_zoom_step(int16_t n)
{
    // Both directions use the same factor, so n and -n cancel: 3 notches multiply by 1.331 and -3
    // divide by it.
    if (n >= 1)
        g_view_zoom *= std::pow(1.1, n);
    else if (n <= -1)
        g_view_zoom /= std::pow(1.1, -(int)n);
    g_view_changed = 1;
}

void view_screen_to_model_delta(double dx, double dy, double point[3])
{
    // Pixels per display unit at the centre's depth. In the parallel projection half the height is
    // one unit, so 300 pixels at zoom 2 give 600, and a move of 60 pixels is 0.1 units. The
    // negated test also rejects NaN.
    const double s = (g_view_perspective ? g_view_pan_scale : g_view_half_size[1]) * g_view_zoom;
    if (!(s > 0.0))
        return;
    const double a = dy / s, b = dx / s;
    const double sa = g_view_azimuth_sin, ca = g_view_azimuth_cos;
    const double st = g_view_tilt_sin, ct = g_view_tilt_cos;
    // Undoes the azimuth and tilt of view_apply_transform. With both at 0, right is X and up is Y;
    // at tilt 90, up becomes Z.
    double X = sa * ct * a + ca * b, Y = ca * ct * a - sa * b, Z = st * a;
    if (g_axis_direction > 0)
        kin_axis_code_map(&X, &Y, &Z);
    point[0] += X, point[1] += Y, point[2] += Z;
}

// The azimuth stays in 0..360 whichever way it turned: upside down (tilt above 180) a
// rightward drag lowers it.
void view_mouse_drag(int mode, int x, int y, uint32_t tick)
{
    // Stored before the distance check, so even a movement too small to apply counts as recent for
    // view_spin_starts.
    g_view_last_drag_time = tick;
    const int dx = x - g_view_drag_anchor[0], dy = y - g_view_drag_anchor[1];
    // The anchor stays where it was, here and when no step results, so slow movements add up until
    // they are large enough.
    if (std::abs(dx) + std::abs(dy) < 3)
        return;
    const bool vertical = std::abs(dx) <= std::abs(dy);
    bool changed = true;
    if (mode == VIEW_DRAG_ROTATE && vertical) {
        // Half the height is 36 steps, or 90 degrees, rounded to the nearest step: 25 pixels of a
        // half height of 300 make 3 steps, 7.5 degrees.
        int steps = (int)(std::abs(dy) * 36.0 / g_view_half_size[1] + 0.5);
        if (steps == 0)
            return;
        if (dy > 0)
            steps = -steps;
        const double before = g_view_tilt;
        g_view_tilt += steps * 2.5;
        if (steps > 0 && g_view_tilt > 360.0)
            g_view_tilt -= 360.0;
        if (steps < 0 && g_view_tilt < 0.0)
            g_view_tilt += 360.0;
        view_update_angle_trig();
        g_view_rotated = 1;
        changed = g_view_tilt != before;
        if (changed)
            g_view_spin_axis = 2;
        g_view_spin_steps = steps;
    } else if (mode == VIEW_DRAG_ROTATE) {
        // Half the width is 72 steps, or 180 degrees.
        int steps = (int)(std::abs(dx) * 72.0 / g_view_half_size[0] + 0.5);
        if (steps == 0)
            return;
        if (dx < 0)
            steps = -steps;
        g_view_azimuth += (g_view_tilt > 180.0 ? -steps : steps) * 2.5;
        if (g_view_azimuth >= 360.0)
            g_view_azimuth -= 360.0;
        if (g_view_azimuth < 0.0)
            g_view_azimuth += 360.0;
        view_update_angle_trig();
        g_view_rotated = 1;
        g_view_spin_axis = 1;
        // Stored without the upside-down reversal, since view_spin_tick applies that itself.
        g_view_spin_steps = steps;
    } else if (mode == VIEW_DRAG_ZOOM) {
        const double d = vertical ? dy : dx;
        const double h = vertical ? g_view_half_size[1] : g_view_half_size[0];
        // Dragging down or right enlarges; a drag over half the view multiplies the zoom by
        // 1.1^20, about 6.7.
        if (h > 0.0)
            g_view_zoom = d > 0 ? g_view_zoom * std::pow(1.1, 20.0 * d / h)
                                : g_view_zoom / std::pow(1.1, 20.0 * std::fabs(d) / h);
        g_view_last_drag_time = 0;
    } else {
        // The centre moves against the pointer so that the model follows it. dy keeps its sign
        // because client y already runs downwards.
        view_screen_to_model_delta(-dx, dy, g_view_centre);
        g_view_last_drag_time = 0;
    }
    if (changed)
        g_view_changed = 1;
    g_view_drag_anchor[0] = x, g_view_drag_anchor[1] = y;
}

int view_pick_point(int x, int y, int pan_fallback, double out[3])
{
    double p[3];
    int32_t cell[5];
    if (pick_nearest(x, y, p, cell)) {
        double scene[3];
        pick_table_point_to_scene(p, scene);
        // The picked point arrives in millimetres, while the centre is kept in display units.
        for (int a = 0; a < 3; ++a)
            out[a] = scene[a] / g_view_scale;
        return 1;
    }
    // The fallback adds to out, which must therefore hold the present centre on entry. Without it
    // a miss leaves out untouched.
    if (pan_fallback)
        view_screen_to_model_delta(x - g_view_half_size[0], g_view_half_size[1] - y, out);
    return 0;
}

void view_set_rotation_centre()
{
    double p[3] = {0.0, 0.0, 0.0};
    const WorkModel* w = g_work_defined && g_cur_work >= 0 && g_cur_work < WORK_MAX ? &g_works[g_cur_work] : nullptr;
    if (g_view_centre_set) {
        for (int a = 0; a < 3; ++a)
            p[a] = g_view_centre_ctl[a];
    } else if (g_machine_def.view_centre_given) {
        for (int a = 0; a < 3; ++a)
            p[a] = g_machine_def.view_centre[a];
    } else if (g_settings.view_center) {
        for (int a = 0; a < 3; ++a)
            p[a] = g_settings.view_center_point[a];
    } else if (w && w->nx >= 2 && w->ny >= 2 && w->nz >= 2 && w->coord_x) {
        // The first and last grid coordinates are the outer corners; work_placed_box then updates
        // both for the placed work. At least two coordinates per axis are needed for a box.
        double lo[3] = {w->coord_x[0], w->coord_y[0], w->coord_z[0]};
        double hi[3] = {w->coord_x[w->nx - 1], w->coord_y[w->ny - 1], w->coord_z[w->nz - 1]};
        work_placed_box(w, lo, hi);
        for (int a = 0; a < 3; ++a)
            p[a] = (lo[a] + hi[a]) / 2.0;
    } else {
        // Offset 0 applies to every selection; a selected offset from 1 up is added to it, and an
        // index out of range adds nothing.
        const int sel = g_work_offset_index;
        for (int a = 0; a < 3; ++a)
            p[a] = g_work_offsets[0][a] + (sel > 0 && sel < CTL_WORK_OFFSETS ? g_work_offsets[sel][a] : 0.0);
    }
    // The result depends on g_view_scale, so the scale must be set first and the centre chosen
    // again when it changes.
    pick_table_point_to_scene(p, g_view_centre);
    for (double& c : g_view_centre)
        c /= g_view_scale;
}

// The perpendicular bisectors of p1-p2 and p2-p3, within the plane of the three points, meet at
// the centre; their system is solved on the first coordinate pair (X-Y, Y-Z, Z-X) that is well
// conditioned.
double view_measure_circle_radius(int mode, const double p1[3], const double p2[3], const double p3[3])
{
    double a[3], b[3], c[3];
    for (int k = 0; k < 3; ++k) {
        const bool ignored = mode == k;
        a[k] = ignored ? 0.0 : p1[k];
        b[k] = ignored ? 0.0 : p2[k];
        c[k] = ignored ? 0.0 : p3[k];
    }
    double u[3], v[3], n[3], m1[3], m2[3], d1[3], d2[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = b[k] - a[k];
        v[k] = c[k] - b[k];
        m1[k] = (a[k] + b[k]) / 2.0;
        m2[k] = (b[k] + c[k]) / 2.0;
    }
    auto cross = [](const double x[3], const double y[3], double out[3]) {
        out[0] = x[1] * y[2] - x[2] * y[1];
        out[1] = x[2] * y[0] - x[0] * y[2];
        out[2] = x[0] * y[1] - x[1] * y[0];
    };
    // n is the normal of the plane, and crossing it with each chord gives a bisector direction
    // within that plane. For (0,0,0), (2,0,0), (2,2,0), t is 0.125, the centre (1,1,0) and the
    // radius 1.414.
    cross(u, v, n);
    cross(n, u, d1);
    cross(n, v, d2);
    static const int pairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& pr : pairs) {
        const int i = pr[0], j = pr[1];
        // m1 + t d1 = m2 + s d2 on coordinates i and j.
        const double det = d1[i] * (-d2[j]) - d1[j] * (-d2[i]);
        // Collinear or coincident points make n zero and with it all three determinants, which
        // leads to the 100000.0 below.
        if (std::fabs(det) <= 0.001)
            continue;
        const double ri = m2[i] - m1[i], rj = m2[j] - m1[j];
        const double t = (ri * (-d2[j]) - rj * (-d2[i])) / det;
        double r2 = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double d = m1[k] + t * d1[k] - c[k];
            r2 += d * d;
        }
        return std::sqrt(r2);
    }
    return 100000.0;
}

void view_measure_record_point(int mode)
{
    if (!g_work_defined)
        return;
    const int n = g_measure_count;
    double* r = g_measure_results;
    // The new point closes a circle with the last two of the list, so radii exist from the third
    // point on.
    if (mode == 1 && n >= 2) {
        const double* p1 = g_measure_points[n - 2];
        const double* p2 = g_measure_points[n - 1];
        r[7] = view_measure_circle_radius(-1, p1, p2, g_pick_point);
        for (int k = 0; k < 3; ++k)
            r[4 + k] = view_measure_circle_radius(k, p1, p2, g_pick_point);
    } else {
        r[4] = r[5] = r[6] = r[7] = 0.0;
    }
    if (n >= VIEW_MEASURE_MAX)
        return;
    g_measure_marks[n] = 1;
    for (int k = 0; k < 3; ++k)
        g_measure_points[n][k] = g_pick_point[k];
    if (mode == 1 && n >= 1) {
        double sq = 0.0;
        for (int k = 0; k < 3; ++k) {
            r[k] = g_pick_point[k] - g_measure_points[n - 1][k];
            sq += r[k] * r[k];
        }
        r[3] = std::sqrt(sq);
    } else {
        r[0] = r[1] = r[2] = r[3] = 0.0;
    }
    // In mode 5 the count stays, so the next recorded point takes the same slot and the measured
    // list does not grow.
    if (mode == 1)
        g_measure_count = n + 1;
}

void view_measure_new_list()
{
    g_measure_count = 0;
    std::fill(std::begin(g_measure_results), std::end(g_measure_results), 0.0);
}

void view_measure_forget()
{
    view_measure_new_list();
    std::fill(std::begin(g_measure_marks), std::end(g_measure_marks), uint8_t(0));
    std::fill(std::begin(g_pick_axis_filter), std::end(g_pick_axis_filter), 0);
    g_picked_line_no = 0;
    // With 0 here view_render_scene no longer calls the picked-point list.
    g_points_option = 0;
}

void view_attach_hooks()
{
    g_cfg_view_set_rotation_centre = view_set_rotation_centre;
    g_cfg_view_update_angle_trig = view_update_angle_trig;
}
