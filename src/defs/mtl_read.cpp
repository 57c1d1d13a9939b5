// Machine definition reader: keywords in matching order, the derivation of the rotary
// axis geometry and the angle head after the file, and the loading of the part models.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "defs/cfg_hooks.h"
#include "defs/ctl.h"
#include "defs/ctl_lines.h"
#include "defs/fld.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/mtl.h"
#include "defs/plugin_flags.h"
#include "defs/refusal.h"
#include "defs/reload.h"
#include "defs/settings.h"
#include "defs/util.h"
#include "defs/view_hooks.h"
#include "plat/textio.h"

namespace {

// Turns the lines of the machine file into settings in g_machine_def, a few globals and the part
// model names. read_line finds the first key in the table that the line begins with and runs its
// handler, or passes model names and offsets on. mtl_read drives it: it resets the old values,
// reads the lines, and then does what depends on several lines at once, namely rotary strokes,
// display origin and axis directions. The models load after that, because their placement uses
// those results.
constexpr int LINE_SIZE = 1024;
constexpr int ROTARY_STROKES_MAX = 8;
constexpr double RAD = M_PI / 180.0;

// "STROKE RANGE(" lines of a letter other than the linear axes, given to the rotary axis
// of that letter after the file.
struct RotaryStroke {
    char letter;
    double range[2];
};
// Lines are parked here because the letters of the rotary axes may be set by a later line. Entries
// beyond the array size are ignored, and reset_for_read empties the list for each file.
RotaryStroke s_rotary_strokes[ROTARY_STROKES_MAX];
int s_rotary_stroke_count = 0;

MachineDef& M = g_machine_def;

// The first number may follow the key directly, the others are looked for after a comma. The
// cursor is a copy, so the caller's position does not move.
void read_doubles(const char* line, int32_t pos, double* out, int n) {
    fld_next_double(&pos, line, &out[0]);
    for (int i = 1; i < n; ++i) fld_next_double_after_comma(&pos, line, &out[i]);
}

float read_float(const char* line, int32_t pos) {
    float v = 0.0f;
    fld_next_float(&pos, line, &v);
    return v;
}

// The text value: after blanks and "=", up to the line end (a last line without one
// keeps its last character; a carriage return left of a CRLF file is no part of it).
std::string text_value(const char* line, int32_t pos) {
    fld_skip_blanks_eq(&pos, line);
    const char* p = line + pos;
    size_t n = std::strcspn(p, "\r\n");
    return std::string(p, n);
}

// Rotary letters share the index of the linear axis they turn about: A with X, B with Y, C with Z.
int axis_letter_index(char c) {
    switch (c) {
    case 'X': case 'x': case 'A': case 'a': return 0;
    case 'Y': case 'y': case 'B': case 'b': return 1;
    case 'Z': case 'z': case 'C': case 'c': return 2;
    default: return -1;
    }
}

// The other two axes follow in cyclic order, which tilt_by_angle relies on. Axis 1 gives others 2
// and 0 and the vector 0, 1, 0.
void set_rotary_axis(int r, int axis) {
    int* own = r == 0 ? &M.rotary1_axis : &M.rotary2_axis;
    int* others = r == 0 ? M.rotary1_others : M.rotary2_others;
    double* vec = r == 0 ? M.rotary1_vector : M.rotary2_vector;
    *own = axis;
    others[0] = (axis + 1) % 3;
    others[1] = (axis + 2) % 3;
    for (int i = 0; i < 3; ++i) vec[i] = i == axis ? 1.0 : 0.0;
}

// ---- Keyword handlers -----------------------------------------------------------------

void key_name(const char* line, int32_t pos) {
    std::string name = text_value(line, pos);
    // The limit leaves room for the terminating zero. A name that is too long is logged by its
    // first 64 bytes and the earlier machine name stays.
    if (name.size() >= size_t(MACH_NAME_SIZE)) {
        log_entry((name.substr(0, 64) +
                   lang_text("... - The machine name is too long.", "... - 機械名が長すぎます。")).c_str());
        return;
    }
    std::memcpy(g_machine_name, name.c_str(), name.size() + 1);
    if (g_vlsync_getname) g_vlsync_getname(g_machine_name, &g_sync_flag);
}

void key_atc_type(const char* line, int32_t pos) {
    static const char* const words[] = {"DIRECT", "WAIT2", "WAIT"};
    fld_skip_blanks_eq(&pos, line);
    // The case is the index in the word list, not the type: DIRECT is type 1, WAIT2 type 3 and
    // WAIT type 2. An unknown word leaves the type that mtl_read set before reading.
    switch (ctl_value_word(line, pos, words, 3)) {
    case 0: {
        M.atc_type = 1;
        // Six is the length of DIRECT. After it an optional T with a number and a value may
        // follow; the number is read and discarded, and the value is stored with mode 4.
        int32_t p = pos + 6;
        while (line[p] == ' ' || line[p] == '\t') ++p;
        if (line[p] == 'T' || line[p] == 't') {
            int32_t a = 0;
            fld_next_int(&p, line, &a);
            M.atc_direct_mode = 4;
            fld_next_value(&p, line, &M.atc_direct_value);
        }
        break;
    }
    case 1: M.atc_type = 3; break;
    case 2: M.atc_type = 2; break;
    default: break;
    }
}

void key_route(const char* line, int32_t pos) {
    std::string text = text_value(line, pos);
    // Text beyond MACH_ROUTE_CHARS is cut off. It is stored unparsed because the route may name
    // rotary letters, which are settled only after the whole file has been read.
    size_t n = text.size() < size_t(MACH_ROUTE_CHARS) ? text.size() : size_t(MACH_ROUTE_CHARS);
    std::memcpy(M.tool_change_route_text, text.data(), n);
    M.tool_change_route_text[n] = 0;
}

void key_axis_direction(const char* line, int32_t pos) {
    static const char* const texts[] = {
        "RIGHT-Y,BACK+X", "RIGHT-X,BACK-Y", "RIGHT+Y,BACK-X", "RIGHT+Z,BACK+Y", "RIGHT+Z,BACK+X",
        "RIGHT+Z,BACK-Y", "RIGHT+Z,BACK-X", "RIGHT-Z,BACK+Y", "RIGHT-Z,BACK+X", "RIGHT-Z,BACK-Y",
        "RIGHT-Z,BACK-X", "RIGHT+X,BACK-Z", "RIGHT-Y,BACK-Z", "RIGHT-X,BACK-Z", "RIGHT+Y,BACK-Z",
        "RIGHT+X,BACK+Z", "RIGHT-Y,BACK+Z", "RIGHT-X,BACK+Z", "RIGHT+Y,BACK+Z"};
    // The codes run parallel to the texts, so the two arrays must be changed together.
    // RIGHT+Z,BACK-Y is entry 5 and gives code 12; a text not in the list leaves the direction
    // unchanged.
    static const int codes[] = {1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33, 40, 41, 42, 43};
    int w = ctl_value_word(line, pos, texts, 19);
    if (w >= 0) g_axis_direction = codes[w];
}

void key_rotary_type(const char* line, int32_t pos) {
    static const char* const words[] = {"HEAD", "TABLE", "MIX"};
    int w = ctl_value_word(line, pos, words, 3);
    if (w < 0) return;
    // The stored type is the word index plus one: 1 for HEAD, 2 for TABLE, 3 for MIX. Zero remains
    // when the file gives no known type.
    g_rot_type = w + 1;
    // The type supplies a default base point for the tool, which gives way to one that was given
    // explicitly.
    if (!g_tool_base_point_given) g_tool_base_point = w == 0 ? BASE_ARBOR_TOP : BASE_BOTTOM;
}

void key_rotary_axis(const char* line, int32_t pos, int r) {
    fld_skip_blanks_eq(&pos, line);
    int axis = axis_letter_index(line[pos]);
    if (axis < 0) return;
    set_rotary_axis(r, axis);
    // A letter that is already set stays. Only a blank one is filled from the axis, so axis 1
    // becomes B.
    if (g_rot_letters[r] == ' ') g_rot_letters[r] = char('A' + axis);
}

void key_axis_vector(const char* line, int32_t pos, int r) {
    double v[3];
    read_doubles(line, pos, v, 3);
    double sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A zero vector has no direction. Writing the test as not greater than zero also turns away
    // NaN, and the given flag then stays clear.
    if (!(sum > 0.0) || !std::isfinite(sum)) return;
    double* out = r == 0 ? M.axis1_vector : M.axis2_vector;
    for (int i = 0; i < 3; ++i) out[i] = v[i] / sum;
    (r == 0 ? M.axis1_vector_given : M.axis2_vector_given) = 1;
}

// Returns -1 for an unknown word, which is distinct from the 0 that NO stands for, so
// key_table_type can leave the default alone.
int table_type_of(const char* line, int32_t pos) {
    static const char* const words[] = {"PLANE", "CIRCLE", "AXIS", "LATHE", "NO"};
    static const int types[] = {1, 2, 3, 4, 0};
    int w = ctl_value_word(line, pos, words, 5);
    return w >= 0 ? types[w] : -1;
}

void key_table_type(const char* line, int32_t pos, int* member) {
    int t = table_type_of(line, pos);
    if (t >= 0) *member = t;
}

// NO is the one word with an effect; after anything else the member keeps the 2 set by
// reset_for_read.
void key_head_type(const char* line, int32_t pos, int* member) {
    static const char* const words[] = {"NO"};
    if (ctl_value_word(line, pos, words, 1) == 0) *member = 0;
}

void key_angle_head(const char* line, int32_t pos) {
    // The key ends with the opening bracket and read_line sets the cursor one character further,
    // so the axis letter is just before it. On a line cut off after the bracket the cursor is held
    // at the line end, the bracket itself is looked up and the line is dropped.
    int axis = axis_letter_index(line[pos - 1]);
    if (axis < 0 || line[pos] != ')') return;
    double v = 0.0;
    fld_next_double(&pos, line, &v);
    M.angle_head[axis] = v;
    // Tilts about X and Y exclude each other, and the later line wins even when its own value is
    // zero.
    if (axis == 0 && M.angle_head[1] != 0.0) M.angle_head[1] = 0.0;
    if (axis == 1 && M.angle_head[0] != 0.0) M.angle_head[0] = 0.0;
}

void key_move(const char* line, int32_t pos, int axis) {
    static const char* const words[] = {"TABLE"};
    if (ctl_value_word(line, pos, words, 1) == 0) M.table_moves[axis] = 1;
}

// The comparison respects case, so a lower-case letter matches only if the axis letter is stored
// that way.
int linear_axis_of(char c) {
    for (int i = 0; i < 3; ++i) {
        if (c == g_axis_letters[i]) return i;
    }
    return -1;
}

void key_stroke(const char* line, int32_t) {
    // "STROKE RANGE(" letter ")" d, d
    char letter = line[13];
    // The key takes up indexes 0 to 12, so the letter is at 13 and the bracket at 14. A line that
    // ends after the key stops at the letter test.
    if (!letter || line[14] != ')') return;
    double r[2];
    read_doubles(line, 15, r, 2);
    int axis = linear_axis_of(letter);
    // Linear letters go straight into set 0. Another letter is kept for assign_rotary_strokes,
    // which knows the rotary letters.
    if (axis >= 0) {
        StrokeSet& s = M.stroke_sets[0];
        s.given[axis] = 1;
        s.range[axis][0] = r[0];
        s.range[axis][1] = r[1];
        M.stroke_set_count = 1;
    } else if (s_rotary_stroke_count < ROTARY_STROKES_MAX) {
        RotaryStroke& rs = s_rotary_strokes[s_rotary_stroke_count++];
        rs.letter = letter;
        rs.range[0] = r[0];
        rs.range[1] = r[1];
    }
}

void key_stroke_numbered(const char* line, int32_t) {
    // "STROKE RANGE" digit "(" letter ")" d, d
    int n = line[12] - '0';
    // The tests run from left to right and stop at the first mismatch, so a short line is not read
    // past its end. Set 0 belongs to the key without a digit, which is why the digit starts at 1.
    if (n < 1 || n > MACH_STROKE_SETS - 1 || line[13] != '(' || !line[14] || line[15] != ')') return;
    int axis = linear_axis_of(line[14]);
    // Sets must come in rising order. After a line for set 2 the count is 3, so a following line
    // for set 1 is ignored because 3 is more than 2.
    if (axis < 0 || M.stroke_set_count > n + 1) return;
    double r[2];
    read_doubles(line, 16, r, 2);
    M.stroke_set_count = n + 1;
    StrokeSet& s = M.stroke_sets[n];
    s.given[axis] = 1;
    s.range[axis][0] = r[0];
    s.range[axis][1] = r[1];
}

// ---- The keyword table -----------------------------------------------------------------

struct Key {
    std::string word;
    // Null for the model keys, which read_line handles itself by means of the part.
    void (*handle)(const char* line, int32_t pos);
    MachPart part;  // for the model keys
};

// The order must be that of MachPart, because make_keys uses the index as the part number.
const char* const PART_KEYS[MACH_PART_COUNT] = {
    "BASIC", "VICE", "TABLE", "TABLE(X)", "TABLE(Y)", "TABLE(Z)", "TABLE1", "TABLE2", "HEAD",
    "HEAD(XYZ)", "HEAD(X)", "HEAD(Y)", "HEAD(Z)", "HEAD(XY)", "HEAD(YX)", "HEAD(YZ)", "HEAD(ZY)",
    "HEAD(ZX)", "HEAD(XZ)", "HEAD1", "HEAD2"};

// The lambda captures nothing, so it converts to the plain function pointer in Key, and the body
// can use just its two parameters and globals. A comma outside brackets in the body would split
// the macro argument.
#define H(body) [](const char* line, int32_t pos) { body; }

// Order matters because the first key that begins the line wins. A longer key has to stand before
// its own beginning: MAXIMUM FEEDRATE(X) before MAXIMUM FEEDRATE, and STROKE RANGE( before STROKE
// RANGE. The four tool, arbor and head pair keys do nothing except make their lines count as
// known.
std::vector<Key> make_keys() {
    std::vector<Key> k = {
        {"NAME", key_name, MACH_PART_COUNT},
        {"ATC TYPE", key_atc_type, MACH_PART_COUNT},
        {"TOOL CHANGE ROUTE", key_route, MACH_PART_COUNT},
        {"TOOL CHANGE POSITION", H(read_doubles(line, pos, M.tool_change_position, 5); M.tool_change_position_given = 1), MACH_PART_COUNT},
        {"TOOL CHANGE TIME", H(M.tool_change_time = read_float(line, pos)), MACH_PART_COUNT},
        {"RAPID(X)", H(M.rapid[0] = read_float(line, pos)), MACH_PART_COUNT},
        {"RAPID(Y)", H(M.rapid[1] = read_float(line, pos)), MACH_PART_COUNT},
        {"RAPID(Z)", H(M.rapid[2] = read_float(line, pos)), MACH_PART_COUNT},
        {"RAPID ACCELERATION(X)", H(M.rapid_acceleration[0] = read_float(line, pos)), MACH_PART_COUNT},
        {"RAPID ACCELERATION(Y)", H(M.rapid_acceleration[1] = read_float(line, pos)), MACH_PART_COUNT},
        {"RAPID ACCELERATION(Z)", H(M.rapid_acceleration[2] = read_float(line, pos)), MACH_PART_COUNT},
        {"MAXIMUM FEEDRATE(X)", H(M.max_feedrate[0] = read_float(line, pos)), MACH_PART_COUNT},
        {"MAXIMUM FEEDRATE(Y)", H(M.max_feedrate[1] = read_float(line, pos)), MACH_PART_COUNT},
        {"MAXIMUM FEEDRATE(Z)", H(M.max_feedrate[2] = read_float(line, pos)), MACH_PART_COUNT},
        {"MAXIMUM FEEDRATE", H(float v = read_float(line, pos); M.max_feedrate[0] = M.max_feedrate[1] = M.max_feedrate[2] = v), MACH_PART_COUNT},
        {"ACCELERATION(X)", H(M.acceleration[0] = read_float(line, pos)), MACH_PART_COUNT},
        {"ACCELERATION(Y)", H(M.acceleration[1] = read_float(line, pos)), MACH_PART_COUNT},
        {"ACCELERATION(Z)", H(M.acceleration[2] = read_float(line, pos)), MACH_PART_COUNT},
        {"MAXIMUM ACCELERATION(X)", H(M.acceleration[0] = read_float(line, pos)), MACH_PART_COUNT},
        {"MAXIMUM ACCELERATION(Y)", H(M.acceleration[1] = read_float(line, pos)), MACH_PART_COUNT},
        {"MAXIMUM ACCELERATION(Z)", H(M.acceleration[2] = read_float(line, pos)), MACH_PART_COUNT},
        {"AXIS DIRECTION", key_axis_direction, MACH_PART_COUNT},
        {"ROTARY TYPE", key_rotary_type, MACH_PART_COUNT},
        {"ROTARY AXIS1", H(key_rotary_axis(line, pos, 0)), MACH_PART_COUNT},
        {"ROTARY AXIS2", H(key_rotary_axis(line, pos, 1)), MACH_PART_COUNT},
        {"AXIS1 ANGLE", H(fld_next_double(&pos, line, &M.axis1_angle)), MACH_PART_COUNT},
        {"AXIS2 ANGLE", H(fld_next_double(&pos, line, &M.axis2_angle)), MACH_PART_COUNT},
        {"AXIS1 VECTOR", H(key_axis_vector(line, pos, 0)), MACH_PART_COUNT},
        {"AXIS2 VECTOR", H(key_axis_vector(line, pos, 1)), MACH_PART_COUNT},
        {"TABLE1 TYPE", H(key_table_type(line, pos, &M.table_type)), MACH_PART_COUNT},
        {"TABLE TYPE", H(key_table_type(line, pos, &M.table_type)), MACH_PART_COUNT},
        {"TABLE2 TYPE", H(key_table_type(line, pos, &M.table2_type)), MACH_PART_COUNT},
        {"HEAD1 TYPE", H(key_head_type(line, pos, &M.head1_type)), MACH_PART_COUNT},
        {"HEAD2 TYPE", H(key_head_type(line, pos, &M.head2_type)), MACH_PART_COUNT},
        {"HEAD TYPE", H(key_head_type(line, pos, &M.head_type)), MACH_PART_COUNT},
        {"TOOL AND ARBOR", H((void)line; (void)pos), MACH_PART_COUNT},
        {"ARBOR AND TOOL", H((void)line; (void)pos), MACH_PART_COUNT},
        {"ARBOR AND HEAD", H((void)line; (void)pos), MACH_PART_COUNT},
        {"HEAD AND ARBOR", H((void)line; (void)pos), MACH_PART_COUNT},
        {"ANGLE HEAD(", key_angle_head, MACH_PART_COUNT},
        {"TOOL DIRECTION", H(read_doubles(line, pos, g_default_tool_axis, 3)), MACH_PART_COUNT},
        {"TABLE POSITION", H(read_doubles(line, pos, M.table_position, 3)), MACH_PART_COUNT},
        {"TABLE OFFSET", H(read_doubles(line, pos, M.table_offset, 3)), MACH_PART_COUNT},
        {"HEAD POSITION", H(read_doubles(line, pos, M.head_position, 3)), MACH_PART_COUNT},
        {"HEAD OFFSET", H(read_doubles(line, pos, M.head_offset, 3)), MACH_PART_COUNT},
        {"TOOL HOLDER OFFSET", H(fld_next_double(&pos, line, &M.tool_holder_offset)), MACH_PART_COUNT},
    };
    // The offset keys go in ahead of the name keys, since BASIC MODEL also begins BASIC MODEL
    // OFFSET and would take that line as a file name.
    for (int p = 0; p < MACH_PART_COUNT; ++p) {
        k.push_back({std::string(PART_KEYS[p]) + " MODEL OFFSET", nullptr, MachPart(p)});
    }
    for (int p = 0; p < MACH_PART_COUNT; ++p) {
        k.push_back({std::string(PART_KEYS[p]) + " MODEL", nullptr, MachPart(p)});
    }
    k.push_back({"MOVE(X)", H(key_move(line, pos, 0)), MACH_PART_COUNT});
    k.push_back({"MOVE(Y)", H(key_move(line, pos, 1)), MACH_PART_COUNT});
    k.push_back({"MOVE(Z)", H(key_move(line, pos, 2)), MACH_PART_COUNT});
    k.push_back({"STROKE RANGE(", key_stroke, MACH_PART_COUNT});
    k.push_back({"STROKE RANGE", key_stroke_numbered, MACH_PART_COUNT});
    k.push_back({"VIEW CENTER", H(read_doubles(line, pos, M.view_centre, 3); M.view_centre_given = 1), MACH_PART_COUNT});
    return k;
}

#undef H

// Handles one line; false when it begins with no key.
bool read_line(const char* line) {
    // The table is built on the first call and kept for the rest of the run.
    static const std::vector<Key> keys = make_keys();
    int32_t len = int32_t(std::strlen(line));
    for (const Key& k : keys) {
        if (!ctl_starts_with(line, k.word.c_str())) continue;
        int32_t pos = int32_t(k.word.size()) + 1;
        // A line that ends right after its key would otherwise put the cursor behind the
        // terminating zero.
        if (pos > len) pos = len;
        if (k.handle) {
            k.handle(line, pos);
        } else if (k.word.size() > 7 && k.word.compare(k.word.size() - 7, 7, " OFFSET") == 0) {
            double v[3];
            read_doubles(line, pos, v, 3);
            mach_take_model_offset(k.part, v);
        } else {
            // The name is the value after blanks and "="; the cursor stands one past the key.
            mach_take_model_name(k.part, text_value(line, int32_t(k.word.size())).c_str());
        }
        return true;
    }
    return false;
}

// Clears what an earlier file may have set, so that a line left out of the new file gets its
// default. Rapid rates, feedrates, accelerations and the tool change time are not touched and
// carry over from the file before.
void reset_for_read() {
    for (StrokeSet& s : M.stroke_sets) {
        for (int& g : s.given) g = 0;
    }
    g_default_tool_axis[0] = g_default_tool_axis[1] = 0.0;
    g_default_tool_axis[2] = 1.0;
    M.angle_head[0] = M.angle_head[1] = M.angle_head[2] = 0.0;
    M.tool_holder_offset = 0.0;
    g_rot_type = 0;
    M.axis1_angle_given = M.axis2_angle_given = 0;
    M.axis1_angle = M.axis2_angle = 0.0;
    M.table_moves[0] = M.table_moves[1] = M.table_moves[2] = 0;
    for (int i = 0; i < 3; ++i) {
        M.table_position[i] = M.table_offset[i] = M.head_position[i] = M.head_offset[i] = 0.0;
        M.head_centre[i] = M.display_origin[i] = 0.0;
    }
    M.angle_head_active = 0;
    M.table_type = 1;
    M.table2_type = M.head_type = M.head1_type = M.head2_type = 2;
    M.axis1_vector_given = M.axis2_vector_given = 0;
    M.axis1_tilt[0] = M.axis2_tilt[0] = 1.0;
    M.axis1_tilt[1] = M.axis2_tilt[1] = 0.0;
    M.axis1_turn[0] = M.axis2_turn[0] = 1.0;
    M.axis1_turn[1] = M.axis2_turn[1] = 0.0;
    g_axis_direction = 0;
    M.stroke_set_count = 0;
    // Without axis lines the first rotary axis turns about X and the second about Z.
    set_rotary_axis(0, 0);
    set_rotary_axis(1, 2);
    M.tool_change_route_text[0] = 0;
    s_rotary_stroke_count = 0;
}

void assign_rotary_strokes() {
    for (int i = 0; i < s_rotary_stroke_count; ++i) {
        const RotaryStroke& rs = s_rotary_strokes[i];
        for (int r = 0; r < 2; ++r) {
            // Indexes 3 and 4 of set 0 are the first and second rotary axis. A range for C goes to
            // index 4 when C is the second letter; a letter that matches neither axis is dropped.
            if (rs.letter != g_rot_letters[r]) continue;
            StrokeSet& s = M.stroke_sets[0];
            s.given[3 + r] = 1;
            s.range[3 + r][0] = rs.range[0];
            s.range[3 + r][1] = rs.range[1];
            if (M.stroke_set_count < 1) M.stroke_set_count = 1;
        }
    }
}

// An axis tilted by an angle: cos on its own axis, sin on its first other axis.
void tilt_by_angle(double deg, int own, const int others[2], int* given, double tilt[2],
                   double turn[2], double vec[3]) {
    // For 45 degrees on axis 1 the other axis used is 2, so the vector becomes 0, 0.707, 0.707.
    // The turn is set to none, as this form tilts within one plane.
    double a = deg * RAD;
    *given = 1;
    tilt[0] = std::cos(a);
    tilt[1] = std::sin(a);
    vec[0] = vec[1] = vec[2] = 0.0;
    vec[own] = tilt[0];
    vec[others[0]] = tilt[1];
    turn[0] = 1.0;
    turn[1] = 0.0;
}

// An axis given by a vector: tilt out of the X-Y plane, then the turn about Z.
void tilt_by_vector(const double v[3], int own, double tilt[2], double turn[2], double vec[3]) {
    if (own > 1) return;  // an axis about Z has no tilt and turn of this kind
    // Own is 0 or 1 at this point, so this gives the other of X and Y.
    const int other = 1 - own;
    double h = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    // A vector along Z has no length in the X-Y plane, so the tilt is set to plus or minus 90
    // degrees without dividing by zero.
    double e = h > 0.0 ? std::atan(v[2] / h) : (v[2] > 0.0 ? M_PI / 2 : -M_PI / 2);
    tilt[0] = std::cos(e);
    tilt[1] = std::sin(e);
    double u = v[own], w = v[other];
    double t;
    // Works out the full-circle angle from the own axis towards the other one. The arctangent
    // alone covers just the half where u is positive, so 180 degrees is added or taken away
    // otherwise: u -1 and w 1 give -45 plus 180, which is 135 degrees.
    if (u == 0.0) t = w > 0.0 ? M_PI / 2 : -M_PI / 2;
    else if (u > 0.0) t = std::atan(w / u);
    else t = w > 0.0 ? std::atan(w / u) + M_PI : std::atan(w / u) - M_PI;
    turn[0] = std::cos(t);
    turn[1] = std::sin(t);
    double own_c = tilt[0], other_c = 0.0;
    // Turns the tilted axis by that angle in the X-Y plane. A vector 0, 1, 1 on axis 1 has tilt 45
    // and turn 0 degrees and comes out as 0, 0.707, 0.707.
    vec[own] = own_c * turn[0] - other_c * turn[1];
    vec[other] = other_c * turn[0] + own_c * turn[1];
    vec[2] = tilt[1];
}

void derive_axes() {
    // One axis at most is tilted by an angle, and the first takes precedence when both are given.
    if (M.axis1_angle != 0.0) {
        tilt_by_angle(M.axis1_angle, M.rotary1_axis, M.rotary1_others, &M.axis1_angle_given,
                      M.axis1_tilt, M.axis1_turn, M.rotary1_vector);
    } else if (M.axis2_angle != 0.0) {
        tilt_by_angle(M.axis2_angle, M.rotary2_axis, M.rotary2_others, &M.axis2_angle_given,
                      M.axis2_tilt, M.axis2_turn, M.rotary2_vector);
    }
    // Vectors come after angles, so a vector for an X or Y axis replaces what an angle set for the
    // same axis. The result depends on the vector's direction and not on its length.
    if (M.axis1_vector_given) {
        tilt_by_vector(M.axis1_vector, M.rotary1_axis, M.axis1_tilt, M.axis1_turn, M.rotary1_vector);
    } else if (M.axis2_vector_given) {
        tilt_by_vector(M.axis2_vector, M.rotary2_axis, M.axis2_tilt, M.axis2_turn, M.rotary2_vector);
    }
    const double* d = g_default_tool_axis;
    // The tool direction and the angle head describe the same thing, so one is derived from the
    // other. Without a tilt about X or Y, a direction other than 0, 0, 1 yields the angles; with a
    // tilt, the angles overwrite the direction.
    if (M.angle_head[0] == 0.0 && M.angle_head[1] == 0.0) {
        if (d[0] != 0.0 || d[1] != 0.0 || d[2] != 1.0) {
            M.angle_head_active = 1;
            mach_tool_dir_to_angles(d, &M.angle_head[0], &M.angle_head[2]);
        }
    } else {
        M.angle_head_active = 1;
        mach_angles_to_tool_dir(M.angle_head[0], M.angle_head[1], M.angle_head[2], g_default_tool_axis);
    }
}

}  // namespace

void mtl_parse_tool_change_route(const char* text) {
    ToolChangeRoute& r = M.tool_change_route;
    r = ToolChangeRoute{};
    // An empty route means Z first, then X and Y together, the same result as the text Z-XY.
    if (!text[0]) {
        r.step_count = 2;
        r.steps[0][2] = 1;
        r.steps[1][0] = r.steps[1][1] = 1;
        return;
    }
    int step = 0;
    // Letters up to the next dash move in the same step. Parsing ends at the first character that
    // is neither a known axis nor a dash, and what was read until then stands.
    for (int i = 0; i < MACH_ROUTE_CHARS && text[i]; ++i) {
        char c = text[i];
        int axis = -1;
        if (c == 'X') axis = 0;
        else if (c == 'Y') axis = 1;
        else if (c == 'Z') axis = 2;
        else if (c == g_rot_letters[0] && c != ' ') axis = 3;
        else if (c == g_rot_letters[1] && c != ' ') axis = 4;
        if (axis >= 0) {
            r.steps[step][axis] = 1;
        } else if (c == '-') {
            ++step;
        } else {
            break;
        }
    }
    r.step_count = step + 1;
}

void mtl_read(int full) {
    // These values are reset before the file is opened, so they change even when opening fails.
    M.atc_type = 1;
    M.atc_direct_mode = 0;
    M.tool_change_position[3] = M.tool_change_position[4] = 0.0;
    M.tool_change_position_given = 0;
    M.view_centre_given = 0;

    cfg_file_time(g_mtl_path, &g_mtl_time);
    struct Closer {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<FILE, Closer> f(util_fopen(g_mtl_path, "r"));
    // Returning here leaves the previous machine's names and loaded models in place; only the
    // state tells that the read failed.
    if (!f) {
        g_mtl_state = -1;
        return;
    }
    reset_for_read();
    g_mtl_state = 1;
    // Must come before the loading further down, which overwrites the array pointers and would
    // leak the old arrays.
    mach_free_models();
    mach_reset_def(full);

    char line[LINE_SIZE];
    RefusalLines lines;
    int length = 0;
    while (plat_read_line(f.get(), line, LINE_SIZE, nullptr, &length)) {
        lines.line(line, length, read_line(line));
        cfg_call(g_cfg_view_set_rotation_centre);
    }
    // Needs the final rotary letters, so it waits until the last line has been read.
    assign_rotary_strokes();
    f.reset();
    if (lines.holds_nothing()) refusal_note_holds_nothing(g_mtl_path, g_mtl_path);
    // Every undo slot's drawing of the machine must be rebuilt.
    if (g_undo_redraw_marks) {
        for (int i = 0; i < g_undo_count; ++i) g_undo_redraw_marks[i] = 1;
    }
    g_basic_redraw = 1;
    g_parts_redraw = 1;
    for (int r = 0; r < 2; ++r) {
        char c = g_rot_letters[r];
        // Letters outside A to C have no entry in the reverse table and get 0.
        M.rotary_codes[r] = (c >= 'A' && c <= 'C') ? g_abc_reverse[c - 'A'] : 0;
    }
    if (g_rot_type == 2) {
        for (int i = 0; i < 3; ++i) M.display_origin[i] = M.table_position[i];
        // The table offset counts only on the two axes across the second rotary axis. With that
        // axis along Z, position 10, 20, 30 and offset 1, 2, 3 give 11, 22, 30. The loader may use
        // this origin as its reference point, so it has to be set before the models load.
        for (int k = 0; k < 2; ++k) M.display_origin[M.rotary2_others[k]] += M.table_offset[M.rotary2_others[k]];
    }

    derive_axes();
    // Has to run before the loading, which applies one offset per vice.
    mach_spread_vice_offsets();
    mach_load_models_after_read();
    // Overrides the type from the file for this controller.
    if (g_is_heidenhain) M.atc_type = 1;
    // The route is parsed only when the file gave a tool change position; otherwise the earlier
    // parsed route remains.
    if (M.tool_change_position_given) mtl_parse_tool_change_route(M.tool_change_route_text);
    cfg_call(g_cfg_pane_build_columns);
    M.table_move_count = uint8_t(M.table_moves[0] + M.table_moves[1] + M.table_moves[2]);
    cfg_call(g_cfg_kin_offset_matrix_update);
    cfg_call(g_cfg_kin_active_origin_update);
    for (int i = 0; i < 3; ++i) {
        if (g_rot_type == 1) M.head_centre[i] = M.head_offset[i] + M.head_position[i];
        if (g_rot_type == 2) M.table_centre[i] = M.table_offset[i] + M.table_position[i];
    }
}
