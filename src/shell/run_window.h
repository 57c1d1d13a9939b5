// The window side of a simulation run: the run command that starts the worker (or only changes
// the mode of an active run), the periodic tick that answers the worker's redraw requests and
// notices its pause and its end, continue and stop, and the end logic that picks and shows the
// alarm, writes the tool-length line and closes the report files. Both front ends call these
// plain functions: the GUI from its menu commands and its 5 ms / 100 ms run timer, the batch
// program through run_nc_file, which runs a program to its end and tells how it ended.
//
// All of these run on one thread (the GUI thread, or the batch program's main thread); the
// worker runs on its own (sim/sim_worker.h).
#pragma once

#include "sim/run_control.h"

// Starts a run in mode 1 (real cutting), 2 (skip cutting) or 3 (result only) of the NC file
// g_nc_path. With a run active only the mode changes: returns 0 then, 1 when a worker started.
int run_command(int mode);
// One tick of the run timer: answers a redraw request, notes a pause, requests a block stop for
// recorded findings. When the worker has ended it runs the end logic and returns 0; 1 while the
// run goes on. Keep calling it while paused: a stop while paused ends the run through it.
int run_tick();
// Continue from a held block.
void run_resume();
// The stop request (Esc): the worker ends its loop, also while it waits at a halt.
void run_request_stop();
// How the last run ended.
RunOutcome run_last_outcome();

// The window's answer to the worker's redraw request (the view and the panel's positions
// redrawn, a video frame), called by run_tick before it releases the worker; not called while
// the window is not updated or the run's alarms go to the run log. Null: nothing is drawn.
extern void (*g_run_redraw_hook)();

// Opens a result file with the program the desktop associates with it; set by the GUI front
// end. The end of a run hands it, in this order, the measurement report, the limit log, the
// warning file, "alarm.txt" (when asked to open it) and the interference report that received
// lines; never in a quiet batch run.
extern void (*g_run_open_result)(const char* path);
// Opens a result file of the run with g_run_open_result (never in a quiet batch run).
void run_open_result(const char* path);

// The headless run: runs the NC file at path in the cut mode (1-3) to its end, unattended, and
// returns how it ended. logged: the run's alarm goes to the run log as "(line) - text" after a
// line with the NC path, and the line is ended.
RunOutcome run_nc_file(const char* path, int mode, int logged);
