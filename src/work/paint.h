// Colour painting of the work: whole-work operations on the colour bytes of the current undo
// slot (bit 0 the paint mark, bits 4-7 the pen colour of the cutting tool), and snapshots of
// all colour bytes. The shell calls them from its menu and its pen dialog; the difference
// painting uses the peeling and the snapshot. Counts, depths and ids are never changed and no
// display block is marked: the caller has the view rebuilt.
#pragma once

#include "work/work.h"

#include <cstdint>

// Every colour byte of the Z, X and Y lines in turn.
void work_paint_all(WorkModel* work);             // c | 1
void work_peel_paint(WorkModel* work);            // c & 0xFE
void work_peel_pen_colour(WorkModel* work, int32_t pen);  // c & 0x0F where c >> 4 == pen
void work_clear_pen_colours(WorkModel* work);     // c & 0x0F

// A snapshot of the colour bytes: per family (Z, X, Y) an array shaped like the family's
// colour array (a line longer than the stride keeps a block of its own whose address stands in
// its slots) and the line counts at the time it was taken, so that it is released correctly
// whatever happened to the work since.
struct WorkColourCopy {
    uint8_t* colours[3];
    int32_t* counts[3];
    int32_t stride[3];
    int32_t line_count[3];
};

// Allocates a snapshot shaped like the work (every line empty). 1, or -1, -2, -3 when the Z,
// X or Y arrays cannot be allocated; nothing is then held.
int32_t work_alloc_colour_copy(WorkColourCopy* copy, const WorkModel* work);
// Copies the colour bytes of every line into the snapshot (any earlier content is released
// first). 1, or -1 when a long line's block cannot be allocated: that line stays empty.
int32_t work_save_colours(const WorkModel* work, WorkColourCopy* copy);
// Releases the snapshot's blocks and arrays and clears the record.
void work_free_colour_copy(WorkColourCopy* copy);
