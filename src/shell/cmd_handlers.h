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
// 32904: the vice model (an STL file) chosen in the window becomes the machine's only vice,
// loaded for the checks and drawn; a later full read of the machine definition drops it.
// CMD_FAILED when the model was refused as damaged (defs/stl.h).
int cmd_load_vice_model(const char* path);

// Work.
int cmd_work_load();
int cmd_work_save(intptr_t lparam);
// 32786 from the save dialog: the chosen filter decides what is written to path, whatever its
// name: 1 the stock file, 2 STL text, 3 binary STL, 4 byte-swapped binary STL, 5 and above the
// saver plug-in of slot index - 5 (its SAVEPARAMETER entry alone).
int cmd_work_save_as(const char* path, int32_t index);
// 32820 after the pen dialog: pen 16 clears every pen colour, else each pen whose flag is set
// (pens[0] is pen 1) is stripped in ascending order.
int cmd_work_strip_pens(int32_t selection, const uint8_t pens[15]);
// Replaces the current work by a box (corners: minimum x, y, z then maximum, which become the
// pending box "INITIAL SIZE") or a cylinder (base, axis 0 X 1 Y 2 Z, length, outer and inner
// radius) with the pitch chosen for the pending box; follow_table: the work was given in work
// coordinates and follows a turned table. false when it could not be made (reported).
bool cmd_work_define_box(const double corners[6], bool follow_table = false);
bool cmd_work_define_cylinder(const double base[3], int32_t axis, double length, double outer,
                              double inner, bool follow_table = false);
int cmd_work_operation(int id, intptr_t lparam);

// The work commands after their dialogs (shell/cmd_work_define.cpp, cmd_work_ops.cpp).
// 32787, 32911, 32896: the work from the settings that dialogs 148, 286, 278 edited.
int cmd_work_define(int id);
// 32905: deletes the work when the choice (g_work_ignore) is 2, which then returns to 0.
int cmd_work_enable();
// 32827: moves the work by v (machine coordinates, or work coordinates with "INPUT COORDINATE"
// WORK on a turned placement); a zero vector changes nothing. A move that would take the stock
// beyond the range of stocks (work_stock_in_range) is refused and said, naming request (the
// command line's "-XM (x,y,z)") when one is given.
int cmd_work_move(const double v[3], const char* request = nullptr);
// 32826: turns the work's placement about machine axis 0 X, 1 Y, 2 Z by angle degrees (about the
// workpiece origin with "ROTATION COORDINATE" WORK); refused as a move is beyond the range.
int cmd_work_rotate(int32_t axis, double angle, const char* request = nullptr);
// 32906: cuts the work by the box with the face flags and mode of work/cut_limits.h.
int cmd_work_xyz_cut(const double box_min[3], const double box_max[3]);
// 32893: paints the difference from the basic model by the difference settings.
int cmd_work_difference();
// Frees a loaded basic model and its comparison model and forgets its name; with message, says
// that the difference painting needs it chosen again (the work's shape or placement changed).
// Nothing happens while no basic model is loaded.
void cmd_drop_basic_model(bool message);

// View.
int cmd_save_image();
// The window's own picture for the save-image command: 1 written, 0 failed, -1 the window has
// no picture (the image is then drawn offscreen, fitted to the work). Null without a window.
extern int (*g_view_image_writer)(const char* path);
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
// The unattended word on stderr for a run or a check that a stop request ended.
void cmd_say_run_stopped();
// 1 once a data check of this program (the cutting report's, the smallest stock's) ended by a
// stop request.
extern std::atomic<int> g_check_was_stopped;
