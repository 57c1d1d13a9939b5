// The docked panes the settings show from the start, on a display without a window manager:
// above the main window, at the lower right of its client area, above the status bar.
#include "frame_fixture.h"

#include "gui/pane_cmd_menu.h"
#include "gui/pane_tool.h"

#include <wx/statusbr.h>

namespace {

std::string title(wxWindow* w)
{
    return w ? std::string(w->GetLabel().utf8_str().data()) : "";
}

TEST_F(FrameTest, StartUpPanesAreAboveTheWindowInTheirDockedPlaces)
{
    put("velmor.ini", get("velmor.ini") + "\n[Save]\nVIEW_P=1\nVIEW_T=1\n");
    start();
    ASSERT_TRUE(cmd_menu_window() && pane_tool_window());
    std::vector<ScreenWindow> stack;
    auto docked = [&] {
        const wxRect client = g_main_frame->client->GetScreenRect();
        stack = gui_screen_stack();
        const int main = gui_screen_find(stack, caption());
        const int menu = gui_screen_find(stack, title(cmd_menu_window()));
        const int tool = gui_screen_find(stack, title(pane_tool_window()));
        return main >= 0 && menu > main && tool > main &&
               g_main_frame->GetStatusBar()->GetScreenRect().GetTop() == client.GetBottom() + 1 &&
               stack[menu].x + stack[menu].width == client.GetRight() + 1 &&
               stack[menu].y + stack[menu].height == client.GetBottom() + 1 &&
               stack[tool].x + stack[tool].width == stack[menu].x &&
               stack[tool].y + stack[tool].height == client.GetBottom() + 1;
    };
    EXPECT_TRUE(gui_wait_for(docked, 3000)) << stack.size();
}

}  // namespace
