/*
 * Edits or snapshots the colour bytes of a work's three line families. The bulk edits share one
 * walker that stores whatever a small function returns for each byte, so they differ only in their
 * bit masks. A snapshot gets its shape when allocated; a save first drops the earlier content and
 * refuses a work of another shape, and the line counts it records decide later which slots hold a
 * block address to free.
 */
#include "work/paint.h"

#include "work/dexel.h"

#include <cstdlib>
#include <cstring>

namespace {

struct FamilyRef {
    int32_t stride;
    int32_t line_count;
    int32_t* counts;
    double* depths;
    uint8_t* colours;
    int32_t* ids;
};

// The families in the order Z, X, Y.
void families(WorkModel* w, FamilyRef out[3])
{
    out[0] = {w->stride_z, w->z_line_count, w->z_counts, w->z_depths, w->z_colours, w->z_ids};
    out[1] = {w->stride_x, w->x_line_count, w->x_counts, w->x_depths, w->x_colours, w->x_ids};
    out[2] = {w->stride_y, w->y_line_count, w->y_counts, w->y_depths, w->y_colours, w->y_ids};
}

template <typename F>
void for_each_colour(WorkModel* work, F change)
{
    if (work->nx <= 0)
        return;
    FamilyRef fam[3];
    families(work, fam);
    for (const FamilyRef& f : fam)
        for (int32_t k = 0; k < f.line_count; k++) {
            if (f.counts[k] <= 0)
                continue;
            DexelLine line = dexel_line(k, f.stride, f.counts, f.depths, f.colours, f.ids);
            for (int32_t j = 0; j < line.count; j++)
                line.colours[j] = change(line.colours[j]);
        }
}

uint8_t* block_of(const WorkColourCopy* copy, int f, int32_t k)
{
    uint8_t* block;
    // The slots are plain bytes with no pointer alignment, so the address is copied out, not read
    // through a cast. Valid only for a line whose saved count exceeds the stride.
    std::memcpy(&block, copy->colours[f] + (int64_t)k * copy->stride[f], sizeof block);
    return block;
}

void free_blocks(WorkColourCopy* copy)
{
    for (int f = 0; f < 3; f++) {
        if (!copy->counts[f])
            continue;
        for (int32_t k = 0; k < copy->line_count[f]; k++) {
            if (copy->counts[f][k] > copy->stride[f])
                std::free(block_of(copy, f, k));
            // With the count at 0, the stale address left in the slots is not freed a second time.
            copy->counts[f][k] = 0;
        }
    }
}

} // namespace

void work_paint_all(WorkModel* work)
{
    for_each_colour(work, [](uint8_t c) { return (uint8_t)(c | 1); });
}

void work_peel_paint(WorkModel* work)
{
    for_each_colour(work, [](uint8_t c) { return (uint8_t)(c & 0xFE); });
}

// Only bytes whose high four bits equal pen lose them: with pen 3, 0x35 becomes 0x05 and 0x45
// stays. A pen outside 0 to 15 matches no byte.
void work_peel_pen_colour(WorkModel* work, int32_t pen)
{
    for_each_colour(work, [pen](uint8_t c) { return (c >> 4) == pen ? (uint8_t)(c & 0x0F) : c; });
}

void work_clear_pen_colours(WorkModel* work)
{
    for_each_colour(work, [](uint8_t c) { return (uint8_t)(c & 0x0F); });
}

int32_t work_alloc_colour_copy(WorkColourCopy* copy, const WorkModel* work)
{
    // Null pointers from the start let work_free_colour_copy clean up after a failure at any
    // family.
    std::memset(copy, 0, sizeof *copy);
    const int32_t strides[3] = {work->stride_z, work->stride_x, work->stride_y};
    const int32_t lines[3] = {work->z_line_count, work->x_line_count, work->y_line_count};
    for (int f = 0; f < 3; f++) {
        copy->stride[f] = strides[f];
        copy->line_count[f] = lines[f];
        const size_t n = lines[f] > 0 ? (size_t)lines[f] : 0;
        // The extra byte keeps the request above zero, so a null result means failure even for a
        // work without lines.
        copy->colours[f] = (uint8_t*)std::malloc(n * (size_t)strides[f] + 1);
        copy->counts[f] = (int32_t*)std::calloc(n + 1, sizeof(int32_t));
        if (!copy->colours[f] || !copy->counts[f]) {
            work_free_colour_copy(copy);
            return -1 - f;
        }
    }
    return 1;
}

int32_t work_save_colours(const WorkModel* work, WorkColourCopy* copy)
{
    free_blocks(copy);
    FamilyRef fam[3];
    families(const_cast<WorkModel*>(work), fam);
    int32_t result = 1;
    for (int f = 0; f < 3; f++) {
        const FamilyRef& src = fam[f];
        // The old content is already gone here, so a refused work leaves the snapshot empty.
        if (src.line_count != copy->line_count[f] || src.stride != copy->stride[f])
            return -1;
        for (int32_t k = 0; k < src.line_count; k++) {
            const int32_t n = src.counts[k];
            if (n <= 0)
                continue;
            uint8_t* slots = copy->colours[f] + (int64_t)k * src.stride;
            if (n > src.stride) {
                uint8_t* block = (uint8_t*)std::malloc((size_t)n);
                if (!block) {
                    result = -1;
                    // The count stays 0, so the line holds no block to free; the remaining lines
                    // are still saved.
                    continue;
                }
                dexel_get_ray_colours(k, src.stride, src.counts, src.colours, block);
                std::memcpy(slots, &block, sizeof block);
            } else {
                dexel_get_ray_colours(k, src.stride, src.counts, src.colours, slots);
            }
            copy->counts[f][k] = n;
        }
    }
    return result;
}

void work_free_colour_copy(WorkColourCopy* copy)
{
    // The blocks go first, because their addresses are stored in the arrays released below.
    free_blocks(copy);
    // Released in the order X, Y, Z.
    for (int f : {1, 2, 0}) {
        std::free(copy->colours[f]);
        std::free(copy->counts[f]);
    }
    std::memset(copy, 0, sizeof *copy);
}
