#include <cmath>
#include <gtest/gtest.h>

#include "kin_fixture.h"

namespace {

void stroke(int set, int axis, double lo, double hi) {
    StrokeSet& s = g_machine_def.stroke_sets[set];
    s.given[axis] = 1;
    s.range[axis][0] = lo;
    s.range[axis][1] = hi;
    if (g_machine_def.stroke_set_count < set + 1) g_machine_def.stroke_set_count = set + 1;
}

}  // namespace

TEST(KinStroke, ToleranceOfTheLimits) {
    kin_test_machine(1, 2, 0);
    g_axis_letters[0] = 'X';
    g_axis_letters[1] = 'Y';
    g_axis_letters[2] = 'Z';
    stroke(0, 2, -500.0, 0.0);
    double p[5] = {0.0, 0.0, 0.00001, 0.0, 0.0};
    EXPECT_EQ(kin_check_stroke(p), -1);
    p[2] = 0.0000101;
    EXPECT_EQ(kin_check_stroke(p), 2);
    EXPECT_EQ(g_stroke_letter, 'Z');
    p[2] = -500.0000101;
    EXPECT_EQ(kin_find_axis_over(p), 2);
}

TEST(KinStroke, AlternativeSets) {
    kin_test_machine(1, 2, 0);
    g_axis_letters[0] = 'X';
    g_axis_letters[1] = 'Y';
    g_axis_letters[2] = 'Z';
    for (int set = 0; set < 2; set++)
        for (int axis = 0; axis < 3; axis++) stroke(set, axis, -100.0, 100.0);
    g_machine_def.stroke_sets[1].range[0][1] = 300.0;
    // Over X in set 0, inside set 1.
    double p[5] = {200.0, 0.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(kin_check_stroke(p), -1);
    // Over Y by 3 in set 0 and over Z by 2 in set 1: the smaller over-travel names the axis.
    g_machine_def.stroke_sets[0].range[2][0] = -200.0;
    g_machine_def.stroke_sets[1].range[1][1] = 200.0;
    const double q[5] = {0.0, 103.0, -102.0, 0.0, 0.0};
    EXPECT_EQ(kin_check_stroke(q), 2);
    EXPECT_EQ(g_stroke_letter, 'Z');
    // A rotary axis over its stroke is reported from set 0 alone.
    g_rot_letters[0] = 'C';
    stroke(0, 3, -10.0, 10.0);
    const double r[5] = {0.0, 0.0, 0.0, 20.0, 0.0};
    EXPECT_EQ(kin_check_stroke(r), 3);
    EXPECT_EQ(g_stroke_letter, 'C');
}

TEST(KinRotaryDelta, ShortWayAndTheHalfTurnRule) {
    struct Case {
        double start, end;
        double normal, heidenhain;
    } cases[] = {
        {350.0, 10.0, 20.0, 20.0},     {10.0, 350.0, -20.0, -20.0},
        {0.0, 180.0, 180.0, 180.0},    {180.0, 0.0, -180.0, -180.0},
        {360.0, 180.0, 180.0, -180.0}, {180.0, 360.0, -180.0, 180.0},
        {-360.0, 0.0, 0.0, 0.0},
    };
    g_incremental = 0;
    for (const Case& c : cases) {
        g_is_heidenhain = 0;
        EXPECT_EQ(kin_rotary_delta(c.start, c.end), c.normal) << c.start << " " << c.end;
        g_is_heidenhain = 1;
        EXPECT_EQ(kin_rotary_delta(c.start, c.end), c.heidenhain) << c.start << " " << c.end;
    }
    g_is_heidenhain = 0;
    g_incremental = 1;
    EXPECT_EQ(kin_rotary_delta(10.0, 370.0), 360.0);
    g_incremental = 0;
}

TEST(KinFitAngle, NextToTheReferenceThenIntoTheRange) {
    double a = 7.0;
    EXPECT_EQ(kin_fit_angle(0.0, 0, 0.0, 0.0, &a), 1);
    EXPECT_EQ(a, 7.0 - 6.283185307179586);
    // 350 degrees next to a reference of 0 is -10; the range [0, 360] takes it back to 350.
    a = 350.0 * KIN_TEST_PI / 180.0;
    EXPECT_EQ(kin_fit_angle(0.0, 1, 0.0, 360.0, &a), 1);
    EXPECT_NEAR(a * 180.0 / KIN_TEST_PI, 350.0, 1e-9);
    // No whole turn lands in [10, 20]: failure, angle unchanged.
    a = 0.5;
    EXPECT_EQ(kin_fit_angle(0.0, 1, 10.0, 20.0, &a), 0);
    EXPECT_EQ(a, 0.5);
    // A huge angle does not hang.
    a = 1e300;
    kin_fit_angle(0.0, 0, 0.0, 0.0, &a);
}

TEST(KinWrapAngle, OneBoundOnly) {
    double a = -30.0;
    kin_wrap_angle(&a, 0.0, 360.0);
    EXPECT_EQ(a, 330.0);
    a = 400.0;
    kin_wrap_angle(&a, 0.0, 360.0);
    EXPECT_EQ(a, 40.0);
    a = 1e300;  // does not hang
    kin_wrap_angle(&a, 0.0, 360.0);
    EXPECT_LE(a, 360.0);
}

TEST(KinWrapAngle, AnglesBeyondCountableTurnsKeepTheirExactRemainder) {
    // 2^100 = 16 (mod 360). Past 2^53 degrees whole turns are no longer counted exactly: the
    // jump of whole turns landed on 0, or millions of turns off where one more turn no longer
    // changes the angle at all.
    const double big = std::ldexp(1.0, 100);
    struct Case { double angle, lo, hi, want; };
    const Case cases[] = {
        {big, -180.0, 180.0, 16.0},
        {-big, -180.0, 180.0, -16.0},
        {big, 0.0, 360.0, 16.0},
        {-big, 0.0, 360.0, 344.0},
        {3.5346e24, -180.0, 180.0, std::fmod(3.5346e24, 360.0)},
        {-3.5346e24, -180.0, 180.0, -std::fmod(3.5346e24, 360.0)},
        {-1e78, 0.0, 360.0, 360.0 - std::fmod(1e78, 360.0)},
    };
    for (const Case& c : cases) {
        double a = c.angle;
        kin_wrap_angle(&a, c.lo, c.hi);
        EXPECT_EQ(a, c.want) << c.angle << " in " << c.lo << ".." << c.hi;
    }
}

TEST(KinRotaryRange, OneTurnAtMost) {
    kin_test_machine(1, 2, 0);
    stroke(0, 3, -30.0, 30.0);
    stroke(0, 4, 0.0, 360.0);
    const double d = KIN_TEST_PI / 180.0;
    double a1 = 350.0 * d, a2 = -90.0 * d;
    EXPECT_EQ(kin_check_rotary_range(&a1, &a2), 1);
    EXPECT_NEAR(a1 / d, -10.0, 1e-9);
    EXPECT_NEAR(a2 / d, 270.0, 1e-9);
    a1 = 100.0 * d;
    a2 = 0.0;
    EXPECT_EQ(kin_check_rotary_range(&a1, &a2), 0);
}

TEST(KinDirectionRule, PreferredTiltSign) {
    kin_test_machine(1, 2, 0);  // axis 1 about Z is never judged
    struct Case {
        int pref;
        double d1, d2;
        int ok;
    } cases[] = {{0, -1, -1, 1}, {1, -5, 1, 1}, {1, 0, -1, 0}, {-1, 0, 1, 0},
                 {-1, 3, -1, 1}, {1, 0, 0, 1},  {7, 0, -1, 1}};
    for (const Case& c : cases) {
        g_rot_pref_dir = c.pref;
        EXPECT_EQ(kin_rotary_direction_ok(c.d1, c.d2), c.ok) << c.pref << " " << c.d2;
    }
    g_rot_pref_dir = 0;
}
