// The program-to-machine chain.
//
// kin_to_machine turns the current position into everything the cut and the checks need for
// one instant: the machine axes, the tool tip and the tool axis in work coordinates. It runs
// forwards (program to machine) for ordinary blocks, with polar, cylinder and tilted-plane
// modes, and backwards when the axes were given in machine coordinates. Positions are five
// doubles X, Y, Z, R1, R2 (mm, degrees); program = machine - g_work_offset, value by value.
//
// Called by the simulation worker and the path run for each step, by the data check, the main
// window, the dialogs and the reload of changed definitions.
#pragma once

// Tool tip and unit tool axis (tip towards the spindle) of the current position, in work
// coordinates; written by every kin_to_machine.
extern double g_tool_tip[3];
extern double g_tool_axis[3];

// ---- Modes the interpreter sets and the chain reads ----------------------------------------

// Frame of a tilted working plane: origin, unit axes X', Y', Z' stored as rows (apply with
// geom_mat3_mul_vec: x X' + y Y' + z Z'), the stored inverse, and what built it (rotation-order
// code, incremental flag, three angles in degrees, frame offset and base).
struct TiltPlane {
    double origin[3];
    double axes[9];
    double inverse[9];
    int order_code;
    int incremental;
    double angles[3];
    double offset[3];
    double base[3];
};
extern TiltPlane g_tilt_plane;
extern int g_tilt_plane_on;              // 1 in force; 0 or -1 off
extern int g_tilt_plane_tool_axis;       // the plane turns the tool axis
extern int g_tilt_plane_angle_mode;      // 2: the rotary angles are g_tilt_plane_angles
extern double g_tilt_plane_angles[2];    // rotary angles of the plane (degrees)
extern int g_tilt_plane_add_rot_offset;  // machine angles = program angles + work offset
extern double g_plane_spc;               // "SPC" angle (degrees) of the last spatial PLANE
// Polar coordinates: X, Y become radius and rotary-2 angle.
extern int g_polar_on;
extern double g_polar_angle_offset;
// Cylinder interpolation: the rotary-2 angle is the program's g_cyl_axis value / divisor.
extern int g_cyl_on;
extern int g_cyl_axis;
extern double g_cyl_divisor;
// Angles added to the rotary axes in tool-centre-point mode (set by the run drivers).
extern double g_rot_angle_offset[2];

// Records a finding on the NC data (a tilted plane the chain cannot build): the interpreter
// sets it to its own warning, which names the line (nc_attach_hooks). Null: nothing is recorded.
extern void (*g_kin_warn)(const char* text);

// ---- The chain --------------------------------------------------------------------------------

// The chain for the current position (reads and writes the position globals).
void kin_to_machine();

// Work offset taken off all five values: out = in - g_work_offset.
void kin_sub_work_offset(const double in[5], double out[5]);

// Tilted working plane: tool-tip point in work coordinates to program X Y Z of the plane, and
// back.
void kin_coord_rotate(const double point[3], double out[3]);
void kin_plane_to_work(const double prog[3], double out[3]);

// The tool-length term (gauge length less the arbor shift) added to a machine position:
// along the default tool axis on a head tilted by construction, else on Z.
void kin_add_length_term(double mach[5]);
// A machine position less the work offset (five values) turned into the target the backward
// chain leaves after a machine-coordinate move: the tool-length term and the length offset
// (or the tool-length vector) taken off.
void kin_machine_block_target(double p[5]);
// End of tool-centre-point control: the program position (start, target, commanded and
// last absolute copies, g_prog_pos) taken back from the machine position, so that the
// machine does not move when the control ends.
void kin_origin_tool_shift();

// Tilted-plane frames of g_tilt_plane (rows X', Y', Z' and their inverse).
// kin_axis_order: the unit frame turned about X, Y and Z by the three angles in turn; the
// origin becomes 0. kin_axis_order2: the frame of the rotation-order code (three base-4
// digits, 1 X, 2 Y, 3 Z: 27, 39, 57, 45, 30, 54; 128 added for the two-angle variant whose
// second turn has its sine negated; 125 the X Y Z order without the third angle), started
// from the current frame when the plane is incremental; origin = frame x offset + base.
void kin_axis_order();
void kin_axis_order2();
// The plane angle (degrees) that the order code in force names (first, second or third by the
// code), kept by the rotary-axis solution for an axis along the tool; default_angle when the
// code names none.
double kin_axis_order3(double default_angle);

// Tool-length offset vector g_tool_len_vector for a rotary angle (degrees).
void kin_tool_length_vector(double angle);
// Mazak G43 P1 (set by the interpreter): the length runs along the tilted B axis, not along Z.
extern int g_mazak_len_vec;

// Sets the hooks through which the definition readers ask the kinematics (defs/cfg_hooks.h).
void kin_attach_hooks();
