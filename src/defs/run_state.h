// State of the run in progress that the layers below the simulation read: which kind of
// run is active and which NC program it runs. Set by the run drivers (simulation worker,
// path drawing run, data check, command line); read by the interpreter, the kinematics, the
// tool profile and the panels, so it sits with the definitions, below all of them.
#pragma once

#include <atomic>

constexpr int RUN_PATH_SIZE = 1024;

// 0 idle, 1 real cutting, 2 skip cutting, 3 result only.
extern std::atomic<int> g_run_mode;
// Full path of the NC program of the run.
extern char g_nc_path[RUN_PATH_SIZE];
