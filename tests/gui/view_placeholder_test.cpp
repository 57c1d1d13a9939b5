/*
 * Checks the answers for unregistered ids, 0 for a command and -1 for a dialog, and that a view
 * can be shown and redrawn in a frame.
 */
#include "gui/gui_cmd.h"
#include "gui/view_window.h"
#include "gui_env.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

// The window's command table serves what it registers and passes on the rest.
TEST(GuiCommands, UnregisteredPassOn)
{
    EXPECT_EQ(gui_cmd_run(999999, 0), 0);
    EXPECT_EQ(gui_dialog_open(999999, nullptr), -1);
    // Static, so that the lambda can write it without a capture.
    static int seen;
    gui_cmd_register(999998, [](int id, intptr_t arg) { seen = id + int(arg); return 1; });
    EXPECT_EQ(gui_cmd_run(999998, 2), 1);
    EXPECT_EQ(seen, 1000000);
}

TEST(GuiView, CreatedInAFrame)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "view");
    wxWindow* view = gui_view_create(frame);
    frame->Show();
    gui_pump(50);
    EXPECT_TRUE(view->IsShown());
    gui_view_redraw();
    frame->Destroy();
    gui_pump(20);
}
