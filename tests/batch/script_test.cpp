// Script lines: arguments, directory macros, check-mode codes, over-long lines, EXEC and SLEEP.
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/run_state.h"
#include "defs/cmdline_state.h"
#include "defs/settings.h"
#include "script/script.h"
#include "ext/script_state.h"
#include "plat/enc.h"
#include "shell/job.h"
#include "shell/menu_msg.h"
#include "work/work.h"
#include "../support/temp_dir.h"
#include "lang_words.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>
#include <string>
#include <unistd.h>

namespace {

std::string script_dir()
{
    static const TempDir dir("velmor-mac");
    return dir.path().string() + "/";
}

void run_script_text(const std::string& text)
{
    std::string path = script_dir() + "t.mac";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    std::snprintf(g_script_path, sizeof g_script_path, "%s", path.c_str());
    f = std::fopen(path.c_str(), "r");
    script_run_file(f);
    std::fclose(f);
}

// A message file of that text in the temporary folder, open as the program keeps it.
void open_message_file(const std::string& name, const std::string& text)
{
    const std::string path = script_dir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    g_message_file = std::fopen(path.c_str(), "r");
}

}  // namespace

TEST(ScriptArgs, QuotedUnquotedAndMissing)
{
    std::strcpy(g_dir_nc, "/nc/");
    std::strcpy(g_dir_zev, "/stock/");
    struct Case {
        const char* at;   // text from the argument column
        const char* arg;  // null: no argument
    };
    const Case cases[] = {
        {" part one.nc\n", "part one.nc"},
        {"\t \"quoted name.nc\" rest\n", "quoted name.nc"},
        {" \"unclosed\n", nullptr},
        {"X.nc\n", nullptr},
        {" \n", nullptr},
        {" \"\"\n", nullptr},
        {" $(ncdir)a.nc\n", "/nc/a.nc"},
        {" $(NCDIR_anything)a.nc\n", "/nc/a.nc"},
        {" $(WorkDir)s.zev\n", "/stock/s.zev"},
        {" $(other)s.zev\n", "s.zev"},
        {" $(abcdefghijklmnopq)s\n", "$(abcdefghijklmnopq)s"},
    };
    for (const Case& c : cases) {
        char out[256];
        const char* next = script_next_arg(c.at, out);
        if (!c.arg) {
            EXPECT_EQ(next, nullptr) << c.at;
        } else {
            ASSERT_NE(next, nullptr) << c.at;
            EXPECT_STREQ(out, c.arg) << c.at;
        }
    }
}

TEST(ScriptArgs, ExpansionsThatDoNotFitAreErrors)
{
    std::string folder(200, 'd');
    folder += '/';
    std::snprintf(g_dir_nc, sizeof g_dir_nc, "%s", folder.c_str());
    int before = g_job_failed.load();
    char out[256];
    std::string line = " $(ncdir)" + std::string(100, 'n') + ".nc\n";
    EXPECT_EQ(script_next_arg(line.c_str(), out), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(g_job_failed.load(), before + 1);
    std::string longer = " " + std::string(256, 'x') + "\n";
    EXPECT_EQ(script_next_arg(longer.c_str(), out), nullptr);
    g_dir_nc[0] = 0;
}

TEST(ScriptArgs, CheckModeLetters)
{
    struct Case {
        const char* text;
        int interference, arbor, height, chip;
    };
    const Case cases[] = {
        {" YSOS", 1, 4, 1, 3}, {"\tSCYY", 2, 2, 2, 2}, {" NNNN", 0, 0, 0, 0},
        {" yoyo", 0, 0, 0, 0}, {" Y", 1, 0, 0, 0},     {" XYZS", 0, 3, 0, 3},
    };
    for (const Case& c : cases) {
        script_parse_check_mode(c.text);
        EXPECT_EQ(g_check_switches.interference, c.interference) << c.text;
        EXPECT_EQ(g_check_switches.arbor_check_mode, c.arbor) << c.text;
        EXPECT_EQ(g_check_switches.cut_length_mode, c.height) << c.text;
        EXPECT_EQ(g_check_switches.cut_chip_mode, c.chip) << c.text;
    }
}

TEST(ScriptRun, OverlongLinesAreRefusedWhole)
{
    std::string marker = script_dir() + "tail-ran";
    // The tail after 511 characters would read as an EXEC line if the line were split.
    std::string line = "#" + std::string(510, 'x') + "EXEC touch " + marker + "\n";
    int before = g_job_failed.load();
    run_script_text(line + "SLEEP -1\n");
    EXPECT_NE(access(marker.c_str(), F_OK), 0);
    EXPECT_EQ(g_job_failed.load(), before + 1);
    EXPECT_EQ(g_script_end, SCRIPT_END_EOF);
    // The limit: 510 characters and the line feed fill the 512-byte line with its terminator.
    for (int length : {510, 511}) {
        before = g_job_failed.load();
        run_script_text("#" + std::string(length - 1, 'x') + "\nSLEEP 0\n");
        EXPECT_EQ(g_job_failed.load(), before + (length > 510)) << length;
    }
}

TEST(ScriptRun, ExecKeepsBlanksInsideQuotedArguments)
{
    std::string target = script_dir() + "with blank;x";
    run_script_text("exec touch \"" + target + "\"\nEXECUTE touch " + script_dir() + "second\n");
    EXPECT_EQ(access(target.c_str(), F_OK), 0);
    // EXECUTE matches EXEC, but its argument column holds "UTE": no argument, nothing started.
    EXPECT_NE(access((script_dir() + "second").c_str(), F_OK), 0);
    int before = g_job_failed.load();
    run_script_text("EXEC no-such-program-velmor\n");
    EXPECT_EQ(g_job_failed.load(), before + 1);
}

// A line that names no keyword, and a keyword that takes an argument and has none, is said with
// its line number, and the script goes on. A longer word that begins with a keyword acts as that
// keyword, but the argument must follow the keyword after a blank: its text is no argument. So
// is a line that a NUL byte cuts short, a key the batch program does not have, and a cut with
// no program to run.
TEST(ScriptRun, ALineWithoutAKeywordOrItsArgumentIsSaidWithItsNumberAndTheScriptGoesOn)
{
    using namespace std::string_literals;
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", script_dir().c_str());
    const int english = g_english_ui;
    g_english_ui = 1;
    const std::string log_path = script_dir() + "velmor.log";
    const std::string marker = script_dir() + "went-on";
    const std::string started = script_dir() + "started";
    const struct {
        std::string line;
        const char* said;  // the tail of the stderr line after "<script> line 2: ", "" for none
    } cases[] = {
        {"SAVE_WROK out/part.zev", "SAVE_WROK: no such keyword; the line is ignored"},
        {"  CUT(REAL)", "the line does not begin with a keyword; it is ignored"},
        {"CUTREAL", "CUTREAL: no such keyword; the line is ignored"},
        {"", ""},
        {"   \t", ""},
        {"# SAVE_WROK", ""},
        {"CONTINUE", ""},
        {"set_machine_check", ""},
        {"EXECUTE touch " + started, "EXEC needs a program"},
        {"EXEC", "EXEC needs a program"},
        {"exec \t", "EXEC needs a program"},
        {"EXEC \"\"", "EXEC needs a program"},
        {"LOAD_WORKS s1.zev", "LOAD_WORK needs a file"},
        {"LOAD_WORK", "LOAD_WORK needs a file"},
        {"SAVE_IMAGES pic.png", "SAVE_IMAGE needs a file"},
        {"KEY", "KEY needs a key"},
        {"SLEEP", "SLEEP needs a number of milliseconds"},
        {"SLEEPY 100", "SLEEP needs a number of milliseconds"},
        {"SET_INTERFERENCE_CHECK", "SET_INTERFERENCE_CHECK needs four check letters"},
        {"SET_INTERFERENCE_CHECKX YYYY", "SET_INTERFERENCE_CHECK needs four check letters"},
        {"KEYX foo", "KEY needs a key"},
        {"KEY Q", "KEY Q: keys of the view are not available here"},
        {"KEY F1", "KEY F1: keys of the view are not available here"},
        // A NUL byte ends the text the line is read by: what stands behind it would be lost.
        {"\0CUT(REAL)"s, "the line holds a NUL byte; it is ignored"},
        {"EXEC touch " + started + "\0 x"s, "the line holds a NUL byte; it is ignored"},
        {"CUT(REAL)", "CUT(REAL): no NC data is selected (SELECT_NCDATA): nothing is cut"},
        {"cut(result) silent", "CUT(RESULT): no NC data is selected (SELECT_NCDATA): nothing is cut"},
    };
    g_check_switches.interference = 1;
    g_check_switches.arbor_check_mode = 3;
    g_nc_path[0] = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::remove(log_path.c_str());
        std::remove(marker.c_str());
        const int before = g_job_failed.load();
        testing::internal::CaptureStderr();
        run_script_text("SLEEP 0\n" + c.line + "\nEXEC touch " + marker + "\n");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(access(marker.c_str(), F_OK), 0);
        EXPECT_NE(access(started.c_str(), F_OK), 0);
        EXPECT_EQ(g_script_end, SCRIPT_END_EOF);
        if (!*c.said) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(g_job_failed.load(), before);
            continue;
        }
        const std::string said = std::string(g_script_path) + " line 2: " + c.said;
        EXPECT_EQ(err, "MAC: " + said + "\n");
        EXPECT_EQ(g_job_failed.load(), before + 1);
        std::ifstream in(log_path, std::ios::binary);
        const std::string logged((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(logged.find(said), std::string::npos) << logged;
    }
    // The check settings stay as they were without their letters.
    EXPECT_EQ(g_check_switches.interference, 1);
    EXPECT_EQ(g_check_switches.arbor_check_mode, 3);
    g_english_ui = english;
    g_dir_log[0] = 0;
}

// A pitch that is no finite number is refused as one below 0 is, and the pitches stay; a move
// pitch of 0 is a pitch (a move in one step).
TEST(ScriptRun, PitchesThatAreNoFiniteNumbersAreRefused)
{
    const int english = g_english_ui;
    g_english_ui = 1;
    const char* const work = "the work pitch must be above 0 and finite";
    const char* const move = "the move pitch must not be below 0 and must be finite";
    const char* const set_move = "SET_MOVE_PITCH needs a finite move pitch of 0 or more";
    const struct {
        const char* line;
        const char* said;  // the tail of the stderr line after "<script> line 1: ", "" for none
        double work_pitch, move_pitch;
        int move_auto;
    } cases[] = {
        {"SET_PITCH 0.5,inf", move, 1.0, 1.0, 0},
        {"SET_PITCH 0.5,nan", move, 1.0, 1.0, 0},
        {"SET_PITCH 0.5,-1", move, 1.0, 1.0, 0},
        {"SET_PITCH 0.5,1e400", move, 1.0, 1.0, 0},
        {"SET_PITCH 0.5, -inf", move, 1.0, 1.0, 0},
        {"SET_PITCH inf,0.5", work, 1.0, 1.0, 0},
        {"SET_PITCH nan", work, 1.0, 1.0, 0},
        {"SET_WORK_PITCH inf", work, 1.0, 1.0, 0},
        {"SET_WORK_PITCH 1e400", work, 1.0, 1.0, 0},
        {"SET_MOVE_PITCH inf", set_move, 1.0, 1.0, 0},
        {"SET_MOVE_PITCH nan", set_move, 1.0, 1.0, 0},
        {"SET_PITCH 0.5,0", "", 0.5, 0.0, 0},
        {"SET_PITCH 0.5,0.25", "", 0.5, 0.25, 0},
        {"SET_PITCH 0.5", "", 0.5, 1.0, 1},
        {"SET_MOVE_PITCH 0", "", 1.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        g_work_pitch = 1.0;
        g_move_pitch = 1.0;
        g_settings.move_pitch_auto = 0;
        testing::internal::CaptureStderr();
        run_script_text(std::string(c.line) + "\n");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, *c.said ? "MAC: " + std::string(g_script_path) + " line 1: " + c.said + "\n" : "");
        EXPECT_EQ(g_work_pitch, c.work_pitch);
        EXPECT_EQ(g_move_pitch.load(), c.move_pitch);
        EXPECT_EQ(g_settings.move_pitch_auto, c.move_auto);
    }
    g_settings.move_pitch_auto = 0;
    g_work_pitch = 1.0;
    g_move_pitch = 1.0;
    g_english_ui = english;
}

// LOAD_WORK without a name makes the command line's box or cylinder anew, with the automatic
// pitch where the settings ask for it; without one on the command line it is said. A longer
// word still is said: its file name would be lost.
TEST(ScriptRun, LoadWorkWithoutANameMakesTheCommandLineWorkAnew)
{
    const int english = g_english_ui;
    g_english_ui = 1;
    WorkModel& w = g_works[g_cur_work];
    auto clear = [&w] {
        if (w.nx > 0)
            work_free(&w);
        w.nx = 0;
        g_work_defined = 0;
    };
    const double box[6] = {0, 0, -20, 100, 80, 0};
    const double cylinder[6] = {10, 20, -30, 30, 25, 0};
    struct Case {
        const char* what;
        int kind;  // g_work_def_kind
        const char* script;
        int failures;
        int nx, ny, nz;  // 0: no work
        double pitch;
    } const cases[] = {
        {"box", 1, "LOAD_WORK\n", 0, 101, 81, 21, 1.0},
        {"box, empty quotes", 1, "LOAD_WORK \"\"\n", 0, 101, 81, 21, 1.0},
        {"box made anew at the pitch set", 1, "LOAD_WORK\nSET_WORK_PITCH 2\nLOAD_WORK\n", 0, 51, 41, 11, 2.0},
        {"box, automatic pitch", 1, "SET_PITCH 0.5\nLOAD_WORK\n", 0, 0, 0, 0, 0.0},
        {"cylinder along Z", 3, "LOAD_WORK\n", 0, 51, 51, 31, 1.0},
        {"no command-line work", 0, "LOAD_WORK\n", 1, 0, 0, 0, 0.0},
        {"a longer word", 1, "LOAD_WORKS s1.zev\n", 1, 0, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        ini_set_defaults();
        g_work_pitch = g_settings.work_pitch_start = 1.0;
        std::memcpy(g_cmd_box, box, sizeof g_cmd_box);
        std::memcpy(g_cmd_cylinder, cylinder, sizeof g_cmd_cylinder);
        g_cmd_cylinder_axis = 2;
        g_work_def_kind = c.kind;
        g_stock_path[0] = 0;
        bool automatic = std::strstr(c.what, "automatic") != nullptr;
        if (automatic) {
            // The budget of lines chooses 2 for this box: 51 x 41 x 11 at 2 (1.0 would take
            // 101 x 81 x 21).
            g_settings.work_pitch_auto = 1;
            g_settings.work_pitch_auto_count = 2 * ((51 + 41) * 11 + 51 * 41);
        }
        const int before = g_job_failed.load();
        testing::internal::CaptureStderr();
        run_script_text(c.script);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_job_failed.load(), before + c.failures) << err;
        if (c.failures) {
            EXPECT_NE(err.find("LOAD_WORK needs a file"), std::string::npos) << err;
        }
        if (automatic) {
            // SET_PITCH turned the automatic pitch off: the work is made at 0.5.
            EXPECT_EQ(w.pitch, 0.5);
            g_settings.work_pitch_auto = 1;
            run_script_text("LOAD_WORK\n");
            EXPECT_EQ(w.pitch, 2.0);
            EXPECT_EQ(w.nx, 51);
            continue;
        }
        EXPECT_EQ(g_work_defined != 0, c.nx > 0);
        EXPECT_EQ(w.nx, c.nx);
        if (c.nx > 0) {
            EXPECT_EQ(w.ny, c.ny);
            EXPECT_EQ(w.nz, c.nz);
            EXPECT_EQ(w.pitch, c.pitch);
        }
    }
    clear();
    ini_set_defaults();
    g_work_def_kind = 0;
    g_english_ui = english;
}

// Without the message file every text is Japanese: each message a script line can bring, on
// stderr and in the run log, holds Japanese and no English word (codes, keywords and the names
// the user gave aside).
TEST(ScriptRun, EveryMessageOfAScriptLineIsJapaneseWithoutTheMessageFile)
{
    using namespace std::string_literals;
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", script_dir().c_str());
    const std::string log_path = script_dir() + "velmor.log";
    const int english = g_english_ui;
    g_english_ui = 0;
    std::string macros;
    for (int i = 0; i < 60; i++)
        macros += "$(ncdir)";
    const struct {
        std::string script;
        int lines;  // stderr lines it brings
    } cases[] = {
        {"SAVE_WROK out.zev", 1},
        {"  CUT(REAL)", 1},
        {"LOAD_WORK", 1},
        {"SAVE_WORK", 1},
        {"SAVE_WORK " + std::string(252, 'n'), 1},
        {"SELECT_NCDATA", 1},
        {"SELECT_BASIC_MODEL", 1},
        {"SELECT_BASIC_MODEL model.stl", 1},
        {"LOAD_TTL", 1},
        {"LOAD_CTL " + std::string(256, 'x'), 2},
        {"SAVE_IMAGE", 1},
        {"SET_WORK_PITCH 0", 1},
        {"SET_MOVE_PITCH -1", 1},
        {"SET_PITCH 1,-1", 1},
        {"SET_INTERFERENCE_CHECK", 1},
        {"DIFF +0.1H", 1},
        {"KEY", 1},
        {"KEY F1", 1},
        {"KEY Q", 1},
        {"KEYX foo", 1},
        {"\0SAVE_WORK b.zev"s, 1},
        {"CUT(SKIP)", 1},
        {"SLEEP", 1},
        {"EXEC", 1},
        {"EXEC " + macros, 1},
        {"EXEC no-such-program-velmor", 1},
        {"#" + std::string(520, 'x'), 1},
    };
    auto check = [](const std::string& text, const std::string& where) {
        for (const std::string& w :
             not_japanese(text, {g_script_path, "SAVE_WROK", "no-such-program-velmor", "model.stl", "velmor-batch",
                                 "[+|-]margin H|N [P|pen][K][,offset]"}))
            ADD_FAILURE() << where << ": \"" << text << "\": " << w;
    };
    std::snprintf(g_dir_nc, sizeof g_dir_nc, "%s/", std::string(200, 'd').c_str());
    g_nc_path[0] = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 40));
        std::remove(log_path.c_str());
        testing::internal::CaptureStderr();
        run_script_text(c.script + "\n");
        const std::string err = testing::internal::GetCapturedStderr();
        std::istringstream lines(err);
        int n = 0;
        for (std::string line; std::getline(lines, line); n++)
            check(line, "stderr");
        EXPECT_EQ(n, c.lines) << err;
    }
    g_dir_nc[0] = 0;
    // DIFF's own argument, with a basic model chosen.
    std::strcpy(g_basic_model_path, "model.stl");
    for (const char* line : {"DIFF -0.1", "DIFF -0.1H P"}) {
        testing::internal::CaptureStderr();
        run_script_text(std::string(line) + "\n");
        check(testing::internal::GetCapturedStderr(), line);
    }
    g_basic_model_path[0] = 0;
    // The end of a script by a stop request, and the exit status of a program EXEC started,
    // which the run log records.
    g_run_stop_req = 1;
    testing::internal::CaptureStderr();
    run_script_text("SLEEP 0\nSLEEP 0\n");
    check(testing::internal::GetCapturedStderr(), "stop request");
    g_run_stop_req = 0;
    std::remove(log_path.c_str());
    run_script_text("EXEC false\n");
    std::ifstream in(log_path, std::ios::binary);
    std::string logged((std::istreambuf_iterator<char>(in)), {});
    ASSERT_NE(logged.find("EXEC false"), std::string::npos) << logged;
    logged = logged.substr(logged.find("EXEC false") + 10);
    std::string shown;
    ASSERT_TRUE(enc_sjis_to_utf8(logged.c_str(), &shown));
    check(shown, "run log");
    // A command whose only road is a dialog.
    testing::internal::CaptureStderr();
    job_needs_window(32784);
    check(testing::internal::GetCapturedStderr(), "needs the window");
    g_english_ui = english;
    g_dir_log[0] = 0;
}

TEST(MessageFile, LineFormsWithCrlfAndLongLines)
{
    std::string long_text(200, 'L');
    open_message_file("velmor5000.mes", "# comment\r\n\r\n[File(&F)]\r\n Open\r\n  Sub item\r\n " +
                                             long_text + "\r\nother line\r\n[Last]\n");
    char buf[MENU_MESSAGE_SIZE];
    EXPECT_EQ(menu_read_message(buf), 1);
    EXPECT_STREQ(buf, "File(&F)");
    EXPECT_EQ(menu_read_message(buf), 2);
    EXPECT_STREQ(buf, "Open");
    EXPECT_EQ(menu_read_message(buf), 3);
    EXPECT_STREQ(buf, "Sub item");
    EXPECT_EQ(menu_read_message(buf), 2);
    EXPECT_EQ(std::string(buf), long_text.substr(0, MENU_MESSAGE_SIZE - 1));
    EXPECT_EQ(menu_read_message(buf), 1);
    EXPECT_STREQ(buf, "Last");
    EXPECT_EQ(menu_read_message(buf), 0);
    menu_close_message_file();
}

// The command-menu labels after the menu texts: the title whole, four bytes over each button's
// text with its mnemonic kept; a file that ends early repeats its last line.
TEST(MessageFile, CommandMenuLabels)
{
    open_message_file("labels.mes", "Menu\r\n# skipped\r\n\r\nInit\r\nMaximum\r\nZm\n");
    menu_translate_labels("");
    menu_close_message_file();
    EXPECT_STREQ(g_cmd_menu_labels[0], "Menu");
    EXPECT_STREQ(g_cmd_menu_labels[1], "Init(&R)");
    EXPECT_STREQ(g_cmd_menu_labels[2], "Maxi(&F)");
    EXPECT_STREQ(g_cmd_menu_labels[3], "Zm  (&Z)");
    EXPECT_STREQ(g_cmd_menu_labels[21], "Zm  (&B)");
}

// A file that ends among the menu texts: every label takes the first four bytes of the last
// text the menu translation read, the title takes it whole.
TEST(MessageFile, ShortFileLabelsTakeTheLastTextRead)
{
    open_message_file("short.mes", "[File(&F)]\n");
    char last[MENU_MESSAGE_SIZE];
    ASSERT_EQ(menu_read_message(last), 1);
    char none[MENU_MESSAGE_SIZE];
    EXPECT_EQ(menu_read_message(none), 0);
    menu_translate_labels(last);
    menu_close_message_file();
    EXPECT_STREQ(g_cmd_menu_labels[0], "File(&F)");
    EXPECT_STREQ(g_cmd_menu_labels[1], "File(&R)");
    EXPECT_STREQ(g_cmd_menu_labels[13], "File(&8)");
    EXPECT_STREQ(g_cmd_menu_labels[21], "File(&B)");
}

// Every message file that comes with the programs (beside them, or in an example folder that
// a user starts from) holds as many texts and lines as the one beside the program: a short one
// gives every remaining menu item its last text.
TEST(MessageFile, ShippedFilesAreComplete)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(VELMOR_TEST_DATA) / ".." / "..";
    auto count = [](const fs::path& p) {
        std::pair<int, int> texts_lines{0, 0};
        char buf[MENU_MESSAGE_SIZE];
        g_message_file = std::fopen(p.c_str(), "r");
        while (menu_read_message(buf))
            texts_lines.first++;
        std::rewind(g_message_file);
        while (menu_read_label(buf))
            texts_lines.second++;
        menu_close_message_file();
        return texts_lines;
    };
    const auto beside = count(root / "res" / "velmor5000.mes");
    EXPECT_GT(beside.first, 60);
    for (const auto& e : fs::recursive_directory_iterator(root / "examples")) {
        if (e.path().filename() == "velmor5000.mes") {
            EXPECT_EQ(count(e.path()), beside) << e.path();
        }
    }
}

// A message file that leaves a menu text empty, or whose texts are not Shift-JIS text, is named
// on stderr and in the run log, and the English texts built into the program stand instead:
// those of the file that comes with the program, the command-menu labels included. A short good
// file is taken as it is.
TEST(MessageFile, AnUnusableFileGivesTheBuiltInEnglishTexts)
{
    namespace fs = std::filesystem;
    const TempDir dir("velmor-mes");
    const fs::path saved_cwd = fs::current_path();
    fs::current_path(dir.path());
    char saved_log[sizeof g_dir_log];
    std::memcpy(saved_log, g_dir_log, sizeof saved_log);
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir.path().c_str());
    auto translate = [](const std::string& text, std::string* err) {
        std::ofstream("velmor5000.mes", std::ios::binary) << text;
        menu_open_message_file();
        testing::internal::CaptureStderr();
        std::vector<std::string> texts = menu_read_translation(68);
        *err = testing::internal::GetCapturedStderr();
        std::vector<std::string> all = texts;
        for (const auto& label : g_cmd_menu_labels)
            all.emplace_back(label);
        return all;
    };
    std::string err;
    std::ifstream shipped(std::string(VELMOR_TEST_DATA) + "/../../res/velmor5000.mes",
                          std::ios::binary);
    const std::vector<std::string> english =
        translate(std::string(std::istreambuf_iterator<char>(shipped), {}), &err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(english[0], "NC Data(&N)");
    EXPECT_EQ(english[67], "Version/Environment(&V)");
    EXPECT_EQ(english[68], "Menu");
    EXPECT_EQ(english[68 + 2], "Max (&F)");

    std::string noise;
    uint32_t x = 12345;
    for (int i = 0; i < 20000; i++) {
        x = x * 1103515245u + 12345u;
        noise += char(x >> 24);
    }
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"an empty text", "[]\n", ": a menu text is empty"},
        {"comments only", "# nothing\n\n", ": a menu text is empty"},
        {"a control character", "[NC\x01 Data]\n", ": it holds bytes that are not Shift-JIS text"},
        {"a lone byte", "[NC\x80 Data]\n", ": it holds bytes that are not Shift-JIS text"},
        {"random bytes", noise, ""},
    };
    const std::string tail = "; the built-in English texts are used instead\n";
    for (const auto& c : cases) {
        EXPECT_EQ(translate(c.text, &err), english) << c.name;
        EXPECT_EQ(err.rfind("velmor5000.mes", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(std::string(c.reason) + tail), std::string::npos)
            << c.name << ": " << err;
        std::ifstream log(dir.path() / "velmor.log", std::ios::binary);
        const std::string logged((std::istreambuf_iterator<char>(log)), {});
        EXPECT_NE(logged.find(err.substr(0, err.size() - 1)), std::string::npos) << c.name;
        fs::remove(dir.path() / "velmor.log");
    }
    // One good text: every menu item takes it, and nothing is said.
    const std::vector<std::string> one = translate("[File(&F)]\n", &err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(one[67], "File(&F)");
    EXPECT_EQ(one[68 + 1], "File(&R)");
    g_english_ui = 0;
    std::memcpy(g_dir_log, saved_log, sizeof saved_log);
    fs::current_path(saved_cwd);
}

TEST(MessageFile, ToolDimensionLabels)
{
    g_english_ui = 0;
    EXPECT_STREQ(menu_tool_dim_label(enc_sjis("直径")), enc_sjis("直径"));
    g_english_ui = 1;
    EXPECT_STREQ(menu_tool_dim_label(enc_sjis("直径")), "Dia ");
    EXPECT_STREQ(menu_tool_dim_label(enc_sjis("上Ｒ")), "Cru ");
    EXPECT_STREQ(menu_tool_dim_label("TopR"), "TopR");
    g_english_ui = 0;
}
