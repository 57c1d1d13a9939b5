/*
 * Turns a block's programmed target into the commanded position g_nc_cmd_pos. nc_post_block adds
 * the tool length, then applies the G11 rotation, the rotation levels, the G353 head vector and
 * the mirror, in that order; arc centres and directions follow the same path. When a rotation is
 * cancelled it works backwards, from the commanded position to a target without the length term.
 * The other functions supply the scaling, rotation and arc geometry for this, or carry the control
 * points of a curve through rotation and mirror. Nearly all state is global, so the order of calls
 * matters.
 */
#include "nc/nc_post.h"

#include <algorithm>
#include <cmath>

#include "defs/ctl.h"
#include "kin/kin_chain.h"
#include "nc/nc_dialect.h"
#include "nc/nc_nurbs.h"
#include "nc/nc_state.h"
#include "defs/view_hooks.h"

// A block with special code 92 is left unscaled even while scaling is on.
static bool scaling_applies() { return g_scaling_on && g_gcode_special != 92; }

// Stretches the distance from the scaling centre: with centre 10 and factor 2, a value of 15
// becomes 20. Axes other than 0 to 2, and those without a scale effect, keep their value.
void nc_scale_value(int axis, double* value)
{
    if (!scaling_applies() || axis < 0 || axis > 2 || !g_scale_effect[axis])
        return;
    double factor = g_scale_common ? g_scale_common_factor : g_scale_factor[axis];
    *value = (*value - g_scale_centre[axis]) * factor + g_scale_centre[axis];
}

// Scales the two plane coordinates named by idx[0] and idx[1]; the third passes through unscaled.
// Input and output are both indexed by coordinate, not by place in idx.
void nc_scale_coord(const int idx[3], const double p[3], double out[3])
{
    double v0 = p[idx[0]], v1 = p[idx[1]], v2 = p[idx[2]];
    nc_scale_value(idx[0], &v0);
    nc_scale_value(idx[1], &v1);
    out[idx[0]] = v0;
    out[idx[1]] = v1;
    out[idx[2]] = v2;
}

void nc_polar_angle(double x, double y, double* radius, double* angle)
{
    *radius = std::sqrt(x * x + y * y);
    // The centre itself has no direction; angle 0 is given and the division by zero avoided.
    if (*radius == 0.0) {
        *angle = 0.0;
        return;
    }
    double c = x / *radius;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    *angle = std::acos(c) * 180.0 / M_PI;
    // acos covers only 0 to 180, so the lower half is reflected: x = 0, y = -2 gives 90 and then
    // 270.
    if (y < 0.0)
        *angle = 360.0 - *angle;
}

// Quarter turns get exact values because the library cosine of 90 degrees is about 6e-17, not 0,
// which would leave tiny offsets on axes that should stand still. Angles outside one turn, such as
// 450, take the general path.
void nc_exact_cos_sin(double deg, double* cos_a, double* sin_a)
{
    if (deg == 0.0 || deg == 360.0 || deg == -360.0) { *cos_a = 1.0; *sin_a = 0.0; }
    else if (deg == 90.0 || deg == -270.0) { *cos_a = 0.0; *sin_a = 1.0; }
    else if (deg == -90.0 || deg == 270.0) { *cos_a = 0.0; *sin_a = -1.0; }
    else if (deg == 180.0 || deg == -180.0) { *cos_a = -1.0; *sin_a = 0.0; }
    else {
        *cos_a = std::cos(deg * 0.0174532925199433);
        *sin_a = std::sin(deg * 0.0174532925199433);
    }
}

// p comes in relative to the centre and leaves as an absolute point. centre is indexed by
// coordinate here, unlike in nc_rotate_point2.
void nc_rotate_point(double p[3], const int axes[3], double cos_a, double sin_a, const double centre[3])
{
    int a = axes[0], b = axes[1], c = axes[2];
    if (cos_a == 1.0 && sin_a == 0.0) {
        p[a] += centre[a];
        p[b] += centre[b];
        p[c] += centre[c];
        return;
    }
    double pa = p[a], pb = p[b];
    p[a] = pa * cos_a - pb * sin_a + centre[a];
    p[b] = pa * sin_a + pb * cos_a + centre[b];
    p[c] += centre[c];
}

// The inverse of nc_rotate_point, so the centre comes off before the turn. With centre (10, 0) and
// 90 degrees, (1, 0) is rotated to (10, 1), and this takes it back to (1, 0).
void nc_unrotate_point(double p[3], const int axes[3], double cos_a, double sin_a, const double centre[3])
{
    int a = axes[0], b = axes[1], c = axes[2];
    double pa = p[a] - centre[a], pb = p[b] - centre[b];
    p[a] = pa * cos_a + pb * sin_a;
    p[b] = -pa * sin_a + pb * cos_a;
    p[c] -= centre[c];
}

// centre is given in the order of axes: centre[0] belongs to axes[0], whichever coordinate that
// is. With g_rot_relative p is an offset from the centre and the centre is added on all three
// axes; otherwise p is absolute and its third coordinate is left alone.
void nc_rotate_point2(double p[3], const int axes[3], double cos_a, double sin_a, const double centre[3])
{
    int a = axes[0], b = axes[1];
    if (g_rot_relative) {
        double pa = p[a], pb = p[b];
        p[a] = pa * cos_a - pb * sin_a + centre[0];
        p[b] = pa * sin_a + pb * cos_a + centre[1];
        p[axes[2]] += centre[2];
        return;
    }
    double pa = p[a] - centre[0], pb = p[b] - centre[1];
    p[a] = pa * cos_a - pb * sin_a + centre[0];
    p[b] = pa * sin_a + pb * cos_a + centre[1];
}

void nc_unrotate_point2(double p[3], const int axes[3], double cos_a, double sin_a, const double centre[3])
{
    nc_rotate_point2(p, axes, cos_a, -sin_a, centre);
}

// Turns a point about a level's centre (given per coordinate) in the level's plane.
static void rotate_about_level(double p[3], const NcRotLevel& lv, const double centre[3])
{
    // Reorders the centre from coordinate order to the plane order nc_rotate_point2 expects.
    const double ordered[3] = {centre[lv.axes[0]], centre[lv.axes[1]], centre[lv.axes[2]]};
    nc_rotate_point2(p, lv.axes, lv.cos_a, lv.sin_a, ordered);
}

// Directions have no position, so they turn without a centre.
static void rotate_vector(double v[3], const NcRotLevel& lv)
{
    int a = lv.axes[0], b = lv.axes[1];
    double va = v[a], vb = v[b];
    v[a] = va * lv.cos_a - vb * lv.sin_a;
    v[b] = va * lv.sin_a + vb * lv.cos_a;
}

// Row r of axes receives unit vector r after the turns of at most two levels, and centre that of
// level 0. Without an active rotation it returns 0 and leaves both outputs unwritten.
int nc_rotation_axes(double axes[9], double centre[3])
{
    if (g_rot_state != 2 || g_rot_stack_count <= 0)
        return 0;
    for (int r = 0; r < 3; r++) {
        double* v = axes + 3 * r;
        v[0] = v[1] = v[2] = 0.0;
        v[r] = 1.0;
        for (int k = 0; k < g_rot_stack_count && k < 2; k++)
            rotate_vector(v, g_rot_levels[k]);
    }
    for (int i = 0; i < 3; i++)
        centre[i] = g_rot_levels[0].centre[i];
    return 1;
}

static bool is_arc() { return g_motion_mode == 2 || g_motion_mode == 3; }

void nc_add_tool_len_vector(double p[3])
{
    const double* v = g_tool_len_vector;
    // OSP polar interpolation (G137) positions the tool tip itself.
    if (g_product == 1 && g_polar_on && g_ref_move_kind == 0)
        return;
    if (g_cyl_on && g_cyl_state != 1 && g_ref_move_kind == 0) {
        // On the cylinder the vector's first component goes to the axis normal to the plane
        // instead of X.
        p[g_plane_axis3] += v[0];
        p[2] += v[2];
    } else if (g_product == 1 && g_osp_tool_len_mode) {
        for (int i = 0; i < 3; i++)
            p[i] += v[i];
    } else if (g_rot_state == 2 && g_len_axis >= 0 && g_len_axis < 3) {
        // Under a rotation the plain length goes on its own axis, as nc_post_block turns the whole
        // position afterwards and the length with it.
        p[g_len_axis] += g_len_offset;
    } else {
        p[0] += v[0];
        p[2] += v[2];
    }
}

static bool len_offset_applies()
{
    return g_pos_input_mode == 0 && g_len_comp_dir != 0 && g_tcp_mode == 0 && g_len_axis >= 0 && g_len_axis < 3;
}

// Repeats the choice of length term made in nc_post_block, so that a cancelled rotation can take
// it off again. One branch adds and another assigns, so term must come in zeroed. States 1 and 3
// of g_osp_g353_state leave it unchanged.
void nc_length_term(double term[5])
{
    // Under OSP G353 the commanded position carries the head's vector instead (from the
    // block after the one that switched it on).
    if (g_osp_g353_state == 2) {
        for (int i = 0; i < 3; i++)
            term[i] += g_tool_len_vector[i];
    } else if (g_osp_g353_state == 0) {
        if (g_auto_tool_offset)
            nc_add_tool_len_vector(term);
        else if (len_offset_applies())
            term[g_len_axis] = g_len_offset;
    }
}

// OSP G11: the program speaks in the rotated frame about the selected entry's local shift.
// The defining block takes the rotation off the target (the tool stays); in force it turns
// the commanded position; the cancelling block turns the target back, the commanded position
// with it, so the tool stays where it is.
static void osp_g11_rotation()
{
    const int* axes = g_osp_g11_axes;
    int e = g_work_offset_index;
    // The index selects a row of g_local_shifts, so one outside the table must not get further.
    if (e < 0 || e >= NC_WORK_OFFSET_ENTRIES)
        return;
    double* centre = g_local_shifts[e];
    const double c = g_osp_g11_cos, s = g_osp_g11_sin;
    if (g_osp_g11_state == 1) {
        nc_unrotate_point(g_nc_target, axes, c, s, centre);
    } else if (g_osp_g11_state == 2) {
        // In force only the commanded position turns; the target stays in the program's frame,
        // hence the return before g_nc_last_abs is rewritten.
        nc_rotate_point(g_nc_cmd_pos, axes, c, s, centre);
        if (is_arc()) {
            nc_rotate_point(g_arc_centre_cmd, axes, c, s, centre);
            if (s != 0.0) {
                for (double* v : {g_arc_start_dir, g_arc_end_dir}) {
                    double va = v[axes[0]], vb = v[axes[1]];
                    v[axes[0]] = va * c - vb * s;
                    v[axes[1]] = va * s + vb * c;
                }
            }
        }
        return;
    } else {
        nc_rotate_point(g_nc_target, axes, c, s, centre);
        nc_rotate_point(g_nc_cmd_pos, axes, c, s, centre);
        g_osp_g11_cos = 1.0;
        g_osp_g11_sin = 0.0;
        // centre points into g_local_shifts, so this clears the entry's stored shift. It has to
        // follow the two rotations, which still use it.
        for (int i = 0; i < 5; i++)
            centre[i] = 0.0;
        g_osp_g11_state = 0;
    }
    // The target has changed frame, and incremental words must build on the new value.
    for (int i = 0; i < 3; i++)
        g_nc_last_abs[i] = g_nc_target[i];
}

// OSP G353: the block of the H word keeps the tool where it is and the target becomes the
// tip; from then on the commanded position carries the head's vector; G354 puts the vector
// back on the target and ends it.
static void osp_g353_vector()
{
    const double* v = g_tool_len_vector;
    if (g_osp_g353_state == 1) {
        // With the tool at 100 and a vector of 30 the target becomes 70; from the next block on
        // state 2 adds the 30 back, so an unchanged target still commands 100.
        for (int i = 0; i < 3; i++)
            g_nc_target[i] = g_nc_last_abs[i] = g_nc_target[i] - v[i];
        g_osp_g353_state = 2;
    } else if (g_osp_g353_state == 2) {
        for (int i = 0; i < 3; i++) {
            g_nc_cmd_pos[i] += v[i];
            if (is_arc())
                g_arc_centre_cmd[i] += v[i];
        }
    } else if (g_osp_g353_state == 3) {
        for (int i = 0; i < 3; i++) {
            g_nc_target[i] = g_nc_last_abs[i] = g_nc_target[i] + v[i];
            g_nc_cmd_pos[i] = g_nc_target[i];
            // Cleared only after it has gone into the target of this axis.
            g_tool_len_vector[i] = 0.0;
        }
        g_osp_g353_state = 0;
    }
}

void nc_post_block()
{
    // Must come before g_nc_cmd_pos is rewritten; the cancelling branch at the end starts from
    // this copy.
    for (int i = 0; i < 5; i++)
        g_nc_cmd_prev[i] = g_nc_cmd_pos[i];

    if (g_rot_state != 3) {
        // Values under a millionth count as rounding residue and become a true 0.
        for (int i = 0; i < 5; i++)
            if (std::fabs(g_nc_target[i]) < 1e-6)
                g_nc_target[i] = 0.0;
        for (int i = 0; i < 5; i++)
            g_nc_cmd_pos[i] = g_nc_target[i];
        // Centre and normal are worked on as copies, but the start and end directions are turned
        // and mirrored in place, so they must be computed afresh for each arc.
        for (int i = 0; i < 3; i++) {
            g_arc_centre_cmd[i] = g_arc_centre[i];
            g_arc_normal_cmd[i] = i == g_plane_axis3 ? 1.0 : 0.0;
        }
        // Under OSP G353 the head's vector replaces the length term (below).
        if (g_osp_g353_state == 0 && g_auto_tool_offset) {
            nc_add_tool_len_vector(g_nc_cmd_pos);
            if (is_arc())
                nc_add_tool_len_vector(g_arc_centre_cmd);
        } else if (g_osp_g353_state == 0 && len_offset_applies()) {
            g_nc_cmd_pos[g_len_axis] += g_len_offset;
            if (is_arc())
                g_arc_centre_cmd[g_len_axis] += g_len_offset;
        }

        if (g_osp_g11_state >= 1)
            osp_g11_rotation();

        if (g_rot_state == 2 && g_gcode_special != 68) {
            // The last level is applied first and level 0 last. Turns about different centres do
            // not commute, so the order matters.
            for (int k = g_rot_stack_count - 1; k >= 0; k--) {
                const NcRotLevel& lv = g_rot_levels[k];
                double centre[3];
                // The centre is scaled as well, to match positions that already carry the scaling.
                nc_scale_coord(lv.axes, lv.centre, centre);
                rotate_about_level(g_nc_cmd_pos, lv, centre);
                if (is_arc()) {
                    rotate_about_level(g_arc_centre_cmd, lv, centre);
                    rotate_vector(g_arc_start_dir, lv);
                    rotate_vector(g_arc_end_dir, lv);
                    rotate_vector(g_arc_normal_cmd, lv);
                }
            }
        }

        // Runs after the rotation levels, so the head's vector is added in machine directions and
        // is not turned with the program.
        if (g_osp_g353_state != 0)
            osp_g353_vector();

        if (g_mirror_on) {
            for (int i = 0; i < 3; i++) {
                if (!g_mirror_flags[i])
                    continue;
                // Reflects about the mirror value: with 10, a position of 15 becomes 5. Directions
                // only change sign.
                g_nc_cmd_pos[i] = 2.0 * g_mirror_values[i] - g_nc_cmd_pos[i];
                if (is_arc()) {
                    g_arc_centre_cmd[i] = 2.0 * g_mirror_values[i] - g_arc_centre_cmd[i];
                    g_arc_start_dir[i] = -g_arc_start_dir[i];
                    g_arc_end_dir[i] = -g_arc_end_dir[i];
                }
            }
            // One mirrored axis of the plane turns the arc on the machine. The program's code
            // stays, for the blocks after it go on with it; the radius offset, applied before
            // the mirror, is mirrored with the path and keeps its side.
            int a = g_plane_axis1, b = g_plane_axis2;
            // Mirroring both plane axes amounts to a half turn and keeps the arc's sense, so
            // exactly one must be set. The saved mode, negative while no swap is pending, prevents
            // a second swap; 5 - mode exchanges 2 and 3.
            if ((g_mirror_flags[a] != 0) != (g_mirror_flags[b] != 0) && is_arc() && g_mirror_motion_saved < 0) {
                g_mirror_motion_saved = g_motion_mode;
                g_motion_mode = 5 - g_motion_mode;
            }
        }
        return;
    }

    // Rotation being cancelled: the target leaves the rotated frame where the tool is. The
    // commanded position holds the length term, which the next block adds again: it comes off.
    double term[5] = {};
    nc_length_term(term);
    // Nothing in this branch has rewritten g_nc_cmd_pos, so g_nc_cmd_prev holds the same position.
    // The kind decides the extent: all five axes are taken over, or only the two of the plane.
    if (g_rot_levels[0].kind != 0) {
        for (int i = 0; i < 5; i++)
            g_nc_target[i] = g_nc_cmd_prev[i] - term[i];
    } else {
        g_nc_target[g_plane_axis1] = g_nc_cmd_pos[g_plane_axis1] - term[g_plane_axis1];
        g_nc_target[g_plane_axis2] = g_nc_cmd_pos[g_plane_axis2] - term[g_plane_axis2];
    }
    g_rot_stack_count = 0;
    g_rot_state = 0;
    g_rot_levels[0].kind = 0;
    g_origin_axes_redraw = 1;
}

// Derives radii, directions, angle and length from g_nc_prev, g_nc_target and g_arc_centre in
// program coordinates. It has to run before nc_post_block, which turns and mirrors the directions
// set here.
void nc_arc_from_centre()
{
    int a = g_plane_axis1, b = g_plane_axis2;
    for (int i = 0; i < 3; i++)
        g_arc_start_dir[i] = g_arc_end_dir[i] = 0.0;
    double sa = g_nc_prev[a] - g_arc_centre[a], sb = g_nc_prev[b] - g_arc_centre[b];
    double ea = g_nc_target[a] - g_arc_centre[a], eb = g_nc_target[b] - g_arc_centre[b];
    g_arc_radius = std::sqrt(sa * sa + sb * sb);
    g_arc_end_radius = std::sqrt(ea * ea + eb * eb);
    // A zero radius leaves the direction at 0 instead of dividing by it.
    if (g_arc_radius > 0.0) {
        g_arc_start_dir[a] = sa / g_arc_radius;
        g_arc_start_dir[b] = sb / g_arc_radius;
    }
    if (g_arc_end_radius > 0.0) {
        g_arc_end_dir[a] = ea / g_arc_end_radius;
        g_arc_end_dir[b] = eb / g_arc_end_radius;
    }
    double dot = g_arc_start_dir[a] * g_arc_end_dir[a] + g_arc_start_dir[b] * g_arc_end_dir[b];
    dot = std::clamp(dot, -1.0, 1.0);
    double angle = std::acos(dot);
    double cross = g_arc_start_dir[a] * g_arc_end_dir[b] - g_arc_start_dir[b] * g_arc_end_dir[a];
    // acos gives the shorter way round; the sign of the cross product tells whether the motion
    // goes the other way. From (1, 0) to (0, 1) cross is 1: mode 3 keeps 90 degrees, mode 2 gets
    // 270.
    if ((g_motion_mode == 2 && cross > 0.0) || (g_motion_mode == 3 && cross < 0.0))
        angle = 2.0 * M_PI - angle;
    // Start and end in the same direction mean a full circle, not an empty move.
    if (angle == 0.0)
        angle = 2.0 * M_PI;
    g_arc_angle = angle;
    // Uses the mean radius, so an arc whose end radius differs is measured as a spiral; radii 10
    // and 12 over half a turn give 11 pi. The helix height is kept apart and not included.
    g_arc_length = (g_arc_radius + g_arc_end_radius) * angle / 2.0;
    g_arc_helix = g_nc_target[g_plane_axis3] - g_nc_prev[g_plane_axis3];
    g_was_arc = 1;
}

// Carries the control points through rotation and then mirror, in the order nc_post_block uses,
// but adds no tool length. Weights and knots can stay, since such a transformation of the points
// moves the whole curve alike. The points are overwritten, so a second call on the same curve
// would transform them again.
void nc_mirror_points()
{
    NcNurbs& c = g_nurbs;
    if (!c.allocated)
        return;
    for (int j = 0; j < c.point_count; j++) {
        size_t k = static_cast<size_t>(j);
        double p[3] = {c.x[k], c.y[k], c.z[k]};
        if (g_rot_state == 2) {
            for (int l = g_rot_stack_count - 1; l >= 0; l--) {
                const NcRotLevel& lv = g_rot_levels[l];
                double centre[3];
                nc_scale_coord(lv.axes, lv.centre, centre);
                rotate_about_level(p, lv, centre);
            }
        }
        if (g_mirror_on)
            for (int i = 0; i < 3; i++)
                if (g_mirror_flags[i])
                    p[i] = 2.0 * g_mirror_values[i] - p[i];
        c.x[k] = p[0];
        c.y[k] = p[1];
        c.z[k] = p[2];
    }
}
