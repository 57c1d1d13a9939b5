// The window-manager tests' fixture: the main window started as in tests/gui_frame/, on the
// display of wm_display.cpp with openbox managing it; what the program writes to stderr; the
// screen as a picture under the build folder.
#pragma once

#include "../gui_frame/frame_fixture.h"
#include "wm_display.h"

#include <wx/image.h>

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
};
