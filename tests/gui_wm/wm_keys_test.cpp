// Keys a person presses in the window on a desktop: Alt with a menu's letter and F10 open the
// menus, while the view's own keys keep working.
#include "wm_fixture.h"

#include "view/view_nav.h"

#include <wx/uiaction.h>

namespace {

TEST_F(WmTest, AltWithTheMenuLetterAndF10OpenTheMenus)
{
    for (bool english : {false, true}) {
        start({"part.nc"}, english);
        watch_menus();
        g_main_frame->Raise();
        g_main_frame->view->SetFocus();
        ASSERT_TRUE(gui_wait_for([] { return g_main_frame->view->HasFocus(); }, 3000));
        wxUIActionSimulator sim;
        // The view still takes its own keys: W zooms in.
        const double zoom = g_view_zoom;
        sim.Char('W');
        EXPECT_TRUE(gui_wait_for([zoom] { return g_view_zoom > zoom; }, 3000));
        // Alt+N opens the NC data menu, "NCデータ(&N)" / "NC Data(&N)".
        const char* shot = english ? "menu_alt_n_en.png" : "menu_alt_n_ja.png";
        EXPECT_TRUE(first_menu_opens('N', wxMOD_ALT, shot)) << english;
        g_main_frame->view->SetFocus();
        gui_pump(100);
        // F10 opens the first menu.
        EXPECT_TRUE(first_menu_opens(WXK_F10)) << english;
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

}  // namespace
