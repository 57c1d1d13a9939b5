/*
 * Drives run_tick to the run's end, sleeping a millisecond between ticks.
 */
#include "shell/run_wait.h"

#include <chrono>
#include <thread>

#include "shell/run_window.h"

RunOutcome run_wait_end()
{
    while (run_tick())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return run_last_outcome();
}
