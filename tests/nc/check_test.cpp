// Data check run: boxes of the tool positions, path lengths and times, feed extremes and
// the rule that a shape-sizing check (mode 2) leaves the report values of mode 1 alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "nc/nc_check.h"
#include "nc/nc_state.h"
#include "nc/nc_time.h"
#include "nc_harness.h"
#include "sim/prog.h"
#include "sim/run_control.h"
#include "work/loop_hooks.h"

namespace {

void check_program(const std::string& text, int mode)
{
    namespace fs = std::filesystem;
    fs::path path = fs::temp_directory_path() / ("velmor_check_" + std::to_string(std::random_device{}()) + ".nc");
    { std::ofstream(path, std::ios::binary) << text; }
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", path.string().c_str());
    g_check_mode = mode;
    nc_data_check();
    g_check_mode = 0;
    fs::remove(path);
}

std::string box(const NcCheckBox& b)
{
    std::string s = "(";
    for (int i = 0; i < 3; i++)
        s += nc_test_num(b.min[i]) + (i < 2 ? "," : ")-(");
    for (int i = 0; i < 3; i++)
        s += nc_test_num(b.max[i]) + (i < 2 ? "," : ")");
    return s;
}

void machine()
{
    nc_test_defaults();
    g_check_switches.rapid_feed_threshold = 999999999.0;
    for (int i = 0; i < 3; i++) {
        g_machine_def.rapid[i] = 6000.0f;
        g_machine_def.rapid_acceleration[i] = 0.1f;
        g_machine_def.acceleration[i] = 0.3f;
    }
    g_machine_def.tool_change_time = 1.0f;
}

TEST(NcCheck, BoxesLengthsAndFeeds)
{
    machine();
    check_program("G0 X10. Y0 Z5.\nG1 Z0 F100\nX20.\nG0 Z5.\nG4 X2.\n", 1);
    EXPECT_EQ(0, g_nc_end);
    EXPECT_EQ("(10,0,0)-(20,0,5)", box(g_check_minmax.prog_all));
    EXPECT_EQ("(10,0,0)-(20,0,0)", box(g_check_minmax.prog_feed));
    EXPECT_EQ("(10,0,0)-(20,0,0)", box(g_check_minmax.mach_feed));
    EXPECT_DOUBLE_EQ(std::sqrt(125.0) + 5.0, g_path_totals.len_g00);
    EXPECT_DOUBLE_EQ(15.0, g_path_totals.len_feed);
    EXPECT_DOUBLE_EQ(15.0, g_path_totals.len_g01);
    EXPECT_DOUBLE_EQ(100.0, g_check_max_feed);
    EXPECT_DOUBLE_EQ(100.0, g_check_min_feed);
    // The rapid X10 Z5 is timed on X; the dwell after a rapid is rapid time.
    double rapid_x = nc_move_time_accel(10.0, 0.0, 100.0, 0.0, 0.1f);
    double rapid_z = nc_move_time_accel(5.0, 0.0, 100.0, 0.0, 0.1f);
    EXPECT_DOUBLE_EQ(rapid_x + rapid_z + 2.0, g_path_totals.time_g00);
    EXPECT_EQ(5, g_check_line_count);
    EXPECT_EQ(1, g_g_usage[4]);
}

TEST(NcCheck, RapidOnlyLeavesFeedBoxesSeededAndModeTwoKeepsTotals)
{
    machine();
    check_program("G1 X5. F200\n", 1);
    double len = g_path_totals.len_feed;
    double max_feed = g_check_max_feed;
    check_program("G0 X10. Y10.\nG0 Z-3.\n", 2);
    EXPECT_EQ(0, g_nc_end);
    EXPECT_EQ(9999999.0, g_check_minmax.prog_feed.min[0]);
    EXPECT_EQ(-9999999.0, g_check_minmax.prog_feed.max[0]);
    // The sizing check collects the box of every move as the report's check does: a program of
    // rapid moves alone is sized from it.
    EXPECT_EQ("(10,10,-3)-(10,10,0)", box(g_check_minmax.prog_all));
    EXPECT_EQ("(10,10,-3)-(10,10,0)", box(g_check_minmax.mach_all));
    EXPECT_DOUBLE_EQ(len, g_path_totals.len_feed);
    EXPECT_EQ(max_feed, g_check_max_feed);
}

TEST(NcCheck, StopCodeSurvivesTheClosingReset)
{
    machine();
    g_check_f0 = 1;
    check_program("G1 X5.\n", 1);
    EXPECT_EQ(2, g_nc_end);
    g_check_f0 = 0;
    // An EOR character that never appears: the data never started.
    g_eor_char = '%';
    check_program("G1 X5. F100\n", 1);
    EXPECT_EQ(3, g_nc_end);
}

// The alarm texts of stop codes 106 to 109 name the line the check stopped at.
TEST(NcCheck, StopLineSurvivesTheClosingReset)
{
    machine();
    check_program("G0 X0 Y0\nG1 X10. F100\nG1 X99999999.\nG1 X20.\n", 1);
    EXPECT_EQ(7, g_nc_end);
    EXPECT_EQ(3, g_line_no);
    EXPECT_EQ(3, g_check_line_count);
}

// A negative F is a data error named by its line: the feed before it stays, so no time or feed
// extreme is ever negative.
TEST(NcCheck, ANegativeFeedIsIgnoredWithAWarning)
{
    const std::string program = "G0 X0 Y0 Z5.\nG1 Z-1. F100\nF-100 X20.\nM30\n";
    machine();
    const NcRunResult r = nc_test_run(program);
    EXPECT_EQ(1, r.warnings);
    EXPECT_EQ("line 3: F-100: a feed below 0 is ignored; the feed stays 100", r.last_warning);
    ASSERT_EQ(3u, r.moves.size());
    EXPECT_NE(std::string::npos, r.moves[2].find(" F100 ")) << r.moves[2];
    machine();
    check_program(program, 1);
    EXPECT_EQ(0, g_nc_end);
    EXPECT_EQ(100.0, g_check_min_feed);
    EXPECT_EQ(100.0, g_check_max_feed);
    EXPECT_DOUBLE_EQ(26.0, g_path_totals.len_feed);
    EXPECT_GT(g_path_totals.time_feed, 0.0);
}

// The work loops' stop hook ends the check between blocks: no stop code, the boxes and totals of
// what it reached, and no "data never started" either.
TEST(NcCheck, AStopRequestEndsTheCheckBetweenBlocks)
{
    machine();
    const auto hook = g_work_stop_requested;
    static int s_asked;
    s_asked = 0;
    g_work_stop_requested = []() -> int32_t { return ++s_asked > 3 ? 1 : 0; };
    g_eor_char = '%';
    check_program("%\nG0 X1.\nG1 X2. F100\nG1 X3.\nG1 X4.\n%\n", 1);
    g_work_stop_requested = hook;
    EXPECT_EQ(1, g_check_stopped);
    EXPECT_EQ(0, g_nc_end);
    EXPECT_EQ(4, s_asked);
    EXPECT_EQ("(1,0,0)-(2,0,0)", box(g_check_minmax.prog_all));
    // The next check starts unstopped.
    check_program("G1 X5. F100\n", 1);
    EXPECT_EQ(0, g_check_stopped);
}

// A drilling cycle cancelled before a compensated contour adds nothing to the feed box: its
// top is the contour's depth, not the cycle's initial level, so a stock sized from it is not
// cut by the cycle's own rapids.
TEST(NcCheck, FeedBoxOfACycleBeforeACompensatedContour)
{
    machine();
    ASSERT_TRUE(nc_test_config("D1", "5"));
    check_program("G0 X0 Y0 Z50.\nG81 G98 Z-15. R5. F100\nG80\nG0 X30. Z5.\nG1 Z-5.\n"
                  "G41 D1 X40. Y5.\nG1 X50.\nG40 X60.\n",
                  2);
    EXPECT_EQ(0, g_nc_end);
    EXPECT_EQ("(0,0,-15)-(60,10,-5)", box(g_check_minmax.prog_feed));
    EXPECT_EQ("(0,0,-15)-(60,10,-5)", box(g_check_minmax.mach_feed));
}

}  // namespace

namespace {

// A stand-in for the NC comment tool module: every block with a comment defines tool 0.
int s_module_calls = 0;
void define_tool0(char* block)
{
    s_module_calls++;
    if (std::strstr(block, "(TOOL")) {
        g_comment_tool_current = 1;
        g_cur_tool_no = 0;
    }
}

}  // namespace

TEST(NcCheck, ACommentDefinedToolStaysCurrentAfterTheCheck)
{
    struct Case {
        const char* what;
        int option;
        const char* program;
        int calls, tool_after;
    };
    const Case cases[] = {
        {"the comment tool is kept", 1, "G0 X0 (TOOL D8)\nG1 X5. F100\n", 1, 0},
        {"option off: no module call, the saved tool", 0, "G0 X0 (TOOL D8)\nG1 X5. F100\n", 0, 3},
        {"a later tool change ends it: the saved tool", 1, "G0 X0 (TOOL D8)\nT5 M6\nG1 X5. F100\n", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine();
        g_nc_comment_tools = c.option;
        g_nc_comment_tool_hook = define_tool0;
        g_comment_tool_current = 0;
        s_module_calls = 0;
        g_cur_tool_no = 3;
        check_program(c.program, 1);
        EXPECT_EQ(s_module_calls, c.calls);
        EXPECT_EQ(g_cur_tool_no, c.tool_after);
    }
    g_nc_comment_tools = 0;
    g_nc_comment_tool_hook = nullptr;
    g_comment_tool_current = 0;
}

namespace {

std::vector<std::string> g_check_captions;

// A mode-1 check of a Fanuc-style and an OSP program, decimal points as written; false when
// the check stopped.
bool check_in_dialect(const char* product, const char* text)
{
    machine();
    nc_test_config("PRODUCT", product);
    nc_test_config("DECIMAL", "NORMAL");
    check_program(text, 1);
    return g_nc_end == 0;
}

// The axis words of a block that defines a rotation give its centre: the check, like the
// runs, books no move to it (G68 here, and OSP's defining G69).
TEST(NcCheck, RotationDefiningBlockIsNoMove)
{
    ASSERT_TRUE(check_in_dialect("FANUC", "G0 X10. Y0 Z0\nG68 X0 Y0 R90.\n"));
    EXPECT_DOUBLE_EQ(10.0, g_path_totals.len_g00);
    EXPECT_EQ("(10,0,0)-(10,0,0)", box(g_check_minmax.prog_all));
    ASSERT_TRUE(check_in_dialect("OSP", "G0 X10. Y0 Z0\nG69 X0 Y0 P90.\n"));
    EXPECT_DOUBLE_EQ(10.0, g_path_totals.len_g00);
    EXPECT_EQ("(10,0,0)-(10,0,0)", box(g_check_minmax.prog_all));
}

// Cancelling a rotation moves the program position back into the unrotated frame; the tool
// stays where it stands, so the cancelling block books no length and no box point.
TEST(NcCheck, RotationCancelIsNoMove)
{
    for (bool osp : {false, true}) {
        SCOPED_TRACE(osp ? "OSP" : "FANUC");
        ASSERT_TRUE(osp ? check_in_dialect("OSP", "G0 X0 Y0 Z0\nG69 X0 Y0 Z0 P90.\nG1 X10. F100\nG68\n")
                        : check_in_dialect("FANUC", "G0 X0 Y0 Z0\nG68 X0 Y0 R90.\nG1 X10. F100\nG69\n"));
        EXPECT_DOUBLE_EQ(10.0, g_path_totals.len_g01);
        EXPECT_EQ("(0,10,0)-(0,10,0)", box(g_check_minmax.prog_all));
        EXPECT_EQ("(0,10,0)-(0,10,0)", box(g_check_minmax.prog_feed));
    }
}

// The check shows its progress under the caption of its mode.
TEST(NcCheck, ProgressCaptionsByMode)
{
    const int attended = g_exit_when_done;
    const auto begin = g_work_prog_begin;
    const auto update = g_work_prog_update;
    const auto end = g_work_prog_end;
    prog_attach_work_loops();   // as the programs wire it at start-up
    g_exit_when_done = 1;
    g_english_ui = 1;
    g_prog_caption_sink = [](const char* text) { g_check_captions.push_back(text); };
    const std::string program = "G0 X1.\nG1 X2. F100\nM30\n";
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        nc_test_defaults();
        g_check_captions.clear();
        check_program(program, mode);
        ASSERT_FALSE(g_check_captions.empty());
        EXPECT_EQ(mode == 1 ? "Check Data" : "Check Min-Max", g_check_captions.front());
    }
    g_prog_caption_sink = nullptr;
    g_work_prog_begin = begin;
    g_work_prog_update = update;
    g_work_prog_end = end;
    g_exit_when_done = attended;
}

}  // namespace

// An arc is boxed where the tool runs it, as the lines are: turned by a G68 rotation and
// mirrored by G51.1, widened by the tool's radius in its plane. The half circle of radius 10
// from X40 to X60 over Y10, with a tool of diameter 10.
TEST(NcCheck, ArcBoxesAreTurnedAndMirroredAsTheLines)
{
    struct Case {
        const char* what;
        const char* program;
        const char* feed_box;
    };
    const Case cases[] = {
        {"as written", "G0 X40. Y0\nG2 X60. R10. F100\n", "(35,-5,0)-(65,15,0)"},
        {"turned by 90 degrees", "G68 X0 Y0 R90.\nG0 X40. Y0\nG2 X60. R10. F100\n", "(-15,35,0)-(5,65,0)"},
        {"turned by 45 degrees about its centre", "G68 X50. Y0 R45.\nG0 X40. Y0\nG2 X60. R10. F100\n",
         "(35,-12.0711,0)-(62.0711,15,0)"},
        {"mirrored in X", "G51.1 X0\nG0 X40. Y0\nG2 X60. R10. F100\n", "(-65,-5,0)-(-35,15,0)"},
        {"mirrored in Y", "G51.1 Y0\nG0 X40. Y0\nG2 X60. R10. F100\n", "(35,-15,0)-(65,5,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_cur_tool.diameter = 10.0;
        ASSERT_TRUE(check_in_dialect("FANUC", (std::string("G0 X0 Y0 Z0\n") + c.program).c_str()));
        EXPECT_EQ(c.feed_box, box(g_check_minmax.prog_feed));
    }
    g_cur_tool.diameter = 0.0;
}

// Every tool change of the check selects the tool as the run does: a number beyond the table,
// like an empty slot within it, is "no tool", whose radius widens no arc. The half circle of
// radius 10 from X0 to X20 reaches Y10; T1 (diameter 10) widens it to Y15.
TEST(NcCheck, AToolBeyondTheTableIsNoToolAsInTheRun)
{
    struct Case {
        const char* tool;
        double max_y;
    };
    const Case cases[] = {{"T1", 15.0}, {"T99", 10.0}, {"T100", 10.0}, {"T101", 10.0}, {"T250", 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        machine();
        g_max_tool = 100;
        ASSERT_TRUE(tool_table_alloc());
        g_tools[1].defined = 1;
        g_tools[1].diameter = 10.0f;
        g_cur_tool_no = 1;
        tool_select(1, 0.0);
        check_program(std::string("G90 G17\nT1 M6\nG0 X0 Y0 Z5.\n") + c.tool +
                          " M6\nG0 X0 Y0 Z5.\nG1 Z0 F100\nG2 X20. Y0 R10.\nG0 Z50.\n",
                      1);
        EXPECT_EQ(0, g_nc_end);
        EXPECT_DOUBLE_EQ(c.max_y, g_check_minmax.prog_feed.max[1]);
        // The tool current before the check is current again, with its own records.
        EXPECT_EQ(1, g_cur_tool_no);
        EXPECT_EQ(10.0f, g_cur_tool.diameter);
    }
    // A tool beyond the table current before the check is selected again after it: the check's
    // T1 leaves no shape behind.
    for (int before : {250, -1}) {
        SCOPED_TRACE(before);
        g_cur_tool_no = before;
        tool_select(before, 0.0);
        check_program("G90 G17\nT1 M6\nG0 X0 Y0 Z5.\nG1 Z0 F100\n", 1);
        EXPECT_EQ(before, g_cur_tool_no);
        EXPECT_EQ(0u, g_cur_tool.defined);
        EXPECT_EQ(0.0f, g_cur_tool.diameter);
    }
    tool_table_free();
    g_max_tool = -1;
}
