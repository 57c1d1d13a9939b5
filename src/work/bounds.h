// Measurements of the work's material: its extent in the world (machine table) frame and in
// the displayed program coordinates, and the volume change between the previous undo slot and
// the current one ("$VOLUME" of the cutting report). Called by the stock readers, the XYZ-cut
// dialog, the extents pane and the cutting report.
#pragma once

#include "work/work.h"

#include <cstdint>

// Volume change of the current work from the previous undo slot to the current one, in mm^3:
// negative when material was removed. Set by work_removed_volume.
extern double g_removed_volume;

// Smallest box in the world frame holding the first and last value of every non-empty line.
// A work without material gives min 1e12 and max -1e12 on every axis.
void work_material_bounds(const WorkModel* work, double min[3], double max[3]);
// The same box with each end point taken on into the displayed coordinates
// (kin_work_to_display).
void work_material_bounds_display(const WorkModel* work, double min[3], double max[3]);

// g_removed_volume for g_works[g_cur_work] (0 without a defined work): the volume of the family
// with the most differing lines between the previous slot (cur_slot - 1, or top_slot below 0)
// and the current one; ties go to Z, then X, then Y.
void work_removed_volume();
// One family between two slots: lines at outer index o and inner index i (line o*inner + i);
// a line whose material length changed adds (Lc - Lp) times cell_area, halved on the first or
// last outer index and again on the first or last inner index.
void work_volume_diff_family(int32_t stride, int32_t inner, int32_t outer, double cell_area,
                             const int32_t* prev_counts, const double* prev_depths,
                             const int32_t* cur_counts, const double* cur_depths,
                             int32_t* out_differing, double* out_volume);
