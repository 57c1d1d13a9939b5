// The command menu pad and the plug-ins' menu items in the main window.
#include "gui_frame/frame_fixture.h"
#include "gui_panel/picture.h"
#include "gui_pan/plugin_fixture.h"

#include "ext/plugin_state.h"
#include "gui/pane_cmd_menu.h"
#include "gui/pane_tool.h"
#include "gui/plugin_menu.h"
#include "defs/shell_state.h"
#include "defs/view_hooks.h"
#include "sim/run_control.h"

#include <wx/button.h>

#include <utility>
#include <vector>

namespace {

class MenusTest : public FrameTest {
protected:
    // The window in English with every kind of test plug-in initialised; its menus.
    wxMenuBar* start_with_plugins(PluginCalls& plugins)
    {
        start({}, true);
        plugins.load_set("full");
        plugin_init_all(1);
        return g_main_frame->GetMenuBar();
    }
    // A picture of the window kept in the build folder's gui_pan_shots.
    void keep_picture(wxWindow* window, const std::string& name)
    {
        const fs::path shots = gui_shots_dir("gui_pan_shots");
        EXPECT_TRUE(window_picture(window).SaveFile(wxString::FromUTF8((shots / (name + ".png")).string()),
                                                   wxBITMAP_TYPE_PNG));
    }
};

std::string label_of(wxMenu* menu, size_t pos)
{
    return menu->FindItemByPosition(pos)->GetItemLabel().utf8_string();
}

}  // namespace

TEST_F(MenusTest, TheCommandMenuSendsTheViewItsKeys)
{
    start();
    ASSERT_NE(g_main_frame->view, nullptr);
    std::vector<std::pair<int, int>> keys;
    g_main_frame->view->Bind(wxEVT_KEY_DOWN, [&keys](wxKeyEvent& e) {
        keys.emplace_back(e.GetKeyCode(), g_key_from_cmd_menu);
    });
    if (!cmd_menu_window())
        frame_command(ID_COMMAND_MENU, 0);
    wxWindow* pad = cmd_menu_window();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(1, g_cmd_menu_shown);
    EXPECT_EQ("メニュー", pad->GetLabel().utf8_string());
    EXPECT_EQ(21u, pad->GetChildren().GetCount());
    for (int id : {165, 186, 220, 221}) {
        auto* b = dynamic_cast<wxButton*>(pad->FindWindow(id));
        ASSERT_NE(b, nullptr) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(b);
        b->GetEventHandler()->ProcessEvent(click);
    }
    const std::vector<std::pair<int, int>> want = {{'R', 1}, {64, 1}, {'B', 0}, {'C', 0}};
    EXPECT_EQ(want, keys);
    EXPECT_EQ("初期(&R)", dynamic_cast<wxButton*>(pad->FindWindow(165))->GetLabel().utf8_string());
    keep_picture(pad, "command_menu_ja");
    frame_command(ID_COMMAND_MENU, 0);
    EXPECT_EQ(nullptr, cmd_menu_window());
    EXPECT_EQ(0, g_cmd_menu_shown);
}

TEST_F(MenusTest, TheCommandMenuInEnglish)
{
    start({}, true);
    if (!cmd_menu_window())
        frame_command(ID_COMMAND_MENU, 0);
    wxWindow* pad = cmd_menu_window();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ("Menu", pad->GetLabel().utf8_string());
    keep_picture(pad, "command_menu_en");
    frame_command(ID_COMMAND_MENU, 0);
}

TEST_F(MenusTest, PlugInsInsertTheirItemsGreyedAtTheirPlaces)
{
    PluginCalls plugins;
    wxMenuBar* bar = start_with_plugins(plugins);
    const size_t run_items = bar->GetMenu(2)->GetMenuItemCount();
    gui_plugin_menu_insert(bar);
    wxMenu* run = bar->GetMenu(2);
    EXPECT_EQ(run_items + 2, run->GetMenuItemCount());
    EXPECT_EQ("Sim A or F8", label_of(run, 6));
    EXPECT_EQ("Sim B or F9", label_of(run, 7));
    EXPECT_FALSE(run->FindItemByPosition(6)->IsEnabled());
    EXPECT_EQ(menu_plugin_wx_id(0), run->FindItemByPosition(6)->GetId());
    wxMenu* fourth = bar->GetMenu(3);
    EXPECT_EQ("Disable zudivir.dll", fourth->FindItemByPosition(0)->GetItemLabelText().utf8_string());
    EXPECT_TRUE(fourth->FindItemByPosition(0)->IsEnabled());
}

// The settings' VIEW_P and VIEW_T open the command menu and the tool pane with the window; a
// window started without its menu (-N) opens neither.
TEST_F(MenusTest, TheSettingsOpenThePanesAtStartUp)
{
    put("velmor.ini", get("velmor.ini") + "\n[Save]\nVIEW_P=1\nVIEW_T=1\n");
    struct Case {
        std::vector<std::string> args;
        bool shown;
    };
    for (const Case& c : {Case{{}, true}, Case{{"-N"}, false}}) {
        start(c.args);
        gui_pump(200);
        EXPECT_EQ(c.shown, cmd_menu_window() != nullptr && cmd_menu_window()->IsShown());
        EXPECT_EQ(c.shown, pane_tool_window() != nullptr && pane_tool_window()->IsShown());
        if (c.shown) {
            EXPECT_TRUE(checked(ID_COMMAND_MENU));
            EXPECT_TRUE(checked(ID_TOOL_PANE));
            // The panes lie over the main window: the screen as a person sees it.
            if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
                wxImage::AddHandler(new wxPNGHandler);
            g_main_frame->Update();
            // No window manager here keeps the owned panes above their owner.
            cmd_menu_window()->Raise();
            pane_tool_window()->Raise();
            gui_pump(200);
            const fs::path file = gui_shots_dir("gui_pan_shots") / "panes_at_start.png";
            EXPECT_TRUE(gui_read_screen(g_main_frame->GetScreenRect())
                            .SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG));
        }
        close_window();
    }
}

// The simulation plug-ins' items carry the numbers of Perspective and Rotary-real (32901 + slot):
// a selected program enables them, choosing one (or its key, F8 or F9) runs the program's command
// of that number, and the check marks aimed at those commands stay on the program's own items.
TEST_F(MenusTest, PlugInItemsRunTheCommandsOfTheirNumbers)
{
    PluginCalls plugins;
    wxMenuBar* bar = start_with_plugins(plugins);
    gui_plugin_menu_insert(bar);
    wxMenu* run = bar->GetMenu(2);
    // Without a program their keys do nothing.
    const int perspective = g_view_perspective, rotary = g_rotary_real_cut.load();
    key(WXK_F8);
    key(WXK_F9);
    gui_pump(100);
    EXPECT_EQ(perspective, g_view_perspective);
    EXPECT_EQ(rotary, g_rotary_real_cut.load());
    select_nc("part.nc");
    gui_pump(100);
    EXPECT_TRUE(run->FindItemByPosition(6)->IsEnabled());
    EXPECT_TRUE(run->FindItemByPosition(7)->IsEnabled());
    EXPECT_EQ("Perspective(&@)", bar->FindItem(menu_wx_id(ID_PERSPECTIVE))->GetItemLabel().utf8_string());
    EXPECT_TRUE(bar->FindItem(menu_wx_id(ID_ROTARY_REAL))->IsCheckable());
    for (int slot : {0, 1}) {
        wxCommandEvent chosen(wxEVT_MENU, menu_plugin_wx_id(slot));
        g_main_frame->GetEventHandler()->ProcessEvent(chosen);
    }
    EXPECT_NE(perspective, g_view_perspective);
    EXPECT_NE(rotary, g_rotary_real_cut.load());
    EXPECT_EQ(g_view_perspective != 0, bar->FindItem(menu_wx_id(ID_PERSPECTIVE))->IsChecked());
    EXPECT_EQ(g_rotary_real_cut.load() != 0, bar->FindItem(menu_wx_id(ID_ROTARY_REAL))->IsChecked());
    EXPECT_FALSE(run->FindItemByPosition(6)->IsCheckable());
    EXPECT_TRUE(run->FindItemByPosition(6)->IsEnabled());
    key(WXK_F8);
    key(WXK_F9);
    gui_pump(100);
    EXPECT_EQ(perspective, g_view_perspective);
    EXPECT_EQ(rotary, g_rotary_real_cut.load());
}
