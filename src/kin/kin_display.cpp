// Axis orientation codes, the table shift, the placement rotation of the active origin and the
// display transform relative to it.
#include "kin/kin_display.h"

#include "defs/nc_modal.h"
#include "kin/kin_axes.h"
#include "kin/kin_pose.h"
#include "geom/geom.h"

// Converts machine positions to the axes and origin that the 3D view shows. The orientation code
// in g_axis_direction is split into two quarter-turn steps, which the two point maps and the
// OpenGL variant apply in matching order. Separately, the work-offset table feeds place_origin,
// which turns the chosen origin through kin_rotary_matrix and stores its point, rotation, inverse,
// marks and flags as shared globals. kin_work_to_display reads that stored state, so an update
// function must run after an offset change before its results are current.
double g_table_shift[3] = {0.0, 0.0, 0.0};
double g_active_origin[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
double g_work_place_offset[3] = {0.0, 0.0, 0.0};
double g_work_place_matrix[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
double g_work_save_matrix[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
double g_origin_axis_marks[9] = {0.2, 0.0, 0.0, 0.0, 0.2, 0.0, 0.0, 0.0, 0.2};
uint32_t g_work_place_rotated = 0;
uint32_t g_origin_point_set = 0;
uint8_t g_offset_changed = 0;
void (*g_kin_gl_rotate)(double angle, double x, double y, double z) = nullptr;

// ---- Orientation codes ---------------------------------------------------------------------
// The tens digit of a code names the first turn (0 none, 1 +90 about Y, 2 -90 about Y, 3 +90
// about X, 4 -90 about X), the units digit the following turn about Z (0 none, 1 +90, 2 180,
// 3 -90). As with glRotated, the turn about Z acts on a point first.

static bool code_known(int code, int* first, int* about_z) {
    // Codes run up to 43; a units digit above 3 names no turn. On false the outputs stay unset, so
    // callers must return before using them.
    if (code < 0 || code >= 50 || code % 10 > 3) return false;
    *first = code / 10;
    *about_z = code % 10;
    return true;
}

static void turn_z(int quarter, double v[3]) {
    const double x = v[0], y = v[1];
    switch (quarter) {
    case 1: v[0] = -y; v[1] = x; break;
    case 2: v[0] = -x; v[1] = -y; break;
    case 3: v[0] = y; v[1] = -x; break;
    default: break;
    }
}

static void turn_first(int kind, double v[3]) {
    const double x = v[0], y = v[1], z = v[2];
    switch (kind) {
    case 1: v[0] = z; v[2] = -x; break;
    case 2: v[0] = -z; v[2] = x; break;
    case 3: v[1] = -z; v[2] = y; break;
    case 4: v[1] = z; v[2] = -y; break;
    default: break;
    }
}

// Turns about Z first, then by the tens digit. With code 11, (1, 2, 3) becomes (-2, 1, 3) about Z
// and then (3, 1, 2) about Y. An unknown code leaves the point unchanged.
void kin_axis_code_map2(double* x, double* y, double* z) {
    int first, about_z;
    if (!code_known(g_axis_direction, &first, &about_z)) return;
    double v[3] = {*x, *y, *z};
    turn_z(about_z, v);
    turn_first(first, v);
    *x = v[0];
    *y = v[1];
    *z = v[2];
}

void kin_axis_code_map(double* x, double* y, double* z) {
    // Undoing a turn means the opposite sign about the same axis, so 1 swaps with 2 and 3 with 4.
    static const int inverse_first[5] = {0, 2, 1, 4, 3};
    int first, about_z;
    if (!code_known(g_axis_direction, &first, &about_z)) return;
    double v[3] = {*x, *y, *z};
    // The inverse undoes the last turn first, hence the reversed order against kin_axis_code_map2.
    // For code 11, (3, 1, 2) goes back to (-2, 1, 3) and then to (1, 2, 3).
    turn_first(inverse_first[first], v);
    // The outer modulo keeps 0 at 0 instead of 4; quarter 1 becomes 3, and 2 stays 2.
    turn_z((4 - about_z) % 4, v);
    *x = v[0];
    *y = v[1];
    *z = v[2];
}

void kin_axis_code_gl() {
    int first, about_z;
    if (!g_kin_gl_rotate || !code_known(g_axis_direction, &first, &about_z)) return;
    // OpenGL multiplies each new turn on the right, so the turn issued last acts on a point first.
    // The tens-digit turn must therefore be issued before the one about Z to agree with
    // kin_axis_code_map2.
    switch (first) {
    case 1: g_kin_gl_rotate(90.0, 0.0, 1.0, 0.0); break;
    case 2: g_kin_gl_rotate(-90.0, 0.0, 1.0, 0.0); break;
    case 3: g_kin_gl_rotate(90.0, 1.0, 0.0, 0.0); break;
    case 4: g_kin_gl_rotate(-90.0, 1.0, 0.0, 0.0); break;
    default: break;
    }
    switch (about_z) {
    case 1: g_kin_gl_rotate(90.0, 0.0, 0.0, 1.0); break;
    case 2: g_kin_gl_rotate(180.0, 0.0, 0.0, 1.0); break;
    case 3: g_kin_gl_rotate(-90.0, 0.0, 0.0, 1.0); break;
    default: break;
    }
}

void kin_axis_code_origin() {
    for (int i = 0; i < 3; i++)
        g_table_shift[i] = g_machine_def.table_moves[i] ? -g_mach_pos[i] : 0.0;
}

// ---- Turns about the rotary axes -----------------------------------------------------------

void kin_rotate_point_axis(const double p[3], double cos_a, double sin_a, double out[3]) {
    kin_rotate_rotary(1, p, out, cos_a, sin_a);
}

void kin_rotate_vector_axis(const double v[3], double cos_a, double sin_a, double out[3]) {
    kin_rotate_rotary_plain(2, v, out, cos_a, sin_a);
}

// Carries a position round with the table. With g_rot_type 2 both rotary angles act, axis 1 before
// axis 2; with 3 only the second does. In other cases, or at zero angles, the point is copied and
// the matrix stays the identity.
void kin_rotary_matrix(const double pos[5], double point[3], double matrix[9], double mark_len,
                       double marks[9]) {
    const MachineDef& m = g_machine_def;
    double s1, c1, s2, c2;
    kin_sincos_deg(pos[3], kin_axis_sign(1), &s1, &c1);
    kin_sincos_deg(pos[4], kin_axis_sign(2), &s2, &c2);
    for (int i = 0; i < 9; i++) matrix[i] = (i % 4 == 0) ? 1.0 : 0.0;
    if (g_rot_type == 2 && (pos[3] != 0.0 || pos[4] != 0.0)) {
        double c[3];
        for (int i = 0; i < 3; i++) c[i] = pos[i] - m.table_position[i];
        kin_rotate_point_axis(c, c1, s1, c);
        // The second axis passes through table_offset, measured from table_position, so this turn
        // must come while c is still relative to table_position.
        kin_turn_pair_about(2, c, m.table_offset, c2, s2);
        for (int i = 0; i < 3; i++) point[i] = c[i] + m.table_position[i];
        // Each row is the image of one unit axis, turned in the same order as the point but
        // without the table offsets, since a direction has no location.
        for (int r = 0; r < 3; r++) {
            double e[3] = {0.0, 0.0, 0.0};
            e[r] = 1.0;
            kin_rotate_point_axis(e, c1, s1, e);
            kin_rotate_vector_axis(e, c2, s2, e);
            for (int i = 0; i < 3; i++) matrix[3 * r + i] = e[i];
        }
    } else if (g_rot_type == 3 && pos[4] != 0.0) {
        for (int i = 0; i < 3; i++) point[i] = pos[i];
        kin_turn_pair_about(2, point, m.table_position, c2, s2);
        for (int r = 0; r < 3; r++) {
            double e[3] = {0.0, 0.0, 0.0};
            e[r] = 1.0;
            kin_rotate_vector_axis(e, c2, s2, e);
            for (int i = 0; i < 3; i++) matrix[3 * r + i] = e[i];
        }
    } else {
        for (int i = 0; i < 3; i++) point[i] = pos[i];
    }
    for (int i = 0; i < 9; i++) marks[i] = mark_len * matrix[i];
}

void kin_work_to_display(const double in[3], double out[3]) {
    double d[3];
    // Working on a copy lets in and out be the same array.
    for (int i = 0; i < 3; i++) d[i] = in[i] - g_work_place_offset[i];
    if (g_active_origin[3] == 0.0 && g_active_origin[4] == 0.0) {
        for (int i = 0; i < 3; i++) out[i] = d[i];
        return;
    }
    // The inverse takes the origin's rotation out of the difference, so this must follow the
    // subtraction.
    geom_mat3_mul_vec(g_work_save_matrix, d, out);
}

// ---- Active origin -------------------------------------------------------------------------

// Places the work at origin: its point, rotation, inverse, marks and flags.
static void place_origin(const double origin[5], double mark_len) {
    for (int i = 0; i < 5; i++) g_active_origin[i] = origin[i];
    g_origin_point_set = 0;
    g_work_place_rotated = 0;
    // Fills g_work_place_offset and g_work_place_matrix, which the point flag and the inverse
    // below read; it has to run before both.
    kin_rotary_matrix(origin, g_work_place_offset, g_work_place_matrix, mark_len,
                      g_origin_axis_marks);
    if ((g_rot_type == 2 && (origin[3] != 0.0 || origin[4] != 0.0)) ||
        (g_rot_type == 3 && origin[4] != 0.0))
        g_work_place_rotated = 1;
    // Tests the turned point, not the X Y Z entered in the offset.
    for (int i = 0; i < 3; i++)
        if (g_work_place_offset[i] != 0.0) g_origin_point_set = 1;
    geom_mat3_invert(g_work_place_matrix, g_work_save_matrix);
    g_offset_changed = 1;
}

// Replaces the active origin with the common shift alone; the selected offset counts again only
// after kin_active_origin_update.
void kin_offset_matrix_update() {
    place_origin(g_work_offsets[0], 0.05);
}

void kin_active_origin_update() {
    const int n = g_work_offset_index;
    double origin[5];
    for (int i = 0; i < 5; i++) {
        origin[i] = g_work_offsets[0][i];
        // An index outside the table selects nothing beyond the common shift.
        if (n > 0 && n < CTL_WORK_OFFSETS) origin[i] += g_work_offsets[n][i];
    }
    place_origin(origin, 0.2);
}
