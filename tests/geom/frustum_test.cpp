#include "geom/frustum.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A frustum about the axis through c along a (made unit), heights h0..h1, radius r0 + k (h - h0).
GeomFrustum frustum(const double c[3], const double a[3], double h0, double h1, double r0,
                    double k)
{
    GeomFrustum f{};
    const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    for (int i = 0; i < 3; i++) {
        f.c[i] = c[i];
        f.a[i] = a[i] / n;
    }
    f.h0 = h0;
    f.h1 = h1;
    f.r0 = r0;
    f.k = k;
    geom_frustum_bound(&f);
    return f;
}

const double ORIGIN[3] = {0, 0, 0}, UP[3] = {0, 0, 1};

} // namespace

TEST(GeomFrustum, BoundsOfAnUprightAndATiltedCylinder)
{
    const GeomFrustum up = frustum(ORIGIN, UP, 2, 10, 5, 0);
    EXPECT_DOUBLE_EQ(up.box_min[0], -5);
    EXPECT_DOUBLE_EQ(up.box_max[1], 5);
    EXPECT_DOUBLE_EQ(up.box_min[2], 2);
    EXPECT_DOUBLE_EQ(up.box_max[2], 10);
    const double across[3] = {1, 0, 0};
    const GeomFrustum side = frustum(ORIGIN, across, 0, 10, 5, 0);
    EXPECT_DOUBLE_EQ(side.box_min[0], 0);
    EXPECT_DOUBLE_EQ(side.box_max[0], 10);
    EXPECT_DOUBLE_EQ(side.box_min[2], -5);
}

// Segments against a cylinder of radius 5 from 0 to 30 and a cone from its point at 0 widening
// by 1 a unit of height to radius 5 (a 90-degree point): crossings, passes, ends and touches.
TEST(GeomFrustum, SegmentsMeetWhereTheyComeNearerThanTheRadius)
{
    const GeomFrustum cyl = frustum(ORIGIN, UP, 0, 30, 5, 0);
    const GeomFrustum cone = frustum(ORIGIN, UP, 0, 5, 0, 1);
    const double s = std::sqrt(0.5);
    struct Case {
        const char* name;
        const GeomFrustum* f;
        double p0[3], p1[3];
        bool meets;
    } cases[] = {
        {"an edge 0.3 inside the side, square to the axis", &cyl, {4.7 * s, 4.7 * s, -20}, {4.7 * s, 4.7 * s, 10}, true},
        {"the same 0.01 outside", &cyl, {5.01 * s, 5.01 * s, -20}, {5.01 * s, 5.01 * s, 10}, false},
        {"a line across, 4.99 from the axis", &cyl, {-20, 4.99, 15}, {20, 4.99, 15}, true},
        {"the same line stopping short", &cyl, {-20, 4.99, 15}, {-0.4, 4.99, 15}, false},
        {"a line below the end", &cyl, {-20, 0, -0.01}, {20, 0, -0.01}, false},
        {"a slanted line through the end face", &cyl, {0, 0, -1}, {4, 0, 1}, true},
        {"a point inside", &cyl, {1, 1, 1}, {1, 1, 1}, true},
        {"a line at the cone's side height 2, 1.9 off the axis", &cone, {-5, 1.9, 2}, {5, 1.9, 2}, true},
        {"the same 2.1 off it", &cone, {-5, 2.1, 2}, {5, 2.1, 2}, false},
        {"along the cone's side, 0.01 outside", &cone, {0.01 * s, 0, -0.01 * s}, {5.0 + 0.01 * s, 0, 5.0 - 0.01 * s}, false},
        {"along the cone's side, 0.01 inside", &cone, {-0.01 * s, 0, 0.01 * s}, {5.0 - 0.01 * s, 0, 5.0 + 0.01 * s}, true},
        {"square to the axis through its point", &cone, {-3, 0, 0}, {3, 0, 0}, true},
        {"just below its point", &cone, {-3, 0, -1e-6}, {3, 0, -1e-6}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geom_frustum_meets_segment(*c.f, c.p0, c.p1), c.meets) << c.name;
}

// A triangle whose edges all lie outside a tilted cylinder but whose face cuts it, and the same
// face beside it; an edge crossing; a triangle lying on the cylinder's side (a touch) after the
// frustum is made 1e-9 smaller.
TEST(GeomFrustum, TrianglesMeetByTheirFacesToo)
{
    const double c[3] = {10, 20, 30}, a[3] = {1, 2, 2};  // a (1, 2, 2) / 3
    const GeomFrustum f = frustum(c, a, 0, 30, 5, 0);
    // A large triangle square to the axis at height 15 holds the section there.
    const double m[3] = {15.0, 30.0, 40.0};  // the axis point at height 15
    const double u[3] = {2.0 / 3, -1.0 / 3 * 2, 1.0 / 3}, w[3] = {2.0 / 3, 1.0 / 3, -2.0 / 3};
    double big[9], off[9];
    const double corners[3][2] = {{-50, -50}, {100, -50}, {-50, 100}};
    for (int v = 0; v < 3; v++)
        for (int i = 0; i < 3; i++) {
            big[3 * v + i] = m[i] + corners[v][0] * u[i] + corners[v][1] * w[i];
            off[3 * v + i] = big[3 * v + i] + 200.0 * u[i];
        }
    EXPECT_TRUE(geom_frustum_meets_triangle(f, big));
    EXPECT_FALSE(geom_frustum_meets_triangle(f, off));
    // A face parallel to the axis, 4.99 from it, its edges far out: it cuts a thin strip.
    const GeomFrustum up = frustum(ORIGIN, UP, 0, 30, 5, 0);
    const double wall[9] = {-100, 4.99, -100, 100, 4.99, -100, 0, 4.99, 200};
    const double clear[9] = {-100, 5.0, -100, 100, 5.0, -100, 0, 5.0, 200};
    EXPECT_TRUE(geom_frustum_meets_triangle(up, wall));
    EXPECT_TRUE(geom_frustum_meets_triangle(up, clear));  // closed: a touch meets it
    GeomFrustum smaller = up;
    ASSERT_TRUE(geom_frustum_shrink(&smaller, 1e-9));
    EXPECT_FALSE(geom_frustum_meets_triangle(smaller, clear));
    EXPECT_TRUE(geom_frustum_meets_triangle(smaller, wall));
    // The end face resting on a triangle: a touch, gone from the smaller one.
    const double floor[9] = {-100, -100, 0, 100, -100, 0, 0, 100, 0};
    EXPECT_TRUE(geom_frustum_meets_triangle(up, floor));
    EXPECT_FALSE(geom_frustum_meets_triangle(smaller, floor));
}

// Shrinking: the side comes in square to itself, the ends come in, a point rises to where the
// smaller side has its point, and what has no room left is gone.
TEST(GeomFrustum, ShrinkingKeepsThePointOfACone)
{
    GeomFrustum cone = frustum(ORIGIN, UP, 0, 5, 0, 1);  // 90-degree point
    ASSERT_TRUE(geom_frustum_shrink(&cone, 0.001));
    EXPECT_NEAR(cone.h0, 0.001 * std::sqrt(2.0), 1e-15);
    EXPECT_EQ(cone.r0, 0.0);
    EXPECT_DOUBLE_EQ(cone.h1, 4.999);
    GeomFrustum cyl = frustum(ORIGIN, UP, 0, 30, 5, 0);
    ASSERT_TRUE(geom_frustum_shrink(&cyl, 0.001));
    EXPECT_DOUBLE_EQ(cyl.r0, 4.999);
    EXPECT_DOUBLE_EQ(cyl.h0, 0.001);
    GeomFrustum narrowing = frustum(ORIGIN, UP, 0, 10, 1, -0.5);  // to its point at 2
    ASSERT_TRUE(geom_frustum_shrink(&narrowing, 0.01));
    EXPECT_NEAR(narrowing.r0 + narrowing.k * (narrowing.h1 - narrowing.h0), 0.0, 1e-12);
    GeomFrustum thin = frustum(ORIGIN, UP, 0, 10, 0.0005, 0);
    EXPECT_FALSE(geom_frustum_shrink(&thin, 0.001));
    GeomFrustum flat = frustum(ORIGIN, UP, 0, 0.001, 5, 0);
    EXPECT_FALSE(geom_frustum_shrink(&flat, 0.001));
}
