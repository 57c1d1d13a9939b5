// Rapid-move split: a rapid whose axes do not run synchronously is replaced by the path
// they really take, so that the run and its checks follow it instead of the straight
// line. Mode 1 (all axes at one rate) queues at most three corner points in
// g_rapid_queue; mode 2 (each axis at its own rate and acceleration) plans the move in
// time and gives one position per step. Modes 0 and 9 do not split. Called by the step
// driver for rapids outside canned cycles.
#pragma once

constexpr int NC_RAPID_STEPS_MAX = 100000;   // steps of one mode-2 split

// Plans the split of the rapid from start to end: mode 1 fills queue (three points at
// most) and *count; mode 2 keeps its time plan and sets *count to the step count. The
// caller clears *count first; 0 afterwards means no split.
void nc_rapid_split(int mode, const double start[5], const double end[5], int* count, double queue[3][5]);
// Position of step i (1 ... n) of the last mode-2 split; step n is the end itself.
void nc_rapid_split_point(int n, int i, double out[5]);
