/*
 * Runs the triangle helpers on small inputs with known answers: the point-in-triangle classifiers,
 * plane and bounds, segment and triangle-pair crossings, a smoothing pass over a height table, and
 * the coding of rotation matrices. Most tests walk a table of cases, and several share k_tri, a
 * right triangle with legs of 6 at z = 2. For the crossings, geom_triangle_plane runs first,
 * because its plane is an input to the segment tests and is stored in the facet records. Expected
 * values are compared exactly, with no tolerance, so even a change in the last bit of a result
 * fails.
 */
#include "geom/stl_point.h"
#include "geom/tri.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Right triangle in the X-Y plane at z = 2.
const double k_tri[9] = {0, 0, 2, 6, 0, 2, 0, 6, 2};

} // namespace

TEST(GeomPointInTriangle, ProjectedAndFacetTestsAgree)
{
    struct Case {
        double q[3];
        int proj;  // geom_point_in_tri_proj
        int plane; // geom_inplane_test
        int facet; // stl_point_in_facet
        const char* what;
    };
    // All three functions agree on 0 outside, 1 at a vertex and 2 on an edge; they differ only
    // inside, with 3 against 21. The vertex rule wins over the others: (0.005, 0) also lies on an
    // edge, and (6, 0.0099) is slightly beyond the hypotenuse since 6 + 0.0099 > 6, yet both give
    // 1 because they are within 0.01 of a vertex.
    const Case cases[] = {
        {{0.005, 0, 2}, 1, 1, 1, "0.005 from a vertex"},
        {{6, 0.0099, 2}, 1, 1, 1, "just inside the vertex radius"},
        {{3, 0, 2}, 2, 2, 2, "middle of an edge"},
        {{3, 3, 2}, 2, 2, 2, "middle of the hypotenuse"},
        {{2, 2, 2}, 3, 21, 21, "centroid"},
        {{0.5, 0.5, 2}, 3, 21, 21, "inside near a corner"},
        {{4, 4, 2}, 0, 0, 0, "outside beyond the hypotenuse"},
        {{-1, -1, 2}, 0, 0, 0, "outside behind a corner"},
        {{8, 0, 2}, 0, 0, 0, "on the extension of an edge"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geom_point_in_tri_proj(k_tri, 0, 1, c.q), c.proj) << c.what;
        EXPECT_EQ(geom_inplane_test(k_tri, c.q, 0, 1), c.plane) << c.what;
        EXPECT_EQ(stl_point_in_facet(k_tri, c.q), c.facet) << c.what;
    }
}

TEST(GeomPointInTriangle, FacetReferenceAxisFollowsTheTurn)
{
    // The turn of the first two directions is read about z, then x, then y.
    const double in_yz[9] = {5, 0, 0, 5, 6, 0, 5, 0, 6};
    // This triangle lies in the plane y = 3, so any two directions in it turn about y alone: the z
    // and x readings are 0 and the third choice gives 23. The triangle at x = 5 turns about x
    // alone and gives 22.
    const double in_zx[9] = {0, 3, 0, 0, 3, 6, 6, 3, 0};
    const double p_yz[3] = {5, 2, 2}, p_zx[3] = {2, 3, 2};
    EXPECT_EQ(stl_point_in_facet(in_yz, p_yz), 22);
    EXPECT_EQ(stl_point_in_facet(in_zx, p_zx), 23);
    // Reversed winding keeps the verdict.
    const double rev[9] = {0, 6, 2, 6, 0, 2, 0, 0, 2};
    // The same point gave 21 with the forward winding, so only the size of the turn may matter
    // here, not its sign.
    const double c[3] = {2, 2, 2};
    EXPECT_EQ(stl_point_in_facet(rev, c), 21);
    // Projection onto Y-Z of the Y-Z triangle.
    EXPECT_EQ(geom_inplane_test(in_yz, p_yz, 1, 2), 21);
    // Passing the axes as (2, 1) instead of (1, 2) mirrors the projection and flips its winding,
    // which must not change the inside answer.
    EXPECT_EQ(geom_point_in_tri_proj(in_yz, 2, 1, p_yz), 3);
}

TEST(GeomPointInTriangle, ExtendedCodes)
{
    // Legs along the axes: V1-V2 on y = 0, V3-V1 on x = 0; V2-V3 slanted.
    struct Case {
        double q[3];
        int code;
        const char* what;
    };
    // Codes 1 to 3 name the vertex, 4 to 6 the edges V1-V2, V2-V3 and V3-V1, 7 is inside and 0
    // outside. Only axes 0 and 1 are passed, so z = 9 still hits vertex 1. The point (7, 0) is in
    // line with V1-V2 but past x = 6, so being collinear is not enough.
    const Case cases[] = {
        {{0, 0, 9}, 1, "vertex 1 (z ignored)"},
        {{6, 0, 2}, 2, "vertex 2"},
        {{0, 6, 2}, 3, "vertex 3"},
        {{2.5, 0, 2}, 4, "axis-parallel edge V1-V2"},
        {{0, 1, 2}, 6, "axis-parallel edge V3-V1"},
        {{3, 3, 2}, 5, "slanted edge V2-V3 (neighbours agree on the edge)"},
        {{2, 2, 2}, 7, "inside"},
        {{0.001, 0.001, 2}, 7, "inside near a vertex (no 0.01 rule)"},
        {{-0.001, 0.001, 2}, 0, "outside near a vertex"},
        {{7, 0, 2}, 0, "beyond vertex 2 on the edge's line"},
        {{5, 5, 2}, 0, "outside"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geom_point_in_tri_proj_ex(k_tri, 0, 1, c.q), c.code) << c.what;
    // Edge V2-V3 axis parallel in another triangle gives 5.
    const double t2[9] = {0, 0, 0, 4, 0, 0, 4, 4, 0};
    // The point sits on x = 4 between (4, 0) and (4, 4), the second edge of t2.
    const double q[3] = {4, 1, 0};
    EXPECT_EQ(geom_point_in_tri_proj_ex(t2, 0, 1, q), 5);
}

TEST(GeomTriangle, PlaneSignAndBounds)
{
    struct Case {
        double tri[9];
        double plane[4];
    };
    // A plane is stored as a unit normal and an offset with n.p + d = 0, so z = 2 becomes (0, 0,
    // 1, -2). The first nonzero component of the normal ends up positive, whatever the winding. In
    // the last case the raw normal is -y; flipping it gives (0, 1, 0), and y = -2 then needs d =
    // 2.
    const Case cases[] = {
        {{0, 0, 2, 6, 0, 2, 0, 6, 2}, {0, 0, 1, -2}},
        {{0, 0, 2, 0, 6, 2, 6, 0, 2}, {0, 0, 1, -2}},   // clockwise: negated to +z
        {{3, 0, 0, 3, 0, 1, 3, 1, 0}, {1, 0, 0, -3}},   // normal -x before the sign rule
        {{0, -2, 0, 1, -2, 0, 0, -2, 1}, {0, 1, 0, 2}}, // x component 0, y negative
    };
    for (const Case& c : cases) {
        double pl[4];
        geom_triangle_plane(c.tri, pl);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(pl[i], c.plane[i]) << i;
    }
    double mn[3], mx[3];
    // Each bound is taken per coordinate, so a corner need not be a vertex: the low corner (-4,
    // -2, 0) takes x and z from the second vertex and y from the first.
    const double t[9] = {1, -2, 3, -4, 5, 0, 2, 2, 9};
    geom_triangle_bounds(nullptr, t, mn, mx);
    EXPECT_EQ(mn[0], -4.0);
    EXPECT_EQ(mn[1], -2.0);
    EXPECT_EQ(mn[2], 0.0);
    EXPECT_EQ(mx[0], 2.0);
    EXPECT_EQ(mx[1], 5.0);
    EXPECT_EQ(mx[2], 9.0);
}

TEST(GeomTriangle, SegmentCrossings)
{
    double plane[4];
    geom_triangle_plane(k_tri, plane);
    double hit[3];
    struct Case {
        double p0[3], p1[3];
        int general, axis;
        const char* what;
    };
    // Both ends of the segment count as part of it. From z = 0 to z = 1.9 the plane z = 2 would be
    // reached at t = 2 / 1.9, beyond 1, so there is no hit.
    const Case cases[] = {
        {{1, 1, 0}, {1, 1, 5}, 1, 1, "through the inside"},
        {{1, 1, 0}, {1, 1, 2}, 1, 1, "ending exactly on the plane (t = 1)"},
        {{1, 1, 2}, {1, 1, 4}, 1, 1, "starting on the plane (t = 0)"},
        {{1, 1, 0}, {1, 1, 1.9}, 0, 0, "stopping short"},
        {{5, 5, 0}, {5, 5, 5}, 0, 0, "outside the triangle"},
        {{0, 0, 5}, {9, 9, 5}, 0, 0, "parallel to the plane"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geom_segment_hits_triangle(plane, k_tri, c.p0, c.p1, hit), c.general) << c.what;
        // The axis form is told that the normal runs along axis 2 and that 0 and 1 span the plane;
        // it must give the general form's answer for each case.
        EXPECT_EQ(geom_segment_hits_axis_triangle(plane, k_tri, 2, 0, 1, c.p0, c.p1, hit), c.axis)
            << c.what;
    }
    // The segment climbs from z = 0 to z = 4 and meets z = 2 at t = 0.5, which gives the hit (1,
    // 1, 2).
    const double p0[3] = {1, 1, 0}, p1[3] = {1, 1, 4};
    ASSERT_EQ(geom_segment_hits_triangle(plane, k_tri, p0, p1, hit), 1);
    EXPECT_EQ(hit[0], 1.0);
    EXPECT_EQ(hit[1], 1.0);
    EXPECT_EQ(hit[2], 2.0);
}

TEST(GeomTriangle, TrianglePairs)
{
    StlFacetRec flat{};
    flat.plane_class = 2;
    geom_triangle_plane(k_tri, flat.plane);
    // Both records hold the same plane and differ only in plane_class, so the verdicts below must
    // not depend on the class.
    StlFacetRec general = flat;
    general.plane_class = 3;

    const double piercing[9] = {1, 1, 0, 1, 1, 4, 1.5, 1, 4}; // first edge pierces at (1, 1, 2)
    const double above[9] = {1, 1, 3, 1, 1, 4, 2, 1, 4};
    // V1-V2 stays at z = 5. V2-V3 meets z = 2 halfway, at (5, 5), which is outside because 5 + 5 >
    // 6. Only V3-V1 passes through (1, 1, 2), so a loop that forgets the closing edge fails here.
    const double third_edge[9] = {1, 1, 5, 9, 9, 5, 1, 1, -1}; // only V3->V1 crosses inside
    for (const StlFacetRec* rec : {&flat, &general}) {
        EXPECT_EQ(geom_triangles_intersect(k_tri, rec, piercing), 1);
        EXPECT_EQ(geom_triangles_intersect(k_tri, rec, above), 0);
        EXPECT_EQ(geom_triangles_intersect(k_tri, rec, third_edge), 1);
    }
}

TEST(GeomTolerancePass, SmoothsSingleCellSpikes)
{
    struct Case {
        int side;
        double row[3];
        double middle;
    };
    // A middle cell close to the level is replaced by the mean of its neighbours when both lie
    // more than 0.1 beyond it: -1 and -3 give -2, and on the high side 5 and 5 give 5.
    const Case cases[] = {
        {0, {5, 0, 5}, 0},          // low side needs both neighbours below level - 0.1
        {0, {-1, 0, -3}, -2},
        {0, {-1, 0.00005, -3}, -2}, // within 1e-4 of the level
        {0, {-1, 0.0002, -3}, 0.0002},
        {0, {-0.05, 0, -3}, 0},     // a neighbour not 0.1 beyond the level
        {1, {5, 0, 5}, 5},          // high side: both above level + 0.1
        {1, {-1, 0, -3}, 0},
    };
    for (const Case& c : cases) {
        // Cells of stride 2: low value first, high value second.
        double table[6];
        // The slot of the side not under test holds 99, so a pass that writes to the wrong half of
        // a cell shows up.
        for (int k = 0; k < 3; k++) {
            table[2 * k + (c.side < 1 ? 0 : 1)] = c.row[k];
            table[2 * k + (c.side < 1 ? 1 : 0)] = 99;
        }
        dexel_tolerance_pass(c.side, 3, 1, 2, table, 0.0);
        EXPECT_EQ(table[2 + (c.side < 1 ? 0 : 1)], c.middle) << c.side << " " << c.row[0];
        EXPECT_EQ(table[2 + (c.side < 1 ? 1 : 0)], 99.0);
    }
    // Columns are walked after rows: a 3 x 3 table whose centre is a spike along the column only.
    double grid[9] = {0, -1, 0, 0, 0, 0, 0, -3, 0};
    // Along its row the centre has neighbours 0 and 0 and stays; along its column it has -1 and
    // -3, and becomes -2.
    dexel_tolerance_pass(0, 3, 3, 1, grid, 0.0);
    EXPECT_EQ(grid[4], -2.0);
}

TEST(GeomOrientationCode, Table)
{
    struct Case {
        double m[9];
        int code;
    };
    // In these cases a matrix made only of 0, 1 and -1 gets a code below 100. A tilt about X gives
    // 101 and one about Y gives 103, while the same tilt about Z has no code and gives 0.
    const Case cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, 1},
        {{0, 1, 0, -1, 0, 0, 0, 0, 1}, 2},
        {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, 3},
        {{0, -1, 0, 1, 0, 0, 0, 0, 1}, 4},
        {{1, 0, 0, 0, -1, 0, 0, 0, -1}, 5},
        {{0, -1, 0, -1, 0, 0, 0, 0, -1}, 8},
        {{1, 0, 0, 0, 0, -1, 0, 1, 0}, 11},
        {{0, 0, 1, 1, 0, 0, 0, 1, 0}, 14},
        {{0, 0, -1, 1, 0, 0, 0, -1, 0}, 18},
        {{0, 0, -1, 0, 1, 0, 1, 0, 0}, 21},
        {{0, -1, 0, 0, 0, 1, -1, 0, 0}, 28},
        {{1, 0, 0, 0, 0.6, 0.8, 0, -0.8, 0.6}, 101},
        {{0.6, 0, 0.8, 0, 1, 0, -0.8, 0, 0.6}, 103},
        {{0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geom_orientation_code(c.m), c.code) << c.code;
}
