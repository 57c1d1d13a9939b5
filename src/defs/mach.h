// The machine definition (MachineDef): the machine around the NC program -- tool
// changer, rapid and feed limits, screen orientation of the axes, rotary type and
// rotary axes, table and head positions and offsets, which axes move the table, stroke
// ranges and the view centre. The machine part models named by the same file live in
// defs/mach_model.h; the reader is mtl_read (defs/mtl.h).
//
// Four members carry the g_ prefix because the kinematics, the checks, the view and the
// panels read them everywhere (g_machine_name, g_axis_direction, g_rot_type,
// g_default_tool_axis, and g_axis_count which no reader sets); the rest sit in the
// record g_machine_def. Fields commented "kept" are not reset by a read.
//
// Written by mtl_read only; read by kinematics, tools (angle head, holder offset),
// checks, view and panels.
#pragma once

#include <cstdint>

constexpr int MACH_NAME_SIZE = 256;
constexpr int MACH_STROKE_SETS = 6;
constexpr int MACH_ROUTE_CHARS = 10;
constexpr int MACH_ROUTE_STEPS = MACH_ROUTE_CHARS + 1;

// One stroke set: per axis X, Y, Z, rotary 1, rotary 2 a flag and [minimum, maximum].
struct StrokeSet {
    int given[5];
    double range[5][2];
};

// Tool change route: in each step the axes X, Y, Z, rotary 1, rotary 2 that move.
struct ToolChangeRoute {
    int step_count;
    int steps[MACH_ROUTE_STEPS][5];
};

struct MachineDef {
    int atc_type;                       // 1 DIRECT, 2 WAIT, 3 WAIT2
    int atc_direct_mode;                // 4 after "DIRECT T"
    int atc_direct_value;               // kept
    int tool_change_position_given;
    double tool_change_position[5];     // X, Y, Z kept; rotaries reset to 0
    char tool_change_route_text[MACH_ROUTE_CHARS + 1];
    ToolChangeRoute tool_change_route;
    float tool_change_time;             // kept; 1.0
    float rapid[3];                     // kept; 10000.0
    float rapid_acceleration[3];        // kept; 0.1
    float max_feedrate[3];              // kept; 10000.0
    float acceleration[3];              // kept; 0.3
    int rotary1_axis, rotary2_axis;     // 0 X, 1 Y, 2 Z (0 and 2)
    int rotary1_others[2], rotary2_others[2];
    double rotary1_vector[3], rotary2_vector[3];
    int rotary_codes[2];                // the controller's A/B/C-CODE reverse flag of each rotary letter
    double axis1_angle, axis2_angle;    // degrees, as read
    int axis1_vector_given, axis2_vector_given;
    double axis1_vector[3], axis2_vector[3];
    int axis1_angle_given, axis2_angle_given;
    double axis1_tilt[2], axis2_tilt[2];  // cosine, sine
    double axis1_turn[2], axis2_turn[2];  // cosine, sine
    int table_type;                     // 0 NO, 1 PLANE, 2 CIRCLE, 3 AXIS, 4 LATHE (1)
    int table2_type;                    // (2)
    int head_type, head1_type, head2_type;  // 0 when "NO" (2)
    double angle_head[3];               // A, B, C in degrees
    int angle_head_active;
    double table_position[3], table_offset[3];
    double head_position[3], head_offset[3];
    double table_centre[3], head_centre[3];
    // TABLE machines: the point the view turns the second table axis about, the table position
    // with the table offset on the two axes rotary 2 turns (where the kinematics put that axis).
    double display_origin[3];
    double tool_holder_offset;
    uint8_t table_moves[3];             // 1: that axis moves the table
    uint8_t table_move_count;
    int stroke_set_count;
    StrokeSet stroke_sets[MACH_STROKE_SETS];
    double view_centre[3];
    int view_centre_given;
};

extern MachineDef g_machine_def;
extern char g_machine_name[MACH_NAME_SIZE];
extern int g_axis_direction;            // screen orientation code of the axes
extern int g_rot_type;                  // 0 none, 1 HEAD, 2 TABLE, 3 MIX
extern double g_default_tool_axis[3];   // (0, 0, 1)
extern int g_axis_count;                // 4 or 5; 5 until an owner decides otherwise

// Conversions between the tool direction and the angle-head angles (degrees).
void mach_tool_dir_to_angles(const double dir[3], double* a, double* c);
void mach_angles_to_tool_dir(double a, double b, double c, double dir[3]);
