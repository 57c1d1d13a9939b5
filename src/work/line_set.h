// Depth-only line sets: a scratch copy of a work's three line families that holds depths only
// (no colours, ids or undo slots). The STL tool cut collects the crossing depths of every line
// in `g_dexel_scratch`, then pairs and subtracts them. The set is made for the current work's
// shape and records that shape itself: it is freed and walked by its own line counts, never by
// a work's, and made again whenever the current work's shape changes (a new, loaded or offset
// work, a tool table read) and before an STL tool cuts a work of another shape. Every STL tool
// step fills and clears it.
//
// A line keeps up to `stride` values in its own slots; a longer line keeps them in a heap block
// whose address stands in its first slot. The block's capacity follows from the count (the next
// power of two), so appends cost amortised O(1) and lines have no length limit.
#pragma once

#include "work/work.h"

#include <cstdint>

struct DexelLineSet {
    int32_t* x_counts;
    double* x_depths;
    int32_t* y_counts;
    double* y_depths;
    int32_t* z_counts;
    double* z_depths;
    // The shape the arrays were made for (0 lines while nothing is held).
    int32_t x_lines, y_lines, z_lines;
    int32_t stride_x, stride_y, stride_z;
};

extern DexelLineSet g_dexel_scratch;

// Makes g_dexel_scratch for the shape of `work` (line counts and strides), releasing what it
// held. false, with nothing held, when the memory is not there.
bool dexel_alloc_line_set(const WorkModel* work);
// Releases the set: the blocks of its long lines, then its arrays.
void dexel_free_line_set();
// Frees the blocks of long lines and empties every line; the arrays stay.
void dexel_clear_line_set();
// The same for lines first..last of one family (0 X, 1 Y, 2 Z lines): a step that knows which
// lines it filled empties only those.
void dexel_clear_line_set_lines(int32_t family, int64_t first, int64_t last);
// True when the set is held with exactly the shape of `work`.
bool dexel_line_set_fits(const WorkModel* work);
// The current work's shape changed: the set is released and, while the current tool is an STL
// tool and `work` has a grid, made again for it (false when that fails; the STL tool cut tries
// again before it cuts).
bool dexel_remake_line_set(const WorkModel* work);
// Appends one value; false (line unchanged) when a block cannot be grown.
bool dexel_line_append(int32_t stride, int32_t* count, double* line_slots, double value);
// The values of a line of the set (its slots or its block).
const double* dexel_line_set_values(int32_t stride, int32_t count, const double* line_slots);
