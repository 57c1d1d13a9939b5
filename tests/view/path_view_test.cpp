// The path lists 31 and 32 in an offscreen frame: built through the path run when asked, drawn
// solid or stippled, kept when the run is refused.
#include "../sim/sim_fixture.h"

#include "defs/colors.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "plat/gl_offscreen.h"
#include "sim/path_run.h"
#include "view/path_gl.h"
#include "view/view_nav.h"
#include "view/view_scene.h"

#include <vector>

namespace {

constexpr int PATH_W = 64, PATH_H = 32;  // 16 pixels per display unit both ways
// Centre of pixel row 16 (rows counted from the bottom).
constexpr double ROW16 = 0.03125;

PathDrawing s_fake;
int s_fake_calls = 0;
int s_fake_result = PATH_RUN_END_OF_DATA;

int fake_run(int, PathDrawing* out)
{
    s_fake_calls++;
    if (s_fake_result == PATH_RUN_REFUSED)
        return PATH_RUN_REFUSED;
    *out = s_fake;
    return s_fake_result;
}

// A strip from x = -0.5 to 0.5 on row 16, red.
PathDrawing red_line(bool stippled)
{
    PathDrawing d;
    PathPrim p{};
    p.kind = PATH_PRIM_STRIP;
    p.stippled = stippled;
    p.rapid = stippled;
    p.colour[0] = 1.0f;
    p.count = 2;
    d.prims.push_back(p);
    d.vertices = {-0.5, ROW16, 0.0, 0.5, ROW16, 0.0};
    return d;
}

class PathView : public SimRunTest {
protected:
    void SetUp() override
    {
        SimRunTest::SetUp();
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        saved_colors_ = g_colors;
        look_down();
        s_fake_calls = 0;
        s_fake_result = PATH_RUN_END_OF_DATA;
    }
    void TearDown() override
    {
        gl_offscreen_close();
        g_view_path_run = nullptr;
        g_path_display = 0;
        g_path_list_rebuild[0] = g_path_list_rebuild[1] = 0;
        g_colors = saved_colors_;
        g_view_scale = 500.0;
        g_view_azimuth = 315.0, g_view_tilt = 45.0;
        g_settings.basic_axis = 1;
        SimRunTest::TearDown();
    }
    // Looking down Z with display units at the centre; the settings reader changes all of this.
    void look_down()
    {
        g_colors.background = color_rgb(0, 0, 0);
        g_view_azimuth = 0.0, g_view_tilt = 0.0, g_view_zoom = 1.0, g_view_perspective = 0;
        g_view_centre[0] = g_view_centre[1] = g_view_centre[2] = 0.0;
        g_path_display = 1;
        g_path_display_norot = 0;
        g_settings.basic_axis = 0;  // the coordinate axes would cross the path at the origin
    }
    // One frame without a work; the pixels of row 16 as RGB.
    std::vector<uint8_t> frame_row16()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        view_set_projection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        view_render_scene(nullptr, 0, nullptr);
        std::vector<uint8_t> rgb((size_t)g_readback_size.image_size);
        EXPECT_TRUE(gl_read_pixels(GL_RGB, rgb.data()));
        return std::vector<uint8_t>(rgb.begin() + 16 * g_readback_size.stride,
                                    rgb.begin() + 16 * g_readback_size.stride + 3 * PATH_W);
    }
    static int lit(const std::vector<uint8_t>& row, int x0, int x1, int r, int g, int b)
    {
        int n = 0;
        for (int x = x0; x <= x1; x++)
            n += row[3 * x] == r && row[3 * x + 1] == g && row[3 * x + 2] == b;
        return n;
    }
    ColorSet saved_colors_;
};

}  // namespace

TEST_F(PathView, RequestedListIsBuiltThroughTheRunAndDrawnSolidOrStippled)
{
    ASSERT_TRUE(gl_create_offscreen_context(PATH_W, PATH_H)) << gl_offscreen_error();
    g_view_path_run = fake_run;
    // Solid: every pixel from x = 24 to 40 on the row.
    s_fake = red_line(false);
    g_path_list_rebuild[0] = 1;
    std::vector<uint8_t> row = frame_row16();
    EXPECT_EQ(s_fake_calls, 1);
    EXPECT_EQ(g_path_list_rebuild[0], 0);
    EXPECT_GE(lit(row, 25, 39, 255, 0, 0), 15);
    EXPECT_EQ(lit(row, 0, 20, 0, 0, 0), 21);
    // Not asked again: the list is reused.
    frame_row16();
    EXPECT_EQ(s_fake_calls, 1);

    // Stippled (0xF0F0): runs of four pixels on and four off.
    s_fake = red_line(true);
    g_path_list_rebuild[0] = 1;
    row = frame_row16();
    int on = lit(row, 24, 39, 255, 0, 0);
    EXPECT_GE(on, 6);
    EXPECT_LE(on, 10);

    // A refused run (a simulation run is active) keeps the old list and the request.
    s_fake_result = PATH_RUN_REFUSED;
    g_path_list_rebuild[0] = 1;
    row = frame_row16();
    EXPECT_EQ(g_path_list_rebuild[0], 1);
    EXPECT_EQ(lit(row, 24, 39, 255, 0, 0), on);
    // The display switched off: the list is not called.
    g_path_display = 0;
    row = frame_row16();
    EXPECT_EQ(lit(row, 0, PATH_W - 1, 255, 0, 0), 0);
    gl_offscreen_release();
}

TEST_F(PathView, PathOfAProgramAppearsInTheOffscreenImage)
{
    load(SimDefs{});
    look_down();
    put("main.nc", "G00 Y6.25\nG01 X100. F100.\nM30\n");
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", path("main.nc").c_str());
    g_settings.top_path_color_mode = 1;
    g_colors.top_path = color_rgb(0, 255, 0);
    g_view_scale = 200.0;  // Y 6.25 is row 16; X 0 .. 100 are pixels 32 .. 40
    sim_attach_path_to_view();
    ASSERT_TRUE(gl_create_offscreen_context(PATH_W, PATH_H)) << gl_offscreen_error();
    g_path_list_rebuild[0] = 1;
    std::vector<uint8_t> row = frame_row16();
    EXPECT_EQ(g_path_list_rebuild[0], 0);
    EXPECT_GE(lit(row, 33, 39, 0, 255, 0), 7);
    EXPECT_EQ(lit(row, 42, PATH_W - 1, 0, 255, 0), 0);
    EXPECT_EQ(lit(row, 0, 30, 0, 255, 0), 0);
    gl_offscreen_release();
}
