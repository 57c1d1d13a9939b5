/*
 * Checks the geometry used between the ends of a move: polar conversion, the tool axis at an
 * interpolation step, a point offset along given directions, and the tool's distance from the
 * rotary axes. Inputs come partly as arguments and partly from globals such as the tilt angles and
 * the polar offset, which the tests set before the call and put back to zero afterwards.
 */
#include <gtest/gtest.h>

#include "kin_fixture.h"

TEST(KinPolar, QuadrantsAndAxes) {
    g_auto_tool_offset = 0;
    g_polar_angle_offset = 0.0;
    struct Case {
        double x, y, r, a;
    } cases[] = {{-3, 0, 3, 180}, {3, 0, 3, 0}, {0, 2, 2, 90}, {0, -5, 5, 270},
                 {1, -1, std::sqrt(2.0), 315}, {1, 1, std::sqrt(2.0), 45},
                 {-1, 1, std::sqrt(2.0), 135}, {-1, -1, std::sqrt(2.0), 225}};
    for (const Case& c : cases) {
        const double pos[5] = {c.x, c.y, 7.0, 8.0, 9.0};
        double out[5];
        // The radius goes to slot 0 and the angle to slot 4, replacing the 9, while Y becomes 0.
        // Angles are counted from 0 up to 360, so (0, -5) gives 270 and not -90.
        kin_xy_to_polar(pos, 0, out);
        EXPECT_EQ(out[0], c.r) << c.x << "," << c.y;
        EXPECT_NEAR(out[4], c.a, 1e-12) << c.x << "," << c.y;
        EXPECT_EQ(out[1], 0.0);
        EXPECT_EQ(out[2], 7.0);
        EXPECT_EQ(out[3], 8.0);
    }
    g_polar_angle_offset = 10.0;
    const double pos[5] = {-3, 0, 0, 0, 0};
    double out[5];
    kin_xy_to_polar(pos, 0, out);
    EXPECT_EQ(out[4], 190.0);
    g_polar_angle_offset = 0.0;
}

TEST(KinStepPoint, WithoutTiltStartPlusSteps) {
    g_tilt_angle_start = g_tilt_angle_end = 0.0;
    for (int i = 0; i < 3; i++) {
        g_step_axis_start[i] = 0.1 * (i + 1);
        g_step_axis_delta[i] = -0.01 * (i + 2);
    }
    double frame[3] = {1, 2, 3}, axis[3];
    const double point[3] = {0, 0, 0};
    kin_step_point(point, 0.0, 4, frame, axis);
    // The step count multiplies the delta; adding the delta four times could round differently and
    // break the exact comparison. For i = 0 this is 0.1 - 4 * 0.02 = 0.02.
    for (int i = 0; i < 3; i++) EXPECT_EQ(axis[i], 4 * g_step_axis_delta[i] + g_step_axis_start[i]);
    EXPECT_EQ(frame[0], 1.0);
    EXPECT_EQ(frame[2], 3.0);
}

TEST(KinStepPoint, TiltSidewaysAndAlongThePath) {
    const double t = 10.0 * KIN_TEST_PI / 180.0;
    struct Case {
        int side;
        double expect[3];
    } cases[] = {{1, {0, -std::sin(t), std::cos(t)}},
                 {-1, {0, std::sin(t), std::cos(t)}},
                 {2, {-std::sin(t), 0, std::cos(t)}},
                 {0, {std::sin(t), 0, std::cos(t)}}};
    g_motion_mode = 1;
    for (const Case& c : cases) {
        g_step_axis_start[0] = g_step_axis_start[1] = 0.0;
        g_step_axis_start[2] = 1.0;
        g_step_axis_delta[0] = g_step_axis_delta[1] = g_step_axis_delta[2] = 0.0;
        // Equal start and end angles, in radians, keep the tilt at t on whichever step is asked
        // for. With the path along X, sides 1 and -1 lean the axis across it, 2 leans it backwards
        // and 0 forwards.
        g_tilt_angle_start = t;
        g_tilt_angle_end = t;
        g_tilt_side = c.side;
        double frame[3] = {1, 0, 0}, axis[3];
        const double point[3] = {0, 0, 0};
        kin_step_point(point, 0.0, 3, frame, axis);
        EXPECT_EQ(g_tilt_angle_cur, t);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(axis[i], c.expect[i], 1e-15) << c.side;
    }
    g_tilt_angle_start = g_tilt_angle_end = g_tilt_angle_cur = 0.0;
    g_tilt_side = 0;
}

TEST(KinPointAlong, OffsetOrNothing) {
    const double p0[3] = {1, 2, 3}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0}, w[3] = {0, 0, 1};
    double out[3] = {-7, -7, -7};
    kin_point_along(p0, u, v, w, 5.0, 2.0, -2.0 * 0.0, 0.5, out);
    EXPECT_EQ(out[0], 6.0);
    EXPECT_EQ(out[1], 2.0);
    EXPECT_EQ(out[2], 3.5);
    const double v2[3] = {-1, 0, 0};
    double untouched[3] = {-7, -7, -7};
    // With v2 opposite to u nothing is written, so the -7 markers survive. A caller must not count
    // on the output being filled.
    kin_point_along(p0, u, v2, w, 5.0, 1.0, 1.0, 0.5, untouched);
    EXPECT_EQ(untouched[0], -7.0);
    EXPECT_EQ(untouched[1], -7.0);
    EXPECT_EQ(untouched[2], -7.0);
}

TEST(KinRotaryRadii, HeadAndTable) {
    kin_test_machine(1, 2, 1, 100.0);
    const double m[5] = {0, 0, 0, 0, 90};
    double r[2];
    // B at 90 lays the tool flat, putting its tip 100 from both the Z and the Y axis.
    kin_rotary_radii(m, r);
    EXPECT_EQ(r[1], 100.0);
    EXPECT_EQ(r[0], 100.0);
    kin_test_machine(2, 0, 2, 100.0);
    g_machine_def.table_position[1] = 10.0;
    const double t[5] = {3, 14, 5, 0, 0};
    kin_rotary_radii(t, r);
    // About X the distance uses Y and Z, (14 - 10, 5); about Z it uses X and Y, (3, 4), giving 5.
    // The tool length of 100 does not enter here.
    EXPECT_EQ(r[0], std::sqrt(16.0 + 25.0));
    EXPECT_EQ(r[1], 5.0);
}
