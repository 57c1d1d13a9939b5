// State of the command handlers that outlives one command: what is selected and loaded, and the
// choices the next load or save follows. Set by the handlers of shell/cmd_*.cpp, read by the
// caption, status bar and run control.
#pragma once

#include <cstdint>

enum { CMD_PATH_SIZE = 256 };

extern int32_t g_nc_selected;        // 0 none, 1 after the first selection, 2 after a later one
extern char g_work_path[CMD_PATH_SIZE];  // the stock file last loaded
extern int32_t g_load_kind;          // 1 DMF, 2 STL, 6..8 loader plug-in slot, 101 ZEV
extern int32_t g_save_filter_index;  // 1 stock, 2 STL, 3 binary STL, 4 byte-swapped STL
extern int32_t g_pen_to_strip;       // pen to strip in unattended runs, 1..15, 16 = all
// Counts the works that replaced the current one: a window makes each new work's facets, with
// its confirmation sound, after the command that made it.
extern int32_t g_works_made;

// The placement dialog a stock load asks for in the window: 288 with the read settings of a
// height-field stock, 288 with the coordinate choice of a placed stock, 282 with the read
// settings of an STL. The window sets the hook; it returns 1 to go on with the load and 0 when
// the dialog was not confirmed. Null (no window): no dialog is asked.
enum { WORK_ASK_DMF_READ = 1, WORK_ASK_ZEV_COORDS = 2, WORK_ASK_STL_READ = 3 };
extern int (*g_work_placement_dialog)(int which);
