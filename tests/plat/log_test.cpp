// The run log: the stamp byte for byte, appending, its folder, and writers that find it closed.
#include "defs/cmdline_state.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/run_state.h"
#include "plat/clock.h"
#include "plat/enc.h"
#include "plat/ui.h"
#include "scratch_dir.h"
#include "size_limit.h"

#include <atomic>
#include <thread>

namespace {

void fixed_clock(PlatLocalTime* t)
{
    *t = PlatLocalTime{2024, 3, 5, 9, 7, 3};
}

class RunLog : public ScratchDir {
protected:
    void SetUp() override
    {
        ScratchDir::SetUp();
        plat_set_clock(fixed_clock);
        std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir_.c_str());
    }
    void TearDown() override
    {
        plat_set_clock(nullptr);
        g_dir_log[0] = '\0';
        ScratchDir::TearDown();
    }
};

TEST_F(RunLog, StampByteForByte)
{
    log_open();
    ASSERT_NE(g_run_log, nullptr);
    log_write_line("X");
    log_append(" - The NC data does not exist.\n");
    log_close();
    EXPECT_EQ(g_run_log, nullptr);
    log_open();
    log_write_line("Y");
    log_append("\n");
    log_close();
    const std::string want =
        "2024/03/05 09:07:03\x81\x46X - The NC data does not exist.\n"
        "2024/03/05 09:07:03\x81\x46Y\n";
    EXPECT_EQ(get("velmor.log"), want);
    EXPECT_EQ(want.substr(0, 21), std::string("2024/03/05 09:07:03") + enc_sjis("："));
}

TEST_F(RunLog, ClosedLogWritesNothing)
{
    log_close();
    log_write_line("lost");  // must not crash
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", at("a/b").c_str());
    log_open();  // two missing levels: no log
    EXPECT_EQ(g_run_log, nullptr);
    log_write_line("lost");
    log_close();
    EXPECT_FALSE(fs::exists(dir_ / "a"));
}

TEST_F(RunLog, CreatesOneMissingFolder)
{
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", at("logs").c_str());
    log_entry("entry");
    EXPECT_EQ(get("logs/velmor.log"), "2024/03/05 09:07:03\x81\x46" "entry\n");
}

TEST_F(RunLog, LogNamedTwiceIsOpenedOnce)
{
    // Two folders match the log's folder without regard to case: the lookup's own note about
    // that must not reopen the log it is opening. Files whose names differ from the log's in
    // case are other files.
    put("LOGS/VELMOR.LOG", "");
    put("Logs/Velmor.Log", "");
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", at("logs").c_str());
    log_entry("x");
    EXPECT_EQ(get("LOGS/velmor.log"), "2024/03/05 09:07:03\x81\x46x\n");
    EXPECT_EQ(get("LOGS/VELMOR.LOG"), "");
    EXPECT_EQ(get("Logs/Velmor.Log"), "");
    EXPECT_FALSE(fs::exists(dir_ / "Logs/velmor.log"));
}

TEST_F(RunLog, EntriesInsideAnOpenLogKeepItOpen)
{
    log_open();
    log_write_line("run");
    log_append("\n");
    log_entry("message");  // e.g. a message shown while a script holds the log
    ASSERT_NE(g_run_log, nullptr);
    log_write_line("alarm");
    log_append("\n");
    log_close();
    EXPECT_EQ(g_run_log, nullptr);
    EXPECT_EQ(get("velmor.log"),
              "2024/03/05 09:07:03\x81\x46run\n"
              "2024/03/05 09:07:03\x81\x46message\n"
              "2024/03/05 09:07:03\x81\x46" "alarm\n");
}

// A run's line is started with its NC path and finished with its alarm much later; entries of
// other threads written meanwhile follow it on lines of their own.
TEST_F(RunLog, LineWrittenInPiecesStaysWhole)
{
    std::atomic<int> stage{0};
    std::thread run([&] {
        log_open();
        log_write_line("part.nc");
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        log_append("(11) - The tool was dameged.");
        log_append("\n");
        log_close();
    });
    std::thread other([&] {
        while (stage.load() != 1)
            std::this_thread::yield();
        log_entry("NC data: line 7");
        stage = 2;
    });
    run.join();
    other.join();
    EXPECT_EQ(get("velmor.log"),
              "2024/03/05 09:07:03\x81\x46part.nc(11) - The tool was dameged.\n"
              "2024/03/05 09:07:03\x81\x46NC data: line 7\n");
}

// Entries still waiting behind an unfinished line when the log closes end that line, so that
// none is lost and none lands inside it.
TEST_F(RunLog, EntriesWaitingAtCloseStandOnLinesOfTheirOwn)
{
    log_open();
    log_write_line("a");
    log_entry("b");
    log_close();
    EXPECT_EQ(get("velmor.log"), "2024/03/05 09:07:03\x81\x46" "a\n"
                                 "2024/03/05 09:07:03\x81\x46" "b\n");
}

// An unfinished line is written as it stands when the log closes, and the next writer goes on
// after it, as the file always did.
TEST_F(RunLog, UnfinishedLineIsWrittenAtClose)
{
    log_open();
    log_write_line("a");
    log_append("(1) - b");
    log_close();
    log_open();
    log_append("\n");
    log_close();
    EXPECT_EQ(get("velmor.log"), "2024/03/05 09:07:03\x81\x46" "a(1) - b\n");
}

TEST_F(RunLog, HeadlessMessagesAndQuestions)
{
    const int saved_lang = g_english_ui;
    g_english_ui = 1;
    testing::internal::CaptureStderr();
    ui_message_box(enc_sjis("表示\r\nできません"), "VELMOR5000");
    int answer = ui_ask_yes_no("Do you update the work?", "Question");
    // The headless answer is in the language in use.
    g_english_ui = 0;
    ui_ask_yes_no(enc_sjis("被切削材を更新しますか？"), "VELMOR5000");
    g_english_ui = saved_lang;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(err, "VELMOR5000: 表示  できません\n"
                   "Question: Do you update the work? -> No\n"
                   "VELMOR5000: 被切削材を更新しますか？ -> いいえ\n");
    EXPECT_EQ(get("velmor.log"),
              std::string("2024/03/05 09:07:03\x81\x46VELMOR5000: ") + enc_sjis("表示  できません") +
                  "\n2024/03/05 09:07:03\x81\x46Question: Do you update the work? -> No\n"
                  "2024/03/05 09:07:03\x81\x46VELMOR5000: " + enc_sjis("被切削材を更新しますか？ -> いいえ") + "\n");
}

// Unattended, the user looks at stderr: a run log that cannot be written is said there once
// (the window shows no box for it), whatever writer found it so.
TEST_F(RunLog, ALogThatCannotBeWrittenIsSaidOnceUnattended)
{
    const struct {
        const char* what;
        std::string folder;
        void (*make)(const fs::path& log);
    } cases[] = {
        {"a folder", "folder", [](const fs::path& log) { fs::create_directories(log); }},
        {"a link loop", "loop", [](const fs::path& log) { fs::create_symlink(log, log); }},
        {"two folders missing", "a/b", [](const fs::path&) {}},
    };
    const int saved_lang = g_english_ui;
    g_english_ui = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int quiet : {0, 1}) {
            const std::string folder = at(c.folder + std::to_string(quiet));
            if (c.folder != "a/b")
                fs::create_directories(folder);
            c.make(fs::path(folder) / "velmor.log");
            std::snprintf(g_dir_log, sizeof g_dir_log, "%s", folder.c_str());
            g_batch_quiet = quiet;
            testing::internal::CaptureStderr();
            log_entry("first");
            log_open();
            log_write_line("second");
            log_append("\n");
            log_close();
            log_entry("third");
            const std::string err = testing::internal::GetCapturedStderr();
            g_batch_quiet = 0;
            EXPECT_EQ(err, quiet ? folder + "/velmor.log: The run log cannot be written.\n" : "");
        }
    }
    // A log that stops taking lines (the file-size limit here) is said as well, once.
    fs::create_directories(at("limited"));
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", at("limited").c_str());
    std::string err;
    // Above the stderr line, which the capture keeps in a file.
    under_file_size_limit(120, [&] {
        g_batch_quiet = 1;
        testing::internal::CaptureStderr();
        log_entry(std::string(200, 'x').c_str());
        log_entry(std::string(200, 'y').c_str());
        err = testing::internal::GetCapturedStderr();
        g_batch_quiet = 0;
    });
    g_english_ui = saved_lang;
    EXPECT_EQ(err, at("limited") + "/velmor.log: The run log cannot be written.\n");
}

// What a run finds in its data goes to the run log, and unattended to stderr as well, each text
// of a program once there: the data check before a run reads the program too, while another
// program may find the same at its own line.
TEST_F(RunLog, DataMessagesAlsoGoToStderrUnattended)
{
    const std::string saved = g_nc_path;
    for (int quiet : {1, 0}) {
        SCOPED_TRACE(quiet);
        g_batch_quiet = quiet;
        testing::internal::CaptureStderr();
        const std::string text = "NC data: line 4: " + std::string(enc_sjis("表示")) + " " +
                                 std::to_string(quiet);
        for (const char* program : {"a.nc", "a.nc", "b.nc"}) {
            std::snprintf(g_nc_path, sizeof g_nc_path, "%s", at(program).c_str());
            log_data_message(text.c_str());
        }
        const std::string err = testing::internal::GetCapturedStderr();
        g_batch_quiet = 0;
        EXPECT_EQ(err, quiet ? "NC data: line 4: 表示 1\nNC data: line 4: 表示 1\n" : "");
        const std::string entry = "2024/03/05 09:07:03\x81\x46" + text + "\n";
        EXPECT_NE(get("velmor.log").find(entry + entry + entry), std::string::npos);
    }
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", saved.c_str());
}

}  // namespace
