// The view window's picture: the stock drawn by the window's own context and read back from it,
// and how zoom and rotation move it.
#include "view_fixture.h"

#include <cmath>

TEST_F(ViewWindow, StockIsDrawnAtTheCentreOnTheBackground)
{
    box_work(0, 0, 0, 100, 60, 20);
    Picture p = picture();
    screenshot(p, "stock_top.png");
    double cx, cy;
    const int n = lit(p, &cx, &cy);
    // Seen from above, the 100 x 60 box fills the shorter side with a margin.
    EXPECT_GT(n, VIEW_W * VIEW_H / 4);
    EXPECT_NEAR(cx, VIEW_W / 2.0, 3.0);
    EXPECT_NEAR(cy, VIEW_H / 2.0, 3.0);
    for (auto [x, y] : {std::pair{0, 0}, {VIEW_W - 1, 0}, {0, VIEW_H - 1}, {VIEW_W - 1, VIEW_H - 1}}) {
        const uint8_t* c = p.at(x, y);
        EXPECT_EQ(c[0] + c[1] + c[2], 0) << x << "," << y;
    }
}

TEST_F(ViewWindow, WheelZoomsByNotchesAndEndsAfterItsTimer)
{
    box_work(0, 0, 0, 100, 60, 20);
    const int before = lit(picture());
    struct Case {
        int rotation;
        double factor;
    };
    for (const Case& c : {Case{120, 1.1}, Case{60, 1.1}, Case{360, 1.1 * 1.1 * 1.1}, Case{-120, 1.0 / 1.1}}) {
        g_view_zoom = 1.0;
        wxMouseEvent e(wxEVT_MOUSEWHEEL);
        e.m_wheelRotation = c.rotation;
        e.m_wheelDelta = 120;
        e.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        g_view_wnd->GetEventHandler()->ProcessEvent(e);
        EXPECT_DOUBLE_EQ(g_view_zoom, c.factor) << c.rotation;
        EXPECT_EQ(g_view_wheel_active, 1);
    }
    EXPECT_TRUE(gui_wait_for([] { return g_view_wheel_active == 0; }, 1000));
    EXPECT_FALSE(g_view_wnd->wheel_timer.IsRunning());
    g_view_zoom = 1.1;
    Picture p = picture();
    screenshot(p, "stock_zoomed.png");
    // The area grows with the square of the zoom.
    EXPECT_NEAR((double)lit(p) / before, 1.21, 0.03);
}

TEST_F(ViewWindow, DragRotatesByWholeStepsAroundTheCentre)
{
    box_work(0, 0, 0, 100, 60, 20);
    const Picture top = picture();
    // 20 pixels right in a view 160 pixels half wide: 20 x 72 / 160 + 0.5 -> 9 steps of 2.5.
    mouse(wxEVT_LEFT_DOWN, 160, 120, true);
    EXPECT_EQ(g_view_dragging, 1);
    mouse(wxEVT_MOTION, 161, 121, true);  // below 3 pixels: nothing moves yet
    EXPECT_EQ(g_view_azimuth, 0.0);
    mouse(wxEVT_MOTION, 180, 120, true);
    EXPECT_DOUBLE_EQ(g_view_azimuth, 22.5);
    EXPECT_EQ(g_view_spin_steps, 9);
    // 20 pixels down in a view 120 pixels half high: 6 steps, downwards negative.
    mouse(wxEVT_MOTION, 180, 140, true);
    EXPECT_DOUBLE_EQ(g_view_tilt, 345.0);
    wxMilliSleep(100);
    mouse(wxEVT_LEFT_UP, 180, 140, false);
    EXPECT_EQ(g_view_dragging, 0);
    EXPECT_EQ(g_view_motion, 0) << "a release 100 ms after the last movement does not spin";
    const Picture turned = picture();
    screenshot(turned, "stock_turned.png");
    double cx, cy;
    lit(turned, &cx, &cy);
    EXPECT_NEAR(cx, VIEW_W / 2.0, 8.0);
    EXPECT_NEAR(cy, VIEW_H / 2.0, 8.0);
    int differ = 0;
    for (size_t k = 0; k < top.rgb.size(); ++k)
        differ += top.rgb[k] != turned.rgb[k];
    EXPECT_GT(differ, 1000);
}

TEST_F(ViewWindow, QuickReleaseSpinsUntilTheMotionIsStopped)
{
    box_work(0, 0, 0, 100, 60, 20);
    picture();  // the work's lists are built before the drag
    mouse(wxEVT_LEFT_DOWN, 100, 120, true);
    mouse(wxEVT_MOTION, 140, 120, true);
    mouse(wxEVT_LEFT_UP, 140, 120, false);
    ASSERT_EQ(g_view_motion, 1);
    EXPECT_TRUE(g_view_wnd->spin_timer.IsRunning());
    const double first = g_view_azimuth;
    EXPECT_TRUE(gui_wait_for([first] { return g_view_azimuth != first; }, 1000));
    gui_view_stop_motion();
    EXPECT_EQ(g_view_motion, 0);
    EXPECT_FALSE(g_view_wnd->spin_timer.IsRunning());
    const double stopped = g_view_azimuth;
    gui_pump(60);
    EXPECT_EQ(g_view_azimuth, stopped);
}

TEST_F(ViewWindow, ZoomBoxZoomsToTheBoxAndIgnoresASliver)
{
    box_work(0, 0, 0, 100, 60, 20);
    key('Z');
    ASSERT_EQ(g_view_zoom_box, 1);
    // 4 x 100 pixels: nothing happens, the mode stays.
    mouse(wxEVT_LEFT_DOWN, 100, 60, true);
    mouse(wxEVT_MOTION, 104, 160, true);
    mouse(wxEVT_LEFT_UP, 104, 160, false);
    EXPECT_EQ(g_view_zoom_box, 1);
    EXPECT_EQ(g_view_zoom, 1.0);
    // 120 x 80 around the centre: width ratio 2, height ratio 3; the smaller, 320 / 120, zooms.
    mouse(wxEVT_LEFT_DOWN, 100, 80, true);
    mouse(wxEVT_MOTION, 220, 160, true);
    const Picture band = picture();
    screenshot(band, "zoom_box.png");
    const uint8_t* edge = band.at(160, 80);
    EXPECT_GT(edge[0], 200);
    EXPECT_LT(edge[1] + edge[2], 40);
    mouse(wxEVT_LEFT_UP, 220, 160, false);
    EXPECT_EQ(g_view_zoom_box, 0);
    EXPECT_DOUBLE_EQ(g_view_zoom, 320.0 / 120.0);
    Picture p = picture();
    screenshot(p, "zoom_box_done.png");
    // The box was inside the stock: the stock fills the view.
    EXPECT_EQ(lit(p), VIEW_W * VIEW_H);
}

TEST_F(ViewWindow, MeasuringPicksPointsAndComputesDistanceAndRadius)
{
    box_work(0, 0, 0, 100, 60, 20);
    picture();
    ASSERT_EQ(gui_cmd_run(250, 0), 1);
    EXPECT_EQ(g_mouse_mode, VIEW_MODE_MEASURE);
    EXPECT_EQ(g_measure_count, 0);
    struct Click {
        double p[3];
    };
    const Click clicks[3] = {{{50, 30, 20}}, {{60, 30, 20}}, {{60, 40, 20}}};
    for (const Click& c : clicks) {
        const wxPoint s = on_screen(c.p[0], c.p[1], c.p[2]);
        mouse(wxEVT_LEFT_DOWN, s.x, s.y, true);
        mouse(wxEVT_LEFT_UP, s.x, s.y, false);
        EXPECT_STREQ(view_measure_message(), "Measured");
        for (int a = 0; a < 3; ++a)
            EXPECT_DOUBLE_EQ(g_pick_point[a], c.p[a]) << s.x << "," << s.y;
    }
    ASSERT_EQ(g_measure_count, 3);
    // The last two points: 10 along Y; the three points lie on a circle of radius sqrt(50).
    EXPECT_DOUBLE_EQ(g_measure_results[0], 0.0);
    EXPECT_DOUBLE_EQ(g_measure_results[1], 10.0);
    EXPECT_DOUBLE_EQ(g_measure_results[3], 10.0);
    EXPECT_NEAR(g_measure_results[7], std::sqrt(50.0), 1e-12);
    EXPECT_NEAR(g_measure_results[6], std::sqrt(50.0), 1e-12);
    EXPECT_DOUBLE_EQ(g_measure_results[4], 100000.0);
    EXPECT_EQ(g_measure_marks[2], 0) << "the release clears the last point's mark";
    Picture p = picture();
    screenshot(p, "measured_point.png");
    // The picked point is marked in red on the face it lies on.
    const wxPoint last = on_screen(60, 40, 20);
    const uint8_t* mark = p.at(last.x, last.y);
    EXPECT_GT(mark[0], 200);
    EXPECT_LT(mark[1] + mark[2], 60);
    // Off the work: the message of the language in use.
    for (int english : {1, 0}) {
        g_english_ui = english;
        mouse(wxEVT_LEFT_DOWN, 3, 3, true);
        mouse(wxEVT_LEFT_UP, 3, 3, false);
        EXPECT_STREQ(view_measure_message(),
                     english ? "Cannot be measured there" : enc_sjis("そこは計測不能です"));
    }
    g_english_ui = 1;
    EXPECT_EQ(g_measure_count, 3);
    // Choosing a tool again starts a new list.
    gui_cmd_run(250, 0);
    EXPECT_EQ(g_measure_count, 0);
}

TEST_F(ViewWindow, PickAtCursorNeedsThePointerInsideTheView)
{
    box_work(0, 0, 0, 100, 60, 20);
    picture();
    const wxPoint centre = g_view_wnd->ClientToScreen(wxPoint(VIEW_W / 2, VIEW_H / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(centre);
    ASSERT_TRUE(gui_wait_for([&] { return wxGetMousePosition() == centre; }, 1000));
    double out[3] = {0, 0, 0};
    ASSERT_EQ(view_pick_at_cursor(0, out), 1);
    EXPECT_NEAR(out[0] * g_view_scale, 50.0, 1.0);
    EXPECT_NEAR(out[1] * g_view_scale, 30.0, 1.0);
    EXPECT_DOUBLE_EQ(out[2] * g_view_scale, 20.0);
    const wxPoint outside = g_view_wnd->ClientToScreen(wxPoint(VIEW_W + 20, VIEW_H / 2));
    sim.MouseMove(outside);
    ASSERT_TRUE(gui_wait_for([&] { return wxGetMousePosition() == outside; }, 1000));
    double untouched[3] = {7, 8, 9};
    EXPECT_EQ(view_pick_at_cursor(1, untouched), 0);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(untouched[1], 8);
}

namespace {

// The decoded PNG equals the picture read from the view.
void expect_same_pixels(const std::string& file, const Picture& p)
{
    DecodedPng d = png_decode_file(file.c_str());
    ASSERT_TRUE(d.ok) << file;
    ASSERT_EQ((int)d.width, p.width);
    ASSERT_EQ((int)d.height, p.height);
    int differ = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            differ += std::memcmp(d.pixel(x, y), p.at(x, y), 3) != 0;
    EXPECT_EQ(differ, 0) << file;
}

} // namespace

TEST_F(ViewWindow, CtrlPWritesThePictureToTmpPngThenToTheNumberedNames)
{
    box_work(0, 0, 0, 100, 60, 20);
    const Picture p = picture();
    key('P', true);
    ASSERT_TRUE(exists("tmp.png"));
    expect_same_pixels(path("tmp.png"), p);
    // "tmp.png" cannot be written (a folder has its name): the first numbered name is taken.
    fs::remove(dir_ / "tmp.png");
    fs::create_directory(dir_ / "tmp.png");
    key('P', true);
    ASSERT_TRUE(exists("tmp1.png"));
    expect_same_pixels(path("tmp1.png"), p);
    fs::create_directory(dir_ / "tmp2.png");
    fs::remove(dir_ / "tmp1.png");
    fs::create_directory(dir_ / "tmp1.png");
    EXPECT_STREQ(view_save_png(), "tmp3.png");
    // P without Ctrl writes nothing.
    fs::remove(dir_ / "tmp3.png");
    key('P');
    EXPECT_FALSE(exists("tmp3.png"));
}

TEST_F(ViewWindow, CtrlCPutsABitmapOfTheViewOnTheClipboard)
{
    box_work(0, 0, 0, 100, 60, 20);
    const Picture p = picture();
    key('C', true);
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxBitmapDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    const wxImage image = data.GetBitmap().ConvertToImage();
    ASSERT_EQ(image.GetWidth(), VIEW_W);
    ASSERT_EQ(image.GetHeight(), VIEW_H);
    // Top row first, as on the screen.
    for (auto [x, y] : {std::pair{VIEW_W / 2, VIEW_H / 2}, {0, 0}, {80, 70}}) {
        EXPECT_EQ(image.GetRed(x, y), p.at(x, y)[0]) << x << "," << y;
        EXPECT_EQ(image.GetBlue(x, y), p.at(x, y)[2]) << x << "," << y;
    }
}

TEST_F(ViewWindow, RightButtonNearTheOriginHoldsTheBasisPointDialog)
{
    static wxWeakRef<wxWindow> opened;
    gui_dialog_register(225, [](int, wxWindow* parent) {
        opened = new wxDialog(parent, wxID_ANY, "basis point");
        return 0;
    });
    mouse(wxEVT_RIGHT_DOWN, 8, 10, false, false, true);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->IsShown());
    EXPECT_EQ(g_view_rbutton_held, 1);
    mouse(wxEVT_RIGHT_UP, 8, 10, false);
    gui_pump(20);
    EXPECT_FALSE(opened) << "released with the button";
    // Farther from the corner no dialog opens.
    mouse(wxEVT_RIGHT_DOWN, 12, 10, false, false, true);
    mouse(wxEVT_RIGHT_UP, 12, 10, false);
    gui_pump(20);
    EXPECT_FALSE(opened);
}

TEST_F(ViewWindow, WhileTheWorkerCutsNoPickReadsTheWork)
{
    box_work(0, 0, 0, 100, 60, 20);
    picture();
    gui_cmd_run(250, 0);
    const wxPoint s = on_screen(50, 30, 20);
    // The worker runs and neither waits for a redraw nor holds a block.
    g_sim_running = 1;
    mouse(wxEVT_LEFT_DOWN, s.x, s.y, true);
    mouse(wxEVT_LEFT_UP, s.x, s.y, false);
    EXPECT_STREQ(view_measure_message(), "Cannot be measured there");
    EXPECT_EQ(g_measure_count, 0);
    // Waiting for its redraw, it leaves the work alone: the pick reads it.
    g_sim_redraw_req = 1;
    mouse(wxEVT_LEFT_DOWN, s.x, s.y, true);
    mouse(wxEVT_LEFT_UP, s.x, s.y, false);
    g_sim_redraw_req = 0;
    g_sim_running = 0;
    EXPECT_STREQ(view_measure_message(), "Measured");
    EXPECT_EQ(g_measure_count, 1);
}

TEST_F(ViewWindow, ThePointerRestingInTheToolPaneGivesItTheKeys)
{
    box_work(0, 0, 0, 100, 60, 20);
    picture();
    // A tool pane over the right part of the view.
    auto* pane = new wxWindow(frame_, wxID_ANY, wxPoint(200, 20), wxSize(100, 100), wxWANTS_CHARS);
    gui_view_set_side_panes(nullptr, pane);
    pane->Raise();
    gui_pump(30);
    wxUIActionSimulator sim;
    auto rest_at = [&](wxPoint client) {
        const wxPoint screen = g_view_wnd->ClientToScreen(client);
        sim.MouseMove(screen);
        EXPECT_TRUE(gui_wait_for([&] { return wxGetMousePosition() == screen; }, 1000));
        mouse(wxEVT_MOTION, client.x, client.y, false);
        gui_pump(20);
    };
    rest_at(wxPoint(250, 70));
    EXPECT_EQ(wxWindow::FindFocus(), pane);
    rest_at(wxPoint(100, 70));
    EXPECT_EQ(wxWindow::FindFocus(), g_view_wnd);
    // Its edge is not inside.
    rest_at(wxPoint(200, 70));
    EXPECT_EQ(wxWindow::FindFocus(), g_view_wnd);
    pane->Hide();
    rest_at(wxPoint(250, 70));
    EXPECT_EQ(wxWindow::FindFocus(), g_view_wnd);
    gui_view_set_side_panes(nullptr, nullptr);
}
