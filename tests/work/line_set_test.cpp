/*
 * Checks the global scratch lines, which take values one at a time, unsorted, and move from their
 * inline slots to a block when these run out. The set is allocated for a work's grid, filled,
 * cleared in whole or in part, and freed at the end of each test because the global outlives it.
 */
#include "work_fixture.h"

#include "work/line_set.h"

#include <gtest/gtest.h>

TEST(DexelLineSet, AppendMovesToABlockAndClearFreesIt)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 3, 3, 3, 1), 1);
    ASSERT_TRUE(dexel_alloc_line_set(w.get()));
    const int32_t k = 5;
    int32_t* count = &g_dexel_scratch.z_counts[k];
    // Remains the line's inline address after the move; dexel_line_set_values uses the count to
    // find where the values really are.
    double* slots = g_dexel_scratch.z_depths + k * w->stride_z;
    // Values arrive in any order and stay in arrival order.
    for (int i = 0; i < 9; i++)
        ASSERT_TRUE(dexel_line_append(w->stride_z, count, slots, 100.0 - i));
    EXPECT_EQ(*count, 9);
    const double* v = dexel_line_set_values(w->stride_z, *count, slots);
    EXPECT_NE(v, slots);
    EXPECT_EQ(v[0], 100.0);
    EXPECT_EQ(v[8], 92.0);
    // Lines grow without a fixed limit.
    for (int i = 9; i < 20000; i++)
        ASSERT_TRUE(dexel_line_append(w->stride_z, count, slots, (double)i));
    // Asked for again, since growing the line may have replaced the block that v pointed to.
    v = dexel_line_set_values(w->stride_z, *count, slots);
    EXPECT_EQ(v[7], 93.0);
    EXPECT_EQ(v[19999], 19999.0);

    ASSERT_TRUE(dexel_line_append(w->stride_x, &g_dexel_scratch.x_counts[0], g_dexel_scratch.x_depths, 1.5));
    dexel_clear_line_set();
    EXPECT_EQ(*count, 0);
    EXPECT_EQ(g_dexel_scratch.x_counts[0], 0);
    // With the count at zero the line is read from its inline slots again, ready for new values.
    EXPECT_EQ(dexel_line_set_values(w->stride_z, *count, slots), slots);

    for (int i = 0; i < 12; i++)
        ASSERT_TRUE(dexel_line_append(w->stride_y, &g_dexel_scratch.y_counts[2], g_dexel_scratch.y_depths + 16, i));
    dexel_free_line_set(); // leaves no block behind (ASan)
    EXPECT_EQ(g_dexel_scratch.z_counts, nullptr);
}

TEST(DexelLineSet, ClearingSomeLinesOfAFamilyLeavesTheRest)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 3, 3, 3, 1), 1);
    ASSERT_TRUE(dexel_alloc_line_set(w.get()));
    const int32_t s = w->stride_z;
    for (int32_t k : {3, 5})
        for (int i = 0; i < 12; i++)
            ASSERT_TRUE(dexel_line_append(s, &g_dexel_scratch.z_counts[k],
                                          g_dexel_scratch.z_depths + k * s, i));
    ASSERT_TRUE(dexel_line_append(w->stride_x, &g_dexel_scratch.x_counts[4],
                                  g_dexel_scratch.x_depths + 4 * w->stride_x, 1.0));
    dexel_clear_line_set_lines(2, 4, 5);  // frees line 5's block (ASan)
    EXPECT_EQ(g_dexel_scratch.z_counts[5], 0);
    EXPECT_EQ(g_dexel_scratch.z_counts[3], 12);
    EXPECT_EQ(g_dexel_scratch.x_counts[4], 1);
    dexel_clear_line_set_lines(2, -10, 1000);  // beyond the family's lines: its lines only
    EXPECT_EQ(g_dexel_scratch.z_counts[3], 0);
    EXPECT_EQ(g_dexel_scratch.x_counts[4], 1);
    dexel_free_line_set();
}
