#include "work/tool_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

struct Result {
    int32_t count;
    double d[4];
    double h[4];
};

// Intervals of a solid along the line at (x, y), found by dense sampling of its inequality.
std::vector<double> sampled_intervals(const double P[3], const double A[3], double x, double y,
                                      const std::function<bool(double t, double rho)>& inside,
                                      double lo, double hi, double step)
{
    std::vector<double> out;
    bool was = false;
    for (double z = lo; z <= hi; z += step) {
        const double r[3] = {x - P[0], y - P[1], z - P[2]};
        const double t = r[0] * A[0] + r[1] * A[1] + r[2] * A[2];
        const double rho_sq = std::max(0.0, r[0] * r[0] + r[1] * r[1] + r[2] * r[2] - t * t);
        const bool in = inside(t, std::sqrt(rho_sq));
        if (in != was)
            out.push_back(z - (in ? 0.0 : step));
        was = in;
    }
    if (was)
        out.push_back(hi);
    return out;
}

void random_axis(std::mt19937_64& g, double A[3])
{
    std::uniform_real_distribution<double> u(-1, 1);
    double l;
    do {
        for (int i = 0; i < 3; i++)
            A[i] = u(g);
        l = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2]);
    } while (l < 0.2);
    for (int i = 0; i < 3; i++)
        A[i] /= l;
}

// Compares a part function with sampling on random poses and lines; skips grazing lines
// (an interval or gap shorter than `clear`) where sampling cannot decide.
void compare_with_sampling(
    const char* what,
    const std::function<Result(const double*, const double*, double, double)>& part,
    const std::function<bool(double, double)>& inside, int cases)
{
    std::mt19937_64 g(12345);
    std::uniform_real_distribution<double> u(-1, 1);
    const double step = 2e-3, clear = 0.05, lo = -30, hi = 30;
    int compared = 0;
    for (int c = 0; c < cases; c++) {
        double P[3] = {u(g) * 2, u(g) * 2, u(g) * 2};
        double A[3];
        random_axis(g, A);
        if (c % 5 == 0) { // axis across the line, in special directions too
            const double across[4][3] = {{1, 0, 0}, {0, -1, 0}, {0.6, 0.8, 0}, {-0.8, 0.6, 0}};
            for (int i = 0; i < 3; i++)
                A[i] = across[(c / 5) % 4][i];
        } else if (c % 7 == 0) { // nearly across: the chord forms
            const double a2 = (c % 2 ? 0.05 : -0.08);
            const double s = std::sqrt(1 - a2 * a2);
            A[0] = 0.6 * s;
            A[1] = -0.8 * s;
            A[2] = a2;
        }
        const double x = u(g) * 6, y = u(g) * 6;
        const std::vector<double> want = sampled_intervals(P, A, x, y, inside, lo, hi, step);
        bool grazing = false;
        for (size_t i = 0; i + 1 < want.size(); i++)
            grazing = grazing || want[i + 1] - want[i] < clear;
        if (grazing)
            continue;
        const Result r = part(P, A, x, y);
        if (r.count < 0)
            continue;
        std::vector<double> got(r.d, r.d + r.count);
        for (double& v : got)
            v = std::clamp(v, lo, hi);
        ASSERT_EQ(got.size(), want.size()) << what << " case " << c;
        for (size_t i = 0; i < got.size(); i++)
            EXPECT_NEAR(got[i], want[i], 2 * step) << what << " case " << c << " end " << i;
        compared++;
    }
    EXPECT_GT(compared, cases / 2) << what;
}

} // namespace

TEST(ToolParts, CylinderAlongAndAcrossTheLine)
{
    double d[2], h[2];
    const double P[3] = {1, 2, 3};
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    ASSERT_EQ(dexel_tool_cylinder(P, up, 2, 5, 1.5, 2, d, h), 2);
    EXPECT_EQ(d[0], 3.0);
    EXPECT_EQ(d[1], 8.0);
    EXPECT_EQ(h[0], 0.0);
    EXPECT_EQ(h[1], 5.0);
    ASSERT_EQ(dexel_tool_cylinder(P, down, 2, 5, 1.5, 2, d, h), 2);
    EXPECT_EQ(d[0], -2.0);
    EXPECT_EQ(d[1], 3.0);
    EXPECT_EQ(h[0], 5.0);
    EXPECT_EQ(h[1], 0.0);
    // Exactly at the radius misses, for the cylinder and the shank.
    EXPECT_EQ(dexel_tool_cylinder(P, up, 2, 5, 3, 2, d, h), 0);
    EXPECT_EQ(dexel_tool_shank(P, up, 2, 3, 2, d, h), 0);
    const double across[3] = {0, 1, 0};
    EXPECT_EQ(dexel_tool_cylinder(P, across, 2, 5, 3, 4, d, h), 0);
    ASSERT_EQ(dexel_tool_cylinder(P, across, 2, 5, 1, 4, d, h), 2);
    EXPECT_EQ(d[0], 1.0);
    EXPECT_EQ(d[1], 5.0);
    EXPECT_EQ(h[0], 2.0);
}

// A line lying in a part's base plane, or no more than 1e-9 above it, only touches the tool's
// end face and misses the part; 1e-6 above it, it is inside. The top of a part is closed: parts
// stand on each other there. Axes across the line, along the in-plane axes and oblique.
TEST(ToolParts, TheBaseIsOpenAndTheTopClosed)
{
    const double P[3] = {0, 0, 0};
    const double axes[][3] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {0.6, 0.8, 0}};
    struct Case {
        double t;
        bool inside;
    } cases[] = {{0.0, false}, {5e-10, false}, {1e-6, true}, {2.5, true}, {5.0, true}};
    for (const auto& A : axes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << A[0] << " " << A[1] << " " << A[2] << " t " << c.t);
            // The line through the axis point at height t, square to the axis.
            const double x = A[0] * c.t, y = A[1] * c.t;
            double d[4], h[4];
            const int32_t want = c.inside ? 2 : 0;
            EXPECT_EQ(dexel_tool_cylinder(P, A, 1.0, 5.0, x, y, d, h), want);
            if (c.t < 5.0) {
                EXPECT_EQ(dexel_tool_shank(P, A, 1.0, x, y, d, h), want);
            }
            EXPECT_EQ(dexel_tool_cone(P, A, 1.0, 0.2, 5.0, x, y, d, h), want);
        }
    }
}

TEST(ToolParts, ShankOpenEndIsFixed)
{
    double d[2], h[2];
    const double P[3] = {0, 0, 123};
    const double up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    ASSERT_EQ(dexel_tool_shank(P, up, 2, 1, 0, d, h), 2);
    EXPECT_EQ(d[0], 123.0);
    EXPECT_EQ(d[1], 1e7);
    EXPECT_EQ(h[1], 1e7);
    ASSERT_EQ(dexel_tool_shank(P, down, 2, 1, 0, d, h), 2);
    EXPECT_EQ(d[0], -1e7);
    EXPECT_EQ(d[1], 123.0);
    EXPECT_EQ(h[0], 1e7);
    // Across the line: lines behind the base miss.
    const double across[3] = {0, -1, 0};
    EXPECT_EQ(dexel_tool_shank(P, across, 2, 0, 1, d, h), 0);
    ASSERT_EQ(dexel_tool_shank(P, across, 2, 1, -40, d, h), 2);
    EXPECT_EQ(h[0], 40.0);
    EXPECT_EQ(d[0], 123 - std::sqrt(3.0));
}

TEST(ToolParts, NearlyAcrossSwitchesToTheChordForm)
{
    // Both forms describe the same solid: results just below and at 0.1 agree closely.
    double d1[2], h1[2], d2[2], h2[2];
    const double P[3] = {0, 0, 0};
    for (double a2 : {0.0999999, 0.1}) {
        const double s = std::sqrt(1 - a2 * a2);
        const double A[3] = {s, 0, a2};
        ASSERT_EQ(dexel_tool_cylinder(P, A, 1, 4, 2, 0.5, d1, h1), 2) << a2;
        const double A2[3] = {s, 0, 0.1000001};
        ASSERT_EQ(dexel_tool_cylinder(P, A2, 1, 4, 2, 0.5, d2, h2), 2);
        EXPECT_NEAR(d1[0], d2[0], 1e-4);
        EXPECT_NEAR(d1[1], d2[1], 1e-4);
        EXPECT_LE(d1[0], d1[1]);
    }
}

TEST(ToolParts, ConeCases)
{
    double d[2], h[2];
    const double P[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1};
    // Along the line: from the height where the radius reaches the line to the top.
    ASSERT_EQ(dexel_tool_cone(P, up, 1, 0.5, 4, 2, 0, d, h), 2);
    EXPECT_EQ(d[0], 2.0);
    EXPECT_EQ(d[1], 4.0);
    ASSERT_EQ(dexel_tool_cone(P, up, 1, 0.5, 4, 0.5, 0, d, h), 2);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(dexel_tool_cone(P, up, 1, 0.5, 4, 3.5, 0, d, h), 0);
    // Narrowing cone along the line, k = 0: axis order kept.
    const double down[3] = {0, 0, -1};
    ASSERT_EQ(dexel_tool_cone_narrow(P, down, 1, 0, 3, 0.5, 0, d, h), 2);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], -3.0);
    EXPECT_EQ(dexel_tool_cone_narrow(P, down, 1, 0, 3, 1.5, 0, d, h), 0);
    // k < 0 along the line: from the base to where the radius shrinks to the line.
    ASSERT_EQ(dexel_tool_cone_narrow(P, up, 2, -0.5, 10, 1, 0, d, h), 2);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 2.0);
    ASSERT_EQ(dexel_tool_cone_narrow(P, up, 2, -0.1, 3, 1, 0, d, h), 2);
    EXPECT_EQ(d[1], 3.0);
}

TEST(ToolParts, EllipsoidHeightLimit)
{
    double d[2], h[2];
    const double P[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1};
    // R 2, H 1: along the axis at offset 0 the line runs from height 0 to 2.
    ASSERT_EQ(dexel_tool_ellipsoid(P, up, 2, 1, 5, 0, 0, d, h), 2);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 2.0);
    // Partly above tmax: a zero-length interval at the crossing below it.
    ASSERT_EQ(dexel_tool_ellipsoid(P, up, 2, 1, 1, 0, 0, d, h), 2);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 0.0);
    // Crossed only above tmax: nothing.
    const double across[3] = {1, 0, 0};
    EXPECT_EQ(dexel_tool_ellipsoid(P, across, 2, 1, 0.5, 1.5, 0, d, h), 0);
    ASSERT_EQ(dexel_tool_ellipsoid(P, across, 2, 1, 2, 1, 0, d, h), 2);
    EXPECT_EQ(d[0], -2.0);
    EXPECT_EQ(d[1], 2.0);
}

TEST(ToolParts, TorusThroughTheHoleAndTangent)
{
    double d[4], h[4];
    const double P[3] = {0, 0, 0};
    const double across[3] = {1, 0, 0}; // axis across the line, torus resting on x = 0
    // Line at height rc through the centre: outer-lower, inner-lower, inner-upper, outer-upper.
    ASSERT_EQ(dexel_tool_torus(P, across, 3, 1, 1, 0, d, h), 4);
    EXPECT_EQ(d[0], -4.0);
    EXPECT_EQ(d[1], -2.0);
    EXPECT_EQ(d[2], 2.0);
    EXPECT_EQ(d[3], 4.0);
    // Tangent to the outer surface at the top of a ring section: equal depths give nothing.
    const double up[3] = {0, 0, 1};
    EXPECT_EQ(dexel_tool_torus(P, up, 3, 1, 4, 0, d, h), 0);
    EXPECT_EQ(dexel_tool_torus(P, up, 3, 1, 2, 0, d, h), 0);
    ASSERT_EQ(dexel_tool_torus(P, up, 3, 1, 3, 0, d, h), 2);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 2.0);
    // Steeply tilted axis, line through the centre of the hole: it crosses the tube on both
    // sides, four depths from the quartic, ascending.
    const double tilt[3] = {0.96, 0, 0.28};
    const int32_t n = dexel_tool_torus(P, tilt, 3, 1, 0.96, 0, d, h);
    ASSERT_EQ(n, 4);
    for (int i = 0; i + 1 < n; i++)
        EXPECT_LT(d[i], d[i + 1]);
}

// A torus lying nearly across the lines (a tilted bull-nose's corner): a line through its tube
// beside the centre circle crosses it twice, however ill-scaled its quartic in the height.
TEST(ToolParts, TorusLyingNearlyAcrossTheLines)
{
    double A[3] = {1, 0, 0.001};
    const double n = std::sqrt(1 + 1e-6);
    for (double& c : A)
        c /= n;
    const double P[3] = {2, 3, 6};
    double d[4], h[4];
    ASSERT_EQ(dexel_tool_torus(P, A, 2, 1, 3, 1, d, h), 2);
    EXPECT_NEAR(d[0], 6 - std::sqrt(5.0), 2e-3);
    EXPECT_NEAR(d[1], 6 + std::sqrt(5.0), 2e-3);
}

TEST(ToolParts, TorusWithRingRadiusZeroIsABall)
{
    // Ball of radius 2 about the axis point at height 2, for every axis class.
    const double P[3] = {1, -1, 0.5};
    const double axes[][3] = {{0, 0, 1}, {1, 0, 0}, {0.6, 0, 0.8}, {0, 0.28, -0.96}};
    for (const auto& A : axes) {
        const double C[3] = {P[0] + 2 * A[0], P[1] + 2 * A[1], P[2] + 2 * A[2]};
        const double x = C[0] + 0.7, y = C[1] - 0.9;
        const double half = std::sqrt(4 - 0.49 - 0.81);
        double d[4], h[4];
        ASSERT_EQ(dexel_tool_torus(P, A, 0, 2, x, y, d, h), 2) << A[0] << A[2];
        EXPECT_NEAR(d[0], C[2] - half, 1e-12);
        EXPECT_NEAR(d[1], C[2] + half, 1e-12);
    }
}

TEST(ToolParts, AgreeWithTheirInequalities)
{
    compare_with_sampling(
        "cylinder",
        [](const double* P, const double* A, double x, double y) {
            Result r{};
            r.count = dexel_tool_cylinder(P, A, 2.0, 5.0, x, y, r.d, r.h);
            return r;
        },
        [](double t, double rho) { return rho < 2.0 && t >= 0 && t <= 5.0; }, 300);
    compare_with_sampling(
        "shank",
        [](const double* P, const double* A, double x, double y) {
            Result r{};
            r.count = dexel_tool_shank(P, A, 1.5, x, y, r.d, r.h);
            return r;
        },
        [](double t, double rho) { return rho < 1.5 && t >= 0; }, 300);
    compare_with_sampling(
        "cone",
        [](const double* P, const double* A, double x, double y) {
            Result r{};
            r.count = dexel_tool_cone(P, A, 1.0, 0.4, 4.0, x, y, r.d, r.h);
            if (r.count == 1)
                r.count = -1; // single crossings are not intervals
            return r;
        },
        [](double t, double rho) { return t >= 0 && t <= 4.0 && rho <= 1.0 + 0.4 * t; }, 300);
    compare_with_sampling(
        "ellipsoid",
        [](const double* P, const double* A, double x, double y) {
            Result r{};
            r.count = dexel_tool_ellipsoid(P, A, 2.0, 1.5, 10.0, x, y, r.d, r.h);
            return r;
        },
        [](double t, double rho) { return rho * rho <= (2.0 / 1.5) * (2.0 / 1.5) * t * (3.0 - t); },
        300);
    for (double R0 : {0.0, 2.0, 3.5}) {
        compare_with_sampling(
            "torus",
            [R0](const double* P, const double* A, double x, double y) {
                Result r{};
                r.count = dexel_tool_torus(P, A, R0, 1.5, x, y, r.d, r.h);
                return r;
            },
            [R0](double t, double rho) {
                return (rho - R0) * (rho - R0) + (t - 1.5) * (t - 1.5) <= 2.25;
            },
            300);
    }
}
