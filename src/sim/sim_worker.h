// The simulation worker of a run: resets the interpreter, opens the NC input, takes the blocks
// one by one, decides where the run halts, hands tool changes to sim/sim_tool.h and every move
// to the move stepper (sim/sim_move.h), and ends when the program ends, an alarm or an
// interpreter stop code ends it, or a stop is requested. It never shows anything itself: the
// window side (shell/run_control.h) reads how it ended and shows the alarm.
//
// Runs on its own thread (std::thread on sim_thread); the window side starts it and joins it.
#pragma once

// The thread body; returns 0 whatever the reason the run ended.
int sim_thread();

// How the worker's loop ended (read by the window side after the worker returned).
enum SimWorkerEnd {
    SIM_WORKER_FINISHED = 0,   // the program's end, or an interpreter stop code
    SIM_WORKER_ALARM = 1,      // a step ended the run (finding, over-stroke, cutting limit)
    SIM_WORKER_STOPPED = 2,    // a stop request
    SIM_WORKER_NO_INPUT = 3,   // the NC file did not open
};
extern int g_sim_worker_end;
// Moves of an axis the run handed to the stepper (0: the program held none, so nothing was cut).
extern int g_sim_moves;
// Machine position at the run's start.
extern double g_run_start_mach[5];
