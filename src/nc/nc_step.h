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

// Steps of a move, a spinning turn or a curve span for the run drivers (simulation, path
// display, data check): ceil(length / pitch) in double, at least 1 (also for a length that is
// not a number), at most NC_STEPS_MAX. A huge coordinate or angle would otherwise make a move
// of billions of steps (or overflow the count); the bounded move still cuts every one of its
// steps, only longer ones, and a run-log line names the block.
constexpr int NC_STEPS_MAX = 1000000;
int nc_step_count(double length, double pitch);
