// The window-manager tests' fixture: the main window started as in tests/gui_frame/, on the
// display of wm_display.cpp with openbox managing it; the screen as a picture under the build
// folder.
#pragma once

#include "../gui_frame/frame_fixture.h"
#include "wm_display.h"

#include "defs/panel_cells.h"
#include "gui/pane_cmd_menu.h"
#include "gui/pane_tool.h"

#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>

// The whole screen as a picture for a person to look at, under the build folder.
inline void wm_shoot(const std::string& name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const fs::path file = gui_shots_dir("gui_wm_shots") / name;
    EXPECT_TRUE(gui_read_screen(wxRect(0, 0, 1600, 1200))
                    .SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG));
}

// A window's title as the window manager lists it.
inline std::string title(wxWindow* w)
{
    return w ? std::string(w->GetLabel().utf8_str().data()) : "";
}

// Both docked panes are up and mapped, the window manager done with them.
inline bool panes_up()
{
    wxWindow* menu = cmd_menu_window();
    wxWindow* tool = pane_tool_window();
    return menu && tool && menu->IsShownOnScreen() && tool->IsShownOnScreen();
}

// Takes a picture of the screen once a message box has been up for a moment, keeps its text
// and caption (and whatever seen notes of it while it is up), then answers it (its first
// button, or answer) and counts it.
class BoxShooter : public wxTimer {
public:
    explicit BoxShooter(std::string name, std::function<void(wxDialog*)> seen = {},
                        int answer = wxID_OK)
        : name_(std::move(name)), seen_(std::move(seen)), answer_(answer)
    {
        Start(20);
    }
    std::string message;
    std::string title;
    int shown = 0;
    void Notify() override
    {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<wxGenericMessageDialog*>(w);
            if (!box || !box->IsModal() || !box->IsShownOnScreen())
                continue;
            if (++ticks_ < 25)
                return;
            if (seen_)
                seen_(box);
            wm_shoot(name_);
            message = box->GetMessage().utf8_str().data();
            title = box->GetTitle().utf8_str().data();
            shown++;
            box->EndModal(answer_);
            ticks_ = 0;
        }
    }

private:
    std::string name_;
    std::function<void(wxDialog*)> seen_;
    int answer_;
    int ticks_ = 0;
};

// The panel's cells first to last on the screen.
inline wxRect panel_cells(int first, int last)
{
    const wxPoint at = g_main_frame->client->GetScreenPosition();
    const PanelCell& a = g_panel_cells[first];
    const PanelCell& b = g_panel_cells[last];
    return wxRect(at.x + a.left, at.y + a.top, b.right - a.left, b.bottom - a.top);
}

// The screen in the rectangle stays as it is when the windows over it paint themselves again.
inline bool drawn_up_to_date(const wxRect& r, const std::function<void()>& repaint)
{
    const wxImage shown = gui_read_screen(r);
    repaint();
    gui_pump(300);
    const wxImage fresh = gui_read_screen(r);
    return shown.GetSize() == fresh.GetSize() &&
           std::equal(fresh.GetData(), fresh.GetData() + 3 * fresh.GetWidth() * fresh.GetHeight(),
                      shown.GetData());
}

class WmTest : public FrameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(wm_display_ready()) << "no virtual display with openbox (scripts/setup installs "
                                           "xvfb and openbox)";
        FrameTest::SetUp();
    }
    // The settings show both docked panes from the start.
    void with_both_panes() { put("velmor.ini", get("velmor.ini") + "\n[Save]\nVIEW_P=1\nVIEW_T=1\n"); }

    // The menu bar's menu that opened last, -1 until one does; watched from watch_menus on.
    int opened_ = -1;
    void watch_menus()
    {
        g_main_frame->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& e) {
            e.Skip();
            wxMenuBar* bar = g_main_frame ? g_main_frame->GetMenuBar() : nullptr;
            for (size_t i = 0; bar && i < bar->GetMenuCount(); i++)
                if (bar->GetMenu(i) == e.GetMenu())
                    opened_ = int(i);
        });
    }
    // Presses a key as a person does and tells whether the first menu opened; the screen is
    // shot while it is open when a picture's name is given, then Esc closes the menu.
    bool first_menu_opens(int key, int modifiers = wxMOD_NONE, const char* shot = nullptr)
    {
        opened_ = -1;
        wxUIActionSimulator sim;
        sim.Char(key, modifiers);
        const bool opened = gui_wait_for([this] { return opened_ == 0; }, 3000);
        if (shot)
            wm_shoot(shot);
        sim.Char(WXK_ESCAPE);
        gui_pump(200);
        return opened;
    }
};
