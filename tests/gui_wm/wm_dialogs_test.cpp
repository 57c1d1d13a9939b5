// Dialogs and message boxes under a window manager, where a person sees them: a modal dialog
// comes above the docked panes, a box opened from a dialog comes above that dialog, and what a
// dialog covered is drawn again when it goes, the panel's cells with the values it changed.
#include "wm_fixture.h"

#include "../gui_frame/dialogs.h"

#include <wx/textctrl.h>

#include <functional>

namespace {

// The window with this title is above every window with one of the other titles in the window
// manager's stack (each of them found).
bool above(const std::string& top, const std::vector<std::string>& below, std::string* seen)
{
    const std::vector<ScreenWindow> stack = gui_screen_stack();
    seen->clear();
    for (const ScreenWindow& w : stack)
        *seen += "\n" + w.title;
    const int at = gui_screen_find(stack, top);
    if (at < 0)
        return false;
    for (const std::string& other : below) {
        const int o = gui_screen_find(stack, other);
        if (o < 0 || o > at)
            return false;
    }
    return true;
}

}  // namespace

// Work > Define Cylinder over a stock with both panes docked: the modal dialog stands above the
// panes while it is open; once confirmed, the panel shows the cylinder's extents and the tool pane
// shows itself, nothing of the dialog left on them.
TEST_F(WmTest, TheCylinderDialogComesAboveThePanesAndLeavesThemDrawn)
{
    with_both_panes();
    for (bool english : {false, true}) {
        start({"part.nc"}, english);
        ASSERT_TRUE(gui_wait_for(panes_up, 5000));
        define_stock();
        gui_pump(300);
        bool dialog_on_top = false;
        std::string stack;
        Dialogs dialogs;
        dialogs.action = [&](wxDialog* d) {
            gui_wait_for([d] { return d->IsShownOnScreen(); }, 3000);
            const std::vector<std::string> below = {caption(), title(cmd_menu_window()),
                                                    title(pane_tool_window())};
            dialog_on_top = gui_wait_for([&] { return above(title(d), below, &stack); }, 3000);
            gui_pump(200);
            wm_shoot(english ? "cylinder_dialog_en.png" : "cylinder_dialog_ja.png");
            press_ok(d);
        };
        EXPECT_EQ(frame_command(ID_WORK_CYLINDER, 0), CMD_DONE);
        EXPECT_EQ(dialogs.seen, 1);
        EXPECT_TRUE(dialog_on_top) << stack;
        gui_pump(500);
        wm_shoot(english ? "cylinder_defined_en.png" : "cylinder_defined_ja.png");
        EXPECT_TRUE(drawn_up_to_date(panel_cells(71, 76), [] {
            g_main_frame->client->Refresh();
            g_main_frame->client->Update();
        })) << "the work's extents";
        wxWindow* tool = pane_tool_window();
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(drawn_up_to_date(tool->GetScreenRect(), [tool] {
            tool->Refresh();
            tool->Update();
        })) << "the tool pane";
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

// A box that a modal dialog shows stands above that dialog (and above the panes), in both
// languages: Options > Pitch with a work pitch of 0, the expand rate with 0.
TEST_F(WmTest, ABoxOfADialogComesAboveTheDialog)
{
    with_both_panes();
    const struct {
        int command;
        int edit;
        const char* name;
        const char* message[2];
    } cases[] = {
        {ID_PITCH, 140, "pitch", {"ピッチが0.0以下になっています。", "The pitch is 0.0 or less."}},
        {ID_ZOOM_RATE, 164, "expand_rate",
         {"拡大／縮小率が0.0以下になっています。", "The expand rate is 0.0 or less."}},
    };
    for (bool english : {false, true}) {
        start({"part.nc"}, english);
        ASSERT_TRUE(gui_wait_for(panes_up, 5000));
        boxes_->Stop();
        for (const auto& c : cases) {
            std::unique_ptr<BoxShooter> watch;
            bool on_top = false;
            std::string stack;
            Dialogs dialogs;
            dialogs.action = [&](wxDialog* d) {
                gui_wait_for([d] { return d->IsShownOnScreen(); }, 3000);
                // Above the dialog, the window and both panes.
                const std::vector<std::string> below = {title(d), caption(), title(cmd_menu_window()),
                                                        title(pane_tool_window())};
                watch = std::make_unique<BoxShooter>(
                    std::string("box_over_") + c.name + (english ? "_en.png" : "_ja.png"),
                    [&](wxDialog* box) { on_top = above(title(box), below, &stack); });
                auto* edit = dynamic_cast<wxTextCtrl*>(d->FindWindow(c.edit));
                ASSERT_NE(edit, nullptr);
                edit->SetValue("0");
                press_ok(d);
                d->EndModal(wxID_CANCEL);
            };
            frame_command(c.command, 0);
            ASSERT_TRUE(watch) << c.name;
            EXPECT_EQ(watch->message, c.message[english]) << c.name;
            EXPECT_TRUE(on_top) << c.name << stack;
            watch->Stop();
        }
        boxes_->Start(10);
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

// The captions the window manager draws stand whole above their dialogs: the work's delete,
// ignore and enable choice, the pens to strip and the pitch, in both languages. The pictures are
// for a person to read; the widths are checked with every dialog in tests/gui_dlg.
TEST_F(WmTest, CaptionsStandWholeInTheirFrames)
{
    const struct {
        int command;
        const char* name;
    } cases[] = {{ID_WORK_ENABLE, "work_enable"}, {ID_WORK_PEN, "strip_pens"}, {ID_PITCH, "pitch"}};
    for (bool english : {false, true}) {
        start({}, english);
        define_stock();
        for (const auto& c : cases) {
            Dialogs dialogs;
            std::string seen;
            dialogs.action = [&](wxDialog* d) {
                gui_wait_for([d] { return d->IsShownOnScreen(); }, 3000);
                gui_wait_for([&] { return above(title(d), {caption()}, &seen); }, 3000);
                gui_pump(300);
                wm_shoot(std::string("caption_") + c.name + (english ? "_en.png" : "_ja.png"));
                d->EndModal(wxID_CANCEL);
            };
            frame_command(c.command, 0);
            EXPECT_EQ(dialogs.seen, 1) << c.name;
        }
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}
