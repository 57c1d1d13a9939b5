// An alarm box and a question as a person sees them under a window manager: the caption the
// manager may shorten, the alarm or the question again in the box's text below the program's path.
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
