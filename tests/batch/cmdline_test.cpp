// The command line: files sorted by suffix, every option, the refusals and the consistency rules.
#include "defs/cmdline_state.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/cmdline.h"
#include "ext/script_state.h"

#include "lang_words.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Each test drives the command line parser through this function and then reads the globals that
// the parser filled. It puts the script state back, empties the NC, tool, control and machine
// paths and zeroes both pitches before it hands the line over, so an expectation sees the outcome
// of one line and nothing left from the one before. Nothing is returned: a refusal shows in
// g_cmdline_errors, on stderr or in g_cmdline_withdrawn, and a field the line did not set shows
// its reset value.
void parse(const std::string& line)
{
    script_state_reset();
    g_nc_path[0] = 0;
    g_ttl_path[0] = g_ctl_path[0] = g_mtl_path[0] = 0;
    g_work_pitch = g_move_pitch = 0.0;
    script_parse_command_line(line.c_str());
}

// The texts of the message file for the life of the object.
struct English {
    // The initialiser runs before the constructor's body, so this holds the language from before
    // the switch. The destructor puts it back however the test is left.
    const int saved = g_english_ui;
    English() { g_english_ui = 1; }
    ~English() { g_english_ui = saved; }
};

std::string data(const char* name)
{
    return std::string(VELMOR_TEST_DATA) + "/batch/" + name;
}

}  // namespace

TEST(CommandLine, FilesGoToTheirPathsBySuffixAndTheFirstOfAKindWins)
{
    // The suffix is matched in any case. B.TTL is a second file of the same kind as a.ttl: it is
    // passed over without counting as an error, and the first one stays.
    parse("a.ttl B.TTL c.Ctl d.MTL s.mac  set.ini col.ctc stock.zev");
    EXPECT_STREQ(g_ttl_path, "a.ttl");
    EXPECT_STREQ(g_ctl_path, "c.Ctl");
    EXPECT_STREQ(g_mtl_path, "d.MTL");
    EXPECT_STREQ(g_script_path, "s.mac");
    EXPECT_EQ(g_script_pending, 1);
    EXPECT_STREQ(g_cmd_ini_name, "set.ini");
    EXPECT_STREQ(g_ctc_path, "col.ctc");
    EXPECT_STREQ(g_stock_path, "stock.zev");
    // Naming a stock file is enough to ask for loading it, and that alone makes the run an
    // automatic one.
    EXPECT_EQ(g_auto_load_work, 1);
    EXPECT_EQ(g_auto_requested, 1);
    EXPECT_EQ(g_cmdline_errors, 0);
}

TEST(CommandLine, NcPathsWithBlanksQuotedAndUnquoted)
{
    // The name holds two blanks, so without quotes the path is spread over at least three words
    // and the parser has to put them together again, yet stop before -X6.
    std::string path = data("name with blanks.nc");
    parse("\"" + path + "\" -X6");
    EXPECT_EQ(std::string(g_nc_path), path);
    EXPECT_EQ(g_auto_cut_mode.load(), 6);
    parse(path + " -X6");
    EXPECT_EQ(std::string(g_nc_path), path);
    EXPECT_EQ(g_auto_cut_mode.load(), 6);
    EXPECT_EQ(g_auto_select_nc, 1);
}

TEST(CommandLine, MissingNcFileKeepsItsNameAndTheRestOfTheLine)
{
    // A word without a suffix is taken as the NC path even when there is no such file. The options
    // behind it must still be read as options and not be swallowed as further parts of a name with
    // blanks.
    parse("missing-part -X6 -O out.zev -T tools.ttl");
    EXPECT_STREQ(g_nc_path, "missing-part");
    EXPECT_EQ(g_auto_select_nc, 1);
    EXPECT_EQ(g_auto_cut_mode.load(), 6);
    EXPECT_STREQ(g_save_path, "out.zev");
    EXPECT_STREQ(g_ttl_path, "tools.ttl");
}

TEST(CommandLine, StlOrientationSuffix)
{
    // The orientation is glued to the suffix and is cut off the path. It is stored as a signed
    // axis number: +Y gives 2 and -Z gives -3.
    parse("part.STL+Y");
    EXPECT_STREQ(g_stock_path, "part.STL");
    EXPECT_EQ(g_stock_orientation, 2);
    // With a quoted name the orientation stands behind the closing quote.
    parse("\"my part.stl\"-Z");
    EXPECT_STREQ(g_stock_path, "my part.stl");
    EXPECT_EQ(g_stock_orientation, -3);
}

TEST(CommandLine, DefinitionOptionsAppendTheirSuffix)
{
    // The suffix is added only where the name has none: "my" becomes my.INI, while mill.mtl stays
    // as written. The number after the comma in "tools,7" is the tool number and is split off
    // before the suffix is added.
    parse("-I my -IC \"col ours\" -T tools,7 -C hanuc -M mill.mtl");
    EXPECT_STREQ(g_cmd_ini_name, "my.INI");
    EXPECT_STREQ(g_ctc_path, "col ours.CTC");
    EXPECT_STREQ(g_ttl_path, "tools.TTL");
    EXPECT_EQ(g_cmdline_tool_no, 7);
    EXPECT_STREQ(g_ctl_path, "hanuc.CTL");
    EXPECT_STREQ(g_mtl_path, "mill.mtl");
}

TEST(CommandLine, StockDefinitions)
{
    // The six numbers are one corner followed by the opposite one, each as x, y, z. Asking for a
    // stock this way also requests that it be loaded.
    parse("prog.nc -X6 -D (0,0,-20,100,80,0)");
    EXPECT_EQ(g_work_def_kind, 1);
    const double box[6] = {0, 0, -20, 100, 80, 0};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(g_cmd_box[i], box[i]);
    EXPECT_EQ(g_auto_load_work, 1);
    // The letter after -D makes it a cylinder of kind 3. Its axis is stored as 1 for Y, unlike the
    // stock orientation, where +Y is 2.
    parse("prog.nc -X6 -DY (1,2,3,40,25,5)");
    EXPECT_EQ(g_work_def_kind, 3);
    EXPECT_EQ(g_cmd_cylinder_axis, 1);
    EXPECT_EQ(g_cmd_cylinder[4], 25.0);
    // The modifiers after the stock name are taken one by one: W is the coordinate letter, MX5
    // mirrors in X with the value 5, and S takes a centre and then the factors. The first factor
    // is therefore the 2 of the second bracket, not the 1 of the first.
    parse("-D stock,W,MX5,S(1,2,3)(2,1,1) -O out.stl,b");
    EXPECT_STREQ(g_stock_path, "stock.ZEV");
    EXPECT_EQ(g_stock_coord_letter, 'W');
    EXPECT_EQ(g_stock_mirror_on[0], 1);
    EXPECT_EQ(g_stock_mirror[0], 5.0);
    EXPECT_EQ(g_stock_scale_mode, 1);
    EXPECT_EQ(g_stock_scale[0], 2.0);
    // The save kind follows the target: ",b" after an .stl name gives 3, a plain .stl gives 2 and
    // .zev gives 1.
    EXPECT_EQ(g_auto_save_work, 3);
}

TEST(CommandLine, ReversedEmptyBoxesAndBadCylindersAreRefused)
{
    // Each line breaks one rule: X reversed, Z reversed, no extent in Y (5 to 5), a cylinder whose
    // fourth number is zero, one whose fifth is negative, one whose sixth equals its fifth, and a
    // box with only three numbers.
    const char* const bad[] = {
        "prog.nc -X6 -D (10,0,0,0,10,10)", "prog.nc -X6 -D (0,0,0,10,10,0)",
        "prog.nc -X6 -D (0,5,0,10,5,10)",  "prog.nc -X6 -DZ (0,0,0,0,10,0)",
        "prog.nc -X6 -DX (0,0,0,10,-1,0)", "prog.nc -X6 -DX (0,0,0,10,5,5)",
        "prog.nc -X6 -D (1,2,3)",
    };
    for (const char* line : bad) {
        parse(line);
        // A refused definition leaves no stock kind behind, and it counts as one error rather than
        // one for each bad number.
        EXPECT_EQ(g_work_def_kind, 0) << line;
        EXPECT_EQ(g_cmdline_errors, 1) << line;
    }
}

TEST(CommandLine, PensOutsideOneToSixteenAreRefused)
{
    struct Case {
        const char* arg;
        int pen;
        int paint;
        int errors;
    };
    // The pen is read as a decimal number or as a letter, so AC and 16C both give pen 16. P and C
    // without a pen select paint 1 and 2 instead. 16 is the last pen taken; 0, 17 and 19 are
    // refused and leave both fields at zero.
    const Case cases[] = {
        {"-XP 1C", 1, 0, 0},  {"-XP 15C", 15, 0, 0}, {"-XP AC", 16, 0, 0}, {"-XP P", 0, 1, 0},
        {"-XP C", 0, 2, 0},   {"-XP 16C", 16, 0, 0}, {"-XP 17C", 0, 0, 1}, {"-XP 19C", 0, 0, 1},
        {"-XP 0C", 0, 0, 1},
    };
    for (const Case& c : cases) {
        // The stock and the save have to be on the line: a paint request without them is
        // withdrawn, and the row would then show zeros for the wrong reason.
        parse(std::string("s.zev -O o.zev ") + c.arg);
        EXPECT_EQ(g_auto_paint_pen, c.pen) << c.arg;
        EXPECT_EQ(g_auto_paint, c.paint) << c.arg;
        EXPECT_EQ(g_cmdline_errors, c.errors) << c.arg;
    }
}

TEST(CommandLine, CutAndVerifyRequests)
{
    struct Case {
        const char* line;
        int cut, keep, silent, no_view, batch_end, quiet, verify;
    };
    // A 0 after the mode digit keeps the work, so -X30 is mode 3 with keep. The letter n depends
    // on the mode: with 3 it means silent, with 5 it turns off the interference view. -V6 alone
    // verifies with mode 6 and is quiet, but beside -X1 the verify value is only 1. In the last
    // row the cut is dropped because there is no NC file, while batch end and quiet stay set.
    const Case cases[] = {
        {"p.nc -X2", 2, 0, 0, 0, 0, 0, 0},   {"p.nc -X30", 3, 1, 0, 0, 0, 0, 0},
        {"p.nc -X3n", 3, 0, 1, 0, 0, 0, 0},  {"p.nc -X5n", 5, 0, 0, 1, 1, 0, 0},
        {"p.nc -X60", 6, 1, 0, 0, 1, 1, 0},  {"p.nc -V6 -X1", 1, 0, 0, 0, 0, 0, 1},
        {"p.nc -V6", 0, 0, 0, 0, 0, 1, 6},   {"-X6", 0, 0, 0, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        parse(c.line);
        EXPECT_EQ(g_auto_cut_mode.load(), c.cut) << c.line;
        EXPECT_EQ(g_auto_keep_work, c.keep) << c.line;
        EXPECT_EQ(g_auto_silent, c.silent) << c.line;
        EXPECT_EQ(g_auto_no_interference_view, c.no_view) << c.line;
        EXPECT_EQ(g_auto_batch_end, c.batch_end) << c.line;
        EXPECT_EQ(g_batch_quiet, c.quiet) << c.line;
        EXPECT_EQ(g_auto_verify, c.verify) << c.line;
    }
}

TEST(CommandLine, ConsistencyRules)
{
    // A paint request without a save is withdrawn; with nothing else there is no automation.
    parse("s.zev -XP P");
    EXPECT_EQ(g_auto_paint, 0);
    // This time the save is there but no stock to paint, so the paint goes, and the save alone
    // does not make an automatic run either.
    parse("-XP P -O o.zev");
    EXPECT_EQ(g_auto_paint, 0);
    EXPECT_EQ(g_auto_requested, 0);
    // A batch operation clears the cut and the NC selection.
    parse("p.nc -X6 s.zev -O o.zev -XM (1,2,3)");
    EXPECT_EQ(g_auto_move, 1);
    EXPECT_EQ(g_auto_cut_mode.load(), 0);
    EXPECT_EQ(g_auto_select_nc, 0);
    EXPECT_EQ(g_auto_move_vector[2], 3.0);
    // Conversion: a stock alone with a save is quiet; stock and NC without a cut drop the save.
    parse("s.zev -O o.stl");
    EXPECT_EQ(g_auto_save_work, 2);
    EXPECT_EQ(g_batch_quiet, 1);
    parse("s.zev p.nc -O o.stl");
    EXPECT_EQ(g_auto_save_work, 0);
    // A save is dropped with cut mode 1 and kept with mode 2, although the two lines differ in
    // nothing else.
    parse("p.nc -X1 -O o.zev");
    EXPECT_EQ(g_auto_save_work, 0);
    parse("p.nc -X2 -O o.zev");
    EXPECT_EQ(g_auto_save_work, 1);
}

TEST(CommandLine, PitchesStartPointAndWindow)
{
    // The pitches are given as work, then move. M before the start point marks machine
    // coordinates, and five numbers add two more values to x, y and z. A blank after the opening
    // bracket of the window is allowed.
    parse("-P (0.5,0.25) -S M(1,2,3,4,5) -( 10,20,300,400) -G 2 -F 15 -N");
    EXPECT_EQ(g_work_pitch, 0.5);
    EXPECT_EQ(g_move_pitch, 0.25);
    EXPECT_EQ(g_cmd_start_count, 5);
    EXPECT_EQ(g_cmd_start_machine, 1);
    EXPECT_EQ(g_cmd_start_pos[4], 5.0);
    EXPECT_EQ(g_cmd_window_rect[3], 400);
    EXPECT_EQ(g_ideal_processor, 2);
    EXPECT_EQ(g_panel_font_height, 15);
    EXPECT_EQ(g_no_menu, 1);
    // A zero pitch is refused, and g_work_pitch keeps the 0.0 that parse() gave it.
    parse("-P (0,1)");
    EXPECT_EQ(g_cmdline_errors, 1);
    EXPECT_EQ(g_work_pitch, 0.0);
}

// A panel font taller than the toolkit still draws is refused on stderr and in the run log; the
// default height stays and the rest of the line is taken.
TEST(CommandLine, FontHeightsAboveTheBoundAreRefused)
{
    // The expected texts below are the English ones, so the language has to be fixed before the
    // first line is parsed.
    const English english;
    // The process id keeps test processes that run at the same time out of each other's log
    // folder.
    const std::string dir = testing::TempDir() + "velmor_font_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir.c_str());
    // 72 is the last height taken and 73 the first refused. The -N behind it shows that the parser
    // goes on after the refusal.
    const struct {
        const char* line;
        int height;
        const char* said;
    } cases[] = {
        {"-F 72 -N", 72, ""},
        {"-F 73 -N", 0, "-F 73: a panel font height above 72 pixels cannot be drawn; the default "
                        "height 13 is used\n"},
        {"-F 99999 -N", 0, "-F 99999: a panel font height above 72 pixels cannot be drawn; the "
                           "default height 13 is used\n"},
    };
    for (const auto& c : cases) {
        // The log is removed before each case so that a message from an earlier line cannot
        // satisfy or spoil the check of the next.
        std::filesystem::remove(dir + "/velmor.log");
        testing::internal::CaptureStderr();
        parse(c.line);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.line;
        EXPECT_EQ(g_panel_font_height, c.height) << c.line;
        EXPECT_EQ(g_no_menu, 1) << c.line;
        // The refusal is only a message: the default height serves instead, so it is not counted
        // as an error.
        EXPECT_EQ(g_cmdline_errors, 0) << c.line;
        // If no log was written the stream fails to open and the text read is empty, which is what
        // the accepted height expects.
        std::ifstream in(dir + "/velmor.log");
        std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string said = c.said;
        // For a refused height the log must end with the message and have something in front of
        // it. For the accepted one the message is empty, so the left side is true for any log with
        // content, and expecting false demands that nothing was logged at all.
        EXPECT_EQ(log.size() > said.size() && log.compare(log.size() - said.size(), said.size(), said) == 0,
                  !said.empty()) << log;
    }
    // The log folder is about to be deleted, so the global must stop pointing to it before later
    // tests run.
    g_dir_log[0] = 0;
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, DifferenceArgument)
{
    // The result is 0 when the whole text was used, 1 when something is left over behind a valid
    // argument, and -1 when the argument is refused.
    struct Case {
        const char* text;
        int result, area, paint, pen, keep;
        double margin, offset;
    };
    // The sign goes into area and the margin stays positive: -0.1NP gives area -1 and margin 0.1.
    // A number after H paints with that pen, so 0.3H12K,0.05 gives paint 2, pen 12, keep and
    // offset 0.05. In 0.3HPX the X is left over. Plain 0.3 lacks the H or N and is refused.
    const Case cases[] = {
        {"+0.2H", 0, 1, 0, 0, 0, 0.2, 0.0},      {"-0.1NP", 0, -1, 1, 0, 0, 0.1, 0.0},
        {"0.3H12K,0.05", 0, 1, 2, 12, 1, 0.3, 0.05}, {"0.3HPX", 1, 1, 1, 0, 0, 0.3, 0.0},
        {"0.3", -1, 1, 0, 0, 0, 0.3, 0.0},
    };
    for (const Case& c : cases) {
        // The parser writes into this shared request, so a fresh one keeps the fields of the
        // previous case from passing for this one's.
        g_diff_request = DiffRequest{};
        int r = script_parse_diff_arg(c.text);
        EXPECT_EQ(r, c.result) << c.text;
        // After a refusal the contents of the request are not checked; the other columns of that
        // row are not compared.
        if (r < 0)
            continue;
        EXPECT_EQ(g_diff_request.area, c.area) << c.text;
        EXPECT_EQ(g_diff_request.paint, c.paint) << c.text;
        EXPECT_EQ(g_diff_request.pen, c.pen) << c.text;
        EXPECT_EQ(g_diff_request.keep_colour, c.keep) << c.text;
        EXPECT_DOUBLE_EQ(g_diff_request.margin, c.margin) << c.text;
        EXPECT_DOUBLE_EQ(g_diff_request.offset, c.offset) << c.text;
    }
}

TEST(CommandLine, UnknownOptionsAndOverlongNamesAreReported)
{
    parse("-Q");
    EXPECT_EQ(g_cmdline_errors, 1);
    // An unknown word with a slash is an error but leaves the NC file before it alone. A slash by
    // itself proves nothing, as /tmp shows: it passes without an error.
    parse("prog.nc /X6");
    EXPECT_EQ(g_cmdline_errors, 1);
    EXPECT_STREQ(g_nc_path, "prog.nc");
    parse("/tmp");
    EXPECT_EQ(g_cmdline_errors, 0);
    // The name has 304 characters. It is refused whole, not cut to fit, so the path stays empty.
    parse(std::string(300, 'a') + ".ttl");
    EXPECT_EQ(g_cmdline_errors, 1);
    EXPECT_STREQ(g_ttl_path, "");
    // Options whose file name is missing: never the hidden name ".ZEV".
    for (const char* line : {"-D", "-D \"\" -O o.zev", "box.zev -O", "box.zev -O \"\"", "-K"}) {
        parse(line);
        EXPECT_EQ(g_cmdline_errors, 1) << line;
        EXPECT_STRNE(g_save_path, ".ZEV") << line;
        EXPECT_STRNE(g_stock_path, ".ZEV") << line;
        EXPECT_STRNE(g_basic_model_path, ".ZEV") << line;
    }
}

// A word that begins with "-" is an option wherever it stands, never the file of the option
// before it: that one is refused as one without its file, and the word is read as the option it
// is (here the box of -D, which the job then uses).
TEST(CommandLine, AnOptionWordIsNoFileOfTheOptionBeforeIt)
{
    const English english;
    for (const char* option : {"-O", "-K", "-I", "-IC", "-T", "-C", "-M", "-D"}) {
        // The two separated forms must behave alike. The empty one glues -D to the option, as in
        // -O-D(0,0,-10,50,40,0).
        for (const std::string& after : {std::string(" "), std::string(" \t "), std::string()}) {
            const std::string line = std::string("prog.nc -X6 ") + option + after + "-D(0,0,-10,50,40,0)";
            SCOPED_TRACE(line);
            testing::internal::CaptureStderr();
            parse(line);
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      std::string("Command line: ") + option + ": file name missing\n");
            EXPECT_EQ(g_cmdline_errors, 1);
            // Glued to the option, the word is no option of its own: it goes with the refused one.
            EXPECT_EQ(g_work_def_kind, after.empty() ? 0 : 1);
            // Index 4 is the second y of the box, 40 when the -D was read and still the reset
            // value when it was not.
            EXPECT_EQ(g_cmd_box[4], after.empty() ? 0.0 : 40.0);
            EXPECT_STREQ(g_save_path, "");
            EXPECT_STREQ(g_basic_model_path, "");
            EXPECT_STREQ(g_stock_path, "");
            // The settings file name is never empty after a reset: it falls back to this default,
            // so a refused -I has to leave exactly that.
            EXPECT_STREQ(g_cmd_ini_name, "velmor.ini");
            EXPECT_STREQ(g_ctc_path, "");
            EXPECT_STREQ(g_ttl_path, "");
            EXPECT_STREQ(g_ctl_path, "");
            EXPECT_STREQ(g_mtl_path, "");
            EXPECT_STREQ(g_nc_path, "prog.nc");
        }
    }
    // The Japanese text is the one of a bare option.
    g_english_ui = 0;
    testing::internal::CaptureStderr();
    parse("prog.nc -X6 -O -X6");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "コマンドライン: -O: ファイル名がありません\n");
}

// An option that the line ends in: the parser stops at the end of the text and never reads
// what lies in memory behind it (here another option).
TEST(CommandLine, AnOptionLetterAtTheEndOfTheLineEndsIt)
{
    for (const char* line : {"prog.nc -X", "-X", "prog.nc -"}) {
        // The literal is joined to the line behind an explicit zero byte, so c_str() shows the
        // parser only the first part while the second lies right after it in memory. Reading on
        // would set g_no_menu or cut mode 6.
        std::string memory = std::string(line) + '\0' + "-N -X6";
        script_state_reset();
        g_nc_path[0] = 0;
        script_parse_command_line(memory.c_str());
        EXPECT_EQ(g_no_menu, 0) << line;
        EXPECT_EQ(g_auto_cut_mode, 0) << line;
    }
    parse("prog.nc -X");
    EXPECT_EQ(g_cmdline_errors, 1);
    EXPECT_STREQ(g_nc_path, "prog.nc");
}

TEST(CommandLine, JoinedArgumentsQuoteBlanks)
{
    // An argument with blanks is quoted whole, but after an option letter the quotes go around the
    // value only, giving -D"my stock.zev". A bracketed list stays unquoted, since the parser reads
    // blanks within brackets itself.
    EXPECT_EQ(script_join_args({"a b.nc", "-X6", "-Dmy stock.zev", "plain", "-D", "(0, 0, 0,1,1,1)"}),
              "\"a b.nc\" -X6 -D\"my stock.zev\" plain -D (0, 0, 0,1,1,1)");
    parse(script_join_args({"-D", "(0, 0, -5, 10, 20, 0)", "-O", "o.zev"}));
    EXPECT_EQ(g_work_def_kind, 1);
    EXPECT_EQ(g_cmd_box[4], 20.0);
}

TEST(CommandLine, RotationAndDifferenceRequestsAreRefusedWhenMalformed)
{
    // The axis letter and the signed angle stand together in one word: Y is axis 1, and the minus
    // belongs to the angle.
    parse("box.zev -O o.zev -XR Y-30");
    EXPECT_EQ(g_cmdline_errors, 0);
    EXPECT_EQ(g_auto_rotate, 1);
    EXPECT_EQ(g_auto_rotate_axis, 1);
    EXPECT_EQ(g_auto_rotate_angle, -30.0);
    parse("box.zev -O o.zev -K base.stl,W -XD -0.1H3K,0.5");
    EXPECT_EQ(g_cmdline_errors, 0);
    EXPECT_EQ(g_auto_diff, 1);
    EXPECT_EQ(g_diff_request.given, 1);
    EXPECT_EQ(g_basic_coord_letter, 'W');
    EXPECT_STREQ(g_basic_model_title, "base.stl");
    // The angles are not a number, infinite and missing; the difference arguments have a stray x
    // at the end and no H or N. script_parse_diff_arg reports a leftover as 1, not as a failure,
    // and on the command line that is a refusal too.
    for (const char* line : {"box.zev -O o.zev -XR Znan", "box.zev -O o.zev -XR Xinf",
                             "box.zev -O o.zev -XR Z", "box.zev -O o.zev -XD -0.1HPx",
                             "box.zev -O o.zev -XD -0.1"}) {
        parse(line);
        EXPECT_EQ(g_cmdline_errors, 1) << line;
        EXPECT_EQ(g_auto_rotate + g_auto_diff, 0) << line;
    }
}

// A value that is no finite number is refused as such by every option that takes numbers, never
// taken (a pitch of inf) nor said as something else (a NaN corner as reversed corners).
TEST(CommandLine, NumbersThatAreNoFiniteNumberAreRefused)
{
    const English english;
    // 1e400 is written as a plain number but lies beyond the range of a double, so it has to be
    // refused like a literal inf.
    const struct {
        const char* line;
        const char* said;
    } cases[] = {
        {"-D (0,0,nan,100,80,0) -O o.zev", "Command line: -D: a box needs six numbers (x1,y1,z1,x2,y2,z2)\n"},
        {"-D (0,0,-20,100,80,1e400) -O o.zev", "Command line: -D: a box needs six numbers (x1,y1,z1,x2,y2,z2)\n"},
        {"-DZ (nan,0,0,10,8,2) -O o.zev", "Command line: -DZ: a cylinder needs six numbers\n"},
        {"box.zev -O o.zev -P (0.5,inf)", "Command line: -P: pitches need two numbers (w,m)\n"},
        {"box.zev -O o.zev -P (inf,1)", "Command line: -P: pitches need two numbers (w,m)\n"},
        {"box.zev -O o.zev -S (0,nan,0)", "Command line: -S: a start point needs three or five numbers (x,y,z) or "
                                          "(x,y,z,a,b)\n"},
        {"box.zev -O o.zev -XM (-inf,0,0)", "Command line: -XM: a move needs three numbers (x,y,z)\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        parse(c.line);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.line;
        EXPECT_EQ(g_cmdline_errors, 1) << c.line;
        // A pair is taken as a whole or not at all: in (0.5,inf) the valid 0.5 must not reach the
        // work pitch.
        EXPECT_EQ(g_work_pitch, 0.0) << c.line;
        EXPECT_EQ(g_auto_move, 0) << c.line;
        EXPECT_EQ(g_cmd_start_given, 0) << c.line;
    }
}

// What follows a refused option's argument in the same word is no file of its own: "-XPX" with
// a stock alone is one refusal, not also an NC file beside the stock.
TEST(CommandLine, TheRestOfARefusedOptionIsNoFile)
{
    // The leftovers are the X of -XPX, the C of 17C and the 5 of -Q5. Taken as an NC path, each
    // would also select an NC file and bring a second complaint.
    for (const char* line : {"-D (0,0,-20,100,80,0) -XPX -O p.zev", "box.zev -XP 17C -O p.zev", "box.zev -Q5 -O p.zev"}) {
        parse(line);
        EXPECT_EQ(g_cmdline_errors, 1) << line;
        EXPECT_EQ(g_auto_select_nc, 0) << line;
        EXPECT_STREQ(g_nc_path, "") << line;
        // The message is built only when the check fails, and then the list has a first entry to
        // show.
        EXPECT_TRUE(g_cmdline_withdrawn.empty()) << line << ": " << g_cmdline_withdrawn[0];
    }
}

// Without the message file every text is Japanese: each refusal of the command line and each
// withdrawn request holds Japanese and no English word (options, codes and the names given
// aside).
TEST(CommandLine, EveryMessageIsJapaneseWithoutTheMessageFile)
{
    const int english = g_english_ui;
    g_english_ui = 0;
    // Both are too long for a name. They are built from a single letter so that they are easy to
    // tell from message text.
    const std::string token(1100, 't'), name(300, 'n');
    const char* const lines[] = {
        "-Q", "-X", "-XQ", "-XM (1)", "-XR Q", "-XD 1", "-XD 1HX", "-XP Q", "-XP 17C",
        "-D (1,2)", "-D (5,0,0,0,1,1)", "-DX (1,2)", "-DX (0,0,0,0,1,0)", "-S (1)", "-P (1)",
        "-P (0,1)", "-F 100", "-I", "-T", "-O", "-D", "-K", "-(1,2)", "/X7", "x.lnk",
        "-D s.stl,S(1)", "-D s.stl,S(1,2,3)(1)",
    };
    std::vector<std::string> all(std::begin(lines), std::end(lines));
    all.push_back(token);
    all.push_back(name + ".nc");
    all.push_back("-T " + name);
    // Each word that not_japanese() returns is reported as a failure of its own. The list holds
    // what may stay in Latin letters: the file names used in the lines and the notation of the
    // arguments.
    auto check = [](const std::string& text, const std::string& where) {
        // The names given and the options' own notation.
        for (const std::string& w :
             not_japanese(text, {"x.lnk", "s.stl", "o.zev", "(x1,y1,z1,x2,y2,z2)", "(x,y,z,a,b)", "(x,y,z)", "(w,m)",
                                 "S(cx,cy,cz)", "(sx,sy,sz)", "x,y,w,h)", "nC", "[+|-]margin H|N [P|pen][K][,offset]"}))
            ADD_FAILURE() << where << ": \"" << text.substr(0, 120) << "\": " << w;
    };
    for (const std::string& line : all) {
        testing::internal::CaptureStderr();
        parse(line);
        const std::string err = testing::internal::GetCapturedStderr();
        // Without this a line that says nothing would pass, as there would be no text to check.
        EXPECT_NE(err, "") << line.substr(0, 40);
        std::istringstream said(err);
        for (std::string l; std::getline(said, l);)
            check(l, line.substr(0, 40));
    }
    // The requests withdrawn, with their reasons.
    const std::string nc = data("slot.nc"), stock = "box.zev";
    for (const std::string& line :
         std::vector<std::string>{"-X6", "-XM (1,2,3)", nc + " " + stock + " -XP P -O o.zev -X6", nc + " " + stock + " -O o.zev",
          "s.mac -O o.zev", "-O o.zev", nc + " -X1 -O o.zev"}) {
        parse(line);
        // The loop below checks nothing when the list is empty, so each line has to bring at least
        // one withdrawn request.
        EXPECT_FALSE(g_cmdline_withdrawn.empty()) << line;
        for (const std::string& w : g_cmdline_withdrawn)
            check(w, line);
    }
    g_english_ui = english;
}
