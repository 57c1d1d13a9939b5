// Single-axis rotations, the exact-quarter sine and cosine, and the tool pose.
#include "kin/kin_pose.h"

#include <cmath>

#include "kin/kin_axes.h"

// Turns two rotary angles into sines and cosines, applies them to vectors about one axis at a
// time, and chains these turns into the tool tip and tool axis. The direction sign of an axis
// enters once, in the sine and cosine, so the rotations take ready values and need no sign. For
// directions turn_by_type sets the order of the two axes; kin_tool_pose follows the same order for
// the tip and adds the offsets between the pivots. No state is kept between calls, but the layout
// is read from g_machine_def and g_rot_type. The inverse chains of kin_rotary.cpp rely on this
// order and must change with it.
void kin_sincos_deg(double angle, int sign, double* out_sin, double* out_cos) {
    const double a = angle;
    // An angle that is no number turns nothing, so that no NaN reaches a pose.
    if (a == 0.0 || a == 360.0 || a == -360.0 || !std::isfinite(a)) {
        *out_sin = 0.0;
        *out_cos = 1.0;
    } else if (a == 90.0 || a == -270.0) {
        *out_sin = sign;
        *out_cos = 0.0;
    } else if (a == -90.0 || a == 270.0) {
        *out_sin = -sign;
        *out_cos = 0.0;
    } else if (a == 180.0 || a == -180.0) {
        *out_sin = 0.0;
        *out_cos = -1.0;
    } else {
        // The sign goes into the angle, so it flips the sine and leaves the cosine: sign -1 and 30
        // degrees give -0.5 and 0.866, as the exact cases do by putting it on the sine alone.
        const double x = sign * a / 180.0 * KIN_PI;
        *out_sin = std::sin(x);
        *out_cos = std::cos(x);
    }
}

// ---- Single-axis rotations ---------------------------------------------------------------

void kin_rotate_about_axis(const double in[3], double out[3], double cos_a, double sin_a, int k,
                           int p0, int p1) {
    // The copy lets in and out be one array: the p1 line still needs the old p0 component after
    // out[p0] is written.
    const double v[3] = {in[0], in[1], in[2]};
    // Copied, not computed, so the part along the axis picks up no rounding.
    out[k] = v[k];
    out[p0] = cos_a * v[p0] - sin_a * v[p1];
    out[p1] = sin_a * v[p0] + cos_a * v[p1];
}

void kin_rotate_inclined(const double in[3], double out[3], double st, double ct, double sin_a,
                         double cos_a, int k, const int pair[2]) {
    // Works by change of frame: lean the vector until the tilted axis lies on k, turn plainly,
    // lean back. With k = 2, p0 = 0 and st = ct = 0.7071, the axis itself (0.7071, 0, 0.7071)
    // becomes w[k] = 1, w[p0] = 0, so no angle moves it.
    const int p0 = pair[0], p1 = pair[1];
    double w[3];
    w[k] = ct * in[k] + st * in[p0];
    w[p0] = ct * in[p0] - st * in[k];
    w[p1] = in[p1];
    kin_rotate_about_axis(w, w, cos_a, sin_a, k, p0, p1);
    // The lean is undone from w, which already holds the whole turned vector, so out may be in.
    out[k] = ct * w[k] - st * w[p0];
    out[p0] = ct * w[p0] + st * w[k];
    out[p1] = w[p1];
}

void kin_rotate_inclined2(const double in[3], double out[3], double st, double ct, double sphi,
                          double cphi, double sin_a, double cos_a, int k, const int pair[2]) {
    if (k == 2) {
        // The form pairs the axis with the other of X and Y, which an axis about Z lacks.
        kin_rotate_about_axis(in, out, cos_a, sin_a, k, pair[0], pair[1]);
        return;
    }
    // m is the other of X and Y; this holds for k = 0 or 1, which the early return ensures.
    const int m = 1 - k;
    double a[3], b[3], d[3];
    // Two steps bring the axis onto k: a turn within X-Y, then one between k and Z. The axis
    // therefore has the components ct * cphi on k, ct * sphi on m and st on Z.
    a[k] = cphi * in[k] + sphi * in[m];
    a[m] = cphi * in[m] - sphi * in[k];
    a[2] = in[2];
    b[k] = ct * a[k] + st * a[2];
    b[2] = ct * a[2] - st * a[k];
    b[m] = a[m];
    kin_rotate_about_axis(b, b, cos_a, sin_a, k, pair[0], pair[1]);
    // The two steps are undone in reverse order, elevation first; swapping them would give another
    // axis.
    d[k] = ct * b[k] - st * b[2];
    d[2] = st * b[k] + ct * b[2];
    d[m] = b[m];
    out[k] = cphi * d[k] - sphi * d[m];
    out[m] = cphi * d[m] + sphi * d[k];
    out[2] = d[2];
}

void kin_rotate_rotary(int j, const double in[3], double out[3], double cos_a, double sin_a) {
    const int k = kin_axis_index(j);
    const int* pair = kin_axis_pair(j);
    const double* tilt = kin_axis_tilt(j);
    switch (kin_axis_form(j)) {
    case KIN_FORM_INCLINED:
        // The inclined forms take sine before cosine and the plain turn cosine before sine, while
        // tilt and turn store the cosine first. All are doubles, so a swapped pair still compiles.
        kin_rotate_inclined(in, out, tilt[1], tilt[0], sin_a, cos_a, k, pair);
        break;
    case KIN_FORM_VECTOR: {
        const double* turn = kin_axis_turn(j);
        kin_rotate_inclined2(in, out, tilt[1], tilt[0], turn[1], turn[0], sin_a, cos_a, k, pair);
        break;
    }
    default:
        kin_rotate_about_axis(in, out, cos_a, sin_a, k, pair[0], pair[1]);
        break;
    }
}

void kin_rotate_rotary_plain(int j, const double in[3], double out[3], double cos_a,
                             double sin_a) {
    const int* pair = kin_axis_pair(j);
    kin_rotate_about_axis(in, out, cos_a, sin_a, kin_axis_index(j), pair[0], pair[1]);
}

void kin_turn_pair_about(int j, double v[3], const double centre[3], double cos_a,
                         double sin_a) {
    const int* pair = kin_axis_pair(j);
    // Both differences are taken before v is written. About Z by 90 degrees with centre (10, 0),
    // the point (12, 0) gives a = 2, b = 0 and lands on (10, 2).
    const double a = v[pair[0]] - centre[pair[0]];
    const double b = v[pair[1]] - centre[pair[1]];
    v[pair[0]] = cos_a * a - sin_a * b + centre[pair[0]];
    v[pair[1]] = sin_a * a + cos_a * b + centre[pair[1]];
}

// ---- Tool pose -----------------------------------------------------------------------------

// Tiny components of a five-axis tool axis are exactly zero, so that straight tools compare
// equal to the default direction.
static void clean_axis(double axis[3]) {
    // The vector is not scaled again: dropping a component of 1e-9 alters a unit length by about
    // 5e-19, less than a double can show near 1.
    for (int i = 0; i < 3; i++)
        if (std::fabs(axis[i]) < 1e-9) axis[i] = 0.0;
}

// Turns v by R2 and R1 with the tool-axis rules of the rotary type.
static void turn_by_type(const double v[3], double c1, double s1, double c2, double s2,
                         double out[3]) {
    // On HEAD axis 1 carries axis 2, so the turn about axis 2 comes first. Otherwise axis 1 comes
    // first and axis 2 is plain, matching kin_turn_pair_about, which turns the tip.
    if (g_rot_type == 1) {
        kin_rotate_rotary(2, v, out, c2, s2);
        kin_rotate_rotary(1, out, out, c1, s1);
    } else {
        kin_rotate_rotary(1, v, out, c1, s1);
        kin_rotate_rotary_plain(2, out, out, c2, s2);
    }
}

void kin_tool_pose(const double mach[5], double tip[3], double axis[3]) {
    const MachineDef& m = g_machine_def;
    if (!kin_five_axes()) {
        for (int i = 0; i < 3; i++) {
            tip[i] = mach[i];
            axis[i] = g_default_tool_axis[i];
        }
        return;
    }
    double s1, c1, s2, c2;
    kin_sincos_deg(mach[3], kin_axis_sign(1), &s1, &c1);
    kin_sincos_deg(mach[4], kin_axis_sign(2), &s2, &c2);
    const double len = kin_tool_len();
    const double* hp = m.head_position;
    if (g_rot_type == 1) {
        // The tip is the spindle-side point (0, 0, -len), seen from head_position.
        double h[3] = {-hp[0], -hp[1], -hp[2] - len};
        kin_rotate_rotary(2, h, h, c2, s2);
        // head_offset enters between the turns, so it swings with axis 1 but not with axis 2.
        for (int i = 0; i < 3; i++) h[i] -= m.head_offset[i];
        kin_rotate_rotary(1, h, h, c1, s1);
        for (int i = 0; i < 3; i++) tip[i] = h[i] + m.head_centre[i] + mach[i];
    } else if (g_rot_type == 2) {
        const double* c1p = m.table_position;
        const double* c2p = m.table_offset;
        double d[3];
        // Moving into coordinates relative to table_position makes table_offset, the centre for
        // axis 2, an offset from that point too.
        for (int i = 0; i < 3; i++) d[i] = mach[i] - c1p[i];
        // The length comes off before the table turns, as the tool does not turn with the table in
        // the machine.
        if (kin_tool_dir_tilted())
            for (int i = 0; i < 3; i++) d[i] -= len * g_default_tool_axis[i];
        else
            d[2] -= len;
        kin_rotate_rotary(1, d, d, c1, s1);
        kin_turn_pair_about(2, d, c2p, c2, s2);
        for (int i = 0; i < 3; i++) tip[i] = d[i] + c1p[i];
    } else {
        const double* c1p = m.table_position;
        // With hp = (0, 0, 100) and len = 50, h is (0, 0, -150). A plain turn of +90 degrees about
        // Y makes it (-150, 0, 0), and the tip becomes mach + (-150, 0, 100).
        double h[3] = {-hp[0], -hp[1], -hp[2] - len};
        kin_rotate_rotary(1, h, h, c1, s1);
        for (int i = 0; i < 3; i++) tip[i] = h[i] + hp[i] + mach[i];
        // The table turns the finished tip, linear position included, so this has to follow the
        // sum above.
        kin_turn_pair_about(2, tip, c1p, c2, s2);
    }
    turn_by_type(g_default_tool_axis, c1, s1, c2, s2, axis);
    clean_axis(axis);
}

void kin_tool_axis_from_angles(const double angles[2], double axis[3]) {
    if (!kin_five_axes()) {
        for (int i = 0; i < 3; i++) axis[i] = g_default_tool_axis[i];
        return;
    }
    double s1, c1, s2, c2;
    kin_sincos_deg(angles[0], kin_axis_sign(1), &s1, &c1);
    kin_sincos_deg(angles[1], kin_axis_sign(2), &s2, &c2);
    // Same turns and clean-up as in kin_tool_pose, so equal angles give an identical axis from
    // both.
    turn_by_type(g_default_tool_axis, c1, s1, c2, s2, axis);
    clean_axis(axis);
}

void kin_block_tool_pose(const double angles[2], const double in[3], double out[3]) {
    double s1, c1, s2, c2;
    kin_sincos_deg(angles[0], kin_axis_sign(1), &s1, &c1);
    kin_sincos_deg(angles[1], kin_axis_sign(2), &s2, &c2);
    // No five-axis test and no clean-up here: the angles are applied as given, and residues near
    // 1e-17 can remain where a component should vanish. Compare results with a tolerance, as the
    // candidate check in kin_solve.cpp does.
    turn_by_type(in, c1, s1, c2, s2, out);
}
