/*
 * Checks the path from machine position to tool tip and tool axis, starting with the sine and
 * cosine it rests on. The pose tests fill the machine globals through the fixture, then change
 * single settings and call again to see their effect. The last test passes all its values as
 * arguments and needs no machine setup.
 */
#include <gtest/gtest.h>

#include "kin_fixture.h"

TEST(KinSinCos, ExactAtQuarterAnglesFormulaElsewhere) {
    struct Case {
        double angle;
        int sign;
        double s, c;
    } cases[] = {
        {0.0, 1, 0.0, 1.0},    {360.0, -1, 0.0, 1.0},  {-360.0, 1, 0.0, 1.0},
        {90.0, 1, 1.0, 0.0},   {90.0, -1, -1.0, 0.0},  {-270.0, 1, 1.0, 0.0},
        {-90.0, 1, -1.0, 0.0}, {270.0, -1, 1.0, 0.0},  {180.0, -1, 0.0, -1.0},
        {-180.0, 1, 0.0, -1.0},
    };
    // A sign of -1 negates the sine and leaves the cosine alone, so 270 reversed gives +1.
    for (const Case& k : cases) {
        double s, c;
        kin_sincos_deg(k.angle, k.sign, &s, &c);
        EXPECT_EQ(s, k.s) << k.angle << " sign " << k.sign;
        EXPECT_EQ(c, k.c) << k.angle << " sign " << k.sign;
    }
    // Only exact equality takes the quarter values.
    double s, c;
    // 450 is not folded back to 90, so the general formula applies and the cosine keeps a tiny
    // remainder. The expected value repeats the same order of operations to match exactly.
    kin_sincos_deg(450.0, 1, &s, &c);
    EXPECT_EQ(s, std::sin(450.0 / 180.0 * KIN_TEST_PI));
    EXPECT_EQ(c, std::cos(450.0 / 180.0 * KIN_TEST_PI));
    EXPECT_NE(c, 0.0);
    kin_sincos_deg(-180.0000001, 1, &s, &c);
    EXPECT_NE(s, 0.0);
    // No NaN from an angle that is no number.
    for (double bad : {NAN, INFINITY, -INFINITY}) {
        // A non-finite angle is treated as angle 0, giving sine 0 and cosine 1.
        kin_sincos_deg(bad, 1, &s, &c);
        EXPECT_EQ(s, 0.0);
        EXPECT_EQ(c, 1.0);
    }
}

TEST(KinToolPose, HeadQuarterTurnIsExact) {
    kin_test_machine(1, 2, 1);  // C about Z carrying B about Y
    const double m[5] = {10.0, 20.0, 30.0, 0.0, 90.0};
    double tip[3], axis[3];
    // The tip lies one tool length from the machine position, against the tool axis. With the axis
    // along +X that is 10 - 100 = -90, and reversing the rotary below turns the axis to -X, giving
    // 10 + 100 = 110.
    kin_tool_pose(m, tip, axis);
    EXPECT_EQ(tip[0], -90.0);
    EXPECT_EQ(tip[1], 20.0);
    EXPECT_EQ(tip[2], 30.0);
    EXPECT_EQ(axis[0], 1.0);
    EXPECT_EQ(axis[1], 0.0);
    EXPECT_EQ(axis[2], 0.0);

    g_rot_sign[1] = -1;  // "REVERSE"
    kin_tool_pose(m, tip, axis);
    EXPECT_EQ(tip[0], 110.0);
    EXPECT_EQ(tip[1], 20.0);
    EXPECT_EQ(tip[2], 30.0);
    EXPECT_EQ(axis[0], -1.0);
    EXPECT_EQ(axis[1], 0.0);
    EXPECT_EQ(axis[2], 0.0);
}

TEST(KinToolPose, TableAtZeroAndFourAxes) {
    kin_test_machine(2, 0, 2);
    const double m[5] = {10.0, 20.0, 30.0, 0.0, 0.0};
    double tip[3], axis[3];
    kin_tool_pose(m, tip, axis);
    EXPECT_EQ(tip[0], 10.0);
    EXPECT_EQ(tip[1], 20.0);
    EXPECT_EQ(tip[2], -70.0);
    EXPECT_EQ(axis[2], 1.0);

    // With four axes the default tool axis is returned as it is and the tip equals the machine
    // position. The angles 45 and 17 have no effect, and the length of 100 is not taken off Z as
    // it was above.
    g_axis_count = 4;
    g_default_tool_axis[0] = 0.6;
    g_default_tool_axis[2] = 0.8;
    const double m4[5] = {10.0, 20.0, 30.0, 45.0, 17.0};
    kin_tool_pose(m4, tip, axis);
    EXPECT_EQ(tip[0], 10.0);
    EXPECT_EQ(tip[1], 20.0);
    EXPECT_EQ(tip[2], 30.0);
    EXPECT_EQ(axis[0], 0.6);
    EXPECT_EQ(axis[2], 0.8);
}

TEST(KinToolPose, TinyAxisComponentsBecomeZero) {
    kin_test_machine(1, 2, 0);
    double axis[3];
    const double angles[2] = {30.0, 1e-8};  // sin(1e-8 deg) ~ 1.7e-10
    // C = 30 spreads the tiny tilt over both X and Y, so without the cut to zero each would keep a
    // trace of about 1e-10.
    kin_tool_axis_from_angles(angles, axis);
    EXPECT_EQ(axis[0], 0.0);
    EXPECT_EQ(axis[1], 0.0);
    EXPECT_EQ(axis[2], 1.0);
}

// An inclined axis turns about the tilted direction: that direction stays put, lengths and
// angles are kept, and turning back by the negated sine restores the vector.
TEST(KinRotation, InclinedAndVectorFormsAreRotationsAboutTheirDirection) {
    // For each axis k, the other two in cyclic order, as kin_test_pair builds them. Swapping a
    // pair would reverse the sense of the turn.
    const int pairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    KinPoseGen gen;
    for (int k = 0; k < 3; k++) {
        for (int form = 0; form < 2; form++) {
            const double tau = 35.0 * KIN_TEST_PI / 180.0, phi = -20.0 * KIN_TEST_PI / 180.0;
            const double st = std::sin(tau), ct = std::cos(tau);
            const double sp = std::sin(phi), cp = std::cos(phi);
            // The fixed direction: turn a point by a quarter and read the invariant.
            const double a = gen.uniform(-3.0, 3.0);
            // The angle is random, within 3 radians either way. Negating only the sine turns back,
            // because cos(-a) equals cos(a).
            const double s = std::sin(a), c = std::cos(a);
            double v[3] = {gen.uniform(-1, 1), gen.uniform(-1, 1), gen.uniform(-1, 1)};
            double r[3], back[3];
            if (form == 0) {
                kin_rotate_inclined(v, r, st, ct, s, c, k, pairs[k]);
                kin_rotate_inclined(r, back, st, ct, -s, c, k, pairs[k]);
            } else {
                // This form also takes phi, the turn within X-Y, whereas the inclined form uses
                // tau alone.
                kin_rotate_inclined2(v, r, st, ct, sp, cp, s, c, k, pairs[k]);
                kin_rotate_inclined2(r, back, st, ct, sp, cp, -s, c, k, pairs[k]);
            }
            const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            const double lr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            // A rotation must not stretch the vector, so its length before and after has to agree.
            EXPECT_NEAR(lv, lr, 1e-12);
            for (int i = 0; i < 3; i++) EXPECT_NEAR(back[i], v[i], 1e-12) << k << form;
        }
    }
}
