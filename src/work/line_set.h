// Depth-only line sets: a scratch copy of a work's three line families that holds depths only
// (no colours, ids or undo slots). The STL tool cut collects the crossing depths of every line
// in `g_dexel_scratch`, then pairs and subtracts them. The tool table reader and the main
// window allocate it for the current work's shape; every STL tool step fills and clears it.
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
};

extern DexelLineSet g_dexel_scratch;

// The set works on g_dexel_scratch with the shape of `work` (line counts and strides).
// Allocation returns false, with nothing held, when the memory is not there.
bool dexel_alloc_line_set(const WorkModel* work);
void dexel_free_line_set(const WorkModel* work);
// Frees the blocks of long lines and empties every line; the arrays stay.
void dexel_clear_line_set(const WorkModel* work);
// Appends one value; false (line unchanged) when a block cannot be grown.
bool dexel_line_append(int32_t stride, int32_t* count, double* line_slots, double value);
// The values of a line of the set (its slots or its block).
const double* dexel_line_set_values(int32_t stride, int32_t count, const double* line_slots);
