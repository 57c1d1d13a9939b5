// Pictures of the main window while a program cuts, in both languages, for a person to look at:
// build folder, gui_frame_shots/main_ja.png and main_en.png.
#include "frame_fixture.h"

#include <wx/image.h>


namespace {

// The window as the display shows it, read from the X server over a connection of its own (the
// virtual display has no window manager and no compositor, so the screen holds exactly what the
// window drew, the view's GL picture included).
wxImage screenshot()
{
    // Everything painted again first: a busy machine may not yet have painted over what an
    // earlier window left on the screen.
    g_main_frame->Refresh();
    g_main_frame->Update();
    gui_pump(500);
    const wxRect r = g_main_frame->GetScreenRect();
    return gui_read_screen(r);
}

TEST_F(FrameTest, ScreenshotsWhileCutting)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const fs::path shots = gui_shots_dir("gui_frame_shots");
    for (bool english : {false, true}) {
        start({}, english);
        g_main_frame->SetSize(1200, 800);
        define_stock();
        select_nc("part.nc");
        frame_command(ID_RUN_REAL, 0);
        gui_pump(700);
        ASSERT_GT(g_run_mode.load(), 0);
        const wxImage image = screenshot();
        EXPECT_EQ(image.GetWidth(), g_main_frame->GetSize().GetWidth());
        const fs::path file = shots / (english ? "main_en.png" : "main_ja.png");
        EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG));
        frame_run_stop_request();
        ASSERT_TRUE(wait_run_end());
        close_window();
        fs::remove(dir_ / "velmor5000.mes");
    }
}

}  // namespace
