// A machine for the kinematics tests: the definition records filled directly, and a seeded
// generator of random poses.
#pragma once

#include <cmath>
#include <cstring>
#include <random>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "kin/kin.h"
#include "nc/nc_state.h"

constexpr double KIN_TEST_PI = 3.141592653589793;

inline void kin_test_pair(int k, int pair[2]) {
    pair[0] = k == 0 ? 1 : (k == 1 ? 2 : 0);
    pair[1] = k == 0 ? 2 : (k == 1 ? 0 : 1);
}

// Five axes of type `type` with rotary 1 about a1 and rotary 2 about a2 (0 X, 1 Y, 2 Z), no
// offsets, tool length len, straight tool, normal directions.
inline void kin_test_machine(int type, int a1, int a2, double len = 100.0) {
    std::memset(&g_machine_def, 0, sizeof g_machine_def);
    g_rot_type = type;
    g_axis_count = 5;
    g_default_tool_axis[0] = 0.0;
    g_default_tool_axis[1] = 0.0;
    g_default_tool_axis[2] = 1.0;
    g_machine_def.rotary1_axis = a1;
    g_machine_def.rotary2_axis = a2;
    kin_test_pair(a1, g_machine_def.rotary1_others);
    kin_test_pair(a2, g_machine_def.rotary2_others);
    g_machine_def.axis1_turn[0] = g_machine_def.axis2_turn[0] = 1.0;
    g_machine_def.axis1_tilt[0] = g_machine_def.axis2_tilt[0] = 1.0;
    g_machine_def.stroke_set_count = 1;
    g_rot_sign[0] = g_rot_sign[1] = 1;
    g_rot_shortest[0] = g_rot_shortest[1] = 0;
    g_angle_fanuc2 = 0;
    g_is_heidenhain = g_is_siemens = g_is_osp = g_is_mazak = 0;
    g_tcl_coordinate = 1;
    g_auto_tool_offset = 0;
    g_tool_gauge_length = len;
    g_cur_arbor_shift = 0.0f;
    g_len_offset = 0.0;
    g_len_comp_dir = 0;
    g_len_axis = 2;
    g_tcp_mode = 0;
    g_pos_input_mode = 0;
    g_block_mach_coord = 0;
    g_gcode_special = 0;
    g_incremental = 0;
    g_motion_mode = 1;
    g_rot_pref_dir = 0;
    g_rot_solution_count = 0;
    g_tilt_plane_on = 0;
    g_tilt_plane_tool_axis = 0;
    g_tilt_plane_add_rot_offset = 0;
    g_polar_on = 0;
    g_polar_angle_offset = 0.0;
    g_cyl_on = 0;
    g_rot_angle_offset[0] = g_rot_angle_offset[1] = 0.0;
    g_work_place_rotated = 0;
    g_run_mode = 0;
    g_kin_long_move_hook = nullptr;
    std::memset(g_work_offsets, 0, sizeof g_work_offsets);
    g_work_offset_index = 0;
    for (int i = 0; i < 5; i++) g_work_offset[i] = 0.0;
    g_tool_len_vector[0] = g_tool_len_vector[1] = g_tool_len_vector[2] = 0.0;
}

// Axis j inclined by deg degrees (towards the first coordinate of its pair).
inline void kin_test_incline(int j, double deg) {
    double* tilt = j == 1 ? g_machine_def.axis1_tilt : g_machine_def.axis2_tilt;
    (j == 1 ? g_machine_def.axis1_angle_given : g_machine_def.axis2_angle_given) = 1;
    tilt[0] = std::cos(deg * KIN_TEST_PI / 180.0);
    tilt[1] = std::sin(deg * KIN_TEST_PI / 180.0);
}

// Axis j given by a direction: elevation and turn within X-Y (degrees).
inline void kin_test_vector(int j, double elev, double turn) {
    double* tilt = j == 1 ? g_machine_def.axis1_tilt : g_machine_def.axis2_tilt;
    double* tn = j == 1 ? g_machine_def.axis1_turn : g_machine_def.axis2_turn;
    (j == 1 ? g_machine_def.axis1_vector_given : g_machine_def.axis2_vector_given) = 1;
    tilt[0] = std::cos(elev * KIN_TEST_PI / 180.0);
    tilt[1] = std::sin(elev * KIN_TEST_PI / 180.0);
    tn[0] = std::cos(turn * KIN_TEST_PI / 180.0);
    tn[1] = std::sin(turn * KIN_TEST_PI / 180.0);
}

// A layout of the rotary axes: the machine's type, the axes rotaries 1 and 2 turn about, and the
// form each axis is given in (0 plain, 1 inclined by 45 degrees, 2 a vector).
struct KinTestLayout {
    const char* name;
    int type, a1, a2;
    int form1, form2;
};

inline void kin_test_layout(const KinTestLayout& l, double len = 100.0) {
    kin_test_machine(l.type, l.a1, l.a2, len);
    if (l.form1 == 1) kin_test_incline(1, 45.0);
    if (l.form1 == 2) kin_test_vector(1, 30.0, 25.0);
    if (l.form2 == 1) kin_test_incline(2, 45.0);
    if (l.form2 == 2) kin_test_vector(2, 30.0, 25.0);
}


// Head and table points that are not zero, so that every term of the chains counts.
inline void kin_test_offsets() {
    const double hp[3] = {3.0, -7.0, 41.0}, ho[3] = {-2.0, 5.0, 13.0};
    const double tp[3] = {120.0, -35.0, 18.0}, to[3] = {-4.0, 9.0, 6.0};
    for (int i = 0; i < 3; i++) {
        g_machine_def.head_position[i] = hp[i];
        g_machine_def.head_offset[i] = ho[i];
        g_machine_def.head_centre[i] = hp[i] + ho[i];
        g_machine_def.table_position[i] = tp[i];
        g_machine_def.table_offset[i] = to[i];
    }
}

// Seeded random machine positions: X Y Z within +-500 mm, angles within +-360 degrees.
struct KinPoseGen {
    std::mt19937_64 rng{20261212};
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    void pose(double m[5]) {
        for (int i = 0; i < 3; i++) m[i] = uniform(-500.0, 500.0);
        m[3] = uniform(-360.0, 360.0);
        m[4] = uniform(-360.0, 360.0);
    }
};
