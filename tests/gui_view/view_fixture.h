// The view window under test: the definitions of a headless run (tests/sim/sim_fixture.h) in a
// fresh current folder, a box work, and the view created in a plain frame whose client area is
// 320 x 240 pixels, fitted to the work. Events are handed to the canvas directly (no window
// manager runs on the virtual display); pictures are read back from the canvas.
#pragma once

#include "../models/png_decode.h"
#include "../sim/sim_fixture.h"
#include "gui_env.h"

#include "defs/colors.h"
#include "gui/gui_cmd.h"
#include "gui/view_canvas.h"
#include "gui/view_window.h"
#include "models/png.h"
#include "plat/enc.h"
#include "sim/run_control.h"
#include "view/fixed_gl.h"
#include "view/pick.h"
#include "view/view_image.h"
#include "view/view_input.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "view/work_gl.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

constexpr int VIEW_W = 320, VIEW_H = 240;

struct Picture {
    int width = 0, height = 0;
    int64_t stride = 0;
    std::vector<uint8_t> rgb;  // bottom row first, as GL gives it
    // The pixel at (x, y) with y counted from the top, as on the screen.
    const uint8_t* at(int x, int y) const { return &rgb[(size_t)(height - 1 - y) * stride + (size_t)x * 3]; }
};

class ViewWindow : public SimRunTest {
protected:
    void SetUp() override
    {
        SimRunTest::SetUp();
        load(SimDefs{});
        g_batch_quiet = 0;
        g_exit_when_done = 0;
        g_no_window_updates = 0;
        saved_colours_ = g_colors;
        g_colors.background = color_rgb(0, 0, 0);
        g_view_azimuth = 0.0, g_view_tilt = 0.0;
        g_tool_display = 0, g_machine_display = 0;
        g_settings.tool_display = 0, g_settings.machine_display = 0;
        g_settings.view_azimuth_start = 0.0, g_settings.view_tilt_start = 0.0;
        g_settings.basic_axis = 0;
        g_mouse_mode = VIEW_MODE_ROTATE;
        g_measure_count = 0;
        // "OPENGL BUFFER" = "NOT SPECIFIED" gives a view without a back buffer.
        g_settings.opengl_buffer = single_buffered_ ? 1 : 2;
        frame_ = new wxFrame(nullptr, wxID_ANY, "view test");
        view_ = gui_view_create(frame_);
        frame_->SetClientSize(VIEW_W, VIEW_H);
        frame_->Show();
        ASSERT_TRUE(gui_wait_for([] {
            return g_view_wnd && g_view_wnd->IsShownOnScreen() && g_readback_size.width == VIEW_W &&
                   g_readback_size.height == VIEW_H;
        }, 3000)) << "the view did not come up at " << VIEW_W << " x " << VIEW_H;
        g_tool_display = 0, g_machine_display = 0;
        g_triad_redraw = 0;
    }
    void TearDown() override
    {
        gui_view_stop_motion();
        frame_->Destroy();
        gui_pump(30);
        g_colors = saved_colours_;
        g_view_centre[0] = g_view_centre[1] = g_view_centre[2] = 0.0;
        g_view_scale = 500.0;
        g_view_zoom = 1.0;
        g_view_perspective = 0;
        g_mouse_mode = VIEW_MODE_ROTATE;
        g_view_zoom_box = g_view_zoom_box_corner = 0;
        SimRunTest::TearDown();
    }
    // A box work of the current work slot, fitted into the view.
    void box_work(double x0, double y0, double z0, double x1, double y1, double z1, double pitch = 1.0,
                  int slots = 1)
    {
        box(x0, y0, z0, x1, y1, z1, pitch, slots);
        view_work_changed(0);
        view_fit_work(&g_works[0], (double)VIEW_W / VIEW_H);
    }
    Picture picture()
    {
        gui_view_redraw();
        Picture p;
        p.width = g_readback_size.width;
        p.height = g_readback_size.height;
        p.stride = g_readback_size.stride;
        p.rgb.assign((size_t)g_readback_size.image_size, 0);
        EXPECT_TRUE(gl_read_pixels(VIEW_READ_RGB, p.rgb.data()));
        return p;
    }
    // Pixels that are not the (black) background, and the centre of them.
    static int lit(const Picture& p, double* cx = nullptr, double* cy = nullptr)
    {
        int n = 0;
        double sx = 0, sy = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const uint8_t* c = p.at(x, y);
                if (c[0] + c[1] + c[2] > 30) {
                    ++n;
                    sx += x;
                    sy += y;
                }
            }
        if (cx)
            *cx = n ? sx / n : -1;
        if (cy)
            *cy = n ? sy / n : -1;
        return n;
    }
    // Where a point of the scene (millimetres) shows in the view.
    static wxPoint on_scene(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        double depth, s[2];
        pick_project_to_window(p, &depth, s);
        return wxPoint((int)std::lround(s[0]), (int)std::lround(s[1]));
    }
    // Where a point of the table, and of the stock on it, shows.
    static wxPoint on_screen(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        double scene[3];
        pick_table_point_to_scene(p, scene);
        return on_scene(scene[0], scene[1], scene[2]);
    }
    // Saves what the view shows for a person to look at (beside the test program).
    void screenshot(const Picture& p, const char* name)
    {
        const fs::path dir = gui_shots_dir("gui_view_shots");
        png_save_rgb_image((dir / name).c_str(), p.rgb.data(), p.stride, p.width, p.height);
    }
    // Mouse events as the toolkit gives them to the canvas.
    void mouse(wxEventType type, int x, int y, bool left, bool ctrl = false, bool right = false)
    {
        wxMouseEvent e(type);
        e.m_x = x;
        e.m_y = y;
        e.m_leftDown = left;
        e.m_rightDown = right;
        e.m_controlDown = ctrl;
        e.SetEventObject(g_view_wnd);
        g_view_wnd->GetEventHandler()->ProcessEvent(e);
    }
    void key(int code, bool ctrl = false, bool shift = false)
    {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        e.m_controlDown = ctrl;
        e.m_shiftDown = shift;
        e.SetEventObject(g_view_wnd);
        g_view_wnd->GetEventHandler()->ProcessEvent(e);
    }
    wxFrame* frame_ = nullptr;
    wxWindow* view_ = nullptr;
    bool single_buffered_ = false;
    ColorSet saved_colours_;
};
