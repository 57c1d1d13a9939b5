/*
 * Collects crossing depths per line in one global scratch set, with short lines kept in a fixed
 * row of slots and long ones in heap blocks. A line's count decides which of the two applies and
 * how large its block is, so count and storage must change together. Appending fills the slots,
 * then moves the line to a block that doubles as needed; clearing frees the blocks and sets the
 * counts to 0. The arrays are released only after the blocks, whose addresses they hold.
 */
#include "work/line_set.h"

#include "defs/tool.h"
#include "defs/tool_select.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

DexelLineSet g_dexel_scratch;

namespace {

// Points at the set's own fields, so writes through it change g_dexel_scratch.
struct SetFamily {
    int32_t** counts;
    double** depths;
    int32_t* lines;
    int32_t* stride;
};

void families(SetFamily out[3])
{
    DexelLineSet& d = g_dexel_scratch;
    out[0] = {&d.x_counts, &d.x_depths, &d.x_lines, &d.stride_x};
    out[1] = {&d.y_counts, &d.y_depths, &d.y_lines, &d.stride_y};
    out[2] = {&d.z_counts, &d.z_depths, &d.z_lines, &d.stride_z};
}

// The slot's bytes are the block's address, not a number; this holds only for a line whose count
// is above the stride.
double* block_of(const double* slots)
{
    double* block;
    std::memcpy(&block, slots, sizeof block);
    return block;
}

// Capacity of a block holding `count` values (count above the stride).
size_t capacity_for(int32_t count)
{
    return std::bit_ceil((size_t)count);
}

// Frees the blocks of lines first..last and empties them.
void free_blocks(const SetFamily& f, int64_t first, int64_t last)
{
    if (!*f.counts)
        return;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, *f.lines - 1);
    for (int64_t k = first; k <= last; k++) {
        int32_t& c = (*f.counts)[k];
        if (c > *f.stride)
            std::free(block_of(*f.depths + k * *f.stride));
        c = 0;
    }
}

} // namespace

bool dexel_alloc_line_set(const WorkModel* work)
{
    dexel_free_line_set();
    const int32_t lines[3] = {work->x_line_count, work->y_line_count, work->z_line_count};
    const int32_t strides[3] = {work->stride_x, work->stride_y, work->stride_z};
    SetFamily fams[3];
    families(fams);
    bool ok = true;
    for (int i = 0; i < 3; i++) {
        const SetFamily& f = fams[i];
        // A stride of at least 1 leaves a slot for the block address; a negative line count cannot
        // size an array.
        ok = ok && lines[i] >= 0 && strides[i] >= 1;
        if (!ok)
            break;
        *f.counts = (int32_t*)std::calloc((size_t)lines[i] + 1, sizeof(int32_t));
        *f.depths = (double*)std::malloc(((size_t)lines[i] * (size_t)strides[i] + 1) * sizeof(double));
        *f.lines = lines[i];
        *f.stride = strides[i];
        ok = *f.counts && *f.depths;
    }
    if (!ok)
        dexel_free_line_set();
    return ok;
}

void dexel_free_line_set()
{
    SetFamily fams[3];
    families(fams);
    for (const SetFamily& f : fams) {
        free_blocks(f, 0, *f.lines - 1);
        std::free(*f.counts);
        std::free(*f.depths);
        *f.counts = nullptr;
        *f.depths = nullptr;
        *f.lines = 0;
        *f.stride = 0;
    }
}

void dexel_clear_line_set()
{
    SetFamily fams[3];
    families(fams);
    for (const SetFamily& f : fams)
        free_blocks(f, 0, *f.lines - 1);
}

void dexel_clear_line_set_lines(int32_t family, int64_t first, int64_t last)
{
    SetFamily fams[3];
    families(fams);
    if (family >= 0 && family < 3)
        free_blocks(fams[family], first, last);
}

bool dexel_line_set_fits(const WorkModel* work)
{
    const DexelLineSet& d = g_dexel_scratch;
    // Testing one array is enough, since the set is held whole or not at all.
    return d.x_counts && d.x_lines == work->x_line_count && d.y_lines == work->y_line_count &&
           d.z_lines == work->z_line_count && d.stride_x == work->stride_x &&
           d.stride_y == work->stride_y && d.stride_z == work->stride_z;
}

bool dexel_remake_line_set(const WorkModel* work)
{
    dexel_free_line_set();
    if (g_cur_tool.type != TOOL_STL || g_tool_model.count <= 0 || !work || work->nx <= 0)
        return true;
    return dexel_alloc_line_set(work);
}

bool dexel_line_append(int32_t stride, int32_t* count, double* line_slots, double value)
{
    const int32_t c = *count;
    if (c < stride) {
        line_slots[c] = value;
        *count = c + 1;
        return true;
    }
    if (c == stride) {
        double* block = (double*)std::malloc(capacity_for(c + 1) * sizeof(double));
        if (!block)
            return false;
        std::memcpy(block, line_slots, (size_t)c * sizeof(double));
        block[c] = value;
        std::memcpy(line_slots, &block, sizeof block);
        *count = c + 1;
        return true;
    }
    double* block = block_of(line_slots);
    // A block is full exactly when the count is a power of two. With stride 4 the fifth value
    // makes a block of 8, and the ninth doubles it to 16. A failed realloc leaves the old block
    // and its address valid.
    if (capacity_for(c) == (size_t)c) { // full: grow
        double* grown = (double*)std::realloc(block, 2 * (size_t)c * sizeof(double));
        if (!grown)
            return false;
        block = grown;
        std::memcpy(line_slots, &block, sizeof block);
    }
    block[c] = value;
    *count = c + 1;
    return true;
}

// The pointer holds until the line is next appended to or cleared, as growth may move the block.
const double* dexel_line_set_values(int32_t stride, int32_t count, const double* line_slots)
{
    return count > stride ? block_of(line_slots) : line_slots;
}
