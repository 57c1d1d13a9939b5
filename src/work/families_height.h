// Dexel families from a height field: when a load fills only one line family with one interval
// per line (a height-field stock file along Z, or an STL mesh cast along one direction), the
// other two families are built by slicing the height field at every grid level of the third
// axis. The height-field stock reader and the one-direction STL import call it.
//
// Heights: with a positive mode the upper end of each source interval (a grid point at level L
// is material when its top is at or above L), otherwise the lower end (material when its
// bottom is at or below L). A source line without an interval is material at no level.
#pragma once

#include "work/work.h"

#include <cstdint>

// Builds the families with direction codes code_a and code_b (2 = Z, 1 = Y, other = X, as for
// dexel_put_ray_dir) from the source family (counts, depth slots, stride): the source line at
// (ia, ib) has index ib*na + ia, coord_a runs along ia, coord_b along ib, levels along the
// source lines (nl of them). Built ends carry colour 0 and id 0. false when the working memory
// or a line's storage could not be allocated (the built families are then incomplete).
//
//   source    code_a, code_b   na, nb, nl   coord_a, coord_b, levels
//   Z lines   0, 1             nx, ny, nz   coord_x, coord_y, coord_z
//   Y lines   2, 0             nz, nx, ny   coord_z, coord_x, coord_y
//   X lines   1, 2             ny, nz, nx   coord_y, coord_z, coord_x
bool dexel_build_row(int32_t code_a, int32_t code_b, int32_t stride, int32_t na, int32_t nb,
                     int32_t nl, double pitch, const double* coord_a, const double* coord_b,
                     const double* levels, const int32_t* source_counts,
                     const double* source_depths, WorkModel* work, int32_t mode);
// The Z-line form: X and Y lines from the Z lines (the height-field reader passes mode 1).
bool dexel_fill_from_x_rays(WorkModel* work, int32_t mode);

// Crossings of level L with one column of n heights (heights[i*stride]) at coordinates
// coords[0..n-1], lowest and highest being the column's extremes: the material intervals along
// the column, at most n+1 values, into out. An infinite height (a column without material)
// puts the crossing on its finite neighbour's coordinate.
void dexel_cross_heights_top(const double* heights, int32_t stride, int32_t n, double lowest,
                             double highest, double pitch, double level, const double* coords,
                             double* out, int32_t* out_count);
void dexel_cross_heights_bottom(const double* heights, int32_t stride, int32_t n, double lowest,
                                double highest, double pitch, double level, const double* coords,
                                double* out, int32_t* out_count);
