// The move step driver: nc_step hands out exactly one elementary move per call (a
// rapid, a line or an arc from g_nc_prev to g_nc_target). A block can give several
// moves (canned cycles, tool-change legs, reference-point legs, a split rapid, the corner
// of a radius-compensated path) and one move can need several blocks (the compensation
// reads ahead, nc_comp.h); the driver keeps queues, served in a fixed order (tool-change
// legs, split rapid, compensation depth queue, point list), before it fetches and
// interprets the next block. The end of the input waits until every queue is empty.
// Called in a loop by the run drivers until g_nc_eof is 2 or g_nc_end is above 0.
#pragma once

// Hands out the next elementary move; the move fields of nc_state.h describe it and
// g_nc_move_ready says whether this call produced one.
void nc_step();

// Steps of a length for the run drivers (a spinning turn; moves and curve spans go through
// nc_move_step_count): ceil(length / pitch) in double, at least 1 (also for a length that is
// not a number), at most NC_STEPS_MAX. A huge coordinate or angle would otherwise make a move
// of billions of steps (or overflow the count); the bounded move still cuts every one of its
// steps, only longer ones, and a run-log line names the block.
constexpr int NC_STEPS_MAX = 1000000;
int nc_step_count(double length, double pitch);
// Steps of a move or a curve span for the run drivers: nc_step_count, while the moves of the
// block being stepped stay within NC_STEPS_MAX together. A canned cycle of a legal format can
// still hold thousands of moves of many thousand steps each (pecks of a few millimetres to a
// level far down); past the block's share each further move is one step, and a run-log line
// names the block once.
int nc_move_step_count(double length, double pitch);
