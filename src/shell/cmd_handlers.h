// The handlers behind cmd_dispatch (shell/cmd.h), by menu: NC data (cmd_nc.cpp), definition
// files (cmd_defs.cpp), work (cmd_work.cpp, cmd_work_ops.cpp) and view (cmd_view.cpp). Only the
// dispatcher calls them. Each returns the command's result (CMD_* of shell/cmd.h).
#pragma once

#include "sim/run_control.h"

#include <atomic>
#include <cstdint>

// NC data.
int cmd_nc_select(int id);
int cmd_nc_check(intptr_t lparam);
// Tools from NC comments on/off (32931): on reads the whole program's comment tools.
int cmd_nccom_toggle();

// Definition files (32781 tool table, 32782 controller, 32783 machine).
int cmd_load_definitions(int id);

// Work.
int cmd_work_load();
int cmd_work_save(intptr_t lparam);
// Replaces the current work by a box (corners: minimum x, y, z then maximum) with the automatic
// pitch; false when it could not be made (reported).
bool cmd_work_define_box(const double corners[6]);
int cmd_work_operation(int id, intptr_t lparam);
// Frees a loaded basic model and its comparison model and forgets its name; with message, says
// that the difference painting needs it chosen again (the work's shape or placement changed).
// Nothing happens while no basic model is loaded.
void cmd_drop_basic_model(bool message);

// View.
int cmd_save_image();
int cmd_view_key(int key);
// Path display on/off (32777, 32778) and its construction points (32800).
int cmd_path_display(int id);

// Runs (32774 real, 32775 skip, 32776 result) and the run toggles (32902, 32908, 32897-32899).
int cmd_run(int id);
int cmd_run_toggle(int id);
// Waits until the run that the last run command started has ended (batch: drives it to its end)
// and tells how it ended; RUN_END_NONE when no run was started.
RunOutcome cmd_run_wait_end();
// 1 once a run of this program ended by a stop request.
extern std::atomic<int> g_run_was_stopped;
