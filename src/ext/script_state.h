// The requests of the command line and of command scripts (`g_script_state`) and the files they
// name. The command-line parser and the script interpreter (ext/cmdline.h, script/script.h) set a
// request just before they dispatch the command that consumes it and clear it afterwards; the
// command handlers (shell/) read them to take file names from here and skip their dialogs; the
// simulation run reads the cut mode and the quiet flags. g_auto_load_work, g_batch_quiet,
// g_auto_diff and the stock kind live in defs/cmdline_state.h with the values the definition
// readers take over; the cut request g_auto_cut_mode and g_no_window_updates are the run's
// (sim/run_control.h).
//
// Flags that the run's end (on the worker's side) and the script runner both touch are atomics.
#pragma once

#include "defs/cmdline_state.h"
#include "sim/run_control.h"

#include <atomic>
#include <cstdint>

enum { SCRIPT_PATH_SIZE = 256 };

// Requests (0 = not requested).
extern int32_t g_auto_select_nc;          // select the NC file (32771 or 32772)
extern int32_t g_auto_verify;             // 1 plain, 5 silent, 6 batch
extern int32_t g_auto_verify_after;       // verify after cutting (-VA)
extern int32_t g_auto_keep_work;          // select without defining the best-fitting work
extern int32_t g_auto_silent;             // silent verify, no result display
extern int32_t g_auto_no_interference_view;  // the interference report is not opened
extern int32_t g_auto_batch_end;          // -X5/-X6: a stopped run ends with the failure status
extern int32_t g_auto_save_work;          // save format: 1 stock, 2 STL, 3 binary STL, 4 swapped
extern int32_t g_auto_move;               // batch operations on a loaded stock
extern int32_t g_auto_rotate;
extern int32_t g_auto_paint;              // 1 paint everything, 2 strip the paint
extern int32_t g_auto_paint_pen;          // pen to strip, 1..15 or 16 = all
extern int32_t g_auto_settings_batch;     // a batch request of the settings file
extern int32_t g_auto_requested;          // the automation sequence must run
extern int32_t g_auto_path_given;         // the next load/select/save takes its name from here
extern int32_t g_no_menu;                 // -N

// Files.
extern char g_script_path[SCRIPT_PATH_SIZE];
extern char g_stock_path[SCRIPT_PATH_SIZE];
extern char g_save_path[SCRIPT_PATH_SIZE];
extern char g_image_path[SCRIPT_PATH_SIZE];
extern char g_basic_model_title[SCRIPT_PATH_SIZE];  // file title of the basic model (64 shown)

// The script runner.
extern int32_t g_script_pending;          // a script was given on the command line
extern std::atomic<int> g_script_running; // 1 while a script runs
extern std::atomic<int> g_script_hold;    // 1 a run ended by a stop, 2 by an alarm: next line CONTINUE
extern int32_t g_script_end_state;        // 1 when the script ended without a pending hold
extern char g_script_line[512];           // the current line, trimmed
// The current line set by the runner and copied whole for the status bar, under one lock
// (the line changes under a running script).
void script_store_line(const char* line);
void script_copy_line(char out[512]);

// Stock defined on the command line (g_work_def_kind in defs/cmdline_state.h).
extern double g_cmd_box[6];               // minimum x, y, z then maximum x, y, z
extern double g_cmd_cylinder[6];          // the six numbers of -DX/-DY/-DZ
extern int32_t g_cmd_cylinder_axis;       // 0 X, 1 Y, 2 Z
extern int32_t g_stock_orientation;       // +-1..3 for +-X, +-Y, +-Z; 0 none
extern int32_t g_stock_coord_letter;      // 'W', 'M' or 0: coordinates of the -D file
extern int32_t g_save_coord_letter;       // 'W', 'M' or 0: coordinates of the -O save
extern int32_t g_basic_coord_letter;      // 'W', 'M' or 0: coordinates of the -K model
extern double g_stock_mirror[3];          // mirror planes of MX, MY, MZ
extern int32_t g_stock_mirror_on[3];
extern double g_stock_scale_centre[3];    // S(...)(...) of the -D file
extern double g_stock_scale[3];
extern int32_t g_stock_scale_mode;        // 0 none, 1 own factors, 2 the controller's factors

// Start point, pitches, window.
extern double g_cmd_start_pos[5];         // -S values
extern int32_t g_cmd_start_count;         // 3 or 5 values given
extern int32_t g_cmd_start_machine;       // -S M(...): machine coordinates
extern double g_cmd_work_pitch;           // -P w (0 when not given)
extern double g_cmd_move_pitch;           // -P m (-1 when not given)
extern int32_t g_ideal_processor;         // -G; -1 leaves the window's thread alone
extern int32_t g_panel_font_height;       // -F
extern int32_t g_cmd_window_rect[4];      // -( x,y,w,h)

// Batch operation parameters.
extern double g_auto_move_vector[3];      // -XM
extern int32_t g_auto_rotate_axis;        // -XR: 0 X, 1 Y, 2 Z
extern double g_auto_rotate_angle;        // degrees

// Difference settings of -XD and the DIFF keyword.
struct DiffRequest {
    int32_t area;        // 1 plus, -1 minus
    double margin;
    int32_t paint;       // 0 none, 1 the paint colour, 2 a pen
    int32_t pen;
    int32_t keep_colour; // K
    int32_t offset_given;
    double offset;
    int32_t given;       // 1 once parsed: the difference command takes these over the settings
};
extern DiffRequest g_diff_request;

// Resets every value of this header and of defs/cmdline_state.h to its start value (tests and the
// start of the program).
void script_state_reset();
