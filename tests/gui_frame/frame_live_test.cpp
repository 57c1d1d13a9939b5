// The window while a program runs, driven as a person drives it: a paused run goes on with G
// and ends with Esc typed into the view, a definition file saved meanwhile is read once the run
// has ended, the status bar and the tool pane follow the program, result mode shows the line it
// is at and redraws the view a person turned, the pitch can be chosen, and a long command's busy
// pump keeps what the person does until the command has ended.
#include "dialogs.h"
#include "frame_fixture.h"
#include "panel_record.h"

#include "defs/ctl.h"
#include "defs/nc_modal.h"
#include "defs/panel_cells.h"
#include "nc/nc_state.h"
#include "shell/run_window.h"
#include "defs/tool.h"
#include "gui/frame_post.h"
#include "gui/gui_cmd.h"
#include "gui/pane_tool.h"
#include "view/view_nav.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

// A key typed while the view has the keys.
void view_key(int code)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(g_main_frame->view);
    g_main_frame->view->GetEventHandler()->ProcessEvent(event);
}

// The pointer comes to rest on the middle of the view, which then takes the keys.
void pointer_over_view()
{
    const wxRect r = g_main_frame->view->GetScreenRect();
    wxUIActionSimulator().MouseMove(r.GetLeft() + r.GetWidth() / 2, r.GetTop() + r.GetHeight() / 2);
    gui_pump(100);
}

bool paused()
{
    return g_run_halted && g_run_paused.load() && !g_main_frame->run_timer.IsRunning() &&
           g_main_frame->blink_timer.IsRunning();
}

void save_screen(wxWindow* w, const char* name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    w->Refresh();
    w->Update();
    gui_pump(300);
    const fs::path file = gui_shots_dir("gui_frame_shots") / name;
    EXPECT_TRUE(gui_read_screen(w->GetScreenRect()).SaveFile(wxString::FromUTF8(file.string()),
                                                             wxBITMAP_TYPE_PNG));
}

const char SHORT_PROGRAM[] = "%\nO0003\nG90 G54 G17\nT1 M06\nG00 X5. Y5. Z10.\nM30\n%\n";

// Single block: the run halts before each block. G typed into the view shows GO and lets the
// blocks go one by one until the window sees the run's end.
TEST_F(FrameTest, PausedRunGoesOnWithGTypedIntoTheView)
{
    RecordedPanel panel;
    put("short.nc", SHORT_PROGRAM);
    start({}, true);
    g_main_frame->SetSize(1000, 700);
    define_stock();
    select_nc("short.nc");
    frame_command(ID_STOP_NONE + 3, 0);
    frame_command(ID_RUN_RESULT, 0);
    pointer_over_view();
    int resumed = 0;
    while (g_run_mode.load() > 0 && resumed < 10) {
        if (!gui_wait_for([] { return paused() || g_run_mode.load() == 0; }, 5000))
            break;
        if (g_run_mode.load() == 0)
            break;
        if (resumed == 0)
            save_screen(g_main_frame, "paused_pointer_over_view.png");
        const int go = drawn("cell 10 \tGO");
        view_key('G');
        EXPECT_EQ(drawn("cell 10 \tGO"), go + 1);
        EXPECT_FALSE(g_main_frame->blink_timer.IsRunning());
        EXPECT_TRUE(g_main_frame->run_timer.IsRunning() || g_run_mode.load() == 0);
        if (resumed++ == 0)
            save_screen(g_main_frame, "resumed_by_g.png");
    }
    ASSERT_TRUE(wait_run_end(10000));
    EXPECT_EQ(run_last_outcome().kind, RUN_END_FINISHED);
    EXPECT_GE(resumed, 3);
    EXPECT_EQ(status(3), "");
    frame_command(ID_STOP_NONE, 0);
}

// Esc typed into the view while the run waits at a block ends the run.
TEST_F(FrameTest, EscTypedIntoThePausedViewEndsTheRun)
{
    put("short.nc", SHORT_PROGRAM);
    start({}, true);
    define_stock();
    select_nc("short.nc");
    frame_command(ID_STOP_NONE + 3, 0);
    frame_command(ID_RUN_REAL, 0);
    ASSERT_TRUE(gui_wait_for(paused, 5000));
    pointer_over_view();
    view_key(WXK_ESCAPE);
    ASSERT_TRUE(wait_run_end(10000));
    EXPECT_EQ(run_last_outcome().kind, RUN_END_STOPPED);
    EXPECT_EQ(status(3), "");
    EXPECT_TRUE(enabled(ID_NC_SELECT));
    frame_command(ID_STOP_NONE, 0);
}

// A tool table saved while the program cuts is read once the run has ended, with its message;
// nothing of the tool pane reads one meanwhile.
TEST_F(FrameTest, DefinitionFileSavedDuringARunIsReadAfterIt)
{
    put("long.nc", zigzag(400));
    start({}, true);
    define_stock();
    select_nc("long.nc");
    frame_command(ID_TOOL_PANE, 0);
    ASSERT_NE(pane_tool_window(), nullptr);
    frame_command(ID_RUN_REAL, 0);
    gui_pump(200);
    ASSERT_GT(g_run_mode.load(), 0);
    put("atc.ttl", get("atc.ttl") + "MAGAZINE 11 FLAT 12, 30 \"flat 12\"\n");
    fs::last_write_time(dir_ / "atc.ttl", fs::last_write_time(dir_ / "atc.ttl") + std::chrono::seconds(2));
    wxActivateEvent activate(wxEVT_ACTIVATE, true);
    g_main_frame->GetEventHandler()->ProcessEvent(activate);
    g_main_frame->client->Refresh();
    gui_pump(100);
    EXPECT_EQ(g_tools[11].defined, 0u);
    EXPECT_TRUE(take_boxes().empty());
    // The pane's Change button opens no tool table while the run cuts.
    Dialogs dialogs;
    wxWindow* change = pane_tool_window()->FindWindow(1017);
    ASSERT_NE(change, nullptr);
    wxCommandEvent press(wxEVT_BUTTON, 1017);
    press.SetEventObject(change);
    change->GetEventHandler()->ProcessEvent(press);
    gui_pump(100);
    EXPECT_EQ(dialogs.seen, 0);
    frame_run_stop_request();
    ASSERT_TRUE(wait_run_end());
    gui_pump(100);
    const auto boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, "Because the TTL-file has been update, it reads.");
    EXPECT_EQ(g_tools[11].defined, 1u);
}

// Parts 5 and 6 of the status bar follow the work offset and the coordinate rotation the
// program sets while it cuts; the interpreter's report of a changed mode sets them and the check
// marks of the tool-centre control from its own thread.
TEST_F(FrameTest, StatusBarFollowsTheModesOfTheRun)
{
    put("modes.nc", zigzag(600, "G55\nG68 X0. Y0. R10.\n"));
    start({}, true);
    define_stock();
    select_nc("modes.nc");
    EXPECT_EQ(status(5), "Workpiece(G54)");
    EXPECT_EQ(status(6), "Normal");
    frame_command(ID_RUN_REAL, 0);
    ASSERT_TRUE(gui_wait_for(
        [] {
            return g_run_mode.load() > 0 && status(5) == "Workpiece(G55)" &&
                   status(6) == "Coordinate Rotation";
        },
        10000))
        << status(5) << " / " << status(6);
    frame_run_stop_request();
    ASSERT_TRUE(wait_run_end());
    EXPECT_EQ(status(6), "Normal");

    // The interpreter's hooks, called on its thread: the menu's marks with the status bar, and
    // the panel's positions.
    RecordedPanel panel;
    const std::string positions = "group " + std::to_string(PANE_POSITIONS_ALL);
    const int before = drawn(positions);
    g_tcp_mode = 1;
    std::thread interpreter([] {
        g_nc_menu_refresh();
        g_nc_panel_refresh();
    });
    interpreter.join();
    EXPECT_TRUE(gui_wait_for([&] { return drawn(positions) > before; }, 2000));
    g_tcp_mode = 0;
    ASSERT_TRUE(gui_wait_for([] { return status(6) == "TCL TYPE1"; }, 2000));
    EXPECT_TRUE(checked(ID_TCP_MODE1));
    EXPECT_FALSE(checked(ID_TCP_OFF));
    frame_follow_state();
    EXPECT_TRUE(checked(ID_TCP_OFF));
}

// In result mode the NC-line cell shows the line the worker is at, tick by tick; a view the
// person turns meanwhile is redrawn by the worker's next step with the stock as it now stands.
TEST_F(FrameTest, ResultModeShowsItsLineAndRedrawsATurnedView)
{
    RecordedPanel panel;
    put("long.nc", zigzag(3000));
    start({}, true);
    g_main_frame->SetSize(1000, 700);
    define_stock();
    select_nc("long.nc");
    frame_command(ID_RUN_RESULT, 0);
    ASSERT_TRUE(gui_wait_for([] { return lines_drawn() >= 4 || g_run_mode.load() == 0; }, 10000));
    ASSERT_GT(g_run_mode.load(), 0) << "the run ended before its lines were seen";
    EXPECT_GE(lines_drawn(), 4u);
    save_screen(g_main_frame, "result_mode_line.png");
    const std::string redrawn = "group " + std::to_string(PANE_POSITIONS_ALL);
    const int before = drawn(redrawn);
    pointer_over_view();
    view_key('D');
    EXPECT_TRUE(gui_wait_for([&] { return drawn(redrawn) > before || g_run_mode.load() == 0; }, 3000));
    EXPECT_GT(drawn(redrawn), before);
    frame_run_stop_request();
    ASSERT_TRUE(wait_run_end());
}

// The tool pane shows the tool the program changed to while the run is paused after the change.
TEST_F(FrameTest, ToolPaneFollowsAToolChangeOfTheRun)
{
    put("tools.nc", "%\nO0004\nG90 G54 G17\nT1 M06\nG00 X5. Y5. Z10.\nT3 M06\nG00 X20. Y20.\n"
                    "G00 X30.\nM30\n%\n");
    start({}, true);
    define_stock();
    select_nc("tools.nc");
    frame_command(ID_TOOL_PANE, 0);
    ASSERT_NE(pane_tool_window(), nullptr);
    frame_command(ID_STOP_NONE + 3, 0);
    frame_command(ID_RUN_RESULT, 0);
    auto title = [] { return std::string(pane_tool_window()->GetLabel().utf8_str().data()); };
    while (g_run_mode.load() > 0 && g_cur_tool_no != 3) {
        ASSERT_TRUE(gui_wait_for(paused, 5000));
        if (g_cur_tool_no != 3)
            frame_key_down('G', false, false);
    }
    ASSERT_TRUE(gui_wait_for(paused, 5000));
    EXPECT_TRUE(gui_wait_for([&] { return title().rfind("ball 6(", 0) == 0; }, 3000)) << title();
    pane_tool_window()->Raise();
    save_screen(pane_tool_window(), "tool_pane_after_change.png");
    frame_run_stop_request();
    ASSERT_TRUE(wait_run_end());
    frame_command(ID_STOP_NONE, 0);
}

// Options > Pitch stays usable during a run: with a work, its note; without one, the new pitch
// becomes the grid's when the run has ended (the worker cuts with the tool it selects again).
TEST_F(FrameTest, PitchChosenDuringARun)
{
    put("long.nc", zigzag(400));
    start({}, true);
    select_nc("long.nc");
    Dialogs dialogs;
    dialogs.action = [](wxDialog* d) {
        auto* edit = dynamic_cast<wxTextCtrl*>(d->FindWindow(140));
        ASSERT_NE(edit, nullptr);
        edit->SetValue("0.800");
        press_ok(d);
    };
    const double pitch = g_work_pitch;
    ASSERT_NE(pitch, 0.8);
    EXPECT_TRUE(enabled(ID_PITCH));
    frame_command(ID_RUN_REAL, 0);
    gui_pump(100);
    ASSERT_GT(g_run_mode.load(), 0);
    EXPECT_TRUE(enabled(ID_PITCH));
    EXPECT_EQ(frame_command(ID_PITCH, 0), CMD_DONE);
    EXPECT_EQ(dialogs.seen, 1);
    EXPECT_EQ(g_work_pitch, pitch);
    frame_run_stop_request();
    ASSERT_TRUE(wait_run_end());
    EXPECT_EQ(g_work_pitch, 0.8);

    define_stock();
    frame_command(ID_RUN_REAL, 0);
    gui_pump(100);
    ASSERT_GT(g_run_mode.load(), 0);
    dialogs.action = [](wxDialog* d) {
        static_cast<wxTextCtrl*>(d->FindWindow(140))->SetValue("0.250");
        press_ok(d);
    };
    EXPECT_EQ(frame_command(ID_PITCH, 0), CMD_DONE);
    const auto boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].message, "Work pitch is reflected, When redefining work.");
    frame_run_stop_request();
    ASSERT_TRUE(wait_run_end());
    EXPECT_EQ(get("velmor.log").find("refused"), std::string::npos);
}

// A long command pumps the window's events (repaints, sizes): a click on the panel meanwhile
// waits until the command has ended, and so does a command that a window's own event asks for
// during the pump (a file dropped, here a window shown): both are carried out afterwards.
std::atomic<int> s_stop_mode_inside{-1}, s_axes_inside{-1};

int pumping_command(int, intptr_t)
{
    const PanelCell& c = g_panel_cells[7];
    const wxPoint at = g_main_frame->client->ClientToScreen(wxPoint((c.left + c.right) / 2, (c.top + c.bottom) / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(at);
    mouse.MouseClick();
    auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(0, 0), wxSize(100, 100));
    bool asked = false;
    other->Bind(wxEVT_PAINT, [other, &asked](wxPaintEvent&) {
        wxPaintDC dc(other);
        if (!asked) {
            asked = true;
            frame_command(ID_AXES, 0);
        }
    });
    other->Show();
    // The pump hands events on at most every 3 seconds: one pass at least falls in this time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3200);
    while (std::chrono::steady_clock::now() < until) {
        ui_busy_pump();
        wxMilliSleep(20);
    }
    EXPECT_TRUE(asked);
    s_stop_mode_inside = g_stop_mode;
    s_axes_inside = g_settings.basic_axis;
    other->Destroy();
    return GUI_CMD_DONE;
}

const int s_pumping = gui_cmd_register(999991, pumping_command);

TEST_F(FrameTest, BusyPumpHoldsWhatComesUntilTheLongCommandEnds)
{
    (void)s_pumping;
    start();
    frame_command(ID_STOP_NONE, 0);
    const int axes = g_settings.basic_axis;
    frame_command(999991, 0);
    EXPECT_EQ(s_stop_mode_inside.load(), 0);
    EXPECT_EQ(s_axes_inside.load(), axes);
    EXPECT_TRUE(gui_wait_for([] { return g_stop_mode == 3 && checked(ID_STOP_NONE + 3); }, 3000));
    EXPECT_TRUE(gui_wait_for([axes] { return g_settings.basic_axis != axes; }, 3000));
    frame_command(ID_STOP_NONE, 0);
}

}  // namespace
