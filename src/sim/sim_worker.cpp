#include "sim/sim_worker.h"

#include "defs/lang.h"
#include "plat/ui.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "defs/ctl.h"
#include "defs/log.h"
#include "defs/run_state.h"
#include "defs/tool.h"
#include "kin/kin_chain.h"
#include "nc/nc_fetch.h"
#include "nc/nc_index.h"
#include "nc/nc_nurbs.h"
#include "nc/nc_reader.h"
#include "nc/nc_routines.h"
#include "nc/nc_state.h"
#include "nc/nc_step.h"
#include "sim/rep_files.h"
#include "sim/run_control.h"
#include "sim/prog.h"
#include "sim/sim_move.h"
#include "sim/sim_prep.h"
#include "sim/sim_tool.h"
#include "work/cut_pose.h"
#include "work/alarm_flags.h"
#include "work/row_extents.h"

int g_sim_worker_end = SIM_WORKER_FINISHED;
int g_sim_moves = 0;
double g_run_start_mach[5] = {};

namespace {

// The interpreter is handing out a queued sequence (cycle or corner points, look-ahead queues,
// split rapid legs): the run never halts inside one.
bool queue_active()
{
    return g_cycle_point_index > 0 || g_comp_depth_index > 0 || g_comp_aux_index > 0 || g_rapid_index > 0;
}

// The line the worker is at, for the panel; draw: the worker asks for the cell itself (in result
// mode the window's timer shows the line).
void publish_current_line(bool draw)
{
    if (!draw && g_exit_when_done)
        return;
    const int depth = g_subprog_depth;
    // A reader's own output text is its business: the line shows the move it handed over.
    char move[RUN_SHOWN_TEXT_SIZE];
    const bool reader = nc_reader_active();
    if (reader)
        nc_reader_move_text(g_plugin_move, move, sizeof move);
    run_publish_line(nc_current_line_no(), reader ? move : g_block_text,
                     depth > 0 ? g_subprog_names[depth - 1] : "");
    if (draw && !g_exit_when_done)
        ui_panel_draw_group(PANE_NC_LINE);
}

// Waits at a held block until the window continues; false when a stop was requested. An
// unattended run has no one to continue it, so it goes on at once, as if continued, and the run
// log says where it would have waited.
bool wait_at_halt()
{
    sim_move_flush();
    publish_current_line(true);
    if (g_exit_when_done) {
        char msg[96];
        std::snprintf(msg, sizeof msg,
                      lang_text("(%d) - paused; continued unattended", "(%d) - 一時停止: 無人のため続行しました"),
                      nc_current_line_no());
        log_entry(msg);
        return !g_run_stop_req;
    }
    g_run_paused = 1;
    g_run_stop_blink = 1;
    while (g_run_paused) {
        if (g_run_stop_req)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (g_run_stop_req)
        return false;
    g_run_pause_state = 0;
    return true;
}

void worker_start()
{
    sim_measure_clear();
    g_move_shown_real = 0;
    g_sim_move_state = 1;
    g_chk_report_code = 0;
    g_chk_taper_code = 0;
    g_tool_shift_pending = 0;
    g_tool_stepped = 0;
    sim_tool_run_start();
    std::memset(g_alarm_block_flags, 0, sizeof g_alarm_block_flags);
    nc_reset();
    sim_prep_reset_run();
    kin_to_machine();
    for (int i = 0; i < 5; i++)
        g_run_start_mach[i] = g_mach_pos[i];
    sim_move_reset_run();
    rep_open_limit_log(g_cur_tool_no);
    work_extents_run_start();
    work_cut_track(true);
}

enum NextMove { MOVE_TAKEN, MOVE_AGAIN, MOVE_STOPPED };

// Takes the next elementary move, deciding on the way whether the run halts before a block.
NextMove next_move()
{
    if (g_run_halted) {
        nc_step();
    } else if (!g_run_block_stop_req && (g_stop_mode == 0 || queue_active() || g_pos_input_mode == 1)) {
        nc_step();
    } else if (g_atc_move_legs > 0) {
        // The legs of the tool-change-position move are served by the step driver.
        nc_step();
    } else if (nc_fetch_block()) {
        g_run_halted = 1;
        if (nc_stop_here(g_block_text))
            return wait_at_halt() ? MOVE_AGAIN : MOVE_STOPPED;
        nc_step();
    } else {
        // No block this pass: nothing may be stepped twice.
        g_nc_move_ready = 0;
    }
    return MOVE_TAKEN;
}

}  // namespace

int sim_thread()
{
    g_sim_worker_end = SIM_WORKER_FINISHED;
    g_sim_moves = 0;
    // The input's opener stores the path into g_nc_path itself: hand it a copy.
    const std::string path = g_nc_path;
    const bool reader = nc_reader_active();
    if (!reader && !nc_open_input(path.c_str())) {
        g_sim_worker_end = SIM_WORKER_NO_INPUT;
        g_sim_running.store(0, std::memory_order_release);
        return 0;
    }
    worker_start();
    // The reader's tool and start point replace what the reset gave.
    if (reader) {
        nc_reader_open();
        kin_to_machine();
        for (int i = 0; i < 5; i++)
            g_run_start_mach[i] = g_mach_pos[i];
    }
    ProgNcCount counted{};
    for (;;) {
        if (g_nc_eof > 1)
            break;
        NextMove taken = next_move();
        if (taken == MOVE_STOPPED) {
            g_sim_worker_end = SIM_WORKER_STOPPED;
            break;
        }
        if (taken == MOVE_AGAIN)
            continue;
        prog_add_nc_read(&counted);
        publish_current_line(g_run_mode == 1 || g_run_mode == 2 || g_move_shown_real);
        if (g_nc_end > 0) {
            sim_move_flush();
            g_run_end_req = 1;
            break;
        }
        if (!g_in_data || g_eor_block)
            continue;
        if (g_next_tool_no >= 0 && (g_block_t_seen || g_mcode == 6) && g_atc_move_legs == 0) {
            sim_move_flush();
            sim_tool_change();
        }
        sim_tool_shift_move();
        // An arc may name no axis (a full circle), and a reader's moves come without the flag.
        if (g_nc_moved || g_motion_mode >= 2 || reader)
            g_sim_moves++;
        int r = sim_move();
        if (sim_prep_axis_cells_changed() && !g_exit_when_done) {
            ui_panel_draw_group(PANE_AXIS_VALUES);
            ui_panel_draw_group(PANE_POSITIONS_ALL);
        }
        if (r == SIM_MOVE_END_RUN) {
            g_sim_worker_end = g_run_stop_req ? SIM_WORKER_STOPPED : SIM_WORKER_ALARM;
            break;
        }
        // The tool-change move is over; an alarm during it keeps the flag for its text.
        if (g_tool_shift_pending == 2)
            g_tool_shift_pending = 0;
        if (r == SIM_MOVE_END_AT_BLOCK && !queue_active() && g_cycle_points == 0) {
            g_sim_worker_end = SIM_WORKER_ALARM;
            break;
        }
        if (g_run_stop_req) {
            g_sim_worker_end = SIM_WORKER_STOPPED;
            break;
        }
    }
    sim_move_flush();
    work_extents_run_end();
    work_cut_track(false);
    nc_input_close();
    if (g_nurbs.allocated)
        nc_nurbs_free();
    sim_write_snapshot();
    g_sim_running.store(0, std::memory_order_release);
    return 0;
}
