/*
 * Reads the [Define] section of the ini file into the global settings, check switches, colours,
 * alphas and pitches, handing a default text along with each key. The work is split over two entry
 * points: the first reads display, tool kind, check and run keys, the second view angles, colours,
 * alphas and work keys. The second has to follow the first, because a PERS display choice is only
 * remembered in the first and gets its value once the alphas are read. Pitches that are already
 * nonzero and a start position that was already given are left as they are.
 */
#include "defs/define.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "defs/cfg_hooks.h"
#include "defs/cmdline_state.h"
#include "defs/colors.h"
#include "defs/fld.h"
#include "defs/ini_values.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/nc_modal.h"
#include "defs/refusal.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/view_hooks.h"

namespace {

const char kDefine[] = "Define";
constexpr double kDegrees = 57.29577951308232;
// The view reserves display-list names for 20 undo slots per work: more slots would
// draw one slot's blocks with another's lists.
constexpr int32_t kUndoLimit = 19;

std::string define_text(const char* key, const char* def) {
    return ini_text(kDefine, key, def);
}

// A value the program cannot use as written: one run-log line naming the key, the value
// and what is used instead.
void log_replaced(const char* key, const std::string& value, const std::string& used) {
    // UNDO=25, for example, is logged as the ini path followed by "[Define] UNDO=25 -> 19".
    std::string line = std::string(g_ini_path) + " [Define] " + key + "=" + value + " -> " + used;
    log_entry(line.c_str());
}

// A pitch replaced changes every cut and check: logged and said as a warning as well.
void pitch_replaced(const char* key, const std::string& value, const std::string& used) {
    log_replaced(key, value, used);
    refusal_note_pitch(std::string(g_ini_path) + " [Define] " + key + "=" + value + " -> " + used);
}

// Reads up to count numbers: the first of the value, each further one after the next ",".
void read_numbers(const char* value, double* out, int count) {
    // The cursor is kept across the turns, so each search goes on from where the previous one
    // stopped.
    int32_t cur = 0;
    for (int i = 0; i < count; ++i) {
        double v = 0.0;
        if (i == 0)
            fld_next_double(&cur, value, &v);
        else
            fld_next_double_after_comma(&cur, value, &v);
        // Every slot is overwritten, and a NaN or infinite number is stored as 0, so callers get
        // finite values throughout.
        out[i] = std::isfinite(v) ? v : 0.0;
    }
}

float alpha_value(const char* key) {
    // Clamping gives exact end values: 1.7 becomes 1.0, which display_by_alpha can then find by
    // plain equality.
    double a = ini_number(define_text(key, "0.5").c_str());
    if (a < 0.0) a = 0.0;
    if (a > 1.0) a = 1.0;
    return float(a);
}

// WORK DISPLAY and BASE DISPLAY with PERS depend on the alphas, which are read later:
// PERS is remembered here and resolved once the alphas are known.
bool s_work_display_pers = false;
bool s_base_display_pers = false;

// Returns the same codes as the plain words, 1 for ON and 0 for OFF, and 2 for an alpha in
// between, such as the default 0.5.
int32_t display_by_alpha(float alpha) {
    if (alpha == 1.0f) return 1;
    if (alpha == 0.0f) return 0;
    return 2;
}

// "PENn": pen n when it lies in 1..15, else 1.
int32_t pen_behind_word(const char* value) {
    // Skips the three letters of PEN, so callers must have matched that word first. "PEN7" gives
    // 7, while "PEN16" is out of range and gives 1.
    int32_t n = ini_integer(value + 3);
    return n >= 1 && n <= 15 ? n : 1;
}

void read_display_keys() {
    Settings& s = g_settings;
    std::string v = define_text("LIGHT VECTOR", "(0.0,0.0,1.0)");
    read_numbers(v.c_str(), s.light_vector, 3);
    // Also scales light_vector to unit length in place, so the numbers kept in the settings can
    // differ from those in the ini file.
    define_light_angles(s.light_vector, s.light_angles);

    // Only YES counts as 1. An unknown word switches the option off even where the default text is
    // YES, as with OPTIMIZE DRAWING.
    auto yes = [](const char* key, const char* def) {
        return ini_word(define_text(key, def).c_str(), "YES") ? 1 : 0;
    };
    s.optimize_drawing = yes("OPTIMIZE DRAWING", "YES");
    s.skip_block = ini_integer(define_text("SKIP BLOCK", "5").c_str());
    s.skip_view = ini_integer(define_text("SKIP VIEW", "5").c_str());
    s.real_rotation = yes("REAL ROTATION", "NO");
    s.real_rapid = yes("REAL RAPID", "NO");
    s.mesh_mode = yes("MESH MODE", "NO");
    // The last argument is the result for words outside the list, so DETAIL and any unlisted word
    // give 2.
    s.display_guidance = ini_word_choice(define_text("DISPLAY GUIDANCE", "DETAIL").c_str(),
                                         {{"NO", 0}, {"YES", 1}}, 2);

    v = define_text("TARGET AREA", "NO");
    // Whatever is not NO is read as six box numbers. With NO the old box stays in place and only
    // the switch is cleared.
    if (ini_word(v.c_str(), "NO")) {
        s.target_area = 0;
    } else {
        s.target_area = 1;
        read_numbers(v.c_str(), s.target_box, 6);
    }
    // COLOR MODE is compared with TOOL-PEN by tradition; nothing depends on it.
    s.color_mode = 0;
    s.top_path_color_mode =
        ini_word(define_text("TOP-PATH COLOR MODE", "SPECIFIED").c_str(), "PEN") ? 0 : 1;
    s.tool_top_color_mode =
        ini_word(define_text("TOOL-TOP COLOR MODE", "SPECIFIED").c_str(), "PEN") ? 0 : 1;
    s.tool_display =
        ini_word_choice(define_text("TOOL DISPLAY", "ON").c_str(), {{"OFF", 0}, {"PERS", 2}}, 1);
    s.machine_display = ini_word_choice(define_text("MACHINE DISPLAY", "ON").c_str(),
                                        {{"OFF", 0}, {"PERS", 2}}, 1);
    v = define_text("WORK DISPLAY", "ON");
    // Cleared on each read, otherwise a PERS from an earlier read would make read_alpha_keys
    // overwrite a plain ON or OFF. While PERS is pending, work_display keeps its previous value.
    s_work_display_pers = false;
    if (ini_word(v.c_str(), "OFF")) {
        s.work_display = 0;
    } else if (ini_word(v.c_str(), "PERS")) {
        s_work_display_pers = true;
    } else {
        s.work_display = 1;
    }
    // Unknown words fall to 0 here but to 1 for WORK DISPLAY, in each case the same result as the
    // key's default.
    v = define_text("BASE DISPLAY", "OFF");
    s_base_display_pers = false;
    if (ini_word(v.c_str(), "ON")) {
        s.base_display = 1;
    } else if (ini_word(v.c_str(), "PERS")) {
        s_base_display_pers = true;
    } else {
        s.base_display = 0;
    }
    s.rotation_center_display =
        ini_word(define_text("ROTATION CENTER DISPLAY", "OFF").c_str(), "ON") ? 1 : 0;
    s.construction_point =
        ini_word(define_text("CONSTRUCTION POINT", "OFF").c_str(), "ON") ? 1 : 0;
    s.basic_axis = ini_word_choice(define_text("BASIC AXIS", "YES").c_str(),
                                   {{"NO", 0}, {"ON", 1}, {"OFF", 0}}, 1);
    ini_copy(s.progress_name, sizeof s.progress_name, define_text("PROGRESS NAME", "").c_str());
    s.sound = ini_word(define_text("SOUND", "OFF").c_str(), "OFF") ? 0 : 1;
    s.ignore_g00 = yes("IGNORE G00", "NO");
    g_view_perspective = ini_word(define_text("PERSPECTIVE", "ON").c_str(), "OFF") ? 0 : 1;
    v = define_text("VIEW CENTER", "AUTO");
    // With AUTO the stored centre point is not touched; any other text is read as three
    // coordinates.
    if (ini_word(v.c_str(), "AUTO")) {
        s.view_center = 0;
    } else {
        s.view_center = 1;
        read_numbers(v.c_str(), s.view_center_point, 3);
    }
    s.full_view = ini_word(define_text("FULL VIEW", "ALL").c_str(), "WORK") ? 1 : 0;
    s.opengl_buffer =
        ini_word(define_text("OPENGL BUFFER", "DOUBLE").c_str(), "NOT SPECIFIED") ? 1 : 2;
    s.ime_version = ini_word(define_text("IME VERSION", "NEW").c_str(), "OLD") ? 0 : 1;
    v = define_text("TOOL DIALOG ZOOM RATE", "2.0");
    s.tool_dialog_zoom_rate = ini_word(v.c_str(), "MAX") ? 9999.0 : ini_number(v.c_str());
}

void read_toolkind_keys() {
    ToolKindParams& t = g_toolkind_params;
    // Sizes are parsed as double and narrowed to float. Brush and hera have a width only, so no
    // pen is read for them.
    auto num = [](const char* key, const char* def) {
        return float(ini_number(define_text(key, def).c_str()));
    };
    auto pen = [](const char* key) { return ini_integer(define_text(key, "0").c_str()); };
    t.welding_height = num("WELDING(HEIGHT)", "0.5");
    t.welding_width = num("WELDING(WIDTH)", "5.0");
    t.welding_pen = pen("WELDING(PEN)");
    t.grinder_depth = num("GRINDER(DEPTH)", "1.0");
    t.grinder_width = num("GRINDER(WIDTH)", "3.0");
    t.grinder_pen = pen("GRINDER(PEN)");
    t.paper_depth = num("PAPER(DEPTH)", "0.1");
    t.paper_width = num("PAPER(WIDTH)", "1.0");
    t.paper_pen = pen("PAPER(PEN)");
    t.brush_width = num("BRUSH(WIDTH)", "1.0");
    t.hera_width = num("HERA(WIDTH)", "1.0");
}

// HEIGHT CHECK TYPE: "A", "B<limit>" or "C".
void read_height_check_type(const char* v, CheckSwitches* c) {
    // Set first so that "A" and unknown words end up with type 0 and no limit.
    c->height_check_type = 0;
    c->height_check_limit = 0.0;
    if (ini_word(v, "B")) {
        const char* rest = v + 1;
        // The search for a digit, sign or point tells a missing number from a written one: a bare
        // "B" gets the limit -0.1, "B5" gets 5.
        c->height_check_limit =
            std::strpbrk(rest, "0123456789-.") ? ini_number(rest) : -0.1;
        // A written limit of 0 turns the type back to 0, so "B0" acts like "A".
        c->height_check_type = c->height_check_limit == 0.0 ? 0 : 1;
    } else if (ini_word(v, "C")) {
        c->height_check_type = 2;
    }
}

// SPINDLE CHECK: the level, then two numbers searched from the fourth character.
void read_spindle_check(const char* v, CheckSwitches* c) {
    // Cleared before any early return, so a value without a full pair of numbers does not keep the
    // pair from an earlier read.
    c->spindle_given = 0;
    c->spindle_values[0] = 0.0;
    c->spindle_values[1] = 0.0;
    if (ini_word(v, "NO")) {
        c->spindle_check = 0;
        return;
    }
    c->spindle_check = ini_word(v, "STOP") ? 2 : 1;
    // Keeps v + 3 inside the string. With exactly three characters it points at the terminator,
    // and the search below finds nothing.
    if (std::strlen(v) < 3) return;
    // For "YES 100,8000" the first search stops at 100, the comma is found after it, and the
    // second search stops at 8000.
    const char* first = std::strpbrk(v + 3, "1234567890-.");
    if (!first) return;
    const char* comma = std::strchr(first, ',');
    if (!comma) return;
    const char* second = std::strpbrk(comma, "1234567890-.");
    if (!second) return;
    // Stored only once both numbers have been found, so spindle_given at 1 means the two values
    // belong together.
    c->spindle_values[0] = ini_number(first);
    c->spindle_values[1] = ini_number(second);
    c->spindle_given = 1;
}

// NO gives mode 0 and YES mode 1, both leaving *value alone. Other text is taken as a number:
// "2.5" gives mode 2 and the value 2.5.
void read_clearance(const char* key, int32_t* mode, double* value) {
    std::string v = define_text(key, "NO");
    *mode = ini_word_choice(v.c_str(), {{"NO", 0}, {"YES", 1}}, 2);
    if (*mode == 2) *value = ini_number(v.c_str());
}

void read_check_keys() {
    // The position of a key is its index in c.pair, so a change of order here also changes what
    // each pair index means to other code. A list shorter than CHECK_PAIR_COUNT would leave null
    // keys at the end.
    static const char* const pair_keys[CHECK_PAIR_COUNT] = {
        "TOOL-VICE CHECK",   "TOOL-TABLE2 CHECK",  "TOOL-TABLE1 CHECK", "TOOL-TABLE CHECK",
        "TOOL-BASIC CHECK",  "ARBOR-VICE CHECK",   "ARBOR-TABLE2 CHECK", "ARBOR-TABLE1 CHECK",
        "ARBOR-TABLE CHECK", "ARBOR-BASIC CHECK",  "HEAD2-WORK CHECK",  "HEAD2-VICE CHECK",
        "HEAD2-TABLE CHECK", "HEAD2-BASIC CHECK",  "HEAD1-WORK CHECK",  "HEAD1-VICE CHECK",
        "HEAD1-TABLE1 CHECK", "HEAD1-TABLE CHECK", "HEAD1-BASIC CHECK", "HEAD-WORK CHECK",
        "HEAD-VICE CHECK",   "HEAD-TABLE2 CHECK",  "HEAD-TABLE1 CHECK", "HEAD-TABLE CHECK",
        "HEAD-BASIC CHECK",
    };
    CheckSwitches& c = g_check_switches;
    // ARBOR is listed although it gives 0 like NO; without its entry it would fall to the default
    // 1 and switch the tool check on.
    c.interference =
        ini_word_choice(define_text("INTERFERENCE", "YES").c_str(),
                        {{"NO", 0}, {"TOOL", 1}, {"ARBOR", 0}, {"STOP", 2}}, 1);
    c.arbor_check_mode =
        ini_word_choice(define_text("ARBOR CHECK", "NO").c_str(),
                        {{"YES", 3}, {"OUTPUT", 1}, {"CUT", 2}, {"STOP", 4}}, 0);
    c.len_check_all =
        ini_word(define_text("CHECK OF OUTPUT LENGTH", "WORK").c_str(), "ALL") ? 1 : 0;
    read_height_check_type(define_text("HEIGHT CHECK TYPE", "A").c_str(), &c);
    c.cut_length_mode = ini_word_choice(define_text("HEIGHT CHECK", "NO").c_str(),
                                        {{"NO", 0}, {"OUTPUT", 1}, {"STOP", 3}}, 2);
    c.cut_chip_mode = ini_word_choice(define_text("CHIP-W CHECK", "NO").c_str(),
                                      {{"NO", 0}, {"OUTPUT", 1}, {"STOP", 3}}, 2);
    read_spindle_check(define_text("SPINDLE CHECK", "NO").c_str(), &c);
    for (int i = 0; i < CHECK_PAIR_COUNT; ++i)
        c.pair[i] =
            ini_word_choice(define_text(pair_keys[i], "NO").c_str(), {{"NO", 0}, {"STOP", 2}}, 1);
    // Has to come after the switches and pairs above, because the flag is worked out from their
    // new values. The rapid threshold and clearances below play no part in it.
    cfg_update_check_flag();

    std::string v = define_text("RAPID FEEDRATE", "999999999.0");
    // NO stores the same huge threshold as the default text, so both mean the same to the code
    // that compares against it.
    c.rapid_feed_threshold = ini_word(v.c_str(), "NO") ? 999999999.0 : ini_number(v.c_str());
    read_clearance("TOOL CLEARANCE", &c.tool_clearance_mode, &c.tool_clearance);
    read_clearance("ARBOR CLEARANCE", &c.arbor_clearance_mode, &c.arbor_clearance);
}

void read_run_keys() {
    Settings& s = g_settings;
    std::string v = define_text("MULTI THREAD", "YES");
    int32_t threads = 1;
    if (ini_word(v.c_str(), "NO") || ini_word(v.c_str(), "OFF")) {
        threads = 1;
    } else if (ini_word(v.c_str(), "ON") || ini_word(v.c_str(), "YES")) {
        threads = int32_t(std::thread::hardware_concurrency());
        // hardware_concurrency may return 0 when the number of processors is unknown, and at least
        // one thread is needed.
        if (threads < 1) threads = 1;
    } else {
        threads = ini_integer(v.c_str());
        // A number below 1 is logged and replaced, whereas the unknown processor count above
        // becomes 1 without a log line.
        if (threads < 1) {
            log_replaced("MULTI THREAD", v, "1");
            threads = 1;
        }
    }
    s.thread_count = threads;
    s.volume_unit = ini_word(define_text("VOLUME UNIT", "mm3").c_str(), "m3") ? 1 : 0;
    s.offset_value = ini_number(define_text("OFFSET VALUE", "5.0").c_str());
    s.stop_key = ini_word_choice(define_text("STOP KEY", "CTRL").c_str(),
                                 {{"SPACE", 32}, {"PAUSE", 19}}, 17);
    s.abort_key = ini_word_choice(define_text("ESCAPE KEY", "ESC").c_str(),
                                  {{"BREAK", 3}, {"PAUSE", 19}}, 27);
    // With g_auto_diff set, the margin, area, colour and offset of the difference display keep the
    // values they already have. DIFFERENCE TARGET further down is read either way.
    if (!g_auto_diff) {
        s.difference_area =
            ini_word(define_text("DIFFERENCE AREA", "PLUS").c_str(), "MINUS") ? -1 : 1;
        s.difference_margin = ini_number(define_text("DIFFERENCE MARGIN", "0.1").c_str());
        s.difference_margin_start = s.difference_margin;
        v = define_text("DIFFERENCE COLOR", "PENKI");
        // PEN also matches the start of PENKI, so that word has to be ruled out before the text is
        // taken as a pen number.
        if (ini_word(v.c_str(), "PEN") && !ini_word(v.c_str(), "PENKI")) {
            s.difference_pen_on = 1;
            s.difference_pen = pen_behind_word(v.c_str());
        }
        // The sense is turned round: YES to keeping the same colour stores 0 for recolouring.
        s.difference_recolor =
            ini_word(define_text("DIFFERENCE KEEP SAME COLOR", "NO").c_str(), "YES") ? 0 : 1;
        s.difference_offset = ini_number(define_text("DIFFERENCE OFFSET", "0.0").c_str());
    }
    v = define_text("DIFFERENCE TARGET", "NO");
    if (ini_word(v.c_str(), "PEN")) {
        s.difference_target_on = 1;
        s.difference_target_pen = pen_behind_word(v.c_str());
    }
}

void read_color_keys() {
    // WORK COLOR sits at index 0, which puts PEN1 at index 1 and so on, so a pen number is its own
    // index. The default colours below follow the same order.
    static const char* const pen_keys[COLOR_PEN_COUNT] = {
        "WORK COLOR",  "PEN1 COLOR",  "PEN2 COLOR",  "PEN3 COLOR",  "PEN4 COLOR",
        "PEN5 COLOR",  "PEN6 COLOR",  "PEN7 COLOR",  "PEN8 COLOR",  "PEN9 COLOR",
        "PEN10 COLOR", "PEN11 COLOR", "PEN12 COLOR", "PEN13 COLOR", "PEN14 COLOR",
        "PEN15 COLOR",
    };
    static const char* const pen_defaults[COLOR_PEN_COUNT] = {
        "(127,127,255)", "(0,255,0)",   "(255,255,0)", "(192,192,192)", "(191,191,0)",
        "(191,0,191)",   "(0,191,191)", "(255,0,127)", "(63,63,127)",   "(0,127,0)",
        "(127,127,0)",   "(95,95,95)",  "(95,95,0)",   "(95,0,95)",     "(0,95,95)",
        "(127,0,63)",
    };
    // Ties a key and its default to a ColorSet member through a member pointer, so one loop can
    // fill them all and a further colour needs just one more row.
    struct Key {
        const char* key;
        const char* def;
        uint32_t ColorSet::*color;
    };
    static const Key keys[] = {
        {"PENKI COLOR", "(255,127,0)", &ColorSet::penki},
        {"BASE COLOR", "(128,128,0)", &ColorSet::base},
        {"TOP-PATH COLOR", "(255,0,0)", &ColorSet::top_path},
        {"TOP-PATH2 COLOR", "(255,128,0)", &ColorSet::top_path2},
        {"CONSTRUCTION COLOR", "(255,255,0)", &ColorSet::construction},
        {"TOOL-TOP COLOR", "(255,0,128)", &ColorSet::tool_top},
        {"TOOL-SIDE COLOR", "(128,128,192)", &ColorSet::tool_side},
        {"ARBOR COLOR", "(0,128,0)", &ColorSet::arbor},
        {"HEAD(*) COLOR", "(113,145,113)", &ColorSet::head_1axis},
        {"HEAD(**) COLOR", "(163,195,163)", &ColorSet::head_2axis},
        {"HEAD COLOR", "(63,95,63)", &ColorSet::head},
        {"HEAD1 COLOR", "(63,127,63)", &ColorSet::head1},
        {"HEAD2 COLOR", "(31,63,31)", &ColorSet::head2},
        {"TABLE(*) COLOR", "(50,178,242)", &ColorSet::table_1axis},
        {"TABLE COLOR", "(0,128,192)", &ColorSet::table},
        {"TABLE1 COLOR", "(127,127,127)", &ColorSet::table1},
        {"TABLE2 COLOR", "(0,63,63)", &ColorSet::table2},
        {"VICE COLOR", "(127,127,63)", &ColorSet::vice},
        {"BASIC COLOR", "(64,128,128)", &ColorSet::basic},
        {"DIAMETER VALUE COLOR", "(255,255,0)", &ColorSet::diameter_value},
        {"LENGTH VALUE COLOR", "(255,0,255)", &ColorSet::length_value},
        {"MAGAZINE NUMBER COLOR", "(0,255,255)", &ColorSet::magazine_number},
        {"BACKGROUND", "(0,0,0)", &ColorSet::background},
    };
    ColorSet& c = g_colors;
    // Pens carry two flags besides the colour, so they go through the flag reader; the colours in
    // the table above have no flags.
    for (int i = 0; i < COLOR_PEN_COUNT; ++i)
        ini_get_color_flags(pen_keys[i], pen_defaults[i], &c.pen[i], &c.pen_shown[i],
                            &c.pen_flag2[i]);
    for (const Key& k : keys) ini_get_color(k.key, k.def, &(c.*k.color));
}

void read_alpha_keys() {
    g_alpha_settings.work = alpha_value("WORK ALPHA");
    g_alpha_settings.base = alpha_value("BASE ALPHA");
    g_alpha_settings.tool = alpha_value("TOOL ALPHA");
    g_alpha_settings.machine = alpha_value("MACHINE ALPHA");
    // Resolved only here because the alpha has just been read. A WORK ALPHA of 1 makes PERS the
    // same as ON, and 0 the same as OFF.
    if (s_work_display_pers) g_settings.work_display = display_by_alpha(g_alpha_settings.work);
    if (s_base_display_pers) g_settings.base_display = display_by_alpha(g_alpha_settings.base);
}

void read_pitch_keys() {
    Settings& s = g_settings;
    double min_pitch = ini_number(define_text("MINIMUM PITCH(WORK)", "0.01").c_str());
    // Written as a negated comparison so that NaN is replaced too, along with zero and negative
    // values.
    if (!(min_pitch > 0.0)) {
        pitch_replaced("MINIMUM PITCH(WORK)", define_text("MINIMUM PITCH(WORK)", "0.01"), "0.01");
        min_pitch = 0.01;
    }
    s.min_work_pitch = min_pitch;

    // A pitch that is not 0 has been set before, so the key is skipped and the auto mode, count
    // and start pitch stay unchanged.
    if (g_work_pitch == 0.0) {
        std::string v = define_text("PITCH(WORK)", "1.0");
        if (ini_word(v.c_str(), "AUTO")) {
            s.work_pitch_auto = 1;
            g_work_pitch = 1.0;
            // Reads the count behind the four letters of AUTO: "AUTO 5000" gives 5000. A count of
            // 0 quietly becomes 20000, while a negative one is also reported.
            int32_t count = ini_integer(v.c_str() + 4);
            if (count < 0) pitch_replaced("PITCH(WORK)", v, "AUTO 20000");
            s.work_pitch_auto_count = count > 0 ? count : 20000;
        } else {
            s.work_pitch_auto = 0;
            g_work_pitch = ini_number(v.c_str());
            if (!(g_work_pitch > 0.0)) {
                pitch_replaced("PITCH(WORK)", v, "1.0");
                g_work_pitch = 1.0;
            }
        }
        s.work_pitch_start = g_work_pitch;
    }
    // Comes after the work pitch because AUTO multiplies by it: a factor of 1.5 with a work pitch
    // of 2.0 gives a move pitch of 3.0.
    if (g_move_pitch == 0.0) {
        std::string v = define_text("PITCH(MOVE)", "1.0");
        if (ini_word(v.c_str(), "AUTO")) {
            s.move_pitch_auto = 1;
            double factor = ini_number(v.c_str() + 4);
            if (factor < 0.0) pitch_replaced("PITCH(MOVE)", v, "AUTO 1.0");
            s.move_pitch_factor = factor > 0.0 ? factor : 1.0;
            g_move_pitch = s.move_pitch_factor * g_work_pitch;
        } else {
            s.move_pitch_auto = 0;
            g_move_pitch = ini_number(v.c_str());
        }
        // Checks the results of both branches, so a product that overflows to infinity is caught
        // as well as a written zero or negative pitch.
        if (!(g_move_pitch > 0.0) || !std::isfinite(g_move_pitch.load())) {
            pitch_replaced("PITCH(MOVE)", v, "1.0");
            g_move_pitch = 1.0;
        }
    }
}

void read_undo() {
    std::string v = define_text("UNDO", "1");
    int32_t undo = ini_integer(v.c_str());
    // Out-of-range values go to the nearer end: -3 becomes 0 and 25 becomes 19.
    if (undo < 0 || undo > kUndoLimit) {
        int32_t used = undo < 0 ? 0 : kUndoLimit;
        log_replaced("UNDO", v, std::to_string(used));
        undo = used;
    }
    // One slot more than the undo steps, so UNDO=1 gives two slots and the limit of 19 fills
    // exactly the 20 reserved per work.
    g_undo_count = undo + 1;
    // The old marks are released before the new ones are made, so reading again does not leak. The
    // pointer must therefore be null or come from malloc or calloc.
    std::free(g_undo_redraw_marks);
    g_undo_redraw_marks = static_cast<uint8_t*>(std::calloc(size_t(g_undo_count), 1));
    // Without memory for the marks, the count drops to a single slot, which means no undo steps,
    // and the array is requested again at that size.
    if (!g_undo_redraw_marks) {
        log_replaced("UNDO", v, "0");
        g_undo_count = 1;
        g_undo_redraw_marks = static_cast<uint8_t*>(std::calloc(1, 1));
    }
}

void read_max_magazine() {
    std::string v = define_text("MAX MAGAZINE", "200");
    int32_t n = ini_integer(v.c_str());
    // Unlike UNDO, a value outside the range is not moved to the nearest limit but replaced by
    // 200.
    if (n < 1 || n > SETTINGS_MAX_TOOL_LIMIT) {
        log_replaced("MAX MAGAZINE", v, "200");
        n = 200;
    }
    // Set before the allocation, which is given no size of its own.
    g_max_tool = n;
    if (!tool_table_alloc()) log_replaced("MAX MAGAZINE", v, lang_text("no tool table", "工具テーブルなし"));
}

void read_work_keys() {
    Settings& s = g_settings;
    static const char* const margins[3] = {"WORK MARGIN(X)", "WORK MARGIN(Y)", "WORK MARGIN(Z)"};
    for (int a = 0; a < 3; ++a)
        s.work_margin[a] = float(ini_first_number(define_text(margins[a], "0.0").c_str()));
    // A start position given beforehand wins: neither the position nor the machine flag is then
    // taken from CONTROL POINT.
    if (!g_cmd_start_given) {
        std::string v = define_text("CONTROL POINT", "(0.0,0.0,200.0,0.0,0.0)");
        // An M in either case anywhere in the text marks the point as a machine position; the five
        // numbers are read the same way with or without it.
        if (std::strpbrk(v.c_str(), "Mm")) s.control_point_machine = 1;
        read_numbers(v.c_str(), g_prog_pos, 5);
    }
    const std::initializer_list<IniWord> new_point = {
        {"BOX-TOP", 0}, {"CURRENT", 1}, {"SPECIFY", 2}};
    // Unknown words give 0, the BOX-TOP choice, for both keys, although the default text of this
    // one is CURRENT.
    s.new_control_point_d =
        ini_word_choice(define_text("NEW CONTROL POINTD", "CURRENT").c_str(), new_point, 0);
    s.new_control_point =
        ini_word_choice(define_text("NEW CONTROL POINT", "BOX-TOP").c_str(), new_point, 0);
    read_numbers(define_text("SPECIFIED POINTD", "(0.0,0.0,100.0)").c_str(),
                 s.specified_point_d, 3);
    read_numbers(define_text("SPECIFIED POINT", "(0.0,0.0,100.0)").c_str(), s.specified_point,
                 3);
    // The -1 keeps "no usable word" apart from a written BOTTOM: both set the base point to
    // BASE_BOTTOM, but only the written word sets the given flag.
    int32_t base = ini_word_choice(define_text("TOOL BASE POINT", "").c_str(),
                                   {{"BOTTOM", BASE_BOTTOM},
                                    {"BALL-CENTER", BASE_BALL_CENTER},
                                    {"F-CENTER", BASE_F_CENTER},
                                    {"R-HEIGHT", BASE_R_HEIGHT},
                                    {"LENGTH-TOP", BASE_LENGTH_TOP},
                                    {"ARBOR-TOP", BASE_ARBOR_TOP}},
                                   -1);
    g_tool_base_point = base < 0 ? BASE_BOTTOM : base;
    g_tool_base_point_given = base < 0 ? 0 : 1;
    read_pitch_keys();
    read_undo();
    read_max_magazine();
    s.check_mac = ini_word(define_text("CHECK MAC", "NO").c_str(), "YES") ? 1 : 0;
    s.check_matrix = ini_word(define_text("CHECK MATRIX", "NO").c_str(), "YES") ? 1 : 0;
    ini_copy(s.stl_matrix, sizeof s.stl_matrix, define_text("STL MATRIX", "").c_str());
}

}  // namespace

// Callers supply only the key and default; the section is fixed to [Define] by define_text.
void ini_get_color(const char* key, const char* def, uint32_t* color) {
    ini_color_from_text(define_text(key, def).c_str(), color);
}

void ini_get_color_flags(const char* key, const char* def, uint32_t* color, uint8_t* shown,
                         uint8_t* flag2) {
    ini_color_flags_from_text(define_text(key, def).c_str(), color, shown, flag2);
}

// Scales v to unit length in place and returns degrees: angles[0] is the direction in the XY
// plane, angles[1] the arcsine of the XY length. For (1,0,1) that length is 0.7071, which gives 0
// and 45.
void define_light_angles(double v[3], double angles[2]) {
    double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The negated test also catches a NaN length, which would otherwise spread into both angles.
    if (!(len > 0.0) || !std::isfinite(len)) {
        // A zero vector has no direction: the light keeps shining along Z.
        v[0] = 0.0;
        v[1] = 0.0;
        v[2] = 1.0;
    } else {
        for (int i = 0; i < 3; ++i) v[i] /= len;
    }
    double r = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    // A vector along Z has no direction in the XY plane, and going on would divide by zero.
    if (r == 0.0) {
        angles[0] = 0.0;
        angles[1] = 0.0;
        return;
    }
    double c = v[0] / r;
    // Rounding can push the ratio just past 1, where acos would return NaN.
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    angles[0] = std::acos(c) * kDegrees;
    // acos covers only 0 to 180, so a negative Y is mirrored: (0,-1,0) gives 90 first and then
    // 270.
    if (v[1] < 0.0) angles[0] = 360.0 - angles[0];
    angles[1] = std::asin(r > 1.0 ? 1.0 : r) * kDegrees;
}

// Sets g_any_check_on when at least one check is at its STOP level. That level has a different
// number per switch, 2, 3 or 4, matching the word lists in read_check_keys, so both places must
// change together. Code that alters a switch later has to call this again.
void cfg_update_check_flag() {
    const CheckSwitches& c = g_check_switches;
    bool on = c.interference == 2 || c.arbor_check_mode == 4 || c.cut_length_mode == 3 ||
              c.cut_chip_mode == 3 || c.spindle_check == 2;
    // The loop ends at the first pair set to STOP and is skipped when a switch above has already
    // decided the result.
    for (int i = 0; i < CHECK_PAIR_COUNT && !on; ++i) on = c.pair[i] == 2;
    g_any_check_on = on ? 1 : 0;
}

void define_read_first() {
    read_display_keys();
    read_toolkind_keys();
    read_check_keys();
    read_run_keys();
}

void define_read_second() {
    Settings& s = g_settings;
    s.view_azimuth_start = ini_number(define_text("ANGLE-A", "315.0").c_str());
    g_view_azimuth = s.view_azimuth_start;
    // Called after each of the two angles is stored, so whatever is hooked in sees the new azimuth
    // first and then the new tilt.
    cfg_call(g_cfg_view_update_angle_trig);
    s.view_tilt_start = ini_number(define_text("ANGLE-B", "45.0").c_str());
    g_view_tilt = s.view_tilt_start;
    cfg_call(g_cfg_view_update_angle_trig);
    s.expand_rate = ini_number(define_text("EXPAND RATE", "5.0").c_str());
    read_color_keys();
    read_alpha_keys();
    read_work_keys();
}
