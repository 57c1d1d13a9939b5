// The family arrays of every undo slot start on a cache-line boundary, so that with the stride
// of 8 each line's depth slots fill exactly one 64-byte line; the memory size keeps counting
// what the lines hold, whatever the rounding of the allocations.
#include "work_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(LineArrays, EveryFamilyOfEverySlotStartsOnACacheLine)
{
    ScopedWork w;
    WorkModel* m = w.get();
    m->nx = 7;
    m->ny = 5;
    m->nz = 3;
    m->pitch = 1.0;
    m->slot_count = 3;
    work_init_grid(m);
    ASSERT_EQ(work_alloc(m), 1);
    auto aligned = [](const void* p) { return (uintptr_t)p % 64 == 0; };
    for (int32_t s = 0; s < 3; s++) {
        SCOPED_TRACE(s);
        const void* arrays[] = {m->slot_z_counts[s],  m->slot_z_depths[s], m->slot_z_colours[s],
                                m->slot_z_ids[s],     m->slot_x_counts[s], m->slot_x_depths[s],
                                m->slot_x_colours[s], m->slot_x_ids[s],    m->slot_y_counts[s],
                                m->slot_y_depths[s],  m->slot_y_colours[s], m->slot_y_ids[s]};
        for (const void* a : arrays)
            EXPECT_TRUE(aligned(a));
        for (int32_t k = 0; k < m->z_line_count; k++)
            EXPECT_EQ(m->slot_z_counts[s][k], 0);
    }
    EXPECT_EQ(work_memory_size(m), 3 * (120 + 6 + 48) + 8 * (7 + 5 + 3) +
                                       3 * (35 + 15 + 21) * (4 + 13 * 8));
}
