#include "geom/roots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

void expect_root(GeomComplex r, double re, double im, const char* what)
{
    EXPECT_EQ(r.re, re) << what;
    EXPECT_EQ(r.im, im) << what;
}

} // namespace

TEST(GeomRoots, ComplexSquareRootSignConvention)
{
    expect_root(geom_complex_sqrt({-4, 0}), 0, -2, "sqrt(-4)");
    EXPECT_TRUE(std::signbit(geom_complex_sqrt({4, 0}).im));
    expect_root(geom_complex_sqrt({4, 0}), 2, 0, "sqrt(4)");
    expect_root(geom_complex_sqrt({0, 2}), 1, 1, "sqrt(2i)");
    expect_root(geom_complex_sqrt({0, -2}), 1, -1, "sqrt(-2i)");
}

TEST(GeomRoots, Quadratic)
{
    GeomComplex r[2] = {{7, 7}, {9, 9}};
    geom_solve_quadratic(0, 0, 5, r);
    expect_root(r[0], 0, 0, "a = b = 0");
    expect_root(r[1], 9, 9, "root 1 left unwritten");

    geom_solve_quadratic(0, 2, 5, r);
    expect_root(r[0], -2.5, 0, "linear");

    geom_solve_quadratic(1, -3, 2, r);
    expect_root(r[0], 2, 0, "x^2-3x+2 larger first");
    expect_root(r[1], 1, 0, "x^2-3x+2");

    geom_solve_quadratic(1, 2, 5, r);
    expect_root(r[0], -1, 2, "complex pair");
    expect_root(r[1], -1, -2, "complex pair");
}

TEST(GeomRoots, CubicSlotOrder)
{
    GeomComplex r[3];
    geom_solve_cubic(1, 0, -3, 2, r); // (x - 1)^2 (x + 2): discriminant exactly 0
    expect_root(r[0], -2, 0, "double root case");
    expect_root(r[1], 1, 0, "double root case");
    expect_root(r[2], 1, 0, "double root case");

    geom_solve_cubic(1, 0, -1, 0, r); // d = 0
    expect_root(r[0], 0, 0, "x^3-x");
    expect_root(r[1], 1, 0, "x^3-x");
    expect_root(r[2], -1, 0, "x^3-x");

    geom_solve_cubic(2, -12, 22, -12, r); // 2 (x-1)(x-2)(x-3): largest, middle, smallest
    EXPECT_NEAR(r[0].re, 3, 1e-12);
    EXPECT_NEAR(r[1].re, 2, 1e-12);
    EXPECT_NEAR(r[2].re, 1, 1e-12);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(r[k].im, 0.0);

    geom_solve_cubic(1, 0, 0, -8, r); // x^3 = 8: one real root and a conjugate pair
    EXPECT_NEAR(r[0].re, 2, 1e-12);
    EXPECT_EQ(r[0].im, 0.0);
    EXPECT_NEAR(r[1].re, -1, 1e-12);
    EXPECT_NEAR(r[1].im, std::sqrt(3.0), 1e-12);
    EXPECT_EQ(r[2].im, -r[1].im);

    GeomComplex q[3] = {{5, 5}, {5, 5}, {5, 5}};
    geom_solve_cubic(0, 1, -3, 2, q); // a = 0: the quadratic into the first two slots
    expect_root(q[0], 2, 0, "a = 0");
    expect_root(q[1], 1, 0, "a = 0");
    expect_root(q[2], 5, 5, "a = 0 leaves slot 2");
}

TEST(GeomRoots, Quartic)
{
    GeomComplex r[4];
    geom_solve_quartic(1, 0, 0, 0, -1, r); // resolvent constant exactly 0, first pairing kept
    expect_root(r[0], 0, -1, "x^4-1");
    expect_root(r[1], 0, 1, "x^4-1");
    expect_root(r[2], 1, 0, "x^4-1");
    expect_root(r[3], -1, 0, "x^4-1");

    GeomComplex s[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
    geom_solve_quartic(0, 1, 0, -1, 0, s); // a = 0: three slots only
    expect_root(s[0], 0, 0, "a = 0");
    expect_root(s[3], 5, 5, "a = 0 leaves slot 3");

    // Well separated real roots come back real and accurate.
    const double sets[][4] = {{1, 2, 3, 4}, {-3, -0.5, 0.25, 7}, {10, 11, 12.5, -20}};
    for (const auto& z : sets) {
        double b = -(z[0] + z[1] + z[2] + z[3]);
        double c = z[0] * z[1] + z[0] * z[2] + z[0] * z[3] + z[1] * z[2] + z[1] * z[3] + z[2] * z[3];
        double d = -(z[0] * z[1] * z[2] + z[0] * z[1] * z[3] + z[0] * z[2] * z[3] + z[1] * z[2] * z[3]);
        double e = z[0] * z[1] * z[2] * z[3];
        geom_solve_quartic(1, b, c, d, e, r);
        std::vector<double> got;
        for (int k = 0; k < 4; k++)
            if (r[k].im == 0.0)
                got.push_back(r[k].re);
        ASSERT_EQ(got.size(), 4u) << z[0];
        std::sort(got.begin(), got.end());
        std::vector<double> want(z, z + 4);
        std::sort(want.begin(), want.end());
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(got[k], want[k], 1e-7 * (1 + std::fabs(want[k])));
    }
}

TEST(GeomRoots, QuarticEvenAboutItsCentreKeepsRealRoots)
{
    // The quartic of a line through the centre of a tilted torus (ring 3, tube 1): its depressed
    // form has q ~ 0 and z^2 - r rounds to -5.6e-17. The four crossings must stay real.
    GeomComplex r[4];
    geom_solve_quartic(4.5192396686565752, -18.076958674626304, 21.029270211485951,
                       -5.9046230737192786, 0.21084964598084086, r);
    std::vector<double> got;
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(r[k].im, 0.0) << k;
        got.push_back(r[k].re);
    }
    std::sort(got.begin(), got.end());
    const double want[4] = {0.0416758083779947, 0.3455241916220049, 1.6544758083779956,
                            1.9583241916220058};
    for (int k = 0; k < 4; k++)
        EXPECT_NEAR(got[k], want[k], 1e-9);
}

TEST(GeomRoots, QuarticRealRootsWhereTheSignChanges)
{
    struct Case {
        const char* name;
        double c[5];
        std::vector<double> want;
    };
    const Case cases[] = {
        {"four", {1, -10, 35, -50, 24}, {1, 2, 3, 4}},
        // Two real roots beside a complex pair: Ferrari's method left them 1.5e-8 off the
        // real axis, which made a line crossing a torus miss it.
        {"two and a pair", {1, 0, -2, 0, -15}, {-std::sqrt(5.0), std::sqrt(5.0)}},
        {"a tangent double root crosses nothing", {1, 0, -2, 0, 1}, {}},
        {"a double root between two", {1, -1, -2, 0, 0}, {-1, 2}},
        {"none", {1, 0, 1, 0, 1}, {}},
        {"scaled", {1e-3, 0, -2e-3, 0, -15e-3}, {-std::sqrt(5.0), std::sqrt(5.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double out[4];
        const int n = geom_quartic_real_roots(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], out);
        ASSERT_EQ(n, (int)c.want.size());
        for (int k = 0; k < n; k++)
            EXPECT_NEAR(out[k], c.want[k], 1e-14 * (1 + std::fabs(c.want[k])));
    }
}

TEST(GeomArcBounds, Cases)
{
    const double centre[3] = {0, 0, 5};
    double mn[3], mx[3];

    // Quarter from angle 0 counter-clockwise: only max on axis 2 reaches the circle (the end).
    const double s0[3] = {10, 0, 5}, e0[3] = {0, 10, 7};
    geom_arc_bounds(0, 1, 2, 3, s0, e0, centre, 10, pi / 2, mn, mx);
    EXPECT_EQ(mn[0], 0.0);
    EXPECT_EQ(mx[0], 10.0);
    EXPECT_EQ(mn[1], 0.0);
    EXPECT_EQ(mx[1], 10.0);
    EXPECT_EQ(mn[2], 5.0);
    EXPECT_EQ(mx[2], 7.0);

    // Half circle from angle pi/2 to 3pi/2 counter-clockwise passes pi: min on axis 1 grows.
    const double s1[3] = {0, 10, 5}, e1[3] = {0, -10, 5};
    geom_arc_bounds(0, 1, 2, 1, s1, e1, centre, 10, pi, mn, mx);
    EXPECT_EQ(mn[0], -10.0);
    EXPECT_EQ(mx[0], 0.0);
    // The same half clockwise passes 0 instead.
    geom_arc_bounds(0, 1, 2, 2, s1, e1, centre, 10, pi, mn, mx);
    EXPECT_EQ(mn[0], 0.0);
    EXPECT_EQ(mx[0], 10.0);

    // Counter-clockwise across angle 0 (range lowered by 2 pi): from 3pi/2 to pi/2.
    const double s2[3] = {0, -10, 5}, e2[3] = {0, 10, 5};
    geom_arc_bounds(0, 1, 2, 3, s2, e2, centre, 10, pi, mn, mx);
    EXPECT_EQ(mx[0], 10.0);
    EXPECT_EQ(mn[0], 0.0);

    // Sweep 2 pi - 0.005 is a full circle.
    geom_arc_bounds(0, 1, 2, 3, s0, s0, centre, 10, 2 * pi - 0.005, mn, mx);
    EXPECT_EQ(mn[0], -10.0);
    EXPECT_EQ(mx[0], 10.0);
    EXPECT_EQ(mn[1], -10.0);
    EXPECT_EQ(mx[1], 10.0);

    // Start within 0.001 of the centre: the box of start and end only.
    const double s3[3] = {0.0005, 0, 5}, e3[3] = {-0.0002, 0.0001, 5};
    geom_arc_bounds(0, 1, 2, 3, s3, e3, centre, 10, pi, mn, mx);
    EXPECT_EQ(mn[0], -0.0002);
    EXPECT_EQ(mx[0], 0.0005);
    EXPECT_EQ(mn[1], 0.0);
    EXPECT_EQ(mx[1], 0.0001);

    // Other planes: axes (2, 0) with normal 1.
    const double c4[3] = {0, 0, 0}, s4[3] = {0, 0, 3}, e4[3] = {0, 0, -3};
    geom_arc_bounds(2, 0, 1, 3, s4, e4, c4, 3, pi, mn, mx);
    EXPECT_EQ(mn[2], -3.0);
    EXPECT_EQ(mx[2], 3.0);
    EXPECT_EQ(mx[0], 3.0);
    EXPECT_EQ(mn[0], 0.0);
}
