/*
 * Keeps earlier states of a work by copying the current slot's arrays into the next slot and
 * moving the views there. A push clones the overflow blocks first, since that is the step that can
 * fail, then moves the slot indices, releases what the target slot held, copies the flat arrays
 * and finally hangs the clones into the new slot. A step back copies nothing: it changes cur_slot
 * and selects the views again.
 */
#include "work/undo.h"

#include "work/dexel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct FamilySlots {
    int32_t stride, lines;
    int32_t** counts;
    double** depths;
    uint8_t** colours;
    int32_t** ids;
};

void family_slots(WorkModel* w, FamilySlots out[3])
{
    out[0] = {w->stride_z, w->z_line_count, w->slot_z_counts, w->slot_z_depths,
              w->slot_z_colours, w->slot_z_ids};
    out[1] = {w->stride_x, w->x_line_count, w->slot_x_counts, w->slot_x_depths,
              w->slot_x_colours, w->slot_x_ids};
    out[2] = {w->stride_y, w->y_line_count, w->slot_y_counts, w->slot_y_depths,
              w->slot_y_colours, w->slot_y_ids};
}

// A copy of one overflowing line of the source slot, made before anything is overwritten.
struct LineCopy {
    int32_t family;
    int32_t line;
    DexelLine blocks;
};

void copy_family(const FamilySlots& fs, int32_t from, int32_t to)
{
    const size_t lines = (size_t)fs.lines, values = lines * (size_t)fs.stride;
    std::memcpy(fs.counts[to], fs.counts[from], lines * sizeof(int32_t));
    std::memcpy(fs.depths[to], fs.depths[from], values * sizeof(double));
    std::memcpy(fs.colours[to], fs.colours[from], values);
    std::memcpy(fs.ids[to], fs.ids[from], values * sizeof(int32_t));
}

} // namespace

int32_t work_undo_push(WorkModel* work)
{
    const int32_t slots = std::max(work->slot_count, 1);
    const int32_t old = work->cur_slot;
    // With 3 slots, slot 2 is followed by slot 0. With a single slot next equals old, and the push
    // reports success without saving anything.
    const int32_t next = old + 1 == slots ? 0 : old + 1;
    if (next == old)
        return 1;

    FamilySlots fams[3];
    family_slots(work, fams);

    // Copy every overflowing line of the current slot first, so that running out of memory
    // changes nothing.
    std::vector<LineCopy> copies;
    bool ok = true;
    for (int32_t f = 0; f < 3 && ok; f++) {
        const FamilySlots& fs = fams[f];
        for (int32_t k = 0; k < fs.lines && ok; k++) {
            const int32_t c = fs.counts[old][k];
            if (c <= fs.stride)
                continue;
            DexelLine src = dexel_line(k, fs.stride, fs.counts[old], fs.depths[old],
                                       fs.colours[old], fs.ids[old]);
            LineCopy lc{f, k, {}};
            ok = dexel_clone_blocks(src, &lc.blocks);
            if (ok)
                copies.push_back(lc);
        }
    }
    if (!ok) {
        for (const LineCopy& lc : copies)
            dexel_free_clone(lc.blocks);
        return -1;
    }

    // The old top must be kept, because next <= prev_top is what tells that the target slot has
    // held a state. On the first push, from 0 to 1 with top 0, there are no blocks to release.
    const int32_t prev_top = work->top_slot;
    work->cur_slot = next;
    work->top_slot = std::max(prev_top, next);

    // This has to come before copy_family: the block addresses sit in the depth array, and
    // overwriting them first would lose the blocks.
    for (const FamilySlots& fs : fams) {
        if (next <= prev_top)
            for (int32_t k = 0; k < fs.lines; k++)
                if (fs.counts[next][k] > fs.stride)
                    dexel_free_blocks(k, fs.stride, fs.depths[next]);
    }
    if (work->block_tris)
        std::memcpy(work->block_tris + (int64_t)next * WORK_BLOCK_ROW,
                    work->block_tris + (int64_t)old * WORK_BLOCK_ROW,
                    WORK_BLOCK_ROW * sizeof(int32_t));
    for (const FamilySlots& fs : fams)
        copy_family(fs, old, next);
    std::memcpy(work->slot_mat_max[next], work->slot_mat_max[old], 3 * sizeof(double));
    std::memcpy(work->slot_mat_min[next], work->slot_mat_min[old], 3 * sizeof(double));
    std::memcpy(work->slot_face_flags[next], work->slot_face_flags[old], 6);
    work_undo_select(work);

    // The copied slots still hold the old slot's block addresses: put the fresh copies there.
    for (const LineCopy& lc : copies) {
        const FamilySlots& fs = fams[lc.family];
        dexel_set_blocks(lc.line, fs.stride, fs.depths[next], fs.colours[next], fs.ids[next],
                         lc.blocks);
    }
    return 1;
}

void work_undo_back(WorkModel* work)
{
    // top_slot stays as it is, so with top 2 a step back from slot 0 gives -1 and then slot 2.
    work->cur_slot -= 1;
    if (work->cur_slot < 0)
        work->cur_slot = work->top_slot;
    work_undo_select(work);
}
