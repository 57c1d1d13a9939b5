// The stop-or-record policy, the alarm choice at the end of a run and the alarm texts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "defs/ctl.h"
#include "defs/define.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "kin/kin_stroke.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "sim/alarm.h"
#include "sim/sim_move.h"
#include "defs/tool.h"
#include "work/alarm_flags.h"
#include "work/cut_step.h"
#include "work/work.h"

namespace {

// Works on the program's globals directly: a test raises finding flags, sets what each check is to
// do with them, then asks for the stop-or-record answer, the code or the text. SetUp gives a
// neutral start, a feed move at 500 with the spindle forward at 1000, so that only what a test
// changes can produce a finding.
class AlarmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_check_switches = CheckSwitches{};
        // The assignment above resets the whole struct, so the threshold has to be set after it.
        // The feed of 500 lies far below it and does not count as rapid.
        g_check_switches.rapid_feed_threshold = 999999999.0;
        alarm_clear_flags();
        std::memset(g_alarm_block_flags, 0, sizeof g_alarm_block_flags);
        g_alarm_block_count = 0;
        g_work_defined = 1;
        g_motion_mode = 1;
        g_feed = 500.0;
        g_spindle_dir = 1;
        g_spindle_speed_d = 1000.0;
        g_stroke_axis = -1;
        g_nc_end = 0;
        g_english_ui = 1;
        g_run_mode = 1;
        cfg_update_check_flag();
    }
    void TearDown() override
    {
        g_work_defined = 0;
        g_run_mode = 0;
    }
    // Overwrites all five modes, so an argument left out switches its check to 0. The pair
    // settings and the spindle limits are not touched and survive a second call within a test.
    void settings(int interference, int arbor = 0, int height = 0, int chip = 0, int spindle = 0)
    {
        CheckSwitches& c = g_check_switches;
        c.interference = interference;
        c.arbor_check_mode = arbor;
        c.cut_length_mode = height;
        c.cut_chip_mode = chip;
        c.spindle_check = spindle;
        cfg_update_check_flag();
    }
};

TEST_F(AlarmTest, RapidIntoMaterialBreaksOrRecordsBySetting)
{
    struct Case {
        // A record_result of 0 means the finding was noted and the run goes on; 1 means it was not
        // noted, and no slot or count may change.
        int interference, motion;
        double feed;
        int record_result, slot;  // slot recorded, -1 none
    } cases[] = {
        {1, 0, 0.0, 1, -1},                          // break: stop at the step
        {2, 0, 0.0, 0, ALARM_SLOT_RAPID},            // pause: recorded, go on
        {2, 1, 999999999.0, 0, ALARM_SLOT_TOO_FAST}, // a feed at the threshold is too fast
        {2, 1, 999999998.0, 1, -1},                  // below it: not a RAPID finding at all
        {0, 0, 0.0, 1, -1},                          // off: neither break nor pause stops
    };
    for (const Case& c : cases) {
        // Clears the slots and the count left by the previous case; without it the count would
        // reach 2 at the second recorded case.
        SetUp();
        settings(c.interference);
        g_motion_mode = c.motion;
        g_feed = c.feed;
        g_chk_cut_done = 1;
        EXPECT_EQ(alarm_record_block(), c.record_result) << c.interference << " " << c.motion;
        for (int s = 0; s < 10; s++)
            EXPECT_EQ(g_alarm_block_flags[s], s == c.slot ? 1 : 0) << s;
        EXPECT_EQ(g_alarm_block_count, c.slot >= 0 ? 1 : 0);
    }
}

// Two flags are up at once under arbor mode 4, yet one call fills one slot: the taper wins and the
// arbor slot stays 0.
TEST_F(AlarmTest, ArborPauseRecordsOnlyTheFirstOfTaperAttachmentArbor)
{
    settings(0, 4);
    g_chk_cut_done = 1;
    g_chk_cut_flags.taper = 1;
    g_chk_cut_flags.arbor = 1;
    EXPECT_EQ(alarm_record_block(), 0);
    EXPECT_EQ(g_alarm_block_flags[ALARM_SLOT_TAPER], 1);
    EXPECT_EQ(g_alarm_block_flags[ALARM_SLOT_ARBOR], 0);
}

TEST_F(AlarmTest, PairFlagsByTheirSetting)
{
    // For a pair, 2 records and goes on, while 1 stops the run.
    g_check_switches.pair[PAIR_TOOL_VICE] = 2;
    g_check_switches.pair[PAIR_HEAD_BASIC] = 1;
    cfg_update_check_flag();
    g_chk_tool_vice = 1;
    EXPECT_EQ(alarm_any_flag(), 1);
    EXPECT_EQ(alarm_record_block(), 0);
    // The pairs have their own slots from 11 up, behind those of the cutting findings; tool
    // against vice lands in slot 18.
    EXPECT_EQ(g_alarm_block_flags[11 + 7], 1);
    // The vice flag is still up, but one stopping pair is enough to turn the result to 1. The code
    // is then 45 and not the vice's lower 11, since a pair that only records is passed over.
    g_chk_head_basic = 1;
    EXPECT_EQ(alarm_record_block(), 1);
    EXPECT_EQ(alarm_pick_code(0), 45);
    // A raised pair whose setting is 0 still stops the run.
    alarm_clear_flags();
    g_chk_arbor_table = 1;
    EXPECT_EQ(alarm_record_block(), 1);
}

TEST_F(AlarmTest, SpindleRangeAppliesOnlyForward)
{
    settings(0, 0, 0, 0, 1);
    g_check_switches.spindle_given = 1;
    g_check_switches.spindle_values[0] = 100.0;
    g_check_switches.spindle_values[1] = 8000.0;
    g_chk_cut_done = 1;
    struct Case {
        int dir;
        double speed;
        int stop, code;
    } cases[] = {{1, 50.0, 1, 10}, {-1, 50.0, 0, 6}, {0, 1000.0, 1, 9}, {1, 9000.0, 1, 10}, {1, 100.0, 0, 6}};
    for (const Case& c : cases) {
        g_spindle_dir = c.dir;
        g_spindle_speed_d = c.speed;
        EXPECT_EQ(alarm_must_stop(), c.stop) << c.dir << " " << c.speed;
        EXPECT_EQ(alarm_pick_code(0), c.code) << c.dir << " " << c.speed;
    }
    // Code 10 has two texts, picked from the spindle speed at the time of the call, so the speed
    // must be set before asking: 50 is under the lower limit, 9000 over the upper.
    g_spindle_dir = 1;
    g_spindle_speed_d = 50.0;
    EXPECT_EQ(alarm_text(10, false), "Low Spindle Speed");
    g_spindle_speed_d = 9000.0;
    EXPECT_EQ(alarm_text(10, false), "Over Spindle Speed");
}

// Raises several findings together, then drops the winner step by step to see which code comes
// next. The steps build on each other's flags, so their order matters.
TEST_F(AlarmTest, PickCodeOrder)
{
    settings(1, 3, 2, 2);
    g_check_switches.pair[PAIR_TOOL_TABLE] = 1;
    g_check_switches.pair[PAIR_TOOL_VICE] = 1;
    g_chk_cut_done = 1;
    g_chk_cut_flags.taper = 1;
    g_chk_tool_table = 1;
    g_chk_tool_vice = 1;
    EXPECT_EQ(alarm_pick_code(0), 5);   // TAPER before every pair
    g_chk_cut_flags.taper = 0;
    // Table (14) and vice (11) are both up and both set to stop.
    EXPECT_EQ(alarm_pick_code(0), 11);  // the lower pair code
    alarm_clear_flags();
    g_chk_cut_done = 1;
    g_chk_cut_flags.attachment = 1;
    g_chk_cut_flags.arbor = 1;
    EXPECT_EQ(alarm_pick_code(0), 8);
    g_chk_cut_flags.attachment = 0;
    EXPECT_EQ(alarm_pick_code(0), 2);
    // Below break, a gang tool's cut still ends the run: it is named, after the stroke and the
    // interpreter's stop codes.
    settings(1, 1, 2, 2);
    g_chk_cut_flags.attachment = 1;
    // A stop code of 2 from the interpreter comes out as 102 and hides the attachment's 8 until it
    // is cleared.
    g_nc_end = 2;
    EXPECT_EQ(alarm_pick_code(0), 102);
    g_nc_end = 0;
    EXPECT_EQ(alarm_pick_code(0), 8);
    g_chk_cut_flags.attachment = 0;
    settings(1, 3, 2, 2);
    g_chk_cut_flags.arbor = 0;
    g_chk_cut_flags.over_length = 1;
    g_chk_cut_flags.over_chip = 1;
    EXPECT_EQ(alarm_pick_code(0), 3);
    g_chk_cut_flags.over_length = 0;
    EXPECT_EQ(alarm_pick_code(0), 4);
    alarm_clear_flags();
    // Both an over-stroke and an interpreter stop are present; the stroke wins. An axis of -1
    // means no over-stroke.
    g_stroke_axis = 1;
    g_nc_end = 2;
    EXPECT_EQ(alarm_pick_code(0), 91);
    g_stroke_axis = -1;
    EXPECT_EQ(alarm_pick_code(0), 102);
    g_nc_end = 0;
    g_motion_mode = 0;
    // In rapid motion the code is 1 even when the argument reports the cutting limit.
    EXPECT_EQ(alarm_pick_code(1), 1);
    // A feed at the rapid threshold: TOO FAST (6), unless the cutting limit stopped (7).
    g_motion_mode = 1;
    g_feed = 999999999.0;
    EXPECT_EQ(alarm_pick_code(0), 6);
    EXPECT_EQ(alarm_pick_code(1), 7);
}

TEST_F(AlarmTest, TextsInBothLanguages)
{
    struct Case {
        int code;
        const char* english;
        const char* japanese;
    } cases[] = {
        {1, "The tool was dameged. (G00 interference)", "工具が破損しました(G00干渉) --- Jキーで干渉位置と往復"},
        {7, "Too heavy Cutting. Tool was dameged.", "工具が過負荷で破損しました"},
        {11, "TOOLvsVICE interfered.", "工具とバイスが干渉しています。"},
        {14, "TOOLvsTABLE interfered.", "工具とTABLEが干渉しています。"},
        {17, "TOOLvsBASIC interfered.", "TOOLとBASICが干渉しています。"},
        {33, "HEAD1vsTABLE1 interfered.", "HEAD1とTABLE1が干渉しています。"},
        {45, "HEADvsBASIC interfered.", "HEADとBASICが干渉しています。"},
        {91, "Over Stroke of Y-axis!", "Y軸の可動範囲を越えました!"},
        {102, "Zero Feedrate!", "送り速度が0です!"},
        {107, "Value Out of Range!(12Line)", "指令値が範囲外です!(12行目)"},
        {15, "", ""},
        {110, "", ""},
    };
    // The stroke text takes its axis letter from here and code 107 its line number.
    g_stroke_letter = 'Y';
    g_line_no = 12;
    for (const Case& c : cases) {
        g_english_ui = 1;
        EXPECT_EQ(alarm_text(c.code, false), c.english) << c.code;
        g_english_ui = 0;
        // The Japanese text comes back in Shift-JIS, so the expected literal is converted first.
        // Codes 15 and 110 have no text in either language.
        EXPECT_EQ(alarm_text(c.code, false), c.japanese[0] ? enc_sjis(c.japanese) : "") << c.code;
    }
    g_english_ui = 1;
    // Run mode 0 drops the "(G00 interference)" ending.
    g_run_mode = 0;
    EXPECT_EQ(alarm_text(1, false), "The tool was dameged.");
}

TEST_F(AlarmTest, LogOnlyLinesContinueTheOpenLine)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's log.
    fs::path dir = fs::temp_directory_path() / ("velmor_alarm_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s/", dir.c_str());
    fs::remove(dir / "velmor.log");
    g_line_no = 12;
    g_code_check_column = 7;
    g_code_check_char = '$';
    g_eor_char = '%';
    log_open();
    // Leaves a line open without a newline, so the expected text shows that each alarm is appended
    // directly behind it.
    std::fputs("X", g_run_log);
    alarm_show(1, "body", 104);
    alarm_show(1, "body", 103);
    // A code without text writes nothing, not even the "(12) - " prefix.
    alarm_show(1, "body", 15);
    alarm_show(1, "body", 1);
    // Closing flushes the buffered text, which must happen before the file is read back.
    log_close();
    std::ifstream in(dir / "velmor.log", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "X(12) - 7\"$\" - Invalid Character!(12) - Start Code(%) is Not Found !"
                    "(12) - The tool was dameged. (G00 interference)");
    g_english_ui = 0;
    log_open();
    alarm_show(1, "body", 1);
    log_close();
    std::ifstream in2(dir / "velmor.log", std::ios::binary);
    std::string text2((std::istreambuf_iterator<char>(in2)), {});
    // Reopening appends, so the earlier text is skipped by its length. The log line leaves out the
    // J key hint that alarm_text adds for the same code.
    EXPECT_EQ(text2.substr(text.size()), std::string("(12) - ") + enc_sjis("工具が破損しました(G00干渉)"));
    fs::remove_all(dir);
    g_dir_log[0] = 0;
}

TEST_F(AlarmTest, GangLayoutToolsNameThemselves)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("velmor_alarm_layout_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s/", dir.c_str());
    fs::remove(dir / "velmor.log");
    // Tools 3 and 4 form the layout. With tool 3 current, code 11 is worded for the gang; the
    // result stored for tool 4 does not show in the line.
    g_layout_count = 2;
    g_layout_tools[0] = 3;
    g_layout_tools[1] = 4;
    g_layout_member[3] = g_layout_member[4] = 1;
    g_layout_results[4].code = 6;
    g_layout_same_pos = 0;
    g_cur_tool_no = 3;
    g_line_no = 8;
    log_open();
    alarm_show(1, "body", 11);
    g_cur_tool_no = 5;   // not in the layout: the plain text
    alarm_show(1, "body", 11);
    log_close();
    std::ifstream in(dir / "velmor.log", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "(8) - KUSHIHA and VICE interfered(8) - TOOLvsVICE interfered.");
    // Neither SetUp nor TearDown resets the layout globals, so they are put back here to keep them
    // out of later tests.
    g_layout_count = 0;
    g_layout_member[3] = g_layout_member[4] = 0;
    g_layout_results[4] = LayoutToolResult{};
    g_cur_tool_no = 0;
    fs::remove_all(dir);
    g_dir_log[0] = 0;
}

}  // namespace
