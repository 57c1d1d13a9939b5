// The window-manager tests' fixture: the main window started as in tests/gui_frame/, on the
// display of wm_display.cpp with openbox managing it; what the program writes to stderr; the
// screen as a picture under the build folder.
#pragma once

#include "../gui_frame/frame_fixture.h"
#include "wm_display.h"

#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <fcntl.h>
#include <unistd.h>


// Keeps what the program writes to its standard error while it lives.
class StderrCapture {
public:
    explicit StderrCapture(const fs::path& file) : file_(file)
    {
        std::fflush(stderr);
        saved_ = dup(2);
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    std::string text()
    {
        restore();
        std::ifstream in(file_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    fs::path file_;
    int saved_ = -1;
};

// The whole screen as a picture for a person to look at, under the build folder.
inline void wm_shoot(const std::string& name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const fs::path file = gui_shots_dir("gui_wm_shots") / name;
    EXPECT_TRUE(gui_read_screen(wxRect(0, 0, 1600, 1200))
                    .SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG));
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
