#include "nc/nc_block.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/util.h"
#include "defs/mach.h"
#include "defs/tool_select.h"
#include "kin/kin_chain.h"
#include "kin/kin_display.h"
#include "kin/kin_solve.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_comp.h"
#include "nc/nc_comp3d.h"
#include "nc/nc_dialect.h"
#include "nc/nc_nurbs.h"
#include "nc/nc_post.h"
#include "nc/nc_reader.h"
#include "nc/nc_routines.h"
#include "nc/nc_state.h"
#include "nc/nc_text.h"
#include "nc/nc_words.h"

static bool fanuc() { return g_product == 0; }
static bool osp() { return g_product == 1; }
static bool heidenhain() { return g_product == 11; }

static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Case-insensitive compare of a configured code at the cursor.
static bool code_at(const char* text, int cur, const char* code, int len)
{
    if (len <= 0)
        return false;
    for (int i = 0; i < len; i++) {
        char t = text[cur + i];
        if (t == 0 || upper(t) != upper(code[i]))
            return false;
    }
    return true;
}

bool nc_phrase_at(const char* text, int cur, const char* phrase)
{
    return code_at(text, cur, phrase, static_cast<int>(std::strlen(phrase)));
}

void nc_apply_work_offset(const double offset[5])
{
    for (int i = 0; i < 5; i++) {
        double d = g_work_offset[i] - offset[i];
        g_work_offset[i] = offset[i];
        g_nc_prev[i] += d;
        g_nc_target[i] += d;
        g_nc_cmd_pos[i] += d;
        g_nc_last_abs[i] += d;
        g_prog_pos[i] = g_nc_target[i];
    }
    g_offset_changed = 1;
    kin_active_origin_update();
    nc_views_touched(NC_VIEW_STATUS | NC_VIEW_OFFSET);
}

// The configured on/off code strings; true when one matched (cursor moved past it).
static bool on_off_code(const char* text, int* cur)
{
    struct Code { const char* text; int len; int* flag; int value; };
    const Code codes[] = {
        {g_rot_lock_code[0], g_rot_lock_len[0], &g_rot_locked[0], 1},
        {g_rot_lock_code[1], g_rot_lock_len[1], &g_rot_locked[1], 1},
        {g_rot_unlock_code[0], g_rot_unlock_len[0], &g_rot_locked[0], 0},
        {g_rot_unlock_code[1], g_rot_unlock_len[1], &g_rot_locked[1], 0},
        {g_cut_on_code, g_cut_on_len, &g_cut_on, 1},
        {g_cut_off_code, g_cut_off_len, &g_cut_on, 0},
        {g_lathe_on_code[0], g_lathe_on_len[0], &g_lathe_flags[0], 1},
        {g_lathe_off_code[0], g_lathe_off_len[0], &g_lathe_flags[0], 0},
        {g_lathe_on_code[1], g_lathe_on_len[1], &g_lathe_flags[1], 1},
        {g_lathe_off_code[1], g_lathe_off_len[1], &g_lathe_flags[1], 0},
    };
    for (const Code& c : codes) {
        int len = c.len < CTL_CODE_SIZE ? c.len : CTL_CODE_SIZE;
        if (!code_at(text, *cur, c.text, len))
            continue;
        *c.flag = c.value;
        if (c.flag == &g_cut_on)
            g_tool_redraw = 1;
        *cur += len;
        return true;
    }
    return false;
}

// The digit of a decimal suffix (".1" ... ".9") just before the cursor, blanks stepped
// back over; 0 when there is none.
static int decimal_suffix(const char* text, int cur)
{
    int k = util_trim_right(cur, text);
    if (k >= 2 && text[k - 2] == '.' && text[k - 1] >= '1' && text[k - 1] <= '9')
        return text[k - 1] - '0';
    return 0;
}

static void length_axis_by_type()
{
    if (g_length_offset_type == 0)
        g_len_axis = g_length_axis;
    else if (g_length_offset_type == 1)
        g_len_axis = g_plane_axis3;
    if (g_len_axis < 0 || g_len_axis > 2)
        g_len_axis = 2;
}

// G43/G44 length value: geometry + wear of the H entry.
static void length_value_rule(bool plain)
{
    g_len_offset = nc_len_value(g_h_code) + nc_len_base_offset();
    if (plain) {
        length_axis_by_type();
        g_block_len_comp = 1;
    }
}

static void radius_rule()
{
    // Heidenhain and cylindrical interpolation take the offset of the tool in the spindle.
    if (heidenhain() || g_cyl_on) {
        float geo = g_cur_tool_no >= 0 && g_cur_tool_no < CTL_OFFSET_ENTRIES ? g_rad_offsets[g_cur_tool_no] : 0.0f;
        if (geo == 0.0f)
            g_radius_offset = g_comp_side * g_cur_tool.diameter * 0.5;
        else
            g_radius_offset = static_cast<float>(nc_rad_value(g_cur_tool_no)) * static_cast<float>(g_comp_side);
        return;
    }
    g_radius_offset = static_cast<float>(nc_rad_value(g_d_code)) * static_cast<float>(g_comp_side);
}

void nc_tcp_on(int mode)
{
    g_len_comp_dir = 1;
    g_tcp_event = 1;
    if (!g_tcp_mode_fixed)
        g_tcp_mode = mode;
    nc_views_touched(NC_VIEW_STATUS);
}

void nc_tcp_end_state_rule()
{
    if (g_len_comp_dir != 0 && g_tcp_cancel_code)
        g_tcp_end_state = 1;
}

void nc_tcp_off()
{
    if (g_tcp_mode != 0) {
        g_tcp_event = 2;
        kin_origin_tool_shift();
    }
    if (!g_tcp_mode_fixed)
        g_tcp_mode = 0;
    nc_views_touched(NC_VIEW_STATUS | NC_VIEW_MENU);
}

void nc_length_cancel_rule()
{
    nc_tcp_end_state_rule();
    g_len_comp_dir = 0;
    nc_tcp_off();
    g_len_offset = 0.0;
}

// The end of OSP cylindrical interpolation (G136, G138, M109): the plane goes back to ZX.
static void osp_cylinder_end()
{
    if (!g_cyl_on)
        return;
    g_cyl_state = 2;
    g_plane = 18;
    nc_set_plane();
    nc_views_touched(NC_VIEW_STATUS);
}

// OSP G133: a datum rotation about Y, its centre from the block's axis words. The block
// itself moves nothing: the rotation's words are no end point.
static void osp_datum_rotation()
{
    if (g_rot_state != 0 || g_polar_on || !g_osp_g138)
        return;
    g_rot_state = 1;
    for (int i = 0; i < 3; i++)
        g_ijk[i] = 0.0;
    g_rot_stack_count = 0;
    g_rot_new_level = 0;
    // A fresh level: an angle left from an earlier rotation must not turn this one.
    g_rot_levels[0] = NcRotLevel{2, {0, 1, 2}, 0.0, 1.0, 0.0, {0.0, 0.0, 0.0}};
    nc_views_touched(NC_VIEW_STATUS | NC_VIEW_PANEL);
}

// OSP G136: polar and cylindrical interpolation end; after G138 the Y axis returns to 0.
static void osp_polar_cylinder_end()
{
    if (g_osp_g138) {
        g_osp_g138 = 0;
        if (g_nc_target[1] != 0.0) {
            g_axis_moved[1] = 1;
            g_nc_moved = 1;
        }
        g_nc_target[1] = g_nc_last_abs[1] = 0.0;
    }
    if (g_polar_on) {
        g_polar_state = 2;
        g_polar_on = 0;
        nc_views_touched(NC_VIEW_STATUS);
    }
    osp_cylinder_end();
}

// G7.1 / G107: cylindrical interpolation; the radius comes with the C word.
static void cylinder_on()
{
    g_cyl_on = 1;
    int plane = g_plane < 0 ? -g_plane : g_plane;
    if (plane == 18 || plane == 19) {
        g_cyl_axis = plane == 18 ? 0 : 1;
        nc_set_plane();
    }
    nc_views_touched(NC_VIEW_STATUS);
}

// A motion code: G2 and G3 change places on a reversed plane; it cancels the cycle.
static void set_motion(int code)
{
    int m = code;
    if (g_plane < 0 && m >= 2)
        m = 5 - m;
    g_motion_mode = g_motion_copy = m;
    if (m > 1)
        g_was_arc = 1;
    g_cycle_code = 80;
    g_cycle_r = 0.0;
}

// G6.2 / G126: a B-spline whose control points and knots follow on the next lines; the
// block is finished with them. A refused curve is no move.
static void point_list_block(NcBlockCursor* b, int* cur, char knot_letter)
{
    b->done = 1;
    g_point_list_letter = knot_letter;
    bool ok = nc_read_point_list(b->text, cur);
    if (ok && g_comp_state != 0) {
        nc_warn(lang_text("B-spline under cutter-radius compensation is not supported; the B-spline is ignored",
                          "径補正中の B スプラインは使えないので、B スプラインは無視します"));
        ok = false;
    }
    if (ok) {
        g_motion_mode = 132;
        return;
    }
    for (int i = 0; i < 5; i++)
        g_nc_target[i] = g_nc_prev[i];
    g_nc_moved = 0;
}

static void cycle_start_rule()
{
    g_cycle_start = 1;
    g_cycle_initial = g_nc_prev[g_plane_axis3];
}

// G54-G59 and G54.1 P: select the entry and move the program position (start and
// target) so that the machine point stays where it is: the selection is no move.
static void select_work_offset(NcBlockCursor* b, int* cur, int code)
{
    const char* t = b->text;
    int entry;
    if (t[*cur] == 'P' && code == 54) {
        int p = 0;
        (*cur)++;
        nc_read_word_int(cur, t, &p);
        if (p < 1 || p >= NC_WORK_OFFSET_ENTRIES - 6) {
            nc_warn(lang_text("G54.1 P%d: no such work offset",
                              "G54.1 P%d: そのワーク座標系はありません"), p);
            return;
        }
        entry = p + 6;
    } else if (code == 54 && *cur >= 2 && t[*cur - 2] == '.' && t[*cur - 1] == '1') {
        // ".1" right before the next word, comment or line end: no blank stands between.
        entry = 7;
    } else {
        entry = code - 53;
    }
    double new_offset[5];
    g_work_offset_index = entry;
    nc_work_offset_of(entry, new_offset);
    nc_apply_work_offset(new_offset);
}

// A three-dimensional rotation level after those in place, with the target and the centre at
// 0; with two levels in place nothing more is defined.
static void new_3d_level()
{
    if (g_rot_stack_count >= 2) {
        g_rot_new_level = -1;
        return;
    }
    g_rot_new_level = g_rot_stack_count;
    g_rot_levels[g_rot_new_level] = NcRotLevel{0, {0, 1, 2}, 0.0, 1.0, 0.0, {0.0, 0.0, 0.0}};
    for (int i = 0; i < 3; i++)
        g_nc_target[i] = 0.0;
}

// G68: a new rotation level; its centre and angle come with the axis words and R.
void nc_define_rotation(const char* text, int cur)
{
    g_rot_state = 1;
    if (g_rot_stack_count > 0 && g_rot_levels[0].kind == 0)
        g_rot_stack_count = 0;
    bool has_ijk = std::strpbrk(text + cur, "IJK") != nullptr;
    if (!has_ijk) {
        g_rot_new_level = 0;
        g_rot_stack_count = 0;
        NcRotLevel& lv = g_rot_levels[0];
        lv = NcRotLevel{0, {0, 1, 2}, 0.0, 1.0, 0.0, {g_nc_target[0], g_nc_target[1], g_nc_target[2]}};
        return;
    }
    new_3d_level();
}

// OSP G69: a new level about the axis that P, Q or R names (Z, Y, X); its centre comes with
// the axis words.
static void osp_define_rotation()
{
    g_gcode_special = 68;
    g_rot_state = 1;
    if (g_rot_stack_count > 0 && g_rot_levels[0].kind == 0)
        g_rot_stack_count = 0;
    new_3d_level();
}

// The rotation-cancel rule (Fanuc G69, OSP G68 with one level).
static void rotation_cancel_rule()
{
    g_tilt_plane_on = -1;
    g_tilt_plane_angle_mode = 0;
    if (g_rot_state >= 1)
        g_rot_state = 3;
    nc_views_touched(NC_VIEW_STATUS);
}

// OSP G68: the second level goes first; the last one is cancelled as G69 cancels elsewhere.
static void osp_cancel_rotation()
{
    g_gcode_special = 69;
    if (g_rot_stack_count == 2) {
        g_rot_stack_count = 1;
        g_osp_rot_keep = 0;
        return;
    }
    rotation_cancel_rule();
}

static void g_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    (*cur)++;
    if (g_no60_bit2 && std::strncmp(t + *cur, "OTO", 3) == 0) {
        *cur += 3;
        const char* i_f = std::strstr(t, "IF");
        if (i_f && (t + *cur) - i_f > 4) {
            nc_warn(lang_text("IF ... GOTO is not supported; the block is ignored",
                              "IF ... GOTO は使えないので、このブロックは無視します"));
            b->done = 1;
            return;
        }
        if (fanuc()) {
            int n = 0;
            nc_read_word_int(cur, t, &n);
            g_seq_search = n;
            b->done = 1;
            return;
        }
        if (osp()) {
            // The label: up to five letters or digits after the first "N" behind GOTO.
            const char* n = std::strchr(t + *cur, 'N');
            b->done = 1;
            if (!n)
                return;
            char label[6] = {};
            std::strncpy(label, n + 1, 5);
            nc_cut_token(label, 5);
            if (label[0]) {
                std::memcpy(g_seq_label, label, sizeof label);
                g_seq_search = 1;
            }
            return;
        }
    }
    if (!g_no60_bit2 && std::strncmp(t + *cur, "OTO", 3) == 0) {
        // Jumps need the program index: the program runs on as written.
        nc_warn(lang_text("GOTO without the program index is not followed; the block is ignored",
                          "プログラム索引なしでは GOTO に従わないので、このブロックは無視します"));
        b->done = 1;
        return;
    }
    int code = 0;
    nc_read_word_int(cur, t, &code);
    if (nc_value_was_empty()) {
        // "G" and a blank: no code at all.
        nc_warn(lang_text("G word without a number; the rest of the block is ignored",
                          "数値のない G があるので、ブロックの残りは無視します"));
        b->done = 1;
        return;
    }
    if (osp() && (code == 274 || code == 283 || code == 284))
        code -= 200;
    g_gcode_special = code;
    if (g_check_mode != 0 && code >= 0 && code < NC_USAGE_CODES)
        g_g_usage[code] = 1;
    int suffix = decimal_suffix(t, *cur);

    switch (code) {
    case 100: case 101: case 102: case 103:
        if (!osp())
            break;
        set_motion(code - 100);
        break;
    case 0: case 1: case 2: case 3:
        set_motion(code);
        break;
    case 126: case 127:
        if (osp()) {
            // OSP arcs keep their direction on a reversed plane.
            g_motion_mode = g_motion_copy = code - 124;
            g_was_arc = 1;
            g_cycle_code = 80;
            g_cycle_r = 0.0;
        } else if (code == 126) {
            point_list_block(b, cur, 'Q');
        }
        break;
    case 4:
        g_dwell_block = 1;
        break;
    case 6:
        if (suffix == 2)
            point_list_block(b, cur, 'K');
        break;
    case 7:
        if (suffix == 1) {
            g_gcode_special = 107;
            cylinder_on();
        }
        break;
    case 107:
        cylinder_on();
        break;
    case 12:
        if (fanuc() && suffix == 1) {
            g_polar_on = 1;
            g_polar_state = 1;
            nc_views_touched(NC_VIEW_STATUS);
        }
        break;
    case 13:
        if (fanuc() && suffix == 1) {
            if (g_polar_on)
                g_polar_state = 2;
            g_polar_on = 0;
            nc_views_touched(NC_VIEW_STATUS);
        }
        break;
    case 10:
        if (g_is_mazak && suffix == 9) {
            // Mazak G10.9 X1 / X0: diameter or radius values for X.
            while (t[*cur] == ' ' || t[*cur] == '\t')
                (*cur)++;
            if (t[*cur] == 'X') {
                (*cur)++;
                nc_read_word_int(cur, t, &g_diameter_mode);
            } else {
                for (int i = 0; i < 2 && t[*cur] && t[*cur] != '\n'; i++)
                    (*cur)++;
            }
            break;
        }
        if (fanuc() && g_offset_memory_type >= 1)
            g_g10_data = 1;
        if (osp() && g_osp_g11_state >= 1)
            g_osp_g11_state = 3;
        break;
    case 11:
        if (osp()) {
            // The centre comes with the axis words, the angle with P.
            g_osp_g11_axes[0] = g_plane_axis1;
            g_osp_g11_axes[1] = g_plane_axis2;
            g_osp_g11_axes[2] = g_plane_axis3;
            g_osp_g11_state = 1;
        }
        break;
    case 132:
        if (osp() && g_rot_state >= 1)
            g_rot_state = 3;
        break;
    case 133:
        if (osp())
            osp_datum_rotation();
        break;
    case 136:
        if (osp())
            osp_polar_cylinder_end();
        break;
    case 122: case 123:
        if (g_is_mazak && suffix == 1)
            g_diameter_mode = code == 123 ? 1 : 0;
        break;
    case 119:
        if (osp()) {
            g_cyl_on = 1;
            g_cyl_state = 1;
            g_plane = g_osp_cyl_option ? 18 : 19;
            g_cyl_axis = g_osp_cyl_option ? 0 : 1;
            nc_set_plane();
            nc_views_touched(NC_VIEW_STATUS);
        }
        break;
    case 137:
        if (osp()) {
            g_polar_on = 1;
            g_polar_state = 1;
            nc_views_touched(NC_VIEW_STATUS);
        }
        break;
    case 138:
        if (osp()) {
            g_osp_g138 = 1;
            osp_cylinder_end();
        }
        break;
    case 15: if (osp()) g_osp_h_mode = 2; break;
    case 16: if (osp()) g_osp_h_mode = 1; break;
    case 17: case 18: case 19:
        g_plane = code;
        g_plane_last = code;
        nc_set_plane();
        length_axis_by_type();
        break;
    case 27: g_ref_move_kind = 3; break;
    case 28: g_ref_move_kind = 1; g_ref_point_index = 0; break;
    case 29: g_ref_move_kind = 2; break;
    case 30: g_ref_move_kind = 1; g_ref_point_index = 1; break;
    case 39: g_corner_arc_req = 1; break;
    case 40:
        nc_comp3d_cancel(g_comp_side);
        g_comp_side = 0;
        if (g_comp_state == 1)
            g_comp_state = 2;
        break;
    case 41: case 42:
        g_comp_side = code == 41 ? 1 : -1;
        if (g_plane < 0)
            g_comp_side = -g_comp_side;
        radius_rule();
        if (g_comp_state == 0)
            g_comp_state = 1;
        break;
    case 43:
        if (!fanuc())
            break;
        g_len_comp_dir = 1;
        if (g_rot_type != 0 && suffix == 4) {
            nc_tcp_on(1);
            length_value_rule(false);
        } else if (g_rot_type != 0 && suffix == 5) {
            nc_tcp_on(2);
            length_value_rule(false);
            for (int i = 0; i < 3; i++)
                g_tcp_saved_axis[i] = g_tool_axis[i];
            // The long-move warning compares with solutions of this control only.
            g_rot_solution_count = 0;
        } else {
            length_value_rule(true);
            nc_mazak_length_tail();
        }
        break;
    case 44:
        if (!fanuc())
            break;
        g_len_comp_dir = -1;
        g_len_offset = nc_len_base_offset() - nc_len_value(g_h_code);
        length_axis_by_type();
        g_block_len_comp = 1;
        nc_mazak_length_tail();
        break;
    case 49:
        if (fanuc()) {
            nc_length_cancel_rule();
            // After the offset is gone: a vector of the cancelled length would stay on.
            nc_mazak_length_tail();
        }
        break;
    case 169: case 170: case 353: case 354: case 468: case 469:
        nc_osp_g_code(code);
        break;
    case 50:
        if (fanuc() && suffix == 1)
            g_gcode_special = 501;
        else
            g_scaling_on = 0;
        break;
    case 51:
        if (fanuc() && suffix == 1) {
            g_gcode_special = 511;
            break;
        }
        g_scale_common = fanuc() ? 0 : 1;
        if (!fanuc())
            g_scale_common_factor = 1.0;
        for (int i = 0; i < 3; i++) {
            g_scale_centre[i] = g_nc_target[i];
            g_scale_factor[i] = g_scale_xyz[i] != 0.0 ? g_scale_xyz[i] : 1.0;
        }
        g_scaling_on = 1;
        break;
    case 52:
        if (fanuc())
            g_local_shift_block = 1;
        break;
    case 53:
        if (fanuc()) {
            if (suffix == 1 || suffix == 6) {
                g_gcode_special = suffix == 1 ? 531 : 536;
                if (g_tilt_plane_on == 1) {
                    g_tilt_plane_tool_axis = 1;
                    g_offset_changed = 1;
                    nc_views_touched(NC_VIEW_STATUS | NC_VIEW_PANEL);
                }
            } else {
                g_block_mach_coord = 1;
            }
        } else if (!heidenhain() && !g_g49_mode) {
            g_len_offset = 0.0;
            g_len_comp_dir = 0;
        }
        break;
    case 54: case 55: case 56: case 57: case 58: case 59:
        if (fanuc()) {
            select_work_offset(b, cur, code);
        } else if (code == 56) {
            g_len_comp_dir = 1;
            g_len_offset = nc_len_value(g_h_code) + nc_len_base_offset();
        }
        break;
    case 65: case 66: case 67:
        nc_warn(lang_text("G%d macro calls are not supported; the rest of the block is ignored",
                          "G%d のマクロ呼び出しは使えないので、ブロックの残りは無視します"), code);
        b->done = 1;
        break;
    case 68:
        if (fanuc() && suffix == 2) {
            g_gcode_special = 682;
            g_tilt_plane_on = 1;
            g_tilt_plane_angle_mode = 0;
            g_tilt_rot_words = 0;
            for (int i = 0; i < 3; i++)
                g_tilt_plane.origin[i] = g_tilt_plane.angles[i] = 0.0;
        } else if (fanuc()) {
            nc_define_rotation(t, *cur);
        } else if (osp()) {
            osp_cancel_rotation();
        }
        break;
    case 69:
        if (osp()) {
            osp_define_rotation();
        } else if (fanuc()) {
            rotation_cancel_rule();
        }
        break;
    case 70: case 71: case 72: case 73: case 74: case 75: case 76: case 77: case 78: case 79:
    case 80: case 81: case 82: case 83: case 84: case 85: case 86: case 87: case 88: case 89:
        if (osp() && code == 71) {
            g_osp_g71 = 1;
            break;
        }
        if (heidenhain()) {
            g_heid_cycle = code;
            break;
        }
        g_cycle_incremental = g_incremental;
        g_cycle_code = code;
        if (code == 80) {
            g_cycle_r = 0.0;
            if (g_cycle_return == 0)
                g_nc_last_abs[g_plane_axis3] = g_nc_prev[g_plane_axis3];
        } else if (code == 73 || code == 74 || code == 76 || code >= 81) {
            cycle_start_rule();
        } else {
            g_cycle_code = 80;
            g_cycle_r = 0.0;
        }
        break;
    case 254:
        // The tilted plane of the current rotary angles.
        g_tilt_plane_angles[0] = g_mach_pos[3];
        g_tilt_plane_angles[1] = g_mach_pos[4];
        for (int i = 0; i < 3; i++)
            g_tilt_plane.origin[i] = 0.0;
        g_tilt_plane_on = 1;
        g_tilt_plane_tool_axis = 1;
        g_tilt_plane_angle_mode = 3;
        g_offset_changed = 1;
        nc_views_touched(NC_VIEW_STATUS | NC_VIEW_PANEL);
        break;
    case 255:
        g_tilt_plane_on = 0;
        g_tilt_plane_tool_axis = 0;
        g_tilt_plane_angle_mode = 0;
        g_offset_changed = 1;
        nc_views_touched(NC_VIEW_STATUS | NC_VIEW_PANEL);
        break;
    case 90: g_incremental = 0; break;
    case 91: g_incremental = 1; break;
    case 98: g_cycle_return = 1; break;
    case 99: g_cycle_return = 0; break;
    default:
        break;
    }
}

static void m_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    (*cur)++;
    int start = *cur;
    int code = 0;
    nc_read_word_int(cur, t, &code);
    if (nc_value_was_empty()) {
        nc_warn(lang_text("M word without a number; the rest of the block is ignored",
                          "数値のない M があるので、ブロックの残りは無視します"));
        b->done = 1;
        return;
    }
    if (g_gcode_special == 682) {
        g_tilt_plane_m = code;
        return;
    }
    g_mcode = code;
    if (g_check_mode != 0 && code >= 0 && code < NC_USAGE_CODES)
        g_m_usage[code] = 1;
    switch (code) {
    case 2: case 30:
        if (g_no60_bit2 || g_run_type_memory) {
            if (g_subprog_depth > 0) {
                nc_warn(lang_text("M%02d inside a sub-program ends the data",
                                  "サブプログラムの中の M%02d でデータを終えます"), code);
                nc_close_levels();
            }
            g_nc_eof = 1;
            if (g_cycle_points == 0) {
                g_nc_eof = 2;
                if (heidenhain())
                    nc_set_rotary_wrap(0);
            }
            b->done = 1;
        }
        break;
    case 3: g_spindle_dir = 1; break;
    case 4: g_spindle_dir = -1; break;
    case 5: g_spindle_dir = 0; break;
    case 6:
        if (g_machine_def.tool_change_position_given) {
            nc_tool_change_check();
            if (g_atc_move_legs >= 1)
                nc_ref_point_return();
        }
        break;
    case 98: case 198: {
        // A name in angle brackets: the "<" stands between the M number and the cursor.
        const char* open = static_cast<const char*>(std::memchr(t + start, '<', static_cast<size_t>(*cur - start)));
        if (!open)
            break;
        const char* close = std::strchr(open + 1, '>');
        b->done = 1;
        if (!close) {
            nc_warn(lang_text("M%d <name without '>'", "M%d <名前 に '>' がありません"), code);
            break;
        }
        int len = static_cast<int>(close - (open + 1));
        if (len >= NC_SUBPROG_NAME) {
            nc_warn(lang_text("sub-program name longer than %d characters is ignored",
                              "%d文字を超えるサブプログラム名は無視します"), NC_SUBPROG_NAME - 1);
            break;
        }
        char name[NC_SUBPROG_NAME];
        std::memcpy(name, open + 1, static_cast<size_t>(len));
        name[len] = 0;
        nc_call_by_name(name, nc_call_repeat_count(t));
        break;
    }
    case 99:
        if (heidenhain()) {
            nc_heid_cycle_call();
        } else if (g_subprog_depth >= 1) {
            nc_return_from_sub();
            b->done = 1;
        }
        break;
    case 109:
        if (osp())
            osp_cylinder_end();
        break;
    case 128:
        if (heidenhain()) {
            g_gcode_special = 43;
            nc_tcp_on(1);
            nc_auto_length_offset();
            for (int j = 0; j < 2; j++)
                g_nc_target[3 + j] = g_nc_cmd_pos[3 + j] = g_mach_pos[3 + j];
            b->done = 1;
        }
        break;
    case 129:
        if (heidenhain()) {
            // Ends only the tool-centre control: the length offset stays.
            g_gcode_special = 49;
            nc_tcp_end_state_rule();
            nc_tcp_off();
            b->done = 1;
        }
        break;
    case 126: if (heidenhain()) nc_set_rotary_wrap(1); break;
    case 127: if (heidenhain()) nc_set_rotary_wrap(0); break;
    case 52: if (osp()) g_cycle_return = 1; break;
    case 53: if (osp()) g_cycle_return = 2; break;
    case 54: if (osp()) g_cycle_return = 0; break;
    default:
        break;
    }
}

static void t_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    (*cur)++;
    int n = 0;
    nc_read_word_int(cur, t, &n);
    if (nc_value_was_empty()) {
        nc_warn(lang_text("T word without a number; the rest of the block is ignored",
                          "数値のない T があるので、ブロックの残りは無視します"));
        b->done = 1;
        return;
    }
    if (g_is_mazak && n == 0 && g_block_t_seen)
        return;
    g_block_tool_no = n;
    int digits = g_machine_def.atc_direct_mode == 4 ? g_machine_def.atc_direct_value : 0;
    if (digits > 0 && digits < 9) {
        int divisor = 1;
        for (int i = 0; i < digits; i++)
            divisor *= 10;
        int tool = n / divisor, h = n % divisor;
        g_next_tool_no = tool;
        g_h_code = h;
        if (h != 0) {
            g_block_tool_no = tool;
            g_len_comp_dir = 1;
            g_len_offset = nc_len_value(h) + nc_len_base_offset();
            if (g_length_offset_type != 2)
                length_axis_by_type();
        } else {
            nc_tcp_end_state_rule();
            if (!g_g49_mode) {
                g_len_offset = 0.0;
                g_len_comp_dir = 0;
            }
        }
    } else {
        // A number beyond the table is a tool the table does not hold, as an empty slot is: the
        // change takes the tool out of the spindle and the run names the number.
        if (n < 0) {
            nc_warn(lang_text("T%d: no such tool", "T%d: その工具はありません"), n);
        } else {
            g_next_tool_no = n;
            if (g_machine_def.tool_change_position_given) {
                nc_tool_change_check();
                if (g_atc_move_legs >= 1)
                    nc_ref_point_return();
            }
        }
    }
    g_block_t_seen = 1;
}

// A macro variable ("#1=...") or a control-flow word (IF, WHILE, DO1, END1) at p; none of
// them can be an address word, which needs a number after its letter.
static bool macro_statement(const char* p)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return p[0] == '#' || std::strncmp(p, "IF", 2) == 0 || std::strncmp(p, "WHILE", 5) == 0 ||
           (std::strncmp(p, "DO", 2) == 0 && digit(p[2])) || (std::strncmp(p, "END", 3) == 0 && digit(p[3]));
}

// An OSP G127 is an arc unless its B word opened a rotation level in this block.
bool nc_block_defines_rotation()
{
    return g_gcode_special == 68 || (g_is_osp && g_gcode_special == 127 && g_rot_new_level >= 0);
}

// "IF" followed by a blank or "[": the conditional jump of the OSP dialect.
static bool osp_if_statement(const char* p)
{
    return p[0] == 'I' && p[1] == 'F' && (p[2] == ' ' || p[2] == '[');
}

bool nc_in_position_range(double v) { return std::fabs(v) < NC_POSITION_RANGE; }

void nc_stop_out_of_range(const char* what)
{
    nc_warn(lang_text("%s is beyond the range of 99999.9999: the data ends here",
                      "%s が範囲 99999.9999 を超えているので、データをここで終えます"), what);
    g_nc_end = 7;
}

static void check_target_range()
{
    for (int i = 0; i < 5; i++) {
        const double v = i < 3 ? g_nc_target[i] : g_nc_target[i] - g_nc_prev[i];
        if (nc_in_position_range(v))
            continue;
        char what[64];
        if (i < 3)
            std::snprintf(what, sizeof what, "%c%.10g", g_axis_letters[i], v);
        else
            std::snprintf(what, sizeof what, lang_text("%c turning by %.10g",
                                                       "%c の回転量 %.10g"), g_rot_letters[i - 3], v);
        nc_stop_out_of_range(what);
        return;
    }
}

static unsigned s_block_serial = 0;

unsigned nc_block_serial() { return s_block_serial; }

// Per-block resets before the first word.
static void start_block()
{
    s_block_serial++;
    for (int i = 0; i < 5; i++)
        g_nc_prev[i] = g_nc_target[i];
    for (int i = 0; i < 3; i++)
        g_ijk[i] = 0.0;
    g_ijk_given = 0;
    g_arc_form = 0;
    nc_comp3d_block_start();
    g_feed = g_modal_feed;
    g_block_t_seen = 0;
    if (g_osp_g11_state == 1)
        g_osp_g11_state = 2;
    g_alarm_block_count = 0;
    g_offset_alarm = 0;
    g_block_len_comp = 0;
    g_ref_move_kind = 0;
    g_dwell_block = 0;
    g_axis_word_seen = 0;
    g_mach_coord_code = 0;
    g_block_mach_coord = 0;
    g_local_shift_block = 0;
    g_cycle_start = 0;
    g_rot_new_level = -1;
    g_arc_angle = 0.0;
    g_arc_length = 0.0;
    nc_dialect_start_block();
}

void nc_exec_block(const char* text)
{
    start_block();
    if (nc_reader_active()) {
        // A reader plug-in hands over moves: its text is for showing only.
        nc_plugin_block();
        nc_views_refresh();
        return;
    }
    NcBlockCursor b{text, static_cast<int>(std::strlen(text)) - 1, 0};
    if (g_is_siemens || g_is_heidenhain) {
        const char* semi = std::strchr(text, ';');
        if (semi) {
            // A line that begins with ";" and a directive is a directive line.
            b.end = static_cast<int>(semi - text);
            nc_comment_directive(text + 1);
        }
    }
    int cur = 0;
    while (cur < b.end && !b.done) {
        char c = text[cur];
        if (on_off_code(text, &cur))
            continue;
        if (g_is_siemens && nc_siemens_unsupported(&b, cur))
            break;
        if (c == 'G')
            g_word(&b, &cur);
        else if (c == 'T') {
            if (!nc_dialect_t_phrase(&b, &cur))
                t_word(&b, &cur);
        }
        else if (c == 'M')
            m_word(&b, &cur);
        else if (fanuc() && macro_statement(text + cur)) {
            // Macro variables and control flow are not interpreted: the block's words would
            // be guesses, and a loop body would silently run once.
            nc_warn(lang_text("macro statement is not supported; the rest of the block is ignored",
                              "マクロ文は使えないので、ブロックの残りは無視します"));
            b.done = 1;
        } else if (osp() && osp_if_statement(text + cur)) {
            // An OSP conditional jump ("IF [...] Nlabel"): its I and F are no address words.
            nc_warn(lang_text("IF ... is not supported; the block is ignored",
                              "IF ... は使えないので、このブロックは無視します"));
            b.done = 1;
        } else if (!nc_address_word(&b, &cur))
            cur++;
    }
    nc_block_end();
    if (g_nc_end == 0)
        check_target_range();
    nc_views_refresh();
}
