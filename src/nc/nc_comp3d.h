// Three-dimensional tool compensation under tool-centre-point control by tool-axis vector:
// the block's tilt of the tool against the path (the A word, QR/QL/QB/QF), the incremental
// I/J/K words with their accumulator, the alternative arc centre, and the surface normals of
// consecutive moves whose change tells the run that a move must be stepped even when it is
// short or moves no axis.
//
// The tilt itself (angle and side) lives in kin/kin_interp.h, where the per-step tool axis
// consumes it.
#pragma once

// Options no definition key gives (0 unless a caller sets them): three-dimensional
// compensation is on; the block's I J K (Siemens: its tool vector) are the tool axis.
extern int g_3d_comp_on;
extern int g_ijk_tool_axis;

// How the compensation vector was given: 0 not yet, 1 by the incremental I/J/K letters,
// 2 by the A word.
extern int g_3d_vec_state;
// Sum of the incremental I/J/K words (and of the absolute I, J, K words that feed it).
extern double g_3d_inc_sum[3];
// Arc centre offsets I, J of an arc under compensation (I J K of a line are the normal).
extern double g_3d_alt_centre[3];
// Normal of the previous and of the current move, and their difference.
extern double g_3d_normal_prev[3];
extern double g_3d_normal[3];
extern double g_3d_normal_delta[3];
// The tool axis saved when control by tool-axis vector was switched on (G43.5).
extern double g_tcp_saved_axis[3];

// Run reset: no tilt, nothing accumulated, no normals, no saved axis.
void nc_comp3d_reset();
// Start of a block: the tilt angle of the previous block becomes the start angle of this
// one; the alternative centre of the previous block is forgotten.
void nc_comp3d_block_start();
// G40 with compensation on: the block's tilt ends; side_was is the radius side before G40.
void nc_comp3d_cancel(int side_was);

// The A word with compensation on (cursor on the letter): the tilt angle, side R.
void nc_comp3d_angle_word(int* cur, const char* t);
// Q under control by tool-axis vector (cursor on the Q): QR, QL, QB, QF and a plain Q give
// the tilt angle and side. False, with the cursor untouched, for a plain Q of an active
// canned cycle: that Q stays the cycle's.
bool nc_comp3d_q_word(int* cur, const char* t);
// Whether an absolute I (0), J (1) or K (2) word feeds the incremental sum.
bool nc_comp3d_feeds_sum(int i);
// An incremental I/J/K word of value v (negated with its axis): the new I (J, K).
double nc_comp3d_inc_word(int i, double v);

// End of block, after the tool orientation: the normal of the move and its change.
void nc_comp3d_block_end();
// The move carries a change of the compensation normal: it is stepped whatever its length.
bool nc_comp3d_vector_given();
