// The triangle-against-stock test: one family of dexel lines cut with a triangle's plane.
#include "interf_fixture.h"

#include "sim/chk_work.h"
#include "work/dexel.h"
#include "geom/tri.h"

namespace {

// A family of two lines (b = 0, 1 at coordinates 0 and 1; c = 0 at coordinate 0) along z,
// capacity 8, with the values each test gives.
struct TinyFamily {
    double coords_b[2] = {0.0, 1.0};
    double coords_c[1] = {0.0};
    int32_t counts[2] = {0, 0};
    double depths[16] = {};

    void line(int k, std::vector<double> values)
    {
        counts[k] = (int32_t)values.size();
        for (size_t i = 0; i < values.size(); i++)
            depths[k * 8 + i] = values[i];
    }
    int test(const double tri[9], double plane[4], int b_first = 0, int b_last = 1,
             int c_first = 0, int c_last = 0)
    {
        return chk_triangle_vs_work(tri, plane, 2, 0, 1, b_first, b_last, c_first, c_last, 2,
                                    coords_b, coords_c, 8, counts, depths);
    }
};

// A triangle at height z over both lines of the tiny family.
void flat_triangle(double z, double tri[9])
{
    const double t[9] = {-1, -1, z, 3, -1, z, -1, 3, z};
    std::memcpy(tri, t, sizeof t);
}

TEST(ChkTriangleVsWork, IntervalsAndLinesAreTestedInclusively)
{
    struct Case {
        const char* name;
        std::vector<double> line1;
        double z;
        int expected;
    } cases[] = {
        {"inside the interval", {-5, 5}, 0.0, 1},
        {"at the interval's top", {-5, 5}, 5.0, 1},
        {"at the interval's bottom", {-5, 5}, -5.0, 1},
        {"just above", {-5, 5}, 5.0000001, 0},
        {"in the gap between intervals", {-5, -1, 1, 5}, 0.0, 0},
        {"in the second interval", {-5, -1, 1, 5}, 2.0, 1},
        {"a single depth is passed over", {-5}, -5.0, 0},
        {"an empty line is passed over", {}, 0.0, 0},
    };
    for (const Case& c : cases) {
        TinyFamily f;
        f.line(1, c.line1);
        double tri[9], plane[4] = {0, 0, 0, 0};
        flat_triangle(c.z, tri);
        EXPECT_EQ(f.test(tri, plane), c.expected) << c.name;
    }
}

TEST(ChkTriangleVsWork, TriangleParallelToTheLinesNeverHitsInThatFamily)
{
    // A vertical triangle (normal along x) crossing the material of line 0 of every family.
    const double tri[9] = {0, -2, -2, 0, 2, -2, 0, -2, 2};
    TinyFamily f;
    f.line(0, {-5, 5});
    f.line(1, {-5, 5});
    double plane[4] = {0, 0, 0, 0};
    EXPECT_EQ(f.test(tri, plane), 0);  // lines along z lie in the triangle's plane
    // The same lines run along x (a = x, b = y, c = z): the triangle now stands across them.
    double plane_x[4] = {0, 0, 0, 0};
    double coords[2] = {0.0, 1.0};
    EXPECT_EQ(chk_triangle_vs_work(tri, plane_x, 0, 1, 2, 0, 1, 0, 0, 2, coords, f.coords_c, 8,
                                   f.counts, f.depths),
              1);
}

TEST(ChkTriangleVsWork, PlaneIsComputedOnceAndAGivenPlaneIsKept)
{
    TinyFamily f;
    f.line(1, {-5, 5});
    double tri[9];
    flat_triangle(1.0, tri);
    double plane[4] = {0, 0, 0, 0};
    ASSERT_EQ(f.test(tri, plane), 1);
    double expected[4];
    geom_triangle_plane(tri, expected);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(plane[i], expected[i]);

    // A plane handed in already computed is used as it stands: this one puts the crossing at
    // z = 7, outside the interval, so the true triangle at z = 1 is not found.
    double given[4] = {0, 0, 1, -7};
    EXPECT_EQ(f.test(tri, given), 0);
    EXPECT_EQ(given[2], 1.0);
    EXPECT_EQ(given[3], -7.0);
    // No interval near the triangle: the plane is not computed at all.
    TinyFamily far;
    far.line(1, {20, 30});
    double untouched[4] = {0, 0, 0, 0};
    EXPECT_EQ(far.test(tri, untouched), 0);
    EXPECT_EQ(untouched[2], 0.0);
}

TEST(ChkTriangleVsWork, EmptyRangesVisitNoLine)
{
    double tri[9];
    flat_triangle(0.0, tri);
    double plane[4] = {0, 0, 0, 0};
    // An empty outer range returns before anything is read (no arrays at all).
    EXPECT_EQ(chk_triangle_vs_work(tri, plane, 2, 0, 1, 0, 1, 1, 0, 2, nullptr, nullptr, 8,
                                   nullptr, nullptr),
              0);
    TinyFamily f;
    f.line(0, {-5, 5});
    EXPECT_EQ(f.test(tri, plane, 1, 0), 0);
}

TEST(ChkTriangleVsWork, LineWithMoreBoundariesThanAnyFixedBufferIsTestedWhole)
{
    // 10,002 boundaries: the material the triangle meets is the line's last interval.
    const int n = 10002;
    std::vector<double> values(n);
    for (int i = 0; i < n; i++)
        values[i] = i;
    std::vector<uint8_t> colours(n, 0);
    std::vector<int32_t> ids(n, 0);
    int32_t counts[1] = {0};
    double depths[8] = {};
    uint8_t line_colours[8] = {};
    int32_t line_ids[8] = {};
    ASSERT_TRUE(dexel_put_ray(0, 8, counts, depths, line_colours, line_ids, values.data(),
                              colours.data(), ids.data(), n));
    double coords[1] = {0.0};
    const double z = n - 1.5;
    const double tri[9] = {-1, -1, z, 3, -1, z, -1, 3, z};
    double plane[4] = {0, 0, 0, 0};
    EXPECT_EQ(chk_triangle_vs_work(tri, plane, 2, 0, 1, 0, 0, 0, 0, 1, coords, coords, 8, counts,
                                   depths),
              1);
    // Between intervals (9,999.5 lies in the gap 9,999-10,000) nothing is found.
    const double tri_gap[9] = {-1, -1, 9999.5, 3, -1, 9999.5, -1, 3, 9999.5};
    double plane_gap[4] = {0, 0, 0, 0};
    EXPECT_EQ(chk_triangle_vs_work(tri_gap, plane_gap, 2, 0, 1, 0, 0, 0, 0, 1, coords, coords, 8,
                                   counts, depths),
              0);
    dexel_free_blocks(0, 8, depths);
}

class ChkTriangleInWork : public InterfTest {};

TEST_F(ChkTriangleInWork, FamilyOfTheFirstHitIsReported)
{
    make_work(0, 0, 0, 10, 10, 10);
    struct Case {
        const char* name;
        double tri[9];
        int family;
    } cases[] = {
        // Horizontal: found in the Z lines first.
        {"horizontal", {2, 2, 5, 8, 2, 5, 2, 8, 5}, 1},
        // Normal along x: parallel to the Z and Y lines, found in the X lines.
        {"facing x", {5, 2, 2, 5, 8, 2, 5, 2, 8}, 2},
        // Normal along y: parallel to the Z and X lines, found in the Y lines.
        {"facing y", {2, 5, 2, 8, 5, 2, 2, 5, 8}, 3},
        {"beside the work", {20, 2, 5, 28, 2, 5, 20, 8, 5}, 0},
        {"between grid lines", {2.2, 2.2, 5, 2.8, 2.2, 5, 2.2, 2.8, 5}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chk_triangle_in_work(&g_works[0], c.tri), c.family) << c.name;
}

}  // namespace
