// The program-to-machine chain in its four cases, the work-offset helpers, the tilted-plane
// transforms and the tool-length offset vector.
#include "kin/kin_chain.h"

#include <cstdio>

#include "defs/cfg_hooks.h"
#include "defs/lang.h"
#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "kin/kin_axes.h"
#include "kin/kin_display.h"
#include "kin/kin_interp.h"
#include "kin/kin_pose.h"
#include "kin/kin_rotary.h"
#include "kin/kin_solve.h"
#include "geom/geom.h"

// Tip position and tool direction left by the last kin_to_machine call; the direction starts along
// +Z. kin_path_point and kin_path_point2 put their pose in the arrays they are handed instead.
double g_tool_tip[3] = {0.0, 0.0, 0.0};
double g_tool_axis[3] = {0.0, 0.0, 1.0};

// Both frames start as unit matrices and the origin at zero, so plane coordinates equal work
// coordinates until an axis-order function fills the plane. The initialiser is positional and has
// to follow the field order of TiltPlane.
TiltPlane g_tilt_plane = {{0.0, 0.0, 0.0},
                          {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0},
                          {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0},
                          0,
                          0,
                          {0.0, 0.0, 0.0},
                          {0.0, 0.0, 0.0},
                          {0.0, 0.0, 0.0}};
// The chain takes only the value 1 as an active plane; any other value runs the plain path.
int g_tilt_plane_on = 0;
int g_tilt_plane_tool_axis = 0;
int g_tilt_plane_angle_mode = 0;
double g_tilt_plane_angles[2] = {0.0, 0.0};
int g_tilt_plane_add_rot_offset = 0;
double g_plane_spc = 0.0;
int g_polar_on = 0;
double g_polar_angle_offset = 0.0;
int g_cyl_on = 0;
int g_cyl_axis = 0;
// Divides a linear coordinate into a rotary one. At zero or below, chain_forward passes the
// programmed fifth axis through instead.
double g_cyl_divisor = 0.0;
double g_rot_angle_offset[2] = {0.0, 0.0};
// May stay null: kin_axis_order2 then rejects a bad order code silently.
void (*g_kin_warn)(const char* text) = nullptr;

// ---- Work offsets and the tilted plane -----------------------------------------------------

void kin_sub_work_offset(const double in[5], double out[5]) {
    for (int i = 0; i < 5; i++) out[i] = in[i] - g_work_offset[i];
}

// Turns the point by the plane's axes, shifts it by the plane's origin, then places it in the
// work. With unit axes, origin X 10 and work offset X 100, program X 1 becomes 11 and then 111.
void kin_plane_to_work(const double prog[3], double out[3]) {
    const double p[3] = {prog[0], prog[1], prog[2]};
    double v[3];
    geom_mat3_mul_vec(g_tilt_plane.axes, p, v);
    for (int i = 0; i < 3; i++) v[i] += g_tilt_plane.origin[i];
    // A rotated placement brings its own offset, so g_work_offset is not added on top of it.
    if (g_work_place_rotated) {
        geom_mat3_mul_vec(g_work_place_matrix, v, out);
        for (int i = 0; i < 3; i++) out[i] += g_work_place_offset[i];
    } else {
        for (int i = 0; i < 3; i++) out[i] = v[i] + g_work_offset[i];
    }
}

// Undoes kin_plane_to_work step by step in reverse order: 111 less 10 less 100 gives X 1 again.
// The round trip holds only while g_work_save_matrix is the inverse of g_work_place_matrix and the
// plane's inverse matches its axes.
void kin_coord_rotate(const double point[3], double out[3]) {
    double d[3];
    if (g_work_place_rotated) {
        double r[3];
        for (int i = 0; i < 3; i++) r[i] = point[i] - g_work_place_offset[i];
        geom_mat3_mul_vec(g_work_save_matrix, r, d);
        for (int i = 0; i < 3; i++) d[i] -= g_tilt_plane.origin[i];
    } else {
        for (int i = 0; i < 3; i++) d[i] = point[i] - g_tilt_plane.origin[i] - g_work_offset[i];
    }
    geom_mat3_mul_vec(g_tilt_plane.inverse, d, out);
}

// ---- The chain -----------------------------------------------------------------------------

// Gauge length less the arbor shift: the tool-length term of the chain.
static double length_term() {
    return kin_tool_len() - (double)g_cur_arbor_shift;
}

// Changes the linear axes only: along the default tool axis on an angle head, otherwise straight
// along Z. It pairs with sub_length_term, and the two must pick the same direction or a position
// read back would not match the one sent out.
void kin_add_length_term(double mach[5]) {
    const double delta = length_term();
    if (kin_tool_dir_tilted())
        for (int i = 0; i < 3; i++) mach[i] += delta * g_default_tool_axis[i];
    else
        mach[2] += delta;
}

// The same term taken off a program-side position (X Y Z of v).
static void sub_length_term(double v[3]) {
    const double delta = length_term();
    if (kin_tool_dir_tilted())
        for (int i = 0; i < 3; i++) v[i] -= delta * g_default_tool_axis[i];
    else
        v[2] -= delta;
}

// Guards the indexing of five-element positions; an axis number outside 0 to 4 means the length
// offset is not applied.
static bool len_axis_valid() { return g_len_axis >= 0 && g_len_axis < 5; }

// The offset the commanded position carries beyond the program position, taken off a target:
// the tool-length vector under the automatic tool offset, else the active length offset.
static void sub_offset_term(double v[5]) {
    // The two offsets exclude each other: under the automatic offset, g_len_offset is not taken
    // off directly as well.
    if (g_auto_tool_offset) {
        v[0] -= g_tool_len_vector[0];
        v[2] -= g_tool_len_vector[2];
    } else if (g_len_comp_dir && len_axis_valid()) {
        v[g_len_axis] -= g_len_offset;
    }
}

// Machine input: the pose from the machine axes; the program position, the move's target and
// the commanded copy from the machine position.
static void chain_machine_input(const double mach[5], double tip[3], double axis[3]) {
    kin_tool_pose(mach, tip, axis);
    double p[5];
    kin_sub_work_offset(mach, p);
    // The three copies start equal and then part: the target loses the length offset and the
    // length term, the commanded copy only the length term, and g_prog_pos neither.
    for (int i = 0; i < 5; i++) g_prog_pos[i] = g_nc_target[i] = g_nc_cmd_pos[i] = p[i];
    if (g_auto_tool_offset) {
        g_nc_target[0] -= g_tool_len_vector[0];
        g_nc_target[2] -= g_tool_len_vector[2];
    } else if (g_len_comp_dir && len_axis_valid()) {
        g_nc_target[g_len_axis] -= g_len_offset;
    }
    sub_length_term(g_nc_target);
    sub_length_term(g_nc_cmd_pos);
}

// Menu-forced tool-centre-point control.
static void chain_tcp(const double prog[5], double mach[5], double tip[3], double axis[3]) {
    // The rotary axes are settled first, because the tip may have to be turned by them before
    // kin_machine_point can derive the linear axes from it.
    mach[3] = prog[3] + g_work_offset[3] + g_rot_angle_offset[0];
    mach[4] = prog[4] + g_work_offset[4] + g_rot_angle_offset[1];
    for (int i = 0; i < 3; i++) tip[i] = prog[i] + g_work_offset[i];
    if (g_rot_type != 2) tip[2] += length_term();
    if (!(kin_tcl_table_coord() && g_work_offset[3] == 0.0 && g_work_offset[4] == 0.0)) {
        // The tip is turned only when offsets have moved a rotary axis away from its programmed
        // value; the comparison is exact.
        if ((g_rot_type == 2 && (mach[3] != prog[3] || mach[4] != prog[4])) ||
            (g_rot_type == 3 && mach[4] != prog[4]))
            kin_rotate_pos_type2(tip);
    }
    // Copied out because mach is also the output of the next call.
    const double angles[2] = {mach[3], mach[4]};
    kin_machine_point(tip, angles, mach);
    kin_tool_axis_from_angles(angles, axis);
    const double len = kin_tool_len();
    const double shift = (double)g_cur_arbor_shift;
    // The machine position is already fixed here, so only the reported tip moves, by the
    // difference between the length used and the active offset. With a gauge length of 120 and an
    // offset of 100 it goes back 20 along the tool axis. Type 2 added no length term above, so it
    // compares the arbor shift instead.
    if (g_rot_type != 2) {
        if (g_len_offset != len)
            for (int i = 0; i < 3; i++) tip[i] -= (len - g_len_offset) * axis[i];
    } else if (g_len_offset != shift) {
        for (int i = 0; i < 3; i++) tip[i] -= (shift - g_len_offset) * axis[i];
    }
}

// The rotary ranges of the rotary-axis solution: the rotary entries of stroke set 0.
static void rotary_ranges(int range_on[2], double range1[2], double range2[2]) {
    const StrokeSet& s = g_machine_def.stroke_sets[0];
    range_on[0] = s.given[3];
    range_on[1] = s.given[4];
    range1[0] = s.range[3][0];
    range1[1] = s.range[3][1];
    range2[0] = s.range[4][0];
    range2[1] = s.range[4][1];
}

// Forwards. repose: after the angles were replaced by program + offset angles, take the tip
// and axis again from the resulting machine position.
static void chain_forward(const double prog[5], double mach[5], double tip[3], double axis[3],
                          bool repose) {
    if (g_tilt_plane_on != 1) {
        double m[5];
        if (g_polar_on) {
            kin_xy_to_polar(prog, 1, m);
        } else if (g_cyl_on) {
            // An invalid plane axis falls back to Z, which keeps the index within prog.
            const int normal = g_plane_axis3 >= 0 && g_plane_axis3 < 5 ? g_plane_axis3 : 2;
            m[0] = prog[normal];
            m[1] = 0.0;
            m[2] = prog[2];
            m[3] = prog[3];
            // With a divisor of 0.5, a programmed 45 on the cylinder axis becomes 90 on the fifth
            // axis.
            m[4] = (g_cyl_divisor > 0.0 && g_cyl_axis >= 0 && g_cyl_axis < 5)
                       ? prog[g_cyl_axis] / g_cyl_divisor
                       : prog[4];
        } else {
            for (int i = 0; i < 5; i++) m[i] = prog[i];
        }
        // Offsets go on after the polar or cylinder conversion, which therefore works on pure
        // program coordinates.
        for (int i = 0; i < 5; i++) m[i] += g_work_offset[i];
        kin_add_length_term(m);
        for (int i = 0; i < 5; i++) mach[i] = m[i];
        kin_tool_pose(mach, tip, axis);
        return;
    }
    // The work offset or placement is already contained in this tip, so the plane path does not
    // add it again.
    kin_plane_to_work(prog, tip);
    double angles[2] = {0.0, 0.0};
    if (g_tilt_plane_tool_axis) {
        // Elements 6 to 8 are the plane's Z axis: the third row starts as 0 0 1 and turn_frame
        // turns each row as a vector.
        const double* z_axis = g_tilt_plane.axes + 6;
        if (g_work_place_rotated) {
            geom_mat3_mul_vec(g_work_place_matrix, z_axis, axis);
        } else {
            for (int i = 0; i < 3; i++) axis[i] = z_axis[i];
        }
        if (g_tilt_plane_angle_mode == 2) {
            angles[0] = g_tilt_plane_angles[0];
            angles[1] = g_tilt_plane_angles[1];
        } else {
            // mach still holds the previous angles here, which the solution takes as its
            // reference. They have to be read before mach is overwritten below, and callers must
            // pass in a filled array.
            const double ref[2] = {mach[3], mach[4]};
            int range_on[2];
            double range1[2], range2[2];
            rotary_ranges(range_on, range1, range2);
            kin_solve_rotary(axis, ref, range_on, range1, range2, angles);
        }
    } else {
        for (int i = 0; i < 3; i++) axis[i] = g_default_tool_axis[i];
    }
    const double shift = (double)g_cur_arbor_shift;
    // chain_backward reverses this by adding the shift to the program Z. On an unturned plane with
    // no offsets and a shift of 20, Z 5 gives a tip at -15, and reading it back gives -15 + 20 =
    // 5.
    for (int i = 0; i < 3; i++) tip[i] -= shift * axis[i];
    kin_rotate_pos(tip, angles, mach);
    mach[3] = angles[0];
    mach[4] = angles[1];
    // Only the rotary axes are replaced; the linear axes stay as kin_rotate_pos found them for the
    // earlier angles. Without repose, tip and axis also still describe those earlier angles.
    if (g_tilt_plane_add_rot_offset) {
        mach[3] = prog[3] + g_work_offset[3];
        mach[4] = prog[4] + g_work_offset[4];
        if (repose) kin_tool_pose(mach, tip, axis);
    }
}

// Backwards: the program position, target and commanded copy from the machine axes.
static void chain_backward(const double mach[5], double tip[3], double axis[3]) {
    kin_tool_pose(mach, tip, axis);
    // A block in machine coordinates bypasses the plane, except on a Heidenhain control, where the
    // plane stays in force.
    if (g_tilt_plane_on == 1 && (!g_block_mach_coord || g_is_heidenhain)) {
        double p[3];
        kin_coord_rotate(tip, p);
        for (int i = 0; i < 3; i++) g_prog_pos[i] = p[i];
        g_prog_pos[2] += (double)g_cur_arbor_shift;
        for (int i = 0; i < 5; i++) g_nc_target[i] = g_nc_cmd_pos[i] = g_prog_pos[i];
    } else {
        double p[5];
        kin_sub_work_offset(mach, p);
        // Along the tool direction, as the forward case added it: a machine position read
        // back must give the program position that produced it, also on an angle head.
        sub_length_term(p);
        for (int i = 0; i < 5; i++) g_prog_pos[i] = g_nc_target[i] = g_nc_cmd_pos[i] = p[i];
        sub_offset_term(g_nc_target);
        return;
    }
    // Reached from the tilted-plane branch only; the other branch has already taken the offset off
    // in sub_offset_term. The commanded copy keeps it.
    if (g_len_comp_dir && len_axis_valid()) g_nc_target[g_len_axis] -= g_len_offset;
}

// Applies to a given target the same two subtractions as the untilted branch of chain_backward, so
// the two must stay in step. The work offset is not touched here.
void kin_machine_block_target(double p[5]) {
    if (g_tilt_plane_on == 1 && g_is_heidenhain)
        return;
    sub_length_term(p);
    sub_offset_term(p);
}

static bool chain_goes_backward() {
    return g_block_mach_coord || g_gcode_special == 531 || g_gcode_special == 536;
}

// The four cases on arguments. The program position is read only by the forward cases, the
// machine position only by the machine-input and backward cases (and as the reference angles
// of a tilted plane).
static void chain(const double prog[5], double mach[5], double tip[3], double axis[3],
                  bool repose) {
    // The order of the tests is the precedence: machine input overrides tool-centre-point control,
    // which in turn overrides a machine-coordinate block.
    if (g_pos_input_mode == 2)
        chain_machine_input(mach, tip, axis);
    else if (g_tcp_mode != 0)
        chain_tcp(prog, mach, tip, axis);
    else if (!chain_goes_backward())
        chain_forward(prog, mach, tip, axis, repose);
    else
        chain_backward(mach, tip, axis);
}

// Runs the chain on the global position. The forward cases update g_mach_pos, the other two the
// program-side positions; the copy of the machine position and the rotary sines and cosines are
// refreshed either way.
void kin_to_machine() {
    double prog[5];
    for (int i = 0; i < 5; i++) prog[i] = g_prog_pos[i];
    chain(prog, g_mach_pos, g_tool_tip, g_tool_axis, false);
    for (int i = 0; i < 5; i++) g_mach_pos_copy[i] = g_mach_pos[i];
    // g_rot_trig holds cosine then sine of the first rotary axis, followed by cosine then sine of
    // the second.
    kin_sincos_deg(g_mach_pos[3], kin_axis_sign(1), &g_rot_trig[1], &g_rot_trig[0]);
    kin_sincos_deg(g_mach_pos[4], kin_axis_sign(2), &g_rot_trig[3], &g_rot_trig[2]);
}

void kin_origin_tool_shift() {
    double p[5];
    if (g_is_heidenhain || g_is_siemens) {
        // The data check never steps the machine position along a move.
        kin_sub_work_offset(g_check_running ? g_mach_pos : g_mach_pos_copy, p);
    } else {
        // The length term is taken off the copy only long enough to derive the program position
        // from it.
        const double delta = -length_term();
        if (kin_tool_dir_tilted())
            for (int i = 0; i < 3; i++) g_mach_pos_copy[i] += delta * g_default_tool_axis[i];
        else
            g_mach_pos_copy[2] += delta;
        kin_sub_work_offset(g_mach_pos_copy, p);
        const int first = kin_tool_dir_tilted() ? 0 : 2;
        // Restores the touched axes from g_mach_pos instead of adding the term back, so they end
        // equal to the current machine position.
        for (int i = first; i < 3; i++) g_mach_pos_copy[i] = g_mach_pos[i];
    }
    for (int i = 0; i < 5; i++)
        g_nc_prev[i] = g_nc_target[i] = g_nc_cmd_pos[i] = g_nc_last_abs[i] = g_prog_pos[i] = p[i];
    // On these two controls the length offset comes off every program-side position except
    // g_nc_cmd_pos. With Z 250 and an offset of 120, the commanded value stays 250 and the others
    // become 130.
    if ((g_is_heidenhain || g_is_siemens) && len_axis_valid()) {
        const int a = g_len_axis;
        g_nc_prev[a] -= g_len_offset;
        g_nc_target[a] -= g_len_offset;
        g_nc_last_abs[a] -= g_len_offset;
        g_prog_pos[a] -= g_len_offset;
    }
}

// Works on a local copy seeded from mach, which supplies the reference angles of a tilted plane.
// The result goes to g_mach_pos, not back into mach, and only when the chain ran forwards.
void kin_path_point(const double prog[5], double mach[5], double tip[3], double axis[3]) {
    double local[5];
    for (int i = 0; i < 5; i++) local[i] = mach[i];
    // Must mirror the case selection in chain; if the two disagreed, g_mach_pos would miss a
    // result or be overwritten by a mere input.
    const bool forward = g_pos_input_mode != 2 && (g_tcp_mode != 0 || !chain_goes_backward());
    chain(prog, local, tip, axis, true);
    if (forward)
        for (int i = 0; i < 5; i++) g_mach_pos[i] = local[i];
}

// Unlike kin_path_point, writes the machine position into the caller's array and leaves g_mach_pos
// alone unless that is the array passed. The machine-input and backward cases still overwrite the
// global program positions.
void kin_path_point2(const double prog[5], double mach[5], double tip[3], double axis[3]) {
    chain(prog, mach, tip, axis, true);
}

// ---- Tilted-plane frames --------------------------------------------------------------------

// Turns every row of the frame about coordinate k by deg (sine negated when flip).
static void turn_frame(double rows[9], int k, double deg, bool flip) {
    // The pairs run cyclically, Y taking Z then X, so that positive angles turn in the same sense
    // about all three coordinates.
    static const int pair[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    double s, c;
    kin_sincos_deg(deg, 1, &s, &c);
    if (flip) s = -s;
    for (int r = 0; r < 3; r++)
        kin_rotate_about_axis(rows + 3 * r, rows + 3 * r, c, s, k, pair[k][0], pair[k][1]);
}

static void unit_frame(double rows[9]) {
    // Indices 0, 4 and 8 are the diagonal.
    for (int i = 0; i < 9; i++) rows[i] = i % 4 == 0 ? 1.0 : 0.0;
}

// Builds the frame from three turns about the fixed X, Y and Z in that order, ignoring order_code,
// and puts the origin at zero. The inverse is renewed with it because kin_coord_rotate relies on
// the pair matching.
void kin_axis_order() {
    double* rows = g_tilt_plane.axes;
    unit_frame(rows);
    for (int k = 0; k < 3; k++) turn_frame(rows, k, g_tilt_plane.angles[k], false);
    geom_mat3_invert(rows, g_tilt_plane.inverse);
    for (int i = 0; i < 3; i++) g_tilt_plane.origin[i] = 0.0;
}

void kin_axis_order2() {
    TiltPlane& tp = g_tilt_plane;
    int code = tp.order_code;
    // The base code packs three axis numbers of 1 to 3 into two bits each: 27 is 16 + 2*4 + 3, so
    // X, Y, Z. Adding 128 marks the two-angle variant, so 155 shares that order, and 125 is an
    // alias of 27 that uses two angles.
    int base = code == 125 ? 27 : (code >= 128 ? code - 128 : code);
    int order[3] = {base / 16 - 1, base / 4 % 4 - 1, base % 4 - 1};
    // These six codes are the permutations of three different axes; a code that repeats or lacks
    // an axis is refused.
    bool known = base == 27 || base == 39 || base == 57 || base == 45 || base == 30 || base == 54;
    if (!known) {
        if (g_kin_warn) {
            char text[120];
            std::snprintf(text, sizeof text,
                          lang_text("tilted plane with the axis order code %d is not built",
                                    "軸順序コード %d の傾斜面は作れません"),
                          code);
            g_kin_warn(text);
        }
        // Nothing has been written yet, so the previous plane stays in force.
        return;
    }
    // An incremental plane goes on turning from the axes already there.
    if (tp.incremental != 1) unit_frame(tp.axes);
    if (code >= 155) {
        for (int i = 0; i < 2; i++) {
            double deg = tp.angles[i];
            turn_frame(tp.axes, order[i], deg, i == 1);
            // The stored angle changes its unit in place: 30 becomes about 0.5236, while 90 and
            // 180 stay as they are. Angles must therefore be set afresh before another call, and
            // kin_axis_order3 converts them back.
            if (deg != 90.0 && deg != 180.0 && deg != -180.0) tp.angles[i] = deg * KIN_PI / 180.0;
        }
    } else {
        // The turns are about fixed coordinates, so applying the last one first amounts to turning
        // about the carried axes in the coded order. Code 125 leaves the third angle out.
        for (int i = code == 125 ? 1 : 2; i >= 0; i--) turn_frame(tp.axes, order[i], tp.angles[i], false);
    }
    geom_mat3_invert(tp.axes, tp.inverse);
    double o[3];
    geom_mat3_mul_vec(tp.axes, tp.offset, o);
    // The offset is measured along the turned axes and had to be turned first; the base is added
    // as it stands.
    for (int i = 0; i < 3; i++) tp.origin[i] = o[i] + tp.base[i];
}

// Returns, in degrees, the one plane angle that the order code selects, or default_angle for a
// code not listed. For code 155 a stored 0.5236 comes back as 30.
double kin_axis_order3(double default_angle) {
    const TiltPlane& tp = g_tilt_plane;
    int index;
    switch (tp.order_code) {
    case 27: case 155: case 125: case 39: case 167: index = 0; break;
    case 30: case 158: case 54: case 182: index = 1; break;
    case 57: case 185: case 45: case 173: index = 2; break;
    default: return default_angle;
    }
    const double a = tp.angles[index];
    // The two-angle variants leave their first two angles in radians, except the exact
    // quarter values; the solution reads degrees.
    if (tp.order_code >= 155 && index < 2 && a != 90.0 && a != 180.0 && a != -180.0)
        return a * 180.0 / KIN_PI;
    return a;
}

// ---- Tool-length offset vector -------------------------------------------------------------

int g_mazak_len_vec = 0;

// Replaces g_tool_len_vector by one of three rules; angle counts only in the last, where 0 gives
// the whole offset in Z and 90 the whole offset in X.
void kin_tool_length_vector(double angle) {
    const double h = g_len_offset;
    double* v = g_tool_len_vector;
    if (g_is_osp && g_rot_type == 1 && g_gcode_special == 353) {
        double s1, c1, s2, c2;
        kin_sincos_deg(g_mach_pos[3], kin_axis_sign(1), &s1, &c1);
        kin_sincos_deg(g_mach_pos[4], kin_axis_sign(2), &s2, &c2);
        const bool arbor_top = g_tool_base_point == BASE_ARBOR_TOP;
        const double len = arbor_top ? kin_tool_len() : length_term();
        v[0] = len * s2 * c1;
        v[1] = len * s2 * s1;
        // The vector is the shift of the tip against an untilted tool, so it vanishes at zero
        // tilt. With a length of 100, a first angle of 0 and a second of 90 turning positively, it
        // is 100 in X and -100 in Z.
        v[2] = len * (c2 - 1.0);
        if (arbor_top) v[2] += h;
    } else if (g_is_mazak && g_tilt_plane_on != 1 && g_tcp_mode == 0 && !g_mazak_len_vec) {
        v[0] = 0.0;
        v[1] = 0.0;
        v[2] = h;
    } else {
        double s, c;
        kin_sincos_deg(angle, 1, &s, &c);
        v[0] = h * s;
        v[1] = 0.0;
        v[2] = h * c;
    }
}

// Code that calls through the g_cfg_ pointers reaches these functions only after this has run.
void kin_attach_hooks()
{
    g_cfg_kin_to_machine = kin_to_machine;
    g_cfg_kin_offset_matrix_update = kin_offset_matrix_update;
    g_cfg_kin_active_origin_update = kin_active_origin_update;
    g_cfg_kin_tool_length_vector = kin_tool_length_vector;
}
