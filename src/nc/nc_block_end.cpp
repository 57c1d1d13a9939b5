// End of a block: what the words only collected is completed here -- the G68 rotation
// levels, the geometry of an arc (centre, radii, swept angle, length) with its radius
// check, G52 and G92, and the check of a cutting move without feed.
#include <cmath>

#include "defs/ctl.h"
#include "nc/nc_block.h"
#include "nc/nc_post.h"
#include "nc/nc_state.h"
#include "nc/nc_words.h"

double nc_len_value(int h)
{
    if (h <= 0 || h >= CTL_OFFSET_ENTRIES)
        return 0.0;
    return static_cast<float>(g_len_offsets[h] + g_len_wear[h]);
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
    if (g_rot_stack_count == 2 && g_rot_levels[0].kind > 0) {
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
    if (g_arc_form == 1 && g_ijk_given) {
        g_arc_centre[a] = sa + g_ijk[a];
        g_arc_centre[b] = sb + g_ijk[b];
        sv[a] = -g_ijk[a];
        sv[b] = -g_ijk[b];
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
            nc_warn("arc radius %.4f is shorter than half the chord %.4f", std::fabs(R), std::sqrt(h2));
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
    double ev[3] = {0.0, 0.0, 0.0};
    ev[a] = ea - g_arc_centre[a];
    ev[b] = eb - g_arc_centre[b];
    g_arc_radius = std::sqrt(sv[a] * sv[a] + sv[b] * sv[b]);
    g_arc_end_radius = std::sqrt(ev[a] * ev[a] + ev[b] * ev[b]);
    if (g_arc_radius == 0.0) {
        nc_warn("arc with its centre on its start point");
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

void nc_block_end()
{
    complete_rotation();
    if ((g_motion_mode == 2 || g_motion_mode == 3) && g_cycle_code == 80) {
        bool moved_or_centre = g_ijk_given || g_arc_form == 2;
        if (moved_or_centre)
            arc_geometry();
        else if (g_nc_target[g_plane_axis1] != g_nc_prev[g_plane_axis1] ||
                 g_nc_target[g_plane_axis2] != g_nc_prev[g_plane_axis2])
            nc_warn("arc without I, J, K or R");
    }
    g_g10_l = 0;
    g_g10_data = 0;
    if (g_gcode_special != 92) {
        if (g_product == 0 && g_gcode_special == 52)
            local_shift_block();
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
