// Triangle against the stock: whether one triangle of a posed head model passes through the
// material of the current work. Each dexel line of a family that lies under the triangle is cut
// with the triangle's plane; a hit is a crossing inside a material interval of the line that
// lies on the triangle (within 0.01 of a vertex, on an edge, or inside). Called by the head
// checks (sim/chk_head.h) for every head triangle that survives their box tests.
//
// Axes: a is the family's depth axis (along its lines), b the inner and c the outer scan axis;
// Z lines use (z, x, y), X lines (x, y, z), Y lines (y, z, x). A family's line index is
// c * stride + b. The lines are read in place, so a line of any length is tested whole.
#pragma once

#include <cstdint>

#include "work/work.h"

// 1 when the triangle passes through material of this family, else 0. plane is the caller's:
// a normal of (0, 0, 0) means not yet computed, and the first interval that needs it fills it,
// so the three families of one triangle share one computation. Ranges are inclusive.
int chk_triangle_vs_work(const double tri[9], double plane[4], int a, int b, int c, int b_first,
                         int b_last, int c_first, int c_last, int stride, const double* coords_b,
                         const double* coords_c, int capacity, const int32_t* counts,
                         const double* depths);

// A triangle already in the work's frame against the Z, X and Y lines in that order, the index
// ranges taken from the triangle's box: 1, 2 or 3 for the family of the first hit, 0 for none.
int chk_triangle_in_work(const WorkModel* work, const double tri[9]);
