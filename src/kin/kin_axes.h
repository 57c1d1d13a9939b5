// The machine's rotary geometry as the kinematics read it: for rotary axis j (1 or 2) the
// coordinate it turns about, its in-plane pair, its form (plain, inclined, general vector) with
// the tilt and turn cosines, its direction sign; the head and table points; the tool length.
// Only the kin_*.cpp files include this; the values come from the machine and controller
// definitions (defs/mach.h, defs/ctl.h) and the current tool (defs/tool_profile.h).
#pragma once

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"

constexpr double KIN_PI = 3.141592653589793;
constexpr double KIN_TWO_PI = 6.283185307179586;

enum { KIN_FORM_PLAIN = 0, KIN_FORM_INCLINED = 1, KIN_FORM_VECTOR = 2 };

inline int kin_axis_index(int j) {
    return j == 1 ? g_machine_def.rotary1_axis : g_machine_def.rotary2_axis;
}
inline const int* kin_axis_pair(int j) {
    return j == 1 ? g_machine_def.rotary1_others : g_machine_def.rotary2_others;
}
// The inclination takes precedence over a vector. A vector is defined for axes about X or Y
// only; an axis about Z given by a vector turns plainly.
inline int kin_axis_form(int j) {
    const MachineDef& m = g_machine_def;
    if (j == 1 ? m.axis1_angle_given : m.axis2_angle_given) return KIN_FORM_INCLINED;
    if ((j == 1 ? m.axis1_vector_given : m.axis2_vector_given) && kin_axis_index(j) != 2)
        return KIN_FORM_VECTOR;
    return KIN_FORM_PLAIN;
}
// Cosine and sine of the tilt (inclination or elevation) and of the turn within X-Y.
inline const double* kin_axis_tilt(int j) {
    return j == 1 ? g_machine_def.axis1_tilt : g_machine_def.axis2_tilt;
}
inline const double* kin_axis_turn(int j) {
    return j == 1 ? g_machine_def.axis1_turn : g_machine_def.axis2_turn;
}
// +1, or -1 for "REVERSE".
inline int kin_axis_sign(int j) { return g_rot_sign[j - 1] < 0 ? -1 : 1; }

inline bool kin_five_axes() { return g_axis_count == 5; }
inline bool kin_tool_dir_tilted() { return g_machine_def.angle_head_active != 0; }
// "TCL COORDINATE" = "TABLE".
inline bool kin_tcl_table_coord() { return g_tcl_coordinate == 0; }

// Gauge point to tip of the current tool.
inline double kin_tool_len() { return g_tool_gauge_length; }
