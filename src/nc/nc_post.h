// Geometry between the block interpreter and the kinematics: the post-block transform that turns a block's programmed end point into the commanded
// position (tiny values zeroed, tool-length offset, stacked G68 rotations, mirror),
// scaling of coordinates, the polar angle and the rotation of points about a centre.
// Called by the block interpreter and by the run drivers after each nc_step.
#pragma once

// Scaling. (The plane selection, nc_set_plane, lives with the plane in defs/nc_modal.h: the
// controller definition reader calls it too.)
// value' = (value - centre) x factor + centre on the enabled axes while scaling is on and
// the block is not G92; the first two axes of idx are scaled, the third copied.
void nc_scale_coord(const int idx[3], const double p[3], double out[3]);
void nc_scale_value(int axis, double* value);
// radius = |(x, y)|, angle in degrees 0 ... 360 (270 for (0, -1)); radius 0 gives angle 0.
void nc_polar_angle(double x, double y, double* radius, double* angle);

// Rotation of points in a plane (a, b = axes[0], axes[1]) about a centre.
void nc_rotate_point(double p[3], const int axes[3], double cos_a, double sin_a, const double centre[3]);
void nc_unrotate_point(double p[3], const int axes[3], double cos_a, double sin_a, const double centre[3]);
// The twins of the G68 stack: turn by the angle (unrotate: by its negative). The centre
// is given in the order of axes (centre[0] on axes[0] ...). With g_rot_relative the
// point is turned and the centre added on all three axes; otherwise the point is turned
// about the centre in the plane and its third axis is kept.
void nc_rotate_point2(double p[3], const int axes[3], double cos_a, double sin_a, const double centre[3]);
void nc_unrotate_point2(double p[3], const int axes[3], double cos_a, double sin_a, const double centre[3]);
// The coordinate rotation in force (g_rot_state 2 with a level): 1 with the unit X, Y and Z axes
// turned by every level in turn (rows of axes) and the first level's centre (per coordinate);
// 0 without one.
int nc_rotation_axes(double axes[9], double centre[3]);
// Cosine and sine of an angle in degrees, exact at 0, +-90, +-180, +-270 and +-360.
void nc_exact_cos_sin(double deg, double* cos_a, double* sin_a);

// Adds the tool-length vector g_tool_len_vector to a point (automatic tool offset of
// lathe-type and angled-head controllers).
void nc_add_tool_len_vector(double p[3]);

// The length term an unrotated block adds to its target: the tool-length vector with the
// automatic tool offset, else the length offset along its axis while it applies.
void nc_length_term(double term[5]);

// Arc fields (unit start and end vectors, radii, swept angle, length, rise) of the current
// arc move from its centre g_arc_centre, g_nc_prev and g_nc_target; an end on the start
// is a full circle.
void nc_arc_from_centre();

// Post-block transform: commanded position from the target (g_nc_cmd_pos).
void nc_post_block();
// The same transform for the control points of the B-spline in g_nurbs, in place: the
// stacked G68 rotations (last level first, centres scaled), then the mirror. The data
// check uses it; the runs put every evaluated point through nc_post_block instead.
void nc_mirror_points();
