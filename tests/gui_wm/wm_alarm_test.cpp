// An alarm box as a person sees it under a window manager: the caption the manager may shorten,
// the alarm again in the box's text below the program's path.
#include "wm_fixture.h"

#include "shell/run_window.h"

namespace {

const char RAPID_INTO_WORK[] = "%\nO0001\nG90 G54 G17\nT1 M06\nS3000 M03\nG00 X50. Y40. Z10.\n"
                               "G00 Z-5.\nG01 X60. F100\nM30\n%\n";

// Takes a picture of the screen once a message box has been up for a moment, then closes it.
class BoxShooter : public wxTimer {
public:
    explicit BoxShooter(std::string name) : name_(std::move(name)) { Start(20); }
    std::string message;
    void Notify() override
    {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxGenericMessageDialog*>(w);
            if (!box || !box->IsModal() || !box->IsShownOnScreen())
                continue;
            if (++ticks_ < 25)
                return;
            wm_shoot(name_);
            message = box->GetMessage().utf8_str().data();
            box->EndModal(wxID_OK);
        }
    }

private:
    std::string name_;
    int ticks_ = 0;
};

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

}  // namespace
