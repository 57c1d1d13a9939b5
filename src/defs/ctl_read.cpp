// Controller definition reader: the reading procedure, the resets made before reading,
// the work done after reading, and the keys for naming, units, dialect, checks, program
// handling and canned cycles.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "defs/cfg_hooks.h"
#include "defs/ctl.h"
#include "defs/ctl_lines.h"
#include "defs/fld.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/nc_modal.h"
#include "defs/refusal.h"
#include "defs/reload.h"
#include "defs/settings.h"
#include "defs/util.h"
#include "defs/view_hooks.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/textio.h"

namespace {

constexpr int LINE_SIZE = 1024;
// The line feed is in the set so that a search ends at the line end; callers have to check which
// character they were given.
const char NUMBER_START[] = "1234567890-.\n";

// Set by an OFF CODE line of "CUT ": a later ON code then leaves cutting on at the start.
bool s_cut_off_seen = false;

void skip_blanks_eq(const char* line, int32_t* pos) { fld_skip_blanks_eq(pos, line); }

// The text from pos to the line feed (or the end of a last line without one).
int text_to_line_end(const char* line, int32_t pos) {
    const char* p = line + pos;
    const char* e = std::strchr(p, '\n');
    return int(e ? e - p : std::strlen(p));
}

// ---- Keys of naming, units and dialect -----------------------------------------------

void key_name(const char* line, int32_t pos) {
    // The name is cut to its field and stored without a terminating 0, so g_ctl_name must be used
    // together with g_ctl_name_len.
    int n = text_to_line_end(line, pos);
    if (n > CTL_NAME_SIZE) n = CTL_NAME_SIZE;
    std::memcpy(g_ctl_name, line + pos, size_t(n));
    g_ctl_name_len = n;
}

void key_replace_type(const char* line, int32_t pos) {
    // Looks at the first number character alone: "REPLACE TYPE=2" selects type 1, and other values
    // leave the type as it is.
    const char* p = std::strpbrk(line + pos, NUMBER_START);
    if (p && *p == '2') g_replace_type = 1;
}

// Takes a pair of quoted texts and appends it to the replace table. The text between the second
// and third quote is ignored, so REPLACE "G5.1"="G05" and REPLACE "G5.1" "G05" give the same
// entry, with lengths 4 and 3. Lines beyond CTL_REPLACE_MAX entries are dropped.
void key_replace(const char* line, int32_t pos) {
    if (g_replace_count >= CTL_REPLACE_MAX) return;
    const char* rest = line + pos;
    const char* dq = std::strchr(rest, '"');
    const char* sq = std::strchr(rest, '\'');
    // The quote that comes first on the line delimits both texts, which lets the other kind of
    // quote appear inside them.
    const char* d1 = (dq && (!sq || dq < sq)) ? dq : sq;
    if (!d1) return;
    char delim = *d1;
    const char* d2 = std::strchr(d1 + 1, delim);
    const char* d3 = d2 ? std::strchr(d2 + 1, delim) : nullptr;
    const char* d4 = d3 ? std::strchr(d3 + 1, delim) : nullptr;
    // All four quotes are needed, and the text to look for may not be empty; the replacement may.
    if (!d4 || d2 == d1 + 1) return;
    int from_len = int(d2 - d1 - 1);
    int to_len = int(d4 - d3 - 1);
    char* from = (char*)std::malloc(size_t(from_len));
    // At least one byte is requested, because malloc(0) may return null and would look like a
    // failed allocation here.
    char* to = (char*)std::malloc(size_t(to_len > 0 ? to_len : 1));
    if (!from || !to) {
        std::free(from);
        std::free(to);
        return;
    }
    std::memcpy(from, d1 + 1, size_t(from_len));
    if (to_len > 0) std::memcpy(to, d3 + 1, size_t(to_len));
    else to[0] = 0;
    // From here on the table owns both blocks, and ctl_free_replace_table frees them. Neither text
    // has a terminating 0 to rely on; the stored lengths count.
    int i = g_replace_count++;
    g_replace_from[i] = from;
    g_replace_from_len[i] = from_len;
    g_replace_to[i] = to;
    g_replace_to_len[i] = to_len;
}

// Six numbers separated by commas: the first three are the colour of the name, the last three its
// background.
void key_name_color(const char* line, int32_t pos) {
    float v[6];
    fld_next_float(&pos, line, &v[0]);
    for (int i = 1; i < 6; ++i) fld_next_float_after_comma(&pos, line, &v[i]);
    for (int i = 0; i < 3; ++i) {
        g_ctl_name_rgb[i] = ctl_trunc_int(v[i]);
        g_ctl_name_back_rgb[i] = ctl_trunc_int(v[3 + i]);
    }
}

// "1/100000" forms give 100000, "1/1000" forms 1000.
void increment_key(const char* line, int32_t pos, int* member) {
    // "1/100000" has to stand before "1/1000", which is also the beginning of it; the first match
    // wins. The first three words mean 100000, the other three 1000.
    static const char* const words[] = {"1/100000", "0.00001", ".00001", "1/1000", "0.001", ".001"};
    int w = ctl_value_word(line, pos, words, 6);
    if (w >= 0) *member = w < 3 ? 100000 : 1000;
}
void key_unit_scale(const char* line, int32_t pos) { increment_key(line, pos, &g_scale_increment); }
void key_unit_deg(const char* line, int32_t pos) { increment_key(line, pos, &g_deg_increment); }

void key_unit(const char* line, int32_t pos) {
    // A line with "(" as its sixth character, such as "UNIT (...", is left without effect but
    // still counts as a known key.
    if (std::strlen(line) > 5 && line[5] == '(') return;
    // Longer forms come first because "1/100" also begins "1/1000" and "1/10000". Each row of
    // three words shares one increment: "0.001" is word 4, and 4 / 3 = 1 picks 1000.
    static const char* const words[] = {"1/10000", "0.0001", ".0001", "1/1000", "0.001",
                                        ".001",    "1/100",  "0.01",  ".01"};
    int w = ctl_value_word(line, pos, words, 9);
    if (w < 0) return;
    static const int increments[] = {10000, 1000, 100};
    g_least_increment = increments[w / 3];
    // The tolerance for 1/100 stays 0.0005 as for 1/1000.
    g_unit_tolerance = w < 3 ? 0.00005 : 0.0005;
}

void key_decimal_point(const char* line, int32_t pos) {
    // NORMAL must come before NO, which is its beginning. Unlike most keys here, an unknown or
    // empty value is not ignored but selects mode 2.
    static const char* const words[] = {"NORMAL", "NO", "YES"};
    static const int modes[] = {3, 0, 1};
    int w = ctl_value_word(line, pos, words, 3);
    g_decimal_point_mode = w >= 0 ? modes[w] : 2;
}

void key_product(const char* line, int32_t pos) {
    static const char* const words[] = {"OSP", "MAZAK", "SIEMENS", "HEIDENHAIN"};
    switch (ctl_value_word(line, pos, words, 4)) {
    case 0:
        g_product = 1;
        g_is_osp = 1;
        g_tcl_coordinate = 1;
        // Index 0 leaves the common shift in entry 0 as the whole work offset in
        // ctl_apply_work_offset; the reset had selected entry 1.
        g_work_offset_index = 0;
        g_work_offset_index_saved = 0;
        break;
    case 1: g_is_mazak = 1; break;
    case 2:
        g_is_siemens = 1;
        g_tcl_coordinate = 1;
        break;
    case 3:
        g_product = 11;
        g_is_heidenhain = 1;
        g_tcl_coordinate = 1;
        break;
    default: break;
    }
}

// The word NEW stands for 10; otherwise the value is read as a number.
void key_pre_read(const char* line, int32_t pos) {
    static const char* const words[] = {"NEW"};
    if (ctl_value_word(line, pos, words, 1) == 0) {
        g_pre_read = 10;
        return;
    }
    fld_next_int(&pos, line, &g_pre_read);
}

void key_only_g40(const char* line, int32_t pos) {
    static const char* const words[] = {"OFFSET", "RESET"};
    int w = ctl_value_word(line, pos, words, 2);
    if (w >= 0) g_g40_mode = w + 1;
}

void key_initial_plane(const char* line, int32_t pos) {
    static const char* const words[] = {"XY", "G17", "ZX", "G18", "YZ", "G19"};
    int w = ctl_value_word(line, pos, words, 6);
    if (w < 0) return;
    // The words come in pairs of plane name and G code, so half the index counts the planes: "G18"
    // is word 3, and 17 + 3 / 2 = 18.
    g_initial_plane = 17 + w / 2;
    g_plane = g_initial_plane;
}

void key_return_level(const char* line, int32_t pos) {
    static const char* const words[] = {"R", "G99", "INITIAL", "G98"};
    int w = ctl_value_word(line, pos, words, 4);
    // R and G99 give level 0, INITIAL and G98 level 1. Matching goes by the beginning, so a value
    // that starts with R is taken as R.
    if (w >= 0) g_return_level = w < 2 ? 0 : 1;
}

// ---- Keys of checks and modes --------------------------------------------------------

void key_check_f0(const char* line, int32_t pos) { ctl_flag_on(line, pos, "YES", &g_check_f0); }
void key_r_tolerance(const char* line, int32_t pos) { fld_next_float(&pos, line, &g_r_tolerance); }
void key_code_check(const char* line, int32_t pos) { ctl_flag_on(line, pos, "YES", &g_code_check); }

// The new text is copied before the old one is freed, so a missing quote or a failed allocation
// leaves the previous characters in force. The block belongs to g_check_chars until the next such
// line or the next reset.
void key_check_char(const char* line, int32_t pos) {
    const char* q1 = std::strchr(line + pos, '"');
    const char* q2 = q1 ? std::strchr(q1 + 1, '"') : nullptr;
    if (!q2) return;
    int n = int(q2 - q1 - 1);
    char* s = (char*)std::malloc(size_t(n) + 1);
    if (!s) return;
    std::memcpy(s, q1 + 1, size_t(n));
    s[n] = 0;
    std::free(g_check_chars);
    g_check_chars = s;
    g_check_chars_len = n;
}

// Reads words joined by "+", such as "STOP+LIST", which sets both the stop and the list flag. LIST
// and OPEN write the same member, so the later of the two counts. PENKI sets neither flag but
// still turns the check on.
void key_check_radius_offset(const char* line, int32_t pos) {
    skip_blanks_eq(line, &pos);
    bool penki = false;
    const char* p = line + pos;
    while (*p && *p != '\n') {
        int len = 0;
        if (ctl_starts_with(p, "STOP")) {
            g_radius_check_stop = 1;
            len = 4;
        } else if (ctl_starts_with(p, "LIST")) {
            g_radius_check_list = 1;
            len = 4;
        } else if (ctl_starts_with(p, "OPEN")) {
            g_radius_check_list = 2;
            len = 4;
        } else if (ctl_starts_with(p, "PENKI")) {
            penki = true;
            len = 5;
        }
        // Where no word begins, the scan moves on one character, so blanks and unknown text before
        // a word are passed over.
        if (len == 0) {
            ++p;
            continue;
        }
        // After a known word everything up to the next "+" is skipped; without another "+" the
        // line is done.
        const char* plus = std::strchr(p + len, '+');
        if (!plus) break;
        p = plus + 1;
    }
    if (g_radius_check_stop || g_radius_check_list || penki) g_check_radius_offset = 1;
}

void key_check_reverse_arc(const char* line, int32_t pos) {
    ctl_flag_on(line, pos, "YES", &g_check_reverse_arc);
}
void key_check_over_offset(const char* line, int32_t pos) {
    ctl_flag_on(line, pos, "YES", &g_check_over_offset);
}
void key_smooth_angle(const char* line, int32_t pos) { fld_next_float(&pos, line, &g_smooth_angle); }
void key_warning_level(const char* line, int32_t pos) { fld_next_int(&pos, line, &g_warning_level); }

void key_feedrate(const char* line, int32_t pos) {
    // The position in the list is the stored mode, DIRECT = 0 to AUTO2 = 3.
    static const char* const words[] = {"DIRECT", "INDIRECT", "AUTO1", "AUTO2"};
    int w = ctl_value_word(line, pos, words, 4);
    if (w >= 0) g_feed_mode = w;
}

void key_tool_offset_memory(const char* line, int32_t pos) {
    static const char* const words[] = {"A", "B", "C"};
    int w = ctl_value_word(line, pos, words, 3);
    if (w >= 0) g_offset_memory_type = w + 1;
}

// Writes the same member as TOOL OFFSET MEMORY, with FANUC-A to FANUC-C as 1 to 3. If a file has
// both keys, the later line wins.
void key_g10_mode(const char* line, int32_t pos) {
    static const char* const words[] = {"FANUC-A", "FANUC-B", "FANUC-C"};
    int w = ctl_value_word(line, pos, words, 3);
    if (w >= 0) g_offset_memory_type = w + 1;
}

void key_g92_mode(const char* line, int32_t pos) {
    static const char* const words[] = {"NORMAL", "MOVE"};
    int w = ctl_value_word(line, pos, words, 2);
    if (w >= 0) g_g92_mode = w;
}

void key_g49_mode(const char* line, int32_t pos) {
    static const char* const words[] = {"NORMAL", "KEEP"};
    int w = ctl_value_word(line, pos, words, 2);
    if (w >= 0) g_g49_mode = w;
}

// The value is not looked at: the keyword alone sets mode 0, which is also the value after the
// reset.
void key_g00_mode(const char*, int32_t) { g_g00_mode = 0; }
void key_g00_path(const char* line, int32_t pos) { ctl_flag_on(line, pos, "LINE", &g_g00_path_line); }

// Turns on each switch in a list separated by commas: "3,5" marks 3 and 5. Numbers below 1 count
// as switch 1.
void key_block_skip(const char* line, int32_t pos) {
    int32_t n = 0;
    fld_next_int(&pos, line, &n);
    for (;;) {
        // Switches above 9 have no place in the table.
        if (n <= 9) g_block_skip_switches[n < 1 ? 1 : n] = 1;
        const char* comma = std::strchr(line + pos, ',');
        if (!comma) break;
        pos = int32_t(comma - line);
        int32_t at_comma = pos;
        fld_next_value(&pos, line, &n);
        // A reader that has not moved from the comma found no number after it. Without this test
        // the same comma would be found again and again.
        if (pos == at_comma) break;
    }
    // Worked out from the whole table and not from this line, because switches from earlier lines
    // stay on.
    g_block_skip_any = 0;
    for (int i = 1; i <= 9; ++i) {
        if (g_block_skip_switches[i]) g_block_skip_any = 1;
    }
}

// ---- Stop, lathe and cutting codes ---------------------------------------------------

void key_stop_character(const char* line, int32_t pos) {
    const char* eq = std::strchr(line + pos, '=');
    if (!eq) return;
    const char* p = eq + 1;
    const char* end = p + text_to_line_end(p, 0);
    while (p < end) {
        size_t n = std::strcspn(p, " \t,\n");
        if (p + n > end) n = size_t(end - p);
        // A token longer than its field would stop on blocks nobody named: left out.
        if (n > 0 && n <= size_t(CTL_STOP_TOKEN_SIZE) && g_stop_token_count < CTL_STOP_TOKENS) {
            // Tokens are stored without a terminating 0; the length beside each one marks its end.
            int i = g_stop_token_count++;
            std::memcpy(g_stop_token_text[i], p, n);
            g_stop_token_len[i] = int(n);
        }
        p += n;
        // Steps over one separator. Two in a row give an empty token on the next round, which is
        // not stored.
        if (p < end) ++p;
    }
}

// "ON CODE" or "OFF CODE" at pos sets one of the two codes.
void on_off_code(const char* line, int32_t pos, char* on, int* on_len, char* off, int* off_len,
                 bool cutting) {
    if (ctl_starts_with(line + pos, "ON CODE")) {
        // A code too long for its field ends the handling here, before it can influence the
        // cutting state.
        if (!ctl_read_code(line, pos + 7, on, on_len, CTL_CODE_SIZE)) return;
        // A file that names a code for cutting on starts with cutting off, since the program is
        // then expected to switch it on. This holds if the ON line comes first; after an OFF CODE
        // line the start state remains 1.
        if (cutting && *on_len > 0 && !s_cut_off_seen) {
            g_cut_on = 0;
            g_cut_on_initial = 0;
        }
    } else if (ctl_starts_with(line + pos, "OFF CODE")) {
        if (!ctl_read_code(line, pos + 8, off, off_len, CTL_CODE_SIZE)) return;
        if (cutting) s_cut_off_seen = true;
    }
}

// The character after the keyword picks the entry: "LATHE ON CODE" and "LATHE1 ON CODE" fill entry
// 0, "LATHE2 ON CODE" entry 1. The step of 2 passes the digit and the blank behind it.
void key_lathe(const char* line, int32_t pos) {
    int entry;
    switch (line[pos]) {
    case ' ': entry = 0; pos += 1; break;
    case '1': entry = 0; pos += 2; break;
    case '2': entry = 1; pos += 2; break;
    default: return;
    }
    // A line that is just "LATHE1" without a line feed has 6 characters, but pos would be 7,
    // beyond the terminating 0.
    if (pos > int32_t(std::strlen(line))) return;
    on_off_code(line, pos, g_lathe_on_code[entry], &g_lathe_on_len[entry], g_lathe_off_code[entry],
                &g_lathe_off_len[entry], false);
}

void key_cut(const char* line, int32_t pos) {
    on_off_code(line, pos, g_cut_on_code, &g_cut_on_len, g_cut_off_code, &g_cut_off_len, true);
}

void key_concave_arc_feed(const char* line, int32_t pos) {
    static const char* const words[] = {"KEEP"};
    if (ctl_value_word(line, pos, words, 1) == 0) g_concave_feed = 0;
}

void key_stop_option(const char* line, int32_t pos) {
    // The position in the list is the stored mode, from NONE = 0 to DEFINE = 4.
    static const char* const words[] = {"NONE", "NORMAL", "M01", "SINGLE", "DEFINE"};
    int w = ctl_value_word(line, pos, words, 5);
    if (w >= 0) g_stop_mode = w;
}

// A number starts a wait entry with the file "waitfile"; a word after it renames the
// entry's file. Entries beyond the list and names beyond their field are left out.
void key_wait_mcode(const char* line, int32_t pos) {
    // The line feed is included, so on a line without digits num points at the line end and not at
    // null; the test on both pointers below relies on this.
    static const char DIGITS[] = "0123456789-.\n";
    const char* p = line + pos;
    for (;;) {
        const char* num = std::strpbrk(p, DIGITS);
        const char* word = p;
        while (*word && *word != '\n' && *word != '(' &&
               !((*word >= 'A' && *word <= 'Z') || (*word >= 'a' && *word <= 'z'))) {
            ++word;
        }
        if (!*word) word = nullptr;
        if (!num && !word) return;
        if (num && word && *num == '\n' && *word == '\n') return;
        // Whichever comes first decides how the part is read. "100,waitA,101" adds entry 100 with
        // "waitfile", renames it to "waitA", then adds 101 with "waitfile". Reading resumes after
        // the next comma, so a name has to be separated from its number by a comma.
        if (num && (!word || num < word)) {
            int32_t at = int32_t(num - line);
            int32_t code = 0;
            fld_next_int(&at, line, &code);
            if (g_wait_count < CTL_WAIT_MAX) {
                int i = g_wait_count++;
                g_wait_mcodes[i] = code;
                std::strcpy(g_wait_files[i], "waitfile");
            }
            const char* comma = std::strchr(num, ',');
            if (!comma) return;
            p = comma + 1;
        } else {
            const char* comma = std::strchr(word, ',');
            const char* end = comma ? comma : word + std::strlen(word);
            while (end > word && (end[-1] == ' ' || end[-1] == '\n')) --end;
            size_t n = size_t(end - word);
            // A name before the first number has no entry to rename. The strict comparison with
            // the field size leaves room for the terminating 0.
            if (g_wait_count > 0 && n > 0 && n < size_t(CTL_WAIT_NAME_SIZE)) {
                char* name = g_wait_files[g_wait_count - 1];
                std::memcpy(name, word, n);
                name[n] = 0;
            }
            if (!comma) return;
            p = comma + 1;
        }
    }
}

// ---- Canned cycles, spindle, scaling -------------------------------------------------

void key_cycle_d(const char* line, int32_t pos) {
    double v = 0;
    fld_next_double(&pos, line, &v);
    g_peck_d_g83 = v;
    g_peck_d_g73 = v;
}
void key_g73_d(const char* line, int32_t pos) { fld_next_double(&pos, line, &g_peck_d_g73); }
void key_g83_d(const char* line, int32_t pos) { fld_next_double(&pos, line, &g_peck_d_g83); }

// The keywords "G7" and "G8" cover only the start of the cycle number, so pos is ignored and the
// line is read from its beginning. "G83 CLEARANCE=2" gives n = 83 and fills entry 13. Unlike the
// keywords, the word CLEARANCE must be in capitals.
void key_cycle_clearance(const char* line, int32_t) {
    // The order of these tests matters on short lines: line[2] is looked at only when line[1] is a
    // digit and so not the end of the line.
    if (line[1] < '0' || line[1] > '9' || line[2] < '0' || line[2] > '9') return;
    if (std::strlen(line) < 13 || std::strncmp(line + 3, " CLEARANCE", 10) != 0) return;
    int n = (line[1] - '0') * 10 + (line[2] - '0');
    if (n < 70 || n > 89) return;
    int32_t pos = 13;
    fld_next_double(&pos, line, &g_cycle_clearance[n - 70]);
}

void key_cycle_l0(const char* line, int32_t pos) { ctl_flag_on(line, pos, "IGNORE", &g_cycle_l0_ignore); }
void key_cycle_k0(const char* line, int32_t pos) { ctl_flag_on(line, pos, "IGNORE", &g_cycle_k0_ignore); }

void key_spindle_control(const char* line, int32_t pos) {
    skip_blanks_eq(line, &pos);
    char c = line[pos];
    if (c == 0 || c == '\n') return;
    g_spindle_ctl = 1;
    g_spindle_ctl_char = c;
}

// The keyword ends with "(", so pos is at the axis letter. Scaling is in effect for the three axes
// after the reset, and a line such as "SCALE EFFECT(X)=OFF" takes one axis out.
void key_scale_effect(const char* line, int32_t pos) {
    int axis = -1;
    switch (line[pos]) {
    case 'X': case 'x': axis = 0; break;
    case 'Y': case 'y': axis = 1; break;
    case 'Z': case 'z': axis = 2; break;
    default: return;
    }
    if (line[pos + 1] != ')') return;
    static const char* const words[] = {"OFF"};
    if (ctl_value_word(line, pos + 2, words, 1) == 0) g_scale_effect[axis] = 0;
}

void key_scale_x(const char* line, int32_t pos) { fld_next_double(&pos, line, &g_scale_xyz[0]); }
void key_scale_y(const char* line, int32_t pos) { fld_next_double(&pos, line, &g_scale_xyz[1]); }
void key_scale_z(const char* line, int32_t pos) { fld_next_double(&pos, line, &g_scale_xyz[2]); }
void key_rotation_angle(const char* line, int32_t pos) { fld_next_double(&pos, line, &g_rotation_angle); }

// Stored as 0 to 2. Value 1, FANUC-B, makes ctl_finish_axes take the length axis from
// g_plane_axis3.
void key_length_offset_type(const char* line, int32_t pos) {
    static const char* const words[] = {"FANUC-A", "FANUC-B", "FANUC-C"};
    int w = ctl_value_word(line, pos, words, 3);
    if (w >= 0) g_length_offset_type = w;
}

// Keys of this file in their matching order; skip is how far past the keyword the
// value starts. The axis keys that follow them are tried by ctl_axis_key.
struct Key {
    const char* word;
    int skip;
    void (*handle)(const char* line, int32_t pos);
};

// The first word that begins the line wins, so a longer key must stand above a shorter one that
// starts it: REPLACE TYPE above REPLACE, the two UNIT(...) keys above UNIT, and G73_D, G83_D and
// the G83_OSP keys above G7 and G8.
const Key KEYS[] = {
    {"NAME(MAX20)", 1, key_name},
    {"REPLACE TYPE", 1, key_replace_type},
    {"REPLACE", 0, key_replace},
    {"NAME COLOR", 1, key_name_color},
    {"UNIT(SCALE)", 1, key_unit_scale},
    {"UNIT(DEG)", 0, key_unit_deg},
    {"UNIT", 1, key_unit},
    {"DECIMAL POINT", 1, key_decimal_point},
    {"PRODUCT", 0, key_product},
    {"PRE READ", 0, key_pre_read},
    {"ONLY G40", 0, key_only_g40},
    {"INITIAL PLANE", 0, key_initial_plane},
    {"RETURN LEVEL", 0, key_return_level},
    {"CHECK F0", 0, key_check_f0},
    {"R-TOLERANCE", 0, key_r_tolerance},
    {"CODE CHECK", 0, key_code_check},
    {"CHECK CHAR", 0, key_check_char},
    {"CHECK RADIUS OFFSET", 0, key_check_radius_offset},
    {"CHECK REVERSE ARC", 0, key_check_reverse_arc},
    {"CHECK OVER OFFSET", 0, key_check_over_offset},
    {"SMOOTH ANGLE", 0, key_smooth_angle},
    {"WARNING LEVEL", 0, key_warning_level},
    {"FEEDRATE", 0, key_feedrate},
    {"TOOL OFFSET MEMORY", 0, key_tool_offset_memory},
    {"G10MODE", 0, key_g10_mode},
    {"G92MODE", 0, key_g92_mode},
    {"G49MODE", 0, key_g49_mode},
    {"G00MODE", 0, key_g00_mode},
    {"G00PATH", 0, key_g00_path},
    {"OPTIONAL BLOCK SKIP", 0, key_block_skip},
    {"STOP CHARACTER", 0, key_stop_character},
    {"LATHE", 0, key_lathe},
    {"CUT ", 0, key_cut},
    {"CONCAVE-ARC FEED", 0, key_concave_arc_feed},
    {"STOP OPTION", 0, key_stop_option},
    {"WAIT M-CODE", 0, key_wait_mcode},
    {"CYCLE(D)", 0, key_cycle_d},
    {"G73_D", 0, key_g73_d},
    {"G83_D", 0, key_g83_d},
    {"G83_OSP_D1", 0, key_g83_d},
    {"G83_OSP_D2", 0, key_g73_d},
    {"G7", 0, key_cycle_clearance},
    {"G8", 0, key_cycle_clearance},
    {"CYCLE(L0)", 0, key_cycle_l0},
    {"SPINDLE CONTROL", 0, key_spindle_control},
    {"CYCLE(K0)", 0, key_cycle_k0},
    {"SCALE EFFECT(", 0, key_scale_effect},
    {"SCALE(X)", 0, key_scale_x},
    {"SCALE(Y)", 0, key_scale_y},
    {"SCALE(Z)", 0, key_scale_z},
    {"ROTATION ANGLE", 0, key_rotation_angle},
    {"LENGTH OFFSET TYPE", 0, key_length_offset_type},
};

// Handles one line; false when it begins with no key.
bool read_line(const char* line) {
    int32_t len = int32_t(std::strlen(line));
    for (const Key& k : KEYS) {
        if (!ctl_starts_with(line, k.word)) continue;
        int32_t pos = int32_t(std::strlen(k.word)) + k.skip;
        // Keyword and skip together may reach past a short line, as with "UNIT" and no line feed:
        // 4 + 1 = 5 on a line of 4 characters. The position is then held at the terminating 0.
        k.handle(line, pos > len ? len : pos);
        return true;
    }
    if (ctl_axis_key(line)) return true;
    char c = line[0];
    // The digit is required so that other text starting with D, H or F is not taken for an offset.
    // The whole line goes on with position 0, because ctl_memory_line picks its table by the
    // letter.
    if ((c == 'D' || c == 'd' || c == 'H' || c == 'h' || c == 'F' || c == 'f') && line[1] >= '0' &&
        line[1] <= '9') {
        ctl_memory_line(line, 0);
        return true;
    }
    return false;
}

// Gives the members the keys write their starting values before each read. The handlers mostly
// change a member when its line is present and valid, so a setting left out here would carry over
// from the file read before. A new key needs its default added here.
void reset_members() {
    ctl_free_replace_table();
    ctl_free_subprog_index();
    g_run_type_memory = 0;
    std::free(g_check_chars);
    // The pointer must not keep the freed address: key_check_char frees it again when it stores a
    // new text.
    g_check_chars = nullptr;
    g_check_chars_len = 0;

    g_ctl_name_rgb[0] = 255, g_ctl_name_rgb[1] = 0, g_ctl_name_rgb[2] = 0;
    g_ctl_name_back_rgb[0] = 255, g_ctl_name_back_rgb[1] = 255, g_ctl_name_back_rgb[2] = 0;
    g_replace_type = 0;
    g_scale_increment = g_deg_increment = g_least_increment = 1000;
    g_unit_tolerance = 0.0005;
    g_decimal_point_mode = 0;
    g_product = 0;
    g_is_osp = g_is_mazak = g_is_siemens = g_is_heidenhain = 0;
    g_tcl_coordinate = 1;
    g_g40_mode = 1;
    g_initial_plane = 17;
    g_return_level = 1;
    g_check_f0 = 0;
    g_code_check = 0;
    g_check_radius_offset = g_radius_check_stop = g_radius_check_list = 0;
    g_check_reverse_arc = 0;
    g_warning_level = 1;
    g_feed_mode = 0;
    g_offset_memory_type = 3;
    g_g92_mode = g_g49_mode = g_g00_mode = g_g00_path_line = 0;
    std::memset(g_block_skip_switches, 0, sizeof g_block_skip_switches);
    g_block_skip_any = 0;
    g_pre_read = g_check_over_offset = g_rigid_tap_on = 0;
    g_stop_mode = 0;
    g_stop_token_count = 0;
    // Clearing the lengths is enough to empty the codes, because their characters are used by
    // length; the old characters stay behind.
    g_lathe_on_len[0] = g_lathe_on_len[1] = g_lathe_off_len[0] = g_lathe_off_len[1] = 0;
    g_cut_on_len = g_cut_off_len = 0;
    g_cut_on = g_cut_on_initial = 1;
    // This flag outlives a single read, so without the reset an OFF CODE line of the previous file
    // would affect the next one.
    s_cut_off_seen = false;
    g_concave_feed = 1;
    g_wait_count = 0;
    g_peck_d_g73 = g_peck_d_g83 = 0.1;
    for (double& c : g_cycle_clearance) c = 0.0;
    g_cycle_l0_ignore = g_cycle_k0_ignore = 0;
    g_spindle_ctl = 0;
    g_spindle_ctl_char = ' ';
    for (int i = 0; i < 3; ++i) {
        g_scale_effect[i] = 1;
        g_scale_xyz[i] = 1.0;
        g_g51_values[i] = 0.1;
    }
    g_rotation_angle = 0.0;
    g_length_offset_type = 0;

    static const char xyz[3] = {'X', 'Y', 'Z'}, ijk[3] = {'I', 'J', 'K'};
    // Each program axis starts on the machine axis of the same number, without reversal; the CHAR
    // and CODE keys change this starting point.
    for (int i = 0; i < 3; ++i) {
        g_axis_letters[i] = g_char_xyz[i] = xyz[i];
        g_centre_letters[i] = ijk[i];
        g_axis_reverse[i] = g_abc_reverse[i] = 0;
    }
    for (int r = 0; r < 2; ++r) {
        g_rot_reverse[r] = 0;
        g_rot_letters[r] = ' ';
        g_rot_lock_len[r] = g_rot_unlock_len[r] = 0;
        g_rot_shortest[r] = g_rot_shortest_fixed[r] = 0;
        g_rot_sign[r] = 1;
        g_rot_range_set[r] = 0;
    }
    // The flags alone are cleared; the coordinates remain in g_ref_points and mean nothing while
    // their flag is 0.
    for (int& f : g_ref_point_set) f = 0;
    g_eor_char = ' ';
    g_wire_type = g_lathe_type = g_lathe_defined = g_zc_coordinate = 0;
    g_auto_length_offset = g_auto_length_base = 0;
    g_d_code_auto = g_h_code_auto = g_auto_tool_offset = 0;
    g_tcl_vector = 0;
    g_tcp_mode = g_tcp_mode_initial = 0;
    std::memset(g_ctl_inc_chars, 0, sizeof g_ctl_inc_chars);
    g_inc_chars_set = 0;
    g_angle_fanuc2 = 0;
    g_view_centre_set = 0;
    g_no60_bit2 = 0;

    std::memset(g_rad_offsets, 0, sizeof g_rad_offsets);
    std::memset(g_rad_wear, 0, sizeof g_rad_wear);
    std::memset(g_len_offsets, 0, sizeof g_len_offsets);
    std::memset(g_len_wear, 0, sizeof g_len_wear);
    std::memset(g_work_offsets, 0, sizeof g_work_offsets);
    std::memset(g_local_shifts, 0, sizeof g_local_shifts);
    // Entry 1 is the one that a "MEMORY G54" line fills, as G5 lines store digit 4 at 4 - 3 = 1.
    // Entry 0 holds the common shift and is added to the selected entry.
    g_work_offset_index = g_work_offset_index_saved = 1;
}

// A wait file is deleted only when its name is a plain file name in the current folder:
// the definition file must not be able to reach any other file.
void delete_wait_files() {
    for (int i = 0; i < g_wait_count; ++i) {
        const char* name = g_wait_files[i];
        if (!name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // Separators and the colon are refused, which rules out folders and drive letters in the
        // name.
        if (std::strpbrk(name, "/\\:")) continue;
        // Missing files are passed over without a log entry; the entry is written when a deletion
        // was tried, whether it succeeded or not.
        if (!plat_file_exists(name) || plat_is_dir(name)) continue;
        bool removed = plat_remove(name);
        std::string text = name;
        text += g_english_ui ? (removed ? " - The wait file was deleted." : " - The wait file could not be deleted.")
                             : (removed ? enc_sjis(" - 待ちファイルを削除しました。")
                                        : enc_sjis(" - 待ちファイルを削除できませんでした。"));
        log_entry(text.c_str());
    }
}

}  // namespace

bool ctl_starts_with(const char* text, const char* word) {
    // The length test comes first, so text shorter than the word is no match.
    size_t n = std::strlen(word);
    return std::strlen(text) >= n && enc_strnicmp(text, word, n) == 0;
}

int ctl_value_word(const char* line, int32_t pos, const char* const* words, int count) {
    skip_blanks_eq(line, &pos);
    // The order of the list decides when one word is the beginning of another, so callers put the
    // longer word first. Text after the matched word is not looked at.
    for (int i = 0; i < count; ++i) {
        if (ctl_starts_with(line + pos, words[i])) return i;
    }
    return -1;
}

void ctl_flag_on(const char* line, int32_t pos, const char* word, int* flag) {
    // The single word is passed as a list of one. Another value does not clear the flag, so such a
    // key can switch on but not off.
    if (ctl_value_word(line, pos, &word, 1) == 0) *flag = 1;
}

bool ctl_read_code(const char* line, int32_t pos, char* code, int* len, int size) {
    const char* p = line + pos;
    while (*p == ' ' || *p == '\t' || *p == '=') ++p;
    size_t n = std::strcspn(p, " \t\n");
    // Returns before anything is written, so a code that does not fit leaves the previous code and
    // length untouched. An empty code does fit: it stores length 0.
    if (n > size_t(size)) return false;
    *len = int(n);
    if (n > 0) std::memcpy(code, p, n);
    return true;
}

int ctl_trunc_int(double v) {
    if (std::isnan(v)) return 0;
    // The limits are tested before the cast because converting a double outside the range of int
    // is undefined in C++. Both limits are exact as doubles.
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(v);
}

void ctl_free_replace_table() {
    // Goes through all slots and not just the used ones. Freeing a null pointer does nothing, and
    // setting the pointers to null allows the function to be called repeatedly.
    for (int i = 0; i < CTL_REPLACE_MAX; ++i) {
        std::free(g_replace_from[i]);
        std::free(g_replace_to[i]);
        g_replace_from[i] = g_replace_to[i] = nullptr;
        g_replace_from_len[i] = g_replace_to_len[i] = 0;
    }
    g_replace_count = 0;
}

void ctl_free_subprog_index() {
    cfg_call(g_cfg_nc_free_subprog_index);
}

int geom_to_grid_units(double length) {
    double v = length * g_least_increment;
    // Rounds to the nearest unit, halves away from zero, since the cast drops the fraction. With
    // 1000 units, 0.0625 gives 62.5 + 0.5 = 63 and -0.0625 gives -63. Results beyond the int range
    // are clipped.
    return ctl_trunc_int(v > 0.0 ? v + 0.5 : v - 0.5);
}

void ctl_read() {
    reset_members();
    cfg_file_time(g_ctl_path, &g_ctl_time);
    struct Closer {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<FILE, Closer> f(util_fopen(g_ctl_path, "r"));
    if (!f) {
        // A file that cannot be opened leaves state -1 and the reset defaults; the derived axis
        // data is not worked out on this path.
        g_ctl_state = -1;
        return;
    }
    g_ctl_state = 1;
    char line[LINE_SIZE];
    RefusalLines lines;
    int length = 0;
    // Every line goes to lines together with whether a key was recognised, and that record decides
    // below whether the file held anything usable.
    while (plat_read_line(f.get(), line, LINE_SIZE, nullptr, &length))
        lines.line(line, length, read_line(line));
    f.reset();
    if (lines.holds_nothing()) refusal_note_holds_nothing(g_ctl_path, g_ctl_path);
    // Needs the list of wait files from the lines just read, and so cannot be done with the other
    // resets.
    delete_wait_files();
    ctl_finish_axes();
    // Done after all lines so that these two values hold for this product wherever its PRODUCT
    // line stands, even against EOR and DECIMAL POINT lines in the same file.
    if (g_is_heidenhain) {
        g_eor_char = ' ';
        g_decimal_point_mode = 3;
    }
    g_origin_axes_redraw = 1;
}
