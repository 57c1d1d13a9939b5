// Fixed display lists in offscreen frames: the triad geometry, the tool hanging from the head,
// the coordinate axes, and list names apart from the work's.
#include "defs/colors.h"
#include "defs/ctl.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "defs/view_hooks.h"
#include "defs/ttl.h"
#include "defs/run_state.h"
#include "nc/nc_state.h"
#include "plat/gl_offscreen.h"
#include "view/fixed_gl.h"
#include "view/tool_gl.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "view/work_gl.h"
#include "work/work.h"
#include "../models/work_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <vector>

namespace {

constexpr int W = 64, H = 64;

class FixedLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        saved_colors_ = g_colors;
        saved_settings_ = g_settings;
        g_colors.background = color_rgb(0, 0, 0);
        g_settings.basic_axis = 0;
        g_view_zoom = 1.0, g_view_perspective = 0;
        g_view_scale = 20.0;
        // Side view: screen x = model x, screen y = model z.
        g_view_azimuth = 0.0, g_view_tilt = 90.0;
        view_update_angle_trig();
        g_view_centre[0] = 0.0, g_view_centre[1] = 0.0, g_view_centre[2] = 0.5;
    }
    void TearDown() override
    {
        gl_offscreen_close();
        g_colors = saved_colors_;
        g_settings = saved_settings_;
        g_view_scale = 500.0;
        g_view_azimuth = 315.0, g_view_tilt = 45.0;
        view_update_angle_trig();
        g_view_centre[0] = g_view_centre[1] = g_view_centre[2] = 0.0;
        g_cur_tool_no = 0;
        g_cur_tool.defined = 0;
        g_profile_count = 0;
        g_cut_on = 0;
        g_mach_pos[2] = 0.0;
        g_tool_redraw = 1;
        g_triad_redraw = 1;
        g_origin_axes_redraw = 1;
    }
    // A cylinder tool of radius 5 and length 20 mm, current and drawn in the tool-top colour.
    void make_tool()
    {
        ASSERT_TRUE(g_profile_mesh || tool_profile_alloc());
        g_profile_count = 2, g_profile_cut_count = 2, g_profile_tool_count = 2;
        g_profile_ring_points = TOOL_PROFILE_RING;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < TOOL_PROFILE_RING; ++j) {
                const double t = j * 2.0 * M_PI / double(TOOL_PROFILE_RING);
                double* p = g_profile_mesh[i * TOOL_PROFILE_RING + j];
                p[0] = 5.0 * std::cos(t), p[1] = 5.0 * std::sin(t), p[2] = i * 20.0;
            }
        g_cur_tool_no = 1;
        g_cur_tool.defined = 1;
        g_cur_tool.type = 0;
        g_tool_gauge_length = 20.0;
        g_cur_tool_radius = 5.0;
        g_settings.tool_top_color_mode = 1;
        g_colors.tool_top = color_rgb(0, 255, 0);
        g_colors.tool_side = color_rgb(0, 255, 0);
        g_colors.arbor = color_rgb(0, 255, 0);
        g_alpha_settings.tool = 1.0f;
        g_cut_on = 1;
        g_mach_pos[0] = g_mach_pos[1] = 0.0;
        g_mach_pos[2] = 20.0;  // the head at 20 mm: the tip at 0
        g_tool_redraw = 1;
    }
    std::vector<uint8_t> render()
    {
        EXPECT_TRUE(gl_create_offscreen_context(W, H)) << gl_offscreen_error();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        view_set_projection();
        glMatrixMode(GL_MODELVIEW);
        view_render_scene(nullptr, 0, nullptr);
        std::vector<uint8_t> rgb((size_t)g_readback_size.image_size);
        EXPECT_TRUE(gl_read_pixels(VIEW_READ_RGB, rgb.data()));
        return rgb;
    }
    // Pixel (x, y), rows counted from the bottom.
    const uint8_t* px(const std::vector<uint8_t>& rgb, int x, int y) { return &rgb[(size_t)y * g_readback_size.stride + 3 * x]; }
    ColorSet saved_colors_;
    Settings saved_settings_;
};

bool is_rgb(const uint8_t* p, bool r, bool g, bool b)
{
    return (p[0] > 100) == r && (p[1] > 100) == g && (p[2] > 100) == b;
}

} // namespace

TEST(TriadGeometry, QuarterTurnsAreExactAndAnAxisAtTheViewerIsLeftOut)
{
    const double az = g_view_azimuth, tilt = g_view_tilt;
    g_view_azimuth = 90.05, g_view_tilt = 0.0;
    TriadGeometry g;
    gl_triad_geometry(200, 100, &g);
    EXPECT_EQ(g.origin[0], 80.0 / 200 - 1.0);
    EXPECT_EQ(g.origin[1], 80.0 / 100 - 1.0);
    // X turns to screen up, Y to screen left, exactly; Z points at the viewer and ends the list.
    EXPECT_EQ(g.tip[0][0], g.origin[0]);
    EXPECT_EQ(g.tip[0][1], g.origin[1] + 60.0 / 100);
    EXPECT_EQ(g.tip[1][0], g.origin[0] - 60.0 / 200);
    EXPECT_EQ(g.tip[1][1], g.origin[1]);
    EXPECT_EQ(g.letter[0][1], g.tip[0][1] + 10.0 / 100);
    EXPECT_EQ(g.letter[1][0], g.tip[1][0] - 10.0 / 200);
    EXPECT_EQ(g.shown[2], 0);
    EXPECT_EQ(g.count, 2);
    // Just outside the snap the sine and cosine are the formula's.
    double s, c;
    gl_triad_sincos(90.2, &s, &c);
    EXPECT_NE(c, 0.0);
    gl_triad_sincos(359.95, &s, &c);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c, 1.0);
    // Seen from the side the Z arrow stands straight up.
    g_view_azimuth = 0.0, g_view_tilt = 90.0;
    gl_triad_geometry(200, 100, &g);
    EXPECT_EQ(g.count, 3);
    EXPECT_EQ(g.tip[2][0], g.origin[0]);
    EXPECT_EQ(g.tip[2][1], g.origin[1] + 60.0 / 100);
    EXPECT_EQ(g.shown[1], 0);  // Y now points away from the viewer
    g_view_azimuth = az, g_view_tilt = tilt;
}

TEST(CylinderGeometry, FirstRingPointIsHalfASegmentPastZero)
{
    const double base[3] = {1.0, 2.0, 3.0};
    double p[3];
    gl_cylinder_ring_point(base, 2.0, 2, 4, 0, p);
    EXPECT_NEAR(p[0], 1.0 + 2.0 * std::cos(M_PI / 4), 1e-12);
    EXPECT_NEAR(p[1], 2.0 + 2.0 * std::sin(M_PI / 4), 1e-12);
    EXPECT_EQ(p[2], 3.0);
    gl_cylinder_ring_point(base, 2.0, 0, 4, 1, p);  // along X the ring lies in Y-Z
    EXPECT_EQ(p[0], 1.0);
    EXPECT_NEAR(p[1], 2.0 + 2.0 * std::cos(3 * M_PI / 4), 1e-12);
}

TEST_F(FixedLists, ToolHangsFromTheHeadInTheToolColour)
{
    make_tool();
    auto rgb = render();
    // 1 display unit = 20 mm = 32 pixels; the centre row is z = 10 mm.
    EXPECT_TRUE(is_rgb(px(rgb, 32, 32), false, true, false));   // on the tool
    EXPECT_TRUE(is_rgb(px(rgb, 35, 20), false, true, false));   // x 1.9 mm, z 2.5 mm
    EXPECT_TRUE(is_rgb(px(rgb, 32, 10), false, false, false));  // below the tip
    EXPECT_TRUE(is_rgb(px(rgb, 44, 32), false, false, false));  // beside it (x 7.5 mm)
    EXPECT_TRUE(is_rgb(px(rgb, 32, 54), false, false, false));  // above the head
    EXPECT_EQ(gl_tool_drawing().rings, 2);
    EXPECT_NEAR(gl_tool_last_ring_radius(), 5.0, 1e-12);

    // The head moves: the list follows without a rebuild.
    g_mach_pos[0] = 15.0;
    rgb = render();
    EXPECT_TRUE(is_rgb(px(rgb, 32, 32), false, false, false));
    EXPECT_TRUE(is_rgb(px(rgb, 56, 32), false, true, false));

    // Tool display off: nothing.
    g_tool_display = 0;
    rgb = render();
    g_tool_display = 1;
    EXPECT_TRUE(is_rgb(px(rgb, 56, 32), false, false, false));
}

TEST_F(FixedLists, CuttingOffDrawsTheToolInTheBackgroundAndNoToolDrawsNothing)
{
    make_tool();
    g_colors.background = color_rgb(0, 0, 255);
    g_cut_on = 0;
    auto rgb = render();
    // The lit tool in the background colour: blue, never green.
    EXPECT_FALSE(is_rgb(px(rgb, 32, 32), false, true, false));
    EXPECT_TRUE(px(rgb, 32, 32)[2] > 100);
    // A cut switched on rebuilds the list at the next frame without a request.
    g_cut_on = 1;
    rgb = render();
    EXPECT_TRUE(is_rgb(px(rgb, 32, 32), false, true, false));
    // Deselected: the list goes.
    g_cur_tool_no = 0;
    g_tool_redraw = 1;
    rgb = render();
    EXPECT_FALSE(glIsList(GL_LIST_TOOL));
}

TEST_F(FixedLists, CoordinateAxesStartAtTheOriginInTheirColours)
{
    g_settings.basic_axis = 1;
    g_view_tilt = 0.0;  // looking down Z
    view_update_angle_trig();
    g_view_centre[2] = 0.0;
    g_view_scale = 1.0;
    auto rgb = render();
    // X red to the right of the centre, Y green above it, nothing left of it. The lines run
    // between two pixel rows (columns); either may take them.
    EXPECT_TRUE(is_rgb(px(rgb, 48, 31), true, false, false) || is_rgb(px(rgb, 48, 32), true, false, false));
    EXPECT_TRUE(is_rgb(px(rgb, 31, 48), false, true, false) || is_rgb(px(rgb, 32, 48), false, true, false));
    EXPECT_TRUE(is_rgb(px(rgb, 16, 32), false, false, false));
    g_settings.basic_axis = 0;
    rgb = render();
    EXPECT_TRUE(is_rgb(px(rgb, 48, 32), false, false, false));
}

TEST_F(FixedLists, CoordinateRotationDrawsItsTurnedAxesAtItsCentre)
{
    g_settings.basic_axis = 1;
    g_view_tilt = 0.0;  // looking down Z: 32 pixels a display unit
    view_update_angle_trig();
    g_view_centre[2] = 0.0;
    // A quarter turn about Z centred at (-10, -10) mm: the turned X points up, the turned Y left.
    g_rot_state = 2;
    g_rot_stack_count = 1;
    g_rot_levels[0] = NcRotLevel{0, {0, 1, 2}, 90.0, 0.0, 1.0, {-10.0, -10.0, 0.0}};
    g_origin_axes_redraw = 1;
    auto rgb = render();
    // The centre lies at pixel (16, 16); the axes are 0.1 units (3 pixels) long.
    auto light_red = [&](int x, int y) {
        const uint8_t* p = px(rgb, x, y);
        return p[0] > 200 && p[1] > 90 && p[1] < 160 && p[2] > 90 && p[2] < 160;
    };
    auto light_green = [&](int x, int y) {
        const uint8_t* p = px(rgb, x, y);
        return p[1] > 200 && p[0] > 90 && p[0] < 160 && p[2] > 90 && p[2] < 160;
    };
    EXPECT_TRUE(light_red(16, 18) || light_red(15, 18));
    EXPECT_TRUE(light_green(14, 16) || light_green(14, 15));
    EXPECT_FALSE(light_red(18, 16) || light_red(18, 15));
    // Moved by the active work offset.
    g_work_offset[0] = 20.0;
    g_origin_axes_redraw = 1;
    rgb = render();
    EXPECT_TRUE(light_red(48, 18) || light_red(47, 18));
    EXPECT_FALSE(light_red(16, 18) || light_red(15, 18));
    g_work_offset[0] = 0.0;
    // Cancelled: the interpreter's end of the rotation asks for the list again.
    g_rot_state = 0;
    g_rot_stack_count = 0;
    g_origin_axes_redraw = 1;
    rgb = render();
    EXPECT_FALSE(light_red(16, 18) || light_red(15, 18));
}

TEST_F(FixedLists, GangLayoutDrawsEveryToolAtItsOffset)
{
    const auto dir = std::filesystem::temp_directory_path() / "velmor_layout_view_test";
    std::filesystem::create_directories(dir);
    const auto path = dir / "layout.ttl";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("MAGAZINE 1 FLAT 10, 30 LAYOUT1 0, 0, 0\n"
                   "MAGAZINE 2 FLAT 10, 30 LAYOUT1 -15, 0, 0\n"
                   "MAGAZINE 3 FLAT 10, 30\n", f);
        std::fclose(f);
    }
    g_max_tool = 20;
    ASSERT_TRUE(tool_table_alloc());
    ASSERT_TRUE(g_profile_mesh || tool_profile_alloc());
    std::snprintf(g_ttl_path, sizeof g_ttl_path, "%s", path.c_str());
    g_work_pitch = 1.0;
    ttl_read();
    ASSERT_EQ(g_layout_count, 2);
    g_cur_tool_no = 1;
    tool_select(1, 1.0);
    g_settings.tool_top_color_mode = 1;
    g_colors.tool_top = color_rgb(0, 255, 0);
    g_colors.tool_side = color_rgb(0, 255, 0);
    g_colors.arbor = color_rgb(255, 0, 0);
    g_alpha_settings.tool = 1.0f;
    g_cut_on = 1;
    g_mach_pos[2] = g_tool_gauge_length;  // the tip at 0
    g_tool_redraw = 1;
    ASSERT_TRUE(gl_tool_layout_wanted());
    auto rgb = render();
    // Tool 1 at x 0 in the tool colour, tool 2 15 mm (24 pixels) left of it in the shank
    // colour, nothing between them; the tips at row 16.
    EXPECT_TRUE(px(rgb, 32, 20)[1] > 100 && px(rgb, 32, 20)[0] < 100);
    EXPECT_TRUE(px(rgb, 8, 20)[0] > 100 && px(rgb, 8, 20)[1] < 100);
    EXPECT_TRUE(is_rgb(px(rgb, 20, 20), false, false, false));
    EXPECT_TRUE(is_rgb(px(rgb, 8, 12), false, false, false));
    EXPECT_EQ(g_cur_tool_no, 1);
    EXPECT_EQ(g_tool_redraw.load(), 0);  // the look at tool 2 asks for no further build

    // During a run the other tools are not selected again: a mark on the current tool's
    // records survives the build, and tool 2 keeps the rings of its last build.
    g_run_mode = 1;
    g_cur_tool.diameter = 99.0f;
    g_tool_redraw = 1;
    rgb = render();
    g_run_mode = 0;
    EXPECT_EQ(g_cur_tool.diameter, 99.0f);
    EXPECT_TRUE(px(rgb, 8, 20)[0] > 100 && px(rgb, 8, 20)[1] < 100);

    // A tool outside the layout is drawn alone.
    g_cur_tool_no = 3;
    tool_select(3, 1.0);
    EXPECT_FALSE(gl_tool_layout_wanted());
    rgb = render();
    EXPECT_TRUE(is_rgb(px(rgb, 8, 20), false, false, false));
    tool_table_free();
    std::filesystem::remove_all(dir);
}

TEST_F(FixedLists, FixedNamesNeverMeetTheWorkListNames)
{
    make_tool();
    WorkModel w{};
    const double g[3] = {-5, -5, 0};
    ASSERT_TRUE(fixture_make_work(&w, 5, 5, 5, 2.5, g, {}));
    ASSERT_TRUE(gl_create_offscreen_context(W, H));
    uint32_t* table = gl_alloc_work_list_ids(&w, 0);
    ASSERT_NE(table, nullptr);
    render();
    work_gl_update_blocks(&w, 0, table, 0);
    for (uint32_t n : {GL_LIST_TRIAD, GL_LIST_TOOL, GL_LIST_HEAD, GL_LIST_TABLE})
        EXPECT_TRUE(glIsList(n)) << n;
    for (int32_t b = 0; b < w.block_count; ++b)
        EXPECT_GT(table[b], (uint32_t)GL_LIST_FIXED_LAST);
    EXPECT_GT(gl_points_list_name(0), (uint32_t)GL_LIST_FIXED_LAST);
    for (int k = 0; k < 20; ++k)
        EXPECT_GT(gl_points_list_name(k), (uint32_t)GL_LIST_FIXED_LAST);
    // Rebuilding the tool leaves the work's lists alone.
    const int32_t* pieces = w.block_tris + (size_t)w.cur_slot * WORK_BLOCK_ROW;
    g_tool_redraw = 1;
    render();
    for (int32_t b = 0; b < w.block_count; ++b) {
        if (pieces[b] > 0) {
            EXPECT_TRUE(glIsList(table[b])) << b;
        }
    }
    gl_free_work_list_ids(table);
    fixture_free(&w);
}
