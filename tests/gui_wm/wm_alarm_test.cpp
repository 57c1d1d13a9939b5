// An alarm box, a question and a failure's box as a person sees them under a window manager: the
// caption the manager may shorten, the alarm, the question or the reason again in the box's text
// below the program's path or the file's name.
#include "wm_fixture.h"

#include "shell/run_window.h"

namespace {

const char RAPID_INTO_WORK[] = "%\nO0001\nG90 G54 G17\nT1 M06\nS3000 M03\nG00 X50. Y40. Z10.\n"
                               "G00 Z-5.\nG01 X60. F100\nM30\n%\n";

TEST_F(WmTest, AlarmBoxShowsTheAlarmBelowThePath)
{
    put("rapid.nc", RAPID_INTO_WORK);
    const char* alarms[2] = {"工具が破損しました(G00干渉) --- Jキーで干渉位置と往復",
                             "The tool was dameged. (G00 interference)"};
    for (bool english : {false, true}) {
        start({}, english);
        boxes_->Stop();
        define_stock();
        select_nc("rapid.nc");
        BoxShooter shooter(english ? "alarm_box_en.png" : "alarm_box_ja.png");
        frame_command(ID_RUN_RESULT, 0);
        ASSERT_TRUE(wait_run_end());
        EXPECT_EQ(run_last_outcome().alarm_code, 1);
        EXPECT_EQ(shooter.message, (dir_ / "rapid.nc").string() + "\n\n" + alarms[english]);
        shooter.Stop();
        boxes_->Start(10);
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

// NC data > Select and Define Work over a stock asks whether to replace it: the question stands in
// the box's text below the program's path as well, since the window manager shortens the caption.
TEST_F(WmTest, TheQuestionToUpdateTheWorkStandsInTheBox)
{
    const char* questions[2] = {"被切削材を更新してよいですね？", "Do you update the work?"};
    for (bool english : {false, true}) {
        start({}, english);
        boxes_->Stop();
        define_stock();
        const std::string path = (dir_ / "part.nc").string();
        static std::string s_chosen;
        s_chosen = path;
        int (*const kept)(int, char*) = g_gui_open_file;
        g_gui_open_file = [](int, char* out) {
            std::snprintf(out, 256, "%s", s_chosen.c_str());
            return 1;
        };
        BoxShooter shooter(english ? "update_question_en.png" : "update_question_ja.png");
        frame_command(ID_NC_SELECT_FIT, 0);
        g_gui_open_file = kept;
        EXPECT_EQ(shooter.message, path + "\n\n" + questions[english]);
        EXPECT_EQ(shooter.title, questions[english]);
        shooter.Stop();
        boxes_->Start(10);
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

}  // namespace

namespace {

// What the window shows of a failure whose reason is the box's caption: the reason again below
// the name in the box's text, since the window manager shortens the caption.
struct Failure {
    const char* what;
    std::function<void()> act;
    std::string name;
    const char* reason[2];
};

}  // namespace

// A save with no work, Select and Define Best-fitting Work on a program without moves, and a save
// of a stock under a name the program cannot write: each box names the file and gives the reason
// below it, in both languages.
TEST_F(WmTest, TheReasonOfAFailureStandsInTheBoxBelowTheName)
{
    put("still.nc", "%\nO0003\nG90 G54 G17\nM30\n%\n");
    for (bool english : {false, true}) {
        start({}, english);
        boxes_->Stop();
        static std::string s_chosen;
        s_chosen = (dir_ / "still.nc").string();
        const Failure cases[] = {
            {"no_work", [] { cmd_work_save_as("empty.zev", 1); },
             "empty.zev",
             {"被切削材がないので保存しません", "No work exists: nothing was written."}},
            {"no_moves",
             [] {
                 int (*const kept)(int, char*) = g_gui_open_file;
                 g_gui_open_file = [](int, char* out) {
                     std::snprintf(out, 256, "%s", s_chosen.c_str());
                     return 1;
                 };
                 frame_command(ID_NC_SELECT_FIT, 0);
                 g_gui_open_file = kept;
             },
             s_chosen,
             {"NCデータに移動がないので最適被切削材を定義できません", "The NC data has no moves: no best-fitting work."}},
            {"memo",
             [] {
                 define_stock();
                 cmd_work_save_as("memo.txt", 1);
             },
             "memo.txt",
             {"書き込めるのは .ZEV .DMEZ .STL だけです", "Only .ZEV, .DMEZ and .STL files can be written."}},
        };
        for (const Failure& f : cases) {
            BoxShooter shooter(std::string("reason_") + f.what + (english ? "_en.png" : "_ja.png"));
            f.act();
            gui_pump(100);
            EXPECT_EQ(shooter.shown, 1) << f.what;
            EXPECT_EQ(shooter.message, f.name + "\n\n" + f.reason[english]) << f.what;
            EXPECT_EQ(shooter.title, f.reason[english]) << f.what;
        }
        boxes_->Start(10);
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

// The window started on a job that names a tool table it cannot find: one box names it, with the
// places looked for and the reason below them; the window's activation says nothing more of it.
TEST_F(WmTest, AMissingToolTableIsSaidOnceWithItsName)
{
    const char* reason[2] = {"定義ファイルが開けません", "The definition file cannot be opened."};
    for (bool english : {false, true}) {
        boxes_ = std::make_unique<BoxCloser>();
        boxes_->Stop();
        BoxShooter shooter(english ? "missing_tool_table_en.png" : "missing_tool_table_ja.png");
        start({"part.nc", "-X2", "-D", "(0,0,-20,100,80,0)", "missing.ttl", "hanuc.ctl", "oguma.mtl"},
              english);
        gui_pump(1500);
        g_main_frame->Raise();
        frame_reload_changed_files(true);
        gui_pump(1000);
        EXPECT_EQ(shooter.shown, 1);
        EXPECT_EQ(shooter.message.rfind("missing.ttl (", 0), 0u) << shooter.message;
        const std::string tail = std::string("\n\n") + reason[english];
        EXPECT_TRUE(shooter.message.size() > tail.size() &&
                    shooter.message.compare(shooter.message.size() - tail.size(), tail.size(), tail) == 0)
            << shooter.message;
        EXPECT_EQ(shooter.title, reason[english]);
        shooter.Stop();
        boxes_->Start(10);
        EXPECT_EQ(close_window(), 2);
        fs::remove(dir_ / "velmor5000.mes");
    }
}
