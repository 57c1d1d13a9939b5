// Triangle geometry: bounds and plane of a triangle, segment and triangle crossings (STL tool
// cut, interference checks against machine part models), point-in-projected-triangle tests of
// the casts onto dexel lines, spike smoothing of cast height tables and the classification of
// axis-aligned orientations. A triangle is nine doubles: vertex 1, 2, 3, each (x, y, z).
#pragma once

#include "geom/stl_facet.h"

#include <cstddef>
#include <cstdint>

// Bounds and plane.
void geom_triangle_bounds(const void* ctx, const double tri[9], double min[3], double max[3]);
// Unit normal and d = -(n.V1); the sign makes the first non-zero normal component positive.
void geom_triangle_plane(const double tri[9], double plane[4]);

// Crossings: 1 when the segment p0->p1 (ends included) meets the plane inside the triangle.
int32_t geom_segment_hits_triangle(const double plane[4], const double tri[9], const double p0[3],
                                   const double p1[3], double hit[3]);
// The same for a plane normal to axis k; the inside test runs in the plane of axes i and j.
int32_t geom_segment_hits_axis_triangle(const double plane[4], const double tri[9], int32_t k,
                                        int32_t i, int32_t j, const double p0[3],
                                        const double p1[3], double hit[3]);
// 1 when an edge of triangle b (V1->V2, V2->V3, V3->V1) crosses triangle a.
int32_t geom_triangles_intersect(const double tri_a[9], const StlFacetRec* rec_a,
                                 const double tri_b[9]);

// Squared distance from p to the nearest point of the triangle.
double geom_point_triangle_dist2(const double tri[9], const double p[3]);
// The solid angle the triangle subtends at p, signed by its winding (positive where it turns
// counter-clockwise seen from p); the sum over a closed mesh is 4 pi inside it and 0 outside.
double geom_triangle_solid_angle(const double tri[9], const double p[3]);
// The solid angle a closed mesh of `count` triangles (nine doubles each) takes about p, made
// positive: 4 pi inside it, 2 pi on a face, 0 outside.
double geom_mesh_winding(const double* tris, size_t count, const double p[3]);

// Point in the triangle projected onto axes a and b.
// 1 within 0.01 of a vertex, 2 on an edge, 3 inside, 0 outside.
int32_t geom_point_in_tri_proj(const double tri[9], int32_t a, int32_t b, const double q[3]);
// 1..3 exactly on vertex 1..3, 4..6 strictly inside the edge V1-V2, V2-V3, V3-V1 (axis-parallel
// or slanted; every triangle sharing the edge gives its edge code), 7 inside, 0 outside.
int32_t geom_point_in_tri_proj_ex(const double tri[9], int32_t a, int32_t b, const double q[3]);

// Height tables.
// The table holds m rows of n cells of `stride` doubles; side < 1 looks at each cell's first
// double, else its second. A cell within 1e-4 of `level` whose two neighbours along a row (then
// along a column) both lie more than 0.1 beyond the level (below on the low side, above on the
// high side) takes their mean.
void dexel_tolerance_pass(int32_t side, int32_t n, int32_t m, int32_t stride, double* table,
                          double level);

// Orientation: 1 exactly the identity, 2..28 the other axis-aligned orientations (read from
// their key entries), 101 / 103 when only m[0] / m[4] is 1, 0 otherwise (exact comparisons).
int32_t geom_orientation_code(const double m[9]);
