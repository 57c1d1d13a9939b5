// B-spline curves: points and lengths of clamped, repeated-knot and weighted curves, and
// the refusal of curves the buffers cannot hold.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "nc/nc_nurbs.h"
#include "nc/nc_state.h"

namespace {

void curve(int order, std::initializer_list<double> xy, std::initializer_list<double> knots, double weight = 1.0)
{
    nc_nurbs_alloc();
    g_nurbs.order = order;
    int n = 0;
    for (auto it = xy.begin(); it != xy.end(); it += 2, n++) {
        g_nurbs.x[static_cast<size_t>(n)] = it[0];
        g_nurbs.y[static_cast<size_t>(n)] = it[1];
        g_nurbs.weights[static_cast<size_t>(n)] = weight;
    }
    g_nurbs.point_count = n;
    int k = 0;
    for (double u : knots)
        g_nurbs.knots[static_cast<size_t>(k++)] = u;
    g_nurbs.knot_count = k;
}

// The cubic Bezier curve of (0,0) (0,10) (10,10) (10,0) at t.
void bezier(double t, double p[2])
{
    double s = 1.0 - t;
    p[0] = 3 * s * t * t * 10 + t * t * t * 10;
    p[1] = 3 * s * s * t * 10 + 3 * s * t * t * 10;
}

TEST(NcNurbs, ClampedCubicIsOneBezierSpan)
{
    curve(4, {0, 0, 0, 10, 10, 10, 10, 0}, {0, 0, 0, 0, 1, 1, 1, 1});
    double want = 0.0, prev[2], p[2];
    bezier(0.0, prev);
    for (int s = 1; s <= 10; s++) {
        bezier(s / 10.0, p);
        want += std::hypot(p[0] - prev[0], p[1] - prev[1]);
        prev[0] = p[0];
        prev[1] = p[1];
    }
    EXPECT_NEAR(want, nc_nurbs_curve_length(), 1e-12);
    double q[3];
    nc_nurbs_eval_point(4, 4, g_nurbs.knots.data(), 3, 0.5, q);
    EXPECT_DOUBLE_EQ(5.0, q[0]);
    EXPECT_DOUBLE_EQ(7.5, q[1]);
    // Equal weights give the points of weights 1.
    curve(4, {0, 0, 0, 10, 10, 10, 10, 0}, {0, 0, 0, 0, 1, 1, 1, 1}, 2.5);
    double w[3];
    nc_nurbs_eval_point(4, 4, g_nurbs.knots.data(), 3, 0.5, w);
    EXPECT_DOUBLE_EQ(q[0], w[0]);
    EXPECT_DOUBLE_EQ(q[1], w[1]);
    nc_nurbs_free();
}

TEST(NcNurbs, RepeatedKnotGivesAnEmptySpan)
{
    // Order 2 (straight spans) with a double interior knot: spans 1 and 3 are 10 long,
    // span 2 is empty.
    curve(2, {0, 0, 10, 0, 10, 10, 20, 10}, {0, 0, 1, 1, 2, 2});
    EXPECT_DOUBLE_EQ(20.0, nc_nurbs_curve_length());
    EXPECT_DOUBLE_EQ(0.0, nc_nurbs_span_length(2));
    nc_nurbs_free();
}

TEST(NcNurbs, CurvesBeyondTheBuffersAreRefused)
{
    struct Case { int order; int points; int knots; bool decreasing; };
    const Case cases[] = {
        {17, 20, 37, false},   // order above 16
        {1, 4, 5, false},      // order below 2
        {4, 3, 7, false},      // fewer points than the order
        {4, 4, 7, false},      // a knot missing
        {4, 4, 8, true},       // knots decrease
    };
    for (const Case& c : cases) {
        nc_nurbs_alloc();
        g_nurbs.order = c.order;
        g_nurbs.point_count = c.points;
        g_nurbs.knot_count = c.knots;
        for (int i = 0; i < c.knots && i < NC_NURBS_KNOTS_MAX; i++)
            g_nurbs.knots[static_cast<size_t>(i)] = c.decreasing ? -i : i;
        EXPECT_FALSE(nc_nurbs_valid()) << c.order << " " << c.points;
        EXPECT_EQ(0.0, nc_nurbs_curve_length());
    }
    nc_nurbs_free();
}

}  // namespace
