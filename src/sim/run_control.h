// RunControl: the protocol between the window side of a run (shell/run_control.h: the GUI's
// timer or the headless run driver) and the simulation worker (sim/sim_worker.h). Every flag
// that one thread sets and the other polls is an std::atomic<int>; the redraw handshake stores
// with release and loads with acquire, so the positions and the alarm pose the worker wrote
// before raising it are visible to the window that answers it. The run mode itself,
// g_run_mode, lives in defs/run_state.h; the interpreter keeps the held-block and block-stop
// flags (g_run_halted, g_run_block_stop_req) and the pause state (g_run_pause_state), which it
// takes before a block, with its own state.
#pragma once

#include <atomic>

#include "nc/nc_routines.h"   // g_run_pause_state, g_run_block_stop_req

// ---- Requests from the window (and the view) --------------------------------------------
extern std::atomic<int> g_run_stop_req;        // 1 = end the run now (Esc, the "\tESC" cell)

// ---- State the worker publishes -----------------------------------------------------------
extern std::atomic<int> g_run_paused;          // the worker waits at a held block
extern std::atomic<int> g_run_stop_blink;      // blink phase of "\tSTOP" while paused
extern std::atomic<int> g_sim_redraw_req;      // 1 = the worker waits for one redraw
extern std::atomic<int> g_sim_view_dirty;      // the view changed; redraw at the next step
extern std::atomic<int> g_run_end_req;         // leave the block loop at once
extern std::atomic<int> g_move_shown_real;     // the current move is shown step by step
extern std::atomic<int> g_sim_move_state;      // 0 rapid/tool change, 1 cut, 2 feed, 4 finding
extern std::atomic<int> g_sim_running;         // 1 from the worker's start to its return

// ---- Options and run kinds ----------------------------------------------------------------
extern std::atomic<int> g_real_step_every;     // real mode: redraw every N-th step (>= 1)
extern std::atomic<int> g_skip_line_every;     // skip mode: redraw every N lines (>= 1)
extern std::atomic<int> g_skip_last_line;      // line of the last skip-mode redraw
extern std::atomic<int> g_rotary_real_cut;     // moves turning a rotary axis shown step by step
extern std::atomic<int> g_rapid_real_cut;      // rapid moves shown step by step
extern std::atomic<int> g_exit_when_done;      // unattended: no panel, never waits for a window
extern std::atomic<int> g_no_window_updates;   // the window redraws nothing (minimised, batch)
extern std::atomic<int> g_alarm_log_only;      // alarms of this run go to the run log
extern std::atomic<int> g_auto_cut_mode;       // a script's cut request; > 4 = a logged run

// How the run ended, told by the worker and the window's end logic to whoever started it.
enum RunEndKind {
    RUN_END_NONE = 0,      // no run has ended yet
    RUN_END_FINISHED = 1,  // the program ran to its end
    RUN_END_ALARM = 2,     // ended on an alarm (code in RunOutcome)
    RUN_END_STOPPED = 3,   // ended by a stop request
    RUN_END_NOT_STARTED = 4,  // the NC input could not be opened
};
struct RunOutcome {
    int kind;
    int alarm_code;        // the alarm shown, 0 when none
};

// The line and block text the panel shows, published by the worker and copied by the window,
// with the name of the innermost open sub-program ("" in the main program) the line belongs to.
// The text is at most 255 characters, the name at most 31, both always terminated.
enum { RUN_SHOWN_TEXT_SIZE = 256, RUN_SHOWN_NAME_SIZE = 32 };
void run_publish_line(int line_no, const char* text, const char* sub_name = "");
void run_copy_shown_line(int* line_no, char text[RUN_SHOWN_TEXT_SIZE],
                         char sub_name[RUN_SHOWN_NAME_SIZE] = nullptr);
