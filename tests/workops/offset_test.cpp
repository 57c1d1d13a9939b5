#include <gtest/gtest.h>

#include "workops_fixture.h"

#include "work/bounds.h"
#include "work/loop_hooks.h"
#include "work/work_offset.h"
#include "work/work_offset_trim.h"

#include <cmath>
#include <memory>

namespace {

struct ScopedDest {
    WorkModel w{};
    ~ScopedDest()
    {
        if (w.nx != 0)
            work_free(&w);
    }
    WorkModel* get() { return &w; }
};

// A 10 mm grid (pitch 1) holding only the Z line [0, 10] at (5, 5).
void one_z_line(WorkModel* w)
{
    ASSERT_EQ(make_box(w, 10, 10, 10, 1), 1);
    empty_all(w);
    put_line(w, FAM_Z, 5 * w->nx + 5, {0, 10});
}

// Destination holds a copy of source on the 11 x 11 x 11 grid of pitch 1 that the sources here
// have: the comparison model before its offset.
void copy_on_grid(const WorkModel* source, WorkModel* d)
{
    d->pitch = 1;
    d->nx = d->ny = d->nz = 11;
    d->slot_count = 1;
    d->orient[0] = d->orient[4] = d->orient[8] = 1;
    work_init_grid(d);
    ASSERT_EQ(work_alloc(d), 1);
    ASSERT_TRUE(work_copy_into_larger(source, 0, d));
}

std::vector<double> gaps(std::vector<double> in, bool degenerate)
{
    double coords[11];
    for (int i = 0; i <= 10; i++)
        coords[i] = i;
    std::vector<double> out(in.size() + 1);
    int32_t n = 0;
    (degenerate ? dexel_close_degenerate_gaps : dexel_close_cell_gaps)(
        in.data(), (int32_t)in.size(), 1.0, coords, out.data(), &n);
    out.resize((size_t)n);
    return out;
}

} // namespace

TEST(WorkOffset, NormalBallAroundOneLine)
{
    ScopedWork src;
    one_z_line(src.get());
    ScopedDest dst;
    ASSERT_EQ(work_offset_make(src.get(), 1.5, OFFSET_NORMAL, dst.get()), OFFSET_DONE);
    EXPECT_EQ(dst.w.nx, 15);  // n = 2 more coordinates at each end
    EXPECT_EQ(dst.w.grid_min[0], -2);
    const double h = std::sqrt(1.25);
    // Source (5, 5) is destination (7, 7).
    EXPECT_EQ(z_line(dst.get(), 7, 7), (std::vector<double>{-1.5, 11.5}));
    for (auto [x, y] : {std::pair{6, 7}, {8, 7}, {7, 6}, {7, 8}})
        EXPECT_EQ(z_line(dst.get(), x, y), (std::vector<double>{0 - h, 10 + h}));
    EXPECT_EQ(z_line(dst.get(), 6, 6), (std::vector<double>{-0.5, 10.5}));
    EXPECT_TRUE(z_line(dst.get(), 9, 7).empty());
    // Chords into the X lines at the levels within 1.5 of [0, 10]: level z = 1 (dest 3) gets
    // the full chord, level z = -1 (dest 1) the chord of dt = 1.
    EXPECT_EQ(x_line(dst.get(), 7, 3), (std::vector<double>{5 - 1.5, 5 + 1.5}));
    EXPECT_EQ(x_line(dst.get(), 7, 1), (std::vector<double>{5 - h, 5 + h}));
    EXPECT_TRUE(x_line(dst.get(), 7, 0).empty());
    EXPECT_EQ(line_colours(dst.get(), FAM_Z, 7 * 15 + 7), (std::vector<uint8_t>{0, 0}));
}

TEST(WorkOffset, ZMannerGrowsVerticallyOnly)
{
    ScopedWork src;
    ASSERT_EQ(make_box(src.get(), 10, 10, 10, 1), 1);
    ScopedDest dst;
    ASSERT_EQ(work_offset_make(src.get(), 2.5, OFFSET_Z, dst.get()), OFFSET_DONE);
    // n = 3: source (x, y) is destination (x + 3, y + 3).
    EXPECT_EQ(z_line(dst.get(), 3, 3), (std::vector<double>{-2.5, 12.5}));
    EXPECT_TRUE(z_line(dst.get(), 2, 3).empty());
    // The X lines spread to z - 2 .. z + 2 (q = 2) and the fill pass adds cells where the Z
    // lines agree: the top X line at z = 10 + 2 covers x 0 .. 10.
    EXPECT_EQ(x_line(dst.get(), 3, 3 + 12), (std::vector<double>{0, 10}));
    EXPECT_TRUE(x_line(dst.get(), 2, 3 + 5).empty());
}

TEST(WorkOffset, HorizonAndUnknownModesGrowSidewaysOnly)
{
    ScopedWork src;
    one_z_line(src.get());
    ScopedDest a, b;
    ASSERT_EQ(work_offset_make(src.get(), 1.5, OFFSET_HORIZON, a.get()), OFFSET_DONE);
    ASSERT_EQ(work_offset_make(src.get(), 1.5, 7, b.get()), OFFSET_DONE);
    EXPECT_EQ(all_lines(a.get()), all_lines(b.get()));
    for (auto [x, y] : {std::pair{7, 7}, {6, 7}, {6, 6}, {8, 8}})
        EXPECT_EQ(z_line(a.get(), x, y), (std::vector<double>{0, 10}));
    EXPECT_TRUE(z_line(a.get(), 9, 7).empty());
    EXPECT_EQ(x_line(a.get(), 7, 2 + 4), (std::vector<double>{3.5, 6.5}));
    EXPECT_TRUE(x_line(a.get(), 7, 1).empty());  // no chord below z = 0
}

TEST(WorkOffset, ShrinkByOneAndZero)
{
    ScopedWork src;
    one_z_line(src.get());
    ScopedDest dst;
    ASSERT_EQ(work_offset_make(src.get(), -1, OFFSET_NORMAL, dst.get()), OFFSET_DONE);
    EXPECT_EQ(dst.w.nx, 11);
    EXPECT_EQ(z_line(dst.get(), 5, 5), (std::vector<double>{1, 9}));
    ScopedDest none;
    EXPECT_EQ(work_offset_make(src.get(), 0, OFFSET_NORMAL, none.get()), OFFSET_NOTHING);
    EXPECT_EQ(none.w.nx, 0);
}

// Growing a box by d and shrinking the result by d gives the box back within the grid error.
TEST(WorkOffset, GrowThenShrinkGivesTheBoxBack)
{
    for (double pitch : {1.0, 0.5}) {
        ScopedWork src;
        ASSERT_EQ(make_box(src.get(), 6, 5, 4, pitch), 1);
        ScopedDest grown, back;
        ASSERT_EQ(work_offset_make(src.get(), 1.5, OFFSET_NORMAL, grown.get()), OFFSET_DONE);
        ASSERT_EQ(work_offset_make(grown.get(), -1.5, OFFSET_NORMAL, back.get()), OFFSET_DONE);
        double lo[3], hi[3];
        work_material_bounds(back.get(), lo, hi);
        const double box[3] = {6, 5, 4};
        for (int a = 0; a < 3; a++) {
            EXPECT_NEAR(lo[a], 0, pitch) << pitch << " axis " << a;
            EXPECT_NEAR(hi[a], box[a], pitch) << pitch << " axis " << a;
        }
        // Every Z line well inside the footprint holds one interval close to [0, 4]; lines
        // outside it are empty.
        WorkModel* w = back.get();
        for (int32_t y = 0; y < w->ny; y++)
            for (int32_t x = 0; x < w->nx; x++) {
                const double cx = w->coord_x[x], cy = w->coord_y[y];
                const auto line = z_line(w, x, y);
                if (cx > pitch && cx < 6 - pitch && cy > pitch && cy < 5 - pitch) {
                    ASSERT_EQ(line.size(), 2u) << cx << "," << cy;
                    EXPECT_NEAR(line[0], 0, pitch);
                    EXPECT_NEAR(line[1], 4, pitch);
                } else if (cx < -pitch || cx > 6 + pitch || cy < -pitch || cy > 5 + pitch) {
                    EXPECT_TRUE(line.empty()) << cx << "," << cy;
                }
            }
    }
}

TEST(OffsetForDifference, ClampedGrowthShrinkAndCopy)
{
    ScopedWork src;
    one_z_line(src.get());
    ScopedDest grown;
    auto copy_of = [&](WorkModel* d) {
        d->pitch = src->pitch;
        for (int a = 0; a < 3; a++)
            d->grid_min[a] = src->grid_min[a];
        d->nx = src->nx;
        d->ny = src->ny;
        d->nz = src->nz;
        d->slot_count = 1;
        std::memcpy(d->orient, src->orient, sizeof d->orient);
        std::memcpy(d->inv_orient, src->inv_orient, sizeof d->inv_orient);
        work_init_grid(d);
        ASSERT_EQ(work_alloc(d), 1);
        ASSERT_TRUE(work_copy_into_larger(src.get(), 0, d));
    };
    copy_of(grown.get());
    EXPECT_EQ(all_lines(grown.get()), all_lines(src.get()));  // margin 0: an exact copy
    ASSERT_EQ(work_offset_for_difference(src.get(), 2, 2.0, grown.get()), OFFSET_DONE);
    EXPECT_EQ(z_line(grown.get(), 5, 5), (std::vector<double>{-0.1, 10.1}));
    EXPECT_EQ(z_line(grown.get(), 6, 5), (std::vector<double>{-0.1, 10.1}));

    ScopedWork thin;
    ASSERT_EQ(make_box(thin.get(), 10, 10, 10, 1), 1);
    empty_all(thin.get());
    put_line(thin.get(), FAM_Z, 5 * thin->nx + 5, {2, 8});
    ScopedDest shrunk;
    WorkModel* s = shrunk.get();
    copy_on_grid(thin.get(), s);
    ASSERT_EQ(work_offset_for_difference(thin.get(), 1, -0.5, s), OFFSET_DONE);
    EXPECT_EQ(z_line(s, 5, 5), (std::vector<double>{2.5, 7.5}));
}

// A cell count or a margin beyond the grid reaches no farther than the grid: any count, negative
// or past what a margin can mean, and any margin, infinite or no number, keep every kernel on the
// grid's lines; growing by more than the grid's diagonal fills every line to the widened range.
TEST(OffsetForDifference, CountsAndMarginsBeyondTheGridStayOnIt)
{
    ScopedWork src;
    one_z_line(src.get());
    auto offset = [&](int32_t n, double r) {
        auto d = std::make_unique<ScopedDest>();
        copy_on_grid(src.get(), d->get());
        EXPECT_EQ(work_offset_for_difference(src.get(), n, r, d->get()), OFFSET_DONE) << n << " " << r;
        return d;
    };
    const auto copy = offset(0, 0.0);
    const auto grid_wide = offset(11, 100.0);
    const auto emptied = offset(11, -100.0);
    EXPECT_EQ(z_line(grid_wide->get(), 0, 10), (std::vector<double>{-0.1, 10.1}));
    EXPECT_EQ(x_line(grid_wide->get(), 0, 0), (std::vector<double>{-0.1, 10.1}));
    EXPECT_TRUE(z_line(emptied->get(), 5, 5).empty());
    const struct {
        int32_t n;
        double r;
        ScopedDest* same_as;
    } cases[] = {
        {INT32_MAX, 1e308, grid_wide.get()},  {INT32_MIN, 1e308, copy.get()},
        {1000000000, INFINITY, grid_wide.get()}, {INT32_MAX, -1e308, emptied.get()},
        {INT32_MAX, -INFINITY, emptied.get()}, {-1, 1e308, copy.get()},
        {INT32_MAX, NAN, copy.get()},          {11, -NAN, copy.get()},
    };
    for (const auto& c : cases) {
        const auto d = offset(c.n, c.r);
        EXPECT_EQ(all_lines(d->get()), all_lines(c.same_as->get())) << c.n << " " << c.r;
    }
    // A source value that is no number reaches nowhere: the lines around it stay as they were.
    put_line(src.get(), FAM_Z, 2 * src->nx + 2, {NAN, NAN});
    put_line(src.get(), FAM_X, 0, {NAN, 4.0});
    for (double r : {2.0, -2.0}) {
        const auto d = offset(3, r);
        EXPECT_TRUE(z_line(d->get(), 3, 2).empty()) << r;
        EXPECT_TRUE(z_line(d->get(), 1, 1).empty()) << r;
        EXPECT_TRUE(y_line(d->get(), 0, 2).empty()) << r;
        EXPECT_TRUE(x_line(d->get(), 1, 0).empty()) << r;
    }
}

// The reach of a margin in cells, computed before it becomes an integer.
TEST(OffsetForDifference, CellsOfAMargin)
{
    const struct {
        double r, pitch;
        int32_t limit, cells;
    } cases[] = {
        {2.5, 1.0, 60, 3},  {-2.5, 0.5, 60, 5}, {0.0, 1.0, 60, 0},       {1e308, 1.0, 60, 60},
        {-1e308, 1e-300, 60, 60}, {INFINITY, 1.0, 60, 60}, {NAN, 1.0, 60, 0}, {3.0, NAN, 60, 0},
        {1e9, 1.0, INT32_MAX, 1000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(work_offset_cells(c.r, c.pitch, c.limit), c.cells) << c.r << " " << c.pitch;
}

TEST(OffsetTrim, GapPasses)
{
    struct Case {
        std::vector<double> in, out;
    } cell[] = {
        {{0, 2, 3, 5}, {0, 5}},
        {{0, 2.2, 2.6, 5}, {0, 5}},
        {{0, 2.5, 3.5, 5}, {0, 2.5, 3.5, 5}},
        {{0, 2, 2, 5}, {0, 2, 2, 5}},
        {{0, 1.5, 1.5, 5}, {0, 5}},
        {{0, 1, 2}, {}},
        {{3, 4}, {3, 4}},
    };
    for (const Case& c : cell)
        EXPECT_EQ(gaps(gaps(c.in, true), false), c.out) << c.in.size() << " " << c.in[1];
    EXPECT_EQ(gaps({0, 2, 3, 3, 4, 6}, true), (std::vector<double>{0, 3, 4, 6}));
    EXPECT_EQ(gaps(gaps({0, 2, 3, 3, 4, 6}, true), false), (std::vector<double>{0, 6}));
}

TEST(OffsetTrim, FillPassesAndYOrigin)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
    empty_all(w.get());
    // Horizon: X lines at (y 4, z 2) and (y 4, z 3) both hold coord_x[5].
    put_line(w.get(), FAM_X, 2 * w->ny + 4, {4.5, 5.5});
    put_line(w.get(), FAM_X, 3 * w->ny + 4, {5, 6});
    ASSERT_TRUE(work_offset_fill_z_from_xy(w.get()));
    EXPECT_EQ(z_line(w.get(), 5, 4), (std::vector<double>{2, 3}));
    EXPECT_TRUE(z_line(w.get(), 6, 4).empty());
    // Z manner: Z lines at (4, y 1) and (5, y 1) both hold coord_z[7].
    put_line(w.get(), FAM_Z, 1 * w->nx + 4, {6, 8});
    put_line(w.get(), FAM_Z, 1 * w->nx + 5, {7, 9});
    ASSERT_TRUE(work_offset_fill_xy_from_z(w.get()));
    EXPECT_EQ(x_line(w.get(), 1, 7), (std::vector<double>{4, 5}));
    // A Y line is measured from the Y grid origin.
    ScopedWork shifted;
    shifted->slot_count = 1;
    const double corners[6] = {0, 0.5, 0, 10, 10.5, 10};
    ASSERT_EQ(work_create_box_identity(shifted.get(), corners, 1), 1);
    empty_all(shifted.get());
    put_line(shifted.get(), FAM_Y, 0, {0.5, 2.5, 3.5, 5.5});  // gap [2.5, 3.5] on the Y grid
    ASSERT_TRUE(work_close_small_gaps(shifted.get()));
    EXPECT_EQ(y_line(shifted.get(), 0, 0), (std::vector<double>{0.5, 5.5}));
}

namespace {
int32_t always_stop()
{
    return 1;
}
} // namespace

TEST(WorkOffset, StopRequestDropsTheDestination)
{
    ScopedWork src;
    one_z_line(src.get());
    ScopedDest dst;
    g_work_stop_requested = always_stop;
    EXPECT_EQ(work_offset_make(src.get(), 1.5, OFFSET_NORMAL, dst.get()), OFFSET_STOPPED);
    g_work_stop_requested = nullptr;
    EXPECT_EQ(dst.w.nx, 0);
    EXPECT_EQ(z_line(src.get(), 5, 5), (std::vector<double>{0, 10}));
}
