// Axis orientation codes and display transforms.
//
// Connects machine coordinates with what the 3D view shows: the "AXIS DIRECTION" code of the
// machine definition (machine axes to display axes, its inverse and its OpenGL turns), the shift
// of table-carried axes, the rotation of a five-axis position on table machines, turns about the
// rotary axes, and the active origin (common shift plus the selected work offset) with its
// placement rotation, used to show positions relative to the work origin.
//
// Called by the view, the work placement, the main window, the definition readers and the
// interpreter's offset handlers.
#pragma once

#include <cstdint>

// Minus the machine coordinate of each table-moving axis, 0 for the others.
extern double g_table_shift[3];
// Active origin X Y Z R1 R2: work-offset entry 0 plus the selected entry.
extern double g_active_origin[5];
// The origin point: origin X Y Z turned by the origin's rotary angles (table machines).
extern double g_work_place_offset[3];
// Placement rotation (rows: images of the unit axes), its inverse, and the axis marks.
extern double g_work_place_matrix[9];
extern double g_work_save_matrix[9];
extern double g_origin_axis_marks[9];
extern uint32_t g_work_place_rotated;
extern uint32_t g_origin_point_set;
// Raised whenever the origin or the offsets change; the panels and the view clear it.
extern uint8_t g_offset_changed;

// The view's matrix turn (glRotated semantics: degrees about (x, y, z)); set by the view.
extern void (*g_kin_gl_rotate)(double angle, double x, double y, double z);

// Machine to display axes (T) and display to machine axes (T^-1), in place.
void kin_axis_code_map2(double* x, double* y, double* z);
void kin_axis_code_map(double* x, double* y, double* z);
// Applies the code's turns through g_kin_gl_rotate.
void kin_axis_code_gl();
// g_table_shift from the current machine position.
void kin_axis_code_origin();

// Point and rotation of a five-axis position on table machines; marks = mark_len x matrix.
void kin_rotary_matrix(const double pos[5], double point[3], double matrix[9], double mark_len,
                       double marks[9]);
// Turns about rotary axis 1 (any form) and rotary axis 2 (plain) by a cosine and sine.
void kin_rotate_point_axis(const double p[3], double cos_a, double sin_a, double out[3]);
void kin_rotate_vector_axis(const double v[3], double cos_a, double sin_a, double out[3]);
// A machine-frame point relative to the active origin.
void kin_work_to_display(const double in[3], double out[3]);

// Rotation of the common shift, after a definition file was read.
void kin_offset_matrix_update();
// Recomputes the active origin and its placement after any change of the work offsets.
void kin_active_origin_update();
