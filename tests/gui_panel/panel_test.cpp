// The information panel in the main window: its cells where the panel names them, the clicks
// on its buttons, the jog by the mouse, GET through a test synchroniser, and pictures of the
// panel during a 5-axis run in both languages.
#include "gui_frame/frame_fixture.h"
#include "gui_panel/picture.h"
#include "gui_pan/plugin_fixture.h"

#include "defs/ctl.h"
#include "defs/mach.h"
#include "ext/plugin_state.h"
#include "nc/nc_state.h"
#include "shell/pane_info.h"
#include "defs/panel_cells.h"
#include "shell/pane_hooks.h"
#include "view/pick.h"

namespace {

class PanelTest : public FrameTest {
protected:
    // A left click on a cell's middle, as the mouse gives it to the client area.
    static void click(int cell, bool release = true)
    {
        const PanelCell& c = g_panel_cells[cell];
        mouse(wxEVT_LEFT_DOWN, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
        if (release)
            mouse(wxEVT_LEFT_UP, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
        gui_pump(50);
    }
    static void mouse(wxEventType type, int x, int y)
    {
        wxMouseEvent e(type);
        e.m_x = x;
        e.m_y = y;
        e.m_leftDown = type == wxEVT_LEFT_DOWN;
        e.SetEventObject(g_main_frame->client);
        g_main_frame->client->GetEventHandler()->ProcessEvent(e);
    }
};

}  // namespace

TEST_F(PanelTest, CellsLieWhereThePanelNamesThemForFiveAxes)
{
    start();
    // The settings reader lays the panel out for 5 axis rows: A = 37 + 15 x 5.
    const int a = 112;
    struct Cell { int n, l, t, r, b; };
    std::vector<Cell> want = {
        {0, 140, 0, 220, 15}, {4, 5, 5, 135, 20}, {5, 5, 22, 135, 37},
        {12, 5, a, 70, a + 15}, {13, 70, a, 135, a + 15}, {14, 5, a + 15, 70, a + 30},
        {15, 71, a + 15, 103, a + 30}, {16, 103, a + 15, 135, a + 30},
        {6, 5, a + 35, 48, a + 50}, {7, 48, a + 35, 91, a + 50}, {8, 91, a + 35, 135, a + 50},
        {9, 5, a + 50, 55, a + 65}, {10, 55, a + 50, 95, a + 65}, {11, 95, a + 50, 135, a + 65},
        {37, 5, a + 68, 135, a + 83},
    };
    for (int i = 0; i < 5; i++) {
        const int t = 37 + 15 * i;
        want.push_back({17 + i, 5, t, 20, t + 15});
        want.push_back({22 + i, 20, t, 35, t + 15});
        want.push_back({27 + i, 35, t, 65, t + 15});
        want.push_back({32 + i, 65, t, 135, t + 15});
    }
    for (int r = 1; r <= 12; r++) {
        const int t = a + 68 + 15 * r;
        want.push_back({37 + r, 5, t, 65, t + 15});
        want.push_back({50 + r, 65, t, 135, t + 15});
    }
    // The work group starts 3 pixels below cell 49.
    for (int k = 0; k <= 6; k++) {
        const int t = a + 68 + 15 * 13 + 3 + 15 * k;
        want.push_back({63 + k, 5, t, 65, t + 15});
        want.push_back({70 + k, 65, t, 135, t + 15});
    }
    for (const Cell& c : want) {
        const PanelCell& got = g_panel_cells[c.n];
        EXPECT_EQ(c.l, got.left) << "cell " << c.n;
        EXPECT_EQ(c.t, got.top) << "cell " << c.n;
        EXPECT_EQ(c.r, got.right) << "cell " << c.n;
        EXPECT_EQ(c.b, got.bottom) << "cell " << c.n;
    }
    EXPECT_EQ(a + 68 + 15 * 13, g_panel_cells[49].bottom);
    // Cell 1 runs to the client's width, cell 2 to its height.
    EXPECT_EQ(g_main_frame->client->GetClientSize().GetWidth(), g_panel_cells[1].right);
}

TEST_F(PanelTest, ClicksStepTheModesAndTheStopModes)
{
    start();
    gui_pump(200);
    g_coord_disp_mode = 0;
    click(32);
    EXPECT_EQ(1, g_coord_disp_mode);
    click(28);
    click(29);
    EXPECT_EQ(0, g_coord_disp_mode);
    g_stop_mode = 1;
    click(6);
    gui_pump(100);
    EXPECT_EQ(2, g_stop_mode);
    EXPECT_TRUE(checked(ID_STOP_NONE + 2));
    click(6);
    gui_pump(100);
    EXPECT_EQ(1, g_stop_mode);
    click(7);
    gui_pump(100);
    EXPECT_EQ(3, g_stop_mode);
    const int extents = g_extents_in_work;
    click(66);
    EXPECT_NE(extents, g_extents_in_work);
    const int measure = g_measure_in_work;
    click(40);
    EXPECT_NE(measure, g_measure_in_work);
    // No point measured: the filter stays off.
    click(52);
    EXPECT_EQ(0, g_pick_axis_filter[0]);
}

TEST_F(PanelTest, TheJogMovesAnAxisByTheMouse)
{
    start();
    gui_pump(200);
    const double x = g_prog_pos[0];
    click(17);
    EXPECT_NEAR(x + 1.0 / g_least_increment, g_prog_pos[0], 1e-9);
    click(22);
    EXPECT_NEAR(x, g_prog_pos[0], 1e-9);
    // Held: after 500 ms the steps grow, each tick by half; the release ends it.
    const PanelCell& c = g_panel_cells[18];
    const int mx = (c.left + c.right) / 2, my = (c.top + c.bottom) / 2;
    g_main_frame->client->WarpPointer(mx, my);
    gui_pump(50);
    const double y = g_prog_pos[1];
    mouse(wxEVT_LEFT_DOWN, mx, my);
    gui_pump(900);
    mouse(wxEVT_LEFT_UP, mx, my);
    const double moved = (g_prog_pos[1] - y) * g_least_increment;
    EXPECT_GT(moved, 20.0);
    const double after = g_prog_pos[1];
    gui_pump(200);
    EXPECT_EQ(after, g_prog_pos[1]);
}

TEST_F(PanelTest, GetThroughTheSynchroniserTakesTheOffsets)
{
    start();
    PluginCalls plugins;
    plugins.load_set("sync");
    g_sync_flag = 1;
    ui_panel_draw_group(PANE_INFO);
    gui_pump(100);
    click(15);
    gui_pump(300);
    EXPECT_FLOAT_EQ(1.5f, g_rad_offsets[1]);
    EXPECT_DOUBLE_EQ(12.5, g_work_offsets[1][0]);
    EXPECT_NE(std::string::npos, get("hanuc.ctl").find("D01"));
}

TEST_F(PanelTest, PicturesOfThePanelDuringAFiveAxisRun)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const fs::path shots = gui_shots_dir("gui_pan_shots");
    for (bool english : {false, true}) {
        put("table5.mtl", "NAME=TRUNNION 5AX\nROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n"
                          "TABLE POSITION = 0,0,-200\nSTROKE RANGE(A) = -120, 30\n"
                          "STROKE RANGE(C) = -360, 360\n");
        put("five.nc", "%\nT1 M6\nG90 G0 X0 Y0 Z50. A0 C0 S1000 M3\nG1 Z-2. F300.\n"
                       "A-10. C45. X20.\nX40. Y20. A-20. C90.\nX60. C180.\nG0 Z50.\nM30\n%\n");
        start({"-M", "table5.mtl"}, english);
        g_main_frame->SetSize(1200, 800);
        define_stock();
        select_nc("five.nc");
        frame_command(ID_RUN_REAL, 0);
        gui_pump(800);
        const wxImage image = window_picture(g_main_frame->client);
        const fs::path file = shots / (english ? "panel_en.png" : "panel_ja.png");
        EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG));
        EXPECT_EQ(5, g_axis_count);
        // The name plate in the controller's colours.
        const PanelCell& plate = g_panel_cells[3];
        const int y = (g_panel_cells[2].bottom + g_panel_cells[76].bottom) / 2;
        if (y < image.GetHeight()) {
            EXPECT_EQ(g_ctl_name_back_rgb[0], image.GetRed(plate.left + 3, y));
            EXPECT_EQ(g_ctl_name_back_rgb[2], image.GetBlue(plate.left + 3, y));
        }
        frame_run_stop_request();
        ASSERT_TRUE(wait_run_end());
        close_window();
        fs::remove(dir_ / "velmor5000.mes");
    }
}

// A pick in the view names the line that cut the point: its number in red (main program) or
// yellow (sub-program) beside its text; "not cut" and "no line" in their own words; selecting
// the program again shows the file.
TEST_F(PanelTest, TheNcLineFollowsThePickedPoint)
{
    start({}, true);
    select_nc("part.nc");
    gui_pump(100);
    const PanelCell& label = g_panel_cells[0];
    auto count = [&label](const wxImage& image, bool yellow) {
        int n = 0;
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left; x < label.right; ++x) {
                const bool red_high = image.GetRed(x, y) > 200 && image.GetBlue(x, y) < 80;
                if (red_high && (image.GetGreen(x, y) > 200) == yellow)
                    ++n;
            }
        return n;
    };
    struct Case {
        int state;
        int32_t line;
        int red, yellow;  // 1: some pixels of the colour, 0: none
    };
    std::snprintf(g_panel_picked_text, PANEL_PICKED_TEXT_SIZE, "%s", "G01 X10. Y20.");
    for (const Case& c : {Case{6, 12, 1, 0}, Case{6, -12, 0, 1}, Case{6, 0, 0, 1}, Case{3, 12, 0, 0},
                          Case{5, 12, 0, 0}}) {
        g_picked_line_no = c.line;
        g_panel_nc_state = c.state;
        ui_panel_draw_group(PANE_NC_LINE);
        gui_pump(100);
        const wxImage image = window_picture(g_main_frame->client);
        EXPECT_EQ(c.red, count(image, false) > 0 ? 1 : 0) << c.state << " " << c.line;
        EXPECT_EQ(c.yellow, count(image, true) > 0 ? 1 : 0) << c.state << " " << c.line;
        if (c.state == 6 && c.line == 12) {
            const fs::path shots = gui_shots_dir("gui_pan_shots");
            EXPECT_TRUE(image.GetSubImage(wxRect(0, 0, 700, 40))
                            .SaveFile(wxString::FromUTF8((shots / "nc_line_picked.png").string()),
                                      wxBITMAP_TYPE_PNG));
        }
    }
    // The blink sleeps on the GUI thread between its states: each must reach the screen
    // without the event loop running in between.
    for (const Case& c : {Case{6, 12, 1, 0}, Case{5, 12, 0, 0}, Case{6, 12, 1, 0}}) {
        g_picked_line_no = c.line;
        g_panel_nc_state = c.state;
        ui_panel_draw_group(PANE_NC_LINE);
        wxWindow* client = g_main_frame->client;
        const wxImage image = gui_read_screen(wxRect(client->GetScreenPosition(), client->GetClientSize()));
        EXPECT_EQ(c.red, count(image, false) > 0 ? 1 : 0) << "blink state " << c.state;
    }
    select_nc("part.nc");
    EXPECT_EQ(1, g_panel_nc_state.load());
}
