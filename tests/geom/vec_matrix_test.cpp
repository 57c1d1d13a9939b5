/*
 * Fixes the conventions of the vector and matrix helpers with inputs whose results can be worked
 * by hand. A matrix is nine numbers by rows: the product of two matrices reads it that way, but
 * applying one to a vector reads it transposed, so the two must not be mixed. Vector and matrix
 * results are written to an output array, while geom_snap_axis edits its argument.
 */
#include "geom/geom.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GeomMatrix, StoredMatrixIsAppliedTransposed)
{
    // Quarter turn about Z as stored by a work's orient: m[1] = 1, m[3] = -1, m[8] = 1.
    // Applied transposed it turns X onto Y and Y onto -X.
    const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    double out[3];
    // Transposed, out[i] = m[i] x + m[i+3] y + m[i+6] z, so the X axis picks out m[0..2] = (0, 1,
    // 0).
    geom_mat3_mul_vec(m, x, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 1.0);
    EXPECT_EQ(out[2], 0.0);
    geom_mat3_mul_vec(m, y, out);
    EXPECT_EQ(out[0], -1.0);
    EXPECT_EQ(out[1], 0.0);

    const double place[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 200, 300};
    const double p[3] = {2, 3, 4};
    // The last three numbers are a shift added after the turn: (2, 3, 4) turns to (-3, 2, 4) and
    // lands on (97, 202, 304).
    geom_mat34_mul_point(place, p, out);
    EXPECT_EQ(out[0], 97.0);
    EXPECT_EQ(out[1], 202.0);
    EXPECT_EQ(out[2], 304.0);

    // In place is allowed.
    double v[3] = {1, 0, 0};
    // Every input must be read before the first output is stored; otherwise v[0] would already be
    // 0 when v[1] is worked out.
    geom_mat3_mul_vec(m, v, v);
    EXPECT_EQ(v[1], 1.0);
}

TEST(GeomMatrix, ProductIsRowMajorAndInverseUndoesIt)
{
    const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    const double b[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    double ab[9];
    geom_mat3_mul(a, b, ab);
    // The first row is (1, 2, 3) times b: 2 * -1 = -2, then 1 * 1 = 1, then 3. Swapping the
    // factors would give (4, 5, 6).
    const double expect[9] = {-2, 1, 3, -5, 4, 6, -8, 7, 10};
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(ab[i], expect[i]) << i;

    // Rotations about tilted axes: inverse times matrix is the identity.
    const double angles[][2] = {{0.3, 1.1}, {2.0, -0.7}, {-1.4, 0.25}};
    for (const auto& ang : angles) {
        double rz[9] = {std::cos(ang[0]), -std::sin(ang[0]), 0, std::sin(ang[0]), std::cos(ang[0]), 0, 0, 0, 1};
        double rx[9] = {1, 0, 0, 0, std::cos(ang[1]), -std::sin(ang[1]), 0, std::sin(ang[1]), std::cos(ang[1])};
        double r[9], inv[9], id[9];
        geom_mat3_mul(rz, rx, r);
        geom_mat3_invert(r, inv);
        geom_mat3_mul(inv, r, id);
        for (int i = 0; i < 9; i++)
            EXPECT_NEAR(id[i], (i % 4 == 0) ? 1.0 : 0.0, 1e-15);
    }
    double inv[9];
    // This matrix is no rotation (its determinant is -3), so a transpose would not pass as its
    // inverse.
    geom_mat3_invert(a, inv);
    double id[9];
    geom_mat3_mul(a, inv, id);
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(id[i], (i % 4 == 0) ? 1.0 : 0.0, 1e-14);
}

TEST(GeomVector, BasicOperations)
{
    const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    double out[3];
    vec_cross(a, b, out);
    EXPECT_EQ(out[0], -3.0);
    EXPECT_EQ(out[1], 6.0);
    EXPECT_EQ(out[2], -3.0);
    EXPECT_EQ(vec_dot(a, b), 32.0);
    const double v[3] = {3, 4, 12};
    EXPECT_EQ(vec_length(v), 13.0);
    vec_sub(b, a, out);
    EXPECT_EQ(out[0], 3.0);
    vec_add(a, b, out);
    EXPECT_EQ(out[2], 9.0);
}

TEST(GeomSnapAxis, SnapsSmallComponentsAndRenormalises)
{
    struct Case {
        double in[3];
        double out[3];
    };
    // A nonzero component smaller than 0.00025 in size becomes 0 and the vector is then scaled to
    // length 1, as (3, 0.0001, 4) becomes (3, 0, 4) / 5. Without a snap the length is kept, so
    // (0.3, 0.4, 0) stays 0.5 long.
    const Case cases[] = {
        {{0.0001, 0, 1}, {0, 0, 1}},
        {{0.0001, 0, -0.5}, {0, 0, -1}},
        {{0.6, 0.0002, 0.8}, {0.6 / 1.0, 0, 0.8 / 1.0}},
        {{0.3, 0.4, 0}, {0.3, 0.4, 0}},            // nothing snapped: left as it is
        {{0, 0, 0}, {0, 0, 0}},                    // zero vector unchanged
        {{-0.00024, 2, 0}, {0, 1, 0}},
        {{0.00025, 0, 3}, {0.00025, 0, 3}},        // the limit itself is not snapped
        {{0.6, 0.8, -0.0001}, {0.6, 0.8, 0}},
        {{3, 0.0001, 4}, {0.6, 0, 0.8}},
    };
    for (const Case& c : cases) {
        double a[3] = {c.in[0], c.in[1], c.in[2]};
        geom_snap_axis(a);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(a[i], c.out[i]) << c.in[0] << "," << c.in[1] << "," << c.in[2] << " [" << i << "]";
    }
}

TEST(GeomBox, TransformBoundsIsAShift)
{
    const double mn[3] = {-1, 0, 2}, mx[3] = {3, 5, 4}, off[3] = {10, -20, 0.5};
    double lo[3], hi[3];
    geom_box_transform_bounds(mn, mx, off, lo, hi);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(lo[i], mn[i] + off[i]);
        EXPECT_EQ(hi[i], mx[i] + off[i]);
    }
}
