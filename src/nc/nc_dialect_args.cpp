// The dialect phrases that carry a whole argument list: CYCL DEF (datum shift, datum
// setting, cycle selection), PLANE, CYCLE800 and the numbered cycle parameters; the start
// state of the dialect values.
#include <cstdlib>
#include <cstring>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "kin/kin_chain.h"
#include "kin/kin_display.h"
#include "kin/kin_stroke.h"
#include "nc/nc_dialect.h"
#include "nc/nc_state.h"
#include "nc/nc_words.h"

double g_sie_tool_vec[3] = {};
double g_sie_angles[3] = {};
int g_sie_angles_given = 0;
int g_sie_angles_on = 0;
NcCycle800 g_cycle800 = {};

// CYCL DEF 247 whose Q339 stands on a following line.
static int s_datum_pending = 0;

// Also clears the preferred rotary direction, the Mazak vector flag and a waiting datum number.
// The OSP keep flag and length mode are not touched here.
void nc_dialect_reset()
{
    g_heid_cycle = 0;
    std::memset(g_heid_q_params, 0, sizeof g_heid_q_params);
    g_heid_cycle_feed = 0.0;
    for (int i = 0; i < 3; i++) {
        g_heid_pole[i] = 0.0;
        g_sie_tool_vec[i] = 0.0;
        g_sie_angles[i] = 0.0;
    }
    g_heid_pole_line = g_heid_polar = g_heid_dr = 0;
    g_heid_polar_start_angle = g_heid_polar_angle = 0.0;
    g_heid_polar_start_radius = g_heid_polar_radius = 0.0;
    g_rot_pref_dir = 0;
    g_sie_angles_given = g_sie_angles_on = 0;
    g_cycle800 = NcCycle800{};
    s_datum_pending = 0;
    g_osp_tilt_code = NC_OSP_TILT_DEFAULT;
    g_osp_g353_state = 0;
    g_mazak_len_vec = 0;
}

static void skip_blanks(const char* t, int* cur)
{
    while (t[*cur] == ' ' || t[*cur] == '\t')
        (*cur)++;
}

void nc_heid_datum_number(double number)
{
    // Cleared before the range check, so a refused number also ends the wait for Q339.
    s_datum_pending = 0;
    // Checked before the conversion: a number beyond the int range has no int value.
    if (!(number > -1.0 && number < NC_WORK_OFFSET_ENTRIES)) {
        nc_warn(lang_text("datum %g: no such work offset", "原点 %g: そのワーク座標系はありません"), number);
        return;
    }
    // The conversion cuts toward zero: 3.9 selects entry 3, and -0.5, which passes the test above,
    // selects entry 0.
    const int n = static_cast<int>(number);
    g_work_offset_index = n;
    double off[5];
    // Entry 0 is the base under every other entry and must not be added twice. With base X 100 and
    // entry 2 X 5, datum 2 gives 105 and datum 0 gives 100.
    for (int i = 0; i < 5; i++)
        off[i] = g_work_offsets[0][i] + (n > 0 ? g_work_offsets[n][i] : 0.0);
    nc_apply_work_offset(off);
}

// An integer right at the cursor (sign allowed); false when there are no digits.
static bool read_int_at(const char* t, int* cur, int* out)
{
    char* end;
    // strtol saturates on overflow, and the limit of one million either way below then makes the
    // value fit an int. The cursor moves only when digits were found.
    long v = std::strtol(t + *cur, &end, 10);
    if (end == t + *cur)
        return false;
    *cur = static_cast<int>(end - t);
    *out = v > 1000000 ? 1000000 : (v < -1000000 ? -1000000 : static_cast<int>(v));
    return true;
}

// CYCL DEF 7.1 X+10: the datum shift of one axis.
static void datum_shift(int* cur, const char* t, int axis)
{
    skip_blanks(t, cur);
    // The "#" form selects a whole table entry, so the axis of the 7.x line plays no part in it.
    if (t[*cur] == '#') {
        (*cur)++;
        int n = 0;
        if (read_int_at(t, cur, &n))
            nc_heid_datum_number(n);
        else
            nc_warn(lang_text("datum shift without a table number is ignored",
                              "テーブル番号のない原点シフトは無視します"));
        return;
    }
    // Falls back to X, Y or Z when no letter is configured for the axis; axis must be 0 to 2.
    char letter = g_char_xyz[axis] != 0 && g_char_xyz[axis] != ' ' ? g_char_xyz[axis] : "XYZ"[axis];
    if (t[*cur] != letter) {
        nc_warn(lang_text("datum shift of %c without its value is ignored",
                          "値のない %c の原点シフトは無視します"), letter);
        return;
    }
    (*cur)++;
    double v;
    nc_read_value(cur, t, &v);
    // Tested before anything is stored, so a bare letter leaves the offsets as they were.
    if (nc_value_was_empty()) {
        nc_warn(lang_text("datum shift of %c without its value is ignored",
                          "値のない %c の原点シフトは無視します"), letter);
        return;
    }
    // The shift replaces the one before it and does not add to it: with base X 100, X+10 gives 110
    // and a later X+20 gives 120. Starting from the offset in force keeps the shifts of the other
    // axes.
    g_work_offsets[1][axis] = v;
    double off[5];
    std::memcpy(off, g_work_offset, sizeof off);
    off[axis] = g_work_offsets[0][axis] + v;
    nc_apply_work_offset(off);
}

void nc_exec_cycl_def(int* cur, const char* text)
{
    const char* t = text;
    skip_blanks(t, cur);
    // Each new definition cancels the wait of an earlier 247 whose Q339 has not come yet.
    s_datum_pending = 0;
    // The 7.0 line only opens the datum shift; the 7.1 to 7.3 lines bring the values, one axis
    // each.
    if (std::strncmp(t + *cur, "7.0", 3) == 0) {
        *cur += 3;
        return;
    }
    if (t[*cur] == '7' && t[*cur + 1] == '.' && t[*cur + 2] >= '1' && t[*cur + 2] <= '3') {
        int axis = t[*cur + 2] - '1';
        *cur += 3;
        datum_shift(cur, t, axis);
        return;
    }
    int code = 0;
    // Read through a copy, so that a number with a point behind it leaves the cursor at its start
    // and the warning can quote the whole text.
    int k = *cur;
    if (!read_int_at(t, &k, &code) || t[k] == '.') {
        // Other cycles (tolerance, tilting, probing ...) are not followed.
        if (std::strncmp(t + *cur, "32.", 3) != 0)
            nc_warn(lang_text("CYCL DEF %.8s is not supported", "CYCL DEF %.8s は使えません"), t + *cur);
        return;
    }
    *cur = k;
    if (code == 247) {
        // The datum number may stand on this line or on a following "Q339=" line.
        const char* q = std::strstr(t + *cur, "Q339");
        if (!q) {
            // Stays set until nc_heid_datum_number, the next CYCL DEF or a reset clears it.
            s_datum_pending = 1;
            return;
        }
        int p = static_cast<int>(q - t) + 4;
        skip_blanks(t, &p);
        int n = 0;
        if (t[p] == '=') {
            p++;
            skip_blanks(t, &p);
            if (t[p] == '+')
                p++;
            if (read_int_at(t, &p, &n)) {
                nc_heid_datum_number(n);
                *cur = p;
                return;
            }
        }
        // Q339 was found but has no "=" or no digits. The datum is then not left pending, so a
        // following line is not expected to supply it.
        nc_warn(lang_text("CYCL DEF 247 without a datum number is ignored",
                          "原点番号のない CYCL DEF 247 は無視します"));
        return;
    }
    if (code >= 200 && code <= 209) {
        // This only selects the cycle and moves nothing. The number also decides how
        // nc_read_cycle_param reads its words.
        g_heid_cycle = code;
        return;
    }
    nc_warn(lang_text("CYCL DEF %d is not supported", "CYCL DEF %d は使えません"), code);
}

int nc_heid_datum_pending() { return s_datum_pending; }

// The value behind a keyword searched from the cursor on; false when the keyword is absent.
static bool value_after(const char* t, int cur, const char* key, double* out)
{
    // Finds the first occurrence anywhere behind the cursor, so the keywords may stand in any
    // order. The caller's cursor is not moved.
    const char* p = std::strstr(t + cur, key);
    if (!p)
        return false;
    int k = static_cast<int>(p - t) + static_cast<int>(std::strlen(key));
    nc_read_value(&k, t, out);
    return !nc_value_was_empty();
}

// RESET returns angles, offsets and positions to their base state. SPATIAL only records the angles
// and mode values, then takes the rest of the line as read, because its keywords are searched for
// and not parsed in sequence.
void nc_exec_plane(int* cur, const char* text)
{
    const char* t = text;
    skip_blanks(t, cur);
    if (!nc_phrase_at(t, *cur, "SPATIAL")) {
        if (!nc_phrase_at(t, *cur, "RESET")) {
            nc_warn(lang_text("PLANE %.10s is not supported", "PLANE %.10s は使えません"), t + *cur);
            return;
        }
        *cur += 5;
        g_gcode_special = 69;
        for (int i = 0; i < 3; i++)
            g_tilt_plane.angles[i] = 0.0;
        g_plane_spc = 0.0;
        g_tilt_plane_angle_mode = 0;
        g_tilt_plane_on = 0;
        g_tilt_plane_tool_axis = 0;
        // X, Y and Z fall back to entry 0 alone, which also ends a datum shift in these axes.
        // Offset entries 3 and 4 keep their values.
        for (int i = 0; i < 3; i++)
            g_work_offset[i] = g_work_offsets[0][i];
        // The three position records are zeroed together so that they agree on entries 3 and 4.
        for (int j = 3; j < 5; j++)
            g_prog_pos[j] = g_nc_target[j] = g_nc_last_abs[j] = 0.0;
        g_offset_changed = 1;
        return;
    }
    *cur += 7;
    static const char* const keys[3] = {"SPA", "SPB", "SPC"};
    for (int i = 0; i < 3; i++) {
        double v = 0.0;
        // A missing angle becomes 0 and does not keep the value of an earlier PLANE: SPA+30 SPC+90
        // gives 30, 0, 90.
        g_tilt_plane.angles[i] = value_after(t, *cur, keys[i], &v) ? v : 0.0;
    }
    g_plane_spc = g_tilt_plane.angles[2];
    g_rot_pref_dir = 0;
    // The sign must follow SEQ directly; with anything else there, even a blank, no direction is
    // preferred.
    if (const char* s = std::strstr(t + *cur, "SEQ"))
        g_rot_pref_dir = s[3] == '+' ? 1 : (s[3] == '-' ? -1 : 0);
    g_gcode_special = 682;
    g_tilt_plane_angle_mode = 5;
    *cur = static_cast<int>(std::strlen(t));
}

void nc_read_cycle_param(int* cur, const char* text)
{
    const char* t = text;
    // Skipping one leading zero makes P1 and P01 the same word.
    if (t[*cur] == '0')
        (*cur)++;
    char digit = t[*cur];
    if (digit < '1' || digit > '5') {
        // An unknown number is skipped with its value, so the word loop does not meet the
        // remaining digits.
        while (!nc_is_value_end(t[*cur]))
            (*cur)++;
        return;
    }
    (*cur)++;
    // The cycle must be selected before its parameters are read. For 73 and 83, P4 is read and
    // dropped and P5 is the dwell; for the others P4 is the dwell and P5 is skipped.
    bool peck = g_heid_cycle == 73 || g_heid_cycle == 83;
    double v = 0.0;
    switch (digit) {
    case '1':
        nc_read_value_1000b(cur, t, &g_cycle_r);
        break;
    case '2':
        g_cycle_start = 1;
        nc_read_value_1000b(cur, t, &g_cycle_hole);
        break;
    case '3':
        if (peck)
            nc_read_value(cur, t, &g_cycle_q);
        else
            nc_read_value_1000b(cur, t, &g_cycle_q);
        break;
    case '4':
        if (peck)
            nc_read_value_1000b(cur, t, &v);
        else
            nc_read_word_int2(cur, t, &g_dwell);
        break;
    default:
        if (peck)
            nc_read_word_int2(cur, t, &g_dwell);
        break;
    }
    while (!nc_is_value_end(t[*cur]))
        (*cur)++;
}

int nc_exec_cycle800(int* cur, const char* text)
{
    const char* t = text;
    if (t[*cur] == '(')
        (*cur)++;
    // An empty first field followed by "0" defines no plane, and the last swivel record stays as
    // it was.
    if (t[*cur] == ',' && t[*cur + 1] == '"' && t[*cur + 2] == '0' && t[*cur + 3] == '"') {
        *cur += 4;
        return 0;
    }
    if (t[*cur] == 0 || t[*cur] == ')' || t[*cur] == '\n')
        return 0;
    // Filled locally and copied at the end, so the early returns above cannot leave a half-written
    // record.
    NcCycle800 r{};
    // The fields between the commas; a field ends at "," or ")".
    auto field_end = [&](int k) {
        while (t[k] && t[k] != ',' && t[k] != ')' && t[k] != '\n')
            k++;
        return k;
    };
    // Steps over a comma only. At ")" or the end of the line the position stays put, so the fields
    // left out there read as 0.
    auto next_field = [&](int k) { return t[k] == ',' ? k + 1 : k; };
    auto int_field = [&](int* k, int* out) {
        int e = field_end(*k);
        *out = std::atoi(t + *k);
        *k = next_field(e);
    };
    auto double_field = [&](int* k, double* out) {
        int e = field_end(*k);
        *out = std::strtod(t + *k, nullptr);
        *k = next_field(e);
    };
    int k = *cur;
    int_field(&k, &r.retract);
    {
        // The opening quote is looked for within this field only. The field end is then found
        // again behind the closing quote, because a name such as "A,B" contains a comma that does
        // not separate fields.
        int e = field_end(k);
        const char* q1 = static_cast<const char*>(std::memchr(t + k, '"', static_cast<size_t>(e - k)));
        if (q1) {
            const char* q2 = std::strchr(q1 + 1, '"');
            if (q2) {
                size_t n = static_cast<size_t>(q2 - q1 - 1);
                // Longer names are cut to 31 characters to leave room for the terminator.
                if (n >= sizeof r.name)
                    n = sizeof r.name - 1;
                std::memcpy(r.name, q1 + 1, n);
                r.name[n] = 0;
                e = field_end(static_cast<int>(q2 - t) + 1);
            }
        }
        k = next_field(e);
    }
    int third = 0;
    int_field(&k, &third);
    third = std::abs(third);
    // Filled from the units upwards: 57 gives 0 0 0 0 5 7. Digits above the sixth are dropped.
    for (int i = 5; i >= 0; i--) {
        r.digits[i] = third % 10;
        third /= 10;
    }
    int_field(&k, &r.mode);
    int result = 0;
    // With mode 0 the values are not read. The record is still replaced, with zeros in them, and
    // the result is 0.
    if (r.mode != 0) {
        for (double& v : r.values)
            double_field(&k, &v);
        int_field(&k, &r.extra[0]);
        int_field(&k, &r.extra[1]);
        result = 1;
    }
    g_cycle800 = r;
    *cur = t[k] == ')' ? k + 1 : k;
    return result;
}
