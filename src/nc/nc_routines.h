// Routines the run drivers and the block interpreter call around a block: whether a run
// stops before a block, the tool-change check with its leg-by-leg move to the
// tool-change position, the two legs of a reference-point return or machine-coordinate
// move, and the short-way wrap of the rotary axes.
#pragma once

#include <atomic>

// 1 when the run stops before this block (stop option, user request). The worker checks
// its own pause state before it asks.
int nc_stop_here(const char* block);
// A user's stop request, set by the run control on the GUI thread and cleared here.
extern std::atomic<int> g_run_block_stop_req;
// 1 while the window shows the pause (sim/run_control.h); a block stop takes it.
extern std::atomic<int> g_run_pause_state;

// At T and M6 on a machine with a tool-change position: arms the move to it.
void nc_tool_change_check();
// Hands out the next leg of the tool-change-position move (no motion after the last).
void nc_ref_point_return();
// First leg of a G28/G30 return or G29 move (the block's own move).
void nc_ref_move_first_leg();
// Second leg, handed out by the step driver on the next call.
void nc_ref_move_second_leg();

// Switches the short-way wrap of every rotary axis spanning 360 degrees or more, unless
// the controller fixes it.
void nc_set_rotary_wrap(int on);

// Work-offset entries written through the rotary axes (both mark the offset display as
// changed). nc_set_work_offset: n is a G54.1 P number (1-48, entries 7-54) or a G54-G59
// code (54-59, entries 1-6); the position (program coordinates of the selected entry) is
// turned about the rotary centres by minus the current rotary-1 angle, minus its own
// rotary-2 value and then rotary 1 plus its own rotary-1 value.
void nc_set_work_offset(const double pos[5], int n);
// Copies entry source - 53 to entry target - 53: the rotary values as they are, X Y Z plus
// the shift (x, y, z) turned by the source's rotary-1 angle, then by b and by a about the
// rotary centres.
void nc_copy_work_offset_rotated(int source, double x, double y, double z, double a, double b, int target);

// Tool-axis vector of the orientation angles a0, a1, a2 by g_orient_kind (0 about X by a1
// then Z by a0; 1 about X by a2, Y by a1, Z by a0; 2 about Y by a1 then X by a0); any other
// kind leaves axis unchanged.
void nc_tool_axis_from_orientation(const double angles[3], double axis[3]);
