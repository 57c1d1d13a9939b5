// Offset trimming: the finishing passes of the work offset and of the difference-painting
// offset (work/work_offset.h). The fill passes give a family the material its crossing
// families show where the Z and Horizon manners gave it none; the gap passes close gaps
// narrower than a grid cell that no crossing line passes through.
//
// A value v on a line's axis lies in cell trunc((v - g0)/p), g0 the first grid coordinate of
// that axis, and is on the grid when (v - g0)/p equals its own truncation.
#pragma once

#include "work/work.h"

#include <cstdint>

// Horizon manner: a Z-line cell [coord_z[k], coord_z[k+1]] at (i, y) is added where the X lines
// at (y, k) and (y, k+1) both hold coord_x[i]; then the same from the Y lines.
bool work_offset_fill_z_from_xy(WorkModel* work);
// Z manner: an X-line cell [coord_x[i], coord_x[i+1]] at (y, k) is added where the Z lines at
// (i, y) and (i+1, y) both hold coord_z[k]; then the Y-line cells from the Z lines.
bool work_offset_fill_xy_from_z(WorkModel* work);
// Both gap passes on every line (families Z, X, Y); a line whose count changes is stored with
// colour 0 and id 0 on every end. Lines are independent: they run on the pool's threads.
bool work_close_small_gaps(WorkModel* work);
// One-cell gaps next to a zero-length interval. out holds count values; counts 0, 1 and 3 give
// an empty line.
void dexel_close_degenerate_gaps(const double* values, int32_t count, double pitch,
                                 const double* coords, double* out, int32_t* out_count);
// Gaps with no grid coordinate strictly inside (a zero-length gap on a grid coordinate stays).
void dexel_close_cell_gaps(const double* values, int32_t count, double pitch,
                           const double* coords, double* out, int32_t* out_count);
