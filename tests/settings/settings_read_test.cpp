/*
 * Checks what the settings reader and its value parsers leave in the global settings, from a run
 * without a file to files with broken lines. Most tests write a small velmor.ini into the
 * fixture's folder, read it and compare globals; the parser tests call the parsers directly after
 * ini_set_defaults(). Values the command line may set live in the same globals as the results, so
 * their state before a read decides the outcome. Tables cover accepted words, clamped or replaced
 * numbers, and the fallbacks for text that cannot be used.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "defs/colors.h"
#include "defs/define.h"
#include "defs/ini_values.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/panel_cells.h"
#include "defs/refusal.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/util.h"
#include "nc/nc_state.h"
#include "settings_fixture.h"
#include "view/view_nav.h"

TEST_F(SettingsTest, NoSettingsFileGivesEveryDefault)
{
    // A name that no folder is expected to hold, so the values below come from the defaults alone.
    std::strcpy(g_cmd_ini_name, "velmor_missing.ini");
    ini_read_settings();

    EXPECT_EQ(std::string(g_start_dir), dir_.string() + "/");
    // With no file found, the path still names the program folder's place for it.
    EXPECT_EQ(std::string(g_ini_path), std::string(g_prog_dir) + "velmor_missing.ini");
    EXPECT_STREQ(g_dir_ttl, g_start_dir);
    EXPECT_STREQ(g_dir_zev, g_start_dir);
    EXPECT_STREQ(g_dir_log, "");
    // Found neither in its folder nor here: the program folder, untested.
    EXPECT_EQ(std::string(g_ttl_path), std::string(g_prog_dir) + "atc.ttl");
    EXPECT_EQ(std::string(g_ctl_path), std::string(g_prog_dir) + "hanuc.ctl");
    EXPECT_EQ(std::string(g_mtl_path), std::string(g_prog_dir) + "oguma.mtl");

    EXPECT_EQ(g_work_pitch, 1.0);
    EXPECT_EQ(g_move_pitch, 1.0);
    EXPECT_EQ(g_settings.work_pitch_auto, 0);
    EXPECT_EQ(g_undo_count, 2);
    ASSERT_NE(g_undo_redraw_marks, nullptr);
    EXPECT_EQ(g_max_tool, 200);
    // The highest tool number is included in the valid range: 200 passes and 201 does not.
    EXPECT_TRUE(tool_number_valid(200));
    EXPECT_FALSE(tool_number_valid(201));
    EXPECT_EQ(g_tool_base_point, 0);
    EXPECT_EQ(g_tool_base_point_given, 0);
    EXPECT_EQ(g_check_switches.interference, 1);
    EXPECT_EQ(g_check_switches.rapid_feed_threshold, 999999999.0);
    EXPECT_EQ(g_any_check_on, 0);
    EXPECT_EQ(g_alpha_settings.work, 0.5f);
    EXPECT_EQ(g_colors.pen[0], 0xFF7F7Fu);   // (127,127,255)
    EXPECT_EQ(g_colors.pen[15], 0x3F007Fu);  // (127,0,63)
    EXPECT_EQ(g_colors.pen_shown[3], 1);
    EXPECT_EQ(g_colors.background, 0u);
    EXPECT_EQ(g_view_azimuth, 315.0);
    EXPECT_EQ(g_view_tilt, 45.0);
    EXPECT_EQ(g_view_perspective, 1);
    const double control[5] = {0, 0, 200, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g_prog_pos[i], control[i]);
    EXPECT_EQ(g_settings.light_angles[0], 0.0);
    EXPECT_EQ(g_settings.light_angles[1], 0.0);
    EXPECT_EQ(g_settings.box_max[2], 30.0);
    EXPECT_EQ(g_settings.size2_values[1][0], 200.0);
    EXPECT_EQ(g_settings.cylinder[0], -80.0);
    // The default depends on the machine the test runs on, so only the lower bound can be checked.
    EXPECT_EQ(g_settings.thread_count >= 1, true);
    EXPECT_EQ(g_settings.stop_key, 17);
    EXPECT_EQ(g_settings.abort_key, 27);
    EXPECT_EQ(g_settings.window_x, -1);
    EXPECT_STREQ(g_editor_paths.program, "notepad");
    EXPECT_STREQ(g_editor_paths.ttl_editor, "notepad");
    EXPECT_STREQ(g_editor_paths.self_option, "-X2 %1");
    EXPECT_STREQ(g_settings.verify_suffix, "txt");
}

TEST_F(SettingsTest, PanelCellsFollowTheAxisRows)
{
    ini_read_settings();
    // Five axis rows: A = 37 + 75 = 112, y0 = 180, z0 = 378; 77 cells by the panel's numbers
    // (6-11 the stop-mode cells, 17 + i the jog "+" of axis i, 32 + i its position).
    struct Cell { int index; PanelCell rect; };
    // The rows are 15 high, so a cell can be worked out from its number: 36 is the position of
    // axis 4, its top is 37 + 4 * 15 = 97 and its bottom 112, where the next block starts. Cells
    // 37 and 50 share the row at y0, and 63 opens the block at z0.
    const Cell cells[] = {
        {0, {140, 0, 220, 15}},   {5, {5, 22, 135, 37}},    {17, {5, 37, 20, 52}},
        {36, {65, 97, 135, 112}}, {12, {5, 112, 70, 127}},  {15, {71, 127, 103, 142}},
        {6, {5, 147, 48, 162}},   {10, {55, 162, 95, 177}}, {11, {95, 162, 135, 177}},
        {37, {5, 180, 135, 195}}, {50, {0, 180, 135, 195}}, {38, {5, 195, 65, 210}},
        {62, {65, 360, 135, 375}}, {63, {5, 378, 65, 393}}, {76, {65, 468, 135, 483}},
    };
    for (const Cell& c : cells) {
        const PanelCell& p = g_panel_cells[c.index];
        EXPECT_EQ(p.left, c.rect.left) << c.index;
        EXPECT_EQ(p.top, c.rect.top) << c.index;
        EXPECT_EQ(p.right, c.rect.right) << c.index;
        EXPECT_EQ(p.bottom, c.rect.bottom) << c.index;
    }
}

TEST_F(SettingsTest, DefinitionFilesResolveFolderThenCurrentThenGiven)
{
    // Empty files are enough, because the search only has to find them.
    put("defs/tools.ttl", "");
    put("here.ctl", "");
    put("sub/mach.mtl", "");
    read_ini("[Table]\nTarget_TTLdir=" + at("defs") + "\nTOOL_TABLE=tools.ttl\n"
             "Target_CTLdir=" + at("defs") + "\nCONTROLLER_TABLE=here.ctl\n"
             "MACHINE_TABLE=sub\\mach.mtl\n");
    // Each name takes another step of the search. tools.ttl lies in its given folder; here.ctl is
    // not in defs and is found in the current folder; the machine table has no folder key, and its
    // backslash is turned into a slash.
    EXPECT_EQ(std::string(g_ttl_path), at("defs/tools.ttl"));
    EXPECT_EQ(std::string(g_ctl_path), at("here.ctl"));
    EXPECT_EQ(std::string(g_mtl_path), at("sub/mach.mtl"));
}

TEST_F(SettingsTest, CommandLineNamesTakeThePlaceOfTheKeys)
{
    put("cmd.ttl", "");
    // Values that are already set when the reading starts count as given on the command line. The
    // start position has no such empty state, since 0 is a usable coordinate, so g_cmd_start_given
    // marks it.
    std::strcpy(g_ttl_path, "cmd.ttl");
    g_work_pitch = 0.25;
    g_move_pitch = 0.5;
    g_cmd_start_given = 1;
    g_prog_pos[2] = 77.0;
    put("velmor.ini", "[Table]\nTOOL_TABLE=other.ttl\n[Define]\nPITCH(WORK)=3\n"
                      "PITCH(MOVE)=4\nCONTROL POINT=(1,2,3,4,5)\n");
    // Calls the reader directly because read_ini() sets both pitches to 0 first, which would wipe
    // out the values under test.
    ini_read_settings();
    EXPECT_EQ(std::string(g_ttl_path), at("cmd.ttl"));
    EXPECT_EQ(g_work_pitch, 0.25);
    EXPECT_EQ(g_move_pitch, 0.5);
    EXPECT_EQ(g_prog_pos[2], 77.0);
}

TEST_F(SettingsTest, SettingsFileNamedWithAFolderIsUsedAsGiven)
{
    put("cfg/my.ini", "[Define]\nSKIP BLOCK=9\n");
    // A name with a folder in it is taken as it stands; the plain name further down is looked up
    // in the current folder.
    std::strcpy(g_cmd_ini_name, at("cfg/my.ini").c_str());
    ini_read_settings();
    EXPECT_EQ(std::string(g_ini_path), at("cfg/my.ini"));
    EXPECT_EQ(g_settings.skip_block, 9);

    put("velmor.ini", "[Define]\nSKIP BLOCK=4\n");
    std::strcpy(g_cmd_ini_name, "velmor.ini");
    ini_read_settings();
    EXPECT_EQ(std::string(g_ini_path), at("velmor.ini"));
    EXPECT_EQ(g_settings.skip_block, 4);
}

// Value words: compared over the word's own length, case-insensitively, first match wins.
TEST_F(SettingsTest, ValueWordsMatchByTheirOwnLength)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        // A function and not a value, because the setting must be fetched after the file of its
        // row has been read.
        std::function<int()> get;
        int expected;
    };
    // The text is compared over the length of the known word: "YESTERDAY" begins with YES and
    // counts as YES, while "of" is shorter than OFF, does not match and leaves the default 1.
    // Numbers stop at the first character that does not fit, so "12abc" is 12.
    const std::vector<Case> cases = {
        {"DMEdata", "STL SELECT", "off", [] { return g_settings.stl_select; }, 0},
        {"DMEdata", "STL SELECT", "of", [] { return g_settings.stl_select; }, 1},
        {"DMEdata", "ZEV SELECT", "ONE", [] { return g_settings.zev_select; }, 1},
        {"DMEdata", "STL AXIS", "-y", [] { return g_settings.stl_axis; }, -2},
        {"DMEdata", "STL AXIS", "Z", [] { return g_settings.stl_axis; }, 0},
        {"Optimize", "OPT-AIRCUT", "FAST", [] { return g_settings.opt_aircut; }, 3},
        {"Optimize", "OPT-AIRCUT", "maxoptf", [] { return g_settings.opt_aircut; }, 2},
        {"Optimize", "CUT-DATA", "TEXT", [] { return g_settings.cut_data; }, 2},
        {"Optimize", "CUT-DATA", "BINARY", [] { return g_settings.cut_data; }, 3},
        {"Optimize", "OPT-NC", "", [] { return g_settings.opt_nc; }, 2},
        {"OUTPUTdata", "NAMING MODE(LENGTH)", "auto", [] { return g_settings.naming_mode_length; }, 2},
        {"OUTPUTdata", "NAMING MODE(VERIFY)", "NO", [] { return g_settings.naming_mode_verify; }, 1},
        {"ExecEditor", "SELECT OPEN", "YESTERDAY", [] { return g_settings.select_open; }, 1},
        {"Mouse", "MOVE SWITCH", "RBUTTONDOWN", [] { return g_settings.move_switch; }, 1},
        {"Mouse", "MOVE SWITCH", "MIDDLE", [] { return g_settings.move_switch; }, 0},
        {"Define", "INTERFERENCE", "ARBOR", [] { return g_check_switches.interference; }, 0},
        {"Define", "INTERFERENCE", "stop", [] { return g_check_switches.interference; }, 2},
        {"Define", "INTERFERENCE", "maybe", [] { return g_check_switches.interference; }, 1},
        {"Define", "ARBOR CHECK", "CUT", [] { return g_check_switches.arbor_check_mode; }, 2},
        {"Define", "HEIGHT CHECK", "YES", [] { return g_check_switches.cut_length_mode; }, 2},
        {"Define", "TOOL-VICE CHECK", "STOP", [] { return g_check_switches.pair[PAIR_TOOL_VICE]; }, 2},
        {"Define", "HEAD-BASIC CHECK", "ON", [] { return g_check_switches.pair[PAIR_HEAD_BASIC]; }, 1},
        {"Define", "BASIC AXIS", "OFF", [] { return g_settings.basic_axis; }, 0},
        {"Define", "TOOL DISPLAY", "pers", [] { return g_settings.tool_display; }, 2},
        {"Define", "TOP-PATH COLOR MODE", "PEN COLOR", [] { return g_settings.top_path_color_mode; }, 0},
        {"Define", "OPENGL BUFFER", "NOT SPECIFIED", [] { return g_settings.opengl_buffer; }, 1},
        {"Define", "VOLUME UNIT", "mm3", [] { return g_settings.volume_unit; }, 0},
        {"Define", "VOLUME UNIT", "M3", [] { return g_settings.volume_unit; }, 1},
        {"Define", "STOP KEY", "space", [] { return g_settings.stop_key; }, 32},
        {"Define", "ESCAPE KEY", "BREAK", [] { return g_settings.abort_key; }, 3},
        {"Define", "TOOL BASE POINT", "F-CENTER", [] { return g_tool_base_point; }, 2},
        {"Define", "TOOL BASE POINT", "ARBOR-TOP", [] { return g_tool_base_point; }, 5},
        {"Define", "NEW CONTROL POINT", "SPECIFY", [] { return g_settings.new_control_point; }, 2},
        {"Define", "DIFFERENCE KEEP SAME COLOR", "YES", [] { return g_settings.difference_recolor; }, 0},
        {"Define", "PERSPECTIVE", "OFF", [] { return g_view_perspective; }, 0},
        {"Define", "SKIP VIEW", "12abc", [] { return g_settings.skip_view; }, 12},
        {"Save", "X", "-1200", [] { return g_settings.window_x; }, -1200},
        {"Save", "VIEW_T", "1", [] { return g_tool_pane_shown; }, 1},
    };
    for (const Case& c : cases) {
        // Each row writes a file with this one key. The reader starts from the defaults again, so
        // "of" gives 1 although the row before left 0.
        read_ini(std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
        EXPECT_EQ(c.get(), c.expected) << c.key << "=" << c.value;
    }
}

TEST_F(SettingsTest, ToolBasePointMarksWhetherItWasGiven)
{
    // BOTTOM and the default are both 0, so only the second flag tells whether the file chose it.
    // An unknown word such as TIP counts as not given.
    read_ini("[Define]\nTOOL BASE POINT=BOTTOM\n");
    EXPECT_EQ(g_tool_base_point, 0);
    EXPECT_EQ(g_tool_base_point_given, 1);
    read_ini("[Define]\nTOOL BASE POINT=TIP\n");
    EXPECT_EQ(g_tool_base_point, 0);
    EXPECT_EQ(g_tool_base_point_given, 0);
}

TEST(SettingsParsers, CylinderAndInitialSizes)
{
    // These tests have no fixture and the parsers overwrite only what they read, so the defaults
    // have to be set first.
    ini_set_defaults();
    ini_parse_xyz("Y(1,2,3,4,5,6)");
    // The axis letter is stored as a number: X is 0, Y is 1 and Z is 2.
    EXPECT_EQ(g_settings.cylinder_axis, 1);
    const double cyl[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g_settings.cylinder[i], cyl[i]);
    ini_parse_xyz("y(9,9,9,9,9,9)");  // no upper-case axis letter: nothing changes
    EXPECT_EQ(g_settings.cylinder_axis, 1);
    EXPECT_EQ(g_settings.cylinder[0], 1.0);

    ini_parse_initial_size2("(RIGHT,10,1,2,CENTER,20,3,4,TOP,30,5,6)");
    // The word of each axis becomes a side: RIGHT, BACK and TOP are 1, CENTER is 0, and LEFT,
    // FRONT and BOTTOM are -1.
    const int words[3] = {1, 0, 1};
    const double nums[3][3] = {{10, 1, 2}, {20, 3, 4}, {30, 5, 6}};
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(g_settings.size2_align[a], words[a]) << a;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(g_settings.size2_values[a][k], nums[a][k]);
    }

    // The first three numbers fill box_min and the last three box_max.
    ini_parse_six_numbers("(-1.5,2,3,40,50,60.25)");
    EXPECT_EQ(g_settings.box_min[0], -1.5);
    EXPECT_EQ(g_settings.box_max[2], 60.25);
}

// Values a user may break by hand: the parsers stop at the first missing delimiter and
// keep what they have not read.
TEST(SettingsParsers, IncompleteValuesKeepWhatIsNotRead)
{
    ini_set_defaults();
    // The values run one after another on the same settings, so the result is what they leave
    // together. Without a "(" nothing is read, which is why "1,2,3" has no effect.
    for (const char* v : {"", "1,2,3", "(", "(5", "(5,6"}) ini_parse_six_numbers(v);
    EXPECT_EQ(g_settings.box_min[0], 5.0);  // "(5,6": two numbers read, the rest kept
    EXPECT_EQ(g_settings.box_min[1], 6.0);
    EXPECT_EQ(g_settings.box_min[2], 0.0);
    EXPECT_EQ(g_settings.box_max[0], 100.0);
    EXPECT_EQ(g_settings.box_max[2], 30.0);

    ini_set_defaults();
    // The letter takes effect even when no numbers follow. The axis ends at 0 from the last value,
    // "X 1,2,3", whose numbers are skipped for want of a "(", while the 7 of the earlier "Y(7,"
    // stays.
    for (const char* v : {"X", "Z(", "Y(7,", "X 1,2,3"}) ini_parse_xyz(v);
    EXPECT_EQ(g_settings.cylinder_axis, 0);
    EXPECT_EQ(g_settings.cylinder[0], 7.0);   // from "Y(7,": 7, then nothing more
    EXPECT_EQ(g_settings.cylinder[3], 80.0);
    EXPECT_EQ(g_settings.cylinder[5], 40.0);

    ini_set_defaults();
    // The last value decides most of this: LEFT gives -1 with 1, 2 and 3, BACK gives 1 with 4, and
    // the text ends there. The other two numbers of the second axis and the whole third axis
    // therefore keep their defaults.
    for (const char* v : {"", "(RIGHT", "(RIGHT,10,1", "(LEFT,1,2,3,", "(LEFT,1,2,3,BACK,4"})
        ini_parse_initial_size2(v);
    EXPECT_EQ(g_settings.size2_align[0], -1);
    EXPECT_EQ(g_settings.size2_values[0][0], 1.0);
    EXPECT_EQ(g_settings.size2_align[1], 1);
    EXPECT_EQ(g_settings.size2_values[1][0], 4.0);
    EXPECT_EQ(g_settings.size2_values[1][1], 0.0);
    EXPECT_EQ(g_settings.size2_align[2], -1);
    EXPECT_EQ(g_settings.size2_values[2][0], 50.0);
}

// Each number is taken right behind its own "(" or ",": an empty or wordy field reads 0 in
// its place, and the numbers behind it stay where the user wrote them.
TEST(SettingsParsers, EmptyFieldsReadZeroInTheirPlace)
{
    ini_set_defaults();
    // The third field is empty and reads 0. If empty fields were skipped, the first 100 would move
    // into box_min[2] and every later number would be one place off.
    ini_parse_six_numbers("(0,0,,100,100,30)");
    const double box[6] = {0, 0, 0, 100, 100, 30};
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(g_settings.box_min[a], box[a]) << a;
        EXPECT_EQ(g_settings.box_max[a], box[3 + a]) << a;
    }

    // Covers the number forms a user may type: a leading blank, a word that reads 0, a plus sign
    // and an exponent, with 5e1 giving 50.
    ini_parse_xyz("Z( 1,x,-3,+4,5e1,6)");
    EXPECT_EQ(g_settings.cylinder_axis, 2);
    const double cyl[6] = {1, 0, -3, 4, 50, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g_settings.cylinder[i], cyl[i]) << i;

    // Empty fields also keep their place between the words: behind CENTER two are empty, so 9 is
    // the third number of the last axis.
    ini_parse_initial_size2("(LEFT,,5,6,BACK,1,,3,CENTER,,,9)");
    const int words[3] = {-1, 1, 0};
    const double nums[3][3] = {{0, 5, 6}, {1, 0, 3}, {0, 0, 9}};
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(g_settings.size2_align[a], words[a]) << a;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(g_settings.size2_values[a][k], nums[a][k]) << a;
    }
}

// The name becomes the basic model the difference painting reads, as -K would make it.
TEST_F(SettingsTest, BasicModelNameIsResolvedWithTheWorkFolder)
{
    put("works/base.zev", "");
    // The name is given without a folder and is found through Target_DMEdir, not in the current
    // folder.
    read_ini("[DMEdata]\nTarget_DMEdir=" + at("works") + "\nBASIC ZEV=base.zev\n");
    EXPECT_EQ(g_settings.basic_model_on, 1);
    EXPECT_EQ(std::string(g_basic_model_path), at("works/base.zev"));
    EXPECT_STREQ(g_settings.work_file_dir, g_dir_zev);
    // A fresh start without either key: none.
    g_basic_model_path[0] = '\0';
    // The path had to be emptied first: read_ini() does not clear it, and the old result would
    // pass for a name from the command line.
    read_ini("[DMEdata]\n");
    EXPECT_EQ(g_settings.basic_model_on, 0);
    EXPECT_STREQ(g_basic_model_path, "");
}

// "BASIC MODEL" comes before "BASIC ZEV"; a name the command line gave stands, and neither key
// is read then.
TEST_F(SettingsTest, BasicModelKeysGiveWayToTheCommandLine)
{
    put("works/a.stl", "");
    put("works/b.zev", "");
    struct Case {
        const char* given;
        const char* keys;
        std::string want;
    } const cases[] = {
        {"", "BASIC MODEL=a.stl\nBASIC ZEV=b.zev\n", at("works/a.stl")},
        {"", "BASIC MODEL=\nBASIC ZEV=b.zev\n", at("works/b.zev")},
        {"mine.stl", "BASIC MODEL=a.stl\n", "mine.stl"},
    };
    for (const Case& c : cases) {
        // Set before every read, because the path the previous row resolved would otherwise count
        // as given and hide the keys.
        std::strcpy(g_basic_model_path, c.given);
        read_ini("[DMEdata]\nTarget_DMEdir=" + at("works") + "\n" + c.keys);
        EXPECT_EQ(std::string(g_basic_model_path), c.want) << c.keys;
        EXPECT_EQ(g_settings.basic_model_on, 1) << c.keys;
    }
    // Leaves no model name behind for tests that run without this fixture.
    g_basic_model_path[0] = '\0';
}

TEST_F(SettingsTest, LightVectorGivesTheTwoAngles)
{
    read_ini("[Define]\nLIGHT VECTOR=(0,-1,1)\n");
    // The first angle is the direction in the XY plane, counted from 0 to 360: (0,-1) is 270, not
    // -90. The second is the tilt away from Z, 45 degrees for equal parts down Y and up Z. The
    // vector itself is scaled to length 1, so its Y becomes -sqrt(0.5).
    EXPECT_NEAR(g_settings.light_angles[0], 270.0, 1e-12);
    EXPECT_NEAR(g_settings.light_angles[1], 45.0, 1e-12);
    EXPECT_NEAR(g_settings.light_vector[1], -std::sqrt(0.5), 1e-15);

    // A zero vector cannot be scaled to length 1, so define_light_angles() replaces it in place
    // with (0,0,1); this is why v is checked as well as the angles.
    double v[3] = {0, 0, 0}, a[2];
    define_light_angles(v, a);  // no direction: the light stays along Z
    EXPECT_EQ(v[2], 1.0);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_EQ(a[1], 0.0);
    double w[3] = {-2, 0, 2};
    define_light_angles(w, a);
    EXPECT_EQ(a[0], 180.0);
    EXPECT_NEAR(a[1], 45.0, 1e-12);
}

TEST_F(SettingsTest, ViewAnglesRefreshTheirSineAndCosine)
{
    read_ini("[Define]\nANGLE-A=90\nANGLE-B=180\n");
    EXPECT_EQ(g_view_azimuth, 90.0);
    // Compared exactly on purpose: the cosine of 90 degrees worked out in radians is a tiny number
    // and not 0, so quarter turns must come out as clean 0, 1 and -1.
    EXPECT_EQ(g_view_azimuth_sin, 1.0);
    EXPECT_EQ(g_view_azimuth_cos, 0.0);
    EXPECT_EQ(g_view_tilt_sin, 0.0);
    EXPECT_EQ(g_view_tilt_cos, -1.0);
    // ANGLE-B is missing this time, so the tilt goes back to its default, and its sine has to
    // follow rather than stay at that of 180.
    read_ini("[Define]\nANGLE-A=30\n");
    EXPECT_NEAR(g_view_azimuth_sin, 0.5, 1e-15);
    EXPECT_NEAR(g_view_tilt_sin, std::sqrt(0.5), 1e-15);  // the default 45
}

TEST_F(SettingsTest, AlphasClampAndPersFollowsThem)
{
    struct Case { const char* alpha; float value; int work_display; };
    // PERS is display 2 and holds only for an alpha between 0 and 1. An alpha of 1 turns it into
    // plain ON, 1, and an alpha of 0 into OFF, 0. The clamp comes first: 1.7 becomes 1.0 and then
    // gives 1.
    const Case cases[] = {{"1.7", 1.0f, 1}, {"-0.2", 0.0f, 0}, {"0.5", 0.5f, 2}, {"1.0", 1.0f, 1}};
    for (const Case& c : cases) {
        read_ini(std::string("[Define]\nWORK DISPLAY=PERS\nBASE DISPLAY=PERS\nWORK ALPHA=") +
                 c.alpha + "\nBASE ALPHA=" + c.alpha + "\n");
        EXPECT_EQ(g_alpha_settings.work, c.value) << c.alpha;
        EXPECT_EQ(g_settings.work_display, c.work_display) << c.alpha;
        EXPECT_EQ(g_settings.base_display, c.work_display) << c.alpha;
    }
    // Without PERS the word alone decides, and the alpha does not change it.
    read_ini("[Define]\nWORK DISPLAY=OFF\nBASE DISPLAY=ON\n");
    EXPECT_EQ(g_settings.work_display, 0);
    EXPECT_EQ(g_settings.base_display, 1);
}

TEST_F(SettingsTest, PitchesAutoAndFallbacks)
{
    struct Case {
        const char* work;
        const char* move;
        int work_auto;
        int count;
        double work_pitch;
        double move_pitch;
    };
    // AUTO for the work pitch may be followed by a count, 20000 when it is missing or cannot be
    // used. AUTO for the move pitch may be followed by a factor on the work pitch: with 0.5 and
    // "AUTO 3" the move pitch is 1.5. An overflowing number such as 1e999 is refused like zero, a
    // negative one or a word.
    const Case cases[] = {
        {"AUTO", "1.0", 1, 20000, 1.0, 1.0},
        {"AUTO 5000", "AUTO", 1, 5000, 1.0, 1.0},
        {"0.5", "AUTO 3", 0, 0, 0.5, 1.5},
        {"0.5", "2.5", 0, 0, 0.5, 2.5},
        // Pitches that cannot step a move take the default.
        {"0", "-2", 0, 0, 1.0, 1.0},
        {"-0.5", "abc", 0, 0, 1.0, 1.0},
        {"1e999", "AUTO -2", 0, 0, 1.0, 1.0},
        {"AUTO -7", "0.25", 1, 20000, 1.0, 0.25},
    };
    for (const Case& c : cases) {
        read_ini(std::string("[Define]\nPITCH(WORK)=") + c.work + "\nPITCH(MOVE)=" + c.move + "\n");
        EXPECT_EQ(g_settings.work_pitch_auto, c.work_auto) << c.work;
        // The count has a meaning only in automatic mode; in the other rows the table's 0 is not
        // compared.
        if (c.work_auto) {
            EXPECT_EQ(g_settings.work_pitch_auto_count, c.count) << c.work;
        }
        EXPECT_EQ(g_work_pitch, c.work_pitch) << c.work;
        // The start value has to follow the pitch in use, so it is the replaced value and not the
        // text of the file.
        EXPECT_EQ(g_settings.work_pitch_start, c.work_pitch) << c.work;
        EXPECT_EQ(g_move_pitch, c.move_pitch) << c.work << " " << c.move;
    }
    // A smallest pitch of 0 would set no lower limit at all, so it is replaced with 0.01.
    read_ini("[Define]\nMINIMUM PITCH(WORK)=0\n");
    EXPECT_EQ(g_settings.min_work_pitch, 0.01);
}

TEST_F(SettingsTest, SizesTakeSafeValues)
{
    struct Case { const char* undo; int undo_count; const char* magazine; int max_tool; const char* threads; int thread_count; };
    // UNDO is limited to 0..19 and the count is one more: 4 gives 5, -3 gives 1, and both 20 and
    // 99999999999 give 20. MAX MAGAZINE is not clamped: outside 1..10000 it falls back to 200, so
    // 10001 gives 200 and not 10000. Threads never go below 1, and NO or OFF means one.
    const Case cases[] = {
        {"0", 1, "5", 5, "3", 3},
        {"4", 5, "0", 200, "0", 1},
        {"-3", 1, "-1", 200, "-4", 1},
        {"99999999999", 20, "2000000000", 200, "NO", 1},
        {"19", 20, "10000", 10000, "2", 2},
        {"20", 20, "10001", 200, "2", 2},
        {"x", 1, "abc", 200, "off", 1},
    };
    for (const Case& c : cases) {
        read_ini(std::string("[Define]\nUNDO=") + c.undo + "\nMAX MAGAZINE=" + c.magazine +
                 "\nMULTI THREAD=" + c.threads + "\n");
        EXPECT_EQ(g_undo_count, c.undo_count) << c.undo;
        EXPECT_EQ(g_max_tool, c.max_tool) << c.magazine;
        // The range check for tool numbers must use the new limit at once, so it is tried at the
        // limit and one above it.
        EXPECT_TRUE(tool_number_valid(c.max_tool));
        EXPECT_FALSE(tool_number_valid(c.max_tool + 1));
        EXPECT_EQ(g_settings.thread_count, c.thread_count) << c.threads;
    }
    // YES leaves the number of threads to the machine, so no exact value can be expected.
    read_ini("[Define]\nMULTI THREAD=YES\n");
    EXPECT_GE(g_settings.thread_count, 1);
}

TEST_F(SettingsTest, ReplacedValuesAreLogged)
{
    read_ini("[Define]\nUNDO=-3\nMAX MAGAZINE=0\nPITCH(WORK)=-1\n");
    const std::string log = get("velmor.log");
    // The log shows the text as the user wrote it and the value of the key that replaces it. For
    // UNDO that is 0, although g_undo_count then holds 1.
    EXPECT_NE(log.find("[Define] UNDO=-3 -> 0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[Define] MAX MAGAZINE=0 -> 200\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[Define] PITCH(WORK)=-1 -> 1.0\n"), std::string::npos) << log;
}

// A pitch the settings give and the program cannot use is said on stderr as well, as a warning:
// the job goes on with the pitch named.
TEST_F(SettingsTest, ReplacedPitchesAreSaid)
{
    // The expected caption is English, and the fixture does not reset the language, so it is
    // switched here and back at the end.
    g_english_ui = 1;
    const std::string caption = "The settings hold a pitch that cannot be used: another is used.: ";
    const struct {
        const char* lines;
        std::string said;  // after the settings file's path
    } cases[] = {
        {"PITCH(WORK)=nan\nPITCH(MOVE)=1\n", " [Define] PITCH(WORK)=nan -> 1.0"},
        {"PITCH(WORK)=inf\nPITCH(MOVE)=1\n", " [Define] PITCH(WORK)=inf -> 1.0"},
        {"PITCH(WORK)=-1\nPITCH(MOVE)=1\n", " [Define] PITCH(WORK)=-1 -> 1.0"},
        {"PITCH(WORK)=1e400\nPITCH(MOVE)=1\n", " [Define] PITCH(WORK)=1e400 -> 1.0"},
        {"PITCH(MOVE)=nan\n", " [Define] PITCH(MOVE)=nan -> 1.0"},
        {"PITCH(MOVE)=inf\n", " [Define] PITCH(MOVE)=inf -> 1.0"},
        {"PITCH(MOVE)=-1\n", " [Define] PITCH(MOVE)=-1 -> 1.0"},
        {"PITCH(MOVE)=AUTO -2\n", " [Define] PITCH(MOVE)=AUTO -2 -> AUTO 1.0"},
        {"PITCH(WORK)=AUTO -7\n", " [Define] PITCH(WORK)=AUTO -7 -> AUTO 20000"},
        {"MINIMUM PITCH(WORK)=0\n", " [Define] MINIMUM PITCH(WORK)=0 -> 0.01"},
        {"PITCH(WORK)=0.5\nPITCH(MOVE)=0.25\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        testing::internal::CaptureStderr();
        // Prints whatever is still waiting from earlier reads into a capture that is thrown away,
        // so that the second capture holds the messages of this row alone.
        refusal_say();
        testing::internal::GetCapturedStderr();
        // Counted before the read, so a refusal raised by the settings themselves would show as a
        // difference.
        const int refused = g_refusal_count.load();
        read_ini(std::string("[Define]\n") + c.lines);
        testing::internal::CaptureStderr();
        refusal_say();
        const std::string said = testing::internal::GetCapturedStderr();
        // The message is built from the caption, the path of the file that was read, and the row's
        // text, which starts with a blank to separate it from the path.
        EXPECT_EQ(said, c.said.empty() ? "" : caption + g_ini_path + c.said + "\n");
        // A warning: nothing ends the job.
        EXPECT_EQ(g_refusal_count.load(), refused);
    }
    g_english_ui = 0;
}

TEST_F(SettingsTest, CheckValuesWithNumbers)
{
    struct Case { const char* value; int type; double limit; };
    // B takes a limit behind it, with or without a blank and in either case of the letter. "B"
    // alone gives -0.1, but "B0" switches the check off, so a missing number and a zero are not
    // the same. An empty value is type 0 like A.
    const Case types[] = {{"B0.5", 1, 0.5}, {"B0", 0, 0.0}, {"B", 1, -0.1},
                          {"b 2", 1, 2.0}, {"C", 2, 0.0}, {"A", 0, 0.0}, {"", 0, 0.0}};
    for (const Case& c : types) {
        read_ini(std::string("[Define]\nHEIGHT CHECK TYPE=") + c.value + "\n");
        EXPECT_EQ(g_check_switches.height_check_type, c.type) << c.value;
        EXPECT_EQ(g_check_switches.height_check_limit, c.limit) << c.value;
    }

    struct Spindle { const char* value; int level; int given; double lo, hi; };
    // The limits count only as a pair: "YES 5000" has one number, so given stays 0 and both values
    // stay 0. With NO the numbers are not taken even when both are there. A comma directly behind
    // ON gives no pair either, while "ON 1,-.5" does.
    const Spindle spindles[] = {{"STOP 100,8000", 2, 1, 100, 8000}, {"YES 5000", 1, 0, 0, 0},
                                {"YES", 1, 0, 0, 0}, {"NO 1,2", 0, 0, 0, 0},
                                {"ON,-.5", 1, 0, 0, 0}, {"ON 1,-.5", 1, 1, 1, -0.5}};
    for (const Spindle& s : spindles) {
        read_ini(std::string("[Define]\nSPINDLE CHECK=") + s.value + "\n");
        EXPECT_EQ(g_check_switches.spindle_check, s.level) << s.value;
        EXPECT_EQ(g_check_switches.spindle_given, s.given) << s.value;
        EXPECT_EQ(g_check_switches.spindle_values[0], s.lo) << s.value;
        EXPECT_EQ(g_check_switches.spindle_values[1], s.hi) << s.value;
    }

    // NO for the rapid feed gives the same huge threshold as the default. A clearance key takes
    // either a word or a number: YES is mode 1, and a number is mode 2 with the value kept beside
    // it.
    read_ini("[Define]\nRAPID FEEDRATE=NO\nTOOL CLEARANCE=0.3\nARBOR CLEARANCE=YES\n");
    EXPECT_EQ(g_check_switches.rapid_feed_threshold, 999999999.0);
    EXPECT_EQ(g_check_switches.tool_clearance_mode, 2);
    EXPECT_EQ(g_check_switches.tool_clearance, 0.3);
    EXPECT_EQ(g_check_switches.arbor_clearance_mode, 1);
}

TEST_F(SettingsTest, DifferencePens)
{
    struct Case { const char* color; int on; int pen; const char* target; int target_on; int target_pen; };
    // Pens run from 1 to 15, and both PEN16 and PEN0 end at pen 1. PENKI means different things in
    // the two keys: as the colour it switches the pen off, and as the target it is on with pen 1.
    const Case cases[] = {
        {"PEN16", 1, 1, "PEN0", 1, 1},
        {"PEN7", 1, 7, "pen15", 1, 15},
        {"PENKI", 0, 0, "NO", 0, 0},
        {"penki", 0, 0, "PENKI", 1, 1},
    };
    for (const Case& c : cases) {
        read_ini(std::string("[Define]\nDIFFERENCE COLOR=") + c.color +
                 "\nDIFFERENCE TARGET=" + c.target + "\n");
        EXPECT_EQ(g_settings.difference_pen_on, c.on) << c.color;
        EXPECT_EQ(g_settings.difference_pen, c.pen) << c.color;
        EXPECT_EQ(g_settings.difference_target_on, c.target_on) << c.target;
        EXPECT_EQ(g_settings.difference_target_pen, c.target_pen) << c.target;
    }
    // Set before the read, which leaves a margin of 0.1 here although the file says 2. The
    // fixture's SetUp() clears the flag for its next test.
    g_auto_diff = 1;
    read_ini("[Define]\nDIFFERENCE AREA=MINUS\nDIFFERENCE MARGIN=2\n");
    EXPECT_EQ(g_settings.difference_area, 1);
    EXPECT_EQ(g_settings.difference_margin, 0.1);
}

TEST_F(SettingsTest, AnyCheckFlagFollowsTheStoppingLevels)
{
    struct Case { const char* line; int on; };
    // Only the stopping level of a check raises the flag. YES turns the check on but leaves the
    // flag at 0, and one STOP is enough, whichever check has it.
    const Case cases[] = {
        {"INTERFERENCE=STOP", 1}, {"INTERFERENCE=YES", 0}, {"ARBOR CHECK=STOP", 1},
        {"ARBOR CHECK=YES", 0},   {"HEIGHT CHECK=STOP", 1}, {"CHIP-W CHECK=STOP", 1},
        {"CHIP-W CHECK=YES", 0},  {"SPINDLE CHECK=STOP", 1}, {"HEAD1-TABLE1 CHECK=STOP", 1},
        {"HEAD1-TABLE1 CHECK=YES", 0},
    };
    for (const Case& c : cases) {
        read_ini(std::string("[Define]\n") + c.line + "\n");
        EXPECT_EQ(g_any_check_on, c.on) << c.line;
    }
    // Writing the level directly does not touch the flag, which is 0 after the last row, so
    // cfg_update_check_flag() has to be called after such a change.
    g_check_switches.pair[PAIR_ARBOR_BASIC] = 2;  // as the check dialog sets it
    cfg_update_check_flag();
    EXPECT_EQ(g_any_check_on, 1);
}

TEST_F(SettingsTest, ControlPointAndPoints)
{
    // The M in front of the bracket marks the point as a machine position and is not part of the
    // numbers. VIEW CENTER shows that the brackets may be left out, and "max" stands for a rate of
    // 9999.
    read_ini("[Define]\nCONTROL POINT=M(10,20,30,40,50)\nSPECIFIED POINT=(1,2)\n"
             "TARGET AREA=(1,2,3,4,5,6)\nVIEW CENTER=1,2,3\nTOOL DIALOG ZOOM RATE=max\n");
    EXPECT_EQ(g_settings.control_point_machine, 1);
    const double pos[5] = {10, 20, 30, 40, 50};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g_prog_pos[i], pos[i]);
    EXPECT_EQ(g_settings.specified_point[1], 2.0);
    EXPECT_EQ(g_settings.specified_point[2], 0.0);  // missing from the group: 0
    EXPECT_EQ(g_settings.target_area, 1);
    EXPECT_EQ(g_settings.target_box[5], 6.0);
    EXPECT_EQ(g_settings.view_center, 1);
    EXPECT_EQ(g_settings.view_center_point[2], 3.0);
    EXPECT_EQ(g_settings.tool_dialog_zoom_rate, 9999.0);
}

TEST_F(SettingsTest, OverlongPathsAreDroppedNotCut)
{
    // Longer than the path buffers take. A cut path could name some other file or folder, so the
    // result has to be empty; the table folder does not even fall back to the start folder.
    const std::string folder(300, 'a');
    read_ini("[Table]\nTarget_TTLdir=" + folder + "\nTOOL_TABLE=" + folder + ".ttl\n"
             "[OUTPUTdata]\nTarget_LOGdir=" + folder + "\n");
    EXPECT_STREQ(g_dir_ttl, "");
    EXPECT_STREQ(g_dir_log, "");
    EXPECT_STREQ(g_ttl_path, "");
}

TEST_F(SettingsTest, UnattendedBatchClearsTheDisplaySwitches)
{
    // Has to be set before the read: the switches are cleared by the reader itself, and they win
    // over TOOL DISPLAY=ON and VIEW_T=1 in the file. TearDown() sets the flag back to 0.
    g_batch_quiet = 1;
    read_ini("[Define]\nTOOL DISPLAY=ON\n[Save]\nVIEW_T=1\n");
    EXPECT_EQ(g_settings.tool_display, 0);
    EXPECT_EQ(g_tool_pane_shown, 0);
    EXPECT_EQ(g_path_display, 0);
}

TEST_F(SettingsTest, BrokenFileNeverStopsTheReading)
{
    // Mixes text outside any section, a section without its bracket, a key without a value, a
    // value without a key and a stray byte. Reading has to go on behind each of them, which the
    // checks on the later sections show.
    read_ini("garbage without section\n[Define\nUNDO\n=5\n[Define]\nWORK COLOR=(,,)\x81\n"
             "PEN3 COLOR=\nLIGHT VECTOR=\nCONTROL POINT=M\nSKIP BLOCK=99999999999999\n"
             "[DMEdata]\nCYLINDER=Z(\nINITIAL SIZE2=(TOP\n[Save]\nX=abc\n");
    // A colour key that is present but empty or without digits gives black; it does not bring back
    // the default pen colour.
    EXPECT_EQ(g_colors.pen[0], 0u);
    EXPECT_EQ(g_colors.pen[3], 0u);
    EXPECT_EQ(g_settings.light_vector[2], 1.0);
    // Too large for an int, so it stops at the largest one instead of wrapping round.
    EXPECT_EQ(g_settings.skip_block, 2147483647);
    EXPECT_EQ(g_settings.cylinder_axis, 2);
    EXPECT_EQ(g_settings.cylinder[0], -80.0);  // nothing behind the "(": all kept
    EXPECT_EQ(g_settings.size2_align[0], -1);
    // A key that is there but holds no number reads 0; the default -1 is for a missing key.
    EXPECT_EQ(g_settings.window_x, 0);
    // UNDO stood before the proper [Define] line and had no value, so the default holds.
    EXPECT_EQ(g_undo_count, 2);
}
