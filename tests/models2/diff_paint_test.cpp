#include "models/diff_paint.h"
#include "models/stl_cast.h"
#include "defs/settings.h"
#include "work/create.h"
#include "work/dexel.h"
#include "work/work.h"
#include "stl_mesh_files.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A work box 0..4 x 0..4 x 0..top (pitch 1) and a target box 0..4 x 0..4 x 0..2 cast on the
// work's enlarged grid.
class DiffPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini_set_defaults();
        g_settings.difference_margin = 0.0;
    }
    // The work and the target on its enlarged grid.
    void build(double top)
    {
        make_work(top);
        const double lo[3] = {0, 0, 0}, hi[3] = {4, 4, 2};
        const std::string path = write_binary_stl("diff_target.stl", box_mesh(lo, hi));
        target.slot_count = 1;
        ASSERT_EQ(stl_import_target(&target, path.c_str(), &work, 0), 1);
    }
    void TearDown() override
    {
        for (WorkModel* w : {&work, &target, &g_diff_work})
            if (w->coord_x) {
                work_free(w);
                w->nx = 0;
            }
        ini_set_defaults();
    }
    void make_work(double top)
    {
        if (work.coord_x)
            work_free(&work);
        work.nx = 0;
        work.slot_count = 1;
        const double corners[6] = {0, 0, 0, 4, 4, top};
        ASSERT_EQ(work_create_box_identity(&work, corners, 1.0), 1);
    }
    void set_z_line(int x, int y, std::vector<double> v)
    {
        std::vector<uint8_t> c(v.size(), 0);
        std::vector<int32_t> id(v.size(), 0);
        ASSERT_TRUE(dexel_put_ray_dir(&work, 2, x, y, v.data(), c.data(), id.data(), (int32_t)v.size()));
    }
    std::vector<int> z_colours(int x, int y)
    {
        DexelLine l = dexel_line(y * work.nx + x, work.stride_z, work.z_counts, work.z_depths, work.z_colours, work.z_ids);
        return std::vector<int>(l.colours, l.colours + l.count);
    }
    std::vector<int> x_colours(int y, int z)
    {
        DexelLine l = dexel_line(z * work.ny + y, work.stride_x, work.x_counts, work.x_depths, work.x_colours, work.x_ids);
        return std::vector<int>(l.colours, l.colours + l.count);
    }
    WorkModel work{};
    WorkModel target{};
};

TEST_F(DiffPaintTest, PlusFlagsMaterialLeftAndSparesEndsOnTheSurface)
{
    build(3.0);
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(z_colours(2, 2), (std::vector<int>{0, 1}));  // bottom on the target's bottom
    EXPECT_EQ(z_colours(0, 0), (std::vector<int>{0, 1}));  // corner line on the target's faces
    EXPECT_EQ(x_colours(2, 3), (std::vector<int>{1, 1}));  // above the target
    EXPECT_EQ(x_colours(2, 2), (std::vector<int>{0, 0}));  // on its top face
    EXPECT_EQ(x_colours(2, 1), (std::vector<int>{0, 0}));
}

TEST_F(DiffPaintTest, MinusFlagsOnlyEndsStrictlyInside)
{
    g_settings.difference_area = -1;
    build(1.0);
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(z_colours(2, 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(z_colours(0, 2), (std::vector<int>{0, 1}));  // the face line holds material too
    EXPECT_EQ(x_colours(2, 1), (std::vector<int>{0, 0}));  // ends 0 and 4 on its side faces
}

TEST_F(DiffPaintTest, PenAndTargetPenFilters)
{
    build(3.0);
    // Ends of two pens on line (2, 2); only pen 3 is the target.
    set_z_line(2, 2, {0.0, 3.0});
    DexelLine l = dexel_line(2 * 5 + 2, work.stride_z, work.z_counts, work.z_depths, work.z_colours, work.z_ids);
    l.colours[1] = 0x31;
    DexelLine l2 = dexel_line(2 * 5 + 3, work.stride_z, work.z_counts, work.z_depths, work.z_colours, work.z_ids);
    l2.colours[1] = 0x21;
    g_settings.difference_pen_on = 1, g_settings.difference_pen = 1;
    g_settings.difference_target_on = 1, g_settings.difference_target_pen = 3;
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(z_colours(2, 2)[1], 0x11);  // pen nibble replaced, low nibble kept
    EXPECT_EQ(z_colours(3, 2)[1], 0x21);  // other pen untouched
    EXPECT_EQ(z_colours(1, 1)[1], 0x00);  // pen 0 is not the target pen
    // Without a target pen every flagged end takes pen 1.
    g_settings.difference_target_on = 0;
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(z_colours(1, 1)[1], 0x10);
    EXPECT_EQ(z_colours(3, 2)[1], 0x11);
}

TEST_F(DiffPaintTest, SecondRunReplacesTheMarksOfTheFirst)
{
    build(3.0);
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(z_colours(1, 1)[1], 1);
    // The work is cut down on one line and compared for over-cut.
    set_z_line(2, 2, {0.0, 1.0});
    g_settings.difference_area = -1;
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(z_colours(1, 1)[1], 0);
    EXPECT_EQ(z_colours(2, 2), (std::vector<int>{0, 1}));
    // Keeping earlier paint: a PLUS run adds its marks to the MINUS mark.
    g_settings.difference_recolor = 0;
    g_settings.difference_area = 1;
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(z_colours(1, 1)[1], 1);
    EXPECT_EQ(z_colours(2, 2), (std::vector<int>{0, 1}));
}

TEST_F(DiffPaintTest, MarginGrowsTheTargetAndTheModelIsReused)
{
    build(2.0);
    set_z_line(2, 2, {0.0, 2.4});
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(z_colours(2, 2)[1], 1);
    const int32_t* built = g_diff_work.z_counts;
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(g_diff_work.z_counts, built);  // same sign and margin: reused

    g_settings.difference_margin = 0.5;
    set_z_line(2, 2, {0.0, 2.4});
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(g_diff_last_margin, 0.5);
    EXPECT_EQ(z_colours(2, 2)[1], 0);  // within the grown target
    set_z_line(2, 2, {0.0, 2.6});
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(z_colours(2, 2)[1], 1);
}

TEST_F(DiffPaintTest, EmphasisPaintsABallAcrossFamilies)
{
    build(2.0);
    set_z_line(2, 2, {0.0, 3.0});  // one spike above the target
    g_settings.difference_offset = 1.5;
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(z_colours(2, 2)[1], 1);
    EXPECT_EQ(z_colours(1, 2)[1], 1);  // sqrt(2) from the spike's end
    EXPECT_EQ(z_colours(2, 3)[1], 1);
    EXPECT_EQ(z_colours(1, 1)[1], 0);  // sqrt(3)
    EXPECT_EQ(z_colours(2, 2)[0], 0);
    // X line y = 2, z = 2: ends 0 and 4 lie 2.2 away; Y line x = 2, z = 2 likewise.
    EXPECT_EQ(x_colours(2, 2), (std::vector<int>{0, 0}));
    // Radius 0 paints the flagged end only.
    g_settings.difference_offset = 0.0;
    make_work(2.0);
    set_z_line(2, 2, {0.0, 3.0});
    ASSERT_EQ(diff_make(&work, &target), 1);
    EXPECT_EQ(z_colours(1, 2)[1], 0);
    EXPECT_EQ(z_colours(2, 2)[1], 1);
}

TEST_F(DiffPaintTest, NoTargetPaintsNothing)
{
    build(2.0);
    WorkModel none{};
    EXPECT_EQ(diff_make(&work, &none), 0);
    EXPECT_EQ(g_diff_work.nx, 0);
}

} // namespace
