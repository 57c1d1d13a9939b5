// The picture read back from a view without a back buffer ("OPENGL BUFFER" = "NOT SPECIFIED"):
// a window lying over the view (a side pane, another program) must not show in the image, the
// clipboard copy or the video frames, which take what the view draws, not what the screen shows.
#include "view_fixture.h"

#include "../support/avi_decode.h"

#include "sim/video.h"

#include <wx/frame.h>

namespace {

class SingleBufferedView : public ViewWindow {
protected:
    SingleBufferedView() { single_buffered_ = true; }
    void TearDown() override
    {
        if (cover_)
            cover_->Destroy();
        avi_close();
        g_avi_every_update = g_avi_settings = 0;
        g_settings.video_name_mode = 0;
        g_dir_video[0] = 0;
        ViewWindow::TearDown();
    }
    // A white window over the middle of the view, as a pane lies over it.
    void cover_the_view()
    {
        const wxPoint at = g_view_wnd->ClientToScreen(wxPoint(VIEW_W / 4, VIEW_H / 4));
        cover_ = new wxFrame(nullptr, wxID_ANY, "cover", at, wxSize(VIEW_W / 2, VIEW_H / 2),
                             wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR);
        cover_->SetBackgroundColour(*wxWHITE);
        cover_->Show();
        ASSERT_TRUE(gui_wait_for([this] { return cover_->IsShownOnScreen(); }, 3000));
        gui_pump(100);
    }
    // Pixels of the covered middle that are white.
    static int white_in_the_middle(const uint8_t* bottom_up, int64_t stride)
    {
        int n = 0;
        for (int y = VIEW_H / 4 + 2; y < 3 * VIEW_H / 4 - 2; ++y)
            for (int x = VIEW_W / 4 + 2; x < 3 * VIEW_W / 4 - 2; ++x) {
                const uint8_t* c = bottom_up + (size_t)(VIEW_H - 1 - y) * (size_t)stride + (size_t)x * 3;
                n += c[0] == 255 && c[1] == 255 && c[2] == 255;
            }
        return n;
    }
    wxFrame* cover_ = nullptr;
};

} // namespace

TEST_F(SingleBufferedView, ACoveringWindowStaysOutOfThePicture)
{
    ASSERT_FALSE(g_view_wnd->double_buffered);
    box_work(0, 0, 0, 100, 60, 20);
    g_view_tilt = 45.0;
    view_update_angle_trig();
    const Picture clear = picture();
    ASSERT_GT(lit(clear), 1000);
    ASSERT_EQ(white_in_the_middle(clear.rgb.data(), clear.stride), 0);
    cover_the_view();
    // The images, the clipboard and Ctrl+P read the picture this way.
    const Picture covered = picture();
    screenshot(covered, "single_buffered_covered.png");
    EXPECT_EQ(white_in_the_middle(covered.rgb.data(), covered.stride), 0);
    EXPECT_TRUE(covered.rgb == clear.rgb) << "the covered view reads as the clear one";

    // A video frame is read where the redraw drew it.
    std::snprintf(g_dir_video, sizeof g_dir_video, "%s/", dir_.c_str());
    g_settings.video_name_mode = 0;
    g_avi_every_update = g_avi_settings = 1;
    ASSERT_EQ(avi_open(), 0);
    gui_view_redraw();
    avi_close();
    const AviContents c = avi_decode(get("VELMOR.AVI"));
    ASSERT_TRUE(c.decoded);
    ASSERT_EQ(c.pictures.size(), 1u);
    // The frame is the clear picture through Microsoft Video 1: 5 bits a channel, a block of
    // many colours drawn with a few of its own; no white of the cover in the middle.
    int white = 0, close = 0;
    for (int y = 0; y < VIEW_H; y++)
        for (int x = 0; x < VIEW_W; x++) {
            const uint16_t px = c.pictures[0][size_t(y * VIEW_W + x)];
            const bool middle = x > VIEW_W / 4 + 2 && x < 3 * VIEW_W / 4 - 2 && y > VIEW_H / 4 + 2 &&
                                y < 3 * VIEW_H / 4 - 2;
            white += middle && px == 0x7FFF;
            const uint8_t* rgb = clear.at(x, y);
            close += std::abs((px >> 10 & 31) - (rgb[0] >> 3)) <= 2 &&
                     std::abs((px >> 5 & 31) - (rgb[1] >> 3)) <= 2 && std::abs((px & 31) - (rgb[2] >> 3)) <= 2;
        }
    EXPECT_EQ(white, 0);
    EXPECT_GT(close, VIEW_W * VIEW_H * 95 / 100);
}
