// What the window shows and plays after a person's command: a new program leaves nothing of the
// old one on the screen (and a cancelled choice leaves everything), the stop-mode cells follow
// the menu and the panel, a dropped colour file colours the work, cancelled commands play
// nothing and finished ones tell their steps with their sounds; the path keys, the right button
// on the window, the keys while the zoom box or a drag owns them, and the window's processor.
#include "frame_fixture.h"
#include "panel_record.h"

#include "defs/ctl.h"
#include "defs/plugin_flags.h"
#include "defs/shell_state.h"
#include "defs/tool.h"
#include "ext/script_state.h"
#include "gui/pane_cmd_menu.h"
#include "gui/view_window.h"
#include "script/script.h"
#include "view/view_input.h"
#include "view/view_nav.h"
#include "view/view_scene.h"

#include <wx/modalhook.h>
#include <wx/uiaction.h>

#include <sched.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Runs a command script on a thread of its own, as a dropped script runs, and waits for it.
void run_script(const std::string& name)
{
    std::snprintf(g_script_path, SCRIPT_PATH_SIZE, "%s", name.c_str());
    g_script_running = 1;
    std::thread script([] { script_run(); });
    ASSERT_TRUE(gui_wait_for([] { return g_script_running.load() == 0; }, 10000));
    script.join();
    gui_pump(100);
}

// The file dialogs of the menus answered with Cancel while it lives.
struct CancelledFileDialogs {
    int (*kept)(int, char*) = g_gui_open_file;
    CancelledFileDialogs()
    {
        g_gui_open_file = [](int, char*) { return 0; };
    }
    ~CancelledFileDialogs() { g_gui_open_file = kept; }
};

// Every modal dialog other than a message box is cancelled once its modal loop runs.
class CancelDialogs : public wxModalDialogHook {
public:
    CancelDialogs() { Register(); }
    ~CancelDialogs() override { Unregister(); }

protected:
    int Enter(wxDialog* d) override
    {
        if (!dynamic_cast<wxGenericMessageDialog*>(d))
            cancel(d);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    static void cancel(wxDialog* d)
    {
        if (d->IsModal())
            d->EndModal(wxID_CANCEL);
        else
            d->CallAfter([d] { cancel(d); });
    }
};

// Pixels of the view as it is drawn now: all those not of the (black) background, and those
// near a colour.
struct ViewPixels {
    int lit = 0;
    int near = 0;
};

ViewPixels view_pixels(int r, int g, int b)
{
    gui_view_redraw();
    std::vector<uint8_t> rgb(size_t(g_readback_size.image_size), 0);
    EXPECT_TRUE(gl_read_pixels(VIEW_READ_RGB, rgb.data()));
    ViewPixels out;
    for (int y = 0; y < g_readback_size.height; ++y)
        for (int x = 0; x < g_readback_size.width; ++x) {
            const uint8_t* c = &rgb[size_t(y) * size_t(g_readback_size.stride) + size_t(x) * 3];
            out.lit += c[0] + c[1] + c[2] > 30;
            out.near += std::abs(c[0] - r) + std::abs(c[1] - g) + std::abs(c[2] - b) < 90;
        }
    return out;
}

void view_event(wxEventType type, bool left)
{
    const wxSize s = g_main_frame->view->GetClientSize();
    wxMouseEvent e(type);
    e.m_x = s.x / 2;
    e.m_y = s.y / 2;
    e.m_leftDown = left;
    e.SetEventObject(g_main_frame->view);
    g_main_frame->view->GetEventHandler()->ProcessEvent(e);
}

void view_key(int code)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(g_main_frame->view);
    g_main_frame->view->GetEventHandler()->ProcessEvent(event);
}

// The settings with sounds on.
std::string sound_on(std::string ini)
{
    ini.replace(ini.find("SOUND=OFF"), 9, "SOUND=ON");
    return ini;
}

// A program selected after another: its path is not the old one's, and the tool the old one's
// data defined gives way to the tool table's.
TEST_F(FrameTest, ANewProgramLeavesNothingOfTheOldOneOnTheScreen)
{
    fs::copy_file(dir_ / "part.nc", dir_ / "a.nc");
    fs::copy_file(dir_ / "part.nc", dir_ / "b.nc");
    put("first.mac", "SELECT_NCDATA a.nc\nKEY F6\n");
    put("second.mac", "SELECT_NCDATA b.nc\n");
    start({}, true);
    run_script("first.mac");
    ASSERT_TRUE(gui_wait_for([] { return g_path_display == 1; }, 2000));
    EXPECT_TRUE(checked(ID_PATH));
    // The first program's data had defined tool 0 (as a reader plug-in defines its tools).
    g_plugin_tool_flag = 1;
    run_script("second.mac");
    EXPECT_EQ(caption(), "OGUMA VMC - b.nc(atc,hanuc,oguma)Check-YOON");
    EXPECT_EQ(g_path_display, 0);
    EXPECT_FALSE(checked(ID_PATH));
    EXPECT_EQ(g_plugin_tool_flag, 0);
    EXPECT_EQ(g_ttl_state, 1);
}

// A program choice that is cancelled leaves the program and its path as they were.
TEST_F(FrameTest, ACancelledProgramChoiceLeavesThePath)
{
    start({}, true);
    select_nc("part.nc");
    key(WXK_F6);
    ASSERT_EQ(g_path_display, 1);
    const std::string before = g_nc_path;
    CancelledFileDialogs cancelled;
    EXPECT_EQ(frame_command(ID_NC_SELECT, 0), CMD_FAILED);
    EXPECT_EQ(std::string(g_nc_path), before);
    EXPECT_EQ(g_path_display, 1);
    EXPECT_TRUE(checked(ID_PATH));
}

// The stop-mode cells are drawn again when the menu or the panel changes the mode.
TEST_F(FrameTest, StopModeCellsFollowTheMenuAndThePanel)
{
    RecordedPanel panel;
    start();
    const std::string cells = "group " + std::to_string(PANE_STOP_MODE);
    const int before = drawn(cells);
    frame_command(ID_STOP_NONE + 2, 0);
    gui_pump(50);
    EXPECT_EQ(drawn(cells), before + 1);
    EXPECT_TRUE(checked(ID_STOP_NONE + 2));
    // The panel's single-block cell.
    click_cell(7);
    ASSERT_TRUE(gui_wait_for([] { return g_stop_mode == 3; }, 2000));
    gui_pump(50);
    EXPECT_EQ(drawn(cells), before + 2);
    EXPECT_TRUE(checked(ID_STOP_NONE + 3));
    frame_command(ID_STOP_NONE, 0);
}

// A colour file dropped on the window colours the work it shows.
TEST_F(FrameTest, DroppedColourFileColoursTheWork)
{
    put("green.ctc", "WORK COLOR (0,255,0)\n");
    start();
    define_stock();
    gui_pump(100);
    const int before = view_pixels(0, 255, 0).near;
    frame_drop_files({(dir_ / "green.ctc").string()});
    gui_pump(100);
    EXPECT_GT(view_pixels(0, 255, 0).near, before + 2000) << before;
}

// A command whose dialog is cancelled plays no sound.
TEST_F(FrameTest, CancelledCommandsPlayNothing)
{
    put("velmor.ini", sound_on(get("velmor.ini")));
    start();
    define_stock();
    const int toolchg = frame_sound_requests("toolchg.wav");
    const int workset = frame_sound_requests("workset.wav");
    {
        CancelledFileDialogs cancelled;
        EXPECT_EQ(frame_command(ID_LOAD_TTL, 0), CMD_FAILED);
    }
    {
        CancelDialogs cancel;
        EXPECT_EQ(frame_command(ID_WORK_MOVE, 0), CMD_FAILED);
        EXPECT_EQ(frame_command(ID_WORK_TWO_POINTS, 0), CMD_FAILED);
    }
    EXPECT_EQ(frame_sound_requests("toolchg.wav"), toolchg);
    EXPECT_EQ(frame_sound_requests("workset.wav"), workset);
}

// A stock read from a file tells its steps in the status bar and is confirmed once; painting and
// stripping play their own sounds.
TEST_F(FrameTest, WorkCommandsTellTheirStepsAndPlayTheirSounds)
{
    put("velmor.ini", sound_on(get("velmor.ini")));
    start({}, true);
    define_stock();
    ASSERT_EQ(cmd_work_save_as("stock.zev", 1), CMD_DONE);
    const int workset = frame_sound_requests("workset.wav");
    frame_drop_files({(dir_ / "stock.zev").string()});
    EXPECT_EQ(status(0), "Ready");
    EXPECT_EQ(frame_sound_requests("workset.wav"), workset + 1);
    struct Case {
        int id;
        std::vector<const char*> sounds;
    };
    for (const Case& c : {Case{ID_WORK_PAINT, {"hake.wav", "kanoku.wav"}},
                          Case{ID_WORK_PEEL, {"hera1.wav", "hera2.wav", "heraoku.wav"}}}) {
        std::vector<int> before;
        for (const char* s : c.sounds)
            before.push_back(frame_sound_requests(s));
        EXPECT_EQ(frame_command(c.id, 0), CMD_DONE);
        for (size_t k = 0; k < c.sounds.size(); k++)
            EXPECT_EQ(frame_sound_requests(c.sounds[k]), before[k] + 1) << c.sounds[k];
    }
    EXPECT_EQ(frame_sound_requests("workset.wav"), workset + 1);
}

// F6 shows the path, and with Shift held shows it without its rapid moves.
TEST_F(FrameTest, ShiftWithF6LeavesTheRapidsOut)
{
    start();
    select_nc("part.nc");
    const int none = view_pixels(0, 0, 0).lit;
    key(WXK_F6);
    const int all = view_pixels(0, 0, 0).lit;
    // The program's G54 redraws the panel inside the path run, which draws within the view's
    // frame: the path is drawn all the same.
    EXPECT_GT(all, none + 100) << none;
    key(WXK_F6);
    wxUIActionSimulator keys;
    keys.KeyDown(WXK_SHIFT);
    gui_pump(50);
    key(WXK_F6, true);
    keys.KeyUp(WXK_SHIFT);
    gui_pump(50);
    const int without_rapids = view_pixels(0, 0, 0).lit;
    EXPECT_EQ(g_path_display, 1);
    EXPECT_LT(without_rapids, all - 100) << all;
}

// During a run F6 and F7 show or hide a path drawn from the program as it stands, and draw
// nothing anew.
TEST_F(FrameTest, PathKeysDuringARunOnlyShowOrHide)
{
    std::string nc = "%\nO0002\nG90 G54 G17\nT1 M06\nS3000 M03\nG00 X5. Y5. Z10.\nG01 Z-1. F2000\n";
    for (int i = 0; i < 400; i++)
        nc += i % 2 ? "X5. Y40.\n" : "X95. Y40.\n";
    put("long.nc", nc + "G00 Z10.\nM30\n%\n");
    start();
    define_stock();
    select_nc("long.nc");
    key(WXK_F6);
    gui_view_redraw();
    frame_command(ID_RUN_REAL, 0);
    gui_pump(100);
    ASSERT_GT(g_run_mode.load(), 0);
    key(WXK_F6);
    EXPECT_EQ(g_path_display, 0);
    EXPECT_FALSE(checked(ID_PATH));
    key(WXK_F6);
    EXPECT_EQ(g_path_display, 1);
    EXPECT_TRUE(checked(ID_PATH));
    // The program saved again: its old path is not shown or hidden any more.
    fs::last_write_time(dir_ / "long.nc", fs::last_write_time(dir_ / "long.nc") + std::chrono::seconds(2));
    key(WXK_F6);
    EXPECT_EQ(g_path_display, 1);
    // F7's path was never drawn.
    key(WXK_F7);
    EXPECT_EQ(g_path_display_norot, 0);
    frame_run_stop_request();
    ASSERT_TRUE(wait_run_end());
}

// The right button on the main window turns a piece selection between the piece that goes and
// the piece that stays.
TEST_F(FrameTest, RightButtonOnTheWindowTurnsThePieceSelection)
{
    start();
    define_stock();
    frame_command(248, 0);
    view_event(wxEVT_LEFT_DOWN, true);
    ASSERT_EQ(g_piece_select, 1);
    for (int want : {2, 1}) {
        wxMouseEvent right(wxEVT_RIGHT_DOWN);
        right.m_x = 20;
        right.m_y = 300;
        right.SetEventObject(g_main_frame->client);
        g_main_frame->client->GetEventHandler()->ProcessEvent(right);
        EXPECT_EQ(g_piece_select, want);
    }
    view_event(wxEVT_LEFT_UP, false);
    EXPECT_EQ(g_piece_select, 0);
    frame_command(257, 0);
}

// The keys of the main window wait while the zoom box or a drag of the view owns them.
TEST_F(FrameTest, KeysWaitForTheZoomBoxAndADrag)
{
    start();
    select_nc("part.nc");
    view_key('Z');
    ASSERT_EQ(g_view_zoom_box, 1);
    key(WXK_F6);
    EXPECT_EQ(g_path_display, 0);
    g_view_zoom_box = 0;
    view_event(wxEVT_LEFT_DOWN, true);
    ASSERT_EQ(g_view_dragging, 1);
    key(WXK_F6);
    EXPECT_EQ(g_path_display, 0);
    view_event(wxEVT_LEFT_UP, false);
    key(WXK_F6);
    EXPECT_EQ(g_path_display, 1);
}

// -G n keeps the window's thread on processor n; without it the thread is left alone.
TEST_F(FrameTest, CommandLineProcessorKeepsTheWindowThread)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2 || !CPU_ISSET(1, &all))
        GTEST_SKIP() << "one processor";
    start();
    EXPECT_EQ(g_ideal_processor, -1);
    cpu_set_t now;
    sched_getaffinity(0, sizeof now, &now);
    EXPECT_EQ(CPU_COUNT(&now), CPU_COUNT(&all));
    close_window();
    start({"-G", "1"});
    sched_getaffinity(0, sizeof now, &now);
    EXPECT_EQ(CPU_COUNT(&now), 1);
    EXPECT_TRUE(CPU_ISSET(1, &now));
    sched_setaffinity(0, sizeof all, &all);
}

}  // namespace

// Perspective switched by the view's @ key and by the command menu's button moves the tick of
// Display > Perspective(@) with the status bar's mark, as the menu item itself does.
TEST_F(FrameTest, PerspectiveKeyAndButtonMoveTheMenuTick)
{
    start({}, true);
    frame_command(ID_COMMAND_MENU, 0);
    gui_pump(100);
    wxWindow* pad = cmd_menu_window();
    ASSERT_NE(pad, nullptr);
    const struct {
        const char* what;
        std::function<void()> act;
    } roads[] = {
        {"the @ key", [] { frame_send_key_to_view('@'); }},
        {"the Pers(@) button",
         [pad] {
             wxCommandEvent press(wxEVT_BUTTON, 186);
             press.SetEventObject(pad->FindWindow(186));
             pad->FindWindow(186)->GetEventHandler()->ProcessEvent(press);
         }},
        {"the menu item", [] { frame_command(ID_PERSPECTIVE, 0); }},
    };
    for (const auto& road : roads) {
        const int before = g_view_perspective;
        road.act();
        gui_pump(100);
        EXPECT_NE(g_view_perspective, before) << road.what;
        EXPECT_EQ(checked(ID_PERSPECTIVE), g_view_perspective != 0) << road.what;
        EXPECT_NE(status(8).find(g_view_perspective ? "\xe2\x97\x8e" : "\xe2\x97\x8b"), std::string::npos)
            << road.what << ": " << status(8);
    }
    shoot("perspective_tick_en.png", g_main_frame->GetScreenRect());
}
