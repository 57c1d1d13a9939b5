// The family arrays of every undo slot start on a cache-line boundary, so that with the stride
// of 8 each line's depth slots fill exactly one 64-byte line (a large one on a huge page where
// huge pages are on); the memory size keeps counting what the lines hold, whatever the rounding
// of the allocations.
#include "work_fixture.h"

#include "plat/pages.h"
#include "work/undo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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

// With huge pages on or off, a work whose depth arrays pass the huge page size holds the same
// lines, copies them into the undo slot alike and releases every array (the sanitizer checks
// that each goes back as it was taken).
TEST(LineArrays, HugePagesLeaveTheLinesAndTheUndoCopyAsTheyAre)
{
    const int saved = g_plat_huge_pages;
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        g_plat_huge_pages = on;
        ScopedWork w;
        WorkModel* m = w.get();
        m->nx = 200, m->ny = 180, m->nz = 3;
        m->pitch = 0.5;
        m->slot_count = 2;
        work_init_grid(m);
        ASSERT_EQ(work_alloc(m), 1);
        ASSERT_GE((size_t)m->z_line_count * 8 * sizeof(double), PLAT_HUGE_PAGE);
        if (on) {
            EXPECT_EQ((uintptr_t)m->slot_z_depths[1] % PLAT_HUGE_PAGE, 0u);
        }
        std::vector<double> v(12);
        std::vector<uint8_t> c(12, 0x20);
        std::vector<int32_t> id(12, 7);
        for (int32_t k = 0; k < m->z_line_count; k += 97) {
            const int32_t n = k % 2 ? 12 : 2;
            for (int32_t i = 0; i < n; i++)
                v[i] = 0.25 * k + i;
            ASSERT_TRUE(dexel_put_ray(k, m->stride_z, m->z_counts, m->z_depths, m->z_colours, m->z_ids,
                                      v.data(), c.data(), id.data(), n));
        }
        ASSERT_EQ(work_undo_push(m), 1);
        for (int32_t k = 0; k < m->z_line_count; k += 97)
            EXPECT_EQ(line_values(k, 8, m->z_counts, m->z_depths),
                      line_values(k, 8, m->slot_z_counts[0], m->slot_z_depths[0]));
    }
    g_plat_huge_pages = saved;
}
