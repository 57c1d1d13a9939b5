// The Siemens dialect inside the word loop: TRAORI and TRAFOOF (tool-centre-point
// control), T= (tool by number or by name), the orientation words A2= ... C3= and the
// swivel cycle CYCLE800.
#include <cstring>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "kin/kin_chain.h"
#include "kin/kin_display.h"
#include "kin/kin_solve.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_block.h"
#include "nc/nc_dialect.h"
#include "nc/nc_state.h"
#include "nc/nc_words.h"

bool nc_siemens_t_phrase(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    if (nc_phrase_at(t, *cur, "TRAORI")) {
        *cur += 6;
        nc_tcp_on(1);
        nc_auto_length_offset();
        return true;
    }
    if (nc_phrase_at(t, *cur, "TRAFOOF")) {
        *cur += 7;
        // Ends only the tool-centre control: the length offset stays.
        if (g_tcp_mode != 0) {
            g_gcode_special = 49;
            nc_tcp_end_state_rule();
        }
        nc_tcp_off();
        return true;
    }
    int k = *cur + 1;
    while (t[k] == ' ' || t[k] == '\t')
        k++;
    if (t[k] != '=')
        return false;
    k++;
    while (t[k] == ' ' || t[k] == '\t')
        k++;
    b->done = 1;
    int tool = 0;
    if (t[k] == '"') {
        const char* close = std::strchr(t + k + 1, '"');
        int len = close ? static_cast<int>(close - (t + k + 1)) : 0;
        tool = close ? tool_find_by_name(t + k + 1, len) : 0;
        if (tool == 0)
            nc_warn(lang_text("T=\"%.*s\": no tool of that name",
                              "T=\"%.*s\": その名前の工具はありません"), len > 40 ? 40 : len, t + k + 1);
    } else {
        *cur = k;
        nc_read_word_int(cur, t, &tool);
        if (nc_value_was_empty()) {
            nc_warn(lang_text("T= without a tool is ignored", "工具のない T= は無視します"));
            return true;
        }
    }
    nc_dialect_tool_change(tool);
    return true;
}

// A2= B2= C2= (angles), A3= B3= C3= (tool vector), A4= A5= ... (read, not used).
static bool orientation_word(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    char c = t[*cur];
    char d = t[*cur + 1];
    if ((c != 'A' && c != 'B' && c != 'C') || d < '0' || d > '9' || t[*cur + 2] != '=')
        return false;
    int i = c - 'A';
    *cur += 3;
    double v;
    nc_read_value(cur, t, &v);
    if (nc_value_was_empty()) {
        nc_warn(lang_text("%c%c= without a number is ignored", "数値のない %c%c= は無視します"), c, d);
        return true;
    }
    // Switching tool-axis-vector control on starts the rotary solutions afresh, as G43.5 does.
    if ((d == '2' || d == '3') && g_tcp_mode != 2)
        g_rot_solution_count = 0;
    if (d == '2') {
        g_sie_angles_given = 1;
        if (!(g_sie_angles_on && g_tcp_mode == 2)) {
            g_sie_angles_on = 1;
            g_tcp_mode = 2;
            nc_views_touched(NC_VIEW_STATUS);
        }
        g_sie_angles[i] = v;
    } else if (d == '3') {
        if (g_sie_angles_on || g_tcp_mode != 2) {
            g_sie_angles_on = 0;
            g_tcp_mode = 2;
            nc_views_touched(NC_VIEW_STATUS);
        }
        g_sie_tool_vec[i] = g_axis_reverse[i] ? -v : v;
    }
    return true;
}

bool nc_siemens_phrase(NcBlockCursor* b, int* cur)
{
    const char* t = b->text;
    if (orientation_word(b, cur))
        return true;
    if (!nc_phrase_at(t, *cur, "CYCLE800"))
        return false;
    *cur += 9;
    if (*cur > b->end + 1)
        *cur = b->end + 1;
    if (nc_exec_cycle800(cur, t) == 0) {
        g_gcode_special = 69;
        g_len_comp_dir = 0;
        g_tilt_plane_on = -1;
        g_tilt_plane_angle_mode = 0;
        return true;
    }
    // The record becomes the frame: the axis order of its mode, the angles A B C, the
    // reference point X0 Y0 Z0 and the zero point X1 Y1 Z1 in the turned frame; the units
    // digit 1 of the swivel mode adds to the plane in force.
    TiltPlane& tp = g_tilt_plane;
    tp.order_code = g_cycle800.mode;
    tp.incremental = g_cycle800.digits[5] == 1 ? 1 : 0;
    for (int i = 0; i < 3; i++) {
        tp.base[i] = g_cycle800.values[i];
        tp.angles[i] = g_cycle800.values[3 + i];
        tp.offset[i] = g_cycle800.values[6 + i];
    }
    g_tilt_plane_angle_mode = 4;
    g_gcode_special = 682;
    g_tilt_plane_on = 1;
    g_tilt_plane_tool_axis = 1;
    g_offset_changed = 1;
    nc_views_touched(NC_VIEW_STATUS | NC_VIEW_PANEL);
    return true;
}

// Calls of cycles and functions ("CYCLE83(...)", "HOLES2(...)", "MCALL", "REPEAT"), frame
// and program-flow instructions this interpreter does not follow: the line is reported and
// skipped, never read letter by letter as words.
bool nc_siemens_unsupported(NcBlockCursor* b, int cur)
{
    const char* t = b->text;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (cur > 0 && letter(t[cur - 1]))
        return false;
    int k = cur;
    while (letter(t[k]) || (k > cur && t[k] >= '0' && t[k] <= '9'))
        k++;
    int len = k - cur;
    if (len < 2)
        return false;
    if (len == 3 && nc_phrase_at(t, cur, "MSG") && t[k] == '(') {
        // An operator message: nothing to simulate.
        b->done = 1;
        return true;
    }
    static const char* const words[] = {"MCALL", "GOTOF", "GOTOB", "GOTOC", "GOTO", "REPEAT", "TRANS", "ATRANS",
                                        "ROT",   "AROT",  "MIRROR", "AMIRROR", "SCALE", "ASCALE", "IF",
                                        "WHILE", "FOR",   "LOOP",  "CALL",  "PCALL"};
    bool known = false;
    for (const char* w : words)
        if (static_cast<int>(std::strlen(w)) == len && nc_phrase_at(t, cur, w))
            known = true;
    bool call = len >= 3 && t[k] == '(' && !nc_phrase_at(t, cur, "CYCLE800");
    if (!known && !call)
        return false;
    nc_warn(lang_text("%.*s is not supported; the line is ignored",
                      "%.*s は使えないので、この行は無視します"), len > 40 ? 40 : len, t + cur);
    b->done = 1;
    return true;
}
