// Interpolation steps, tilted tool axes, path points, the tool-centre-point way back, polar
// coordinates and rotary radii.
#include "kin/kin_interp.h"

#include <cmath>

#include "defs/nc_modal.h"
#include "kin/kin_axes.h"
#include "kin/kin_chain.h"
#include "kin/kin_pose.h"
#include "kin/kin_rotary.h"
#include "geom/geom.h"

// Computes tool axes and points along a move, and converts positions back to program, polar or
// rotary-radius form. For a step, kin_step_point interpolates the axis from the shared start and
// delta, builds a frame about the path direction and lets kin_dir_to_angles lean the axis by the
// current tilt. The g_step_ and g_tilt_ globals must hold the move's values before stepping
// begins. The way back from tool-centre-point control writes g_prog_pos, while the radius
// functions share one walk through the rotary axes that depends on g_rot_type.
double g_step_axis_start[3] = {0.0, 0.0, 0.0};
double g_step_axis_delta[3] = {0.0, 0.0, 0.0};
double g_tilt_angle_start = 0.0;
double g_tilt_angle_end = 0.0;
double g_tilt_angle_cur = 0.0;
int g_tilt_side = 0;
double g_step_arc_centre[3] = {0.0, 0.0, 0.0};

static bool unit_into(const double v[3], double out[3]) {
    const double len = vec_length(v);
    // Written as a negated comparison so that a NaN length is refused along with zero. On refusal
    // out keeps its former contents, which callers rely on.
    if (!(len > 0.0)) return false;
    for (int i = 0; i < 3; i++) out[i] = v[i] / len;
    return true;
}

void kin_step_point(const double point[3], double tilt_step, double i, double frame[3],
                    double axis[3]) {
    for (int k = 0; k < 3; k++) axis[k] = i * g_step_axis_delta[k] + g_step_axis_start[k];
    // With no tilt at either end the interpolated axis is final, and frame is left untouched.
    if (g_tilt_angle_start == 0.0 && g_tilt_angle_end == 0.0) return;
    g_tilt_angle_cur = i * tilt_step + g_tilt_angle_start;
    if (g_motion_mode == 2 || g_motion_mode == 3) {
        const int a = g_plane_axis1, b = g_plane_axis2, n = g_plane_axis3;
        if (a >= 0 && a < 3 && b >= 0 && b < 3 && n >= 0 && n < 3) {
            double r[3] = {0.0, 0.0, 0.0};
            double normal[3] = {0.0, 0.0, 0.0};
            r[a] = point[a] - g_step_arc_centre[a];
            r[b] = point[b] - g_step_arc_centre[b];
            // The normal's sign gives the tangent its travel direction. In the XY plane with r
            // along +X, mode 2 yields -Y (clockwise) and mode 3 yields +Y.
            normal[n] = g_motion_mode == 2 ? 1.0 : -1.0;
            double f[3];
            vec_cross(r, normal, f);
            // At the arc centre r is zero and frame keeps the direction it came in with.
            unit_into(f, frame);
        }
    }
    double w[3] = {0.0, 0.0, 0.0};
    double c[3];
    // w is square to both axis and path, and u is the axis with its part along the path removed.
    // For a path along X and an axis along Z, w is Y and u is Z. If axis and path are parallel,
    // both w and u stay zero.
    vec_cross(axis, frame, c);
    unit_into(c, w);
    double u[3];
    vec_cross(frame, w, u);
    kin_dir_to_angles(frame, w, u, axis);
}

// Angle of (n, d) by the quadrant rules of the tilt frame: exact at the axes.
static double frame_angle(double n, double d) {
    if (d >= 1.0) return 0.0;
    if (d <= -1.0) return KIN_PI;
    if (d == 0.0) return n > 0.0 ? KIN_PI / 2 : (n < 0.0 ? -KIN_PI / 2 : 0.0);
    double t = std::atan(n / d);
    if (d < 0.0) t += n >= 0.0 ? KIN_PI : -KIN_PI;
    return t;
}

// Turns v in place by g_tilt_angle_cur (radians) in a frame where the path direction a lies along
// X and u along Z. Three turns lead into that frame, the tilt is applied, and the same turns are
// undone in reverse order. Both a and u are expected to have unit length.
void kin_dir_to_angles(const double a[3], const double /*w*/[3], const double u[3],
                       double v[3]) {
    const double psi = frame_angle(a[1], a[0]);
    const double rho = std::sqrt(a[0] * a[0] + a[1] * a[1]);
    const double theta = (rho < 1.0 && rho != 0.0) ? std::atan(a[2] / rho) : 0.0;
    const double cps = std::cos(psi), sps = std::sin(psi);
    const double cth = std::cos(theta), sth = std::sin(theta);
    // Into the path frame: about Z by -psi, then the elevation taken out.
    auto into_path = [&](const double in[3], double out[3]) {
        const double x1 = cps * in[0] + sps * in[1];
        const double y1 = -sps * in[0] + cps * in[1];
        out[0] = cth * x1 + sth * in[2];
        out[1] = y1;
        out[2] = -sth * x1 + cth * in[2];
    };
    double ul[3];
    into_path(u, ul);
    // Roll about the path that brings u onto Z. A zero u gives no roll.
    const double phi = frame_angle(ul[1], ul[2]);
    const double cph = std::cos(phi), sph = std::sin(phi);
    double p[3];
    into_path(v, p);
    double x = p[0];
    double y = cph * p[1] - sph * p[2];
    double z = sph * p[1] + cph * p[2];
    const double c = std::cos(g_tilt_angle_cur), s = std::sin(g_tilt_angle_cur);
    double nx = x, ny = y, nz = z;
    // Sides 1 and -1 lean the axis sideways about the path; 2 leans it backwards along the path
    // and other values forwards. For a path along X and an axis along Z, 10 degrees on side 1
    // gives about (0, -0.174, 0.985).
    switch (g_tilt_side) {
    case 1: ny = c * y - s * z; nz = c * z + s * y; break;
    case -1: ny = c * y + s * z; nz = c * z - s * y; break;
    case 2: nx = c * x - s * z; nz = c * z + s * x; break;
    default: nx = c * x + s * z; nz = c * z - s * x; break;
    }
    x = nx;
    y = cph * ny + sph * nz;
    z = -sph * ny + cph * nz;
    const double x1 = cth * x - sth * z;
    const double z1 = sth * x + cth * z;
    v[0] = cps * x1 - sps * y;
    v[1] = sps * x1 + cps * y;
    v[2] = z1;
}

// Goes distance a along the normalised direction b u + c v, then adds e times w. With
// perpendicular unit vectors u and v, a = 10, b = 3 and c = 4 move 6 along u and 8 along v. A zero
// direction leaves out unchanged, even when e is not zero.
void kin_point_along(const double p0[3], const double u[3], const double v[3], const double w[3],
                     double a, double b, double c, double e, double out[3]) {
    double d[3];
    for (int i = 0; i < 3; i++) d[i] = b * u[i] + c * v[i];
    const double len = vec_length(d);
    if (!(len > 0.0)) return;
    for (int i = 0; i < 3; i++) out[i] = p0[i] + a * d[i] / len + e * w[i];
}

void kin_tool_length_shift(const double tip[3], const double axis[3]) {
    const double len = kin_tool_len();
    const double shift = (double)g_cur_arbor_shift;
    double p[3] = {tip[0], tip[1], tip[2]};
    // Replaces the programmed length offset by the arbor shift for type 2, or by the tool length
    // otherwise, along the tool axis. A length of 100 against an offset of 98 moves the point 2
    // along axis.
    if (g_rot_type == 2) {
        if (g_len_offset != shift)
            for (int i = 0; i < 3; i++) p[i] += (shift - g_len_offset) * axis[i];
    } else if (g_len_offset != len) {
        for (int i = 0; i < 3; i++) p[i] += (len - g_len_offset) * axis[i];
    }
    if (!(kin_tcl_table_coord() && g_work_offset[3] == 0.0 && g_work_offset[4] == 0.0)) {
        // Compares the machine's rotary angles with the old program angles, so g_prog_pos[3] and
        // [4] may be overwritten only after this test.
        if ((g_rot_type == 2 && (g_mach_pos[3] != g_prog_pos[3] || g_mach_pos[4] != g_prog_pos[4])) ||
            (g_rot_type == 3 && g_mach_pos[4] != g_prog_pos[4]))
            kin_rotate_pos_type2_back(p);
    }
    // Takes the length off along Z whatever the tool's tilt; type 2 had no tool length added
    // above, so it is left out.
    if (g_rot_type != 2) p[2] -= len - shift;
    for (int i = 0; i < 3; i++) g_prog_pos[i] = p[i] - g_work_offset[i];
    g_prog_pos[3] = g_mach_pos[3] - g_work_offset[3] - g_rot_angle_offset[0];
    g_prog_pos[4] = g_mach_pos[4] - g_work_offset[4] - g_rot_angle_offset[1];
}

// Gives radius in X, zero in Y and the angle in the second rotary value, replacing the incoming
// one. The angle lies from 0 up to 360 degrees before g_polar_angle_offset is added, and is not
// wrapped afterwards. The point (3, -4) gives radius 5 and 360 - 53.13 = 306.87 degrees. X and Y
// are read before out is written, so pos and out may be the same array.
void kin_xy_to_polar(const double pos[5], int with_vector, double out[5]) {
    const double x = pos[0], y = pos[1];
    double radius, angle;
    // Points on an axis are handled first, which keeps the division below away from x = 0; the
    // origin itself gets radius 0 and angle 0.
    if (y == 0.0) {
        radius = std::fabs(x);
        angle = x >= 0.0 ? 0.0 : 180.0;
    } else if (x == 0.0) {
        radius = std::fabs(y);
        angle = y > 0.0 ? 90.0 : 270.0;
    } else {
        radius = std::sqrt(x * x + y * y);
        const double deg = 180.0 / KIN_PI;
        if (x > 0.0 && y > 0.0)
            angle = std::atan(y / x) * deg;
        else if (x > 0.0)
            angle = 360.0 - std::atan(-y / x) * deg;
        else if (y > 0.0)
            angle = 180.0 - std::atan(-y / x) * deg;
        else
            angle = 180.0 + std::atan(y / x) * deg;
    }
    out[1] = 0.0;
    out[2] = pos[2];
    out[3] = pos[3];
    angle += g_polar_angle_offset;
    out[0] = radius;
    out[4] = angle;
    if (with_vector && g_auto_tool_offset) {
        out[0] += g_tool_len_vector[0];
        out[2] += g_tool_len_vector[2];
    }
}

// Distance from rotary axis j: the length of v in the two coordinates which that axis turns.
static double pair_length(int j, const double v[3]) {
    const int* p = kin_axis_pair(j);
    return std::sqrt(v[p[0]] * v[p[0]] + v[p[1]] * v[p[1]]);
}

// The radii of kin_rotary_radii of v, given in the frame where the rotary geometry starts: the
// tip or gauge point less the head or table point for a point, a vector alone for a direction
// (which no head or table offset moves).
static void radii_of(const double mach[5], double v[3], bool direction, double radii[2]) {
    const MachineDef& m = g_machine_def;
    double s1, c1, s2, c2;
    kin_sincos_deg(mach[3], kin_axis_sign(1), &s1, &c1);
    kin_sincos_deg(mach[4], kin_axis_sign(2), &s2, &c2);
    // Zero cancels the head and table offsets for a direction, while the turns still apply.
    const double at = direction ? 0.0 : 1.0;
    if (g_rot_type == 1) {
        // A turn about an axis does not change the distance from it, so each radius is taken
        // before its own turn. The turn is still needed to bring v into the frame of the next
        // axis. Type 1 starts at axis 2, the others at axis 1; v is overwritten on the way.
        radii[1] = pair_length(2, v);
        kin_rotate_rotary(2, v, v, c2, s2);
        for (int i = 0; i < 3; i++) v[i] -= at * m.head_offset[i];
        radii[0] = pair_length(1, v);
    } else if (g_rot_type == 2) {
        radii[0] = pair_length(1, v);
        kin_rotate_rotary(1, v, v, c1, s1);
        for (int i = 0; i < 3; i++) v[i] -= at * m.table_offset[i];
        radii[1] = pair_length(2, v);
    } else {
        radii[0] = pair_length(1, v);
        kin_rotate_rotary(1, v, v, c1, s1);
        // Moves from the head's reference point to the table's, using the current linear axes,
        // before measuring from axis 2.
        for (int i = 0; i < 3; i++) v[i] += at * (m.head_position[i] + mach[i] - m.table_position[i]);
        radii[1] = pair_length(2, v);
    }
}

void kin_rotary_radii(const double mach[5], double radii[2]) {
    const MachineDef& m = g_machine_def;
    const double* hp = m.head_position;
    // The tip seen from the head point, with the tool hanging down Z. With a zero head position
    // and length 100 it is (0, 0, -100), so an axis turning X and Z has radius 100.
    double v[3] = {-hp[0], -hp[1], -hp[2] - kin_tool_len()};
    if (g_rot_type == 2)
        for (int i = 0; i < 3; i++) v[i] = mach[i] - m.table_position[i];
    radii_of(mach, v, false, radii);
}

void kin_tool_radii(const double mach[5], double up, double radii[2], double across[2]) {
    const MachineDef& m = g_machine_def;
    const double* hp = m.head_position;
    const double* u = g_default_tool_axis;
    const double len = kin_tool_len();
    double v[3] = {-hp[0], -hp[1], -hp[2] - len};
    if (g_rot_type == 2) {
        // The table types place the tool by its gauge point; the tip lies the length below it,
        // as kin_tool_pose takes it.
        for (int i = 0; i < 3; i++) v[i] = mach[i] - m.table_position[i];
        if (kin_tool_dir_tilted())
            for (int i = 0; i < 3; i++) v[i] -= len * u[i];
        else
            v[2] -= len;
    }
    // Shifts the measured point from the tip towards the spindle by up; 0 measures the tip itself.
    for (int i = 0; i < 3; i++) v[i] += up * u[i];
    radii_of(mach, v, false, radii);
    // The share of the tool axis lying across each rotary axis: 0 when they are parallel, 1 when
    // perpendicular. It needs its own vector because the call above has already changed v.
    double d[3] = {u[0], u[1], u[2]};
    radii_of(mach, d, true, across);
}
