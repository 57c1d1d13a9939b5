/*
 * Turns the pose of the current tool into points along its axis, and supplies the arithmetic that
 * marks line ends and averages the removed volumes. The tip, axis, plane and line value are shared
 * globals that must be set before the functions that read them run. The core test also reads the
 * first section point, so the section points must be placed before it.
 */
#include "work/cut_state.h"

#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool_select.h"

#include <cmath>

double g_cut_tip[3];
double g_cut_axis[3];
double g_cut_plane[4];
double g_cut_axis_len;
double g_cut_flute_reach;
double g_cut_flute_shift;
double g_cut_axis_len_sq;
double g_cut_points[5][3];
double g_cut_radius;
double g_cut_radius_sq;
thread_local double g_cut_line_value;
double g_cut_stage_len, g_cut_stage_r0, g_cut_stage_r1;
double g_step_volume;
int32_t g_cut_end_ids[2];
uint8_t g_arbor_end_colours[4] = {1, 1, 1, 1};
bool g_cut_deep_check = false;
double g_need_radius_height;

namespace {

// The axis is not normalised here, so h is a true distance only while the axis has unit length.
void point_along(double h, double out[3])
{
    for (int i = 0; i < 3; i++)
        out[i] = g_cut_tip[i] + g_cut_axis[i] * h;
}

} // namespace

void work_cut_set_section_points()
{
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    double* p1 = g_cut_points[0];
    double* p2 = g_cut_points[1];
    double* p3 = g_cut_points[2];
    double* p4 = g_cut_points[3];
    double* p5 = g_cut_points[4];
    point_along(st.corner_centre_z, p1);
    if (t.type == TOOL_TTHROW) {
        point_along((double)t.disc_width - 2.0 * (double)t.upper_corner_radius, p2);
    } else if (t.type == TOOL_RADIUS) {
        point_along(g_check_switches.cut_chip_mode == 1 ? g_need_radius_height : (double)t.arc_radius,
                    p2);
    } else {
        // P2 is measured back from P1, so P1 must already be placed.
        for (int i = 0; i < 3; i++)
            p2[i] = p1[i] - g_cut_axis[i] * st.corner_r;
    }
    if (t.type == TOOL_TTHROW)
        point_along((double)t.disc_width - (double)t.upper_corner_radius, p3);
    else if (t.corner_radius < 0.0f)
        point_along(st.corner_centre_z - 2.0 * st.corner_r, p3);
    else
        point_along(st.corner_high_z, p3);
    if (t.corner_radius < 0.0f)
        point_along(st.corner_centre_z - st.corner_r, p4);
    else
        point_along(st.flute_z, p4);
    // Without a neck P5 keeps whatever an earlier call left there, so it means something only when
    // has_neck is set.
    if (st.has_neck)
        point_along((double)t.flute_length, p5);
}

void work_step_volume_estimate(double vol_x, int32_t ends_x, double vol_y, int32_t ends_y,
                               double vol_z, int32_t ends_z, double* out)
{
    const double vols[3] = {vol_x, vol_y, vol_z};
    int ref;
    if (ends_z >= ends_x && ends_z >= ends_y)
        ref = 2;
    else if (ends_y > ends_x)
        ref = 1;
    else
        ref = 0;
    double sum = vols[ref];
    int count = 1;
    for (int v = 0; v < 3; v++) {
        // A view with a larger volume than the reference is left out. With reference 12 and others
        // 10 and 14, the result is (12 + 10) / 2 = 11.
        if (v != ref && vols[v] < vols[ref]) {
            sum += vols[v];
            count++;
        }
    }
    *out = sum / count;
}

void dexel_flute_end_colours(int32_t k, const double ends[2], uint8_t out[2])
{
    for (int i = 0; i < 2; i++) {
        out[i] = g_cut_pen_code;
        const double h = g_cut_plane[k] * ends[i] + g_cut_line_value;
        // Both poses must be out of reach: with reach 20, h 25 and shift -10, the second value is
        // 15 and the end stays unmarked.
        if (!g_cycle_move_flag && std::fabs(h) > g_cut_flute_reach &&
            std::fabs(h + g_cut_flute_shift) > g_cut_flute_reach)
            out[i] |= 1;
    }
}

AxisDistTerms dexel_axis_dist_terms(const double p1[3], const double u[3], double u_sq,
                                    int32_t a, int32_t b, int32_t k, double coord_a,
                                    double coord_b, double v)
{
    double q[3];
    q[a] = coord_a;
    q[b] = coord_b;
    q[k] = v;
    const double d[3] = {p1[0] - q[0], p1[1] - q[1], p1[2] - q[2]};
    const double s = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    // This t gives the point of the axis nearest Q, so u_sq must not be zero. For p1 at the
    // origin, u = (0, 0, 2) and Q = (3, 4, 5), the terms are 50, 25 and -50, which sum to 25.
    const double t = -s / u_sq;
    return {d[0] * d[0] + d[1] * d[1] + d[2] * d[2], u_sq * t * t, 2.0 * t * s};
}

void dexel_mark_core_ends(int32_t a, int32_t b, int32_t k, double coord_a, double coord_b,
                          const double ends[2], uint8_t io[2])
{
    for (int i = 0; i < 2; i++) {
        const AxisDistTerms d = dexel_axis_dist_terms(g_cut_points[0], g_cut_axis,
                                                      g_cut_axis_len_sq, a, b, k, coord_a,
                                                      coord_b, ends[i]);
        if (g_cur_tool_state.vertical_r2 > d.d_sq + d.ut_sq + d.two_ts)
            io[i] |= 1;
    }
}
