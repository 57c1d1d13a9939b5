// Waiting for a run from a caller that has no timer of its own (command scripts, the batch
// program): ticks the run (shell/run_window.h) until the worker has ended and the end logic ran.
#pragma once

#include "sim/run_control.h"

// Waits for the run the last run command started; how it ended (RUN_END_NONE when none ran).
RunOutcome run_wait_end();
