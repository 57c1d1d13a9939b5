/*
 * Checks how line families are derived from and corrected against each other. Heights held in Z
 * lines are turned into X and Y lines by finding where a level crosses them; lines from casting
 * are sorted, paired and clipped; and the cross check then uses the lines of one family to decide
 * which ends of another are real. That check runs as pass 0 followed by pass 1, which share the
 * saved counts and the redo flags through globals. Lines are lists of start and end values, so an
 * odd count marks a line still to be repaired.
 */
#include <gtest/gtest.h>

#include "workops_fixture.h"

#include "work/families_height.h"
#include "work/families_rays.h"

#include <cmath>
#include <random>

namespace {

// Runs one column of heights through the top or bottom kernel and returns the start and end
// coordinates of the material at the level. The kernel takes the lowest and highest height from
// its caller, so they are worked out first.
std::vector<double> crossings(bool tops, std::vector<double> h, std::vector<double> c,
                              double level)
{
    double lowest = 9999999999.9, highest = -9999999999.9;
    for (double v : h) {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // One place more than there are heights is enough: the worst case alternates inside and
    // outside, as {5, 1, 5} does at level 3, and gives two intervals, four ends from three
    // heights.
    std::vector<double> out(h.size() + 1);
    int32_t n = 0;
    (tops ? dexel_cross_heights_top : dexel_cross_heights_bottom)(
        h.data(), 1, (int32_t)h.size(), lowest, highest, 1.0, level, c.data(), out.data(), &n);
    out.resize((size_t)n);
    return out;
}

// Both ends count as inside, so an interval of zero length still contains its own value. A last
// value without a partner is ignored.
bool contains(const std::vector<double>& line, double v)
{
    for (size_t i = 0; i + 1 < line.size(); i += 2)
        if (line[i] <= v && v <= line[i + 1])
            return true;
    return false;
}

} // namespace

TEST(HeightField, CrossingsOfOneColumn)
{
    // Crossings are interpolated linearly: from 2 to 5 the level 3.5 is met halfway, at 0.5. A top
    // exactly at the level counts as material, hence {1, 1} where only the last column touches it.
    // For bottoms the material lies where the height is at or below the level, so {0, 0, 3} at
    // level 1 ends a third of the way into the second cell.
    struct Case {
        bool tops;
        std::vector<double> heights, coords;
        double level;
        std::vector<double> expected;
    } cases[] = {
        {true, {2, 5, 5, 2}, {0, 1, 2, 3}, 3.5, {0.5, 2.5}},
        {true, {4, 4, 4}, {0, 1, 2}, 3, {0, 2}},
        {true, {4, 4, 4}, {0, 1, 2}, 4, {0, 2}},
        {true, {4, 4, 4}, {0, 1, 2}, 4.5, {}},
        {true, {2, 3.5}, {0, 1}, 3.5, {1, 1}},
        {true, {5, 1, 5}, {0, 1, 2}, 3, {0, 0.5, 1.5, 2}},
        {true, {7}, {4}, 3, {4, 4}},
        {false, {0, 0, 3}, {0, 1, 2}, 1, {0, 1 + 1.0 / 3.0}},
        {false, {2, 2}, {0, 1}, 1, {}},
        {false, {2, 2}, {0, 1}, 3, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crossings(c.tops, c.heights, c.coords, c.level), c.expected)
            << (c.tops ? "tops" : "bottoms") << " level " << c.level;
}

// A terrain of tops on a 12 x 9 x 8 grid: the X and Y lines built from the Z lines agree with
// them at every grid point.
TEST(HeightField, BuiltFamiliesAgreeWithTheHeights)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 11, 8, 7, 1), 1);
    std::mt19937 rng(7);
    // The tops are rounded to eighths and raised by 0.01, so none lies on a whole grid level. No
    // crossing then falls on a grid point, where rounding could decide the comparison below. The
    // fixed seed repeats the same terrain in each run.
    std::uniform_real_distribution<double> top(0.3, 6.7);
    for (int32_t y = 0; y < w->ny; y++)
        for (int32_t x = 0; x < w->nx; x++)
            put_line(w.get(), FAM_Z, y * w->nx + x, {0, std::round(top(rng) * 8) / 8 + 0.01});
    // A column without an interval whose slots still hold an old line: it is material nowhere.
    put_line(w.get(), FAM_Z, 3 * w->nx + 4, {0, 100});
    put_line(w.get(), FAM_Z, 3 * w->nx + 4, {});
    // The box left full X and Y lines behind, so the comparison also shows that this call replaces
    // them instead of adding to them.
    ASSERT_TRUE(dexel_fill_from_x_rays(w.get(), 1));
    for (int32_t z = 0; z < w->nz; z++)
        for (int32_t y = 0; y < w->ny; y++)
            for (int32_t x = 0; x < w->nx; x++) {
                const auto zl = z_line(w.get(), x, y);
                const bool in_z = contains(zl, w->coord_z[z]);
                ASSERT_EQ(contains(x_line(w.get(), y, z), w->coord_x[x]), in_z)
                    << x << "," << y << "," << z;
                ASSERT_EQ(contains(y_line(w.get(), z, x), w->coord_y[y]), in_z)
                    << x << "," << y << "," << z;
            }
    // Every built end carries colour 0 and id 0.
    for (uint8_t c : line_colours(w.get(), FAM_X, 2 * w->ny + 3))
        EXPECT_EQ(c, 0);
}

TEST(CastFamilies, SortMergeAndShortLines)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
    empty_all(w.get());
    // Sorted, this is 1, 3, 5, 5 with colours 0, 1, 4, 2. The equal ends merge and their colours 4
    // and 2 combine to 6; of the three values left, only the outer two stay.
    put_line(w.get(), FAM_Z, 0, {5, 1, 5, 3}, {4, 0, 2, 1});
    put_line(w.get(), FAM_X, 7, {2.5});
    put_line(w.get(), FAM_Y, 9, {-2, 4, 6, 12});
    ASSERT_TRUE(dexel_normalise_all(w.get()));
    EXPECT_EQ(z_line(w.get(), 0, 0), (std::vector<double>{1, 5}));
    EXPECT_EQ(line_colours(w.get(), FAM_Z, 0), (std::vector<uint8_t>{0, 6}));
    EXPECT_EQ(line_ids(w.get(), FAM_Z, 0), (std::vector<int32_t>{0, 1}));
    // A lone value becomes both ends of an interval of zero length, which keeps the count even.
    EXPECT_EQ(line_values(7, w->stride_x, w->x_counts, w->x_depths),
              (std::vector<double>{2.5, 2.5}));
    // This first call leaves ends outside the grid alone; only the second one clips.
    EXPECT_EQ(line_values(9, w->stride_y, w->y_counts, w->y_depths),
              (std::vector<double>{-2, 4, 6, 12}));
    ASSERT_TRUE(dexel_normalise_stl(w.get()));  // now clipped to the grid [0, 10]
    EXPECT_EQ(line_values(9, w->stride_y, w->y_counts, w->y_depths),
              (std::vector<double>{0, 4, 6, 10}));
}

// Intervals outside [0, 10] are removed and the later ones move down. In the fourth case [-1, 0]
// only touches the bound and goes, while [3, 10] ends on the bound from inside and stays.
TEST(CastFamilies, ClipEnds)
{
    struct Case {
        std::vector<double> in, out;
    } cases[] = {
        {{-2, 4, 6, 12}, {0, 4, 6, 10}},
        {{-3, -1, 2, 4}, {2, 4}},
        {{11, 12}, {}},
        {{-1, 0, 3, 10, 12, 13}, {3, 10}},  // intervals touching a bound from outside go
        {{1, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<double> d = c.in;
        std::vector<uint8_t> col(d.size(), 9);
        std::vector<int32_t> id(d.size(), 9);
        int32_t n = (int32_t)d.size();
        dexel_clip_ends(&n, d.data(), col.data(), id.data(), 0, 10);
        d.resize((size_t)n);
        EXPECT_EQ(d, c.out);
        // Ends moved to a bound lose their colour and id, while an end inside the range keeps the
        // 9 it came with.
        if (c.in[0] == -2) {
            EXPECT_EQ(col[0], 0);
            EXPECT_EQ(id[3], 0);
            EXPECT_EQ(col[1], 9);
        }
    }
}

class CrossCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
        empty_all(w.get());
    }
    // Saves the counts as cast, clears the redo flags and runs pass `pass`.
    int32_t run(int32_t pass)
    {
        // Only pass 0 takes the counts and clears the flags. It may shorten lines, so counts taken
        // again for pass 1 would no longer be those of the cast, and clearing would lose the flags
        // pass 0 has just set.
        if (pass == 0) {
            cast_[0].assign(w->x_counts, w->x_counts + w->x_line_count);
            cast_[1].assign(w->y_counts, w->y_counts + w->y_line_count);
            cast_[2].assign(w->z_counts, w->z_counts + w->z_line_count);
            g_cast_counts_x = cast_[0].data();
            g_cast_counts_y = cast_[1].data();
            g_cast_counts_z = cast_[2].data();
            g_cross_redo_x = g_cross_redo_y = g_cross_redo_z = 0;
        }
        return dexel_build_cross_families(w.get(), pass);
    }
    void TearDown() override
    {
        // The pointers lead into cast_, which dies with the fixture, so they must not outlive the
        // test.
        g_cast_counts_x = g_cast_counts_y = g_cast_counts_z = nullptr;
    }
    ScopedWork w;
    std::vector<int32_t> cast_[3];
};

TEST_F(CrossCheck, MaterialEverywhereJoinsTheLine)
{
    for (int32_t x = 0; x <= 10; x++)
        put_line(w.get(), FAM_Z, x, {-1, 10});  // Z lines at (x, y 0) hold z = 0
    // The gap from 4 to 6 contains x = 5, where the Z line holds material, so the two inner ends
    // are false and go.
    put_line(w.get(), FAM_X, 0, {0, 4, 6, 10});
    ASSERT_EQ(run(0), 1);
    EXPECT_EQ(x_line(w.get(), 0, 0), (std::vector<double>{0, 10}));
}

TEST_F(CrossCheck, GapConfirmedByTheCrossingLinesStays)
{
    for (int32_t x = 0; x <= 10; x++)
        put_line(w.get(), FAM_Z, x, (x == 2 || x == 3) ? std::vector<double>{5, 10}
                                                       : std::vector<double>{0, 10});
    // The gap contains x = 2 and x = 3, and both Z lines start only at z = 5, so the ends are
    // confirmed.
    put_line(w.get(), FAM_X, 0, {0, 1.5, 3.5, 10});
    ASSERT_EQ(run(0), 1);
    EXPECT_EQ(x_line(w.get(), 0, 0), (std::vector<double>{0, 1.5, 3.5, 10}));
}

TEST_F(CrossCheck, UnresolvedEndsWithCrossingFlagsAreDropped)
{
    for (int32_t x : {1, 2})
        put_line(w.get(), FAM_Z, x, {5, 10});
    for (int32_t x : {4, 6, 7, 8})
        put_line(w.get(), FAM_Z, x, {0, 10});
    // No grid coordinate lies between 0 and 0.7, so nothing supports 0.5, and its colour flag gets
    // it dropped. 0.7 is flagged too but borders the empty points 1 and 2, which confirm it. 5
    // goes because there is material on both sides, at 4 and at 6 to 8.
    put_line(w.get(), FAM_X, 0, {0, 0.5, 0.7, 3, 5, 9}, {0, 1, 2, 0, 0, 0});
    ASSERT_EQ(run(0), 1);
    EXPECT_EQ(x_line(w.get(), 0, 0), (std::vector<double>{0, 0.7, 3, 9}));
}

TEST_F(CrossCheck, OddLineSetsTheRedoFlagAndPassOneRepairsIt)
{
    for (int32_t x : {1, 2, 3})
        put_line(w.get(), FAM_Z, x, {0, 10});
    for (int32_t x = 5; x <= 9; x++)
        put_line(w.get(), FAM_Z, x, {5, 10});
    // [0, 4] material, [4, 4.5] holds no grid coordinate (clean end kept), [4.5, 10] a gap.
    put_line(w.get(), FAM_X, 0, {0, 4, 4.5, 10});
    // Pass 0 drops 10, since the points before it are empty, but keeps both 4 and 4.5, as nothing
    // decides between them. That leaves three ends and raises the flag of the X family alone. Pass
    // 1 then removes 4, so the material runs up to the start of the confirmed gap.
    ASSERT_EQ(run(0), 1);
    EXPECT_EQ(x_line(w.get(), 0, 0), (std::vector<double>{0, 4, 4.5}));
    EXPECT_EQ(g_cross_redo_x, 1);
    EXPECT_EQ(g_cross_redo_z, 0);
    ASSERT_EQ(run(1), 1);
    EXPECT_EQ(x_line(w.get(), 0, 0), (std::vector<double>{0, 4.5}));
}

TEST(CastFamilies, MarginGrid)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 6, 4, 0.5), 1);
    WorkModel t{};
    double lo[3], hi[3];
    int32_t mx, my, mz;
    // The margin is 5 cells at each end, here 5 * 0.5 = 2.5, so every axis gains 10 coordinates
    // and the box 0 to 10 becomes -2.5 to 12.5.
    work_make_margin_grid(w.get(), &t, lo, hi, &mx, &my, &mz);
    EXPECT_EQ(mx, 5);
    EXPECT_EQ(t.nx, w->nx + 10);
    EXPECT_EQ(t.z_line_count, (w->nx + 10) * (w->ny + 10));
    EXPECT_EQ(t.last_z, w->nz + 9);
    EXPECT_EQ(t.slot_count, 1);
    EXPECT_EQ(std::vector<double>(lo, lo + 3), (std::vector<double>{-2.5, -2.5, -2.5}));
    EXPECT_EQ(std::vector<double>(hi, hi + 3), (std::vector<double>{12.5, 8.5, 6.5}));
}
