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
