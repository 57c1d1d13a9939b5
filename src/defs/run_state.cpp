/*
 * Storage for the run state: idle mode and empty path at start.
 */
#include "defs/run_state.h"

std::atomic<int> g_run_mode{0};
char g_nc_path[RUN_PATH_SIZE] = {};
