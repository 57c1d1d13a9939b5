// Keys a person presses in the window on a desktop: Alt with a menu's letter and F10 open the
// menus, while the view's own keys keep working.
#include "wm_fixture.h"

#include "view/view_nav.h"

#include <wx/menu.h>
#include <wx/uiaction.h>

namespace {

TEST_F(WmTest, AltWithTheMenuLetterAndF10OpenTheMenus)
{
    for (bool english : {false, true}) {
        start({"part.nc"}, english);
        int opened = -1;  // the menu bar's menu that opened
        g_main_frame->Bind(wxEVT_MENU_OPEN, [&opened](wxMenuEvent& e) {
            e.Skip();
            wxMenuBar* bar = g_main_frame ? g_main_frame->GetMenuBar() : nullptr;
            for (size_t i = 0; bar && i < bar->GetMenuCount(); i++)
                if (bar->GetMenu(i) == e.GetMenu())
                    opened = int(i);
        });
        g_main_frame->Raise();
        g_main_frame->view->SetFocus();
        ASSERT_TRUE(gui_wait_for([] { return g_main_frame->view->HasFocus(); }, 3000));
        wxUIActionSimulator sim;
        // The view still takes its own keys: W zooms in.
        const double zoom = g_view_zoom;
        sim.Char('W');
        EXPECT_TRUE(gui_wait_for([zoom] { return g_view_zoom > zoom; }, 3000));
        // Alt+N opens the NC data menu, "NCデータ(&N)" / "NC Data(&N)".
        sim.Char('N', wxMOD_ALT);
        EXPECT_TRUE(gui_wait_for([&opened] { return opened == 0; }, 3000)) << english;
        wm_shoot(english ? "menu_alt_n_en.png" : "menu_alt_n_ja.png");
        sim.Char(WXK_ESCAPE);
        gui_pump(200);
        opened = -1;
        g_main_frame->view->SetFocus();
        gui_pump(100);
        // F10 opens the first menu.
        sim.Char(WXK_F10);
        EXPECT_TRUE(gui_wait_for([&opened] { return opened == 0; }, 3000)) << english;
        sim.Char(WXK_ESCAPE);
        gui_pump(200);
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

}  // namespace
