// End of a block: what the words only collected is completed here -- the G68 rotation
// levels, the tool orientation, the Heidenhain pole and polar end points, the geometry of
// an arc (centre, radii, swept angle, length) with its radius check, the tilted planes,
// G52 and G92, and the check of a cutting move without feed.
#include <cmath>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "kin/kin_chain.h"
#include "kin/kin_pose.h"
#include "kin/kin_solve.h"
#include "geom/geom.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_block.h"
#include "nc/nc_comp3d.h"
#include "nc/nc_dialect.h"
#include "kin/kin_display.h"
#include "nc/nc_post.h"
#include "defs/view_hooks.h"
#include "nc/nc_routines.h"
#include "nc/nc_state.h"
#include "nc/nc_words.h"

double nc_len_value(int h)
{
    if (h <= 0 || h >= CTL_OFFSET_ENTRIES)
        return 0.0;
    return static_cast<float>(g_len_offsets[h] + g_len_wear[h]);
}

double nc_len_base_offset()
{
    return g_tool_base_point == BASE_ARBOR_TOP ? g_machine_def.tool_holder_offset : 0.0;
}

double nc_rad_value(int d)
{
    if (d <= 0 || d >= CTL_OFFSET_ENTRIES)
        return 0.0;
    return static_cast<float>(g_rad_offsets[d] + g_rad_wear[d]);
}

void nc_work_offset_of(int entry, double out[5])
{
    bool ok = entry > 0 && entry < NC_WORK_OFFSET_ENTRIES;
    for (int i = 0; i < 5; i++)
        out[i] = g_g92_shift[i] + g_work_offsets[0][i] + (ok ? g_work_offsets[entry][i] + g_local_shifts[entry][i] : 0.0);
}

// The target becomes the tool tip (the drawing position outside a run) seen in the rotated
// frame, level by level.
static void reproject_target()
{
    double p[3];
    for (int i = 0; i < 3; i++)
        p[i] = g_run_mode >= 1 ? g_tool_tip[i] : g_nc_cmd_pos[i];
    for (int k = 0; k < g_rot_stack_count; k++) {
        const NcRotLevel& lv = g_rot_levels[k];
        const double centre[3] = {lv.centre[lv.axes[0]], lv.centre[lv.axes[1]], lv.centre[lv.axes[2]]};
        nc_unrotate_point2(p, lv.axes, lv.cos_a, lv.sin_a, centre);
    }
    for (int i = 0; i < 3; i++)
        g_nc_target[i] = g_nc_last_abs[i] = p[i];
}

static void complete_rotation()
{
    if (g_rot_state != 1 || g_rot_new_level < 0 || g_rot_stack_count >= 2)
        return;
    NcRotLevel& lv = g_rot_levels[g_rot_new_level];
    if (lv.angle == 0.0 && lv.kind == 0)
        lv.angle = g_rotation_angle;
    switch (lv.kind) {
    case 0: lv.axes[0] = g_plane_axis1; lv.axes[1] = g_plane_axis2; lv.axes[2] = g_plane_axis3; break;
    case 1: lv.axes[0] = 1; lv.axes[1] = 2; lv.axes[2] = 0; break;
    case 2: lv.axes[0] = 2; lv.axes[1] = 0; lv.axes[2] = 1; break;
    default: lv.axes[0] = 0; lv.axes[1] = 1; lv.axes[2] = 2; break;
    }
    nc_exact_cos_sin(lv.angle, &lv.cos_a, &lv.sin_a);
    g_rot_stack_count++;
    g_rot_state = 2;
    bool replaced = false;
    if (g_rot_stack_count == 2 && g_rot_levels[0].kind > 0 && !g_osp_rot_keep) {
        NcRotLevel& first = g_rot_levels[0];
        const NcRotLevel& second = g_rot_levels[1];
        for (int i = 0; i < 3; i++)
            first.axes[i] = second.axes[i];
        first.angle = second.angle;
        first.cos_a = second.cos_a;
        first.sin_a = second.sin_a;
        first.kind = 0;
        g_rot_stack_count = 1;
        replaced = true;
    }
    if ((replaced || g_rot_levels[0].kind == 0) && g_rot_levels[0].angle == 0.0) {
        g_rot_stack_count = 0;
        g_rot_state = 0;
    }
    if (g_rot_reproject && g_rot_stack_count > 0)
        reproject_target();
    g_origin_axes_redraw = 1;
    nc_views_touched(NC_VIEW_STATUS);
}

// Start and end "in the same place" on the plane axes, to the least input increment.
static bool same_place(double a0, double b0, double a1, double b1)
{
    if (g_least_increment <= 0)
        return a0 == a1 && b0 == b1;
    return nc_round_increment(a0) == nc_round_increment(a1) && nc_round_increment(b0) == nc_round_increment(b1);
}

static void arc_geometry()
{
    int a = g_plane_axis1, b = g_plane_axis2, n = g_plane_axis3;
    double sv[3] = {0.0, 0.0, 0.0};
    g_arc_helix = g_nc_target[n] - g_nc_prev[n];
    double sa = g_nc_prev[a], sb = g_nc_prev[b];
    double ea = g_nc_target[a], eb = g_nc_target[b];
    double ev[3] = {0.0, 0.0, 0.0};
    if (nc_heid_arc_vectors(sv, ev)) {
        // About the pole; the end vector is already known.
    } else if (g_arc_form == 1 && g_ijk_given) {
        const double* off = g_3d_comp_on && g_tcp_mode == 2 ? g_3d_alt_centre : g_ijk;
        g_arc_centre[a] = sa + off[a];
        g_arc_centre[b] = sb + off[b];
        sv[a] = -off[a];
        sv[b] = -off[b];
    } else {
        if (same_place(sa, sb, ea, eb)) {
            g_arc_angle = 0.0;
            g_arc_length = 0.0;
            return;
        }
        double R = g_arc_radius;
        double ha = (ea - sa) / 2.0, hb = (eb - sb) / 2.0;
        double h2 = ha * ha + hb * hb;
        double d2 = R * R - h2;
        double d = d2 > 0.0 ? std::sqrt(d2) : 0.0;
        // A radius short of half the chord by the tolerance or more cannot reach the end.
        if (std::sqrt(h2) - std::fabs(R) >= g_r_tolerance) {
            nc_warn(lang_text("arc radius %.4f is shorter than half the chord %.4f",
                              "円弧の半径 %.4f が弦の半分 %.4f より短いです"), std::fabs(R), std::sqrt(h2));
            g_nc_end = 1;
        }
        double pa = hb, pb = -ha;
        if ((g_motion_mode == 2 && R < 0.0) || (g_motion_mode == 3 && R > 0.0)) {
            pa = -pa;
            pb = -pb;
        }
        double plen = std::sqrt(pa * pa + pb * pb);
        pa /= plen;
        pb /= plen;
        g_arc_centre[a] = sa + ha + d * pa;
        g_arc_centre[b] = sb + hb + d * pb;
        sv[a] = sa - g_arc_centre[a];
        sv[b] = sb - g_arc_centre[b];
    }
    g_arc_centre[n] = g_nc_prev[n];
    nc_arc_sweep(sv);
}

void nc_arc_sweep(double sv[3])
{
    int a = g_plane_axis1, b = g_plane_axis2;
    double sa = g_nc_prev[a], sb = g_nc_prev[b];
    double ea = g_nc_target[a], eb = g_nc_target[b];
    double ev[3] = {0.0, 0.0, 0.0};
    ev[a] = ea - g_arc_centre[a];
    ev[b] = eb - g_arc_centre[b];
    g_arc_radius = std::sqrt(sv[a] * sv[a] + sv[b] * sv[b]);
    g_arc_end_radius = std::sqrt(ev[a] * ev[a] + ev[b] * ev[b]);
    if (g_arc_radius == 0.0) {
        nc_warn(lang_text("arc with its centre on its start point", "中心が始点にある円弧です"));
        g_nc_end = 1;
        g_arc_angle = 0.0;
        g_arc_length = 0.0;
        return;
    }
    sv[a] /= g_arc_radius;
    sv[b] /= g_arc_radius;
    if (std::fabs(g_arc_radius - g_arc_end_radius) >= g_r_tolerance)
        g_nc_end = 1;
    if (g_arc_end_radius > 0.0) {
        ev[a] /= g_arc_end_radius;
        ev[b] /= g_arc_end_radius;
    }
    for (int i = 0; i < 3; i++) {
        g_arc_start_dir[i] = sv[i];
        g_arc_end_dir[i] = ev[i];
    }
    double angle;
    if (same_place(sa, sb, ea, eb)) {
        angle = 2.0 * M_PI;
    } else {
        double dot = sv[a] * ev[a] + sv[b] * ev[b];
        if (dot > 1.0) dot = 1.0;
        if (dot < -1.0) dot = -1.0;
        angle = std::acos(dot);
        double cross = ev[b] * sv[a] - sv[b] * ev[a];
        if ((g_motion_mode == 2 && cross > 0.0) || (g_motion_mode == 3 && cross < 0.0))
            angle = 2.0 * M_PI - angle;
        if (angle == 0.0)
            angle = 2.0 * M_PI;
    }
    g_arc_angle = angle;
    g_arc_length = (g_arc_radius + g_arc_end_radius) * angle * 0.5;
}

// The frame of a tilted working plane (G68.2 by Euler angles, G254 by the rotary angles).
static void build_tilted_plane()
{
    double* rows = g_tilt_plane.axes;
    if (g_tilt_plane_angle_mode == 2) {
        // Two rotary words: no plane, a work-offset entry turned by the given angles.
        g_gcode_special = 65;
        g_tilt_plane_on = 0;
        nc_copy_work_offset_rotated(g_tilt_plane_m, g_tilt_plane.origin[0], g_tilt_plane.origin[1],
                                    g_tilt_plane.origin[2], g_tilt_plane_angles[0], g_tilt_plane_angles[1],
                                    g_tilt_plane_q);
        return;
    }
    if (g_tilt_plane_angle_mode == 4) {
        kin_axis_order2();
        g_len_comp_dir = 1;
        nc_auto_length_offset();
        return;
    }
    if (g_tilt_plane_angle_mode == 3) {
        const double unit[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
        for (int r = 0; r < 3; r++)
            kin_block_tool_pose(g_tilt_plane_angles, unit[r], rows + 3 * r);
    } else {
        double ci, si, cj, sj, ck, sk;
        nc_exact_cos_sin(g_tilt_plane.angles[0], &ci, &si);
        nc_exact_cos_sin(g_tilt_plane.angles[1], &cj, &sj);
        nc_exact_cos_sin(g_tilt_plane.angles[2], &ck, &sk);
        const double start[9] = {ck, sk, 0.0, -sk, ck, 0.0, 0.0, 0.0, 1.0};
        // The OSP code 323 tilts about Y where the others tilt about X.
        const bool about_y = g_is_osp && g_osp_tilt_code == 323;
        for (int r = 0; r < 3; r++) {
            double x = start[3 * r], y = start[3 * r + 1], z = start[3 * r + 2];
            double x1 = x, y1 = y, z1;
            if (about_y) {
                x1 = x * cj + z * sj;
                z1 = z * cj - x * sj;
            } else {
                y1 = y * cj - z * sj;
                z1 = z * cj + y * sj;
            }
            rows[3 * r] = x1 * ci - y1 * si;
            rows[3 * r + 1] = y1 * ci + x1 * si;
            rows[3 * r + 2] = z1;
        }
    }
    geom_mat3_invert(rows, g_tilt_plane.inverse);
}

// A PLANE of the Heidenhain dialect: the frame of its three angles, reached with the
// current rotary angles.
static void heidenhain_plane()
{
    kin_axis_order();
    for (int j = 0; j < 2; j++)
        g_nc_target[3 + j] = g_mach_pos[3 + j];
    g_offset_changed = 1;
    g_tilt_plane_on = 1;
    g_tilt_plane_tool_axis = 1;
    g_len_comp_dir = 1;
    nc_auto_length_offset();
    nc_views_touched(NC_VIEW_STATUS | NC_VIEW_PANEL);
}

static void local_shift_block()
{
    for (int i = 0; i < 5; i++)
        g_prev_work_offset[i] = g_work_offset[i];
    nc_work_offset_of(g_work_offset_index, g_work_offset);
}

static void g92_block()
{
    if (g_g92_mode && !g_g92_done) {
        for (int i = 0; i < 5; i++)
            g_g92_first[i] = g_nc_target[i];
        g_g92_done = 1;
    } else {
        for (int i = 0; i < 5; i++) {
            double d = g_prog_pos[i] - g_nc_target[i];
            if (i == g_len_axis && g_len_comp_dir != 0 && g_tcp_mode == 0)
                d -= g_len_offset;
            if (g_product == 0)
                g_g92_shift[i] += d;
            g_work_offset[i] += d;
        }
    }
    for (int i = 0; i < 5; i++)
        g_nc_last_abs[i] = g_prog_pos[i] = g_nc_cmd_pos[i] = g_nc_prev[i] = g_nc_target[i];
}

// Tool orientation by vector (tool-centre mode 2): the I J K of a rapid or line (Siemens:
// the vector or the angles of the orientation words) is the tool axis, and the rotary
// targets follow from it.
static void tool_orientation()
{
    if (g_tcp_mode != 2)
        return;
    if (g_is_siemens) {
        // By the vector A3= B3= C3=, or by the angles A2= B2= C2= of this block.
        double* v = g_sie_tool_vec;
        if (v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0 && !g_sie_angles_on) {
            // No vector yet: with I J K as the tool axis, the axis saved at the switch.
            if (g_ijk_tool_axis)
                for (int i = 0; i < 3; i++)
                    v[i] = g_ijk[i] = g_tcp_saved_axis[i];
            return;
        }
        if (g_sie_angles_on && g_sie_angles_given)
            nc_tool_axis_from_orientation(g_sie_angles, v);
        if (g_ijk_tool_axis)
            for (int i = 0; i < 3; i++)
                g_ijk[i] = v[i];
        if (v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0)
            return;
        double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; i++)
            g_tool_axis[i] = v[i] / len;
    } else {
        if (g_motion_mode > 1 || (g_ijk[0] == 0.0 && g_ijk[1] == 0.0 && g_ijk[2] == 0.0))
            return;
        for (int i = 0; i < 3; i++)
            g_tool_axis[i] = g_ijk[i];
    }
    double ref[2] = {g_mach_pos[3], g_mach_pos[4]};
    double out[2];
    kin_solve_rotary(g_tool_axis, ref, g_rot_range_set, g_rot_range[0], g_rot_range[1], out);
    for (int j = 0; j < 2; j++) {
        double v = g_rot_reverse[j] ? -out[j] : out[j];
        g_nc_target[3 + j] = v;
        g_nc_last_abs[3 + j] = v;
    }
}

void nc_block_end()
{
    if (g_gcode_special == 8110) {
        // The block names a point for a work-offset entry; it moves nothing.
        nc_set_work_offset(g_nc_target, g_w_code);
        for (int i = 0; i < 5; i++)
            g_nc_target[i] = g_nc_last_abs[i] = g_nc_prev[i];
        return;
    }
    complete_rotation();
    tool_orientation();
    nc_comp3d_block_end();
    if (g_product == 11)
        nc_heid_block_end();
    if ((g_motion_mode == 2 || g_motion_mode == 3) && g_cycle_code == 80) {
        bool moved_or_centre = g_ijk_given || g_arc_form != 0;
        if (moved_or_centre)
            arc_geometry();
        else if (g_nc_target[g_plane_axis1] != g_nc_prev[g_plane_axis1] ||
                 g_nc_target[g_plane_axis2] != g_nc_prev[g_plane_axis2]) {
            // No circle is defined: the control alarms rather than guess one, and so do we
            // (drawn as a line or dropped, the tool would leave the programmed path).
            nc_warn(lang_text("arc without I, J, K or R", "I、J、K、R のない円弧です"));
            g_nc_end = 1;
        }
    }
    g_g10_l = 0;
    g_g10_data = 0;
    if (g_osp_h_mode == 1) {
        // G16: the block's coordinates are taken in the selected entry.
        int e = g_work_offset_index;
        for (int i = 0; i < 5; i++)
            if (g_axis_moved[i] && e >= 0 && e < NC_WORK_OFFSET_ENTRIES)
                g_nc_target[i] += g_work_offset[i] + g_work_offsets[e][i];
        g_work_offset_index = 0;
    }
    g_osp_h_mode = 0;
    if (g_gcode_special != 92) {
        if (g_product == 11 && g_gcode_special == 682 && g_tilt_plane_angle_mode == 5)
            heidenhain_plane();
        if (g_product == 0 && g_gcode_special == 52)
            local_shift_block();
        if (g_product == 0 && (g_gcode_special == 682 || g_gcode_special == 254))
            build_tilted_plane();
        else if (g_is_osp && g_gcode_special == 682 && (g_osp_tilt_code == 313 || g_osp_tilt_code == 323))
            build_tilted_plane();
        else if (g_is_osp && g_gcode_special == 682)
            nc_osp_tilt_code_refused();
    } else {
        g92_block();
    }
    if (g_check_f0 && g_motion_mode != 0 && g_feed == 0.0) {
        for (int i = 0; i < 5; i++)
            if (g_nc_prev[i] != g_nc_target[i]) {
                g_nc_end = 2;
                break;
            }
    }
}
