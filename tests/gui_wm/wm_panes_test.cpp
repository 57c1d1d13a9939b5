// The docked panes under a window manager: above the main window from the start, in their
// docked places at the lower right of the window, above its status bar.
#include "wm_fixture.h"

#include "gui/pane_cmd_menu.h"
#include "gui/pane_tool.h"
#include "defs/shell_state.h"
#include "defs/ttl.h"
#include "view/view_nav.h"

#include <wx/statusbr.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <functional>

namespace {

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

// Whichever pane opens first, the two docked panes stand side by side on the status bar, the
// tool pane left of the command menu, and stay so after a zoom box hid and showed them again.
TEST_F(WmTest, DockedPanesNeverOverlapWhicheverOpensFirst)
{
    struct Order {
        int first, second;
        const char* name;
    } const orders[] = {{ID_TOOL_PANE, ID_COMMAND_MENU, "tool_first"},
                        {ID_COMMAND_MENU, ID_TOOL_PANE, "menu_first"}};
    for (bool english : {false, true})
        for (const Order& order : orders) {
            start({"part.nc"}, english);
            const std::string shot = std::string("panes_") + order.name + (english ? "_en" : "_ja");
            frame_command(order.first, 0);
            gui_pump(300);
            frame_command(order.second, 0);
            ASSERT_TRUE(gui_wait_for(panes_up, 5000));
            std::vector<ScreenWindow> stack;
            int menu = -1, tool = -1;
            auto side_by_side = [&] {
                stack = gui_screen_stack();
                menu = gui_screen_find(stack, title(cmd_menu_window()));
                tool = gui_screen_find(stack, title(pane_tool_window()));
                const int status = g_main_frame->GetStatusBar()->GetScreenRect().GetTop();
                const wxRect client = g_main_frame->client->GetScreenRect();
                return menu >= 0 && tool >= 0 &&
                       stack[menu].x + stack[menu].width == client.GetRight() + 1 &&
                       stack[menu].y + stack[menu].height == status &&
                       stack[tool].x + stack[tool].width == stack[menu].x &&
                       stack[tool].y + stack[tool].height == status;
            };
            auto seen = [&] {
                std::string text;
                for (int at : {menu, tool})
                    if (at >= 0)
                        text += "\n" + stack[at].title + ": " + std::to_string(stack[at].x) + "," +
                                std::to_string(stack[at].y) + " " + std::to_string(stack[at].width) +
                                "x" + std::to_string(stack[at].height);
                return text;
            };
            EXPECT_TRUE(gui_wait_for(side_by_side, 5000)) << order.name << seen();
            gui_pump(200);
            wm_shoot(shot + ".png");

            // Z, then a box dragged over the view: the panes go while it is drawn and come back
            // to their places.
            wxWindow* view = g_main_frame->view;
            frame_send_key_to_view('Z');
            ASSERT_TRUE(gui_wait_for([] { return !panes_up(); }, 3000));
            wxUIActionSimulator sim;
            const wxRect r = view->GetScreenRect();
            sim.MouseMove(r.x + r.width / 4, r.y + r.height / 4);
            gui_pump(100);
            sim.MouseDown();
            gui_pump(50);
            sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
            gui_pump(50);
            sim.MouseUp();
            ASSERT_TRUE(gui_wait_for(panes_up, 5000)) << order.name;
            EXPECT_TRUE(gui_wait_for(side_by_side, 5000)) << order.name << " after the zoom box" << seen();
            EXPECT_TRUE(checked(ID_TOOL_PANE));
            EXPECT_TRUE(checked(ID_COMMAND_MENU));
            gui_pump(200);
            wm_shoot(shot + "_zoom_box.png");
            EXPECT_EQ(close_window(), 0);
            fs::remove(dir_ / "velmor5000.mes");
            fs::remove(dir_ / "velmor.ini");
            fs::copy_file(RES + "velmor.ini", dir_ / "velmor.ini");
        }
}

// The panes shown at start-up leave the keys to the main window: Alt with a menu's letter and
// F10 open the menus before the pointer has been anywhere near the view.
TEST_F(WmTest, KeysReachTheMainWindowWithThePanesShownAtStartUp)
{
    with_both_panes();
    start({"part.nc"});
    watch_menus();
    ASSERT_TRUE(gui_wait_for(panes_up, 5000));
    gui_pump(300);
    EXPECT_TRUE(gui_wait_for([] { return g_main_frame->IsActive(); }, 3000));
    wm_shoot("startup_focus.png");
    EXPECT_TRUE(first_menu_opens('N', wxMOD_ALT));
    EXPECT_TRUE(first_menu_opens(WXK_F10));
    EXPECT_EQ(close_window(), 0);
}

// Alt+F4 on a pane closes it as its menu item does and unchecks the item; the command menu is
// only hidden (it lives as long as the main window) and comes back as it was.
TEST_F(WmTest, ClosingAPaneByItsCloseBoxUnchecksItsItem)
{
    with_both_panes();
    start({"part.nc"});
    ASSERT_TRUE(gui_wait_for(panes_up, 5000));
    EXPECT_TRUE(checked(ID_TOOL_PANE));
    EXPECT_TRUE(checked(ID_COMMAND_MENU));
    wxUIActionSimulator sim;
    // On a loaded machine the window manager has now and then missed the first Alt+F4 (the
    // pane active and untouched three seconds later); a person presses again, and so does the
    // test, at most three times. A close taken twice would show: the pane would come back.
    auto close_by_window_manager = [&sim](wxWindow* pane, const std::function<bool()>& closed) {
        pane->Raise();
        auto* window = static_cast<wxTopLevelWindow*>(pane);
        for (int press = 0; press < 3; press++) {
            if (!gui_wait_for([window] { return window->IsActive(); }, 3000))
                return false;
            sim.Char(WXK_F4, wxMOD_ALT);
            if (gui_wait_for(closed, 3000))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(close_by_window_manager(pane_tool_window(),
                                        [] { return pane_tool_window() == nullptr; }));
    gui_pump(200);
    EXPECT_EQ(pane_tool_window(), nullptr);
    EXPECT_EQ(g_tool_pane_shown, 0);
    EXPECT_FALSE(checked(ID_TOOL_PANE));

    wxWeakRef<wxWindow> pad(cmd_menu_window());
    EXPECT_TRUE(close_by_window_manager(pad.get(), [&pad] { return pad && !pad->IsShown(); }));
    gui_pump(200);
    ASSERT_TRUE(pad) << "the command menu was destroyed";
    EXPECT_EQ(cmd_menu_window(), nullptr);
    EXPECT_EQ(g_cmd_menu_shown, 0);
    EXPECT_FALSE(checked(ID_COMMAND_MENU));
    // Shown again from the Display menu: the same pad, checked again, with the keys left to the
    // main window.
    frame_command(ID_COMMAND_MENU, 0);
    EXPECT_TRUE(gui_wait_for([&pad] { return pad && pad->IsShownOnScreen(); }, 3000));
    EXPECT_EQ(cmd_menu_window(), pad.get());
    EXPECT_TRUE(checked(ID_COMMAND_MENU));
    EXPECT_TRUE(gui_wait_for([] { return g_main_frame->IsActive(); }, 3000));
    EXPECT_EQ(close_window(), 0);
}

// A double click on the tool pane's free area (its dimension column, where a click does
// nothing) enlarges it on the main window's bottom edge, above the status bar, keeping its right
// edge as far as the screen lets it; neither click turns the magazine, changes the tool or steps
// the picture's zoom. A second double click docks it again.
TEST_F(WmTest, TheEnlargedToolPaneStandsAboveTheStatusBar)
{
    with_both_panes();
    start({"part.nc"});
    ASSERT_TRUE(gui_wait_for(panes_up, 5000));
    wxWindow* tool = pane_tool_window();
    std::vector<ScreenWindow> stack;
    int at = -1;
    int status_top = 0;
    auto placed = [&](auto&& rule) {
        return [&, rule] {
            stack = gui_screen_stack();
            at = gui_screen_find(stack, title(tool));
            status_top = g_main_frame->GetStatusBar()->GetScreenRect().GetTop();
            return at >= 0 && rule(stack[at]);
        };
    };
    auto on_status_bar = [&](const ScreenWindow& w) { return w.y + w.height == status_top; };
    ASSERT_TRUE(gui_wait_for(placed(on_status_bar), 5000));
    const ScreenWindow docked = stack[at];
    const int32_t zoom = g_tool_pane_zoom, ready = pane_ready_pot(), current = g_cur_tool_no;
    // Right of the picture, left of the ready pot, half-way down.
    auto free_area = [tool] {
        const wxSize c = tool->GetClientSize();
        const int s = c.x / 11 + 1;
        return tool->ClientToScreen(wxPoint((2 * c.y / 3 - 5 + c.x - 6 * s - 3) / 2, c.y / 2));
    };
    wxUIActionSimulator sim;
    sim.MouseMove(free_area());
    gui_pump(100);
    sim.MouseDblClick();
    EXPECT_TRUE(gui_wait_for([] { return g_tool_pane_enlarged == 1; }, 3000));
    auto enlarged = [&](const ScreenWindow& w) {
        return on_status_bar(w) && w.width > docked.width && w.height > docked.height &&
               (w.x + w.width == docked.x + docked.width || w.x == 0);
    };
    EXPECT_TRUE(gui_wait_for(placed(enlarged), 5000))
        << "docked " << docked.x << "," << docked.y << " " << docked.width << "x" << docked.height
        << ", now " << stack[at].x << "," << stack[at].y << " " << stack[at].width << "x"
        << stack[at].height << ", status bar at " << status_top;
    gui_pump(300);
    wm_shoot("tool_pane_enlarged.png");
    EXPECT_EQ(g_tool_pane_zoom, zoom);
    EXPECT_EQ(pane_ready_pot(), ready);
    EXPECT_EQ(g_cur_tool_no, current);

    sim.MouseMove(free_area());
    gui_pump(100);
    sim.MouseDblClick();
    EXPECT_TRUE(gui_wait_for([] { return g_tool_pane_enlarged == 0; }, 3000));
    // Back in its docked place: on the status bar, left of the command menu.
    auto docked_again = [&](const ScreenWindow& w) {
        const int menu = gui_screen_find(stack, title(cmd_menu_window()));
        return on_status_bar(w) && menu >= 0 && w.x + w.width == stack[menu].x &&
               w.width == docked.width && w.height == docked.height;
    };
    EXPECT_TRUE(gui_wait_for(placed(docked_again), 5000))
        << "docked " << docked.x << "," << docked.y << " " << docked.width << "x" << docked.height
        << ", now " << (at >= 0 ? stack[at].x : -1) << "," << (at >= 0 ? stack[at].y : -1) << " "
        << (at >= 0 ? stack[at].width : -1) << "x" << (at >= 0 ? stack[at].height : -1);
    EXPECT_EQ(g_tool_pane_zoom, zoom);
    EXPECT_EQ(pane_ready_pot(), ready);
    // On the picture a double click is two clicks, each stepping the zoom, and the pane stays.
    sim.MouseMove(tool->ClientToScreen(wxPoint(20, 20)));
    gui_pump(100);
    sim.MouseDblClick();
    EXPECT_TRUE(gui_wait_for([zoom] { return g_tool_pane_zoom == (zoom + 2) % 3; }, 3000));
    gui_pump(200);
    EXPECT_EQ(g_tool_pane_enlarged, 0);
    EXPECT_EQ(close_window(), 0);
}

// The enlarged tool pane never covers the command menu, in a window that is not maximised:
// enlarged beside the menu it grows to the left only as far as the screen goes, and enlarged
// before the menu comes, it moves over for the menu. Both stay on the status bar.
TEST_F(WmTest, TheEnlargedToolPaneNeverCoversTheCommandMenu)
{
    struct Order {
        bool menu_first;   // the menu opens before the pane is enlarged
        const char* name;
    } const orders[] = {{true, "menu_then_enlarged"}, {false, "enlarged_then_menu"}};
    for (bool english : {false, true})
        for (const Order& order : orders) {
            start({"part.nc"}, english);
            ASSERT_FALSE(g_main_frame->IsMaximized());
            if (order.menu_first)
                frame_command(ID_COMMAND_MENU, 0);
            frame_command(ID_TOOL_PANE, 0);
            ASSERT_TRUE(gui_wait_for([&] { return pane_tool_window() && pane_tool_window()->IsShownOnScreen() &&
                                                  (!order.menu_first || panes_up()); },
                                     5000));
            gui_pump(300);
            wxWindow* tool = pane_tool_window();
            const std::vector<ScreenWindow> before = gui_screen_stack();
            const int docked_at = gui_screen_find(before, title(tool));
            ASSERT_GE(docked_at, 0);
            const int docked_width = before[docked_at].width;
            const wxSize c = tool->GetClientSize();
            const int s = c.x / 11 + 1;
            wxUIActionSimulator sim;
            sim.MouseMove(tool->ClientToScreen(wxPoint((2 * c.y / 3 - 5 + c.x - 6 * s - 3) / 2, c.y / 2)));
            gui_pump(100);
            sim.MouseDblClick();
            ASSERT_TRUE(gui_wait_for([] { return g_tool_pane_enlarged == 1; }, 3000));
            if (!order.menu_first)
                frame_command(ID_COMMAND_MENU, 0);
            ASSERT_TRUE(gui_wait_for(panes_up, 5000));
            std::vector<ScreenWindow> stack;
            int menu = -1, pane = -1;
            auto apart = [&, docked_width] {
                stack = gui_screen_stack();
                menu = gui_screen_find(stack, title(cmd_menu_window()));
                pane = gui_screen_find(stack, title(pane_tool_window()));
                const int status = g_main_frame->GetStatusBar()->GetScreenRect().GetTop();
                if (menu < 0 || pane < 0)
                    return false;
                const ScreenWindow &m = stack[menu], &t = stack[pane];
                return t.x + t.width <= m.x && t.width > docked_width && m.y + m.height == status &&
                       t.y + t.height == status && t.x >= 0;
            };
            EXPECT_TRUE(gui_wait_for(apart, 5000))
                << order.name << ": pane " << (pane >= 0 ? stack[pane].x : -1) << "+"
                << (pane >= 0 ? stack[pane].width : -1) << ", menu " << (menu >= 0 ? stack[menu].x : -1);
            gui_pump(200);
            wm_shoot(std::string("enlarged_pane_") + order.name + (english ? "_en.png" : "_ja.png"));
            EXPECT_EQ(close_window(), 0);
            fs::remove(dir_ / "velmor5000.mes");
            fs::remove(dir_ / "velmor.ini");
            fs::copy_file(RES + "velmor.ini", dir_ / "velmor.ini");
        }
}

// The tool pane's clicks leave the keys with the main window, as the panes do at start-up: Alt
// with a menu's letter opens the menu and the view's keys work without a click on the main
// window first.
class PaneKeys : public WmTest {
protected:
    wxWindow* start_with_panes()
    {
        with_both_panes();
        start({"part.nc"});
        watch_menus();
        return gui_wait_for(panes_up, 5000) ? pane_tool_window() : nullptr;
    }

    void expect_keys_with_the_main_window(int what)
    {
        gui_pump(300);
        EXPECT_TRUE(gui_wait_for([] { return g_main_frame->IsActive(); }, 3000)) << what;
        EXPECT_TRUE(first_menu_opens('N', wxMOD_ALT)) << what;
        const double zoom = g_view_zoom;
        wxUIActionSimulator().Char('W');
        EXPECT_TRUE(gui_wait_for([zoom] { return g_view_zoom > zoom; }, 3000)) << what;
    }
};

// The double click that enlarges the pane, and the one that docks it again.
TEST_F(PaneKeys, TheToolPaneGivesTheKeysBackAfterItsDoubleClick)
{
    wxWindow* tool = start_with_panes();
    ASSERT_TRUE(tool);
    auto free_area = [tool] {
        const wxSize c = tool->GetClientSize();
        const int s = c.x / 11 + 1;
        return tool->ClientToScreen(wxPoint((2 * c.y / 3 - 5 + c.x - 6 * s - 3) / 2, c.y / 2));
    };
    wxUIActionSimulator sim;
    for (int enlarged : {1, 0}) {
        sim.MouseMove(free_area());
        gui_pump(100);
        sim.MouseDblClick();
        ASSERT_TRUE(gui_wait_for([enlarged] { return g_tool_pane_enlarged == enlarged; }, 3000));
        expect_keys_with_the_main_window(enlarged);
    }
    EXPECT_EQ(close_window(), 0);
}

// A single click that steps the picture's zoom: the pane acts on it and leaves the keys.
TEST_F(PaneKeys, TheToolPaneGivesTheKeysBackAfterAClick)
{
    wxWindow* tool = start_with_panes();
    ASSERT_TRUE(tool);
    wxUIActionSimulator sim;
    for (int click = 1; click <= 2; click++) {
        const int zoom = g_tool_pane_zoom;
        sim.MouseMove(tool->ClientToScreen(wxPoint(20, 20)));
        gui_pump(100);
        sim.MouseClick();
        ASSERT_TRUE(gui_wait_for([zoom] { return g_tool_pane_zoom == (zoom + 1) % 3; }, 3000));
        expect_keys_with_the_main_window(click);
        // Two clicks in a row would be a double click.
        gui_pump(600);
    }
    EXPECT_EQ(close_window(), 0);
}

}  // namespace
