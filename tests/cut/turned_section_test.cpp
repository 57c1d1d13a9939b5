// The section of the solid a tool turns out of spinning work: the tool's own section swept along
// its tip's path in a half-plane through the spinning axis, met by lines along the axis (on
// either side of it) and across it.
#include <gtest/gtest.h>

#include "work/cut_spin.h"

#include <cmath>

namespace {

// A flat end of radius 5 and 30 mm of side, and a drill of radius 4 whose point rises 1 mm in
// 0.6 of radius: a cone from the tip to its full radius, then a cylinder.
ToolOutline flat_end()
{
    ToolOutline o{};
    o.n = 1;
    o.parts[0] = SweepProfilePart{SWEEP_CYLINDER, 0.0, 5.0, 0.0, 30.0, 0.0};
    return o;
}

ToolOutline drill()
{
    ToolOutline o{};
    o.n = 2;
    const double rise = 4.0 / 0.6;
    o.parts[0] = SweepProfilePart{SWEEP_CONE, 0.0, 0.0, 0.6, rise, 0.0};
    o.parts[1] = SweepProfilePart{SWEEP_CYLINDER, rise, 4.0, 0.0, 30.0, 0.0};
    return o;
}

TEST(TurnedSection, LinesAlongTheAxisMeetTheSweptSectionOnBothSides)
{
    struct Case {
        const char* what;
        ToolOutline tool;
        double a0, h0, a1, h1;   // the tip's path
        double rho;              // the line's distance from the axis
        int n;                   // values met
        double lo, hi;           // the first pair
    };
    const double rise = 4.0 / 0.6;
    const Case cases[] = {
        // Facing from 8 to 30 at height -3: under the path the point's floor is the path's own.
        {"under the point's path", drill(), 8, -3, 30, -3, 11.3, 2, -3.0, -3.0 + rise + 30.0},
        {"beyond its end", drill(), 8, -3, 30, -3, 31.2, 2, -3.0 + 1.2 / 0.6, -3.0 + rise + 30.0},
        {"short of its start", drill(), 8, -3, 30, -3, 5.0, 2, -3.0 + 3.0 / 0.6,
         -3.0 + rise + 30.0},
        // A plunge: the floor at the lowest tip.
        {"a plunge", drill(), 20, 5, 20, -3, 20.3, 2, -3.0 + 0.3 / 0.6, 5.0 + rise + 30.0},
        // A tool crossing the axis meets a line on the axis's far side as well.
        {"across the axis", flat_end(), -2, 0, 10, 0, 6.5, 2, 0.0, 30.0},
        {"on the axis", flat_end(), -2, 0, 10, 0, 0.0, 2, 0.0, 30.0},
        // The side's own line only touches: nothing.
        {"on the turned side", flat_end(), -2, 0, 10, 0, 15.0, 0, 0, 0},
        {"just inside it", flat_end(), -2, 0, 10, 0, 14.999, 2, 0.0, 30.0},
        // A rising diagonal: the flat end's corner trails a straight edge.
        {"a diagonal", flat_end(), 10, 0, 20, 10, 16.0, 2, 1.0 + 0.0, 40.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SpinPlan p;
        ASSERT_TRUE(work_spin_plan(c.tool, c.a0, c.h0, c.a1, c.h1, &p));
        double v[24];
        const int n = work_spin_along(p, p.whole, p.inner, c.rho, v);
        ASSERT_EQ(n, c.n);
        if (n > 0) {
            EXPECT_NEAR(v[0], c.lo, 1e-9);
            EXPECT_NEAR(v[1], c.hi, 1e-9);
        }
    }
}

TEST(TurnedSection, LinesAcrossTheAxisMeetTheRingsAtTheirHeight)
{
    SpinPlan p;
    // The flat end from -2 to 10 across the axis: at every height of its side, distances up to 15.
    ASSERT_TRUE(work_spin_plan(flat_end(), -2, 0, 10, 0, &p));
    SpinRing rings[6];
    ASSERT_EQ(work_spin_rings(p, p.whole, p.inner, 10.0, rings), 1);
    EXPECT_EQ(rings[0].in, 0.0);
    EXPECT_EQ(rings[0].out, 15.0);
    double v[24];
    ASSERT_EQ(work_spin_ring_line(rings, 1, 9.0, v), 2);
    EXPECT_NEAR(v[0], -12.0, 1e-12);
    EXPECT_NEAR(v[1], 12.0, 1e-12);
    EXPECT_EQ(work_spin_ring_line(rings, 1, 15.0, v), 0);
    EXPECT_EQ(work_spin_rings(p, p.whole, p.inner, -0.5, rings), 0);
    // Off the axis, from 8 to 30: a ring of 3 to 35 with a hole a line can pass through.
    ASSERT_TRUE(work_spin_plan(flat_end(), 8, 0, 30, 0, &p));
    ASSERT_EQ(work_spin_rings(p, p.whole, p.inner, 10.0, rings), 1);
    EXPECT_EQ(rings[0].in, 3.0);
    EXPECT_EQ(rings[0].out, 35.0);
    ASSERT_EQ(work_spin_ring_line(rings, 1, 0.0, v), 4);
    EXPECT_NEAR(v[0], -35.0, 1e-12);
    EXPECT_NEAR(v[1], -3.0, 1e-12);
    EXPECT_NEAR(v[2], 3.0, 1e-12);
    EXPECT_NEAR(v[3], 35.0, 1e-12);
    ASSERT_EQ(work_spin_ring_line(rings, 1, 4.0, v), 2);
    EXPECT_NEAR(v[1], std::sqrt(35.0 * 35.0 - 16.0), 1e-12);
    // The drill's point at the height of its tip holds nothing: its cone ends in a point.
    ASSERT_TRUE(work_spin_plan(drill(), 8, -3, 30, -3, &p));
    EXPECT_EQ(work_spin_rings(p, p.whole, p.inner, -3.0, rings), 0);
    ASSERT_EQ(work_spin_rings(p, p.whole, p.inner, -2.4, rings), 1);
    EXPECT_NEAR(rings[0].in, 8.0 - 0.36, 1e-12);
    EXPECT_NEAR(rings[0].out, 30.0 + 0.36, 1e-12);
}

TEST(TurnedSection, AnOvalHasNoStraightSection)
{
    ToolOutline o{};
    o.n = 1;
    o.parts[0] = SweepProfilePart{SWEEP_ELLIPSOID, 0.0, 5.0, 3.0, 6.0, 0.0};
    SpinPlan p;
    EXPECT_FALSE(work_spin_plan(o, 0, 0, 10, 0, &p));
}

} // namespace
