// The command menu's view buttons: their keys reach the view without the centring on the point
// under the pointer that the same keys pressed in the view do.
#include "frame_fixture.h"

#include "gui/pane_cmd_menu.h"
#include "view/view_nav.h"

#include <wx/uiaction.h>

namespace {

TEST_F(FrameTest, CommandMenuKeysKeepTheCentre)
{
    start();
    define_stock();
    frame_command(ID_COMMAND_MENU, 0);
    ASSERT_NE(cmd_menu_window(), nullptr);
    // The pointer rests over the view, off its middle (the panes' corner kept clear).
    const wxRect view = g_main_frame->view->GetScreenRect();
    wxUIActionSimulator().MouseMove(view.x + view.width / 4, view.y + view.height / 4);
    gui_pump(50);
    struct Case {
        int key;
        bool from_menu;
        bool centred;  // the centre moved to the point under the pointer
    } cases[] = {{'0', true, false}, {'W', true, false}, {'S', true, false},
                 {'8', true, false}, {'W', false, true}};
    for (const Case& c : cases) {
        frame_send_key_to_view('F');
        const double before[3] = {g_view_centre[0], g_view_centre[1], g_view_centre[2]};
        if (c.from_menu)
            cmd_menu_send_key(c.key, true);
        else
            frame_send_key_to_view(c.key);
        const bool moved = g_view_centre[0] != before[0] || g_view_centre[1] != before[1] ||
                           g_view_centre[2] != before[2];
        EXPECT_EQ(moved, c.centred) << char(c.key) << " from the menu " << c.from_menu;
    }
}

}  // namespace
