// The difference painting in the window: its item is usable only while a basic model is named,
// and what the status bar tells while it works, from the menu and from a script.
#include "frame_fixture.h"
#include "dialogs.h"

#include "script/script.h"
#include "work/loop_hooks.h"
#include "work/work.h"

#include <wx/filedlg.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <thread>

namespace {

class DiffTest : public FrameTest {
protected:
    // The texts the status bar's first part showed, in their order, as each was painted (the
    // bar paints a new text at once, before the work it tells of).
    std::vector<std::string> shown_;

    void SetUp() override
    {
        FrameTest::SetUp();
        fs::copy_file(std::string(VELMOR_TEST_DATA) + "/batch/box_golden.stl", dir_ / "box.stl");
    }

    void record_status()
    {
        wxStatusBar* bar = g_main_frame->GetStatusBar();
        bar->Bind(wxEVT_PAINT, [this, bar](wxPaintEvent& e) {
            e.Skip();
            const std::string text = bar->GetStatusText(0).utf8_string();
            if (shown_.empty() || shown_.back() != text)
                shown_.push_back(text);
        });
    }

    // The box of the basic model, 50 x 40 x 10 under Z 0.
    static void define_box()
    {
        const double box[6] = {0, 0, -10, 50, 40, 0};
        ASSERT_TRUE(cmd_work_define_box(box));
        frame_follow_state();
    }

    // Ends a round: the window closed, and the next start a program of its own, without the
    // message file or a basic model this one read.
    void end_round()
    {
        EXPECT_EQ(close_window(), 0);
        cmd_drop_basic_model(false);
        fs::remove(dir_ / "velmor5000.mes");
        shown_.clear();
    }

    static void run_script(const std::string& text)
    {
        std::ofstream("job.mac", std::ios::binary) << text;
        std::snprintf(g_script_path, SCRIPT_PATH_SIZE, "job.mac");
        g_script_running = 1;
        std::thread script([] { script_run(); });
        ASSERT_TRUE(gui_wait_for([] { return g_script_running.load() == 0; }, 20000));
        script.join();
        gui_pump(50);
    }
};

TEST_F(DiffTest, TheItemFollowsTheBasicModelAndTheStatusBarTellsTheSteps)
{
    for (bool english : {false, true}) {
        start({}, english);
        record_status();
        define_box();
        EXPECT_FALSE(enabled(ID_DIFFERENCE));
        run_script("SELECT_BASIC_MODEL box.stl\nDIFF +0.1H\n");
        EXPECT_STREQ(g_basic_model_path, "box.stl");
        EXPECT_TRUE(enabled(ID_DIFFERENCE));
        // The undo slot is kept first, then the facets of the painted work are made.
        using Steps = std::vector<std::string>;
        const Steps steps = english ? Steps{"Backup(C-Key=UNDO)", "", "Generating Facets", "Ready"}
                                    : Steps{"バックアップ中(C-Key=UNDO)", "", "描画データ作成中", "Ready"};
        auto at = std::search(shown_.begin(), shown_.end(), steps.begin(), steps.end());
        EXPECT_NE(at, shown_.end()) << testing::PrintToString(shown_);
        // A new work drops the basic model with its name: the item goes grey with it.
        define_box();
        EXPECT_EQ(g_basic_model_path[0], 0);
        EXPECT_EQ(status(7), english ? "Basic:NONE" : "基準:NONE");
        EXPECT_FALSE(enabled(ID_DIFFERENCE));
        EXPECT_TRUE(enabled(ID_BASIC_MODEL));
        end_round();
    }
}

// Work > Basic Model names the chosen model in the status bar, as a script's choice does.
TEST_F(DiffTest, TheBasicModelChosenFromTheMenuIsNamedInTheStatusBar)
{
    for (bool english : {false, true}) {
        start({}, english);
        define_box();
        EXPECT_EQ(status(7), english ? "Basic:NONE" : "基準:NONE");
        const std::string path = (dir_ / "box.stl").string();
        Dialogs dialogs;
        dialogs.action = [&path](wxDialog* d) {
            auto* f = dynamic_cast<wxFileDialog*>(d);
            ASSERT_NE(f, nullptr);
            f->SetPath(wxString::FromUTF8(path));
            gui_wait_for([&] { return f->GetPath().utf8_string() == path; }, 3000);
            d->EndModal(wxID_OK);
        };
        EXPECT_EQ(frame_command(ID_BASIC_MODEL, 0), CMD_DONE);
        EXPECT_EQ(dialogs.seen, 1);
        EXPECT_GT(g_target_work.nx, 0);
        EXPECT_EQ(status(7), english ? "Basic:box.stl" : "基準:box.stl");
        EXPECT_TRUE(enabled(ID_DIFFERENCE));
        shoot(english ? "basic_model_named_en.png" : "basic_model_named_ja.png",
              g_main_frame->GetScreenRect());
        end_round();
    }
}

// While the lines of an imported STL are made to agree (a stock cast in the standard mode or from
// a direction, the basic model), the status bar says so, between the texts of the command that
// imports it. The screen is shot while it says so.
TEST_F(DiffTest, TheStatusBarTellsWhileTheLinesOfAnImportAreMadeToAgree)
{
    struct Case {
        const char* script;
        int32_t axis;
        const char* before[2];
        const char* after[2];
    } const cases[] = {
        {"LOAD_WORK box.stl\n", 0, {"Reading WORK", "WORK読み込み中"}, {"Read End", "WORK読み込み完了"}},
        {"LOAD_WORK box.stl\n", 3, {"Reading WORK", "WORK読み込み中"}, {"Read End", "WORK読み込み完了"}},
        {"SELECT_BASIC_MODEL box.stl\nDIFF +0.1H\n", 0, {"", ""},
         {"Backup(C-Key=UNDO)", "バックアップ中(C-Key=UNDO)"}},
    };
    static std::string s_agree;
    static std::string s_shot;
    static bool s_shot_taken;
    // No read settings dialog: a script's load asks nothing.
    put("velmor.ini", get("velmor.ini") + "\n[DMEdata]\nSTL SELECT=OFF\n");
    for (bool english : {false, true}) {
        start({}, english);
        record_status();
        s_agree = english ? "Making Data Consistent" : "データ整合中";
        // The long loops of the agreement pump the window: what it shows then is shot once.
        void (*const pump)() = g_work_busy_pump;
        s_shot = english ? "agree_en.png" : "agree_ja.png";
        s_shot_taken = false;
        g_work_busy_pump = [] {
            if (s_shot_taken || status(0) != s_agree)
                return;
            s_shot_taken = true;
            shoot(s_shot, g_main_frame->GetScreenRect());
        };
        define_box();
        for (const Case& c : cases) {
            shown_.clear();
            g_settings.stl_axis = c.axis;
            run_script(c.script);
            const std::string before = c.before[english ? 0 : 1], after = c.after[english ? 0 : 1];
            auto agree = std::find(shown_.begin(), shown_.end(), s_agree);
            ASSERT_NE(agree, shown_.end()) << c.script << c.axis << testing::PrintToString(shown_);
            EXPECT_NE(std::find(shown_.begin(), agree, before), agree) << testing::PrintToString(shown_);
            EXPECT_NE(std::find(agree, shown_.end(), after), shown_.end()) << testing::PrintToString(shown_);
        }
        EXPECT_TRUE(s_shot_taken);
        g_work_busy_pump = pump;
        g_settings.stl_axis = 0;
        end_round();
    }
}

// A basic model the settings name is the window's from the start: the status bar names it, and
// on a stock the Difference item is usable and paints against it, as after Work > Basic Model.
TEST_F(DiffTest, TheSettingsNameTheBasicModelOfTheWindow)
{
    put("velmor.ini", get("velmor.ini") + "\n[DMEdata]\nBASIC MODEL=box.stl\n");
    for (bool english : {false, true}) {
        start({"-D", "(0,0,-10,50,40,0)"}, english);
        record_status();
        EXPECT_EQ(status(7), english ? "Basic:box.stl" : "基準:box.stl");
        ASSERT_TRUE(gui_wait_for([] { return g_work_defined && !frame_automation_running(); }, 10000));
        gui_pump(100);
        EXPECT_TRUE(enabled(ID_DIFFERENCE));
        run_script("DIFF +0.1H\n");
        const std::string facets = english ? "Generating Facets" : "描画データ作成中";
        EXPECT_NE(std::find(shown_.begin(), shown_.end(), facets), shown_.end())
            << testing::PrintToString(shown_);
        EXPECT_GT(g_target_work.nx, 0);
        end_round();
    }
}

}  // namespace
