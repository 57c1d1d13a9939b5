// Rotary-axis solution: candidates from the tool axis, acceptance by the tilt direction and the
// ranges, and the choice between two candidates.
#include "kin/kin_solve.h"

#include <cmath>

#include "defs/nc_modal.h"
#include "defs/run_state.h"
#include "kin/kin_axes.h"
#include "kin/kin_chain.h"
#include "kin/kin_pose.h"
#include "kin/kin_stroke.h"
#include "geom/geom.h"

int g_rot_solution_count = 0;
void (*g_kin_long_move_hook)(double, double, double, double) = nullptr;

// A candidate: the angles of rotary axis 1 and 2 in radians.
struct KinCandidate {
    double a[2];
};

static const double RAD_TO_DEG = 180.0 / KIN_PI;
// A solved pair must turn the straight tool onto the requested axis within this distance.
static const double REPRODUCE_TOL = 1e-6;
// Rotary jump (degrees) that counts as a long move when the solution count drops to one.
static const double LONG_MOVE_DEG = 160.0;
// In-plane part of a unit vector below which it counts as lying along the axis.
static const double PARALLEL_TOL = 1e-12;
// Candidates whose distances or residues differ by less than this tie.
static const double CHOICE_TOL = 1e-6;

// Full-circle angle in (-pi, pi]; atan2(0, 0) = 0.
static double full_angle(double n, double d) {
    if (n == 0.0 && d == 0.0) return 0.0;
    const double r = std::atan2(n, d);
    return r == -KIN_PI ? KIN_PI : r;
}

// arctan(n / d) with a zero denominator giving +pi/2, -pi/2 or 0 by the sign of n.
static double quotient_angle(double n, double d) {
    if (d == 0.0) return n > 0.0 ? KIN_PI / 2 : (n < 0.0 ? -KIN_PI / 2 : 0.0);
    return std::atan(n / d);
}

// The other candidate of a first angle: the same axis half a turn away.
static double half_turn(double t) { return t >= 0.0 ? t - KIN_PI : t + KIN_PI; }

// Order A solves rotary axis 1 first (it carries axis 2 on HEAD machines).
static bool order_a() {
    return g_rot_type == 1 || (g_rot_type == 2 && kin_axis_index(1) == 2);
}

// Angle of the tool axis that the singular solution keeps for the first-solved axis f.
static double singular_angle(int f, const double ref[2]) {
    const int sigma = kin_axis_sign(f);
    double t = sigma * ref[f - 1] / RAD_TO_DEG;
    if (!order_a() && kin_axis_index(1) == 1) t = 0.0;
    if (g_is_heidenhain && g_tilt_plane_tool_axis) t = g_plane_spc / RAD_TO_DEG;
    if (g_is_siemens && g_tilt_plane_tool_axis)
        t = kin_axis_order3(sigma * ref[f - 1]) / RAD_TO_DEG;
    return t;
}

// 1 when the angles (radians, signs applied) turn the straight tool (0, 0, 1) onto u.
static bool reproduces(const double u[3], const double a1, const double a2) {
    const double len = vec_length(u);
    if (!(len > 0.0)) return true;
    const double angles[2] = {a1 * RAD_TO_DEG, a2 * RAD_TO_DEG};
    const double z[3] = {0.0, 0.0, 1.0};
    double v[3];
    kin_block_tool_pose(angles, z, v);
    double err = 0.0;
    for (int i = 0; i < 3; i++) err += (v[i] - u[i] / len) * (v[i] - u[i] / len);
    return std::sqrt(err) < REPRODUCE_TOL;
}

// Candidates of machines whose rotary axes turn about the coordinate axes, signs not yet
// applied. nc: the reader plug-in variant (no singular case: 0 and -pi). Returns the count;
// 0 for axis pairs the table does not cover.
static int plain_candidates(const double u[3], const double ref[2], bool nc, KinCandidate c[2]) {
    const bool a_first = order_a();
    const int f = a_first ? 1 : 2, o = 3 - f;
    const int af = kin_axis_index(f), ao = kin_axis_index(o);
    const int p = kin_axis_pair(f)[0], q = kin_axis_pair(f)[1];
    double t[2];
    int n = 2;
    const bool z_row = af == 2 && (ao == 0 || ao == 1);
    if (z_row && u[p] == 0.0 && u[q] == 0.0) {
        if (nc) {
            t[0] = 0.0;
            t[1] = -KIN_PI;
        } else {
            t[0] = singular_angle(f, ref);
            n = 1;
        }
    } else {
        if (af == 2 && ao == 0) {
            t[0] = quotient_angle(-u[p], u[q]);
        } else if (af == 2 && ao == 1) {
            t[0] = quotient_angle(u[q], u[p]);
        } else if (a_first && af == 1 && ao == 2) {
            // The inner axis turns about the tool, so the outer one alone must bring the tool
            // into its own plane: the turn back has to clear u[q], not u[p].
            t[0] = quotient_angle(u[q], u[p]);
        } else if (af == 1 && ao == 0) {
            if (u[q] == 0.0 && u[p] != 0.0)
                t[0] = u[p] > 0.0 ? 0.0 : KIN_PI;
            else
                t[0] = quotient_angle(u[q], u[p]);
        } else if ((a_first && af == 0 && ao != 0) || (!a_first && af == 0 && ao == 1)) {
            if (u[q] == 0.0)
                t[0] = u[p] > 0.0 ? KIN_PI / 2 : (u[p] < 0.0 ? -KIN_PI / 2 : 0.0);
            else if (u[p] == 0.0)
                t[0] = u[q] < 0.0 ? KIN_PI : 0.0;
            else
                t[0] = std::atan(-u[p] / u[q]);
        } else {
            return 0;
        }
        t[1] = half_turn(t[0]);
    }
    const int op = kin_axis_pair(o)[0], oq = kin_axis_pair(o)[1];
    int count = 0;
    for (int k = 0; k < n; k++) {
        const double ct = std::cos(t[k]), st = std::sin(t[k]);
        double w[3];
        w[af] = u[af];
        w[p] = ct * u[p] + st * u[q];
        w[q] = ct * u[q] - st * u[p];
        // The other axis along the tool leaves its angle free: rounding residue of the turn
        // back must not pick one at random, so it takes the angle of (0, 0).
        double second = 0.0;
        if (std::hypot(w[op], w[oq]) >= PARALLEL_TOL)
            second = ao == 0 ? full_angle(-w[op], w[oq]) : full_angle(w[oq], w[op]);
        KinCandidate k_c;
        k_c.a[f - 1] = t[k];
        k_c.a[o - 1] = second;
        // A first angle the geometry cannot pair with any second angle is dropped.
        if (reproduces(u, kin_axis_sign(1) * k_c.a[0], kin_axis_sign(2) * k_c.a[1]))
            c[count++] = k_c;
    }
    return count;
}

// ---- Inclined and general-vector axes ------------------------------------------------------
// The forward chain turns the tool direction a about the inner axis and then about the outer
// one: u = R_outer R_inner a (HEAD: outer axis 1; TABLE and MIX: outer axis 2, always plain).
// The intermediate direction z = R_inner a = R_outer^-1 u keeps its components along both
// axes, which fixes z up to the sign of its part along their cross product; each sign gives
// one candidate, and each angle is the turn that carries one direction onto the other.

enum { FAMILY_QUADRATIC, FAMILY_ARCCOS, FAMILY_NONE_IF_NEGATIVE };

// Unit direction of rotary axis j as the forward chain turns about it (plain: its coordinate
// axis), read from the rotation by a quarter turn.
static bool axis_direction(int j, bool plain, double d[3]) {
    double r[3][3];
    for (int i = 0; i < 3; i++) {
        double e[3] = {0.0, 0.0, 0.0};
        e[i] = 1.0;
        if (plain)
            kin_rotate_rotary_plain(j, e, r[i], 0.0, 1.0);
        else
            kin_rotate_rotary(j, e, r[i], 0.0, 1.0);
    }
    d[0] = (r[1][2] - r[2][1]) / 2;
    d[1] = (r[2][0] - r[0][2]) / 2;
    d[2] = (r[0][1] - r[1][0]) / 2;
    const double len = vec_length(d);
    if (!(len > 1e-9) || !std::isfinite(len)) return false;
    for (int i = 0; i < 3; i++) d[i] /= len;
    return true;
}

// Turn about unit axis d that carries v1 onto v2, or fallback when either lies along d.
static double turn_between(const double d[3], const double v1[3], const double v2[3],
                           double fallback) {
    double a[3], b[3], c[3];
    const double da = vec_dot(d, v1), db = vec_dot(d, v2);
    for (int i = 0; i < 3; i++) {
        a[i] = v1[i] - da * d[i];
        b[i] = v2[i] - db * d[i];
    }
    if (vec_length(a) < 1e-11 || vec_length(b) < 1e-11) return fallback;
    vec_cross(a, b, c);
    return full_angle(vec_dot(d, c), vec_dot(a, b));
}

// How many candidates an orientation beyond the axes' reach keeps, as the closed forms of
// the usual layouts do; and which angle orders the two candidates (larger first).
static int inclined_family(int* key_axis, bool* by_sine) {
    const int a1 = kin_axis_index(1), a2 = kin_axis_index(2);
    const bool incl1 = kin_axis_form(1) != KIN_FORM_PLAIN;
    const bool incl2 = kin_axis_form(2) != KIN_FORM_PLAIN;
    *key_axis = 2;
    *by_sine = false;
    if (g_rot_type == 1) {
        if (a1 == 2 && !incl1 && incl2 && a2 != 2) return FAMILY_ARCCOS;
        if (a1 == 1 && !incl1 && incl2 && a2 == 1) return FAMILY_ARCCOS;
        *by_sine = true;
        return FAMILY_QUADRATIC;
    }
    if (incl1 && a2 == 2) {
        *key_axis = 1;
        return FAMILY_ARCCOS;
    }
    if (incl1 && a2 == 0) {
        *key_axis = 1;
        return FAMILY_NONE_IF_NEGATIVE;
    }
    *by_sine = true;
    return FAMILY_QUADRATIC;
}

static int inclined_candidates(const double axis[3], const double ref[2], KinCandidate c[2]) {
    double u[3] = {axis[0], axis[1], axis[2]};
    const double ulen = vec_length(u);
    if (!(ulen > 0.0) || !std::isfinite(ulen)) return 0;
    for (int i = 0; i < 3; i++) u[i] /= ulen;
    double a[3] = {g_default_tool_axis[0], g_default_tool_axis[1], g_default_tool_axis[2]};
    const double alen = vec_length(a);
    if (!(alen > 0.0)) return 0;
    for (int i = 0; i < 3; i++) a[i] /= alen;

    const bool head = g_rot_type == 1;
    const int outer = head ? 1 : 2, inner = 3 - outer;
    double d_out[3], d_in[3];
    if (!axis_direction(outer, !head, d_out) || !axis_direction(inner, false, d_in)) return 0;
    const double g = vec_dot(d_out, d_in);
    const double den = 1.0 - g * g;
    if (den < 1e-12) return 0;  // parallel axes reach no more than one of them
    const double p_out = vec_dot(d_out, u), p_in = vec_dot(d_in, a);
    const double x = (p_out - g * p_in) / den;
    const double y = (p_in - g * p_out) / den;
    const double w2 = (1.0 - x * x - y * y - 2.0 * x * y * g) / den;

    int key_axis;
    bool by_sine;
    const int family = inclined_family(&key_axis, &by_sine);
    int n;
    double w;
    if (w2 > 0.0) {
        n = 2;
        w = std::sqrt(w2);
    } else if (family == FAMILY_NONE_IF_NEGATIVE && w2 < 0.0) {
        return 0;
    } else {
        n = family == FAMILY_QUADRATIC ? 1 : 2;
        w = 0.0;
    }
    double nrm[3];
    vec_cross(d_out, d_in, nrm);
    const double fb_out = kin_axis_sign(outer) * ref[outer - 1] / RAD_TO_DEG;
    const double fb_in = kin_axis_sign(inner) * ref[inner - 1] / RAD_TO_DEG;
    for (int k = 0; k < n; k++) {
        const double s = k == 0 ? w : -w;
        double z[3];
        for (int i = 0; i < 3; i++) z[i] = x * d_out[i] + y * d_in[i] + s * nrm[i];
        const double zlen = vec_length(z);
        if (zlen > 0.0)
            for (int i = 0; i < 3; i++) z[i] /= zlen;
        c[k].a[inner - 1] = turn_between(d_in, a, z, fb_in);
        c[k].a[outer - 1] = turn_between(d_out, z, u, fb_out);
    }
    if (n == 2) {
        const double k0 = by_sine ? std::sin(c[0].a[key_axis - 1]) : c[0].a[key_axis - 1];
        const double k1 = by_sine ? std::sin(c[1].a[key_axis - 1]) : c[1].a[key_axis - 1];
        if (k1 > k0) {
            const KinCandidate t = c[0];
            c[0] = c[1];
            c[1] = t;
        }
    }
    return n;
}

// ---- Acceptance and choice -----------------------------------------------------------------

static double distance(int i, double angle, double ref) {
    if (g_rot_shortest[i]) return std::fabs(kin_rotary_delta(ref, angle));
    return std::fabs(angle - ref);
}

static double residue(double angle) {
    return std::fabs(angle - std::trunc(angle / 360.0) * 360.0);
}

// Index (0 or 1) of the chosen candidate; angles in degrees.
static int choose(const double cand[2][2], const double ref[2]) {
    int primary = g_rot_type == 3 ? 1 : 0;
    if (g_angle_fanuc2) primary = 1 - primary;
    const int secondary = 1 - primary;
    const double dp0 = distance(primary, cand[0][primary], ref[primary]);
    const double dp1 = distance(primary, cand[1][primary], ref[primary]);
    if (std::fabs(dp0 - dp1) >= CHOICE_TOL) return dp1 < dp0 ? 1 : 0;
    const double ds0 = distance(secondary, cand[0][secondary], ref[secondary]);
    const double ds1 = distance(secondary, cand[1][secondary], ref[secondary]);
    if (std::fabs(ds0 - ds1) >= CHOICE_TOL) return ds1 < ds0 ? 1 : 0;
    const double rp0 = residue(cand[0][primary]), rp1 = residue(cand[1][primary]);
    if (std::fabs(rp0 - rp1) >= CHOICE_TOL) return rp1 < rp0 ? 1 : 0;
    return residue(cand[1][secondary]) < residue(cand[0][secondary]) ? 1 : 0;
}

// Signs, the tilt direction and the ranges; the long-move warning; the count; the result.
static void accept_and_choose(const KinCandidate* c, int n, const double ref[2],
                              const int range_on[2], const double range1[2],
                              const double range2[2], double out[2]) {
    double acc[2][2];
    int count = 0;
    for (int k = 0; k < n; k++) {
        double t1 = kin_axis_sign(1) * c[k].a[0];
        double t2 = kin_axis_sign(2) * c[k].a[1];
        if (g_is_heidenhain && !kin_rotary_direction_ok(t1, t2)) continue;
        if (!kin_fit_angle(ref[0], range_on[0], range1[0], range1[1], &t1)) continue;
        if (!kin_fit_angle(ref[1], range_on[1], range2[0], range2[1], &t2)) continue;
        acc[count][0] = t1 * RAD_TO_DEG;
        acc[count][1] = t2 * RAD_TO_DEG;
        count++;
    }
    if (g_motion_mode > 0 && g_tcp_mode == 2 && g_run_mode.load() >= 1 &&
        (range_on[0] || range_on[1]) && g_rot_solution_count == 2 && count == 1 &&
        (std::fabs(acc[0][0] - ref[0]) > LONG_MOVE_DEG ||
         std::fabs(acc[0][1] - ref[1]) > LONG_MOVE_DEG) &&
        g_kin_long_move_hook)
        g_kin_long_move_hook(ref[0], ref[1], acc[0][0], acc[0][1]);
    g_rot_solution_count = count;
    if (count == 0) {
        out[0] = out[1] = 0.0;
        return;
    }
    const int k = count == 1 ? 0 : choose(acc, ref);
    out[0] = acc[k][0];
    out[1] = acc[k][1];
}

static bool any_inclined() {
    return kin_axis_form(1) != KIN_FORM_PLAIN || kin_axis_form(2) != KIN_FORM_PLAIN;
}

void kin_solve_rotary(const double axis[3], const double ref[2], const int range_on[2],
                      const double range1[2], const double range2[2], double out[2]) {
    if (any_inclined()) {
        kin_solve_rotary_inclined(axis, ref, range_on, range1, range2, out);
        return;
    }
    KinCandidate c[2];
    const int n = plain_candidates(axis, ref, false, c);
    accept_and_choose(c, n, ref, range_on, range1, range2, out);
}

void kin_solve_rotary_inclined(const double axis[3], const double ref[2], const int range_on[2],
                               const double range1[2], const double range2[2], double out[2]) {
    KinCandidate c[2];
    const int n = inclined_candidates(axis, ref, c);
    accept_and_choose(c, n, ref, range_on, range1, range2, out);
}

void kin_solve_rotary_nc(const double axis[3], double out[2]) {
    KinCandidate c[2];
    const double ref[2] = {0.0, 0.0};
    const int n = any_inclined() ? inclined_candidates(axis, ref, c)
                                 : plain_candidates(axis, ref, true, c);
    double best = 9999999.0;
    out[0] = out[1] = 0.0;
    for (int k = 0; k < n; k++) {
        double t1 = kin_axis_sign(1) * c[k].a[0];
        double t2 = kin_axis_sign(2) * c[k].a[1];
        if (g_is_heidenhain && !kin_rotary_direction_ok(t1, t2)) continue;
        if (!kin_check_rotary_range(&t1, &t2)) continue;
        const double sum = std::fabs(t1) + std::fabs(t2);
        if (sum < best) {
            best = sum;
            out[0] = t1 * RAD_TO_DEG;
            out[1] = t2 * RAD_TO_DEG;
        }
    }
}
