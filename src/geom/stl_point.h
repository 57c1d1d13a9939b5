// Point-in-triangle tests by angles, shared by the STL readers, the cast of triangles onto dexel
// lines and the segment/triangle tests of the cutting and interference code. A triangle is nine
// doubles: vertex 1, vertex 2, vertex 3, each (x, y, z). Axis indices are 0 x, 1 y, 2 z.
//
// Both tests look at the unit vectors from the point to the three vertices: a vertex closer
// than 0.01 gives 1; a pair of opposite directions (cosine below -0.999999) puts the point on
// that edge and gives 2; otherwise the three angles between the directions, each signed by its
// turn, add up to a full turn (2 pi) only when the point is inside, so an absolute sum above
// 6.0 means inside.
#pragma once

// 3-D test of a point in the triangle's plane: 1 vertex, 2 edge, inside 21 / 22 / 23 when the
// z / x / y component of the first two directions' cross product gave the turn sense, 0 outside.
int stl_point_in_facet(const double triangle[9], const double point[3]);

// The same test projected onto the plane of axis_a and axis_b: 1, 2, 21 or 0.
int geom_inplane_test(const double triangle[9], const double point[3], int axis_a, int axis_b);

// The absolute signed angle sum of the projected test alone (no vertex or edge verdict):
// about 2 pi inside, about 0 outside, 0 when the directions to vertices 1 and 2 are parallel.
// The point must not coincide with a vertex.
double geom_inplane_angle_sum(const double triangle[9], const double point[3], int axis_a,
                              int axis_b);
