#include <gtest/gtest.h>

#include "workops_fixture.h"

#include "work/bounds.h"
#include "work/cut_limits.h"

namespace {

// Cut settings for one test, restored afterwards.
struct CutSettings {
    int32_t remove, work_coords, rotated, rotary;
    CutSettings(int32_t rm)
        : remove(g_xyz_cut_remove), work_coords(g_limits_in_work_coords),
          rotated(g_xyz_work_rotated), rotary(g_xyz_rotary_set)
    {
        g_xyz_cut_remove = rm;
        g_limits_in_work_coords = 0;
        g_xyz_work_rotated = 0;
        g_xyz_rotary_set = 0;
    }
    ~CutSettings()
    {
        g_xyz_cut_remove = remove;
        g_limits_in_work_coords = work_coords;
        g_xyz_work_rotated = rotated;
        g_xyz_rotary_set = rotary;
    }
};

} // namespace

TEST(XyzCut, KeepWithTheMaterialBoundsLeavesTheWork)
{
    IdentityPlacement place;
    CutSettings set(0);
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
    const auto before = all_lines(w.get());
    double lo[3], hi[3];
    work_material_bounds(w.get(), lo, hi);
    ASSERT_TRUE(work_xyz_cut(w.get(), lo, hi));
    EXPECT_EQ(all_lines(w.get()), before);
}

TEST(XyzCut, KeepTrimsToTheBoxWithLimitsOnTheGridInside)
{
    IdentityPlacement place;
    CutSettings set(0);
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
    const double lo[3] = {2, 3, 4.5}, hi[3] = {6, 7.5, 8};
    ASSERT_TRUE(work_xyz_cut(w.get(), lo, hi));
    // Grid points on a limit (x = 2, x = 6, y = 3) count as inside.
    EXPECT_EQ(z_line(w.get(), 2, 3), (std::vector<double>{4.5, 8}));
    EXPECT_EQ(z_line(w.get(), 6, 7), (std::vector<double>{4.5, 8}));
    EXPECT_TRUE(z_line(w.get(), 1, 5).empty());
    EXPECT_TRUE(z_line(w.get(), 4, 8).empty());
    EXPECT_EQ(x_line(w.get(), 5, 5), (std::vector<double>{2, 6}));
    EXPECT_TRUE(x_line(w.get(), 5, 4).empty());  // z = 4 lies below 4.5
    EXPECT_EQ(y_line(w.get(), 8, 2), (std::vector<double>{3, 7.5}));
    // New ends carry colour 0 and id 0.
    EXPECT_EQ(line_colours(w.get(), FAM_X, 5 * w->ny + 5), (std::vector<uint8_t>{0, 0}));
    double blo[3], bhi[3];
    work_material_bounds(w.get(), blo, bhi);
    EXPECT_EQ(std::vector<double>(blo, blo + 3), (std::vector<double>{2, 3, 4.5}));
    EXPECT_EQ(std::vector<double>(bhi, bhi + 3), (std::vector<double>{6, 7.5, 8}));
}

TEST(XyzCut, RemoveTheUpperHalf)
{
    IdentityPlacement place;
    CutSettings set(1);
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
    // Ends carrying a pen and an id before the cut.
    put_line(w.get(), FAM_Z, 0, {0, 10}, {0x31, 0x31}, {7, 7});
    const double lo[3] = {0, 0, 5.5}, hi[3] = {10, 10, 10};
    ASSERT_TRUE(work_xyz_cut(w.get(), lo, hi));
    for (int32_t y = 0; y <= 10; y++)
        for (int32_t x = 0; x <= 10; x++)
            ASSERT_EQ(z_line(w.get(), x, y), (std::vector<double>{0, 5.5}));
    EXPECT_EQ(line_colours(w.get(), FAM_Z, 0), (std::vector<uint8_t>{0x31, 0}));
    EXPECT_EQ(line_ids(w.get(), FAM_Z, 0), (std::vector<int32_t>{7, 0}));
    for (int32_t z = 0; z <= 10; z++) {
        EXPECT_EQ(x_line(w.get(), 4, z).empty(), z >= 6) << z;
        EXPECT_EQ(y_line(w.get(), z, 4).empty(), z >= 6) << z;
    }
}

TEST(XyzCut, RemoveWithXCoveringTheGridCutsEveryX)
{
    IdentityPlacement place;
    CutSettings set(1);
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
    // X limits within 1e-7 of the grid ends: X does not cut.
    const double lo[3] = {1e-8, 2.5, 3.5}, hi[3] = {10 - 1e-8, 6.5, 7.5};
    ASSERT_TRUE(work_xyz_cut(w.get(), lo, hi));
    EXPECT_EQ(z_line(w.get(), 0, 4), (std::vector<double>{0, 3.5, 7.5, 10}));
    EXPECT_EQ(z_line(w.get(), 10, 6), (std::vector<double>{0, 3.5, 7.5, 10}));
    EXPECT_EQ(z_line(w.get(), 5, 2), (std::vector<double>{0, 10}));  // y = 2 is outside
    EXPECT_TRUE(x_line(w.get(), 4, 5).empty());                      // inside: all X gone
    EXPECT_EQ(x_line(w.get(), 2, 5), (std::vector<double>{0, 10}));
    EXPECT_EQ(y_line(w.get(), 5, 7), (std::vector<double>{0, 2.5, 6.5, 10}));
}

TEST(XyzCut, RemoveLeavesLinesOnAnInPlaneLimit)
{
    IdentityPlacement place;
    CutSettings set(1);
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
    const double lo[3] = {2, 2, 2}, hi[3] = {6, 6, 6};
    ASSERT_TRUE(work_xyz_cut(w.get(), lo, hi));
    EXPECT_EQ(z_line(w.get(), 2, 4), (std::vector<double>{0, 10}));
    EXPECT_EQ(z_line(w.get(), 3, 4), (std::vector<double>{0, 2, 6, 10}));
}

TEST(XyzCut, GeneralPathMatchesTheAxisAlignedPath)
{
    IdentityPlacement place;
    const double lo[3] = {2.25, 3.5, 4.5}, hi[3] = {6.5, 7.5, 8.75};
    for (int32_t remove : {0, 1}) {
        CutSettings set(remove);
        ScopedWork a, b;
        ASSERT_EQ(make_box(a.get(), 10, 10, 10, 1), 1);
        ASSERT_EQ(make_box(b.get(), 10, 10, 10, 1), 1);
        ASSERT_TRUE(work_xyz_cut(a.get(), lo, hi));
        // A rotated work in machine coordinates takes the general path; with the identity
        // placement its planes are the box's own.
        g_xyz_work_rotated = 1;
        ASSERT_TRUE(work_xyz_cut(b.get(), lo, hi));
        EXPECT_EQ(all_lines(a.get()), all_lines(b.get())) << "remove " << remove;
    }
}

// A turned work with limits in work coordinates on a turned table takes the axis-aligned path
// when its planes come out axis-aligned: a line on an in-plane limit then stays in remove mode.
TEST(XyzCut, AlignedPlanesOfATurnedWorkUseTheAxisAlignedPath)
{
    IdentityPlacement place;
    CutSettings set(1);
    ScopedWork plain, turned;
    ASSERT_EQ(make_box(plain.get(), 10, 10, 10, 1), 1);
    ASSERT_EQ(make_box(turned.get(), 10, 10, 10, 1), 1);
    const double lo[3] = {2, 3, 4}, hi[3] = {6, 7, 8};
    ASSERT_TRUE(work_xyz_cut(plain.get(), lo, hi));
    g_xyz_work_rotated = 1;
    g_limits_in_work_coords = 1;
    g_xyz_rotary_set = 1;
    ASSERT_TRUE(work_xyz_cut(turned.get(), lo, hi));
    EXPECT_EQ(all_lines(turned.get()), all_lines(plain.get()));
    EXPECT_EQ(z_line(turned.get(), 4, 3), (std::vector<double>{0, 10}));
    // Not rotated but limits in work coordinates on a turned table: the general path, where a
    // point on a plane counts as inside.
    ScopedWork general;
    ASSERT_EQ(make_box(general.get(), 10, 10, 10, 1), 1);
    g_xyz_work_rotated = 0;
    ASSERT_TRUE(work_xyz_cut(general.get(), lo, hi));
    EXPECT_EQ(z_line(general.get(), 4, 3), (std::vector<double>{0, 4, 8, 10}));
}

TEST(XyzCut, InvertedLimitsAreAnEmptyBox)
{
    IdentityPlacement place;
    const double lo[3] = {2, 6, 2}, hi[3] = {6, 3, 6};  // Y minimum above its maximum
    for (int32_t remove : {1, 0}) {
        CutSettings set(remove);
        ScopedWork w;
        ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
        const auto before = all_lines(w.get());
        ASSERT_TRUE(work_xyz_cut(w.get(), lo, hi));
        if (remove) {
            EXPECT_EQ(all_lines(w.get()), before);
        } else {
            double blo[3], bhi[3];
            work_material_bounds(w.get(), blo, bhi);
            EXPECT_EQ(blo[0], 1e12);
        }
    }
}
