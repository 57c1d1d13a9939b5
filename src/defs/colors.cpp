#include "defs/colors.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "defs/fld.h"
#include "defs/refusal.h"
#include "defs/ui_colors.h"
#include "defs/util.h"
#include "plat/enc.h"
#include "plat/textio.h"

namespace {

ColorSet default_colors() {
    static const uint32_t pens[COLOR_PEN_COUNT] = {
        color_rgb(127, 127, 255), color_rgb(0, 255, 0),    color_rgb(255, 255, 0),
        color_rgb(192, 192, 192), color_rgb(191, 191, 0),  color_rgb(191, 0, 191),
        color_rgb(0, 191, 191),   color_rgb(255, 0, 127),  color_rgb(63, 63, 127),
        color_rgb(0, 127, 0),     color_rgb(127, 127, 0),  color_rgb(95, 95, 95),
        color_rgb(95, 95, 0),     color_rgb(95, 0, 95),    color_rgb(0, 95, 95),
        color_rgb(127, 0, 63),
    };
    ColorSet c{};
    for (int i = 0; i < COLOR_PEN_COUNT; ++i) {
        c.pen[i] = pens[i];
        c.pen_shown[i] = 1;
        c.pen_flag2[i] = 1;
    }
    c.penki = color_rgb(255, 127, 0);
    c.base = color_rgb(128, 128, 0);
    c.top_path = color_rgb(255, 0, 0);
    c.top_path2 = color_rgb(255, 128, 0);
    c.construction = color_rgb(255, 255, 0);
    c.tool_top = color_rgb(255, 0, 128);
    c.tool_side = color_rgb(128, 128, 192);
    c.arbor = color_rgb(0, 128, 0);
    c.head_1axis = color_rgb(113, 145, 113);
    c.head_2axis = color_rgb(163, 195, 163);
    c.head = color_rgb(63, 95, 63);
    c.head1 = color_rgb(63, 127, 63);
    c.head2 = color_rgb(31, 63, 31);
    c.table_1axis = color_rgb(50, 178, 242);
    c.table = color_rgb(0, 128, 192);
    c.table1 = color_rgb(127, 127, 127);
    c.table2 = color_rgb(0, 63, 63);
    c.vice = color_rgb(127, 127, 63);
    c.basic = color_rgb(64, 128, 128);
    c.diameter_value = color_rgb(255, 255, 0);
    c.length_value = color_rgb(255, 0, 255);
    c.magazine_number = color_rgb(0, 255, 255);
    c.background = color_rgb(0, 0, 0);
    return c;
}

// BLACK or WHITE as the whole value (a trailing newline aside): sets *color, true.
bool whole_word_color(const char* value, uint32_t* color) {
    std::string v(value);
    if (!v.empty() && v.back() == '\n') v.pop_back();
    if (enc_stricmp(v.c_str(), "BLACK") == 0) {
        *color = 0;
        return true;
    }
    if (enc_stricmp(v.c_str(), "WHITE") == 0) {
        *color = 0xFFFFFF;
        return true;
    }
    return false;
}

// One component: truncated towards zero, above 255 gives 255. A negative (or unreadable)
// component gives 0, or keeps old when keep_negative is set.
int component(double v, int old, bool keep_negative) {
    if (std::isnan(v) || v < 0.0) return keep_negative ? old : 0;
    if (v > 255.0) return 255;
    return int(v);
}

// Reads "(r,g,b)" and, with switches, the two digits behind the ")". The switches start
// at 1; the first digit "0" clears switch 1, "1" keeps it, anything else ends the reading;
// then a "0" clears switch 2.
void parse_color(const char* value, uint32_t* color, uint8_t* shown, uint8_t* flag2,
                 bool keep_negative) {
    if (shown) *shown = 1;
    if (flag2) *flag2 = 1;
    if (whole_word_color(value, color)) return;
    int32_t cur = 0;
    double r = 0.0, g = 0.0, b = 0.0;
    fld_next_double(&cur, value, &r);
    fld_next_double_after_comma(&cur, value, &g);
    fld_next_double_after_comma(&cur, value, &b);
    *color = color_rgb(component(r, color_red(*color), keep_negative),
                       component(g, color_green(*color), keep_negative),
                       component(b, color_blue(*color), keep_negative));
    if (!shown) return;
    const char* close = std::strchr(value + cur, ')');
    if (!close) return;
    if (close[1] == '0')
        *shown = 0;
    else if (close[1] != '1')
        return;
    if (close[2] == '0') *flag2 = 0;
}

// Colour-file keywords in the order they are tested, with the colour they set.
struct ColorKeyword {
    const char* keyword;
    uint32_t ColorSet::*color;  // null: a pen, see pen
    int pen;                    // colour index 0..15 of WORK COLOR and the pens
};

const ColorKeyword kFileKeywords[] = {
    {"WORK COLOR", nullptr, 0},
    {"PENKI COLOR", &ColorSet::penki, -1},
    {"TOOL-TOP COLOR", &ColorSet::tool_top, -1},
    {"TOOL-SIDE COLOR", &ColorSet::tool_side, -1},
    {"ARBOR COLOR", &ColorSet::arbor, -1},
    {"HEAD COLOR", &ColorSet::head, -1},
    {"HEAD1 COLOR", &ColorSet::head1, -1},
    {"HEAD2 COLOR", &ColorSet::head2, -1},
    {"TABLE COLOR", &ColorSet::table, -1},
    {"TABLE1 COLOR", &ColorSet::table1, -1},
    {"TABLE2 COLOR", &ColorSet::table2, -1},
    {"VICE COLOR", &ColorSet::vice, -1},
    {"BASIC COLOR", &ColorSet::basic, -1},
    {"TOP-PATH COLOR", &ColorSet::top_path, -1},
    {"CUT-PATH COLOR", &ColorSet::top_path2, -1},
    {"CONSTRUCTION COLOR", &ColorSet::construction, -1},
    {"BACKGROUND COLOR", &ColorSet::background, -1},
    {"PEN15 COLOR", nullptr, 15},
    {"PEN14 COLOR", nullptr, 14},
    {"PEN13 COLOR", nullptr, 13},
    {"PEN12 COLOR", nullptr, 12},
    {"PEN11 COLOR", nullptr, 11},
    {"PEN10 COLOR", nullptr, 10},
    {"PEN9 COLOR", nullptr, 9},
    {"PEN8 COLOR", nullptr, 8},
    {"PEN7 COLOR", nullptr, 7},
    {"PEN6 COLOR", nullptr, 6},
    {"PEN5 COLOR", nullptr, 5},
    {"PEN4 COLOR", nullptr, 4},
    {"PEN3 COLOR", nullptr, 3},
    {"PEN2 COLOR", nullptr, 2},
    {"PEN1 COLOR", nullptr, 1},
};

// Applies one colour-file line to set; lines without a keyword are ignored.
// Sets the colour of the line's keyword; false when it begins with none.
bool apply_color_line(const char* line, ColorSet* set) {
    for (const ColorKeyword& k : kFileKeywords) {
        size_t n = std::strlen(k.keyword);
        if (enc_strnicmp(line, k.keyword, n) != 0) continue;
        // The value starts one character after the keyword (normally a blank or "=");
        // a line that is only the keyword has an empty value.
        const char* value = line[n] ? line + n + 1 : line + n;
        if (k.color)
            ini_parse_color(value, &(set->*k.color));
        else
            ini_parse_color_flags(value, &set->pen[k.pen], &set->pen_shown[k.pen],
                                  &set->pen_flag2[k.pen]);
        return true;
    }
    return false;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

ColorSet g_colors = default_colors();

void colors_set_defaults(ColorSet* set) { *set = default_colors(); }

void ini_color_from_text(const char* value, uint32_t* color) {
    parse_color(value, color, nullptr, nullptr, false);
}

void ini_color_flags_from_text(const char* value, uint32_t* color, uint8_t* shown,
                               uint8_t* flag2) {
    parse_color(value, color, shown, flag2, false);
}

void ini_parse_color(const char* value, uint32_t* color) {
    parse_color(value, color, nullptr, nullptr, true);
}

void ini_parse_color_flags(const char* value, uint32_t* color, uint8_t* shown,
                           uint8_t* flag2) {
    parse_color(value, color, shown, flag2, true);
}

int cfg_read_color_file(const char* path) {
    std::unique_ptr<FILE, FileCloser> f(util_fopen(path, "r"));
    if (!f) return 0;
    ui_colors_store();
    char line[256];
    RefusalLines lines;
    int length = 0;
    while (plat_read_line(f.get(), line, int(sizeof line), nullptr, &length))
        lines.line(line, length, apply_color_line(line, &g_colors_edited));
    if (lines.holds_nothing()) refusal_note_holds_nothing(path, path);
    return 1;
}
