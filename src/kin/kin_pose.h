// Tool pose from the machine axes.
//
// The building block of every rotary transform of the program: the turn of a vector about one
// rotary axis in its three forms (plain, inclined, general vector), the exact-quarter sine and
// cosine of an angle in degrees, and the tool tip and tool-axis vector in work coordinates of a
// five-axis machine position for the machine's rotary layout (HEAD, TABLE, MIX).
//
// Called by the program-to-machine chain (kin_chain.h), the inverse chains and spindle-to-work
// transforms (kin_rotary.h), the cutting and interference checks and the block interpreter.
// Reads only the machine and controller definitions and the current tool length.
#pragma once

// Sine and cosine of sign x angle (degrees). Exact at 0, +-90, +-180, +-270, +-360; the exact
// cases compare for equality only, so 450 or -180.0000001 take the formula. An infinite or NaN
// angle gives sin 0, cos 1.
void kin_sincos_deg(double angle, int sign, double* out_sin, double* out_cos);

// Single-axis rotations. k is the coordinate index the axis turns about, (p0, p1) its in-plane
// pair: (1, 2) about X, (2, 0) about Y, (0, 1) about Z. A positive angle turns p0 towards p1.
// in and out may be the same array.
void kin_rotate_about_axis(const double in[3], double out[3], double cos_a, double sin_a, int k,
                           int p0, int p1);
// Axis tilted from k towards pair[0] by the inclination whose sine and cosine are st, ct.
void kin_rotate_inclined(const double in[3], double out[3], double st, double ct, double sin_a,
                         double cos_a, int k, const int pair[2]);
// Axis given as a general direction: elevation (st, ct) and turn within the X-Y plane
// (sphi, cphi). Defined for k = 0 or 1; an axis about Z given by a vector turns plainly.
void kin_rotate_inclined2(const double in[3], double out[3], double st, double ct, double sphi,
                          double cphi, double sin_a, double cos_a, int k, const int pair[2]);

// Turns a vector about rotary axis j (1 or 2) by the angle's cosine and sine, in the form the
// machine definition gives that axis (inclined, general vector, else plain).
void kin_rotate_rotary(int j, const double in[3], double out[3], double cos_a, double sin_a);
// The same, always in the plain form.
void kin_rotate_rotary_plain(int j, const double in[3], double out[3], double cos_a, double sin_a);

// Plain turn of v's pair-j components about centre's (the component along axis j is kept
// exactly); in place.
void kin_turn_pair_about(int j, double v[3], const double centre[3], double cos_a, double sin_a);

// Tool pose of a machine position (X, Y, Z, R1, R2): tip and unit tool axis (tip towards the
// spindle) in work coordinates. With other than five axes the tip is the position and the axis
// the default tool direction.
void kin_tool_pose(const double mach[5], double tip[3], double axis[3]);
// The tool axis alone for two rotary angles (degrees).
void kin_tool_axis_from_angles(const double angles[2], double axis[3]);
// Turns any vector by the two angles with the tool-axis rules; small components are kept.
void kin_block_tool_pose(const double angles[2], const double in[3], double out[3]);
