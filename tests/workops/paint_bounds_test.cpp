/*
 * Exercises operations that act on a whole work: painting and peeling line colours, snapshotting
 * them, measuring material bounds and removed volume, and deriving the planes of a box. Each test
 * builds a small box, changes lines or global state where needed, runs the operation and compares
 * exact results. Globals outlive a test, so IdentityPlacement restores the placement, while the
 * RemovedVolume fixture restores the current work index and defined flag.
 */
#include <gtest/gtest.h>

#include "workops_fixture.h"

#include "kin/kin_display.h"
#include "work/bounds.h"
#include "work/box_planes.h"
#include "work/paint.h"
#include "work/undo.h"

TEST(Paint, PeelPenTwelveKeepsMarkAndOtherPens)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 4, 4, 4, 1), 1);
    // The high four bits of a colour byte hold the pen and bit 0 holds the mark. Peeling pen 12
    // therefore turns 0xC0 into 0x00 and 0xC1 into 0x01, while the pen 3 bytes stay.
    put_line(w.get(), FAM_Z, 0, {0, 1, 2, 4}, {0xC0, 0xC1, 0x30, 0x31});
    work_peel_pen_colour(w.get(), 12);
    EXPECT_EQ(line_colours(w.get(), FAM_Z, 0), (std::vector<uint8_t>{0x00, 0x01, 0x30, 0x31}));
    work_clear_pen_colours(w.get());
    EXPECT_EQ(line_colours(w.get(), FAM_Z, 0), (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x01}));
}

TEST(Paint, PaintAllThenPeelRestoresEveryByte)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 4, 4, 4, 1), 1);
    std::vector<double> v;
    std::vector<uint8_t> c;
    for (int i = 0; i < 12; i++) {  // a line held in overflow blocks
        v.push_back(i * 0.3);
        // Gives 0x00, 0x10 up to 0xB0. Bit 0 starts clear in every byte, so a set bit after
        // painting can only come from the paint, and peeling can restore the bytes exactly.
        c.push_back((uint8_t)((i % 16) << 4));
    }
    put_line(w.get(), FAM_X, 3, v, c);
    const auto before = line_colours(w.get(), FAM_X, 3);
    work_paint_all(w.get());
    for (uint8_t b : line_colours(w.get(), FAM_X, 3))
        EXPECT_EQ(b & 1, 1);
    // A line that was never rewritten, in another family, must be painted too.
    EXPECT_EQ(line_colours(w.get(), FAM_Y, 0)[0] & 1, 1);
    work_peel_paint(w.get());
    EXPECT_EQ(line_colours(w.get(), FAM_X, 3), before);
}

TEST(Paint, SnapshotKeepsLongLinesAndFreesAfterCountsChange)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 4, 4, 4, 1), 1);
    std::vector<double> v;
    std::vector<uint8_t> c;
    for (int i = 0; i < 12; i++) {
        v.push_back(i);
        c.push_back((uint8_t)i);
    }
    put_line(w.get(), FAM_Z, 2, v, c);
    WorkColourCopy copy;
    ASSERT_EQ(work_alloc_colour_copy(&copy, w.get()), 1);
    ASSERT_EQ(work_save_colours(w.get(), &copy), 1);
    uint8_t* block;
    // Index 0 of the snapshot is the Z family here, unlike FAM_X = 0. The slot of a long line
    // starts with the pointer to its block, and memcpy reads it without assuming alignment.
    std::memcpy(&block, copy.colours[0] + 2 * w->stride_z, sizeof block);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 12), c);
    // The work's line shrinks before the snapshot is released: the snapshot's own counts say
    // which of its lines own blocks (ASan checks the release).
    put_line(w.get(), FAM_Z, 2, {0, 1});
    put_line(w.get(), FAM_Z, 5, v, c);
    work_free_colour_copy(&copy);
}

TEST(Bounds, BoxInWorldFrameAndEmptyWork)
{
    // Declared before the work and kept for the whole test, because the offset is changed further
    // down and must be put back.
    IdentityPlacement place;
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
    double lo[3], hi[3];
    work_material_bounds(w.get(), lo, hi);
    EXPECT_EQ(std::vector<double>(lo, lo + 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(std::vector<double>(hi, hi + 3), (std::vector<double>{10, 10, 10}));
    const double shift[3] = {100, 0, 0};
    work_move(w.get(), shift);
    work_material_bounds(w.get(), lo, hi);
    EXPECT_EQ(std::vector<double>(lo, lo + 3), (std::vector<double>{100, 0, 0}));
    EXPECT_EQ(std::vector<double>(hi, hi + 3), (std::vector<double>{110, 10, 10}));
    // Displayed coordinates: minus the placement offset (no table rotary angle).
    g_work_place_offset[0] = 30;
    work_material_bounds_display(w.get(), lo, hi);
    EXPECT_EQ(lo[0], 70);
    EXPECT_EQ(hi[0], 80);
    empty_all(w.get());
    work_material_bounds(w.get(), lo, hi);
    // Without material the limits stay inverted, lo above hi, so a caller can recognise an empty
    // work by that.
    for (int a = 0; a < 3; a++) {
        EXPECT_EQ(lo[a], 1e12);
        EXPECT_EQ(hi[a], -1e12);
    }
}

// The removed volume between the previous undo slot and the current one.
class RemovedVolume : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_cur_ = g_cur_work;
        saved_defined_ = g_work_defined;
        g_cur_work = 0;
        g_work_defined = 1;
    }
    void TearDown() override
    {
        // Runs even when a failed ASSERT leaves the test early, so slot 0 never carries its lines
        // into the next test.
        work_free(&g_works[0]);
        g_works[0].nx = 0;
        g_cur_work = saved_cur_;
        g_work_defined = saved_defined_;
    }
    int32_t saved_cur_ = 0, saved_defined_ = 0;
};

TEST_F(RemovedVolume, OneZLineShorterByThree)
{
    struct Case {
        int32_t x, y;
        double pitch;
        double expected;
    } cases[] = {
        {5, 5, 1.0, -3.0},   // interior line: full cell
        {0, 5, 1.0, -1.5},   // border line: half
        {0, 10, 1.0, -0.75}, // corner line: a quarter
        // A work whose pitch differs from the settings' pitch: its own cell area counts.
        {10, 10, 0.5, -3.0 * 0.25 * 0.25},
    };
    for (const Case& c : cases) {
        WorkModel* w = &g_works[0];
        // Scaling the box with the pitch keeps an 11 by 11 grid of Z lines in every case, so index
        // 10 is always the far border. The last argument asks for two undo slots.
        ASSERT_EQ(make_box(w, 10 * c.pitch, 10 * c.pitch, 10, c.pitch, 2), 1);
        // The push must precede the cut, so that the previous slot still holds the full line from
        // 0 to 10 and the difference is 7 - 10 = -3.
        ASSERT_EQ(work_undo_push(w), 1);
        put_line(w, FAM_Z, c.y * w->nx + c.x, {0, 7});
        work_removed_volume();
        EXPECT_EQ(g_removed_volume, c.expected) << c.x << "," << c.y;
        work_free(w);
        w->nx = 0;
    }
}

TEST_F(RemovedVolume, OneSlotGivesZero)
{
    WorkModel* w = &g_works[0];
    ASSERT_EQ(make_box(w, 10, 10, 10, 1, 1), 1);
    // The line does lose 3 mm, but with a single slot there is no earlier state to compare with,
    // so the result is zero.
    put_line(w, FAM_Z, 5, {0, 7});
    work_removed_volume();
    EXPECT_EQ(g_removed_volume, 0.0);
}

TEST(BoxPlanes, UnitPlacementAndShiftedPlacement)
{
    IdentityPlacement place;
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 4, 4, 4, 1), 1);
    const double lo[3] = {0, 0, 0}, hi[3] = {10, 20, 30};
    double planes[6][4];
    work_box_planes(w.get(), lo, hi, planes);
    // Each row is a normal and a constant d with n·p + d = 0, ordered lo then hi for each axis.
    // Both normals of a pair point along the positive axis, so x = 10 gives {1, 0, 0, -10}.
    const double expected[6][4] = {{1, 0, 0, 0},  {1, 0, 0, -10}, {0, 1, 0, 0},
                                   {0, 1, 0, -20}, {0, 0, 1, 0},  {0, 0, 1, -30}};
    for (int f = 0; f < 6; f++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(planes[f][c], expected[f][c]) << f << "," << c;
    g_work_place_offset[0] = 5;
    work_box_planes(w.get(), lo, hi, planes);
    // The offset is added here, whereas the display bounds subtract it: x = 0 and x = 10 move to 5
    // and 15, and d is their negative.
    EXPECT_EQ(planes[0][3], -5);
    EXPECT_EQ(planes[1][3], -15);
    EXPECT_EQ(planes[2][3], 0);
}

TEST(BoxPlanes, QuarterTurnOfThePlacementTurnsTheNormals)
{
    IdentityPlacement place;
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 4, 4, 4, 1), 1);
    // Stored rows are the images of the unit axes: X goes to Y.
    const double turn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(g_work_place_matrix, turn, sizeof turn);
    const double lo[3] = {1, 2, 3}, hi[3] = {4, 6, 8};
    double planes[6][4];
    work_box_planes(w.get(), lo, hi, planes);
    EXPECT_EQ(std::vector<double>(planes[0], planes[0] + 4), (std::vector<double>{0, 1, 0, -1}));
    EXPECT_EQ(std::vector<double>(planes[1], planes[1] + 4), (std::vector<double>{0, 1, 0, -4}));
    // Y goes to -X, so the face y = 2 lands on x = -2, which the turned normal (-1, 0, 0)
    // expresses with d = -2.
    EXPECT_EQ(std::vector<double>(planes[2], planes[2] + 4), (std::vector<double>{-1, 0, 0, -2}));
    EXPECT_EQ(std::vector<double>(planes[3], planes[3] + 4), (std::vector<double>{-1, 0, 0, -6}));
}
