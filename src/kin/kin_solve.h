// Rotary-axis solution (inverse kinematics).
//
// Turns a tool-axis vector into the two rotary-axis angles: every candidate pair the machine's
// geometry allows, filtered by the preferred tilt direction and the rotary ranges, one chosen by
// its distance from the current angles with fixed tie-breaks. It never fails: with no candidate
// the angles are (0, 0).
//
// Called by the chain for tilted planes, by the move stepper for tool-axis-vector moves, the
// path run, and the block interpreter (kin_solve_rotary_nc for reader plug-in positions).
#pragma once

// Number of accepted candidates of the last kin_solve_rotary (0, 1 or 2).
extern int g_rot_solution_count;

// Warning of a long rotary move (angles before and after, degrees). The report writer sets it;
// null writes nothing.
extern void (*g_kin_long_move_hook)(double r1_before, double r2_before, double r1_after,
                                    double r2_after);

// axis: tool-axis vector in work coordinates (any length); ref: the current angles (degrees);
// range_on, range1, range2: the rotary ranges [min, max] (degrees); out: the angles (degrees).
void kin_solve_rotary(const double axis[3], const double ref[2], const int range_on[2],
                      const double range1[2], const double range2[2], double out[2]);
// The same for inclined or general-vector rotary axes (entered through kin_solve_rotary).
void kin_solve_rotary_inclined(const double axis[3], const double ref[2], const int range_on[2],
                               const double range1[2], const double range2[2], double out[2]);
// Variant for positions delivered by a reader plug-in: machine strokes as ranges, the smallest
// |angle1| + |angle2| wins; no warning, no count.
void kin_solve_rotary_nc(const double axis[3], double out[2]);
