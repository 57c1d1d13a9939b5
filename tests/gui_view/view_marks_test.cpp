// What the view shows besides the stock: the machine's table and head, the tool, and the marks
// (orientation triad, coordinate axes, rotation centre, picked point), each where it belongs and
// each gone when its display is switched off.
#include "view_fixture.h"

#include "../models2/stl_mesh_files.h"

#include "defs/tool_select.h"
#include "kin/kin_chain.h"
#include "view/parts_gl.h"
#include "view/tool_gl.h"

#include <cmath>

namespace {

// An STL box with its faces' normals, which the machine's parts are lit by.
std::string box_stl(const std::string& file, const double lo[3], const double hi[3])
{
    std::string text = "solid part\n";
    char line[200];
    for (const Tri& t : box_mesh(lo, hi)) {
        const double u[3] = {t[3] - t[0], t[4] - t[1], t[5] - t[2]};
        const double v[3] = {t[6] - t[0], t[7] - t[1], t[8] - t[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        std::snprintf(line, sizeof line, " facet normal %g %g %g\n  outer loop\n", n[0] / len, n[1] / len,
                      n[2] / len);
        text += line;
        for (int k = 0; k < 3; ++k) {
            std::snprintf(line, sizeof line, "   vertex %g %g %g\n", t[3 * k], t[3 * k + 1], t[3 * k + 2]);
            text += line;
        }
        text += "  endloop\n endfacet\n";
    }
    std::ofstream(file, std::ios::binary) << text << "endsolid part\n";
    return file;
}

class ViewMarks : public ViewWindow {
protected:
    void SetUp() override
    {
        ViewWindow::SetUp();
        // A table under the stock and a head box above the tool's holder.
        const double table_lo[3] = {-40, -30, -30}, table_hi[3] = {140, 90, 0};
        const double head_lo[3] = {-30, -30, 0}, head_hi[3] = {30, 30, 50};
        SimDefs d;
        d.mtl = "NAME=TEST\nTABLE MODEL = " + box_stl(path("table.stl"), table_lo, table_hi) +
                "\nHEAD MODEL = " + box_stl(path("head.stl"), head_lo, head_hi) + "\n";
        load(d);
        g_colors.background = color_rgb(0, 0, 0);
        g_colors.table = color_rgb(0, 200, 0);
        g_colors.head = color_rgb(220, 200, 0);
        g_alpha_settings.machine = 1.0f;
        g_parts_redraw = 1;
        box_work(0, 0, 0, 100, 60, 20);
        tool_select(1, 0.0);
        g_cur_tool_no = 1;
        g_cut_on = 1;
        g_tool_redraw = 1;
        g_prog_pos[0] = 80, g_prog_pos[1] = 30, g_prog_pos[2] = 30;
        kin_to_machine();
        g_view_azimuth = 330.0, g_view_tilt = 60.0;
        view_update_angle_trig();
        g_view_zoom = 0.45;
        g_view_centre[2] += 60.0 / g_view_scale;
        g_triad_redraw = 1;
        g_tool_display = 1, g_machine_display = 1;
    }
    void TearDown() override
    {
        g_tool_display = 0, g_machine_display = 0;
        g_settings.basic_axis = 0;
        g_settings.rotation_center_display = 0;
        g_points_option = 0;
        g_cur_tool_no = 0;
        ViewWindow::TearDown();
        load(SimDefs{});
        g_parts_redraw = 1;
    }
    static const uint8_t* px(const Picture& p, wxPoint at) { return p.at(at.x, at.y); }
    // Lit surfaces keep the hue of their colour: the strong channels clearly above the others.
    static bool hue(const uint8_t* c, bool r, bool g, bool b)
    {
        const int strong = std::min({r ? c[0] : 255, g ? c[1] : 255, b ? c[2] : 255});
        const int weak = std::max({r ? 0 : c[0], g ? 0 : c[1], b ? 0 : c[2]});
        return strong > 60 && strong > weak + 40;
    }
    static bool red_mark(const uint8_t* c) { return c[0] == 255 && c[1] == 0 && c[2] == 0; }
    static std::string rgb(const uint8_t* c)
    {
        return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
    }
    // Pixels of one pure colour in the triad's corner (80 x 80 pixels at the bottom left).
    static int corner_pixels(const Picture& p, int channel)
    {
        int n = 0;
        for (int y = p.height - 80; y < p.height; ++y)
            for (int x = 0; x < 80; ++x) {
                const uint8_t* c = p.at(x, y);
                n += c[channel] > 200 && c[(channel + 1) % 3] < 100 && c[(channel + 2) % 3] < 100;
            }
        return n;
    }
};

} // namespace

TEST_F(ViewMarks, MachineToolAndMarksAreDrawnWhereTheyBelong)
{
    g_settings.basic_axis = 1;
    g_settings.rotation_center_display = 1;
    g_pick_point[0] = 50, g_pick_point[1] = 30, g_pick_point[2] = 20;
    g_points_option = 2;
    const Picture all = picture();
    screenshot(all, "machine_tool_marks.png");

    // The table (green) around the stock (blue), the head (yellow) on top of the tool, the
    // tool between the head and the stock.
    const wxPoint table = on_screen(125, 75, 0), stock = on_screen(20, 15, 20);
    const wxPoint head = on_scene(80, 30, 130 + 50), tool = on_scene(80, 30, 30 + 20);
    EXPECT_TRUE(hue(px(all, table), false, true, false)) << rgb(px(all, table));
    EXPECT_TRUE(hue(px(all, stock), false, false, true)) << rgb(px(all, stock));
    EXPECT_TRUE(hue(px(all, head), true, true, false)) << rgb(px(all, head));
    const uint8_t* t = px(all, tool);
    EXPECT_GT(t[0] + t[1] + t[2], 60) << rgb(t);
    EXPECT_FALSE(hue(t, false, false, true)) << "the tool, not the stock behind it: " << rgb(t);
    // The marks are drawn unlit in their own colours: the picked point on the stock's top and
    // the rotation centre, both red; the Z axis blue above the origin; the triad in its corner.
    EXPECT_TRUE(red_mark(px(all, on_screen(50, 30, 20)))) << rgb(px(all, on_screen(50, 30, 20)));
    const wxPoint centre = on_screen(g_view_centre[0] * g_view_scale, g_view_centre[1] * g_view_scale,
                                    g_view_centre[2] * g_view_scale);
    EXPECT_TRUE(red_mark(px(all, centre))) << rgb(px(all, centre));
    const wxPoint z_axis = on_screen(0, 0, 60);
    const uint8_t* z = px(all, z_axis);
    const uint8_t* z_left = px(all, z_axis - wxPoint(1, 0));
    EXPECT_TRUE(z[2] == 255 || z_left[2] == 255) << rgb(z) << " " << rgb(z_left);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_GT(corner_pixels(all, channel), 10) << "triad arrow " << channel;

    // Each switched off in turn: the tool (T) and the machine (Q) by their keys, the marks by
    // their settings; what lies behind shows instead.
    key('T');
    ASSERT_EQ(g_tool_display, 0);
    Picture p = picture();
    EXPECT_NE(rgb(px(p, tool)), rgb(t)) << "the tool is gone";
    EXPECT_TRUE(hue(px(p, head), true, true, false)) << "the head stays";
    key('Q');
    ASSERT_EQ(g_machine_display, 0);
    p = picture();
    screenshot(p, "stock_and_marks.png");
    for (wxPoint gone : {table, head}) {
        const uint8_t* c = px(p, gone);
        EXPECT_EQ(c[0] + c[1] + c[2], 0) << rgb(c);
    }
    EXPECT_TRUE(hue(px(p, stock), false, false, true));
    g_settings.basic_axis = 0;
    g_settings.rotation_center_display = 0;
    g_points_option = 0;
    p = picture();
    EXPECT_FALSE(red_mark(px(p, on_screen(50, 30, 20))));
    EXPECT_EQ(px(p, centre)[0], 0);
    EXPECT_NE(px(p, z_axis)[2], 255);
    EXPECT_NE(px(p, z_axis - wxPoint(1, 0))[2], 255);
    EXPECT_GT(corner_pixels(p, 0), 10) << "the triad is always drawn";
}

TEST_F(ViewMarks, TriadTurnsWithTheView)
{
    const Picture before = picture();
    // From above (key 0) the Z arrow points at the viewer and is left out.
    key('0');
    ASSERT_EQ(g_view_tilt, 0.0);
    const Picture top = picture();
    screenshot(top, "triad_from_above.png");
    EXPECT_GT(corner_pixels(before, 2), 10);
    EXPECT_EQ(corner_pixels(top, 2), 0) << "the Z arrow of the turned view";
    EXPECT_GT(corner_pixels(top, 0), 10);
    EXPECT_GT(corner_pixels(top, 1), 10);
}
