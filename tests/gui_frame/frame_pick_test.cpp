// Points picked on the stock in the window: the editor that E opens goes to the line of the
// picked point, and the measuring cells of the panel keep no results of a list that was ended.
#include "frame_fixture.h"

#include "gui/view_window.h"
#include "nc/nc_state.h"
#include "shell/pane_hooks.h"
#include "shell/run_window.h"
#include "view/pick.h"
#include "view/view_nav.h"

#include <cmath>
#include <cstdlib>

namespace {

class PickTest : public FrameTest {
protected:
    // Where a point of the stock shows in the view, in the view's pixels.
    static wxPoint on_view(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        double scene[3], depth, s[2];
        pick_table_point_to_scene(p, scene);
        pick_project_to_window(scene, &depth, s);
        return wxPoint(int(std::lround(s[0])), int(std::lround(s[1])));
    }
    // What the screen shows of the panel's cells first to last (client pixels of the window).
    static wxImage cells(int first, int last)
    {
        const wxPoint at = g_main_frame->client->GetScreenPosition();
        const PanelCell& a = g_panel_cells[first];
        const PanelCell& b = g_panel_cells[last];
        return gui_read_screen(wxRect(at.x + a.left, at.y + a.top, b.right - a.left, b.bottom - a.top));
    }
    static bool same(const wxImage& a, const wxImage& b)
    {
        return a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
    }
};

// Two grooves 2 deep along X: the first cut by line 8, the second by line 12; the run ends on a
// later line.
const char* const kGrooves = "%\nO0001\nG90 G54 G17\nT1 M06\nS3000 M03\nG00 X-10. Y20. Z10.\n"
                             "G01 Z-2. F2000\nX110.\nG00 Z10.\nX-10. Y60.\nG01 Z-2.\nX110.\n"
                             "G00 Z50.\nM30\n%\n";

// E after a point picked with the NC-line tool opens the editor (gvim's stand-in, named by the
// settings) at the line that cut the point, not at the line the run ended on.
TEST_F(PickTest, TheEditorOpensAtTheLineOfThePickedPoint)
{
    const std::string saved_path = std::getenv("PATH");
    ::setenv("PATH", (std::string(VELMOR_TEST_DATA) + "/ext/remote:" + saved_path).c_str(), 1);
    ::setenv("VL_EDITOR_LOG", (dir_ / "editor.log").c_str(), 1);
    put("velmor.ini", get("velmor.ini") + "\n[ExecEditor]\nEXEC_PROGRAM=gvim\n");
    put("grooves.nc", kGrooves);
    for (bool english : {false, true}) {
        fs::remove(dir_ / "editor.log");
        fs::remove(dir_ / "editor.log.held");
        start({}, english);
        define_stock();
        select_nc("grooves.nc");
        frame_command(ID_RUN_RESULT, 0);
        ASSERT_TRUE(wait_run_end());
        gui_view_redraw();
        frame_command(254, 0);
        // A pick of the point picked last keeps its line: no point of the round before.
        g_pick_point[0] = g_pick_point[1] = g_pick_point[2] = -1000.0;
        click_view(on_view(50, 20, -2));
        ASSERT_EQ(g_picked_line_no, 8);
        frame_send_key_to_view('E');
        const std::string open = "gvim\t--servername\tVELMOR\t--remote-silent\t+8\t" + (dir_ / "grooves.nc").string();
        EXPECT_TRUE(gui_wait_for([&] { return get("editor.log").find(open) != std::string::npos; }, 5000))
            << get("editor.log");
        shoot(english ? "picked_line_editor_en.png" : "picked_line_editor_ja.png", g_main_frame->GetScreenRect());
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
    ::setenv("PATH", saved_path.c_str(), 1);
    ::unsetenv("VL_EDITOR_LOG");
}

// A new mouse tool starts a new list of measured points: the results of the list before go with
// it. Two points measured, then the NC-line tool's pick: the measuring cells show "-" again, as
// before anything was measured.
TEST_F(PickTest, MeasuredResultsEndWithTheirList)
{
    for (bool english : {false, true}) {
        start({}, english);
        define_stock();
        gui_view_redraw();
        gui_pump(100);
        const wxImage point = cells(51, 54), results = cells(55, 62);
        frame_command(250, 0);
        click_view(on_view(20, 20, 0));
        click_view(on_view(60, 50, 0));
        ASSERT_EQ(g_measure_count, 2);
        gui_pump(100);
        EXPECT_FALSE(same(cells(55, 62), results)) << "the results of two points";
        frame_command(254, 0);
        click_view(on_view(50, 40, 0));
        gui_pump(100);
        EXPECT_TRUE(same(cells(51, 54), point)) << "the measured point after the NC-line pick";
        EXPECT_TRUE(same(cells(55, 62), results)) << "the results after the NC-line pick";
        shoot(english ? "measure_ended_en.png" : "measure_ended_ja.png", g_main_frame->GetScreenRect());
        EXPECT_EQ(close_window(), 0);
        fs::remove(dir_ / "velmor5000.mes");
    }
}

}  // namespace

namespace {

// The line the run shows.
int shown_line()
{
    int line = 0;
    char text[RUN_SHOWN_TEXT_SIZE];
    run_copy_shown_line(&line, text);
    return line;
}

// Pure red pixels in a picture: the picked line's number is drawn in red.
int red_pixels(const wxImage& image)
{
    int n = 0;
    const unsigned char* p = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); i++, p += 3)
        n += p[0] == 255 && p[1] == 0 && p[2] == 0;
    return n;
}

}  // namespace

// A point picked while a real or skip run is held shows its line in red; once G lets the run go
// on, the NC-line cell shows the run's line again, to the run's end.
TEST_F(PickTest, TheRunsLineReturnsWhenTheHeldRunGoesOn)
{
    put("grooves.nc", kGrooves);
    const struct {
        int run;
        const char* name;
    } modes[] = {{ID_RUN_REAL, "real"}, {ID_RUN_SKIP, "skip"}};
    start({}, true);
    define_stock();
    select_nc("grooves.nc");
    // The grooves cut first, so that a pick finds the lines that cut them.
    frame_command(ID_RUN_RESULT, 0);
    ASSERT_TRUE(wait_run_end());
    for (const auto& mode : modes) {
        frame_command(ID_STOP_NONE + 3, 0);
        frame_command(mode.run, 0);
        ASSERT_TRUE(gui_wait_for([] { return g_run_halted && g_run_paused.load(); }, 10000)) << mode.name;
        gui_view_redraw();
        frame_command(254, 0);
        g_pick_point[0] = g_pick_point[1] = g_pick_point[2] = -1000.0;
        click_view(on_view(50, 20, -2));
        ASSERT_EQ(g_picked_line_no, 8) << mode.name;
        gui_pump(100);
        EXPECT_GT(red_pixels(cells(0, 0)), 0) << mode.name << ": the picked line in red";
        const int held = shown_line();
        frame_command(ID_STOP_NONE, 0);
        key('G');
        EXPECT_EQ(g_panel_nc_state.load(), 2) << mode.name;
        // The cell follows the run as it goes on.
        EXPECT_TRUE(gui_wait_for([held] { return g_run_mode.load() == 0 || shown_line() > held + 1; }, 20000))
            << mode.name;
        gui_pump(200);
        EXPECT_EQ(g_panel_nc_state.load(), 2) << mode.name;
        EXPECT_EQ(red_pixels(cells(0, 1)), 0) << mode.name << ": the picked line stayed";
        shoot(std::string("run_line_after_pick_") + mode.name + ".png", g_main_frame->GetScreenRect());
        frame_run_stop_request();
        ASSERT_TRUE(wait_run_end(60000)) << mode.name;
        frame_command(257, 0);
    }
    EXPECT_EQ(close_window(), 0);
}
