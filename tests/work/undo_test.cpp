#include "work_fixture.h"

#include "work/undo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes a line of n values (n > 8 goes to blocks) into Z line k of the current slot.
void put_z(WorkModel* w, int32_t k, int32_t n, double start)
{
    std::vector<double> v(n);
    std::vector<uint8_t> c(n, 0x20);
    std::vector<int32_t> id(n, 5);
    for (int i = 0; i < n; i++)
        v[i] = start + i;
    ASSERT_TRUE(dexel_put_ray(k, w->stride_z, w->z_counts, w->z_depths, w->z_colours, w->z_ids,
                              v.data(), c.data(), id.data(), n));
}

std::vector<double> z_at(WorkModel* w, int32_t k)
{
    return line_values(k, w->stride_z, w->z_counts, w->z_depths);
}

} // namespace

TEST(WorkUndo, RingOrderWithThreeSlots)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 4, 4, 4, 1, 3), 1);
    EXPECT_EQ(work_undo_push(w.get()), 1);
    EXPECT_EQ(work_undo_push(w.get()), 1);
    EXPECT_EQ(w->cur_slot, 2);
    EXPECT_EQ(w->top_slot, 2);
    work_undo_back(w.get());
    work_undo_back(w.get());
    EXPECT_EQ(w->cur_slot, 0);
    work_undo_back(w.get());
    EXPECT_EQ(w->cur_slot, 2);
    EXPECT_EQ(w->top_slot, 2);
    EXPECT_EQ(w->z_counts, w->slot_z_counts[2]);
    EXPECT_EQ(w->mat_max, w->slot_mat_max[2]);
    // Push after stepping back overwrites the slot after the current one, wrapping round.
    EXPECT_EQ(work_undo_push(w.get()), 1);
    EXPECT_EQ(w->cur_slot, 0);
    EXPECT_EQ(w->top_slot, 2);
}

TEST(WorkUndo, OneSlotLeavesTheWorkAsItIs)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 4, 4, 4, 1, 1), 1);
    put_z(w.get(), 3, 12, 0);
    int32_t* counts = w->z_counts;
    EXPECT_EQ(work_undo_push(w.get()), 1);
    work_undo_back(w.get());
    EXPECT_EQ(w->cur_slot, 0);
    EXPECT_EQ(w->z_counts, counts);
    EXPECT_EQ(z_at(w.get(), 3).size(), 12u);
}

TEST(WorkUndo, DeepCopyKeepsSlotsIndependent)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 4, 4, 4, 1, 2), 1);
    put_z(w.get(), 3, 12, 0);
    put_z(w.get(), 4, 10, 100);
    w->block_tris[7] = 42;
    const std::vector<double> before3 = z_at(w.get(), 3);
    const std::vector<double> before0 = z_at(w.get(), 0);

    ASSERT_EQ(work_undo_push(w.get()), 1);
    ASSERT_EQ(w->cur_slot, 1);
    EXPECT_EQ(z_at(w.get(), 3), before3);
    EXPECT_EQ(w->block_tris[1000 + 7], 42);
    EXPECT_NE(dexel_line_depths(3, 8, w->z_counts, w->z_depths),
              dexel_line_depths(3, 8, w->slot_z_counts[0], w->slot_z_depths[0]));

    // Change the current slot: long lines grow, shrink and vanish; a box line is cut.
    put_z(w.get(), 3, 14, 50);
    put_z(w.get(), 4, 2, 0);
    double d[4] = {0, 4};
    uint8_t c[4] = {};
    int32_t id[4] = {};
    int32_t n = 2;
    dexel_cut_interval_plain(d, c, id, &n, 1, 2);
    ASSERT_TRUE(dexel_put_ray(0, 8, w->z_counts, w->z_depths, w->z_colours, w->z_ids, d, c, id, n));
    w->mat_max[0] = -1;

    work_undo_back(w.get());
    ASSERT_EQ(w->cur_slot, 0);
    EXPECT_EQ(z_at(w.get(), 3), before3);
    EXPECT_EQ(z_at(w.get(), 4).size(), 10u);
    EXPECT_EQ(z_at(w.get(), 0), before0);
    EXPECT_EQ(w->mat_max[0], 4.0);

    // Pushing onto slot 1 again drops its long lines (no leak under ASan) and copies slot 0.
    ASSERT_EQ(work_undo_push(w.get()), 1);
    EXPECT_EQ(z_at(w.get(), 3), before3);
    EXPECT_EQ(z_at(w.get(), 4).size(), 10u);
    EXPECT_EQ(w->mat_max[0], 4.0);
    EXPECT_GT(work_memory_size(w.get()), 0);
}

TEST(WorkUndo, SlotCountSetAfterTheGridSetUp)
{
    // The creator order of a stock reader: grid set-up first, then slot_count, then alloc.
    ScopedWork w;
    w->nx = w->ny = w->nz = 4;
    w->pitch = 1;
    work_init_grid(w.get());
    w->slot_count = 3;
    ASSERT_EQ(work_alloc(w.get()), 1);
    w->block_tris[5] = 9;
    ASSERT_EQ(work_undo_push(w.get()), 1);
    ASSERT_EQ(work_undo_push(w.get()), 1);
    EXPECT_EQ(w->block_tris[2 * 1000 + 5], 9);
}
