// The move step driver: nc_step hands out exactly one elementary move per call (a
// rapid, a line or an arc from g_nc_prev to g_nc_target). A block can give several
// moves (canned cycles, tool-change legs, reference-point legs) and the driver keeps
// queues, served in a fixed order, before it fetches and interprets the next block.
// Called in a loop by the run drivers until g_nc_eof is 2 or g_nc_end is above 0.
#pragma once

// Hands out the next elementary move; the move fields of nc_state.h describe it and
// g_nc_move_ready says whether this call produced one.
void nc_step();
