/*
 * Checks the way from the settings in memory back to text: single numbers, the bracketed value
 * layouts, and then the whole settings file. The layout tests format the values in g_settings and
 * compare the exact text. The file tests read a file, change the globals, write it back, and
 * inspect the bytes or read them again, so reader and writer are held to the same format.
 */
#include <gtest/gtest.h>

#include <string>

#include "defs/colors.h"
#include "defs/ini_values.h"
#include "defs/ini_write.h"
#include "defs/settings.h"
#include "settings_fixture.h"

namespace {

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(SettingsWrite, NumbersOfTheWorkShapes)
{
    struct Case { double v; const char* text; };
    // Whole values in the int range are written as integers, so -2147483648 has no point. Others
    // go through "%f" and lose their trailing zeros but keep the point: 100.0000001 becomes
    // "100.000000" and then "100.", and 3e9, which is beyond int, becomes "3000000000.". Negative
    // zero loses its sign.
    const Case cases[] = {
        {7.0, "7"},
        {12.5, "12.5"},
        {30.25, "30.25"},
        {-80.0, "-80"},
        {0.1, "0.1"},
        {100.0000001, "100."},
        {-2147483648.0, "-2147483648"},
        {3e9, "3000000000."},
        {-0.0, "0"},
    };
    for (const Case& c : cases) {
        char buf[64];
        ini_format_number(c.v, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text) << c.v;
    }
    // Too long for 19 characters of "%f": written so that it reads back unchanged.
    for (double v : {1e20, -1.5e300, 123456789012.5}) {
        char buf[64];
        ini_format_number(v, buf, sizeof buf);
        // Compares the numbers and not the text, because what counts here is that the reader gets
        // exactly the same double back.
        EXPECT_EQ(ini_number(buf), v) << buf;
    }
}

TEST(SettingsWrite, ValueLayoutsAreTheInverseOfTheParsers)
{
    // The formatters take their values from g_settings, which other tests change, so the defaults
    // are set first to make the expected texts fixed.
    ini_set_defaults();
    char buf[256];
    ini_format_initial_size(buf, sizeof buf);
    EXPECT_STREQ(buf, "(0,0,0,100,100,30)");
    ini_format_initial_size2(buf, sizeof buf);
    EXPECT_STREQ(buf, "(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)");
    ini_format_cylinder(buf, sizeof buf);
    EXPECT_STREQ(buf, "X(-80,0,0,80,100,40)");

    g_settings.box_max[2] = 30.25;
    ini_format_initial_size(buf, sizeof buf);
    EXPECT_STREQ(buf, "(0,0,0,100,100,30.25)");

    // Uses words and numbers that all differ from the defaults, so a field that parser or
    // formatter skipped would show its old value.
    ini_parse_initial_size2("(RIGHT,10.5,1,2,CENTER,20,3,4,TOP,30,5,6)");
    ini_format_initial_size2(buf, sizeof buf);
    EXPECT_STREQ(buf, "(RIGHT,10.5,1,2,CENTER,20,3,4,TOP,30,5,6)");
    ini_parse_xyz("Z(1,2,3,4,5,6.75)");
    ini_format_cylinder(buf, sizeof buf);
    EXPECT_STREQ(buf, "Z(1,2,3,4,5,6.75)");

    // Eight bytes hold seven characters and the terminating zero, which is exactly "(RIGHT,".
    char small[8];
    ini_format_initial_size2(small, sizeof small);  // cut, never overrun
    EXPECT_STREQ(small, "(RIGHT,");
}

TEST_F(SettingsTest, WriteBackKeepsEverythingElse)
{
    // CR LF line ends, comments and a [Table] section are included because the rewrite has to
    // leave them as they were.
    const std::string original =
        "; my settings\r\n"
        "[Table]\r\n"
        "TOOL_TABLE=mine.ttl\r\n"
        "[Define]\r\n"
        "; keep this comment\r\n"
        "PITCH(WORK)=0.5\r\n"
        "WORK COLOR=(1,2,3)00\r\n"
        "WORK ALPHA=0.3\r\n"
        "TOOL-TOP COLOR MODE=SPECIFIED\r\n"
        "[Save]\r\n"
        "X=5\r\n"
        "[DMEdata]\r\n"
        "CYLINDER=Y(1,2,3,4,5,6)\r\n";
    read_ini(original);
    g_colors.pen[0] = color_rgb(200, 100, 50);
    g_colors.pen[7] = 0xFFFFFF;
    g_alpha_settings.work = 0.55f;
    g_settings.tool_top_color_mode = 0;
    g_settings.box_max[0] = 12.5;
    g_settings.box_max[1] = 7.0;
    g_settings.box_max[2] = 30.25;
    // Left -1280, top 20, right 520 and bottom 720 on two screens. The writer stores a size and
    // not the far corner: 520 + 1280 = 1800 wide and 720 - 20 = 700 high. The negative left edge
    // must survive as well.
    const WindowPlacement win = {0, 1, -1280, 20, 520, 720, 2};
    ini_write_settings(&win);

    const std::string text = get("velmor.ini");
    EXPECT_TRUE(contains(text, "; my settings\r\n[Table]\r\nTOOL_TABLE=mine.ttl\r\n"));
    EXPECT_TRUE(contains(text, "; keep this comment\r\nPITCH(WORK)=0.5\r\n"));
    EXPECT_TRUE(contains(text, "WORK COLOR=(200,100,50)\r\n"));  // switches are not written
    // Alphas are written with one decimal, so 0.55 becomes 0.6 and is 0.6 when read back, not
    // 0.55.
    EXPECT_TRUE(contains(text, "WORK ALPHA=0.6\r\n"));
    EXPECT_TRUE(contains(text, "TOOL-TOP COLOR MODE=PEN COLOR\r\n"));
    EXPECT_TRUE(contains(text, "X=-1280\r\n"));
    EXPECT_TRUE(contains(text, "INITIAL SIZE=(0,0,0,12.5,7,30.25)"));
    EXPECT_TRUE(contains(text, "CYLINDER=Y(1,2,3,4,5,6)\r\n"));
    EXPECT_FALSE(contains(text, "BASE ALPHA"));
    EXPECT_EQ(g_settings.window_wide, 1800);
    EXPECT_EQ(g_settings.window_height, 700);

    // Feeds the written text to the reader. WORK COLOR had 00 behind it at first; the new line has
    // no switches, so the pen is shown again.
    read_ini(text);
    EXPECT_EQ(g_colors.pen[0], color_rgb(200, 100, 50));
    EXPECT_EQ(g_colors.pen_shown[0], 1);  // read back with both switches on
    EXPECT_EQ(g_colors.pen[7], 0xFFFFFFu);
    EXPECT_EQ(g_alpha_settings.work, 0.6f);
    EXPECT_EQ(g_settings.tool_top_color_mode, 0);
    EXPECT_EQ(g_settings.box_max[0], 12.5);
    EXPECT_EQ(g_settings.box_max[2], 30.25);
    EXPECT_EQ(g_settings.cylinder_axis, 1);
    EXPECT_EQ(g_settings.window_x, -1280);
    EXPECT_EQ(g_settings.window_y, 20);
    EXPECT_EQ(g_settings.window_screens, 2);
    EXPECT_EQ(g_work_pitch, 0.5);
    EXPECT_EQ(std::string(g_ttl_path).substr(std::string(g_ttl_path).size() - 8), "mine.ttl");
}

TEST_F(SettingsTest, SaveSwitchesDecideWhatIsWritten)
{
    // With every group switched off, no [Define] section is made and the old X stays, but the
    // VIEW_ keys and the work sizes are still written.
    read_ini("[Save]\nDISPLAY=0\nWORK COLOR=0\nTOOL COLOR=0\nMACHINE COLOR=0\nLINE COLOR=0\n"
             "BACKGROUND=0\nX=5\n");
    g_cmd_menu_shown = 1;
    const WindowPlacement win = {0, 1, 0, 0, 100, 100, 1};
    ini_write_settings(&win);
    const std::string text = get("velmor.ini");
    EXPECT_FALSE(contains(text, "[Define]"));
    EXPECT_TRUE(contains(text, "X=5\n"));
    EXPECT_FALSE(contains(text, "SHOW"));
    EXPECT_TRUE(contains(text, "VIEW_P=1"));
    EXPECT_TRUE(contains(text, "VIEW_T=0"));
    EXPECT_TRUE(contains(text, "INITIAL SIZE2=(LEFT,100,0,0,FRONT,200,0,0,BOTTOM,50,0,0)"));
    g_cmd_menu_shown = 0;

    // Lines only: the path keys and their mode, nothing of the other groups.
    read_ini("[Save]\nDISPLAY=1\nWORK COLOR=0\nTOOL COLOR=0\nMACHINE COLOR=0\nLINE COLOR=2\n"
             "BACKGROUND=0\nSHOW=3\n");
    // The second field is 2 here and 1 in the placement above. SHOW must stay 3, and WIDE, which
    // the file did not have, must not be added.
    const WindowPlacement minimised = {1, 2, 0, 0, 100, 100, 1};
    ini_write_settings(&minimised);
    const std::string lines = get("velmor.ini");
    EXPECT_TRUE(contains(lines, "TOP-PATH COLOR MODE=SPECIFIED"));
    EXPECT_TRUE(contains(lines, "TOP-PATH2 COLOR=(255,128,0)"));
    EXPECT_TRUE(contains(lines, "SHOW=3"));  // minimised: the placement keeps its old values
    EXPECT_FALSE(contains(lines, "WIDE"));
    EXPECT_FALSE(contains(lines, "PEN1 COLOR"));
    EXPECT_FALSE(contains(lines, "ALPHA"));
}

TEST_F(SettingsTest, EveryGroupWrittenReadsBackTheSame)
{
    read_ini("");
    g_colors.penki = color_rgb(1, 2, 3);
    g_colors.base = color_rgb(4, 5, 6);
    g_colors.arbor = color_rgb(7, 8, 9);
    g_colors.table2 = color_rgb(10, 11, 12);
    g_colors.construction = color_rgb(13, 14, 15);
    g_colors.background = color_rgb(16, 17, 18);
    g_colors.pen[15] = color_rgb(19, 20, 21);
    g_alpha_settings.machine = 1.0f;
    // Taken before the write, as the reference for what the file has to bring back.
    const ColorSet written = g_colors;
    // Without a window placement the colours and alphas are still written.
    ini_write_settings(nullptr);
    read_ini(get("velmor.ini"));
    // Compares the whole set, so the pens' switches and every colour not changed above have to
    // come back too.
    EXPECT_EQ(std::memcmp(&g_colors, &written, sizeof written), 0);
    EXPECT_EQ(g_alpha_settings.machine, 1.0f);
    EXPECT_EQ(g_alpha_settings.base, 0.5f);
}
