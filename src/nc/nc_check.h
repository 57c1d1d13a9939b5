// Data check run: nc_data_check runs the interpreter over the whole NC program without
// cutting or drawing and collects what the program does -- the extents of the tool
// positions, path lengths and machining times per tool process, feed and spindle
// extremes, and which tools, offset numbers, G and M codes it uses. It stops at the first
// stop code of the interpreter (syntax and range findings). Called by the cutting report
// (g_check_mode 1) and the stock sizing command (g_check_mode 2, the boxes only: a program
// of rapid moves alone is sized from the box of every move); the caller sets g_check_mode
// before and back to 0 after.
#pragma once

#include <cstdint>

// A box: maximum and minimum of X, Y, Z. A box that received nothing keeps its seeds
// (maximum -9999999.0, minimum 9999999.0), so its minimum lies above its maximum.
struct NcCheckBox {
    double max[3];
    double min[3];
};
struct NcCheckMinMax {
    NcCheckBox prog_all;    // program coordinates, every move
    NcCheckBox prog_feed;   // program coordinates, feed moves below the rapid threshold
    NcCheckBox mach_all;    // offset coordinates (program + active work offset), every move
    NcCheckBox mach_feed;   // offset coordinates, feed moves below the rapid threshold
};
extern NcCheckMinMax g_check_minmax;

// Feed and spindle extremes of mode 1 (seeds -9999999.0 for maxima, 9999999.0 for minima).
extern double g_check_max_feed;
extern double g_check_max_cut_feed;
extern double g_check_min_feed;
extern double g_check_max_spindle;
// H and D numbers used (1 = used), 0-999.
extern uint8_t g_check_h_used[1000];
extern uint8_t g_check_d_used[1000];
// Main-program line number the last check reached.
extern int32_t g_check_line_count;
// g_check_running (1 while a check runs) lives in defs/nc_modal.h: the kinematics read it.

// 1 when a stop request (the work loops' stop hook: a signal, the abort key) ended the last
// check before the end of the program; its findings are then incomplete and make no report.
extern int32_t g_check_stopped;

// Runs one check of g_nc_path in the mode g_check_mode holds; the outcome is g_nc_end
// (0 = ran to the end, 3 = the data never started), g_check_stopped and the globals above.
void nc_data_check();
