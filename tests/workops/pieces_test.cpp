#include <gtest/gtest.h>

#include "workops_fixture.h"

#include "work/cut_limits.h"
#include "work/loop_hooks.h"
#include "work/pieces.h"

namespace {

// A 10 mm box (pitch 1) with a slot of x in [4.5, 5.5]: through the whole height and width
// (two blocks) or stopping at z = 2 (one piece).
void slotted_box(WorkModel* w, bool through)
{
    ASSERT_EQ(make_box(w, 10, 10, 10, 1), 1);
    for (int32_t y = 0; y <= 10; y++)
        for (int32_t x = 5; x <= 5; x++)
            put_line(w, FAM_Z, y * w->nx + x, through ? std::vector<double>{} :
                                                        std::vector<double>{0, 2});
    for (int32_t z = 0; z <= 10; z++) {
        for (int32_t y = 0; y <= 10; y++)
            if (through || z > 2)
                put_line(w, FAM_X, z * w->ny + y, {0, 4.5, 5.5, 10});
        if (through || z > 2)
            put_line(w, FAM_Y, 5 * w->nz + z, {});
    }
}

int32_t search_from(WorkModel* w, int32_t family, int32_t i, int32_t j, int32_t seg,
                    PieceBuffers* buf)
{
    int32_t mx, my, mz;
    const int64_t total = work_piece_segment_stats(w, &mx, &my, &mz);
    EXPECT_TRUE(work_piece_alloc(w, mx, my, mz, total, buf));
    work_piece_set_start(buf, family, i, j, seg);
    work_piece_clear_marks(w, buf);
    return work_piece_search(w, buf);
}

int32_t g_stop_after = 0;
int32_t stop_soon()
{
    return --g_stop_after <= 0;
}

} // namespace

TEST(Pieces, SegmentStats)
{
    ScopedWork w;
    slotted_box(w.get(), true);
    int32_t mx, my, mz;
    // X lines: 121 lines of two segments; Y: 10 x-columns * 11 full lines; Z: 110 lines.
    EXPECT_EQ(work_piece_segment_stats(w.get(), &mx, &my, &mz), 242 + 110 + 110);
    EXPECT_EQ(mx, 2);
    EXPECT_EQ(my, 1);
    EXPECT_EQ(mz, 1);
}

TEST(Pieces, ThroughSlotSplitsAndModeOneDeletesThePickedBlock)
{
    ScopedWork w;
    slotted_box(w.get(), true);
    PieceBuffers buf;
    ASSERT_EQ(search_from(w.get(), PIECE_FAMILY_Z, 1, 1, 0, &buf), PIECE_FOUND);
    for (int32_t b = 0; b < w->block_count; b++)
        w->block_changed[b] = 0;
    ASSERT_TRUE(work_piece_extract(w.get(), 1, &buf));
    work_piece_free(&buf);
    for (int32_t y = 0; y <= 10; y++)
        for (int32_t x = 0; x <= 10; x++)
            ASSERT_EQ(z_line(w.get(), x, y).empty(), x <= 5) << x << "," << y;
    EXPECT_EQ(x_line(w.get(), 3, 7), (std::vector<double>{5.5, 10}));
    EXPECT_TRUE(y_line(w.get(), 3, 4).empty());
    EXPECT_EQ(y_line(w.get(), 3, 6), (std::vector<double>{0, 10}));
    // 11^3 grid: two blocks per axis split at coordinate 5; the deleted block occupied only the
    // blocks of X index 0.
    ASSERT_EQ(w->blocks_x, 2);
    for (int32_t b = 0; b < w->block_count; b++)
        EXPECT_EQ(w->block_changed[b].load(), (b % 2 == 0) ? 1 : 0) << b;
}

TEST(Pieces, ModeZeroKeepsOnlyThePickedBlock)
{
    ScopedWork w;
    slotted_box(w.get(), true);
    PieceBuffers buf;
    // Start from segment 0 of the X line at (y 2, z 3): the block below x = 4.5.
    ASSERT_EQ(search_from(w.get(), PIECE_FAMILY_X, 2, 3, 0, &buf), PIECE_FOUND);
    ASSERT_TRUE(work_piece_extract(w.get(), 0, &buf));
    work_piece_free(&buf);
    for (int32_t x = 0; x <= 10; x++)
        EXPECT_EQ(z_line(w.get(), x, 4).empty(), x >= 5) << x;
    EXPECT_EQ(x_line(w.get(), 10, 10), (std::vector<double>{0, 4.5}));
}

TEST(Pieces, BlindSlotIsTheWhole)
{
    ScopedWork w;
    slotted_box(w.get(), false);
    PieceBuffers buf;
    EXPECT_EQ(search_from(w.get(), PIECE_FAMILY_Z, 8, 8, 0, &buf), PIECE_WHOLE);
    work_piece_free(&buf);
}

TEST(Pieces, BadStartAndStopRequest)
{
    ScopedWork w;
    slotted_box(w.get(), true);
    const auto before = all_lines(w.get());
    PieceBuffers buf;
    struct Case {
        int32_t family, i, j, seg;
    } bad[] = {{3, 0, 0, 0}, {PIECE_FAMILY_Z, 11, 0, 0}, {PIECE_FAMILY_Y, 0, -1, 0},
               {PIECE_FAMILY_X, 0, 0, 2}, {PIECE_FAMILY_Z, 5, 5, 0}};
    for (const Case& c : bad) {
        EXPECT_EQ(search_from(w.get(), c.family, c.i, c.j, c.seg, &buf), PIECE_BAD_START)
            << c.family << " " << c.i << " " << c.j;
        work_piece_free(&buf);
    }
    g_stop_after = 5;
    g_work_stop_requested = stop_soon;
    EXPECT_EQ(search_from(w.get(), PIECE_FAMILY_Z, 1, 1, 0, &buf), PIECE_STOPPED);
    g_work_stop_requested = nullptr;
    work_piece_free(&buf);
    EXPECT_EQ(all_lines(w.get()), before);
}

TEST(Pieces, SubPitchSegmentIsAPieceOfItsOwn)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
    // A chip between grid coordinates 3 and 4 on one Z line.
    put_line(w.get(), FAM_Z, 2 * w->nx + 2, {0, 2, 3.2, 3.6, 5, 10});
    PieceBuffers buf;
    ASSERT_EQ(search_from(w.get(), PIECE_FAMILY_Z, 2, 2, 1, &buf), PIECE_FOUND);
    ASSERT_TRUE(work_piece_extract(w.get(), 1, &buf));
    work_piece_free(&buf);
    EXPECT_EQ(z_line(w.get(), 2, 2), (std::vector<double>{0, 2, 5, 10}));
}

TEST(Pieces, MaterialBeyondTheGridEndsTouchesNothing)
{
    // Loaded stocks may hold material outside the grid range: such a segment reaches no grid
    // coordinate, so it must neither join the lines at the grid end nor index past them.
    for (const std::vector<double>& line :
         {std::vector<double>{0, 10, 12, 13}, std::vector<double>{-5, -3, 0, 10}}) {
        ScopedWork w;
        ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
        put_line(w.get(), FAM_Z, 3 * w->nx + 3, line);
        const int32_t outside = line[0] < 0 ? 0 : 1;
        PieceBuffers buf;
        ASSERT_EQ(search_from(w.get(), PIECE_FAMILY_Z, 3, 3, outside, &buf), PIECE_FOUND);
        ASSERT_TRUE(work_piece_extract(w.get(), 1, &buf));
        work_piece_free(&buf);
        EXPECT_EQ(z_line(w.get(), 3, 3), (std::vector<double>{0, 10}));
        EXPECT_EQ(x_line(w.get(), 3, 10), (std::vector<double>{0, 10}));
        EXPECT_EQ(y_line(w.get(), 3, 0), (std::vector<double>{0, 10}));
    }
}
