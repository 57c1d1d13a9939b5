// Box planes in the work frame: the six faces of an axis-aligned box given in machine
// coordinates, as planes in the frame of a work that lies placed (and possibly turned) on the
// table, where its dexel lines live. Used by the cut by coordinate limits (work/cut_limits.h).
#pragma once

#include "work/work.h"

// Planes (a, b, c, d): a point p lies on a plane when a*px + b*py + c*pz + d = 0. Order: X-min,
// X-max, Y-min, Y-max, Z-min, Z-max; the two planes of a pair share their normal. Each face
// point goes through g_work_place_matrix, plus g_work_place_offset, minus the work's origin,
// then through its inv_orient; each normal through the two matrices only.
void work_box_planes(const WorkModel* work, const double box_min[3], const double box_max[3],
                     double planes[6][4]);
