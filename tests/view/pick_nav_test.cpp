// Picking on a box work by projection, and the navigation and measuring arithmetic.
#include "defs/colors.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "defs/view_hooks.h"
#include "plat/gl_offscreen.h"
#include "view/work_gl.h"
#include "nc/nc_state.h"
#include "view/fixed_gl.h"
#include "view/pick.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "work/dexel.h"
#include "work/work.h"
#include "../models/work_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A box of 10..16 x 20..24 x 30..33 mm, pitch 0.5, seen from above at 10 mm per display unit
// in a 200 x 200 view centred on (13, 22, 33).
class Pick : public ::testing::Test {
protected:
    void SetUp() override
    {
        const double g[3] = {10, 20, 30};
        ASSERT_TRUE(fixture_make_work(&g_works[0], 13, 9, 7, 0.5, g, {{{12.0, 21.0, 33.0}, 0.8, 0x20, 7}}));
        g_cur_work = 0;
        g_work_defined = 1;
        g_view_azimuth = 0.0, g_view_tilt = 0.0, g_view_zoom = 1.0, g_view_perspective = 0;
        view_update_angle_trig();
        g_view_scale = 10.0;
        g_view_centre[0] = 1.3, g_view_centre[1] = 2.2, g_view_centre[2] = 3.3;
        view_set_view_size(200, 200);
        for (int a = 0; a < 3; ++a)
            g_pick_point[a] = 0.0, g_pick_axis_filter[a] = 0, g_view_table_shift[a] = 0.0;
        g_points_option = 0;
    }
    void TearDown() override
    {
        fixture_free(&g_works[0]);
        g_work_defined = 0;
        g_view_scale = 500.0;
        g_view_azimuth = 315.0, g_view_tilt = 45.0;
        view_update_angle_trig();
        g_view_centre[0] = g_view_centre[1] = g_view_centre[2] = 0.0;
        for (int& f : g_pick_axis_filter)
            f = 0;
    }
    // Window pixel of a model point.
    void at(double x, double y, double z, int* sx, int* sy)
    {
        const double p[3] = {x, y, z};
        double depth, s[2];
        pick_project_to_window(p, &depth, s);
        *sx = (int)std::lround(s[0]), *sy = (int)std::lround(s[1]);
    }
    // One frame of the work drawn offscreen, read back as RGB rows from the bottom.
    std::vector<uint8_t> render()
    {
        const Settings saved = g_settings;
        g_settings.basic_axis = 0;
        EXPECT_TRUE(gl_create_offscreen_context(200, 200));
        uint32_t* table = gl_alloc_work_list_ids(&g_works[0], 0);
        EXPECT_NE(table, nullptr);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        view_set_projection();
        glMatrixMode(GL_MODELVIEW);
        WorkModel* w = &g_works[0];
        for (int32_t b = 0; b < w->block_count; ++b) {
            w->block_tris[b] = 0;
            w->block_changed[b].store(1);
        }
        work_gl_update(w, 0, table);
        view_render_scene(&g_works[0], 0, table);
        std::vector<uint8_t> rgb((size_t)g_readback_size.image_size);
        EXPECT_TRUE(gl_read_pixels(VIEW_READ_RGB, rgb.data()));
        gl_free_work_list_ids(table);
        gl_offscreen_close();
        g_settings = saved;
        return rgb;
    }
    // Whether the frame shows the background where a scene point (mm) projects to.
    bool background_at(const std::vector<uint8_t>& rgb, double x, double y, double z)
    {
        int sx, sy;
        at(x, y, z, &sx, &sy);
        const uint8_t* p = &rgb[(size_t)(199 - sy) * g_readback_size.stride + 3 * sx];
        const uint32_t bg = g_colors.background;
        return p[0] == color_red(bg) && p[1] == color_green(bg) && p[2] == color_blue(bg);
    }
};

} // namespace

TEST_F(Pick, ProjectionOfTheViewFrame)
{
    const double p[3] = {14.0, 23.0, 33.0};
    double depth, s[2];
    pick_project_to_window(p, &depth, s);
    EXPECT_NEAR(s[0], 110.0, 1e-9);  // 0.1 display units right of the centre
    EXPECT_NEAR(s[1], 90.0, 1e-9);   // 0.1 up: y runs downwards
    EXPECT_NEAR(depth, 0.0, 1e-12);
    // Seen from the side (tilt 90) height goes up the screen and y becomes depth.
    g_view_tilt = 90.0;
    view_update_angle_trig();
    pick_project_to_window(p, &depth, s);
    EXPECT_NEAR(s[1], 100.0, 1e-9);
    EXPECT_NEAR(depth, -0.1, 1e-12);  // y 23 lies behind the centre's 22
    // Radius: 200 x 0.7 / 13 pixels; at least 1; at most the view height.
    EXPECT_NEAR(pick_radius(13, 9, 7), 140.0 / 13, 1e-12);
    EXPECT_EQ(pick_radius(100000, 2, 2), 1.0);
    g_view_zoom = 1000.0;
    EXPECT_EQ(pick_radius(2, 2, 2), 200.0);
}

TEST_F(Pick, ClickOnTheTopPicksThatPointWithItsLineNumber)
{
    int x, y;
    at(15.0, 23.0, 33.0, &x, &y);
    ASSERT_EQ(view_pick_driver(x, y, 0), 1);
    EXPECT_DOUBLE_EQ(g_pick_point[0], 15.0);
    EXPECT_DOUBLE_EQ(g_pick_point[1], 23.0);
    EXPECT_DOUBLE_EQ(g_pick_point[2], 33.0);
    EXPECT_EQ(g_points_option, 2);
    // The same point again: 1, list 28 not asked for again.
    g_points_option = 1;
    EXPECT_EQ(view_pick_driver(x, y, 0), 1);
    EXPECT_EQ(g_points_option, 1);
    // Inside the bite of the ball the front-most point is the ball's surface with its line.
    at(12.0, 21.0, 33.0, &x, &y);
    ASSERT_EQ(view_pick_driver(x, y, 0), 1);
    EXPECT_DOUBLE_EQ(g_pick_point[0], 12.0);
    EXPECT_DOUBLE_EQ(g_pick_point[1], 21.0);
    EXPECT_NEAR(g_pick_point[2], 33.0 - 0.8, 1e-9);
    EXPECT_EQ(g_picked_line_no, 7);
    // Beside the work: 0, the pick stays.
    EXPECT_EQ(view_pick_driver(5, 5, 0), 0);
    EXPECT_NEAR(g_pick_point[2], 32.2, 1e-9);
}

TEST_F(Pick, AxisFilterKeepsThePreviousCoordinate)
{
    int x, y;
    at(15.0, 23.0, 33.0, &x, &y);
    ASSERT_EQ(view_pick_driver(x, y, 0), 1);
    g_pick_axis_filter[0] = 1;
    // A click at x = 13 (20 pixels from x = 15, radius 10.8) finds none that qualify.
    at(13.0, 22.0, 33.0, &x, &y);
    EXPECT_EQ(view_pick_driver(x, y, 0), 0);
    EXPECT_DOUBLE_EQ(g_pick_point[0], 15.0);
    // Near x = 15 it picks along the filter.
    at(15.0, 22.0, 33.0, &x, &y);
    EXPECT_EQ(view_pick_driver(x, y, 0), 1);
    EXPECT_DOUBLE_EQ(g_pick_point[0], 15.0);
    EXPECT_DOUBLE_EQ(g_pick_point[1], 22.0);
}

TEST_F(Pick, NearestGivesTheCellAndTheRotationCentreFollowsIt)
{
    int x, y;
    at(11.0, 21.5, 33.0, &x, &y);
    double p[3];
    int32_t cell[5];
    ASSERT_EQ(pick_nearest(x, y, p, cell), 1);
    EXPECT_EQ(cell[0], 2);   // a Z line
    EXPECT_EQ(cell[1], 3);   // y index
    EXPECT_EQ(cell[2], 2);   // x index
    EXPECT_EQ(cell[3], 3 * 13 + 2);
    EXPECT_EQ(cell[4], 1);   // the top end of the line
    double out[3] = {0, 0, 0};
    ASSERT_EQ(view_pick_point(x, y, 1, out), 1);
    EXPECT_NEAR(out[0], 1.1, 1e-12);
    EXPECT_NEAR(out[2], 3.3, 1e-12);
    // Beside the work the pan fallback moves the point by the displacement from the centre.
    out[0] = out[1] = out[2] = 0.0;
    EXPECT_EQ(view_pick_point(150, 100, 1, out), 0);
    EXPECT_NEAR(out[0], 0.5, 1e-12);
    EXPECT_NEAR(out[1], 0.0, 1e-12);
}

TEST_F(Pick, RotationCentreIsTheMiddleOfTheWorkUnlessAPointIsGiven)
{
    const Settings saved = g_settings;
    g_settings.view_center = 0;
    view_set_rotation_centre();
    EXPECT_NEAR(g_view_centre[0], 1.3, 1e-12);
    EXPECT_NEAR(g_view_centre[1], 2.2, 1e-12);
    EXPECT_NEAR(g_view_centre[2], 3.15, 1e-12);
    g_settings.view_center = 1;
    g_settings.view_center_point[0] = 50.0, g_settings.view_center_point[1] = 0.0, g_settings.view_center_point[2] = -10.0;
    view_set_rotation_centre();
    EXPECT_NEAR(g_view_centre[0], 5.0, 1e-12);
    EXPECT_NEAR(g_view_centre[2], -1.0, 1e-12);
    g_settings = saved;
}

namespace {

class Nav : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_view_azimuth = 0.0, g_view_tilt = 0.0, g_view_zoom = 1.0, g_view_perspective = 0;
        view_update_angle_trig();
        view_set_view_size(1440, 720);  // 72 / half width = 36 / half height = 0.1 step a pixel
        g_view_drag_anchor[0] = g_view_drag_anchor[1] = 100;
        g_view_changed = g_view_rotated = 0;
    }
    void TearDown() override
    {
        g_view_azimuth = 315.0, g_view_tilt = 45.0, g_view_zoom = 1.0;
        view_update_angle_trig();
        g_view_centre[0] = g_view_centre[1] = g_view_centre[2] = 0.0;
    }
};

} // namespace

TEST_F(Nav, ZoomStepsByNotches)
{
    view_zoom_step(0);
    EXPECT_EQ(g_view_zoom, 1.0);
    EXPECT_EQ(g_view_changed, 1);
    view_zoom_step(2);
    EXPECT_NEAR(g_view_zoom, 1.21, 1e-12);
    view_zoom_step(-2);
    EXPECT_NEAR(g_view_zoom, 1.0, 1e-12);
}

TEST_F(Nav, SmallDragsWaitAndRotationWrapsToTheParts)
{
    // Two pixels: nothing, the anchor stays; the third applies all three.
    view_mouse_drag(VIEW_DRAG_ROTATE, 100, 98, 5);
    EXPECT_EQ(g_view_drag_anchor[1], 100);
    EXPECT_EQ(g_view_tilt, 0.0);
    EXPECT_EQ(g_view_last_drag_time, 5u);
    g_view_tilt = 359.0;
    view_mouse_drag(VIEW_DRAG_ROTATE, 100, 90, 6);  // ten pixels up: one step
    EXPECT_DOUBLE_EQ(g_view_tilt, 1.5);
    EXPECT_EQ(g_view_spin_axis, 2);
    EXPECT_EQ(g_view_spin_steps, 1);
    EXPECT_EQ(g_view_drag_anchor[1], 90);
    g_view_tilt = 100.0;
    g_view_azimuth = 358.0;
    view_mouse_drag(VIEW_DRAG_ROTATE, 110, 90, 7);  // ten pixels right: one step
    EXPECT_DOUBLE_EQ(g_view_azimuth, 0.5);
    EXPECT_EQ(g_view_spin_axis, 1);
    // Upside down the same drag turns the other way, and stays within 0..360.
    g_view_tilt = 200.0;
    view_mouse_drag(VIEW_DRAG_ROTATE, 120, 90, 8);
    EXPECT_DOUBLE_EQ(g_view_azimuth, 358.0);
    // Ten pixels down from tilt 1: below 0 gains 360.
    g_view_tilt = 1.0;
    view_mouse_drag(VIEW_DRAG_ROTATE, 120, 100, 9);
    EXPECT_DOUBLE_EQ(g_view_tilt, 358.5);
    EXPECT_EQ(g_view_spin_steps, -1);
}

TEST_F(Nav, ZoomAndPanDrags)
{
    // Down by half the half height: zoom x 1.1^10.
    view_mouse_drag(VIEW_DRAG_ZOOM, 100, 280, 3);
    EXPECT_NEAR(g_view_zoom, std::pow(1.1, 10.0), 1e-9);
    EXPECT_EQ(g_view_last_drag_time, 0u);
    g_view_zoom = 1.0;
    // Looking down: a pan drag of 36 pixels right moves the centre 0.1 units left.
    view_mouse_drag(VIEW_DRAG_PAN, 136, 280, 4);
    EXPECT_NEAR(g_view_centre[0], -0.1, 1e-12);
    EXPECT_NEAR(g_view_centre[1], 0.0, 1e-12);
    // Screen displacement up, seen from the side, is height.
    g_view_tilt = 90.0;
    view_update_angle_trig();
    double p[3] = {0, 0, 0};
    view_screen_to_model_delta(0.0, 360.0, p);
    EXPECT_NEAR(p[2], 1.0, 1e-12);
    EXPECT_NEAR(p[1], 0.0, 1e-12);
}

TEST(Measure, CircleRadii)
{
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, c[3] = {2, 2, 2};
    EXPECT_EQ(view_measure_circle_radius(-1, a, b, c), 100000.0);
    // A circle of radius 5 in the plane x = 3.
    const double p1[3] = {3, 5, 0}, p2[3] = {3, 0, 5}, p3[3] = {3, -5, 0};
    EXPECT_NEAR(view_measure_circle_radius(-1, p1, p2, p3), 5.0, 1e-12);
    EXPECT_NEAR(view_measure_circle_radius(0, p1, p2, p3), 5.0, 1e-12);
    // Seen along Z the three points are collinear.
    EXPECT_EQ(view_measure_circle_radius(2, p1, p2, p3), 100000.0);
    // A circle of radius 2 about (1, 1) in the X-Y plane at height 7.
    const double q1[3] = {3, 1, 7}, q2[3] = {1, 3, 7}, q3[3] = {-1, 1, 7};
    EXPECT_NEAR(view_measure_circle_radius(-1, q1, q2, q3), 2.0, 1e-12);
}

TEST(Measure, PointsDistancesAndTheFullList)
{
    const int defined = g_work_defined;
    g_work_defined = 1;
    g_measure_count = 0;
    const double pts[3][3] = {{0, 0, 0}, {3, 4, 0}, {6, 0, 0}};
    for (const auto& p : pts) {
        for (int a = 0; a < 3; ++a)
            g_pick_point[a] = p[a];
        view_measure_record_point(1);
    }
    EXPECT_EQ(g_measure_count, 3);
    EXPECT_DOUBLE_EQ(g_measure_results[0], 3.0);
    EXPECT_DOUBLE_EQ(g_measure_results[1], -4.0);
    EXPECT_DOUBLE_EQ(g_measure_results[3], 5.0);
    EXPECT_NEAR(g_measure_results[7], 25.0 / 8.0, 1e-12);  // circumradius of the 5-5-6 triangle
    EXPECT_NEAR(g_measure_results[6], 25.0 / 8.0, 1e-12);
    // Mode 5 overwrites the next slot without counting.
    view_measure_record_point(5);
    EXPECT_EQ(g_measure_count, 3);
    EXPECT_EQ(g_measure_results[3], 0.0);
    // A full list keeps its count; the radii still come from its last two points.
    g_measure_count = VIEW_MEASURE_MAX;
    g_pick_point[0] = 1.0;
    view_measure_record_point(1);
    EXPECT_EQ(g_measure_count, VIEW_MEASURE_MAX);
    g_measure_count = 0;
    g_work_defined = defined;
}

TEST_F(Pick, ProjectedPointsLieWhereTheFrameDrawsTheWork)
{
    const std::vector<uint8_t> rgb = render();
    auto is_background = [&](double x, double y) { return background_at(rgb, x, y, 33.0); };
    // Just inside each edge of the box's top and just outside.
    EXPECT_FALSE(is_background(10.2, 22.0));
    EXPECT_TRUE(is_background(9.8, 22.0));
    EXPECT_FALSE(is_background(15.8, 20.2));
    EXPECT_TRUE(is_background(16.2, 22.0));
    EXPECT_TRUE(is_background(13.0, 19.8));
    EXPECT_FALSE(is_background(13.0, 23.8));
    EXPECT_TRUE(is_background(13.0, 24.2));
}

TEST_F(Pick, TheSecondTableAxisTurnsTheWorkAboutTheDisplayOrigin)
{
    // A TABLE machine whose second rotary axis, named about Z, is tilted onto X; the table offset
    // lies 30 mm up Z, outside the plane the axis turns in. At 180 degrees the table turns the
    // box about the X line through the display origin (0, 0, 0): seen from the side its heights
    // 30..33 go to -33..-30 (about the line 30 mm up they would go to 27..30).
    const MachineDef saved = g_machine_def;
    const int saved_type = g_rot_type;
    MachineDef& m = g_machine_def;
    g_rot_type = 2;
    for (int a = 0; a < 3; ++a) {
        m.rotary1_vector[a] = m.rotary2_vector[a] = a == 0 ? 1.0 : 0.0;
        m.table_position[a] = m.display_origin[a] = 0.0;
        m.table_offset[a] = m.table_centre[a] = a == 2 ? 30.0 : 0.0;
    }
    m.rotary2_axis = 2, m.rotary2_others[0] = 0, m.rotary2_others[1] = 1;
    g_mach_pos[3] = 0.0, g_mach_pos[4] = 180.0;
    g_view_tilt = 90.0;
    view_update_angle_trig();
    g_view_centre[0] = 1.3, g_view_centre[1] = -2.2, g_view_centre[2] = -3.15;
    const std::vector<uint8_t> rgb = render();
    EXPECT_FALSE(background_at(rgb, 13.0, -22.0, -31.5));
    EXPECT_FALSE(background_at(rgb, 13.0, -22.0, -30.2));
    EXPECT_TRUE(background_at(rgb, 13.0, -22.0, -29.8));
    EXPECT_TRUE(background_at(rgb, 13.0, -22.0, -33.2));
    g_mach_pos[4] = 0.0;
    g_rot_type = saved_type;
    g_machine_def = saved;
}
