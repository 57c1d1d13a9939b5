// Controller keys of the axes, the rotary axes and tool-centre control, and what the
// reader derives from them after the file: the axis letter table, the rotary reverse
// flags, the plane codes and the tool-length axis.
#include <cstring>

#include "defs/cfg_hooks.h"
#include "defs/ctl.h"
#include "defs/ctl_lines.h"
#include "defs/fld.h"
#include "defs/mach.h"
#include "defs/nc_modal.h"

namespace {

// The character after blanks and "="; 0 when the line ends there.
char value_char(const char* line, int32_t pos) {
    // The skip moves only the local copy of pos, so the caller's cursor stays put. A last line
    // without a line feed ends in the terminating 0, which is returned as it is, so callers test
    // for 0 alone.
    fld_skip_blanks_eq(&pos, line);
    char c = line[pos];
    return (c == '\n') ? 0 : c;
}

// Both cases of a letter are taken. The -1 is what makes key_code_xyz leave the letter tables as
// they were.
int axis_of_letter(char c) {
    switch (c) {
    case 'X': case 'x': return 0;
    case 'Y': case 'y': return 1;
    case 'Z': case 'z': return 2;
    default: return -1;
    }
}

// Sets two tables that later part ways: X-CODE, Y-CODE and Z-CODE lines change g_axis_letters but
// leave g_char_xyz alone, and plane_code compares the one with the other. A CHAR line after a CODE
// line for the same machine axis therefore replaces the letter that the CODE line put there.
void key_char(const char* line, int32_t pos, int axis) {
    char c = value_char(line, pos);
    if (!c) return;
    g_char_xyz[axis] = c;
    g_axis_letters[axis] = c;
}

// "X-CODE = -Y": program X drives machine axis 2, reversed.
void key_code_xyz(const char* line, int32_t pos, int program_axis) {
    static const char letters[3] = {'X', 'Y', 'Z'}, centres[3] = {'I', 'J', 'K'};
    // Cleared before the value is read, so a repeated line without a minus takes back an earlier
    // reversal. Mind the two indexes: the reversal belongs to the program axis, the letters below
    // to the machine axis. "X-CODE = -Y" sets g_axis_letters[1] to 'X', g_centre_letters[1] to 'I'
    // and g_axis_reverse[0] to 1.
    g_axis_reverse[program_axis] = 0;
    fld_skip_blanks_eq(&pos, line);
    bool minus = line[pos] == '-';
    int machine_axis = axis_of_letter(line[pos + (minus ? 1 : 0)]);
    // A value that names no axis leaves both letter tables unchanged, though the reversal has
    // already been cleared.
    if (machine_axis < 0) return;
    g_axis_letters[machine_axis] = letters[program_axis];
    g_centre_letters[machine_axis] = centres[program_axis];
    if (minus) g_axis_reverse[program_axis] = 1;
}

// Acts on a value of minus and the key's own letter, as in "B-CODE = -B", which sets
// g_abc_reverse[1]; other values change nothing. The flag is per letter here, because the letter a
// rotary axis carries may come on a later line; ctl_finish_axes brings the two together.
void key_code_abc(const char* line, int32_t pos, int axis) {
    fld_skip_blanks_eq(&pos, line);
    if (line[pos] != '-') return;
    char c = line[pos + 1];
    if (c == 'A' + axis || c == 'a' + axis) g_abc_reverse[axis] = 1;
}

// The digit has to follow the keyword directly: "REF-PT2" fills entry 1, and a line without a
// digit fills entry 0.
void key_ref_pt(const char* line, int32_t pos) {
    int point = 0;
    char d = line[pos];
    if (d >= '1' && d <= '4') {
        point = d - '1';
        // Without this step the number reader below would start on the point's own digit and take
        // it for the first coordinate.
        ++pos;
    } else if (d >= '0' && d <= '9') {
        return;  // there are only four reference points
    }
    float* v = g_ref_points[point];
    fld_next_float(&pos, line, &v[0]);
    for (int i = 1; i < 5; ++i) fld_next_float_after_comma(&pos, line, &v[i]);
    g_ref_point_set[point] = 1;
}

// Needs an "=" on the line. The character found here can still be replaced by a blank at the end
// of ctl_read, which does so for one of the products.
void key_eor(const char* line, int32_t pos) {
    const char* eq = std::strchr(line + pos, '=');
    if (!eq) return;
    ++eq;
    while (*eq == ' ') ++eq;
    if (*eq && *eq != '\n') g_eor_char = *eq;
}

// LATHE changes the plane in use as well as the initial one. Lines act in file order, so an
// INITIAL PLANE line further down overrides this 18, and one further up is overridden by it.
void key_type(const char* line, int32_t pos) {
    static const char* const words[] = {"WIRE", "LATHE"};
    switch (ctl_value_word(line, pos, words, 2)) {
    case 0:
        g_tcl_vector = 1;
        g_wire_type = 1;
        break;
    case 1:
        g_lathe_type = g_lathe_defined = 1;
        g_initial_plane = 18;
        g_plane = 18;
        break;
    default: break;
    }
}

void key_auto_length_position(const char* line, int32_t pos) {
    // The position in this list is the stored value, from BOTTOM = 0 to R-HEIGHT = 3, so the order
    // must not change.
    static const char* const words[] = {"BOTTOM", "BALL-CENTER", "F-CENTER", "R-HEIGHT"};
    int w = ctl_value_word(line, pos, words, 4);
    if (w >= 0) g_auto_length_base = w;
}

void key_tool_center_control(const char* line, int32_t pos) {
    // The position is the mode: NO = 0, TYPE1 = 1, TYPE2 = 2. Current and initial mode are set
    // together so that both start out equal.
    static const char* const words[] = {"NO", "TYPE1", "TYPE2"};
    int w = ctl_value_word(line, pos, words, 3);
    if (w >= 0) g_tcp_mode = g_tcp_mode_initial = w;
}

void key_rotary_char(const char* line, int32_t pos, int r) {
    char c = value_char(line, pos);
    if (c) g_rot_letters[r] = c;
}

// Entries 0 to 2 are X, Y and Z, 3 and 4 the two rotary axes, 5 to 7 I, J and K, as numbered in
// the key table below. A single character found is enough to raise the common flag.
void key_inc_char(const char* line, int32_t pos, int entry) {
    char c = value_char(line, pos);
    if (!c) return;
    g_ctl_inc_chars[entry] = c;
    g_inc_chars_set = 1;
}

void key_rotary_route(const char* line, int32_t pos, int r) {
    static const char* const words[] = {"SHORTEST"};
    if (ctl_value_word(line, pos, words, 1) == 0) g_rot_shortest[r] = g_rot_shortest_fixed[r] = 1;
}

// There is no word for the normal direction: the sign is 1 from the reset before reading, and
// REVERSE turns it to -1 for the rest of the file.
void key_rotary_direction(const char* line, int32_t pos, int r) {
    static const char* const words[] = {"REVERSE"};
    if (ctl_value_word(line, pos, words, 1) == 0) g_rot_sign[r] = -1;
}

// The two limits are stored in the order written, separated by a comma. The flag tells a range
// given in the file from values left in the table, since the reset clears the flag and not the
// limits.
void key_rotary_range(const char* line, int32_t pos, int r) {
    fld_next_double(&pos, line, &g_rot_range[r][0]);
    fld_next_double_after_comma(&pos, line, &g_rot_range[r][1]);
    g_rot_range_set[r] = 1;
}

void key_view_center(const char* line, int32_t pos) {
    fld_next_double(&pos, line, &g_view_centre_ctl[0]);
    fld_next_double_after_comma(&pos, line, &g_view_centre_ctl[1]);
    fld_next_double_after_comma(&pos, line, &g_view_centre_ctl[2]);
    g_view_centre_set = 1;
}

void key_no60_bit2(const char* line, int32_t pos) {
    double v = 0;
    fld_next_double(&pos, line, &v);
    if (v == 1.0) g_no60_bit2 = 1;
}

// One plane code block: the first matching row of the six gives the code.
int plane_code(char a, char b, int sign, bool* sets_axes) {
    // a and b are the program letters found on two machine axes; cx, cy and cz are the letters of
    // the CHAR keys. A pair in normal order gives the positive code and a swapped pair the
    // negative one, each times sign. With X and Y exchanged, a = 'Y' and b = 'X' give -17 for sign
    // 1.
    const char cx = g_char_xyz[0], cy = g_char_xyz[1], cz = g_char_xyz[2];
    *sets_axes = false;
    if (a == cx && b == cy) {
        *sets_axes = true;
        return 17 * sign;
    }
    if (a == cy && b == cx) {
        *sets_axes = true;
        return -17 * sign;
    }
    if (a == cz && b == cx) return 18 * sign;
    if (a == cx && b == cz) return -18 * sign;
    if (a == cy && b == cz) return 19 * sign;
    // The last row is not tested: the pair Z, Y ends here, and so does a pair that fits none of
    // the rows above.
    return -19 * sign;
}

}  // namespace

// Tried by read_line after its own keys. The result says that the keyword was recognised, not that
// its value was accepted: a handler that ignores a bad value still leads to true.
bool ctl_axis_key(const char* line) {
    struct AxisKey {
        const char* word;
        int skip;
        void (*handle)(const char* line, int32_t pos);
    };
    // The handlers share one signature, so a lambda without captures supplies the axis or entry
    // number where one function serves several keys. The search stops at the first row whose word
    // begins the line; a new word that begins with another row's word has to stand above that row.
    static const AxisKey keys[] = {
        {"CHAR(X)", 0, [](const char* l, int32_t p) { key_char(l, p, 0); }},
        {"CHAR(Y)", 0, [](const char* l, int32_t p) { key_char(l, p, 1); }},
        {"CHAR(Z)", 0, [](const char* l, int32_t p) { key_char(l, p, 2); }},
        {"X-CODE", 0, [](const char* l, int32_t p) { key_code_xyz(l, p, 0); }},
        {"Y-CODE", 0, [](const char* l, int32_t p) { key_code_xyz(l, p, 1); }},
        {"Z-CODE", 0, [](const char* l, int32_t p) { key_code_xyz(l, p, 2); }},
        {"A-CODE", 0, [](const char* l, int32_t p) { key_code_abc(l, p, 0); }},
        {"B-CODE", 0, [](const char* l, int32_t p) { key_code_abc(l, p, 1); }},
        {"C-CODE", 0, [](const char* l, int32_t p) { key_code_abc(l, p, 2); }},
        {"MEMORY", 0, ctl_memory_line},
        {"REF-PT", 0, key_ref_pt},
        {"EOR", 0, key_eor},
        {"TYPE", 0, key_type},
        {"Z-CE COORDINATE", 0, [](const char* l, int32_t p) { ctl_flag_on(l, p, "Z-C", &g_zc_coordinate); }},
        {"AUTO LENGTH OFFSET", 0, [](const char* l, int32_t p) { ctl_flag_on(l, p, "YES", &g_auto_length_offset); }},
        {"AUTO LENGTH POSITION", 0, key_auto_length_position},
        {"D-CODE VALUE", 0, [](const char* l, int32_t p) { ctl_flag_on(l, p, "AUTO", &g_d_code_auto); }},
        {"H-CODE VALUE", 0, [](const char* l, int32_t p) { ctl_flag_on(l, p, "AUTO", &g_h_code_auto); }},
        {"AUTOMATIC TOOL OFFSET", 0, [](const char* l, int32_t p) { ctl_flag_on(l, p, "YES", &g_auto_tool_offset); }},
        {"TCL VECTOR INTERPOLATION", 0, [](const char* l, int32_t p) { ctl_flag_on(l, p, "VECTOR", &g_tcl_vector); }},
        {"TCL COORDINATE", 0, [](const char* l, int32_t p) {
             // Can only switch the setting off. It is 1 after the reset, and a PRODUCT line for
             // OSP, SIEMENS or HEIDENHAIN sets it to 1 again, so for those products this line
             // takes effect only below the PRODUCT line.
             static const char* const words[] = {"TABLE"};
             if (ctl_value_word(l, p, words, 1) == 0) g_tcl_coordinate = 0;
         }},
        {"TOOL CENTER CONTROL", 0, key_tool_center_control},
        {"ROTARY1 CHAR", 0, [](const char* l, int32_t p) { key_rotary_char(l, p, 0); }},
        {"ROTARY2 CHAR", 0, [](const char* l, int32_t p) { key_rotary_char(l, p, 1); }},
        {"ROTARY1 LOCK", 0, [](const char* l, int32_t p) {
             // A code longer than CTL_CODE_SIZE is refused as a whole, leaving the earlier code
             // and its length in place. The same holds for the three codes that follow.
             ctl_read_code(l, p, g_rot_lock_code[0], &g_rot_lock_len[0], CTL_CODE_SIZE);
         }},
        {"ROTARY1 UNLOCK", 0, [](const char* l, int32_t p) {
             ctl_read_code(l, p, g_rot_unlock_code[0], &g_rot_unlock_len[0], CTL_CODE_SIZE);
         }},
        {"ROTARY2 LOCK", 0, [](const char* l, int32_t p) {
             ctl_read_code(l, p, g_rot_lock_code[1], &g_rot_lock_len[1], CTL_CODE_SIZE);
         }},
        {"ROTARY2 UNLOCK", 0, [](const char* l, int32_t p) {
             ctl_read_code(l, p, g_rot_unlock_code[1], &g_rot_unlock_len[1], CTL_CODE_SIZE);
         }},
        {"INC-X CHAR", 0, [](const char* l, int32_t p) { key_inc_char(l, p, 0); }},
        {"INC-Y CHAR", 0, [](const char* l, int32_t p) { key_inc_char(l, p, 1); }},
        {"INC-Z CHAR", 0, [](const char* l, int32_t p) { key_inc_char(l, p, 2); }},
        {"INC-ROTARY1 CHAR", 0, [](const char* l, int32_t p) { key_inc_char(l, p, 3); }},
        {"INC-ROTARY2 CHAR", 0, [](const char* l, int32_t p) { key_inc_char(l, p, 4); }},
        {"INC-I CHAR", 0, [](const char* l, int32_t p) { key_inc_char(l, p, 5); }},
        {"INC-J CHAR", 0, [](const char* l, int32_t p) { key_inc_char(l, p, 6); }},
        {"INC-K CHAR", 0, [](const char* l, int32_t p) { key_inc_char(l, p, 7); }},
        {"ROTARY1 ROUTE", 0, [](const char* l, int32_t p) { key_rotary_route(l, p, 0); }},
        {"ROTARY2 ROUTE", 0, [](const char* l, int32_t p) { key_rotary_route(l, p, 1); }},
        {"ROTARY1 DIRECTION", 0, [](const char* l, int32_t p) { key_rotary_direction(l, p, 0); }},
        {"ROTARY2 DIRECTION", 0, [](const char* l, int32_t p) { key_rotary_direction(l, p, 1); }},
        {"ROTARY1 RANGE", 0, [](const char* l, int32_t p) { key_rotary_range(l, p, 0); }},
        {"ROTARY2 RANGE", 0, [](const char* l, int32_t p) { key_rotary_range(l, p, 1); }},
        {"ANGLE DECISION", 0, [](const char* l, int32_t p) { ctl_flag_on(l, p, "FANUC-2", &g_angle_fanuc2); }},
        {"RUN TYPE", 0, [](const char* l, int32_t p) { ctl_flag_on(l, p, "MEMORY", &g_run_type_memory); }},
        {"RIGID TAP", 0, [](const char* l, int32_t p) { ctl_flag_on(l, p, "ON", &g_rigid_tap_on); }},
        {"VIEW CENTER", 1, key_view_center},
        {"NO60_BIT2", 0, key_no60_bit2},
    };
    int32_t len = int32_t(std::strlen(line));
    for (const AxisKey& k : keys) {
        if (!ctl_starts_with(line, k.word)) continue;
        int32_t pos = int32_t(std::strlen(k.word)) + k.skip;
        // The skip can step over the end of a short line: "VIEW CENTER" without a line feed has 11
        // characters, but the position would be 12. It is pulled back to the terminating 0, where
        // the handlers find an empty value.
        k.handle(line, pos > len ? len : pos);
        return true;
    }
    return false;
}

// Works out, for each pair of machine axes (first and second, third and first, second and third),
// which plane code the program letters there amount to. With the default letters and no reversal
// the codes are 17, 18 and 19. The pair that holds the program's X and Y also decides
// g_plane_axes, whose third entry is the axis standing on that plane.
void ctl_set_plane_codes() {
    const char l1 = g_axis_letters[0], l2 = g_axis_letters[1], l3 = g_axis_letters[2];
    // 1 - 2 * flag turns 0 into 1 and 1 into -1. One reversed axis of a pair flips the sign of its
    // code, and two cancel out.
    const int sx = 1 - 2 * g_axis_reverse[0], sy = 1 - 2 * g_axis_reverse[1];
    const int ry = g_axis_reverse[1], rz = g_axis_reverse[2];
    bool sets = false;
    g_plane_codes[0] = plane_code(l1, l2, (1 - 2 * ry) * sx, &sets);
    if (sets) g_plane_axes[0] = 0, g_plane_axes[1] = 1, g_plane_axes[2] = 2;
    // Example: "Y-CODE = Z" and "Z-CODE = Y" give the letters X, Z, Y. The first pair is X, Z and
    // gives -18; this one is Y, X, gives -17 and sets the axes to 2, 0, 1; the last is Z, Y and
    // gives -19. The tool length then lies along machine axis 1.
    g_plane_codes[1] = plane_code(l3, l1, (1 - 2 * rz) * sx, &sets);
    if (sets) g_plane_axes[0] = 2, g_plane_axes[1] = 0, g_plane_axes[2] = 1;
    g_plane_codes[2] = plane_code(l2, l3, (1 - 2 * rz) * sy, &sets);
    if (sets) g_plane_axes[0] = 1, g_plane_axes[1] = 2, g_plane_axes[2] = 0;
}

// Has to run after the last line, because the keys it combines may come in any order in the file.
void ctl_finish_axes() {
    // g_axis_count may exceed the table, so the loop is held to the table's size. The letters
    // below are written to every row whatever the count.
    int n = g_axis_count < CTL_AXIS_TABLE_MAX ? g_axis_count : CTL_AXIS_TABLE_MAX;
    for (int i = 0; i < n; ++i) {
        g_axis_table[i][0] = 9;
        g_axis_table[i][2] = 0;
    }
    const char letters[CTL_AXIS_TABLE_MAX] = {g_char_xyz[0], g_char_xyz[1], g_char_xyz[2],
                                              g_rot_letters[0], g_rot_letters[1]};
    for (int i = 0; i < CTL_AXIS_TABLE_MAX; ++i) g_axis_table[i][1] = uint8_t(letters[i]);

    for (int r = 0; r < 2; ++r) {
        char c = g_rot_letters[r];
        // Rotary letters are compared as capitals; the blank set by the reset lies outside the
        // range and leaves the reversal at 0. With "ROTARY1 CHAR = C" and "C-CODE = -C", entry 0
        // takes g_abc_reverse[2], which is 1.
        if (c >= 'A' && c <= 'C') g_rot_reverse[r] = g_abc_reverse[c - 'A'];
    }

    // Must come before g_length_axis is set below, since it fills the g_plane_axes entry read
    // there.
    ctl_set_plane_codes();
    nc_set_plane();
    g_length_axis = g_plane_axes[2];
    cfg_call(g_cfg_kin_offset_matrix_update);
    ctl_apply_work_offset();
    // Length offset type 1, the word FANUC-B, takes the axis from g_plane_axis3 instead. This
    // comes last, or the general assignment above would overwrite it.
    if (g_length_offset_type == 1) g_length_axis = g_plane_axis3;
}
