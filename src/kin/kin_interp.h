// Interpolation steps, path points and rotary radii.
//
// Per-step helpers of the run drivers: the interpolated (and optionally tilted) tool axis of a
// tool-centre-point move, points offset from the path, the chain of kin_chain.h on arguments
// instead of the position globals (path drawing), the way back from a tool tip to the program
// position in tool-centre-point mode, polar coordinates, and the radii at which the tool tip
// turns about the rotary axes.
#pragma once

// Start and per-step change of the interpolated tool axis (set per move by the worker).
extern double g_step_axis_start[3];
extern double g_step_axis_delta[3];
// Tool tilt relative to the path (radians), and its side: R 1, L -1, B 2, F and others 0.
extern double g_tilt_angle_start;
extern double g_tilt_angle_end;
extern double g_tilt_angle_cur;
extern int g_tilt_side;
// Centre of the current arc in the coordinates of the step points.
extern double g_step_arc_centre[3];

// Tool axis at step i (from 0, a fraction between two steps too); tilted by the current tilt
// angle when one is active.
void kin_step_point(const double point[3], double tilt_step, double i, double frame[3],
                    double axis[3]);
// Turns v by g_tilt_angle_cur in the local frame (path a, side w, normal part u).
void kin_dir_to_angles(const double a[3], const double w[3], const double u[3], double v[3]);
// out = p0 + a * unit(b*u + c*v) + e*w; out is left alone when b*u + c*v vanishes.
void kin_point_along(const double p0[3], const double u[3], const double v[3], const double w[3],
                     double a, double b, double c, double e, double out[3]);
// The chain of kin_to_machine on arguments. kin_path_point copies the forward machine position
// to g_mach_pos; kin_path_point2 writes it into mach and leaves g_mach_pos alone. Neither
// refreshes g_rot_trig.
void kin_path_point(const double prog[5], double mach[5], double tip[3], double axis[3]);
void kin_path_point2(const double prog[5], double mach[5], double tip[3], double axis[3]);
// Program position (into g_prog_pos) from a tool-tip point in tool-centre-point mode.
void kin_tool_length_shift(const double tip[3], const double axis[3]);
// X, Y of the position to radius (X) and angle (R2, degrees); Y becomes 0.
void kin_xy_to_polar(const double pos[5], int with_vector, double out[5]);
// Radius of the tool tip about rotary axis 1 and 2 (the gauge point's on a table machine).
void kin_rotary_radii(const double mach[5], double radii[2]);
// The same of the point `up` along the tool's axis from its tip (the tip itself on every
// machine), and of the tool's direction (a unit vector: the sine of its angle to the axis, how
// fast a turn about the axis turns the tool).
void kin_tool_radii(const double mach[5], double up, double radii[2], double across[2]);
