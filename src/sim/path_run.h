// The path-drawing run ("Draw Path"): the whole NC program interpreted on the calling thread,
// without cutting and without checks, with the tool changes and the move preparation of a
// simulation run, giving the tool path as the primitives of the view's path lists
// (view/path_gl.h): one line strip per move, rapid moves stippled or left out, construction
// points on request. Straight moves without a rotary change are one segment; arcs, B-splines,
// rotary and machine-axis moves are divided by the move pitch ("PITCH(MOVE)").
//
// The run leaves the tool, the positions, the work offsets and the interpreter as it found them
// (the interpreter freshly reset), so a later simulation run is unaffected. It shares the
// interpreter's globals with the simulation worker and therefore refuses to run while a
// simulation run is active. GUI thread (or the batch thread) only.
#pragma once

#include <cstdint>

struct PathDrawing;

// Options of the path display.
extern int32_t g_path_hide_rapids;    // Shift was held when a path display was switched: no rapids
extern int32_t g_path_points_shown;   // construction points (a point at each move's start)

// Runs the program g_nc_path and fills out (display units, g_view_scale) with the path with
// (norot 0) or without (norot 1) rotary interpolation: without it, every move that is not an
// arc is one segment, in "TOP-PATH2 COLOR". Returns out->end (PathRunEnd); when a simulation
// run is active it returns PATH_RUN_REFUSED at once and leaves out alone.
int sim_draw_path(int norot, PathDrawing* out);

// Lets the view's frame build its path lists through sim_draw_path (sets g_view_path_run).
void sim_attach_path_to_view();
