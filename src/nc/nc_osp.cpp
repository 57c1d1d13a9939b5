// The OSP dialect inside the word loop: CALL of a sub-program (a file, or a program of the
// same file through the program index), CALL OO88 (a work offset computed through the
// rotary axes), RTS (return), and the tool-tip and tilted-plane codes (G169/G170 tool-centre
// control, G353/G354 tool-tip control of a tilted head with its AB=/AC=/AT= and H words,
// G468/G469 tilted plane).
#include <cstdlib>
#include <cstring>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "kin/kin_chain.h"
#include "kin/kin_display.h"
#include "kin/kin_pose.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_dialect.h"
#include "nc/nc_state.h"
#include "nc/nc_words.h"

int g_osp_tilt_code = NC_OSP_TILT_DEFAULT;
int g_osp_g353_state = 0;
int g_osp_rot_keep = 0;
int g_osp_tool_len_mode = 0;

namespace {

// The tilted plane as it stood before G469 and its P1: a block with an unknown tilted-plane
// code gives it back, as it builds no frame of its own.
struct PlaneBefore {
    int on;
    int tool_axis;
    int angle_mode;
    int rot_words;
    double angles[2];
    TiltPlane plane;
};
PlaneBefore s_plane_before{};

// The value of an OO88 argument: the number from the first of "1234567890-.\n" on.
double arg_value(const char* p)
{
    const char* s = std::strpbrk(p, "1234567890-.\n");
    return s ? std::strtod(s, nullptr) : 0.0;
}

struct Oo88Args {
    bool ph_given = false;
    double ph = 0.0;
    double pp;
    double angle[3] = {};   // PA PB PC
    double add[3] = {};     // PCA PCB PCC
    double shift[3] = {};   // PX PY PZ
};

// A rotary letter's slot in PA/PB/PC; -1 when the letter is none of A, B, C.
int rotary_slot(int j)
{
    char c = g_rot_letters[j];
    return c >= 'A' && c <= 'C' ? c - 'A' : -1;
}

const int* rotary_pair(int j) { return j == 1 ? g_machine_def.rotary1_others : g_machine_def.rotary2_others; }

// A work-offset entry number once its fraction is dropped (0 ... last entry).
bool entry_number(double v) { return v > -1.0 && v < NC_WORK_OFFSET_ENTRIES; }

bool pair_valid(const int* pair) { return pair[0] >= 0 && pair[0] <= 2 && pair[1] >= 0 && pair[1] <= 2; }

// Adds sign x centre on the two plane axes of rotary axis j.
void shift_pair(int j, double p[3], const double centre[3], double sign)
{
    const int* pair = rotary_pair(j);
    if (!pair_valid(pair))
        return;
    p[pair[0]] += sign * centre[pair[0]];
    p[pair[1]] += sign * centre[pair[1]];
}

void turn_pair(int j, double p[3], double deg)
{
    const int* pair = rotary_pair(j);
    if (!pair_valid(pair))
        return;
    int a = pair[0], b = pair[1];
    double s, c;
    kin_sincos_deg(deg, g_rot_sign[j - 1] < 0 ? -1 : 1, &s, &c);
    double pa = p[a], pb = p[b];
    p[a] = c * pa + s * pb;
    p[b] = c * pb - s * pa;
}

}  // namespace

void nc_exec_osp_call(int* cur, const char* text)
{
    const char* t = text;
    Oo88Args a;
    a.pp = g_work_offset_index;
    for (const char* p = std::strchr(t + *cur, 'P'); p; p = std::strchr(p + 1, 'P')) {
        const char c1 = p[1], c2 = p[2];
        if (c1 == 'H') {
            a.ph = arg_value(p + 2);
            a.ph_given = true;
        } else if (c1 == 'P')
            a.pp = arg_value(p + 2);
        else if (c1 == 'C' && c2 >= 'A' && c2 <= 'C')
            a.add[c2 - 'A'] = arg_value(p + 3);
        else if (c1 >= 'A' && c1 <= 'C')
            a.angle[c1 - 'A'] = arg_value(p + 2);
        else if (c1 >= 'X' && c1 <= 'Z')
            a.shift[c1 - 'X'] = arg_value(p + 2);
    }
    *cur = static_cast<int>(std::strlen(t));
    if (!a.ph_given) {
        nc_warn(lang_text("CALL OO88 without PH is ignored", "PH のない CALL OO88 は無視します"));
        return;
    }
    // Checked as written, before any conversion: a number beyond the int range has no
    // defined int value.
    if (!entry_number(a.ph) || !entry_number(a.pp)) {
        nc_warn(lang_text("CALL OO88: PH%g or PP%g is no work offset",
                          "CALL OO88: PH%g か PP%g がワーク座標系ではありません"), a.ph, a.pp);
        return;
    }
    const int ph = static_cast<int>(a.ph), pp = static_cast<int>(a.pp);
    double theta[2] = {};
    for (int j = 0; j < 2; j++) {
        int slot = rotary_slot(j);
        if (slot >= 0)
            theta[j] = a.angle[slot] + a.add[slot];
    }
    const double* base = g_work_offsets[ph];
    double p[3] = {base[0] + a.shift[0], base[1] + a.shift[1], base[2] + a.shift[2]};
    // Rotary 1 turns about the table position on its own two axes, rotary 2 about the table
    // offset on its own: both centres come off first and go back in the reverse order.
    const double* centre1 = g_machine_def.table_position;
    const double* centre2 = g_machine_def.table_offset;
    shift_pair(1, p, centre1, -1.0);
    shift_pair(2, p, centre2, -1.0);
    turn_pair(2, p, theta[1]);
    shift_pair(2, p, centre2, 1.0);
    turn_pair(1, p, theta[0]);
    shift_pair(1, p, centre1, 1.0);
    double* e = g_work_offsets[pp];
    e[0] = p[0];
    e[1] = p[1];
    e[2] = p[2];
    e[3] = base[3];
    e[4] = base[4];
    g_work_offset_index = pp;
    nc_apply_work_offset(e);
}

// "AB=", "AC=", "AT=" of G353/G354: the head's angles, written as the control shows them
// (AC counted the other way round from 360); AT names a value no axis takes.
static bool g353_angle_phrase(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    if ((g_gcode_special != 353 && g_gcode_special != 354) || t[*cur] != 'A' || t[*cur + 2] != '=')
        return false;
    const char which = t[*cur + 1];
    if (which != 'B' && which != 'C' && which != 'T')
        return false;
    *cur += 3;
    double v = 0.0;
    nc_read_value_div(cur, t, 1, &v);
    if (nc_value_was_empty()) {
        nc_warn(lang_text("A%c= without a value is ignored", "値のない A%c= は無視します"), which);
    } else if (which != 'T') {
        const int axis = which == 'B' ? 4 : 3;
        if (which == 'C' && v > 0.0)
            v = 360.0 - v;
        else if (which == 'C' && v < 0.0)
            v += 360.0;
        g_nc_target[axis] = g_nc_last_abs[axis] = v;
        g_axis_moved[axis] = 1;
        g_nc_moved = 1;
    }
    while (t[*cur] && !(t[*cur] >= 'A' && t[*cur] <= 'Z'))
        (*cur)++;
    if (!t[*cur])
        b->done = 1;
    return true;
}

void nc_osp_g_code(int code)
{
    switch (code) {
    case 169:
        if (g_product != 1)
            return;
        nc_tcp_on(1);
        g_len_offset = nc_len_value(g_h_code) + nc_len_base_offset();
        return;
    case 170:
        if (g_product == 1)
            nc_length_cancel_rule();
        return;
    case 354:
        if (g_is_osp && g_osp_g353_state >= 1) {
            g_osp_g353_state = 3;
            nc_views_touched(NC_VIEW_STATUS | NC_VIEW_PANEL | NC_VIEW_MENU);
        }
        return;
    case 468:
        if (!g_is_osp)
            return;
        g_osp_tilt_code = NC_OSP_TILT_DEFAULT;
        g_gcode_special = 69;
        g_tilt_plane_on = -1;
        g_tilt_plane_tool_axis = 0;
        g_tilt_plane_angle_mode = 0;
        g_offset_changed = 1;
        nc_views_touched(NC_VIEW_STATUS);
        return;
    case 469:
        if (!g_is_osp)
            return;
        s_plane_before.on = g_tilt_plane_on;
        s_plane_before.tool_axis = g_tilt_plane_tool_axis;
        // The tool axis follows the plane as after G53.1; P1 defines a new plane instead.
        g_gcode_special = 531;
        g_tilt_plane_on = 1;
        g_tilt_plane_tool_axis = 1;
        g_offset_changed = 1;
        nc_views_touched(NC_VIEW_STATUS | NC_VIEW_PANEL);
        return;
    default:
        return;
    }
}

bool nc_osp_h_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    if (!g_is_osp || g_gcode_special != 353)
        return false;
    int h = 0;
    int k = *cur + 1;
    if (t[k] == 'A') {
        h = g_cur_tool_no >= 0 && g_cur_tool_no <= 999 ? g_cur_tool_no : 0;
        k++;
    } else {
        nc_read_word_int(&k, t, &h);
        // H0 and numbers that name no entry cancel the length as everywhere else.
        if (nc_value_was_empty() || h <= 0 || h > 999)
            return false;
    }
    *cur = k;
    g_h_code = h;
    if (h == 0)
        return true;
    g_osp_g353_state = 1;
    nc_views_touched(NC_VIEW_STATUS | NC_VIEW_PANEL);
    nc_auto_length_entry(h);
    g_len_offset = g_tool_base_point == BASE_ARBOR_TOP ? nc_len_value(h) + nc_len_base_offset() : 0.0;
    kin_tool_length_vector(g_nc_target[4]);
    return true;
}

bool nc_osp_p_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    if (!g_is_osp || g_gcode_special != 531)
        return false;
    int k = *cur + 1, p = 0;
    nc_read_word_int(&k, t, &p);
    if (p != 1)
        return false;
    *cur = k;
    s_plane_before.angle_mode = g_tilt_plane_angle_mode;
    s_plane_before.rot_words = g_tilt_rot_words;
    s_plane_before.angles[0] = g_tilt_plane_angles[0];
    s_plane_before.angles[1] = g_tilt_plane_angles[1];
    s_plane_before.plane = g_tilt_plane;
    g_gcode_special = 682;
    g_osp_tilt_code = NC_OSP_TILT_DEFAULT;
    g_tilt_plane_angle_mode = 0;
    g_tilt_rot_words = 0;
    for (int i = 0; i < 3; i++)
        g_tilt_plane.origin[i] = g_tilt_plane.angles[i] = 0.0;
    return true;
}

void nc_osp_tilt_code_refused()
{
    nc_warn(lang_text("G469 P1 Q%d: the tilted-plane code is 313 or 323; the block sets no plane",
                      "G469 P1 Q%d: 傾斜面コードが 313 か 323 なので、このブロックは平面を設定しません"),
            g_osp_tilt_code);
    g_gcode_special = 0;
    g_tilt_plane_on = s_plane_before.on;
    g_tilt_plane_tool_axis = s_plane_before.tool_axis;
    g_tilt_plane_angle_mode = s_plane_before.angle_mode;
    g_tilt_rot_words = s_plane_before.rot_words;
    g_tilt_plane_angles[0] = s_plane_before.angles[0];
    g_tilt_plane_angles[1] = s_plane_before.angles[1];
    g_tilt_plane = s_plane_before.plane;
    g_osp_tilt_code = NC_OSP_TILT_DEFAULT;
}

bool nc_osp_phrase(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    if (g_is_osp && g353_angle_phrase(b, cur))
        return true;
    if (nc_phrase_at(t, *cur, "RTS")) {
        *cur += 3;
        b->done = 1;
        if (g_subprog_depth >= 1)
            nc_return_from_sub();
        return true;
    }
    if (!nc_phrase_at(t, *cur, "CALL"))
        return false;
    *cur += 4;
    b->done = 1;
    while (t[*cur] && !((t[*cur] >= 'A' && t[*cur] <= 'Z') || (t[*cur] >= 'a' && t[*cur] <= 'z')))
        (*cur)++;
    if (nc_phrase_at(t, *cur, "OO88")) {
        *cur += 4;
        nc_exec_osp_call(cur, t);
        return true;
    }
    // The name is the rest of the line, blanks included, up to a comment; trailing blanks do
    // not count.
    char name[NC_BLOCK_SIZE];
    int n = 0;
    while (*cur + n < b->end + 1 && t[*cur + n] && t[*cur + n] != '\n' && t[*cur + n] != '\r' &&
           t[*cur + n] != '(')
        n++;
    while (n > 0 && (t[*cur + n - 1] == ' ' || t[*cur + n - 1] == '\t'))
        n--;
    std::memcpy(name, t + *cur, static_cast<size_t>(n));
    name[n] = 0;
    if (n == 0) {
        nc_warn(lang_text("CALL without a program name is ignored", "プログラム名のない CALL は無視します"));
        return true;
    }
    if (name[0] == 'O')
        nc_call_by_program_name(name + 1);
    else
        nc_call_by_name(name, 1);
    return true;
}
