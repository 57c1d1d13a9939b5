// Dexel families from crossing rays: an STL stock or product model cast onto the work grid
// along each axis leaves raw lines (values unsorted, repeated, odd in number, or inconsistent
// with the crossing families). This module normalises every line, cross-checks the lines with
// more than one interval against the two crossing families, and sizes the margin grid of a
// product model. The STL import calls, in order: (product model) work_make_margin_grid and the
// allocation; the casting; dexel_normalise_stl or dexel_normalise_all; copy the three count
// arrays into g_cast_counts_*, clear g_cross_redo_*; dexel_build_cross_families pass 0, and
// pass 1 when a redo flag is set; release the saved counts.
//
// Raw line: values in any order, colour bytes carrying the casting's crossing flags in bits
// 0-3 (0 for a clean crossing), ids 0. After normalisation the values ascend without repeats
// (a two-value line may hold two equal values) and each id counts the equal values merged into
// its value.
#pragma once

#include "work/work.h"

#include <cstdint>

// Counts as cast (one per line), taken after normalisation; read, never updated, by the passes.
extern int32_t* g_cast_counts_x;
extern int32_t* g_cast_counts_y;
extern int32_t* g_cast_counts_z;
// Set by pass 0 when it stores a line of that family with an odd count.
extern int32_t g_cross_redo_x;
extern int32_t g_cross_redo_y;
extern int32_t g_cross_redo_z;

// Normalises every line (families Z, X, Y) and clips it to the grid range of its axis (product
// model), or without clipping (stock model). false when a line could not be stored.
bool dexel_normalise_stl(WorkModel* work);
bool dexel_normalise_all(WorkModel* work);
// Sorts n values ascending carrying their colour bytes (ids stay); n = 1 copies value and
// colour 0 into position 1 (the buffers hold two).
void dexel_sort_ends(int32_t n, double* values, uint8_t* colours);
// Cuts a line's material to [lo, hi]; new ends at lo or hi get colour 0 and id 0.
void dexel_clip_ends(int32_t* count, double* values, uint8_t* colours, int32_t* ids, double lo,
                     double hi);
// One pass (0 or 1) of the cross check over the families X, Y, Z (lines of one family in
// parallel: they read only the other two). Needs g_cast_counts_*. Returns 1, -1 when a line
// could not be stored, or -3 when the user stopped it (the work is then not consistent and
// the caller drops it).
int32_t dexel_build_cross_families(WorkModel* work, int32_t pass);
// The target grid: the source's grid with 5 more coordinates at each end of every axis, one
// undo slot, the source's strides; min_out/max_out its corners. The caller copies pitch and
// placement, then sets the grid up and allocates it.
void work_make_margin_grid(const WorkModel* source, WorkModel* target, double min_out[3],
                           double max_out[3], int32_t* margin_x, int32_t* margin_y,
                           int32_t* margin_z);
