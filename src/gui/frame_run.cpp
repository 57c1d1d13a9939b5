// The window's side of a run: the run commands, the run timer (101) that answers the worker's
// redraw requests and notices its pause and its end, the STOP blink (timer 5), continue, stop
// and stop at the next block, and what the window shows, closes and opens when a run ends.
// Everything here runs on the GUI thread; the worker only raises its flags (sim/run_control.h).
#include "gui/frame.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "gui/gui_panel.h"

#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/nc_modal.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/editor.h"
#include "ext/plugin_state.h"
#include "ext/script_state.h"
#include "gui/frame_post.h"
#include "gui/view_window.h"
#include "kin/kin_chain.h"
#include "nc/nc_block.h"
#include "nc/nc_routines.h"
#include "nc/nc_state.h"
#include "plat/proc.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/pane_hooks.h"
#include "shell/run_window.h"
#include "shell/status_text.h"
#include "sim/prog.h"
#include "sim/run_control.h"
#include "sim/video.h"
#include "work/work.h"
#include "work/work_enable.h"

#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The positions a stopped run leaves, with the work-offset table of its start.
struct SavedPositions {
    double prog[5], mach[5], work_offset[5], tool_tip[3], tool_axis[3];
    double offsets[CTL_WORK_OFFSETS][5];
    int offset_index;
};
SavedPositions s_saved;

int s_period = 5;
std::vector<void (*)()> s_after_run;   // asked for during the run, done at its end
std::atomic<int> s_end_busy{0};   // a run's end is being handled (scripts wait for it too)
int s_exit_code = 0;
bool s_in_tick = false;
bool s_in_blink = false;

wxMenuBar* menu()
{
    return g_main_frame ? g_main_frame->GetMenuBar() : nullptr;
}

int wanted_period()
{
    return g_run_mode.load() == 3 && !g_move_shown_real.load() ? 100 : 5;
}

void start_run_timer(int period)
{
    if (!g_main_frame)
        return;
    s_period = period;
    g_main_frame->run_timer.Start(period);
}

void stop_timers()
{
    if (!g_main_frame)
        return;
    g_main_frame->run_timer.Stop();
    g_main_frame->blink_timer.Stop();
}

bool work_exists()
{
    return g_work_defined && g_works[g_cur_work].nx > 0;
}

// The modes the program set (parts 5 and 6 of the status bar, the check marks of the
// tool-centre control).
void show_run_modes(const std::string& work_coords, const std::string& machining, int tcp_mode)
{
    frame_status_text(5, work_coords.c_str());
    frame_status_text(6, machining.c_str());
    if (wxMenuBar* m = menu())
        menu_check_tcp(m, tcp_mode);
}

// The redraw the worker waits for: the positions, the view (with the video frame), and the
// modes its blocks set.
void answer_redraw()
{
    gui_panel_draw_group(PANE_POSITIONS_ALL);
    gui_view_redraw();
    show_run_modes(ui_status_work_coords(), ui_status_machining_mode(), g_tcp_mode);
}

// The stop key of the settings, held while the main window is the active one.
bool stop_key_held()
{
    wxKeyCode key = WXK_CONTROL;
    if (g_settings.stop_key == 32)
        key = WXK_SPACE;
    else if (g_settings.stop_key == 19)
        key = WXK_PAUSE;
    return g_main_frame && g_main_frame->IsActive() && wxGetKeyState(key);
}

void draw_run_cells()
{
    gui_panel_draw_group(PANE_NC_LINE);
    gui_panel_draw_group(PANE_AXIS_VALUES);
    gui_panel_draw_group(PANE_POSITIONS_ALL);
    gui_panel_draw_group(PANE_STOP_MODE);
}

void close_video()
{
    if (avi_recording() && !g_batch_quiet)
        avi_close();
}

// What both ends share after the run's own end logic (shell/run_window.h) has run, and then
// what waited for the end.
void finish_end()
{
    close_video();
    if (wxMenuBar* m = menu())
        menu_enable_after_run(m);
    s_end_busy = 0;
    frame_follow_state();
    ui_update_status_bar();
    ui_update_caption();
    std::vector<void (*)()> waiting;
    waiting.swap(s_after_run);
    for (void (*fn)() : waiting)
        fn();
}

// The end after a stop request: the run went back to its start, the stop is shown.
void end_after_stop()
{
    if (g_auto_batch_end)
        s_exit_code = -1;
    wxSetCursor(*wxSTANDARD_CURSOR);
    gui_view_stop_motion();
    stop_timers();
    nc_reset();
    kin_to_machine();
    ui_stop_sound();
    gui_view_redraw();
    gui_panel_draw_cell(11, "\tESC", PANE_FLAT);
    if (g_editor_follow)
        editor_step_line(g_editor_kind, g_line_no);
    g_run_halted = 0;
    ui_update_status_bar();
    if (!g_no_window_updates.load())
        draw_run_cells();
    g_run_block_stop_req = 0;
    finish_end();
}

void end_after_finish()
{
    if (!g_no_window_updates.load())
        ui_refresh(UI_TOOL_PANE);
    gui_panel_draw_group(PANE_STOP_MODE);
    finish_end();
}

// The worker has returned: its end logic, with the window's steps around it.
void run_ended(bool worker_seen_ending)
{
    s_end_busy = 1;
    stop_timers();
    if (worker_seen_ending) {
        if (g_run_stop_req.load()) {
            std::memcpy(s_saved.prog, g_prog_pos, sizeof s_saved.prog);
            std::memcpy(s_saved.mach, g_mach_pos, sizeof s_saved.mach);
            std::memcpy(s_saved.work_offset, g_work_offset, sizeof s_saved.work_offset);
            std::memcpy(s_saved.tool_tip, g_tool_tip, sizeof s_saved.tool_tip);
            std::memcpy(s_saved.tool_axis, g_tool_axis, sizeof s_saved.tool_axis);
        } else if (!g_no_window_updates.load()) {
            draw_run_cells();
            gui_view_redraw();
        }
        nc_close_levels();
        // The program's special modes end with its run.
        g_gcode_special = 0;
        g_tilt_plane_on = 0;
        g_polar_state = g_cyl_state = g_rot_state = 0;
        g_pos_input_mode = 0;
        run_tick();
    }
    const RunOutcome out = run_last_outcome();
    if (out.kind == RUN_END_STOPPED) {
        g_run_was_stopped = 1;
        end_after_stop();
    } else {
        end_after_finish();
    }
}

// The pause: the held block shown, STOP flat, the blink started.
void show_pause()
{
    g_run_pause_state = 1;
    gui_panel_draw_group(PANE_NC_LINE);
    gui_panel_draw_cell(10, "\tSTOP", PANE_FLAT);
    gui_view_redraw();
    g_run_stop_blink = 0;
    if (g_main_frame)
        g_main_frame->blink_timer.Start(500);
    ui_update_status_bar();
}

// "GO": the view's motion and the blink stop, GO is shown a moment, then STOP and ESC again.
void status_go()
{
    wxSetCursor(*wxSTANDARD_CURSOR);
    gui_view_stop_motion();
    stop_timers();
    gui_panel_draw_cell(10, "\tGO", PANE_FLAT);
    if (g_main_frame && g_main_frame->client)
        g_main_frame->client->Update();
    wxMilliSleep(100);
    gui_panel_draw_cell(10, "\tSTOP", PANE_RAISED);
    gui_panel_draw_cell(11, "\tESC", PANE_RAISED);
    g_run_paused = 0;
    g_run_stop_blink = 0;
    frame_status_text(3, "", true);
    frame_status_text(4, "", true);
}

// Run commands 32774, 32775, 32776: a run active only changes its mode.
int run_command_window(int id, intptr_t arg)
{
    if (g_run_mode.load() > 0 || frame_run_busy()) {
        cmd_dispatch(id, arg);
        ui_update_caption();
        return 1;
    }
    if (work_exists() && g_work_ignore == 0 && g_undo_count > 1)
        frame_status_text(0, lang_text("Backup(C-Key=UNDO)", "バックアップ中(C-Key=UNDO)"));
    gui_panel_draw_cell(10, "\tSTOP", PANE_RAISED);
    gui_panel_draw_cell(11, "\tESC", PANE_RAISED);
    if (wxMenuBar* m = menu())
        menu_disable_during_run(m);
    if (g_avi_settings > 0 && !g_batch_quiet)
        avi_open();
    if (cmd_dispatch(id, arg) != CMD_DONE || g_run_mode.load() == 0) {
        close_video();
        if (wxMenuBar* m = menu())
            menu_enable_after_run(m);
        return 1;
    }
    ui_update_caption();
    gui_view_redraw();
    start_run_timer(g_run_mode.load() == 3 ? 100 : 5);
    return 1;
}

const int s_registered = gui_cmd_register(ID_RUN_REAL, run_command_window) +
                         gui_cmd_register(ID_RUN_SKIP, run_command_window) +
                         gui_cmd_register(ID_RUN_RESULT, run_command_window);

}  // namespace

void frame_run_timer_tick()
{
    (void)s_registered;
    if (s_in_tick || !g_main_frame || !g_main_frame->run_timer.IsRunning())
        return;
    s_in_tick = true;
    const int period = wanted_period();
    if (period != s_period)
        start_run_timer(period);
    if (g_subprog_depth > 0)
        prog_update_inner(0);
    // Result mode redraws the view only at halts: the line the worker is at is shown each tick.
    if (g_run_mode.load() == 3 && !g_move_shown_real.load() && !g_no_window_updates.load()) {
        g_panel_nc_state = 2;
        gui_panel_draw_group(PANE_NC_LINE);
    }
    if (!g_sim_running.load(std::memory_order_acquire)) {
        run_ended(true);
    } else {
        const bool redraw = g_sim_redraw_req.load(std::memory_order_acquire) != 0;
        if (!redraw && g_run_paused.load()) {
            g_main_frame->run_timer.Stop();
            if (!g_main_frame->blink_timer.IsRunning())
                show_pause();
        } else {
            if (!redraw && !g_no_window_updates.load() && stop_key_held())
                frame_run_block_stop();
            if (run_tick() == 0)
                run_ended(false);
        }
    }
    s_in_tick = false;
}

void frame_blink_timer_tick()
{
    if (s_in_blink || !g_main_frame)
        return;
    s_in_blink = true;
    g_main_frame->Raise();
    g_run_stop_blink = g_run_stop_blink.load() ? 0 : 1;
    gui_panel_draw_group(PANE_STOP_MODE);
    ui_update_status_bar();
    s_in_blink = false;
}

void ui_run_resume()
{
    if (!g_run_halted && !g_run_paused.load())
        return;
    status_go();
    run_resume();
    // A line picked while the run was held gives the NC-line cell back to the run's line.
    if (g_panel_nc_state.load() != 2) {
        g_panel_nc_state = 2;
        gui_panel_draw_group(PANE_NC_LINE);
    }
    start_run_timer(g_run_mode.load() == 3 ? 100 : 5);
}

void frame_run_stop_request()
{
    if (g_run_mode.load() == 0)
        return;
    run_request_stop();
    if (g_main_frame && !g_main_frame->run_timer.IsRunning()) {
        g_main_frame->blink_timer.Stop();
        start_run_timer(g_run_mode.load() == 3 ? 100 : 5);
    }
}

void frame_run_block_stop()
{
    if (g_run_mode.load() > 0)
        g_run_block_stop_req = 1;
}

bool frame_run_busy()
{
    return s_end_busy.load() != 0;
}

void frame_after_run(void (*fn)())
{
    if (g_run_mode.load() == 0 && !frame_run_busy()) {
        fn();
        return;
    }
    if (std::find(s_after_run.begin(), s_after_run.end(), fn) == s_after_run.end())
        s_after_run.push_back(fn);
}

void gui_frame_after_run(void (*fn)())
{
    frame_after_run(fn);
}

void frame_run_modes_changed()
{
    const std::string work_coords = ui_status_work_coords();
    const std::string machining = ui_status_machining_mode();
    const int tcp_mode = g_tcp_mode;
    gui_post([work_coords, machining, tcp_mode] {
        if (g_main_frame)
            show_run_modes(work_coords, machining, tcp_mode);
    });
}

void frame_run_positions_changed()
{
    gui_panel_draw_group(PANE_POSITIONS_ALL);
}

int frame_exit_code()
{
    return s_exit_code;
}

void frame_run_attach()
{
    g_run_redraw_hook = answer_redraw;
    s_exit_code = 0;
    s_end_busy = 0;
}

void gui_frame_swap_saved_positions()
{
    for (int i = 0; i < 5; ++i) {
        std::swap(g_prog_pos[i], s_saved.prog[i]);
        std::swap(g_mach_pos[i], s_saved.mach[i]);
        std::swap(g_work_offset[i], s_saved.work_offset[i]);
    }
    for (int i = 0; i < 3; ++i) {
        std::swap(g_tool_tip[i], s_saved.tool_tip[i]);
        std::swap(g_tool_axis[i], s_saved.tool_axis[i]);
    }
}

void frame_run_keep_start_positions()
{
    std::memcpy(s_saved.prog, g_prog_pos, sizeof s_saved.prog);
    std::memcpy(s_saved.mach, g_mach_pos, sizeof s_saved.mach);
    std::memcpy(s_saved.work_offset, g_work_offset, sizeof s_saved.work_offset);
    std::memcpy(s_saved.tool_tip, g_tool_tip, sizeof s_saved.tool_tip);
    std::memcpy(s_saved.tool_axis, g_tool_axis, sizeof s_saved.tool_axis);
    std::memcpy(s_saved.offsets, g_work_offsets, sizeof s_saved.offsets);
    s_saved.offset_index = g_work_offset_index;
}
