/*
 * Checks how colour text becomes packed colours and on/off switches, first by calling the parsers
 * on tables of values, then by reading whole settings and colour files, and last by applying
 * edited colours. The tests work on the global sets g_colors, which is in use, and
 * g_colors_edited, which holds pending changes until ui_colors_apply() compares the two. File
 * tests run in the fixture's own folder, while the apply test has no fixture and puts the globals
 * it changes back by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "defs/colors.h"
#include "defs/define.h"
#include "defs/shell_state.h"
#include "defs/tool_select.h"
#include "defs/ui_colors.h"
#include "defs/view_hooks.h"
#include "settings_fixture.h"
#include "shell/colors_apply.h"
#include "view/fixed_gl.h"
#include "view/path_gl.h"
#include "view/view_scene.h"

namespace {

struct Rgb { int r, g, b; };

// Compares one component at a time, so a failure names the wrong channel; what labels the table
// row or key it came from.
void expect_rgb(uint32_t c, Rgb want, const char* what)
{
    EXPECT_EQ(color_red(c), want.r) << what;
    EXPECT_EQ(color_green(c), want.g) << what;
    EXPECT_EQ(color_blue(c), want.b) << what;
}

}  // namespace

// The settings-file rule: truncate, clamp to 0..255, BLACK and WHITE only as the whole value.
TEST(SettingsColors, SettingsRuleClampsAndTruncates)
{
    struct Case { const char* value; Rgb rgb; };
    // 300 and -5 show the clamp, and 12.9 becomes 12, not 13. "WHITE " has a trailing blank, so it
    // is not the word and reads as numbers, which gives black. Parentheses may be missing, and
    // components that are not given read 0, as in "(5)".
    const Case cases[] = {
        {"(300,-5,128)", {255, 0, 128}}, {"(12.9,0,0)", {12, 0, 0}},
        {"white", {255, 255, 255}},       {"BLACK", {0, 0, 0}},
        {"WHITE ", {0, 0, 0}},            {"(1e999,-1e999,7)", {255, 0, 7}},
        {"10, 20 ,30", {10, 20, 30}},     {"(5)", {5, 0, 0}},
        {"", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starts from a colour that no row expects, so a parser that returned without writing
        // would fail, even in the rows that want black.
        uint32_t color = 0x123456;
        ini_color_from_text(c.value, &color);
        expect_rgb(color, c.rgb, c.value);
    }
}

TEST(SettingsColors, SwitchesBehindTheParenthesis)
{
    struct Case { const char* value; int shown; int flag2; };
    // The first character behind ")" gives shown and the second flag2; a 0 switches off and a
    // missing character leaves the switch on. In "x0" the first character is neither 0 nor 1, and
    // the 0 behind it no longer counts. Without a ")" both stay on.
    const Case cases[] = {
        {"(0,255,0)", 1, 1},  {"(0,255,0)0", 0, 1}, {"(0,255,0)10", 1, 0},
        {"(0,255,0)00", 0, 0}, {"(0,255,0)x0", 1, 1}, {"(0,255,0)1", 1, 1},
        {"WHITE", 1, 1},      {"(0,255,0", 1, 1},
    };
    for (const Case& c : cases) {
        uint32_t color = 0;
        // 7 is no valid switch value, so a switch the parser failed to write shows up.
        uint8_t shown = 7, flag2 = 7;
        ini_color_flags_from_text(c.value, &color, &shown, &flag2);
        EXPECT_EQ(shown, c.shown) << c.value;
        EXPECT_EQ(flag2, c.flag2) << c.value;
    }
}

// The colour-file rule differs in one point: a negative component keeps the old one.
TEST(SettingsColors, ColourFileRuleKeepsNegativeComponents)
{
    struct Case { const char* value; Rgb rgb; };
    const Case cases[] = {
        {"(-1,999,-1)", {10, 255, 30}}, {"WHITE\n", {255, 255, 255}},
        {"black\n", {0, 0, 0}},          {"(1,2,3)\n", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // The old colour matters here: "(-1,999,-1)" over (10,20,30) gives (10,255,30), with red
        // and blue kept and green clamped. It is set again for each row so that no result carries
        // over.
        uint32_t color = color_rgb(10, 20, 30);
        ini_parse_color(c.value, &color);
        expect_rgb(color, c.rgb, c.value);
    }
    uint32_t color = 0;
    uint8_t shown = 1, flag2 = 1;
    // The line end behind the switches must not disturb them: 0 hides the pen and 1 leaves the
    // second switch on.
    ini_parse_color_flags("(255,0,0)01\n", &color, &shown, &flag2);
    expect_rgb(color, {255, 0, 0}, "work");
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(flag2, 1);
}

TEST_F(SettingsTest, DefineColourKeysFillTheAppliedColours)
{
    // WORK COLOR lands in pen[0], and numbered pens in the entry of their number. BACKGROUND
    // stands in two sections with two meanings, a colour in [Define] and a save switch in [Save],
    // so the section has to be part of the lookup.
    read_ini("[Define]\nWORK COLOR=(1,2,3)01\nPEN10 COLOR=(4,5,6)10\nHEAD(*) COLOR=WHITE\n"
             "BACKGROUND=(9,9,9)\n[Save]\nBACKGROUND=0\n");
    expect_rgb(g_colors.pen[0], {1, 2, 3}, "work");
    EXPECT_EQ(g_colors.pen_shown[0], 0);
    EXPECT_EQ(g_colors.pen_flag2[0], 1);
    expect_rgb(g_colors.pen[10], {4, 5, 6}, "pen10");
    EXPECT_EQ(g_colors.pen_flag2[10], 0);
    EXPECT_EQ(g_colors.head_1axis, 0xFFFFFFu);
    expect_rgb(g_colors.background, {9, 9, 9}, "background");
    EXPECT_EQ(g_settings.save_background, 0);
    expect_rgb(g_colors.pen[1], {0, 255, 0}, "pen1 default");
}

TEST_F(SettingsTest, ColourFileOverlaysTheCurrentColours)
{
    colors_set_defaults(&g_colors);
    put("scheme.ctc",
        "HEAD COLOR=(1,2,3)\n"
        "PEN10 COLOR (10,10,10)\n"
        "PEN1 COLOR=(11,11,11)\n"
        "CUT-PATH COLOR=(20,21,22)\n"
        "background color=WHITE\n"
        "WORK COLOR=(255,0,0)01\n"
        "# PEN2 COLOR=(1,1,1)\n"
        "TABLE(*) COLOR=(5,5,5)\n"
        "VICE COLOR=(-1,999,-1)\n"
        "BASIC COLOR");
    // Copied before the read, because the checks below need the old values for kept components and
    // untouched keys.
    const ColorSet before = g_colors;
    ASSERT_EQ(cfg_read_color_file(at("scheme.ctc").c_str()), 1);
    // The values from the file are looked for in g_colors only after this call.
    ui_colors_restore();
    const ColorSet& c = g_colors;
    expect_rgb(c.head, {1, 2, 3}, "head");
    expect_rgb(c.pen[10], {10, 10, 10}, "pen10");
    expect_rgb(c.pen[1], {11, 11, 11}, "pen1");
    expect_rgb(c.top_path2, {20, 21, 22}, "cut path");
    EXPECT_EQ(c.background, 0xFFFFFFu);
    expect_rgb(c.pen[0], {255, 0, 0}, "work");
    EXPECT_EQ(c.pen_shown[0], 0);
    EXPECT_EQ(c.pen_flag2[0], 1);
    // Red and blue were given as -1 and keep their earlier values; 999 is clamped to 255.
    expect_rgb(c.vice, {color_red(before.vice), 255, color_blue(before.vice)}, "vice");
    // Keys without a colour-file keyword and lines without a keyword change nothing.
    EXPECT_EQ(c.pen[2], before.pen[2]);
    EXPECT_EQ(c.table_1axis, before.table_1axis);
    EXPECT_EQ(c.head1, before.head1);
    EXPECT_EQ(c.diameter_value, before.diameter_value);
    // A line that is only the keyword reads as an empty value.
    EXPECT_EQ(c.basic, 0u);
}

TEST_F(SettingsTest, UnreadableColourFileChangesNothing)
{
    colors_set_defaults(&g_colors);
    ui_colors_store();
    // Makes the edited set differ from g_colors, so a failed read that refreshed it or reset it to
    // defaults would be noticed.
    g_colors_edited.head = 0x010203;
    EXPECT_EQ(cfg_read_color_file(at("missing.ctc").c_str()), 0);
    EXPECT_EQ(g_colors_edited.head, 0x010203u);
}

TEST_F(SettingsTest, CommandLineColourFileIsAppliedAtTheEnd)
{
    put("night.ctc", "BACKGROUND COLOR=(1,1,1)\nHEAD COLOR=(2,2,2)\n");
    // The name has to be in place before read_ini(), since the colour file is applied during that
    // read. BACKGROUND and HEAD then come from it, while HEAD1, which it does not mention, keeps
    // the settings' value.
    std::strcpy(g_ctc_path, "night.ctc");
    read_ini("[Define]\nBACKGROUND=(50,50,50)\nHEAD1 COLOR=(3,3,3)\n");
    expect_rgb(g_colors.background, {1, 1, 1}, "background");
    expect_rgb(g_colors.head, {2, 2, 2}, "head");
    expect_rgb(g_colors.head1, {3, 3, 3}, "head1 from the settings");
}

// Applying the edited colours: only what changed is taken over, and only the displays that
// show a changed colour are marked.
TEST(ColorsApply, MarksOnlyChangedAndShownDisplays)
{
    // These globals outlive the test, so they are saved here and put back at the end; the EXPECT
    // checks do not leave the function early, so the restore is reached after a failed check too.
    const ColorSet saved = g_colors;
    const int saved_tool = g_tool_display, saved_machine = g_machine_display;
    const int32_t saved_path = g_path_display, saved_norot = g_path_display_norot;
    g_tool_redraw = 0;
    g_parts_redraw = 0;
    g_basic_redraw = 0;
    g_target_redraw = 0;
    g_path_list_rebuild[0] = g_path_list_rebuild[1] = 0;

    ui_colors_store();
    EXPECT_EQ(ui_colors_apply(), 0) << "the same colours again change nothing";
    EXPECT_EQ(g_tool_redraw.load(), 0);

    // The tool colour while the tool is hidden: taken over, nothing marked.
    g_tool_display = 0;
    g_colors_edited.tool_top = color_rgb(1, 2, 3);
    EXPECT_EQ(ui_colors_apply(), 0);
    EXPECT_EQ(g_colors.tool_top, color_rgb(1, 2, 3));
    EXPECT_EQ(g_tool_redraw.load(), 0);
    g_tool_display = 1;
    // tool_top was already taken over by the previous apply, so the arbor is the one difference
    // left and the mark must come from it.
    g_colors_edited.arbor = color_rgb(4, 5, 6);
    EXPECT_EQ(ui_colors_apply(), UI_COLORS_TOOL);
    EXPECT_EQ(g_tool_redraw.load(), 1);

    // A pen's second switch marks the shown path list only.
    g_path_display = 1;
    g_path_display_norot = 0;
    // Inverts the current value instead of setting a fixed one, so there is a difference whatever
    // the switch was before.
    g_colors_edited.pen_flag2[3] = !g_colors.pen_flag2[3];
    EXPECT_EQ(ui_colors_apply(), UI_COLORS_PATH);
    EXPECT_EQ(g_path_list_rebuild[0], 1);
    EXPECT_EQ(g_path_list_rebuild[1], 0);

    // A pen colour marks the work, the base its model, a vice the machine parts when shown.
    g_machine_display = 1;
    g_colors_edited.pen[7] = color_rgb(9, 9, 9);
    g_colors_edited.base = color_rgb(8, 8, 8);
    g_colors_edited.vice = color_rgb(7, 7, 7);
    g_colors_edited.background = color_rgb(6, 6, 6);
    // One apply reports several groups at once as bits joined by OR, so the whole mask is compared
    // and an extra bit fails as well.
    EXPECT_EQ(ui_colors_apply(),
              UI_COLORS_WORK | UI_COLORS_BASE | UI_COLORS_MACHINE | UI_COLORS_BACKGROUND);
    EXPECT_EQ(g_target_redraw, 1);
    EXPECT_EQ(g_parts_redraw, 1);
    EXPECT_EQ(g_basic_redraw, 0);
    EXPECT_EQ(g_colors.background, color_rgb(6, 6, 6));

    float rgba[4];
    // Red is the lowest byte of a packed colour, so 0x0000FF is pure red; 255 becomes 1.0 and the
    // alpha passes through unchanged.
    view_colour_rgba(0x0000FF, 0.5f, rgba);
    EXPECT_EQ(rgba[0], 1.0f);
    EXPECT_EQ(rgba[1], 0.0f);
    EXPECT_EQ(rgba[2], 0.0f);
    EXPECT_EQ(rgba[3], 0.5f);

    g_colors = saved;
    g_tool_display = saved_tool, g_machine_display = saved_machine;
    g_path_display = saved_path, g_path_display_norot = saved_norot;
    g_path_list_rebuild[0] = g_path_list_rebuild[1] = 0;
}
