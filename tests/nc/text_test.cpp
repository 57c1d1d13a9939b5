// Line services: optional block skip, code check, REPLACE, and the fetch of lines from
// files (CR LF, last line without a line end, over-long lines).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "defs/ctl.h"
#include "defs/run_state.h"
#include "nc/nc_fetch.h"
#include "nc/nc_state.h"
#include "nc/nc_text.h"
#include "nc/nc_time.h"
#include "nc_harness.h"

namespace {

// Rule under test: the slash must open the block, and the digit after it picks the switch. With no
// digit, or with 0, switch 1 decides, so "/0G0" is skipped by switch 1 while "/5G0 X1." ignores it
// and answers to switch 5.
TEST(NcText, BlockSkipBySwitch)
{
    struct Case { const char* line; int switch_on; int skipped; };
    const Case cases[] = {
        {"/G0 X1.\n", 1, 1},
        {"/5G0 X1.\n", 1, 0},
        {"/5G0 X1.\n", 5, 1},
        {"/0G0\n", 1, 1},
        {"G0 /X1.\n", 1, 0},
        {"/1G0\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Nothing at the end of the body turns the switch off again, so each case starts from the
        // defaults; a leftover switch would blur which one caused the skip.
        nc_test_defaults();
        g_block_skip_switches[c.switch_on] = 1;
        std::strcpy(g_block_text, c.line);
        EXPECT_EQ(c.skipped, nc_block_skip());
    }
}

TEST(NcText, CodeCheckFindsBadCharactersAndSecondPoints)
{
    static char allowed[] = "XYZGM.()";
    struct Case { const char* line; const char* list; int end; int column; };
    // Columns count from 1: in "X1.2.3" the second point is the fifth character. The point count
    // starts anew at each word, so "X1.2Y3.4" passes, and points inside a comment do not count.
    // With a list set, digits pass although the list has none, but a space does not ("G1 X1."
    // stops at column 3). A comment passes only if its parenthesis is listed; its text is then not
    // held against the list.
    const Case cases[] = {
        {"X1.2.3\n", nullptr, 5, 5},
        {"X1.2Y3.4\n", nullptr, 0, 0},
        {"G1X1.(ab.c.d)\r\n", nullptr, 0, 0},
        {"G1(COMMENT)\n", "XYZGM.", 4, 3},
        {"G1(COMMENT)\n", allowed, 0, 0},
        {"G1 X1.\n", allowed, 4, 3},
        {"\n", allowed, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        nc_test_defaults();
        nc_reset();
        g_check_chars = const_cast<char*>(c.list);
        g_check_chars_len = c.list ? static_cast<int>(std::strlen(c.list)) : 0;
        int column = 0;
        EXPECT_EQ(c.end != 0, nc_code_check(c.line, &column) == 1);
        EXPECT_EQ(c.end, g_nc_end);
        EXPECT_EQ(c.column, column);
        g_check_chars = nullptr;
        g_check_chars_len = 0;
    }
}

TEST(NcText, ReplaceOnePassAndFirstOccurrence)
{
    static char ab[] = "AB", x[] = "X", xa[] = "XA", q[] = "QQ";
    struct Case { int type; int entries; const char* line; const char* want; };
    // Type 0 replaces each occurrence, type 1 just the first, and the entries run in table order
    // over the whole line. Last case: entry 0 turns "XAAB" into "XAX", then entry 1 turns the new
    // "XA" into "QQ", giving "QQX".
    const Case cases[] = {
        {0, 1, "ABAB", "XX"},
        {1, 1, "ABAB", "XAB"},
        {1, 2, "ABAB", "QQB"},    // the second entry sees the first one's result
        {0, 2, "XAAB", "QQX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        nc_test_defaults();
        g_replace_type = c.type;
        g_replace_count = c.entries;
        g_replace_from[0] = ab; g_replace_from_len[0] = 2;
        g_replace_to[0] = x;    g_replace_to_len[0] = 1;
        g_replace_from[1] = xa; g_replace_from_len[1] = 2;
        g_replace_to[1] = q;    g_replace_to_len[1] = 2;
        std::string line = c.line;
        nc_replace_words(line);
        EXPECT_EQ(c.want, line);
        g_replace_count = 0;
        // The table holds bare pointers to this test's arrays, so it is emptied before other code
        // reads it.
        g_replace_from[0] = g_replace_from[1] = g_replace_to[0] = g_replace_to[1] = nullptr;
    }
}

TEST(NcText, CrLfAndLfFilesGiveTheSameMoves)
{
    nc_test_defaults();
    NcRunResult lf = nc_test_run("G0 X1.\nG1 Y2. F10\nG0 Z3.");
    NcRunResult crlf = nc_test_run("G0 X1.\r\nG1 Y2. F10\r\nG0 Z3.");
    // The count is checked as well, since two equally truncated runs would also compare equal. The
    // third move comes from the line without a line end.
    EXPECT_EQ(3u, lf.moves.size());
    EXPECT_EQ(lf.moves, crlf.moves);
}

TEST(NcText, OverlongLineIsRefusedWholeAndNamed)
{
    nc_test_defaults();
    // The second line is 4 + 1100 = 1104 characters long.
    std::string text = "G0 X1.\nG0 Y" + std::string(1100, '1') + "\nG0 Z3.\n";
    NcRunResult r = nc_test_run(text);
    ASSERT_EQ(2u, r.moves.size());
    EXPECT_EQ("L1 G0 (0,0,0)->(1,0,0) F0 S0/M5 T0", r.moves[0]);
    // The start point is the end of the first move, so no part of the refused Y word took effect,
    // and the label L3 shows that the refused line still counts in the numbering.
    EXPECT_EQ("L3 G0 (1,0,0)->(1,0,3) F0 S0/M5 T0", r.moves[1]);
    EXPECT_EQ(1, r.warnings);
    EXPECT_NE(std::string::npos, r.last_warning.find("line 2"));
}

TEST(NcText, ReplaceThatWouldOverflowTheLineIsRefused)
{
    static char from[] = "X", to[] = "XXXXXXXXXX";
    nc_test_defaults();
    g_replace_count = 1;
    g_replace_from[0] = from; g_replace_from_len[0] = 1;
    g_replace_to[0] = to;     g_replace_to_len[0] = 10;
    // The line is 202 characters as read, but ten characters for each X would make it 2 + 200 * 10
    // = 2002, so the limit has to be checked during replacement and not just at the fetch.
    std::string text = "G0" + std::string(200, 'X') + "\nG0 Z1.\n";
    NcRunResult r = nc_test_run(text);
    g_replace_count = 0;
    g_replace_from[0] = g_replace_to[0] = nullptr;
    EXPECT_EQ(1, r.warnings);
    EXPECT_EQ(2, r.eof);
}

TEST(NcText, CommentDirectiveOnlyDuringARun)
{
    nc_test_defaults();
    g_save_work_each_proc = 0;
    std::strcpy(g_nc_path, "/tmp/a.b/prog.nc");
    // The run mode is still off here, so the directive must leave the flag alone.
    nc_comment_directive("VELMOR:SAVE WORK AT EACH PROCESS");
    EXPECT_EQ(0, g_save_work_each_proc);

    g_run_mode = 1;
    g_process_cut[3] = 1;
    g_process_index = 3;
    // Values unlike the current tool number 4 make the restart visible: slot 0 goes from 7 to 4
    // and slot 3 from 9 to 0.
    g_path_totals.proc_tools[0] = 7;
    g_path_totals.proc_tools[3] = 9;
    g_cur_tool_no = 4;
    // The leading space is accepted, and this wording sets the same flag as the WORK one.
    nc_comment_directive(" VELMOR:SAVE ZEV AT EACH PROCESS");
    EXPECT_EQ(1, g_save_work_each_proc);
    EXPECT_STREQ("/tmp/a.b/prog", g_snap_base);
    EXPECT_EQ(0, g_process_cut[3]);
    // The stretches start again with the tool in the spindle.
    EXPECT_EQ(0, g_process_index);
    EXPECT_EQ(4, g_path_totals.proc_tools[0]);
    EXPECT_EQ(0, g_path_totals.proc_tools[3]);
    g_cur_tool_no = 0;

    // Now the only point is in the folder name. It must not be taken for the start of an
    // extension, or the base would be cut to "/tmp/a".
    std::strcpy(g_nc_path, "/tmp/a.b/prog");
    nc_comment_directive("VELMOR:SAVE WORK AT EACH PROCESS");
    EXPECT_STREQ("/tmp/a.b/prog", g_snap_base);
    g_run_mode = 0;
    g_save_work_each_proc = 0;
    g_nc_path[0] = 0;
}

}  // namespace
