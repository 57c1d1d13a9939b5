// Address words of a block and where their values go. The same axis word can land in
// the target, the local shift of G52, a work-offset entry of G10, the intermediate point
// of G28/G30, the machine position of G53, the scaling centre of G51, the mirror values
// of G50.1/G51.1 or a rotation centre of G68: the G word read before it decides, so words
// are order-sensitive.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/tool_select.h"
#include <cmath>

#include "kin/kin_chain.h"
#include "kin/kin_display.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_block.h"
#include "nc/nc_comp3d.h"
#include "nc/nc_dialect.h"
#include "nc/nc_post.h"
#include "nc/nc_state.h"
#include "nc/nc_text.h"
#include "nc/nc_words.h"

static bool fanuc() { return g_product == 0; }

static bool letter_set(char c) { return c != 0 && c != ' '; }

char nc_axis_letter(int i)
{
    return letter_set(g_char_xyz[i]) ? g_char_xyz[i] : "XYZ"[i];
}

static char centre_letter(int i)
{
    return letter_set(g_centre_letters[i]) ? g_centre_letters[i] : "IJK"[i];
}

static bool cycle_active() { return g_cycle_code != 80; }

double nc_negate_axis(int axis, double v)
{
    if (axis < 3)
        return g_axis_reverse[axis] ? -v : v;
    return g_rot_reverse[axis - 3] ? -v : v;
}

// The P of the last G10 as written (an L20 P names G54.1 numbers, not table entries).
static int s_g10_p_written = 0;

static bool g10_entry_ok()
{
    if (g_g10_p < 0 || g_g10_p >= NC_WORK_OFFSET_ENTRIES) {
        nc_warn(lang_text("G10 P%d: no such work offset",
                          "G10 P%d: そのワーク座標系はありません"), s_g10_p_written);
        return false;
    }
    return true;
}

// A G10 L2 write of one axis; the active offset follows when the selected entry (or the
// common shift) changed.
static void g10_work_offset(int axis, double v, bool incremental)
{
    if (!g10_entry_ok())
        return;
    double& e = g_work_offsets[g_g10_p][axis];
    e = incremental ? e + v : v;
    if (g_g10_p == 0 || g_g10_p == g_work_offset_index) {
        double off[5];
        nc_work_offset_of(g_work_offset_index, off);
        g_work_offset[axis] = off[axis];
    }
    g_offset_changed = 1;
}

static void set_target(int axis, double v)
{
    g_nc_target[axis] = v;
    g_axis_moved[axis] = 1;
    g_nc_moved = 1;
}

// X, Y, Z and the rotary letters (axis 3, 4): the value and its destination.
// X is written as a diameter: always under Mazak's diameter mode; elsewhere only with the
// diameter option, and not in an OSP block with polar interpolation or after G138.
static bool diameter_rule()
{
    if (!g_diameter_mode)
        return false;
    if (g_is_mazak)
        return true;
    return g_diameter_option && !(g_product == 1 && (g_polar_on || g_osp_g138));
}

static void axis_word(NcBlockCursor* b, int* cur, int axis)
{
    const char* t = b->text;
    char letter = t[*cur];
    (*cur)++;
    // An axis word after the end of tool-centre control resolves its end state (G354 keeps it
    // pending for the run).
    if (g_tcp_end_state == 1 && g_gcode_special != 49)
        g_tcp_end_state = g_gcode_special == 354 ? 1 : 2;
    if (axis < 3)
        g_axis_word_seen = 1;
    if (g_dwell_block && axis == 0 && g_product != 1) {
        // G04 X: the dwell time, never a move of X.
        nc_read_value_1000b(cur, t, &g_dwell);
        while (!nc_is_value_end(t[*cur]))
            (*cur)++;
        return;
    }
    double v;
    nc_read_value(cur, t, &v);
    if (nc_value_was_empty()) {
        nc_warn(lang_text("%c word without a number is ignored", "数値のない %c は無視します"), letter);
        return;
    }
    bool inc = g_incremental != 0;
    if (axis < 3 && cycle_active() && axis == g_plane_axis3) {
        g_cycle_hole = v;
        return;
    }
    if (axis < 3 && g_gcode_special == 52 && fanuc()) {
        int e = g_work_offset_index;
        if (e >= 0 && e < NC_WORK_OFFSET_ENTRIES)
            g_local_shifts[e][axis] = inc ? g_local_shifts[e][axis] + v : v;
        return;
    }
    if (axis < 3 && g_product == 1 && g_osp_g11_state == 1) {
        // OSP G11: the centre of the rotation, kept as the selected entry's local shift.
        int e = g_work_offset_index;
        if (e >= 0 && e < NC_WORK_OFFSET_ENTRIES)
            g_local_shifts[e][axis] = v;
        return;
    }
    if (g_block_mach_coord) {
        if (g_mach_coord_code == 92 && g_m92_shift_on)
            v += g_m92_shift[axis];
        double target = v - g_work_offset[axis];
        // Under the automatic tool offset the commanded position carries the tool-length
        // vector (X and Z, as it is added): the target lies that short of the machine position.
        if ((axis == 0 || axis == 2) && g_auto_tool_offset)
            target -= g_tool_len_vector[axis];
        // The machine axis goes to the value given, so the tool stands the tool length (and the
        // length offset) short of it: incremental words after the block go on from there.
        double after[5] = {};
        after[axis] = v - g_work_offset[axis];
        kin_machine_block_target(after);
        g_nc_last_abs[axis] = after[axis];
        set_target(axis, target);
        nc_mazak_rotary_word(axis, v);
        return;
    }
    if (axis < 3 && g_gcode_special == 51 && fanuc()) {
        g_scale_centre[axis] = v;
        return;
    }
    if (axis < 3 && (g_gcode_special == 501 || g_gcode_special == 511)) {
        g_mirror_values[axis] = v;
        if (g_gcode_special == 511) {
            g_mirror_flags[axis] = 1;
            g_mirror_on = 1;
        } else {
            // The mirror stays on while any axis is still mirrored.
            g_mirror_flags[axis] = 0;
            g_mirror_on = g_mirror_flags[0] || g_mirror_flags[1] || g_mirror_flags[2];
        }
        return;
    }
    if (axis < 3 && g_gcode_special == 682) {
        g_tilt_plane.origin[axis] = v;
        return;
    }
    if (axis >= 3 && g_gcode_special == 682) {
        g_tilt_rot_words++;
        g_tilt_plane_angles[axis - 3] = v;
        if (g_tilt_rot_words == 2)
            g_tilt_plane_angle_mode = 2;
        return;
    }
    if (axis < 3 && g_rot_state == 1 && g_rot_new_level >= 0) {
        if (axis == 0 && g_diameter_mode)
            v *= 0.5;
        g_rot_levels[g_rot_new_level].centre[axis] = v;
        return;
    }
    if (g_ref_move_kind == 1) {
        g_ref_values[axis] = static_cast<float>(inc ? v + g_nc_cmd_pos[axis] : v);
        g_ref_axes[axis] = 1;
        return;
    }
    if (g_ref_move_kind == 2) {
        g_mach_values[axis] = inc ? v + g_ref_values[axis] : v;
        g_mach_axes[axis] = 1;
        return;
    }
    if (g_g10_l == 2) {
        g10_work_offset(axis, v, inc);
        return;
    }
    if (axis < 3 && g_heid_pole_line) {
        v = nc_negate_axis(axis, v);
        if (g_gcode_special != 92)
            nc_scale_value(axis, &v);
        g_heid_pole[axis] = v;
        return;
    }
    if (axis == 2 && g_product == 1 && g_osp_g71) {
        // OSP G71 Z: the level the cycles return to under M53; nothing moves.
        nc_scale_value(axis, &v);
        g_osp_return_level = v;
        g_osp_g71 = 0;
        return;
    }
    if (g_cyl_on && (axis == 0 || axis == 2)) {
        // In cylindrical mode the X slot of the plane holds the unrolled angle: X is the
        // radial position, kept in the normal axis of the plane.
        int slot = axis == 0 ? g_plane_axis3 : 2;
        if (g_axis_reverse[2])
            v = -v;
        if (inc)
            v += g_nc_last_abs[slot];
        g_nc_last_abs[slot] = v;
        if (g_diameter_mode)
            v *= 0.5;
        set_target(slot, v);
        g_axis_moved[axis] = 1;
        return;
    }
    if (axis >= 3 && g_is_siemens && (g_tcp_mode == 2 || g_sie_angles_on)) {
        // A rotary word ends the orientation by vector or angles.
        g_tcp_mode = 1;
        g_sie_angles_on = 0;
        nc_views_touched(NC_VIEW_STATUS);
    }
    v = nc_negate_axis(axis, v);
    if (inc && g_gcode_special != 92)
        v += g_nc_last_abs[axis];
    g_nc_last_abs[axis] = v;
    if (axis == 0 && diameter_rule())
        v *= 0.5;
    if (axis < 3)
        nc_scale_value(axis, &v);
    set_target(axis, v);
    nc_mazak_rotary_word(axis, g_work_offset[axis] + v);
}

// Steps past the letter and reads its value; false when the word has no number.
static bool letter_value(NcBlockCursor* b, int* cur, double* v)
{
    (*cur)++;
    nc_read_value(cur, b->text, v);
    return !nc_value_was_empty();
}

static void extra_axis_word(NcBlockCursor* b, int* cur)
{
    double v;
    if (!letter_value(b, cur, &v)) {
        nc_warn(lang_text("%c word without a number is ignored",
                          "数値のない %c は無視します"), g_extra_axis_letter);
        return;
    }
    if (g_incremental && g_gcode_special != 92)
        v += g_extra_axis_value;
    g_extra_axis_value = v;
}

// The incremental letters (INC-X ... INC-ROTARY2): always incremental.
static void inc_axis_word(NcBlockCursor* b, int* cur, int axis)
{
    double v;
    if (!letter_value(b, cur, &v))
        return;
    if (axis < 3 && g_gcode_special == 52 && fanuc()) {
        int e = g_work_offset_index;
        if (e >= 0 && e < NC_WORK_OFFSET_ENTRIES)
            g_local_shifts[e][axis] += v;
        return;
    }
    if (g_g10_l == 2) {
        g10_work_offset(axis, v, true);
        return;
    }
    if (g_ref_move_kind == 1) {
        g_ref_values[axis] = static_cast<float>(v + g_nc_cmd_pos[axis]);
        g_ref_axes[axis] = 1;
        return;
    }
    if (g_ref_move_kind == 2) {
        g_mach_values[axis] = v + g_ref_values[axis];
        g_mach_axes[axis] = 1;
        return;
    }
    if (v == 0.0)
        return;
    if (axis == 4 && g_cyl_on) {
        // An angle unrolled onto the cylinder, as the C word in cylindrical mode.
        const int k = g_cyl_axis;
        v = g_nc_last_abs[k] + nc_negate_axis(axis, v) * g_cyl_divisor;
        g_nc_last_abs[k] = v;
        set_target(k, v);
        g_axis_moved[4] = 1;
        return;
    }
    v = g_nc_last_abs[axis] + nc_negate_axis(axis, v);
    g_nc_last_abs[axis] = v;
    if (axis < 3)
        nc_scale_value(axis, &v);
    set_target(axis, v);
    nc_mazak_rotary_word(axis, g_work_offset[axis] + v);
}

// The I (0), J (1) or K (2) value v, negated with its axis: scaled, or the axis of a G68
// level being defined.
static void centre_value(int i, double v)
{
    bool defining_rotation = fanuc() && g_rot_state == 1 && g_rot_new_level >= 0;
    if (!defining_rotation) {
        if (g_scaling_on && g_scale_effect[i] && g_gcode_special != 51)
            v *= g_scale_common ? g_scale_common_factor : g_scale_factor[i];
        g_ijk_given = 1;
        g_arc_form = 1;
    } else if (v != 0.0 || v != v) {
        g_rot_levels[g_rot_new_level].kind = i + 1;
    }
    g_ijk[i] = v;
}

static void centre_word(NcBlockCursor* b, int* cur, int i)
{
    const char* t = b->text;
    (*cur)++;
    if (g_gcode_special == 51 && fanuc()) {
        nc_read_value_div(cur, t, g_scale_increment > 0 ? g_scale_increment : 1000, &g_scale_factor[i]);
        while (!nc_is_value_end(t[*cur]))
            (*cur)++;
        return;
    }
    double v;
    nc_read_value(cur, t, &v);
    if (g_gcode_special == 682) {
        g_tilt_plane.angles[i] = v;
        return;
    }
    v = nc_negate_axis(i, v);
    if (i < 2 && g_3d_comp_on && g_motion_mode > 1 && g_tcp_mode == 2) {
        // Under compensation I J K of a line are the normal: an arc's centre goes apart.
        g_3d_alt_centre[i] = v;
        g_ijk_given = 1;
        g_arc_form = 1;
        return;
    }
    if (nc_comp3d_feeds_sum(i))
        g_3d_inc_sum[i] = v;
    centre_value(i, v);
}

// An incremental I, J or K word: the sum of the words so far gives the value.
static void inc_centre_word(NcBlockCursor* b, int* cur, int i)
{
    double v;
    if (letter_value(b, cur, &v))
        centre_value(i, nc_comp3d_inc_word(i, nc_negate_axis(i, v)));
}

// Heidenhain I words: IX, IY, IZ incremental axis words (on a CC line the pole, from the
// last position); IPA, IPR incremental polar angle and radius.
static bool heid_i_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    char n = t[*cur + 1];
    int axis = -1;
    for (int i = 0; i < 3; i++)
        if (n == nc_axis_letter(i))
            axis = i;
    if (axis >= 0) {
        *cur += 2;
        g_axis_word_seen = 1;
        double v;
        nc_read_value(cur, t, &v);
        if (nc_value_was_empty()) {
            nc_warn(lang_text("I%c word without a number is ignored", "数値のない I%c は無視します"), n);
            return true;
        }
        v = g_nc_last_abs[axis] + nc_negate_axis(axis, v);
        if (g_heid_pole_line) {
            g_heid_pole[axis] = v;
            return true;
        }
        g_nc_last_abs[axis] = v;
        nc_scale_value(axis, &v);
        set_target(axis, v);
        return true;
    }
    if (g_heid_polar && n == 'P' && (t[*cur + 2] == 'A' || t[*cur + 2] == 'R')) {
        bool angle = t[*cur + 2] == 'A';
        *cur += 3;
        double v;
        nc_read_value(cur, t, &v);
        if (angle)
            g_heid_polar_angle = g_heid_polar_start_angle + v;
        else
            g_heid_polar_radius = g_arc_end_radius = g_heid_polar_start_radius + v;
        return true;
    }
    return false;
}

// An offset number of a G10 data block; out of range is reported and refused.
static bool g10_offset_no_ok(int p)
{
    if (p < 0 || p >= CTL_OFFSET_ENTRIES) {
        nc_warn(lang_text("G10 P%d: no such tool offset", "G10 P%d: その工具補正番号はありません"), p);
        return false;
    }
    return true;
}

static void g10_tool_offset(double value)
{
    int p = g_g10_p;
    if (!g10_offset_no_ok(p))
        return;
    bool inc = g_incremental != 0;
    float v = static_cast<float>(value);
    auto put = [&](float* table) { table[p] = inc ? table[p] + v : v; };
    switch (g_offset_memory_type) {
    case 1:
        put(g_len_offsets);
        put(g_rad_offsets);
        break;
    case 2:
        if (g_g10_l == 10) {
            put(g_len_offsets);
            put(g_rad_offsets);
        } else {
            put(g_len_wear);
            put(g_rad_wear);
        }
        break;
    default:
        if (g_g10_l == 10)
            put(g_len_offsets);
        else if (g_g10_l == 11 || g_g10_l == 1)
            put(g_len_wear);
        else if (g_g10_l == 12)
            put(g_rad_offsets);
        else
            put(g_rad_wear);
        break;
    }
}

// The angle of the rotation level being defined (the configured angle divisor); in OSP the
// letter also names the axis it turns about (R X, Q Y, P Z).
static void rotation_angle(int* cur, const char* t, int osp_kind)
{
    NcRotLevel& lv = g_rot_levels[g_rot_new_level];
    nc_read_value_div(cur, t, g_deg_increment > 0 ? g_deg_increment : 1000, &lv.angle);
    while (!nc_is_value_end(t[*cur]))
        (*cur)++;
    if (g_product == 1)
        lv.kind = osp_kind;
}

static bool osp_rotation_defined() { return g_product == 1 && g_rot_state == 1 && g_rot_new_level >= 0; }

static void r_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    (*cur)++;
    if ((fanuc() || g_product == 1) && g_rot_state == 1 && g_rot_new_level >= 0) {
        rotation_angle(cur, t, 1);
        return;
    }
    double v;
    nc_read_value(cur, t, &v);
    if (g_g10_data) {
        g10_tool_offset(v);
        return;
    }
    if (cycle_active()) {
        g_cycle_r = v;
        return;
    }
    g_arc_form = 2;
    g_arc_radius = v;
}

static void p_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    (*cur)++;
    if (g_gcode_special == 51) {
        if (fanuc()) {
            nc_read_value_div(cur, t, g_scale_increment > 0 ? g_scale_increment : 1000, &g_scale_common_factor);
            while (!nc_is_value_end(t[*cur]))
                (*cur)++;
        }
        g_scale_common = 1;
        return;
    }
    if (osp_rotation_defined()) {
        rotation_angle(cur, t, 3);
        return;
    }
    if (g_product == 1 && g_osp_g11_state == 1) {
        double angle = 0.0;
        nc_read_value(cur, t, &angle);
        nc_exact_cos_sin(angle, &g_osp_g11_cos, &g_osp_g11_sin);
        return;
    }
    if (g_g10_data || g_g10_l == 2 || g_g10_l == 20) {
        int p = 0;
        nc_read_word_int(cur, t, &p);
        s_g10_p_written = p;
        if (g_g10_l == 20) {
            // The extended entries follow G54-G59 (P1 = entry 7); P0 or a negative P must
            // not land on G54-G59 or the common shift.
            p = p >= 1 && p < NC_WORK_OFFSET_ENTRIES - 6 ? p + 6 : -1;
            g_g10_l = 2;
        }
        g_g10_p = p;
        return;
    }
    if (g_mcode != 98 && g_mcode != 198 && cycle_active()) {
        nc_read_word_int2(cur, t, &g_dwell);
        return;
    }
    if (g_dwell_block) {
        nc_read_value_1000b(cur, t, &g_dwell);
        while (!nc_is_value_end(t[*cur]))
            (*cur)++;
        return;
    }
    if (g_gcode_special == 30) {
        int p = 0;
        nc_read_word_int(cur, t, &p);
        if (p < 1 || p > 4)
            nc_warn(lang_text("G30 P%d: no such reference point", "G30 P%d: その参照点はありません"), p);
        else
            g_ref_point_index = p - 1;
        return;
    }
    if (g_mcode == 98 || g_mcode == 198) {
        int p = 0;
        nc_read_word_int(cur, t, &p);
        int repeat = nc_call_repeat_count(t);
        if (g_mcode == 98)
            nc_call_by_number(p, repeat);
        else
            nc_call_file_number(p, repeat);
        b->done = 1;
        return;
    }
    nc_read_word_int2(cur, t, &g_dwell);
}

// OSP G15 H / G16 H: the H word names a work-offset entry; G15 puts it in force at once
// (the entry alone, without the common shift), moving the program position so that the
// machine point stays.
static void osp_work_offset(int* cur, const char* t)
{
    int n = 0;
    nc_read_word_int(cur, t, &n);
    if (n < 0 || n >= NC_WORK_OFFSET_ENTRIES) {
        nc_warn(lang_text("H%d: no such work offset", "H%d: そのワーク座標系はありません"), n);
        return;
    }
    g_work_offset_index = n;
    if (g_osp_h_mode == 2)
        nc_apply_work_offset(g_work_offsets[n]);
}

// A D or H number: 0-999; larger or negative numbers give 0.
static int offset_number(int* cur, const char* t, char letter)
{
    int n = 0;
    nc_read_word_int(cur, t, &n);
    if (nc_value_was_empty()) {
        // A word without a number is no offset 0: it must not cancel the offset in force.
        nc_warn(lang_text("%c word without a number is ignored", "数値のない %c は無視します"), letter);
        return letter == 'D' ? g_d_code : g_h_code;
    }
    if (n > 999 || n < 0) {
        if (n < 0)
            nc_warn(lang_text("%c%d: no such offset", "%c%d: その補正番号はありません"), letter, n);
        n = 0;
    }
    return n;
}

// "D-CODE VALUE AUTO": the entry takes its geometry from the tool in the spindle.
static void auto_radius_geometry(int d)
{
    if (g_d_code_auto && d >= 1 && d < CTL_OFFSET_ENTRIES && g_cur_tool.defined)
        g_rad_offsets[d] = static_cast<float>(g_cur_tool.diameter * 0.5);
}

void nc_feed_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    (*cur)++;
    int start = *cur;
    double v;
    nc_read_word_int2(cur, t, &v);
    if (nc_value_was_empty()) {
        nc_warn(lang_text("F word without a number is ignored", "数値のない F は無視します"));
        return;
    }
    // A feed below 0 is a data error: the previous feed stays, so that no time is negative.
    if (v < 0.0) {
        nc_warn(lang_text("F%.10g: a feed below 0 is ignored; the feed stays %.10g",
                          "F%.10g: 0未満の送り速度は無視し、送り速度は %.10g のままです"), v, g_modal_feed);
        return;
    }
    if (g_rigid_tap && (g_cycle_code == 74 || g_cycle_code == 84)) {
        g_tap_feed = v;
        return;
    }
    int len = *cur - start;
    while (len > 0 && (t[start + len - 1] == ' ' || t[start + len - 1] == '\t'))
        len--;
    bool code = g_feed_mode == 1 || (g_feed_mode == 2 && len <= 1) || (g_feed_mode == 3 && len <= 2);
    if (code) {
        if (!(v >= 0.0 && v < CTL_FEED_ENTRIES)) {
            nc_warn(lang_text("F%.0f: no such F code", "F%.0f: その F コードはありません"), v);
            return;
        }
        v = g_feed_table[static_cast<int>(v)];
    }
    g_feed = v;
    g_modal_feed = v;
    // A feed after F MAX makes the motion a cutting one again.
    if (g_product == 11 && g_motion_mode == 0)
        g_motion_mode = g_motion_copy = 1;
}

static void comment_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    const char* close = std::strchr(t + *cur + 1, ')');
    int stop = close ? static_cast<int>(close - t) : b->end;
    char comment[NC_BLOCK_SIZE];
    int len = stop - (*cur + 1);
    if (len < 0)
        len = 0;
    if (len >= NC_BLOCK_SIZE)
        len = NC_BLOCK_SIZE - 1;
    std::memcpy(comment, t + *cur + 1, static_cast<size_t>(len));
    comment[len] = 0;
    nc_comment_directive(comment);
    nc_comment_tool(t);
    *cur = close ? stop + 1 : b->end;
}

// The C word of rotary 2 in polar interpolation (OSP G137: the angle of the polar frame;
// elsewhere it is Y) or cylindrical interpolation (on G7.1 the radius, else an angle unrolled
// onto the cylinder's axis).
static void c_word_polar_cylinder(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    (*cur)++;
    double v;
    nc_read_value(cur, t, &v);
    bool inc = g_incremental && g_gcode_special != 92;
    if (g_polar_on && g_product == 1) {
        g_polar_angle_offset = v;
        return;
    }
    if (g_polar_on) {
        if (inc)
            v += g_nc_last_abs[1];
        g_nc_last_abs[1] = v;
        set_target(1, v);
        return;
    }
    if (g_gcode_special == 107) {
        if (v != 0.0) {
            g_cyl_state = 1;
            int plane = g_plane < 0 ? -g_plane : g_plane;
            g_cyl_axis = plane == 18 ? 0 : 1;
            g_cyl_divisor = v * M_PI / 180.0;
        } else {
            // C0 ends cylindrical interpolation.
            g_cyl_state = 2;
            g_cyl_on = 0;
        }
        nc_views_touched(NC_VIEW_STATUS);
        return;
    }
    v *= g_cyl_divisor;
    if (g_axis_reverse[2])
        v = -v;
    if (inc)
        v += g_nc_last_abs[g_cyl_axis];
    g_nc_last_abs[g_cyl_axis] = v;
    set_target(g_cyl_axis, v);
    g_axis_moved[4] = 1;
}

// Siemens "letter=value": a plain number is read as the word; an expression (variables,
// AC(), IC(), arithmetic) is reported and stepped over, never taken as a number.
static bool siemens_assignment(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    char c = t[*cur];
    int k = *cur + 1;
    while (t[k] >= '0' && t[k] <= '9')
        k++;
    if (t[k] != '=' || c < 'A' || c > 'Z')
        return false;
    bool parameter = k > *cur + 1;
    if (parameter && c != 'R')
        return false;   // the orientation words A2= ... C5= are phrases
    char* end;
    std::strtod(t + k + 1, &end);
    bool plain = end != t + k + 1 && (*end == ' ' || *end == '\t' || *end == '\n' || *end == ';' || *end == 0);
    if (!parameter && plain) {
        *cur = k;   // the word's reader steps over "=" as over its letter
        return false;
    }
    int stop = k;
    while (stop < b->end && t[stop] != ' ' && t[stop] != '\t')
        stop++;
    nc_warn(lang_text("%.*s: %s not supported",
                      "%.*s: %s使えません"), stop - *cur > 40 ? 40 : stop - *cur, t + *cur,
            parameter ? lang_text("parameters are", "パラメータは") : lang_text("expressions are", "式は"));
    *cur = stop;
    return true;
}

// OSP cycle words: K of G83 and G73 is the peck depth; K of the other cycles and I, J of
// G76, G83 and G87 belong to the cycle, never to an arc centre.
static bool osp_cycle_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    char c = t[*cur];
    bool ij = (c == 'I' || c == 'J') && (g_cycle_code == 76 || g_cycle_code == 83 || g_cycle_code == 87);
    if (c != 'K' && !ij)
        return false;
    (*cur)++;
    double v = 0.0;
    nc_read_value(cur, t, &v);
    if (c == 'K' && (g_cycle_code == 83 || g_cycle_code == 73))
        g_cycle_q = v;
    return true;
}

// A rotary word on a machine without rotary axes (the cursor on its letter): read, named once per
// run and letter, and ignored, so that a five-axis program does not pass for verified on a
// three-axis machine. A letter without a number, or after a comma (",C" chamfers), is no such
// word: false, the cursor unmoved.
static bool ignored_rotary_word(NcBlockCursor* b, int* cur, bool incremental)
{
    const char* t = b->text;
    const int at = *cur;
    const char next = t[at + 1];
    if ((at > 0 && t[at - 1] == ',') || !(std::isdigit((unsigned char)next) || next == '+' || next == '-' || next == '.'))
        return false;
    (*cur)++;
    while (t[*cur] && !nc_is_value_end(t[*cur]))
        (*cur)++;
    int length = *cur - at;
    while (length > 1 && (t[at + length - 1] == ' ' || t[at + length - 1] == '\t'))
        length--;
    char word[32];
    std::snprintf(word, sizeof word, "%.*s", std::min(length, int(sizeof word) - 1), t + at);
    nc_tell_missing_rotary(word, t[at], incremental);
    return true;
}

bool nc_address_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    char c = t[*cur];
    if (g_is_siemens && siemens_assignment(b, cur))
        return true;
    for (int i = 0; i < 3; i++)
        if (c == nc_axis_letter(i)) {
            axis_word(b, cur, i);
            return true;
        }
    if (letter_set(g_extra_axis_letter) && c == g_extra_axis_letter) {
        extra_axis_word(b, cur);
        return true;
    }
    if (c == 'K' && cycle_active() && g_tcp_mode == 0 && g_product != 1) {
        (*cur)++;
        int k = 0;
        nc_read_word_int(cur, t, &k);
        if (k == 0)
            k = g_cycle_k0_ignore ? 1 : 0;
        if (k < 0) {
            nc_warn(lang_text("K%d: negative repeat count", "K%d: 繰り返し回数が負です"), k);
            k = 0;
        }
        g_cycle_repeat = g_product == 11 ? 1 : k;
        return true;
    }
    if (g_product == 1 && cycle_active() && g_tcp_mode == 0 && osp_cycle_word(b, cur))
        return true;
    if (g_product == 11 && c == 'I' && heid_i_word(b, cur))
        return true;
    for (int i = 0; i < 3; i++)
        if (c == centre_letter(i)) {
            centre_word(b, cur, i);
            return true;
        }
    if (nc_dialect_phrase(b, cur))
        return true;
    if (g_inc_chars_set) {
        for (int k = 0; k < 8; k++) {
            if (!letter_set(g_ctl_inc_chars[k]) || c != g_ctl_inc_chars[k])
                continue;
            if (k < 5) {
                if (k < 3 || g_rot_type != 0)
                    inc_axis_word(b, cur, k);
                else if (!ignored_rotary_word(b, cur, true))
                    (*cur)++;
            } else {
                inc_centre_word(b, cur, k - 5);
            }
            return true;
        }
    }
    int v = 0;
    switch (c) {
    case 'R':
        if (!nc_heid_r_word(b, cur))
            r_word(b, cur);
        return true;
    case 'P':
        if (!nc_heid_p_word(b, cur) && !nc_osp_p_word(b, cur) && !nc_mazak_p_word(b, cur))
            p_word(b, cur);
        return true;
    case 'Q':
        if (g_tcp_mode == 2 && g_gcode_special != 682 && !osp_rotation_defined() && nc_comp3d_q_word(cur, t))
            return true;
        if (nc_heid_q_word(b, cur))
            return true;
        (*cur)++;
        if (g_gcode_special == 682) {
            nc_read_word_int(cur, t, g_is_osp && g_osp_tilt_code ? &g_osp_tilt_code : &g_tilt_plane_q);
            return true;
        }
        if (osp_rotation_defined()) {
            rotation_angle(cur, t, 2);
            return true;
        }
        nc_read_value(cur, t, &g_cycle_q);
        return true;
    case 'L':
        if (g_is_siemens) {
            // L<n> calls a sub-program there, which this interpreter does not follow.
            nc_warn(lang_text("sub-program call %.*s is not supported; the line is ignored",
                              "サブプログラム呼び出し %.*s は使えないので、この行は無視します"), 12, t + *cur);
            b->done = 1;
            return true;
        }
        (*cur)++;
        if (g_product == 1 && g_diameter_option && (g_motion_mode == 2 || g_motion_mode == 3)) {
            // OSP with diameter values: L is the arc radius.
            nc_read_value(cur, t, &g_arc_radius);
            g_arc_form = 2;
            return true;
        }
        nc_read_word_int(cur, t, &v);
        if (g_g10_data || g_gcode_special == 10) {
            g_g10_l = v;
        } else {
            if (v == 0 && cycle_active())
                v = g_cycle_l0_ignore ? 1 : 0;
            if (v < 0) {
                nc_warn(lang_text("L%d: negative repeat count", "L%d: 繰り返し回数が負です"), v);
                v = 0;
            }
            g_cycle_repeat = g_product == 11 ? 1 : v;
        }
        return true;
    case 'D':
        if (nc_heid_d_word(b, cur))
            return true;
        (*cur)++;
        if (g_product == 1 && t[*cur] == 'A') {
            // OSP DA: the radius offset of the tool in the spindle.
            (*cur)++;
            g_d_code = g_cur_tool_no >= 0 && g_cur_tool_no <= 999 ? g_cur_tool_no : 0;
        } else {
            g_d_code = offset_number(cur, t, 'D');
            if (nc_value_was_empty())
                return true;
        }
        auto_radius_geometry(g_d_code);
        g_radius_offset = static_cast<float>(nc_rad_value(g_d_code)) * static_cast<float>(g_comp_side);
        return true;
    case 'H':
        if (nc_osp_h_word(b, cur))
            return true;
        (*cur)++;
        if (g_product == 1 && g_osp_h_mode > 0) {
            osp_work_offset(cur, t);
            return true;
        }
        if (g_product == 1 && t[*cur] == 'A' && g_gcode_special == 56) {
            // OSP G56 HA: the length offset of the tool in the spindle.
            (*cur)++;
            g_h_code = g_cur_tool_no >= 0 && g_cur_tool_no <= 999 ? g_cur_tool_no : 0;
            nc_auto_length_entry(g_h_code);
            g_len_offset = nc_len_value(g_h_code) + nc_len_base_offset();
            return true;
        }
        g_h_code = offset_number(cur, t, 'H');
        if (nc_value_was_empty())
            return true;
        if (g_h_code != 0) {
            nc_auto_length_entry(g_h_code);
            g_len_offset = nc_len_value(g_h_code) * g_len_comp_dir + nc_len_base_offset();
        } else if (!g_g49_mode) {
            g_len_offset = 0.0;
            g_len_comp_dir = 0;
        }
        return true;
    case 'F':
        if (g_product == 1 && g_dwell_block) {
            // OSP G04 F: the dwell time, never a feed.
            (*cur)++;
            nc_read_value_1000b(cur, t, &g_dwell);
            while (!nc_is_value_end(t[*cur]))
                (*cur)++;
            return true;
        }
        if (!nc_heid_f_word(b, cur))
            nc_feed_word(b, cur);
        return true;
    case 'O':
        if (g_is_siemens && nc_phrase_at(t, *cur, "ORI")) {
            // ORIEULER, ORIRPY, ORIRPY2: how the angles A2= B2= C2= give the tool axis.
            if (nc_phrase_at(t, *cur, "ORIEULER")) {
                g_orient_kind = 0;
                *cur += 8;
                return true;
            }
            if (nc_phrase_at(t, *cur, "ORIRPY")) {
                *cur += 6;
                g_orient_kind = 1;
                if (t[*cur] == '2') {
                    g_orient_kind = 2;
                    (*cur)++;
                }
                return true;
            }
        }
        (*cur)++;
        nc_read_word_int(cur, t, &g_program_no);
        return true;
    case 'S':
        if (g_is_siemens && nc_phrase_at(t, *cur, "SUPA")) {
            // Positions in machine coordinates for this block.
            *cur += 4;
            g_gcode_special = 53;
            g_block_mach_coord = 1;
            return true;
        }
        (*cur)++;
        if (std::strstr(t, "M29")) {
            g_rigid_tap = 1;
            nc_read_word_int2(cur, t, &g_tap_speed);
        } else {
            nc_read_word_int(cur, t, &g_spindle_speed);
            g_spindle_speed_d = g_spindle_speed;
        }
        return true;
    case 'N':
        (*cur)++;
        if (g_product == 1 && nc_phrase_at(t, *cur, "CYL")) {
            *cur += 3;
            g_osp_cyl_option = 1;
            return true;
        }
        if (g_product == 1 && ((t[*cur] >= 'A' && t[*cur] <= 'Z') || (t[*cur] >= 'a' && t[*cur] <= 'z'))) {
            // An OSP label: the block's words follow it.
            while ((t[*cur] >= 'A' && t[*cur] <= 'Z') || (t[*cur] >= 'a' && t[*cur] <= 'z') ||
                   (t[*cur] >= '0' && t[*cur] <= '9'))
                (*cur)++;
            return true;
        }
        nc_read_word_int(cur, t, &g_seq_no);
        return true;
    case 'W':
        (*cur)++;
        nc_read_word_int(cur, t, &g_w_code);
        return true;
    case '(': comment_word(b, cur); return true;
    case '/': (*cur)++; return true;
    case '*':
        if (g_product == 11) {
            b->done = 1;
            return true;
        }
        return false;
    default:
        break;
    }
    if (c == 'A' && g_3d_comp_on) {
        nc_comp3d_angle_word(cur, t);
        return true;
    }
    if (c == 'B' && g_product == 1 && g_gcode_special == 127) {
        // OSP G127 B: the angle of a rotation level the block defines.
        (*cur)++;
        nc_define_rotation(t, *cur);
        double angle = 0.0;
        nc_read_value(cur, t, &angle);
        if (g_rot_new_level >= 0)
            g_rot_levels[g_rot_new_level].angle = angle;
        return true;
    }
    if (g_rot_type != 0) {
        if (c == 'C' && g_rot_letters[1] == 'C' && (g_polar_on || g_cyl_on)) {
            c_word_polar_cylinder(b, cur);
            return true;
        }
        for (int j = 0; j < 2; j++)
            if (letter_set(g_rot_letters[j]) && c == g_rot_letters[j]) {
                axis_word(b, cur, 3 + j);
                return true;
            }
        return false;
    }
    const bool named = letter_set(g_rot_letters[0]) || letter_set(g_rot_letters[1]);
    if (named ? c == g_rot_letters[0] || c == g_rot_letters[1] : c == 'A' || c == 'B' || c == 'C')
        return ignored_rotary_word(b, cur, false);
    return false;
}
