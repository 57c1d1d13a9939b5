// The colour set of the program as the settings file and the colour files (".CTC")
// give it: every colour of section Define with its default, and the two switches of
// the work colour and the 15 pen colours. A colour is 32 bits 0x00BBGGRR (red in the
// low byte), written in the files as "(%d,%d,%d)" (red, green, blue) or as the words
// "BLACK" and "WHITE"; the work and pen colours may carry their two switches as two
// digits behind the ")".
//
// g_colors holds the applied colours; the shell keeps a second, edited copy of the
// same record (ui_colors_store / ui_colors_restore, defs/ui_colors.h). The colour
// file reader fills that edited copy. Callers: the settings reader and writer, the
// colour dialog, the view and the work display.
#pragma once

#include <cstdint>

// Colour index 0 is the work colour, 1..15 the pens (the colour byte of a dexel
// boundary carries this index in its high nibble).
enum { COLOR_PEN_COUNT = 16 };

struct ColorSet {
    uint32_t pen[COLOR_PEN_COUNT];       // [0] "WORK COLOR", [n] "PENn COLOR"
    uint8_t pen_shown[COLOR_PEN_COUNT];  // switch 1: surfaces of that index shown (1)
    uint8_t pen_flag2[COLOR_PEN_COUNT];  // switch 2: kept and saved with the colour set
    uint32_t penki;             // "PENKI COLOR" (paint)
    uint32_t base;              // "BASE COLOR" (target model)
    uint32_t top_path;          // "TOP-PATH COLOR"
    uint32_t top_path2;         // "TOP-PATH2 COLOR" ("CUT-PATH COLOR" in colour files)
    uint32_t construction;      // "CONSTRUCTION COLOR"
    uint32_t tool_top;          // "TOOL-TOP COLOR"
    uint32_t tool_side;         // "TOOL-SIDE COLOR"
    uint32_t arbor;             // "ARBOR COLOR"
    uint32_t head_1axis;        // "HEAD(*) COLOR"
    uint32_t head_2axis;        // "HEAD(**) COLOR"
    uint32_t head;              // "HEAD COLOR"
    uint32_t head1;             // "HEAD1 COLOR"
    uint32_t head2;             // "HEAD2 COLOR"
    uint32_t table_1axis;       // "TABLE(*) COLOR"
    uint32_t table;             // "TABLE COLOR"
    uint32_t table1;            // "TABLE1 COLOR"
    uint32_t table2;            // "TABLE2 COLOR"
    uint32_t vice;              // "VICE COLOR"
    uint32_t basic;             // "BASIC COLOR"
    uint32_t diameter_value;    // "DIAMETER VALUE COLOR"
    uint32_t length_value;      // "LENGTH VALUE COLOR"
    uint32_t magazine_number;   // "MAGAZINE NUMBER COLOR"
    uint32_t background;        // "BACKGROUND" ("BACKGROUND COLOR" in colour files)
};

extern ColorSet g_colors;

// Composing and splitting colour values.
inline uint32_t color_rgb(int r, int g, int b) {
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}
inline int color_red(uint32_t c) { return int(c & 0xFF); }
inline int color_green(uint32_t c) { return int(c >> 8 & 0xFF); }
inline int color_blue(uint32_t c) { return int(c >> 16 & 0xFF); }

// Sets every colour of the set to its settings default, both switches to 1.
void colors_set_defaults(ColorSet* set);

// Parsing colour values.
// Settings-file rule: BLACK/WHITE as the whole value, else three numbers truncated and
// clamped to 0..255. With switches, the digits behind ")" may clear them; both start at 1.
void ini_color_from_text(const char* value, uint32_t* color);
void ini_color_flags_from_text(const char* value, uint32_t* color, uint8_t* shown,
                               uint8_t* flag2);
// Colour-file rule: the same, except that a component reading negative keeps the
// colour's previous component. The switches are set as above.
void ini_parse_color(const char* value, uint32_t* color);
void ini_parse_color_flags(const char* value, uint32_t* color, uint8_t* shown,
                           uint8_t* flag2);

// Colour files.
// Reads a colour file into the shell's edited colour set, over a copy of the current
// colours (ui_colors_store first). 1 when the file was read, 0 when it cannot be opened
// (nothing is changed then).
int cfg_read_color_file(const char* path);
