// The docked panes under a window manager: above the main window from the start, in their
// docked places at the lower right of the window, above its status bar.
#include "wm_fixture.h"

#include "gui/pane_cmd_menu.h"
#include "gui/pane_tool.h"

#include <wx/statusbr.h>

namespace {

std::string title(wxWindow* w)
{
    return w ? std::string(w->GetLabel().utf8_str().data()) : "";
}

TEST_F(WmTest, BothPanesComeUpAboveTheWindowInTheirDockedPlaces)
{
    with_both_panes();
    for (bool english : {false, true}) {
        start({"part.nc"}, english);
        ASSERT_TRUE(cmd_menu_window() && pane_tool_window());
        int main = -1, menu = -1, tool = -1;
        std::vector<ScreenWindow> stack;
        wxRect client;
        auto docked = [&] {
            client = g_main_frame->client->GetScreenRect();
            stack = gui_screen_stack();
            main = gui_screen_find(stack, caption());
            menu = gui_screen_find(stack, title(cmd_menu_window()));
            tool = gui_screen_find(stack, title(pane_tool_window()));
            // The window as big as it was made, its frame included, and the panes above it.
            // The client area ends where the status bar begins.
            const int status = g_main_frame->GetStatusBar()->GetScreenRect().GetTop();
            return main >= 0 && menu > main && tool > main && status == client.GetBottom() + 1 &&
                   stack[main].width == 1024 && stack[main].height == 768 &&
                   stack[menu].x + stack[menu].width == client.GetRight() + 1 &&
                   stack[menu].y + stack[menu].height == client.GetBottom() + 1 &&
                   stack[tool].x + stack[tool].width == stack[menu].x &&
                   stack[tool].y + stack[tool].height == client.GetBottom() + 1;
        };
        auto seen = [&] {
            std::string text = "client " + std::to_string(client.x) + "," + std::to_string(client.y) +
                               " " + std::to_string(client.width) + "x" + std::to_string(client.height);
            for (const ScreenWindow& w : stack)
                text += "\n" + w.title + ": " + std::to_string(w.x) + "," + std::to_string(w.y) + " " +
                        std::to_string(w.width) + "x" + std::to_string(w.height);
            return text;
        };
        EXPECT_TRUE(gui_wait_for(docked, 5000)) << seen();
        wm_shoot(english ? "startup_panes_en.png" : "startup_panes_ja.png");
        // Closed and opened again from the Display menu, each comes back to its place.
        for (int id : {ID_TOOL_PANE, ID_COMMAND_MENU}) {
            frame_command(id, 0);
            gui_pump(100);
            frame_command(id, 0);
        }
        EXPECT_TRUE(gui_wait_for(docked, 5000)) << seen();
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

}  // namespace
