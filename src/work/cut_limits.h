// Cut by coordinate limits ("XYZ cut"): trims the current slot of a work by a box given as
// minimum and maximum X, Y and Z, keeping only the inside or, with "Remove specified range",
// removing it. The shell asks work_query_placement and work_rotary_is_set first, fills its
// dialog from the material bounds (work/bounds.h), pushes the undo ring and calls work_xyz_cut;
// no display block is marked (the shell has the view rebuilt). New ends get colour 0 and id 0.
//
// Family arguments: axis 1 and axis 2 are the family's in-plane axes in line-index order (Z
// lines: X, Y; X lines: Y, Z; Y lines: Z, X); count1 is the inner count of the line index
// (line = j*count1 + i, at coords1[i], coords2[j]).
#pragma once

#include "work/work.h"

#include <cstdint>

// Settings of the cut, set by the shell's dialog.
extern int32_t g_xyz_cut_remove;          // 1: remove the inside of the box; 0: keep only it
extern int32_t g_limits_in_work_coords;   // 1: limits in work coordinates; 0: machine
extern int32_t g_xyz_cut_limit_set[6];    // X min, X max, Y min, Y max, Z min, Z max take part
extern int32_t g_xyz_work_rotated;        // work_query_placement's answer
extern int32_t g_xyz_rotary_set;          // work_rotary_is_set's answer

// Half-infinite pieces removed when a line is clipped reach these.
constexpr double XYZ_CUT_OPEN_LOW = -99999999.0;
constexpr double XYZ_CUT_OPEN_HIGH = 99999999.0;

// The cut. A box with a minimum above its maximum is empty: nothing is removed in remove mode,
// everything in keep mode. false when a line could not be stored for want of memory (that
// line is unchanged).
bool work_xyz_cut(WorkModel* work, const double box_min[3], const double box_max[3]);

// Keep mode, axis-aligned: empties the lines whose grid point lies outside [lo1, hi1] x
// [lo2, hi2] (a coordinate equal to a limit is inside).
bool work_xyz_cut_outside_lines(int32_t count1, const double* coords1, int32_t count2,
                                const double* coords2, int32_t stride, int32_t* counts,
                                double* depths, uint8_t* colours, int32_t* ids, double lo1,
                                double hi1, double lo2, double hi2);
// Keep mode, axis-aligned: clips every line to [lo, hi] along its axis.
bool work_xyz_cut_clip_lines(int32_t count1, int32_t count2, int32_t stride, int32_t* counts,
                             double* depths, uint8_t* colours, int32_t* ids, double lo, double hi);
// Remove mode, axis-aligned: the lines strictly inside the cross-section (on the axes that cut)
// lose [lo, hi] when their own axis cuts, all their material when it does not.
bool work_xyz_cut_inside_lines(int32_t count1, int32_t count2, int32_t axis_cuts, int32_t cuts1,
                               int32_t cuts2, int32_t stride, int32_t* counts, double* depths,
                               uint8_t* colours, int32_t* ids, double lo, double hi,
                               const double* coords1, double lo1, double hi1,
                               const double* coords2, double lo2, double hi2);
// The general cut of one family against the six planes (work/box_planes.h), in the mode of
// g_xyz_cut_remove; pairs whose two limit flags are both 0 are skipped.
bool work_xyz_cut_planes(int32_t line_axis, int32_t axis1, int32_t axis2, int32_t count1,
                         const double* coords1, int32_t count2, const double* coords2,
                         int32_t stride, int32_t* counts, double* depths, uint8_t* colours,
                         int32_t* ids, const int32_t limit_flags[6], const double planes[6][4]);
