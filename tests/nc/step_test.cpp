// The step driver and the routines around a block: the stop decision, the tool-change
// legs, reference-point returns, the held block, the sequence search, the code check in
// a run, the program index, and cycle moves handed out after the end of the input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "defs/ctl.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "nc/nc_cycle.h"
#include "nc/nc_fetch.h"
#include "nc/nc_index.h"
#include "nc/nc_reader.h"
#include "nc/nc_routines.h"
#include "nc/nc_state.h"
#include "nc/nc_step.h"
#include "nc_harness.h"

namespace {

// Each stop option is tried on a block text, and nc_stop_here answers 1 to stop before it. Option
// 0 lets even M00 pass, 1 stops at M00 but not at M01, 2 stops at M01, and 3 stops at a plain
// move. Words are matched whole and outside comments: M03 and M3 are not taken for a stop code,
// and (M01) in parentheses does not count.
TEST(NcStep, StopDecisionByStopOption)
{
    struct Case { int mode; int product; const char* block; int stop; };
    const Case cases[] = {
        {2, 0, "G01 X10 M03\n", 0},
        {2, 0, "G01 X10 M01\n", 1},
        {2, 0, "G01 X10 (M01)\n", 0},
        {1, 0, "M00\n", 1},
        {1, 0, "M01\n", 0},
        {2, 11, "L X10 M3\n", 0},
        {3, 0, "G0 X1.\n", 1},
        {0, 0, "M00\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        nc_test_defaults();
        g_stop_mode = c.mode;
        g_product = c.product;
        EXPECT_EQ(c.stop, nc_stop_here(c.block));
    }
    nc_test_defaults();
    g_stop_mode = 4;
    g_stop_token_count = 1;
    // Only the four characters are copied, without a terminating zero, so g_stop_token_len has to
    // be set along with the text.
    std::memcpy(g_stop_token_text[0], "M123", 4);
    g_stop_token_len[0] = 4;
    EXPECT_EQ(1, nc_stop_here("G0 M123\n"));
    // M12 is just the beginning of the token M123; a partial match must not stop.
    EXPECT_EQ(0, nc_stop_here("G0 M12\n"));
    g_stop_token_count = 0;
}

// With g_reader_plugin at 0 the stop codes and tokens no longer stop the run. The block M00 would
// stop under option 1 without a plugin, and it also equals the token set for option 4, yet only
// option 3 still answers 1.
TEST(NcStep, StopOptionWithAReaderPluginStopsOnlyEveryBlock)
{
    struct Case { int mode; int stop; };
    const Case cases[] = {{1, 0}, {2, 0}, {4, 0}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        nc_test_defaults();
        g_stop_mode = c.mode;
        g_stop_token_count = 1;
        std::memcpy(g_stop_token_text[0], "M00", 3);
        g_stop_token_len[0] = 3;
        g_reader_plugin = 0;
        EXPECT_EQ(c.stop, nc_stop_here("M00\n"));
        // Index 0 already counts as a plugin, so "none" is -1 and must be put back by hand here.
        g_reader_plugin = -1;
        g_stop_token_count = 0;
    }
}

// The ATC type decides which tool number is compared with the one in the spindle. Type 1 reacts to
// the T word itself; type 2 waits for M6 and takes the last T word; type 3 waits for M6 and takes
// the waiting tool. A difference starts as many legs as the route has steps, here 2, and equal
// numbers give 0.
TEST(NcStep, ToolChangeCheckByAtcMode)
{
    struct Case {
        const char* name;
        int atc, mcode, block_tool, ready, next, cur, legs;
    };
    // The first two rows swap the ready and next numbers: ready 5 with next 7 gives no legs for
    // spindle tool 5, while ready 7 with next 5 gives two, so under type 3 the ready tool decides.
    // In the third row the block tool is -1 and the ready tool equals the spindle tool, but next 7
    // differs from 5, which gives two legs.
    const Case cases[] = {
        {"WAIT2: M6 with the waiting tool already in the spindle", 3, 6, 0, 5, 7, 5, 0},
        {"WAIT2: M6 with another tool waiting", 3, 6, 0, 7, 5, 5, 2},
        {"WAIT2: no tool named, the last T word", 3, 6, -1, 5, 7, 5, 2},
        {"WAIT2: T without M6", 3, 0, 7, 7, 7, 5, 0},
        {"DIRECT: every T word", 1, 0, 7, 0, 7, 5, 2},
        {"DIRECT: the tool already in the spindle", 1, 0, 5, 0, 5, 5, 0},
        {"WAIT: T without M6", 2, 0, 7, 0, 7, 5, 0},
        {"WAIT: M6", 2, 6, 0, 0, 7, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nc_test_defaults();
        g_machine_def.atc_type = c.atc;
        g_machine_def.tool_change_position_given = 1;
        g_machine_def.tool_change_route.step_count = 2;
        g_mcode = c.mcode;
        g_block_tool_no = c.block_tool;
        g_ready_tool_no = c.ready;
        g_next_tool_no = c.next;
        g_cur_tool_no = c.cur;
        // The preset 9 is neither of the expected results, so a 0 shows that the check wrote the
        // count itself.
        g_atc_move_legs = 9;
        nc_tool_change_check();
        EXPECT_EQ(c.legs, g_atc_move_legs);
        EXPECT_EQ(0, g_atc_move_leg);
    }
    g_cur_tool_no = 0;
}

// Rotary 1 spans 0 to 360 and may wrap; rotary 2 spans -30 to 110, only 140 degrees, so switching
// the wrap on leaves it at 0. An axis marked as fixed keeps its setting when the wrap is switched
// off, and loses it once the mark is gone.
TEST(NcStep, ShortWayWrapOnlyForFullTurnAxesNotFixed)
{
    nc_test_defaults();
    g_rot_range[0][0] = 0.0;
    g_rot_range[0][1] = 360.0;
    g_rot_range[1][0] = -30.0;
    g_rot_range[1][1] = 110.0;
    g_rot_shortest[0] = g_rot_shortest[1] = 0;
    g_rot_shortest_fixed[0] = g_rot_shortest_fixed[1] = 0;
    nc_set_rotary_wrap(1);
    EXPECT_EQ(1, g_rot_shortest[0]);
    EXPECT_EQ(0, g_rot_shortest[1]);
    g_rot_shortest_fixed[0] = 1;
    nc_set_rotary_wrap(0);
    EXPECT_EQ(1, g_rot_shortest[0]);
    g_rot_shortest_fixed[0] = 0;
    nc_set_rotary_wrap(0);
    EXPECT_EQ(0, g_rot_shortest[0]);
    // The ranges are zeroed again so that the limits of this test do not reach the following ones.
    std::memset(g_rot_range, 0, sizeof g_rot_range);
}

// A tool change runs the route's steps as separate rapids before the next block. The position is
// given in machine coordinates, so the work offset comes off: X 100 - 10 = 90, while Y 200 and Z
// 300 stay because their offsets are 0.
TEST(NcStep, ToolChangePositionLegsThenNoMotion)
{
    nc_test_defaults();
    g_machine_def.atc_type = 2;
    g_machine_def.tool_change_position_given = 1;
    double pos[5] = {100.0, 200.0, 300.0, 0.0, 0.0};
    std::memcpy(g_machine_def.tool_change_position, pos, sizeof pos);
    g_machine_def.tool_change_route.step_count = 2;
    // Step 0 flags only Z and step 1 flags X and Y, so the tool retracts to Z300 before it travels
    // sideways. Both legs carry the line number of the M6 block.
    g_machine_def.tool_change_route.steps[0][2] = 1;
    g_machine_def.tool_change_route.steps[1][0] = 1;
    g_machine_def.tool_change_route.steps[1][1] = 1;
    g_work_offsets[1][0] = 10.0;
    NcRunResult r = nc_test_run("T5 M6\nG0 X1.\n");
    ASSERT_EQ(3u, r.moves.size());
    EXPECT_EQ("L1 G0 (0,0,0)->(0,0,300) F0 S0/M5 T5", r.moves[0]);
    EXPECT_EQ("L1 G0 (0,0,300)->(90,200,300) F0 S0/M5 T5", r.moves[1]);
    EXPECT_EQ("L2 G0 (90,200,300)->(1,200,300) F0 S0/M5 T5", r.moves[2]);
}

// G28 first goes to the intermediate point, then to the reference point, and moves only the axes
// named in the block; X5 and Y5 stay where they are.
TEST(NcStep, ReferencePointReturnInTwoLegs)
{
    nc_test_defaults();
    NcRunResult r = nc_test_run("G0 X5. Y5. Z5.\nG28 Z10.\n");
    ASSERT_EQ(3u, r.moves.size());
    EXPECT_EQ("L2 G0 (5,5,5)->(5,5,10) F0 S0/M5 T0", r.moves[1]);
    EXPECT_EQ("L2 G0 (5,5,10)->(5,5,0) F0 S0/M5 T0", r.moves[2]);  // no reference point: the run's start

    nc_test_defaults();
    // With a reference point set, the second leg ends at its machine value seen from the work
    // offset: 400 - (-100) = 500.
    g_ref_point_set[0] = 1;
    g_ref_points[0][2] = 400.0f;
    g_work_offsets[1][2] = -100.0;
    r = nc_test_run("G28 Z10.\nG0 X1.\n");
    ASSERT_EQ(3u, r.moves.size());
    EXPECT_EQ("L1 G0 (0,0,10)->(0,0,500) F0 S0/M5 T0", r.moves[1]);
}

// A set g_run_halted makes nc_fetch_block return the block already in g_block_text instead of
// reading a new one. The line number stays at 4 and the flag is cleared by that one fetch.
TEST(NcStep, HeldBlockComesBackWithoutCountingALine)
{
    nc_test_defaults();
    NcRunResult unused = nc_test_run("");
    (void)unused;
    std::string path = "";
    nc_test_defaults();
    // Drive the fetch directly: hold the first block and fetch it again.
    NcRunResult r = nc_test_run("G0 X1.\nG0 X2.\n", {}, 1);
    (void)r;
    g_block_text[0] = 0;
    // X7 occurs nowhere in the program run before, so finding it after the fetch shows that the
    // text was kept and not read from the file.
    std::strcpy(g_block_text, "G0 X7.\n");
    g_line_no = 4;
    g_run_halted = 1;
    EXPECT_EQ(1, nc_fetch_block());
    EXPECT_STREQ("G0 X7.\n", g_block_text);
    EXPECT_EQ(4, g_line_no);
    EXPECT_EQ(0, g_run_halted);
}

TEST(NcStep, SequenceSearchJumpsForward)
{
    nc_test_defaults();
    nc_test_config("INDEX", "ON");
    NcRunResult r = nc_test_run("G0 X1.\nGOTO 30\nN10 G0 X2.\n(N20) N30 G0 X3.\nM30\n");
    ASSERT_EQ(2u, r.moves.size());
    EXPECT_EQ("L4 G0 (1,0,0)->(3,0,0) F0 S0/M5 T0", r.moves[1]);
}

// On OSP the jump target is a label, NLB1, instead of a plain sequence number. The X2 line between
// the jump and the label produces no move.
TEST(NcStep, OspLabelSearchAndWorkOffsetByH)
{
    nc_test_defaults();
    nc_test_config("INDEX", "ON");
    nc_test_config("WORK3", "100,0,0");
    g_product = 1;
    g_is_osp = 1;
    NcRunResult r = nc_test_run("G0 X1.\nGOTO NLB1\nG0 X2.\nNLB1 G0 X3.\nG15 H3\nG0 X0\n");
    g_is_osp = 0;
    ASSERT_EQ(3u, r.moves.size());
    EXPECT_EQ("L4 G0 (1,0,0)->(3,0,0) F0 S0/M5 T0", r.moves[1]);
    // G15 H3 keeps the machine point (3 in entry 1 = -97 in entry 3), then X0 of entry 3.
    EXPECT_EQ("L6 G0 (-97,0,0)->(0,0,0) F0 S0/M5 T0", r.moves[2]);
}

// The check ends the run at the offending block and reports a column counted from 1. In "G0 X1.5."
// column 8 is the second decimal point, with end code 5; in "G0 Y1. (A)" column 8 is the opening
// parenthesis, which is not among the allowed characters, with end code 4. Digits pass without
// being listed.
TEST(NcStep, CodeCheckStopsTheRunAtTheColumn)
{
    static char allowed[] = "GXYZ. ";
    nc_test_defaults();
    g_code_check = 1;
    g_check_chars = allowed;
    g_check_chars_len = 6;
    NcRunResult r = nc_test_run("G0 X1.\nG0 X1.5.\nG0 X3.\n");
    EXPECT_EQ(5, r.end);
    EXPECT_EQ(8, g_code_check_column);
    // Only the first block has moved: neither the faulty block nor the one after it is carried
    // out.
    EXPECT_EQ(1u, r.moves.size());
    r = nc_test_run("G0 X1.\nG0 Y1. (A)\n");
    EXPECT_EQ(4, r.end);
    EXPECT_EQ(8, g_code_check_column);
    // The list and its length belong together, so both are cleared before the check is switched
    // off.
    g_check_chars = nullptr;
    g_check_chars_len = 0;
    g_code_check = 0;
}

// Programs count as sub-programs only after the main program's M30, and only if M99 ends them. In
// the second case O2 and O4 qualify and O3 does not, which gives 2.
TEST(NcStep, ProgramIndexRecordsSubProgramsEndedByM99Only)
{
    struct Case { const char* text; int count; };
    // M4294967326 is 2^32 + 30, so a number cut to 32 bits would read as M30 and O2 would be
    // recorded. The last case has its O word behind a sequence number.
    const Case cases[] = {
        {"O1\nG0 X1.\nO2\nG0 X2.\nM99\n", 0},                  // no M30: all main program
        {"O1\nM30\nO2\nX1.\nM99\nO3\nX2.\nM30\nO4\nM99\n", 2},  // O3 ends with M30
        {"M4294967326\nO2\nM99\n", 0},                       // no M30: an over-long M number
        {"M30\nN5 O7\nM99\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nc_test_defaults();
        nc_test_config("INDEX", "ON");
        nc_test_run(c.text, {}, 1);
        EXPECT_EQ(c.count, g_prog_index.count);
    }
    // This lookup uses the index left by the last case, where O7 is the only program recorded, so
    // that case has to stay last.
    EXPECT_EQ(0, nc_find_int(7));
}

TEST(NcStep, LinesEndingInACrAloneAreLinesOfTheFileAndOfItsIndex)
{
    // A program of an old Mac editor: its lines, their numbers, the jumps and the programs of the
    // same file come out as they do with LF.
    const char* texts[] = {"G0 X1.\nGOTO 30\nN10 G0 X2.\n(N20) N30 G0 X3.\nM98 P2\nM30\nO2\nG0 X5.\nM99\n",
                           "G0 X1.\rGOTO 30\rN10 G0 X2.\r(N20) N30 G0 X3.\rM98 P2\rM30\rO2\rG0 X5.\rM99\r",
                           "G0 X1.\r\nGOTO 30\rN10 G0 X2.\n(N20) N30 G0 X3.\r\rM98 P2\rM30\nO2\rG0 X5.\r\nM99"};
    std::vector<std::string> moves[3];
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(texts[k]);
        nc_test_defaults();
        nc_test_config("INDEX", "ON");
        NcRunResult r = nc_test_run(texts[k]);
        EXPECT_EQ(1, g_prog_index.count);
        ASSERT_EQ(3u, r.moves.size());
        EXPECT_EQ("L4 G0 (1,0,0)->(3,0,0) F0 S0/M5 T0", r.moves[1]);
        moves[k] = r.moves;
    }
    // The doubled CR in the third text adds an empty line before M98 and shifts the later line
    // numbers by one. Whole move lists are therefore compared only between the LF and the CR text.
    EXPECT_EQ(moves[0], moves[1]);
}

// What the fetch tells the editor: during a run every main line steps it; a program of the same
// file makes it jump to the program's first line, then step; the return jumps back to the
// calling line where the editor can find it. Outside a run nothing is sent.
std::vector<std::string> g_fetch_events;

// Both hooks write into one list, so the order between steps and jumps is checked as well. The
// hooks in place before are saved first and restored at the end.
TEST(NcStep, FetchDrivesTheEditor)
{
    const auto step = g_nc_editor_step;
    const auto jump = g_nc_editor_jump;
    g_nc_editor_step = [](int32_t line) { g_fetch_events.push_back("step " + std::to_string(line)); };
    g_nc_editor_jump = [](int32_t line, int32_t offset) {
        g_fetch_events.push_back("jump " + std::to_string(line) + "@" + std::to_string(offset));
    };
    const std::vector<std::string> in_run = {
        "step 1", "step 2", "jump 5@31", "step 6", "step 7", "jump 2@7", "step 3", "jump 3@14", "step 4"};
    for (int run_mode : {1, 0}) {
        SCOPED_TRACE(run_mode);
        g_fetch_events.clear();
        nc_test_defaults();
        nc_test_config("INDEX", "ON");
        g_run_mode = run_mode;
        NcRunResult r = nc_test_run("G0 X1.\nM98 P7\nM98 <SUB.NC>\nM30\nO0007\nX2.\nM99\n",
                                    {{"SUB.NC", "G0 Y1.\nM99\n"}});
        g_run_mode = 0;
        // The three moves come out with or without a run, so only the messages to the editor
        // depend on g_run_mode.
        EXPECT_EQ(3u, r.moves.size());
        EXPECT_EQ(run_mode > 0 ? in_run : std::vector<std::string>{}, g_fetch_events);
    }
    g_nc_editor_step = step;
    g_nc_editor_jump = jump;
}

// The hook below captures nothing, so its counter has to live outside the test body.
int g_status_refreshes = 0;

// The reset refreshes the window's status bar only while a run is active.
TEST(NcStep, ResetRefreshesTheStatusBarDuringARun)
{
    const auto refresh = g_nc_status_refresh;
    g_nc_status_refresh = [] { g_status_refreshes++; };
    for (int run_mode : {0, 1, 2}) {
        SCOPED_TRACE(run_mode);
        nc_test_defaults();
        // Zeroed after the defaults and just before the reset, so that only refreshes from
        // nc_reset itself are counted.
        g_status_refreshes = 0;
        g_run_mode = run_mode;
        nc_reset();
        g_run_mode = 0;
        EXPECT_EQ(run_mode > 0 ? 1 : 0, g_status_refreshes);
    }
    g_nc_status_refresh = refresh;
}

int64_t g_main_bytes = 0;

// The main progress counts every byte of the main file: lines passed over by the optional
// block skip, a sequence search's lines and a last line without its line feed included;
// lines of a sub-program file count only for the inner progress.
TEST(NcStep, MainProgressCountsEveryLineOfTheMainFile)
{
    const auto add = g_nc_main_add;
    g_nc_main_add = [](int64_t n) { g_main_bytes += n; };
    struct Case { const char* skip; const char* text; };
    // In the first case both "/" lines are passed over and the last line has no line feed, yet all
    // 8 + 6 + 7 + 6 = 27 bytes must arrive. In the second the search skips N10 and N20, and the
    // lines of SUB.NC must add nothing to the main file's length.
    const Case cases[] = {
        {"1", "G0 X1.\r\n/X5.\r\n/1 X6.\nG0 X2."},
        {"", "G0 X1.\nGOTO 30\nN10 X2.\nN20 X3.\nN30 X4.\nM98 <SUB.NC>\nM30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nc_test_defaults();
        nc_test_config("SKIP", c.skip);
        nc_test_config("INDEX", "ON");
        g_main_bytes = 0;
        NcRunResult r = nc_test_run(c.text, {{"SUB.NC", "G0 Y1.\nM99\n"}});
        EXPECT_EQ(0, r.end);
        EXPECT_EQ(static_cast<int64_t>(std::strlen(c.text)), g_main_bytes);
    }
    g_nc_main_add = add;
}

TEST(NcStep, UnservedSubProgramCallsAreSkippedAndLogged)
{
    namespace fs = std::filesystem;
    // The process number in the name keeps test processes running side by side out of each other's
    // log.
    fs::path dir = fs::temp_directory_path() / ("velmor_nc_log_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    nc_test_defaults();
    // The trailing slash is part of the value; the log file is then found directly inside this
    // directory.
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s/", dir.string().c_str());
    nc_test_config("INDEX", "ON");
    // Three kinds of call fail here: a file by name, a program of the same file, and M198. Each
    // logs its own line with its line number, and numbers are padded to four digits, so P77
    // appears as O0077.
    NcRunResult r = nc_test_run("G0 X1.\nM98 <NOPE.NC>\nM98 P77\nM198 P88\nG0 X2.\nM30\n");
    // The program goes on in the calling level.
    ASSERT_EQ(2u, r.moves.size());
    EXPECT_EQ("L5 G0 (1,0,0)->(2,0,0) F0 S0/M5 T0", r.moves[1]);
    std::ifstream in(dir / "velmor.log", std::ios::binary);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* line : {"NC data: line 2: sub-program NOPE.NC not found; the call is skipped\n",
                             "NC data: line 3: program O0077 not found; the call is skipped\n",
                             "NC data: line 4: sub-program O0088 not found; the call is skipped\n"})
        EXPECT_NE(std::string::npos, log.find(line)) << line << log;
    nc_test_defaults();
    fs::remove_all(dir);
}

// Without the program index a call of a program of the same file is skipped, with the advice
// in the value the controller definition takes.
TEST(NcStep, CallWithoutTheProgramIndexNamesTheKeysValue)
{
    nc_test_defaults();
    // INDEX is not switched on here, unlike in the tests above that call programs of the same
    // file. O1000 is present in the text, so the warning is about the index and not about a
    // missing program.
    NcRunResult r = nc_test_run("G0 X1.\nM98 P1000\nM30\nO1000\nG0 X2.\nM99\n");
    EXPECT_EQ("line 2: M98 P1000 needs the program index (NO60_BIT2 = 1); the call is skipped", r.last_warning);
}

// Cycles without a cutting part still feed back out to the R level; under G99 that ends the
// hole, under G98 a rapid to the initial level follows.
TEST(NcStep, CyclesWithoutACuttingPartFeedBackToR)
{
    nc_test_defaults();
    struct Case { int code, return_mode; double clearance; std::vector<std::pair<int, double>> entries; };
    // Each entry is a code, 0 for rapid and 1 for feed, with the Z it goes to. Return mode 1 adds
    // the rapid to the initial level 10, and mode 0 ends at R = 2. With clearance 0.5, code 79
    // goes on in rapid to 2 - 0.5 = 1.5 and feeds back to 2. Code 81 is the contrast: it does cut
    // to the bottom at -4.
    const Case cases[] = {
        {75, 1, 0.0, {{0, 10.0}, {0, 2.0}, {1, 2.0}, {0, 10.0}}},
        {79, 0, 0.5, {{0, 10.0}, {0, 2.0}, {0, 1.5}, {1, 2.0}}},
        {205, 1, 0.0, {{0, 10.0}, {0, 2.0}, {1, 2.0}, {0, 10.0}}},
        {208, 0, 0.0, {{0, 10.0}, {0, 2.0}, {1, 2.0}}},
        {81, 0, 0.0, {{0, 10.0}, {0, 2.0}, {1, -4.0}, {0, 2.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Codes below 200 have their clearance at code - 70, so 79 uses slot 9; the codes from 200
        // up use slot 0 here, with a clearance of 0.
        g_cycle_clearance[c.code < 200 ? c.code - 70 : 0] = c.clearance;
        NcCycleArgs a{};
        a.code = c.code;
        a.start[2] = 10.0;
        a.hole[0] = 5.0;
        a.hole[2] = 10.0;
        a.bottom = -4.0;
        a.r = 2.0;
        a.repeat = 1;
        a.return_mode = c.return_mode;
        a.initial = 10.0;
        a.axis1 = 0;
        a.axis2 = 1;
        int codes[16], count = 0;
        double values[16], xyz[16][3];
        cyc_expand(1, &a, 16, &count, codes, values, xyz);
        // The loop below indexes the expected entries by count, so a wrong count must end the test
        // before it reads past them.
        ASSERT_EQ(static_cast<int>(c.entries.size()), count);
        for (int i = 0; i < count; i++) {
            EXPECT_EQ(c.entries[static_cast<size_t>(i)].first, codes[i]) << i;
            EXPECT_DOUBLE_EQ(c.entries[static_cast<size_t>(i)].second, values[i]) << i;
            EXPECT_DOUBLE_EQ(5.0, xyz[i][0]) << i;
        }
        g_cycle_clearance[c.code < 200 ? c.code - 70 : 0] = 0.0;
    }
}

// The input ends with the cycle block, without a line feed, and the cycle still yields its four
// moves after the first rapid. The last one returns from Z-1 to the initial level 10, not to R, as
// no return mode is programmed.
TEST(NcStep, CycleOfTheLastBlockIsHandedOutWhole)
{
    nc_test_defaults();
    NcRunResult r = nc_test_run("G0 Z10.\nG81 X5. Z-1. R2. F10");
    ASSERT_EQ(5u, r.moves.size());
    EXPECT_EQ("L2 G0 (5,0,-1)->(5,0,10) F10 S0/M5 T0 #4 up", r.moves[4]);
    EXPECT_EQ(2, r.eof);
}

// The count is the length divided by the pitch, rounded up, and kept between 1 and 1000000: 2.5 /
// 1 gives 3. Zero, negative and NaN lengths give 1 without a warning. Exactly 1000000 is still
// allowed silently, while 1000000.5 needs 1000001 steps and is cut back with a warning.
TEST(NcStep, StepCountsAreBoundedAndEveryBoundedCountIsLogged)
{
    nc_test_defaults();
    g_line_no = 7;
    g_subprog_depth = 0;
    struct Case {
        double length, pitch;
        int steps;
        const char* warning;  // nullptr: no line
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Quotients such as 1e14, infinity or 10 / 1e-300 = 1e301 do not fit an int, and converting
    // them in C++ is undefined, so the bound has to be applied while the value is still a double.
    const Case cases[] = {
        {2.5, 1.0, 3, nullptr},
        {0.0, 1.0, 1, nullptr},
        {0.0004, 1.0, 1, nullptr},
        {std::nan(""), 1.0, 1, nullptr},
        {-5.0, 1.0, 1, nullptr},
        {1000000.0, 1.0, 1000000, nullptr},
        {1000000.5, 1.0, 1000000, "line 7: a move of 1000000.5 mm needs 1000001 steps of 1 mm: stepped in 1000000 steps"},
        {1e14, 1.0, 1000000, "line 7: a move of 1e+14 mm needs 1e+14 steps of 1 mm: stepped in 1000000 steps"},
        {inf, 1.0, 1000000, "line 7: a move of inf mm needs inf steps of 1 mm: stepped in 1000000 steps"},
        {10.0, 1e-300, 1000000, "line 7: a move of 10 mm needs 1e+301 steps of 1e-300 mm: stepped in 1000000 steps"},
    };
    for (const Case& c : cases) {
        // Emptied before each case, so that an empty text afterwards means this case logged
        // nothing.
        g_nc_last_warning[0] = 0;
        const int before = g_nc_warning_count;
        EXPECT_EQ(nc_step_count(c.length, c.pitch), c.steps) << c.length;
        EXPECT_EQ(g_nc_warning_count - before, c.warning ? 1 : 0) << c.length;
        EXPECT_STREQ(g_nc_last_warning, c.warning ? c.warning : "") << c.length;
    }
    nc_test_defaults();
}

}  // namespace
