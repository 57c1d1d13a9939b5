// Stroke limits and rotary angle choice.
//
// Whether a machine position lies within the machine's stroke sets (and which axis is over),
// how a rotary angle is moved by whole turns next to a reference or into a range, which way a
// rotary axis turns between two angles and whether a change goes the preferred way.
//
// Called by the simulation's stroke check (alarm 91 "Over Stroke of %c-axis!"), the rotary-axis
// solution (kin_solve.h), the move stepper and the data check.
#pragma once

// Letter of the axis last found over stroke; the alarm text shows it.
extern char g_stroke_letter;
// Preferred tilt direction: 0 none, 1 positive, -1 negative (interpreter reset, PLANE ... SEQ).
extern int g_rot_pref_dir;

// First enabled axis of stroke set 0 beyond its limits by more than 1e-5, or -1.
int kin_find_axis_over(const double pos[5]);
// Axis to report over stroke, or -1 when the position lies inside some stroke set.
int kin_check_stroke(const double pos[5]);
// Moves each ranged angle (radians) by at most one turn into its range; 1 when both fit.
int kin_check_rotary_range(double* angle1, double* angle2);
// Brings angle (radians) within pi of ref (degrees), then into [lo, hi] (degrees) when
// range_on; 1 when placed, 0 (angle unchanged) when no whole-turn shift lands in the range.
int kin_fit_angle(double ref, int range_on, double lo, double hi, double* angle);
// 1 when the two angle changes respect g_rot_pref_dir.
int kin_rotary_direction_ok(double d1, double d2);
// Adds or subtracts whole turns until the angle (degrees) reaches one bound.
void kin_wrap_angle(double* angle, double lo, double hi);
// Turning amount (degrees) from start to end: the short way in absolute mode.
double kin_rotary_delta(double start, double end);
