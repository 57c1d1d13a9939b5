// The report files of a run, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "../plat/size_limit.h"

#include "defs/ctl.h"
#include "defs/define.h"
#include "defs/lang.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "sim/alarm.h"
#include "sim/rep_files.h"
#include "sim/sim_tool.h"
#include "work/alarm_flags.h"
#include "work/work.h"

namespace fs = std::filesystem;

namespace {

// Sets the global state that the report writers read, lets them write into a scratch folder and
// compares the files with the expected text. A test fills in the current block, findings and
// switches, calls the writers, then calls the matching close function before it reads the file.
// The state is shared by the whole process, so the fixture resets the common part around each
// test. A test that changes other globals, such as the tool table, puts them back itself.
class RepFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int n = 0;
        saved_ = fs::current_path();
        // The process id keeps test processes running side by side apart, and the counter
        // separates the tests of one process.
        dir_ = fs::temp_directory_path() / ("velmor_rep_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::create_directories(dir_);
        // The interference reports and limit logs are named without a folder, so they land
        // wherever the current folder is.
        fs::current_path(dir_);
        g_check_switches = CheckSwitches{};
        g_check_switches.rapid_feed_threshold = 999999999.0;
        alarm_clear_flags();
        std::memset(g_alarm_block_flags, 0, sizeof g_alarm_block_flags);
        g_alarm_block_count = 0;
        g_alarm_block_text[0] = 0;
        g_subprog_depth = 0;
        g_english_ui = 1;
        g_work_defined = 1;
        rep_reset_run();
    }
    void TearDown() override
    {
        rep_reset_run();
        g_work_defined = 0;
        // The scratch folder must stop being the current one before it is deleted, or the next
        // SetUp could not read its current folder.
        fs::current_path(saved_);
        fs::remove_all(dir_);
    }
    std::string get(const char* name)
    {
        std::ifstream in(dir_ / name, std::ios::binary);
        // A file that cannot be opened reads as an empty string, so a test that cares whether the
        // file exists has to ask separately.
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    void block(int line, const char* text)
    {
        // Reports print these two globals as "3:G00 Z-5."; the text brings its own newline, which
        // ends that line of the record.
        g_line_no = line;
        std::snprintf(g_block_text, sizeof g_block_text, "%s", text);
    }
    fs::path dir_, saved_;
};

// Findings of one block share a record, joined by " + ", while the alarm text names just the first
// of them.
TEST_F(RepFilesTest, InterferenceReportHasOneRecordPerBlock)
{
    block(3, "G00 Z-5.\n");
    g_alarm_block_flags[ALARM_SLOT_RAPID] = 1;
    g_alarm_block_count = 1;
    rep_write_interference();
    // Writing the record moves the block's count from 1 to 2.
    EXPECT_EQ(g_alarm_block_count, 2);
    EXPECT_STREQ(g_alarm_block_text, "RAPID(G00) Collide");
    block(5, "G00 Z-6.\n");
    // The rapid flag of block 3 is not cleared here, yet the expected second record lacks
    // RAPID(G00): writing a record has to use up its flags.
    g_alarm_block_flags[ALARM_SLOT_OVER_LENGTH] = 1;
    g_alarm_block_flags[ALARM_SLOT_TOO_FAST] = 1;
    g_alarm_block_count = 1;
    rep_write_interference();
    EXPECT_STREQ(g_alarm_block_text, "OVER LENGTH");
    EXPECT_TRUE(nc_show_interference_file());
    EXPECT_EQ(get("interference.txt"), "<<< INTERFERENCE INFORMATION >>>\n--------------"
                                       "\nRAPID(G00)\n3:G00 Z-5.\n"
                                       "\nOVER LENGTH + TOO FAST\n5:G00 Z-6.\n");
}

// The same four findings are worded differently by the two reports: the arbor pairs share one
// "ARBORvs" prefix in both, but the tables after it come in opposite order.
TEST_F(RepFilesTest, PairGroupsInBothReports)
{
    for (int i : {PAIR_TOOL_VICE, PAIR_TOOL_TABLE2, PAIR_ARBOR_TABLE, PAIR_ARBOR_TABLE1})
        g_check_switches.pair[i] = 2;
    cfg_update_check_flag();
    g_chk_tool_vice = g_chk_tool_table2 = g_chk_arbor_table = g_chk_arbor_table1 = 1;
    block(7, "X10.\n");
    // No block flag is set by hand in this test; the g_chk findings pass through
    // alarm_record_block before the report is written.
    EXPECT_EQ(alarm_record_block(), 0);
    rep_write_interference();
    nc_show_interference_file();
    EXPECT_EQ(get("interference.txt"), "<<< INTERFERENCE INFORMATION >>>\n--------------"
                                       "\nVICE + TABLE2 + ARBORvsTABLE1,TABLE\n7:X10.\n");
    EXPECT_STREQ(g_alarm_block_text, "VICE Collide");

    // The old content must be gone from the expected text, which shows that a wanted report
    // replaces the earlier file.
    std::ofstream("interference2.txt") << "old";
    rep_open_interference2();
    ASSERT_EQ(g_interf2_wanted, 1);
    // Two findings in block 7 give one "7:X10." heading followed by two groups, each closed by a
    // colon; block 8 then starts a heading of its own.
    rep_write_interference2_line();
    rep_write_interference2_line();
    block(8, "X20.\n");
    rep_write_interference2_line();
    nc_show_interference_file();
    EXPECT_EQ(get("interference2.txt"), "<<< INTERFERENCE2 INFORMATION >>>\n--------------"
                                        "\n7:X10.\nVICE+TABLE2+ARBORvsTABLE,TABLE1:VICE+TABLE2+ARBORvsTABLE,TABLE1:"
                                        "\n8:X20.\nVICE+TABLE2+ARBORvsTABLE,TABLE1:");
}

// A cut without any collision finding creates no report and leaves an earlier interference2.txt as
// it was.
TEST_F(RepFilesTest, NoFindingNoFile)
{
    g_check_switches.interference = 2;
    cfg_update_check_flag();
    std::ofstream("interference2.txt") << "old";
    g_motion_mode = 1;
    g_feed = 100.0;
    g_chk_cut_done = 1;
    rep_open_interference2();
    EXPECT_EQ(g_interf2_file, nullptr);
    EXPECT_FALSE(nc_show_interference_file());
    EXPECT_EQ(get("interference2.txt"), "old");
    EXPECT_FALSE(fs::exists("interference.txt"));
}

// Only a dot in the last path component starts an extension, with either slash as separator:
// "/a/b.d/prog" keeps its folder's dot, and "a.b.nc" loses just ".nc".
TEST_F(RepFilesTest, WarningFileNames)
{
    struct Case {
        const char* nc;
        const char* warning;
    } cases[] = {
        {"/a/b/prog.nc", "/a/b/prog_warning.txt"},
        {"/a/b.d/prog", "/a/b.d/prog_warning.txt"},
        {"C:\\x.y\\prog", "C:\\x.y\\prog_warning.txt"},
        {"prog.", "prog_warning.txt"},
        {"a.b.nc", "a.b_warning.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rep_warning_name(c.nc), c.warning) << c.nc;
}

TEST_F(RepFilesTest, WarningFileRecord)
{
    std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", (dir_ / "job.nc").c_str());
    g_warning_level = 1;
    block(4, "G01 A90. C200.\n");
    // The arguments are both start angles, then both end angles: (0, 10) to (90, 200).
    rep_warn_rotary_long_move(0.0, 10.0, 90.0, 200.0);
    EXPECT_EQ(rep_close_warning_file(), (dir_ / "job_warning.txt").string());
    EXPECT_EQ(get("job_warning.txt"), "<<< WARNING INFORMATION >>>\n-----------\n"
                                      "4:G01 A90. C200.\n* Long movement of rotary axis *\n"
                                      "( 0.000000 , 10.000000 ) -> ( 90.000000 , 200.000000 )\n\n");
    // At level 0 the same move is not recorded, and closing returns an empty name because there is
    // no file.
    g_warning_level = 0;
    rep_warn_rotary_long_move(0.0, 10.0, 90.0, 200.0);
    EXPECT_EQ(rep_close_warning_file(), "");
}

// A limit line starts with the block's line number in the main program and with the subprogram's
// name inside one.
TEST_F(RepFilesTest, LimitLogLinesBySubProgram)
{
    g_max_tool = 5;
    ASSERT_TRUE(tool_table_alloc());
    // The tool's mode picks the log file: 12 leads to limitsp.txt, 11 to limitp.txt.
    g_tool_limits[2].mode = 12;
    g_rot_letters[0] = 'A';
    g_rot_letters[1] = 'C';
    rep_open_limit_log(2);
    // X, Y and Z of the line come from the tip; from the machine position only the last two values
    // appear, labelled with the rotary letters A and C.
    const double tip[3] = {1.5, -2.0, 3.25};
    const double mach[5] = {0, 0, 0, 90.0, -45.0};
    block(9, "G01 X1.\n");
    rep_write_limit_line(tip, mach, 12.5);
    g_subprog_depth = 1;
    std::strcpy(g_subprog_names[0], "O100");
    g_subprog_line_no[0] = 3;
    rep_write_limit_line(tip, mach, 1.0);
    g_subprog_depth = 0;
    EXPECT_EQ(rep_close_limit_log(), "limitsp.txt");
    std::string text = get("limitsp.txt");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "9:X1.500000Y-2.000000Z3.250000A90.000000C-45.000000:12.500000(A)\n");
    EXPECT_EQ(text.substr(text.find('\n') + 1, 5), "O100:");
    tool_table_free();
    g_max_tool = -1;
}

// Each report of a run made unwritable: a folder of its name (it cannot be opened) and a
// file-size limit below its size (it cannot be completed, as on a full disk). Its failure is said
// once with its name, though the run writes to it at every finding, and counted for the job; the
// file that was there stays as it was.
TEST_F(RepFilesTest, AReportThatCannotBeWrittenIsSaidOnceWithItsName)
{
    std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", (dir_ / "job.nc").c_str());
    g_max_tool = 5;
    ASSERT_TRUE(tool_table_alloc());
    g_tool_limits[1].mode = 11;
    g_tool_limits[2].mode = 12;
    g_check_switches.pair[PAIR_TOOL_VICE] = 2;
    cfg_update_check_flag();
    g_chk_tool_vice = 1;
    g_warning_level = 1;
    // A finding as the run records it in each report: the run opens the report while it has none.
    auto interference = [] {
        g_alarm_block_flags[ALARM_SLOT_RAPID] = 1;
        g_alarm_block_count = 1;
        rep_write_interference();
    };
    auto per_step = [] {
        // When opening fails the handle stays null, so all 100 findings try again; the message
        // must still appear once.
        if (!g_interf2_file)
            rep_open_interference2();
        rep_write_interference2_line();
    };
    auto limit = [] {
        const double tip[3] = {1.0, 2.0, 3.0};
        const double mach[5] = {0, 0, 0, 0, 0};
        if (!g_limit_log)
            rep_open_limit_log(g_cur_tool_no);
        rep_write_limit_line(tip, mach, 1.0);
    };
    auto warning = [] { rep_warn_rotary_long_move(0.0, 10.0, 90.0, 200.0); };
    const struct {
        const char* name;             // in the folder of the run
        std::string said;             // the name as said
        int tool;                     // the current tool (its limit mode picks the log)
        std::function<void()> write;  // one finding
        std::function<bool()> close;  // true when the report reached its file
    } reports[] = {
        {"interference.txt", "interference.txt", 1, interference, [] { return nc_show_interference_file(); }},
        {"interference2.txt", "interference2.txt", 1, per_step, [] { return nc_show_interference_file(); }},
        {"limitp.txt", "limitp.txt", 1, limit, [] { return rep_close_limit_log() != ""; }},
        {"limitsp.txt", "limitsp.txt", 2, limit, [] { return rep_close_limit_log() != ""; }},
        {"job_warning.txt", (dir_ / "job_warning.txt").string(), 1, warning,
         [] { return rep_close_warning_file() != ""; }},
    };
    for (const auto& r : reports) {
        for (const bool folder : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (folder ? " as a folder" : " beyond the file-size limit"));
            // Forgets the failure already reported and its count, so that each combination of
            // report and obstacle starts from zero.
            rep_reset_run();
            g_cur_tool_no = r.tool;
            if (folder)
                fs::create_directory(dir_ / r.name);
            else
                std::ofstream(dir_ / r.name) << "what was there\n";
            bool written = true;
            std::string err;
            // An interference record here takes at least 23 bytes, so 100 of them pass 2300 bytes
            // and cannot fit in 1000.
            under_file_size_limit(1000, [&] {
                testing::internal::CaptureStderr();
                for (int line = 1; line <= 100; line++) {
                    block(line, "G00 Z-5.\n");
                    r.write();
                }
                // Closing stays inside both the size limit and the capture, since buffered text
                // may fail to reach the file only at this point.
                written = r.close();
                err = testing::internal::GetCapturedStderr();
            });
            EXPECT_FALSE(written);
            const std::string said = r.said + (folder ? ": Write protect\n" : ": The report could not be written.\n");
            EXPECT_NE(err.find(said), std::string::npos) << err;
            // Equal first and last positions mean one occurrence, given that the check above found
            // the text at all.
            EXPECT_EQ(err.find(said), err.rfind(said)) << err;
            EXPECT_EQ(rep_unwritten_reports(), 1);
            if (!folder) {
                EXPECT_EQ(get(r.name), "what was there\n");
            }
            fs::remove_all(dir_ / r.name);
        }
    }
    rep_reset_run();
    EXPECT_EQ(rep_unwritten_reports(), 0);
    // SetUp does not reset these globals, so they would carry over into later tests.
    g_chk_tool_vice = 0;
    g_warning_level = 0;
    g_cur_tool_no = 0;
    tool_table_free();
    g_max_tool = -1;
}

// The warning file of a program whose path fits but whose warning file's would not: said with
// the whole name, never written under some other name.
TEST_F(RepFilesTest, AWarningFileBeyondThePathLimitIsSaid)
{
    // The folder, a slash and the padding make 251 bytes; ".nc" brings the path to 254, which fits
    // in 255, while "_warning.txt" would bring it to 263. The folder's own path must be shorter
    // than 250 bytes, as the subtraction is unsigned.
    const std::string nc = (dir_ / std::string(250 - dir_.string().size(), 'n')).string() + ".nc";
    std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", nc.c_str());
    g_warning_level = 1;
    block(4, "G01 A90. C200.\n");
    testing::internal::CaptureStderr();
    rep_warn_rotary_long_move(0.0, 10.0, 90.0, 200.0);
    // The second finding meets the same failure and must add neither a message nor a count.
    rep_warn_rotary_long_move(0.0, 10.0, 90.0, 200.0);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string said = rep_warning_name(g_nc_path) + ": The path is longer than 255 bytes.\n";
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_EQ(err.find(said), err.rfind(said)) << err;
    EXPECT_EQ(rep_close_warning_file(), "");
    EXPECT_EQ(rep_unwritten_reports(), 1);
    // Looks for a shortened name too: no file name in the folder may contain "warning".
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find("warning"), std::string::npos) << entry.path();
    g_warning_level = 0;
}

}  // namespace
