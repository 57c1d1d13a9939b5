// The caption under a window manager, where a person reads it: it names a stock file only while
// the stock read from that file is the current one, and the Save dialog proposes that name only
// then.
#include "wm_fixture.h"

#include "../gui_frame/dialogs.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

namespace {

// The name the Save dialog proposes, without the suffix the toolkit may add for the chosen
// filter (whether it has by the time the dialog is shown depends on its own timing); the
// dialog then cancelled.
std::string proposed_save_name()
{
    std::string name = "(no dialog)";
    Dialogs dialogs;
    dialogs.action = [&name](wxDialog* d) {
        if (auto* f = dynamic_cast<wxFileDialog*>(d)) {
            wxFileName proposed(f->GetFilename());
            if (proposed.GetExt().Lower() == "zev")
                proposed.ClearExt();
            name = proposed.GetFullName().utf8_string();
        }
        d->EndModal(wxID_CANCEL);
    };
    frame_command(ID_WORK_SAVE, 0);
    return name;
}

TEST_F(WmTest, TheCaptionNamesAStockFileOnlyWhileItsStockIsCurrent)
{
    put("broken.zev", "V1.0M       not a stock at all");
    for (bool english : {false, true}) {
        start({}, english);
        define_stock();
        ASSERT_EQ(cmd_work_save_as((dir_ / "stock.zev").c_str(), 1), CMD_DONE);
        struct Step {
            const char* what;
            std::function<void()> act;
            bool named;
        } const steps[] = {
            {"loaded", [this] { frame_drop_files({(dir_ / "stock.zev").string()}); }, true},
            {"a box by two points",
             [] {
                 Dialogs dialogs;
                 dialogs.action = [](wxDialog* d) { press_ok(d); };
                 frame_command(ID_WORK_TWO_POINTS, 0);
             },
             false},
            {"loaded again", [this] { frame_drop_files({(dir_ / "stock.zev").string()}); }, true},
            {"a load that failed", [this] { frame_drop_files({(dir_ / "broken.zev").string()}); }, false},
        };
        for (const Step& step : steps) {
            step.act();
            gui_pump(200);
            take_boxes();
            frame_follow_state();
            EXPECT_EQ(caption().find("stock.zev") != std::string::npos, step.named) << step.what << ": " << caption();
            EXPECT_EQ(caption().find("broken.zev"), std::string::npos) << step.what << ": " << caption();
            gui_pump(200);
            wm_shoot(std::string("caption_") + (step.named ? "named" : "unnamed") + "_" +
                     std::to_string(&step - steps) + (english ? "_en.png" : "_ja.png"));
            EXPECT_EQ(proposed_save_name(), step.named ? "stock" : "") << step.what;
        }
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

}  // namespace
