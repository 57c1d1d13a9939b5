#include "work/line_set.h"

#include <bit>
#include <cstdlib>
#include <cstring>

DexelLineSet g_dexel_scratch;

namespace {

struct SetFamily {
    int32_t** counts;
    double** depths;
    int32_t lines;
    int32_t stride;
};

void families(const WorkModel* w, SetFamily out[3])
{
    out[0] = {&g_dexel_scratch.x_counts, &g_dexel_scratch.x_depths, w->x_line_count, w->stride_x};
    out[1] = {&g_dexel_scratch.y_counts, &g_dexel_scratch.y_depths, w->y_line_count, w->stride_y};
    out[2] = {&g_dexel_scratch.z_counts, &g_dexel_scratch.z_depths, w->z_line_count, w->stride_z};
}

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

void free_blocks(const SetFamily& f)
{
    if (!*f.counts)
        return;
    for (int32_t k = 0; k < f.lines; k++) {
        int32_t& c = (*f.counts)[k];
        if (c > f.stride)
            std::free(block_of(*f.depths + (int64_t)k * f.stride));
        c = 0;
    }
}

} // namespace

bool dexel_alloc_line_set(const WorkModel* work)
{
    SetFamily fams[3];
    families(work, fams);
    bool ok = true;
    for (const SetFamily& f : fams) {
        const size_t lines = f.lines > 0 ? (size_t)f.lines : 0;
        *f.counts = (int32_t*)std::calloc(lines + 1, sizeof(int32_t));
        *f.depths = (double*)std::malloc((lines * (size_t)f.stride + 1) * sizeof(double));
        ok = ok && *f.counts && *f.depths && f.lines >= 0;
    }
    if (!ok) {
        for (const SetFamily& f : fams) {
            std::free(*f.counts);
            std::free(*f.depths);
            *f.counts = nullptr;
            *f.depths = nullptr;
        }
    }
    return ok;
}

void dexel_free_line_set(const WorkModel* work)
{
    SetFamily fams[3];
    families(work, fams);
    for (const SetFamily& f : fams) {
        free_blocks(f);
        std::free(*f.counts);
        std::free(*f.depths);
        *f.counts = nullptr;
        *f.depths = nullptr;
    }
}

void dexel_clear_line_set(const WorkModel* work)
{
    SetFamily fams[3];
    families(work, fams);
    for (const SetFamily& f : fams)
        free_blocks(f);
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

const double* dexel_line_set_values(int32_t stride, int32_t count, const double* line_slots)
{
    return count > stride ? block_of(line_slots) : line_slots;
}
