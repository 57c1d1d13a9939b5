#include "shell/run_window.h"

#include "shell/job.h"
#include "shell/pane_hooks.h"
#include "shell/run_wait.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/nc_modal.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "kin/kin_chain.h"
#include "nc/nc_comp.h"
#include "nc/nc_routines.h"
#include "nc/nc_state.h"
#include "sim/alarm.h"
#include "plat/enc.h"
#include "plat/proc.h"
#include "plat/ui.h"
#include "sim/prog.h"
#include "sim/rep_files.h"
#include "sim/sim_move.h"
#include "sim/sim_tool.h"
#include "sim/sim_worker.h"
#include "view/work_gl.h"
#include "work/alarm_flags.h"
#include "work/undo.h"
#include "work/work.h"

void (*g_run_open_result)(const char* path) = nullptr;
void (*g_run_redraw_hook)() = nullptr;

namespace {

std::thread s_worker;
// Read by the threads that wait for a run (scripts) while the window's thread ends it.
std::mutex s_outcome_lock;
RunOutcome s_outcome = {RUN_END_NONE, 0};

void keep_outcome(RunOutcome out)
{
    std::lock_guard<std::mutex> guard(s_outcome_lock);
    s_outcome = out;
}

// Positions go back to where the run started, with the work offsets of the start; the panel
// shows them where the view draws the tool.
void restore_start_positions()
{
    for (int i = 0; i < 5; i++) {
        g_prog_pos[i] = g_run_start_pos[i];
        g_work_offset[i] = g_run_start_work_offset[i];
    }
    std::memcpy(g_work_offsets, g_run_start_offsets, sizeof g_work_offsets);
    g_work_offset_index = g_run_start_offset_index;
    kin_to_machine();
    ui_panel_draw_group(PANE_POSITIONS_ALL);
    ui_refresh(UI_VIEW);
}


// What every end does: the tool-length line, the report files closed (and shown when they got
// lines), the run mode back to idle.
void close_run_files()
{
    rep_put_tool_length_info();
    std::string report = g_report_path;
    const int closed = sim_close_measure_report();
    if (closed == MEASURE_REPORT_FAILED)
        g_job_failed++;
    else if (closed == MEASURE_REPORT_WRITTEN && !g_alarm_log_only)
        run_open_result(report.c_str());
    g_run_mode = 0;
    // The profile of a measuring run was split for the measurement; back to the plain one.
    if (g_check_switches.arbor_check_mode == 1)
        tool_profile_build();
    run_open_result(rep_close_limit_log().c_str());
    run_open_result(rep_close_warning_file().c_str());
    const bool offset_list_written = nc_show_alarm_file();
    bool interf2 = g_interf2_wanted != 0;
    if (nc_show_interference_file())
        run_open_result(interf2 ? "interference2.txt" : "interference.txt");
    // The run went on without them, but the job did not give all it was asked for.
    if (!offset_list_written || rep_unwritten_reports() > 0)
        g_job_failed++;
}

void run_finish()
{
    g_tcp_mode = g_tcp_mode_initial;
    RunOutcome out = {RUN_END_FINISHED, 0};
    if (g_sim_worker_end == SIM_WORKER_NO_INPUT) {
        out.kind = RUN_END_NOT_STARTED;
    } else if (g_run_stop_req) {
        out.kind = RUN_END_STOPPED;
        restore_start_positions();
    } else {
        if (!g_in_data)
            g_nc_end = 3;
        bool alarm = g_sim_move_state == 4 || g_nc_end > 0 || g_stroke_axis >= 0 || g_cut_too_heavy_latch;
        if (alarm) {
            out.kind = RUN_END_ALARM;
            out.alarm_code = alarm_pick_code(g_cut_too_heavy_latch);
            // An error of the NC data met no material: the tool pane marks nothing for it.
            if (out.alarm_code > 100)
                sim_record_forget_marks();
            alarm_show(g_alarm_log_only, g_nc_path, out.alarm_code);
            restore_start_positions();
        } else if (g_sim_moves == 0) {
            // A run that ends at once without a word would pass for a program that cut cleanly.
            const std::string said = std::string(g_nc_path) +
                                     lang_text(" - The NC data has no moves: nothing was cut.",
                                               " - NCデータに移動がないので何も削っていません");
            log_data_message(said.c_str());
        }
    }
    // Whoever waits for the run takes its end for the outcome once the mode is idle.
    keep_outcome(out);
    close_run_files();
    prog_update(1);
    prog_end();
    g_run_stop_req = 0;
    g_run_paused = 0;
    g_run_stop_blink = 0;
    g_run_pause_state = 0;
}

}  // namespace

int run_command(int mode)
{
    int old = g_run_mode;
    g_run_mode = mode;
    if (old > 0)
        return 0;
    g_panel_nc_state = 2;
    if (g_auto_cut_mode > 4) {
        log_open();
        log_write_line(g_nc_path);
        g_alarm_log_only = 1;
    } else {
        g_alarm_log_only = 0;
    }
    g_auto_cut_mode = 0;
    g_run_block_stop_req = 0;
    // A stop request is not cleared here: one that came before the run (while a stock was read)
    // must not be lost. Each end clears it once it has been answered.
    g_run_paused = 0;
    g_run_end_req = 0;
    g_sim_redraw_req = 0;
    if (g_work_defined && g_undo_count > 1 && work_undo_push(&g_works[g_cur_work]) == 1)
        view_work_pushed(g_cur_work);
    rep_reset_run();
    if (g_check_switches.arbor_check_mode == 1)
        tool_profile_build();
    prog_begin_for_nc(g_nc_path, "Cut", enc_sjis("切削"));
    // The run goes on without the report, but the job did not give all it was asked for.
    if (!sim_open_measure_report())
        g_job_failed++;
    if (s_worker.joinable())
        s_worker.join();
    g_sim_running = 1;
    keep_outcome(RunOutcome{RUN_END_NONE, 0});
    // Below the window's priority, so that the window answers while the worker cuts.
    s_worker = std::thread([] {
        proc_lower_thread_priority();
        sim_thread();
    });
    return 1;
}

int run_tick()
{
    if (!s_worker.joinable())
        return 0;
    if (g_sim_running.load(std::memory_order_acquire)) {
        prog_update(0);
        // Recorded findings halt the run before the next block unless alarms go to the log. The
        // worker raises the redraw handshake at the end of such a block and waits in it, so the
        // block's record is read here while it stands still. An unattended worker raises no
        // handshake and asks for that halt itself at the block's end.
        if (!g_alarm_log_only && !g_exit_when_done.load() && !g_run_paused &&
            g_sim_redraw_req.load(std::memory_order_acquire) &&
            (g_alarm_block_count > 0 || (g_offset_alarm && g_radius_check_stop)))
            g_run_block_stop_req = 1;
        if (g_sim_redraw_req.load(std::memory_order_acquire)) {
            if (g_run_redraw_hook && !g_no_window_updates.load() && !g_alarm_log_only.load())
                g_run_redraw_hook();
            g_sim_redraw_req.store(0, std::memory_order_release);
        }
        else if (g_run_paused)
            g_run_pause_state = 1;
        return 1;
    }
    s_worker.join();
    run_finish();
    return 0;
}

void run_resume()
{
    g_alarm_block_count = 0;
    g_offset_alarm = 0;
    std::memset(g_alarm_block_flags, 0, sizeof g_alarm_block_flags);
    g_run_block_stop_req = 0;
    g_run_stop_blink = 0;
    g_run_paused.store(0, std::memory_order_release);
}

void run_request_stop()
{
    g_run_stop_req = 1;
    g_run_paused = 0;
    g_run_stop_blink = 0;
}

void run_open_result(const char* path)
{
    if (path && path[0] && g_run_open_result && !g_batch_quiet)
        g_run_open_result(path);
}

RunOutcome run_last_outcome()
{
    std::lock_guard<std::mutex> guard(s_outcome_lock);
    return s_outcome;
}

RunOutcome run_nc_file(const char* path, int mode, int logged)
{
    if (g_run_mode > 0)
        return RunOutcome{RUN_END_NONE, 0};
    std::strncpy(g_nc_path, path, RUN_PATH_SIZE - 1);
    g_nc_path[RUN_PATH_SIZE - 1] = 0;
    g_exit_when_done = 1;
    g_no_window_updates = 1;
    if (logged)
        g_auto_cut_mode = 5;
    run_command(mode);
    RunOutcome out = run_wait_end();
    if (logged) {
        // The caller of a logged run ends its run-log line (the NC path and the alarm text).
        log_append("\n");
        log_close();
    }
    return out;
}
