// Cutting with an STL tool (type 999): the current tool's triangle mesh (g_tool_model,
// defs/tool_select.h) is placed at the machine position, each facet is cast onto the dexel
// lines it covers, the crossings of each line are collected in the scratch line set
// (work/line_set.h), sorted and paired into tool intervals, and those are subtracted from the
// work. Called by the cut at a pose (work/cut_pose.h) after it has set the views' boxes.
#pragma once

#include "work/dexel_view.h"
#include "work/line_set.h"

#include <cstdint>

// The whole STL tool cut of one step on the current work. Returns 0.
int32_t work_cut_by_polytool();

// Appends the triangle's crossing depth to every covered line (i_lo..i_hi along a, j_lo..j_hi
// along b) of one family whose work line holds material. plane: computed on first need (all
// zeros until then).
int32_t dexel_cast_triangle(const double tri[9], double plane[4], int32_t k, int32_t a, int32_t b,
                            int32_t i_lo, int32_t i_hi, int32_t j_lo, int32_t j_hi, int32_t n_a,
                            const double* coord_a, const double* coord_b, int32_t stride,
                            const int32_t* work_counts, int32_t* scratch_counts,
                            double* scratch_depths);
// Where q lies against the triangle in the (a, b) projection: 0 outside, 1-3 on vertex 1-3,
// 4 on edge 1-2, 5 on edge 2-3, 7 inside (or on edge 3-1).
int32_t geom_point_in_triangle_2d(const double tri[9], const double q[3], int32_t k, int32_t a,
                                  int32_t b);
// Turns each scratch line's crossings into sorted tool intervals overlapping the work line's
// material span.
void dexel_pair_crossings(int32_t line_count, int32_t stride, const int32_t* work_counts,
                          const double* work_depths, int32_t* scratch_counts,
                          double* scratch_depths);
void dexel_sort_values(int32_t n, double* values);
// Drops values equal to the value kept before them; fewer than 2 left gives 0.
void dexel_collapse_equal(int32_t* n, double* values);
// Subtracts the tool intervals of every line in the view's box from the work.
void dexel_cut_range(DexelView* view, const int32_t* scratch_counts, double* scratch_depths);
