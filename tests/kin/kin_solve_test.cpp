#include <gtest/gtest.h>

#include "kin_fixture.h"

namespace {

const int NO_RANGE[2] = {0, 0};
const double ANY[2] = {0.0, 0.0};

// Tool axis of the straight tool turned by two angles (degrees).
void axis_of(double a1, double a2, double axis[3]) {
    const double angles[2] = {a1, a2};
    kin_tool_axis_from_angles(angles, axis);
}

void solve(const double u[3], const double ref[2], double out[2]) {
    kin_solve_rotary(u, ref, NO_RANGE, ANY, ANY, out);
}

int g_warnings = 0;
double g_warned[4];
void count_warning(double a, double b, double c, double d) {
    g_warnings++;
    g_warned[0] = a;
    g_warned[1] = b;
    g_warned[2] = c;
    g_warned[3] = d;
}

}  // namespace

TEST(KinSolveRotary, ToolAlongTheFirstSolvedAxisKeepsItsReference) {
    kin_test_machine(1, 2, 0);
    const double u[3] = {0, 0, 1}, ref[2] = {37.0, 5.0};
    double out[2];
    solve(u, ref, out);
    EXPECT_EQ(out[0], 37.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(g_rot_solution_count, 1);
    // On a Heidenhain control with a plane that turns the tool axis: the "SPC" angle.
    g_is_heidenhain = 1;
    g_tilt_plane_tool_axis = 1;
    g_plane_spc = 25.0;
    solve(u, ref, out);
    EXPECT_NEAR(out[0], 25.0, 1e-12);
    g_rot_sign[0] = -1;
    solve(u, ref, out);
    EXPECT_NEAR(out[0], -25.0, 1e-12);
    g_tilt_plane_tool_axis = 0;
}

// On a Siemens control with a plane that turns the tool axis, the axis along the tool keeps
// the plane angle its order code names (degrees, also where the two-angle variant keeps it in
// radians); a code without one keeps the reference.
TEST(KinSolveRotary, ToolAlongTheFirstSolvedAxisOnASiemensPlane) {
    kin_test_machine(1, 2, 0);
    g_is_siemens = 1;
    g_tilt_plane_tool_axis = 1;
    const double u[3] = {0, 0, 1}, ref[2] = {37.0, 5.0};
    struct Case {
        int code;
        double angles[3];
        double want;
    } cases[] = {
        {27, {11.0, 22.0, 33.0}, 11.0},  {30, {11.0, 22.0, 33.0}, 22.0},
        {57, {11.0, 22.0, 33.0}, 33.0},  {182, {11.0, 22.0 * KIN_TEST_PI / 180.0, 33.0}, 22.0},
        {155, {90.0, 0.0, 0.0}, 90.0},   {185, {0.1, 0.2, 33.0}, 33.0},
        {0, {11.0, 22.0, 33.0}, 37.0},
    };
    for (const Case& c : cases) {
        g_tilt_plane.order_code = c.code;
        for (int i = 0; i < 3; i++) g_tilt_plane.angles[i] = c.angles[i];
        double out[2];
        solve(u, ref, out);
        EXPECT_NEAR(out[0], c.want, 1e-12) << c.code;
        EXPECT_EQ(g_rot_solution_count, 1);
    }
    g_tilt_plane.order_code = 0;
    g_tilt_plane_tool_axis = 0;
    g_is_siemens = 0;
}

TEST(KinSolveRotary, CandidatesInOrderAndTheFullTie) {
    kin_test_machine(1, 2, 0);
    const double u[3] = {1, 0, 0}, ref[2] = {0, 0};
    double out[2];
    solve(u, ref, out);  // (-90, -90) and (90, 90) tie on everything: the first wins
    EXPECT_EQ(g_rot_solution_count, 2);
    EXPECT_NEAR(out[0], -90.0, 1e-12);
    EXPECT_NEAR(out[1], -90.0, 1e-12);
    const double near_second[2] = {80.0, 0.0};
    solve(u, near_second, out);
    EXPECT_NEAR(out[0], 90.0, 1e-12);
    EXPECT_NEAR(out[1], 90.0, 1e-12);
}

// The other solution of a B-then-A head is half a turn of B with A mirrored about 90.
TEST(KinSolveRotary, SecondCandidateOfAHeadWithAxisOneAboutY) {
    kin_test_machine(1, 1, 0);
    double u[3], out[2];
    axis_of(30.0, 20.0, u);
    const double near_second[2] = {-140.0, 150.0};
    solve(u, near_second, out);
    EXPECT_EQ(g_rot_solution_count, 2);
    EXPECT_NEAR(out[0], -150.0, 1e-9);
    EXPECT_NEAR(out[1], 160.0, 1e-9);
}

// A B-then-C head reaches every tool axis in the X-Z plane with B alone (C turns about the
// tool): B is solved from that plane, half a turn away when the tool points downwards.
TEST(KinSolveRotary, HeadWithBThenCReachesWithBAlone) {
    kin_test_machine(1, 1, 2);
    const double ref[2] = {0.0, 0.0};
    for (double b : {30.0, -45.0, 90.0, 150.0, -120.0}) {
        double u[3], out[2];
        axis_of(b, 0.0, u);
        solve(u, ref, out);
        EXPECT_NEAR(out[0], b, 1e-9) << b;
        EXPECT_NEAR(out[1], 0.0, 1e-9) << b;
        EXPECT_EQ(g_rot_solution_count, 1) << b;
    }
}

TEST(KinSolveRotary, ReverseSignsBeforeTheRange) {
    kin_test_machine(1, 2, 0);
    double u[3];
    axis_of(0.0, 30.0, u);
    const int range_on[2] = {0, 1};
    const double r2[2] = {0.0, 90.0};
    const double ref[2] = {0.0, 0.0};
    double out[2];
    kin_solve_rotary(u, ref, range_on, ANY, r2, out);
    EXPECT_NEAR(out[0], 0.0, 1e-9);
    EXPECT_NEAR(out[1], 30.0, 1e-9);
    g_rot_sign[1] = -1;  // the same axis now needs B = -30 or, half a turn away, +30
    kin_solve_rotary(u, ref, range_on, ANY, r2, out);
    EXPECT_EQ(g_rot_solution_count, 1);
    EXPECT_NEAR(std::fabs(out[0]), 180.0, 1e-9);
    EXPECT_NEAR(out[1], 30.0, 1e-9);
}

TEST(KinSolveRotary, ShortestRouteDistance) {
    kin_test_machine(1, 2, 0);
    double u[3];
    axis_of(350.0, 40.0, u);
    const int range_on[2] = {1, 0};
    const double r1[2] = {0.0, 360.0};
    const double ref[2] = {0.0, 0.0};
    double out[2];
    kin_solve_rotary(u, ref, range_on, r1, ANY, out);  // 350 counts 350, 170 wins
    EXPECT_NEAR(out[0], 170.0, 1e-9);
    g_rot_shortest[0] = 1;  // 350 counts 10
    kin_solve_rotary(u, ref, range_on, r1, ANY, out);
    EXPECT_NEAR(out[0], 350.0, 1e-9);
    EXPECT_NEAR(out[1], 40.0, 1e-9);
}

TEST(KinSolveRotary, PreferredTiltDirection) {
    kin_test_machine(1, 1, 0);  // B about Y carrying A about X: both axes judged
    g_is_heidenhain = 1;
    double u[3];
    axis_of(30.0, 20.0, u);  // candidates (30, 20) and (-150, 160)
    const double ref[2] = {0, 0};
    double out[2];
    g_rot_pref_dir = 1;
    solve(u, ref, out);
    EXPECT_NEAR(out[0], 30.0, 1e-9);
    EXPECT_NEAR(out[1], 20.0, 1e-9);
    g_rot_pref_dir = -1;  // both candidates tilt positively somewhere
    solve(u, ref, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(g_rot_solution_count, 0);
}

TEST(KinSolveRotary, LongMoveWarningWhenTheSecondSolutionDisappears) {
    kin_test_machine(1, 2, 0);
    g_tcp_mode = 2;
    g_run_mode = 1;
    g_motion_mode = 1;
    g_kin_long_move_hook = count_warning;
    g_warnings = 0;
    const int on[2] = {1, 1};
    const double wide[2] = {-360.0, 360.0}, tilt[2] = {0.0, 90.0};
    const double ref[2] = {0.0, 0.0};
    double u[3], out[2];
    axis_of(20.0, 10.0, u);
    kin_solve_rotary(u, ref, on, wide, wide, out);
    EXPECT_EQ(g_rot_solution_count, 2);
    axis_of(170.0, 30.0, u);  // (170, 30) and (-10, -30): only the first tilts within 0..90
    kin_solve_rotary(u, ref, on, wide, tilt, out);
    EXPECT_EQ(g_rot_solution_count, 1);
    EXPECT_EQ(g_warnings, 1);
    EXPECT_NEAR(g_warned[2], 170.0, 1e-9);
    EXPECT_NEAR(g_warned[3], 30.0, 1e-9);
    kin_solve_rotary(u, ref, on, wide, tilt, out);  // the count was already 1
    EXPECT_EQ(g_warnings, 1);
    g_tcp_mode = 0;
    g_run_mode = 0;
    g_kin_long_move_hook = nullptr;
}

TEST(KinSolveRotary, BadAxisNeverGivesNaN) {
    kin_test_machine(1, 2, 0);
    const double ref[2] = {10.0, 20.0};
    const double bad[][3] = {{0, 0, 0}, {NAN, 0, 1}, {INFINITY, 1, 0}};
    for (const auto& u : bad) {
        double out[2];
        solve(u, ref, out);
        EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
        kin_test_incline(2, 45.0);
        solve(u, ref, out);
        EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
        kin_solve_rotary_nc(u, out);
        EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
        kin_test_machine(1, 2, 0);
    }
}

TEST(KinSolveRotaryNc, SmallestTotalTurn) {
    kin_test_machine(1, 2, 0);
    double out[2];
    const double up[3] = {0, 0, 1};
    kin_solve_rotary_nc(up, out);  // 0 and -180: 0 is the smaller turn
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    double u[3];
    axis_of(-150.0, 20.0, u);  // (-150, 20) or (30, -20): 50 degrees in all wins
    kin_solve_rotary_nc(u, out);
    EXPECT_NEAR(out[0], 30.0, 1e-9);
    EXPECT_NEAR(out[1], -20.0, 1e-9);
    // Strokes of the machine: A only within 0..90 keeps (-150, 20) turned to (210, 20)?
    // No: one turn toward 0 must land inside; -150 + 360 = 210 is outside 0..180.
    StrokeSet& s = g_machine_def.stroke_sets[0];
    s.given[4] = 1;
    s.range[4][0] = 0.0;
    s.range[4][1] = 90.0;
    kin_solve_rotary_nc(u, out);
    EXPECT_NEAR(out[0], -150.0, 1e-9);
    EXPECT_NEAR(out[1], 20.0, 1e-9);
}

// ---- Property tests over random poses ---------------------------------------------------------

namespace {

const KinTestLayout SOLVE_LAYOUTS[] = {
    {"HEAD C/A", 1, 2, 0, 0, 0},         {"HEAD C/B", 1, 2, 1, 0, 0},
    {"HEAD B/A", 1, 1, 0, 0, 0},         {"HEAD A/B", 1, 0, 1, 0, 0},
    {"HEAD A/C", 1, 0, 2, 0, 0},         {"TABLE A/C", 2, 0, 2, 0, 0},
    {"TABLE B/C", 2, 1, 2, 0, 0},        {"TABLE C/A", 2, 2, 0, 0, 0},
    {"MIX B/C", 3, 1, 2, 0, 0},          {"MIX A/C", 3, 0, 2, 0, 0},
    {"MIX B/A", 3, 1, 0, 0, 0},          {"type 0 A/C", 0, 0, 2, 0, 0},
    {"HEAD C/B incl", 1, 2, 1, 0, 1},    {"HEAD C/A incl", 1, 2, 0, 0, 1},
    {"HEAD C/A vec", 1, 2, 0, 0, 2},     {"HEAD B incl/A", 1, 1, 0, 1, 0},
    {"HEAD C incl/B", 1, 2, 1, 1, 0},    {"HEAD B/B incl", 1, 1, 1, 0, 1},
    {"HEAD B/B vec", 1, 1, 1, 0, 2},     {"TABLE B incl/C", 2, 1, 2, 1, 0},
    {"TABLE A incl/C", 2, 0, 2, 1, 0},   {"TABLE A vec/C", 2, 0, 2, 2, 0},
    {"TABLE B incl/A", 2, 1, 0, 1, 0},   {"MIX B incl/C", 3, 1, 2, 1, 0},
    {"MIX A vec/C", 3, 0, 2, 2, 0},
};

double dist(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// Tool axes drawn from forward poses come back from the solution, for every layout and both
// directions of each axis.
TEST(KinSolveRotaryProperty, ReproducesToolAxesOfForwardPoses) {
    KinPoseGen gen;
    for (const KinTestLayout& l : SOLVE_LAYOUTS) {
        for (int signs = 0; signs < 4; signs++) {
            kin_test_layout(l);
            g_rot_sign[0] = signs & 1 ? -1 : 1;
            g_rot_sign[1] = signs & 2 ? -1 : 1;
            for (int n = 0; n < 100; n++) {
                double m[5], u[3], back[3], out[2];
                gen.pose(m);
                axis_of(m[3], m[4], u);
                const double ref[2] = {gen.uniform(-180, 180), gen.uniform(-180, 180)};
                solve(u, ref, out);
                ASSERT_GE(g_rot_solution_count, 1) << l.name;
                axis_of(out[0], out[1], back);
                ASSERT_LT(dist(u, back), 1e-9) << l.name << " angles " << m[3] << " " << m[4];
            }
        }
    }
}

// With the pose's own angles as the reference, the solution is that pose (a layout whose
// second axis lies along the tool leaves that angle free and is not asked).
TEST(KinSolveRotaryProperty, ReferencePoseIsItsOwnSolution) {
    KinPoseGen gen;
    for (const KinTestLayout& l : SOLVE_LAYOUTS) {
        if ((l.type == 1 && l.a2 == 2) || (l.type == 2 && l.a1 == 2)) continue;
        kin_test_layout(l);
        for (int n = 0; n < 100; n++) {
            const double ref[2] = {gen.uniform(-179, 179), gen.uniform(-179, 179)};
            double u[3], out[2];
            axis_of(ref[0], ref[1], u);
            solve(u, ref, out);
            ASSERT_NEAR(out[0], ref[0], 1e-7) << l.name;
            ASSERT_NEAR(out[1], ref[1], 1e-7) << l.name;
        }
    }
}

// Inside the rotary ranges: the solved angles stay in their ranges and reproduce the axis.
TEST(KinSolveRotaryProperty, RespectsTheRanges) {
    KinPoseGen gen;
    const int on[2] = {1, 1};
    const double r1[2] = {-120.0, 240.0}, r2[2] = {-30.0, 110.0};
    for (const KinTestLayout& l : SOLVE_LAYOUTS) {
        kin_test_layout(l);
        for (int n = 0; n < 100; n++) {
            const double a1 = gen.uniform(r1[0], r1[1]), a2 = gen.uniform(r2[0], r2[1]);
            double u[3], back[3], out[2];
            axis_of(a1, a2, u);
            const double ref[2] = {gen.uniform(r1[0], r1[1]), gen.uniform(r2[0], r2[1])};
            kin_solve_rotary(u, ref, on, r1, r2, out);
            ASSERT_GE(g_rot_solution_count, 1) << l.name;
            EXPECT_GE(out[0], r1[0] - 1e-9);
            EXPECT_LE(out[0], r1[1] + 1e-9);
            EXPECT_GE(out[1], r2[0] - 1e-9);
            EXPECT_LE(out[1], r2[1] + 1e-9);
            axis_of(out[0], out[1], back);
            ASSERT_LT(dist(u, back), 1e-9) << l.name;
        }
    }
}

TEST(KinSolveRotaryProperty, ReaderPluginVariantReproducesToo) {
    KinPoseGen gen;
    for (const KinTestLayout& l : SOLVE_LAYOUTS) {
        kin_test_layout(l);
        for (int n = 0; n < 100; n++) {
            double m[5], u[3], back[3], out[2];
            gen.pose(m);
            axis_of(m[3], m[4], u);
            kin_solve_rotary_nc(u, out);
            axis_of(out[0], out[1], back);
            ASSERT_LT(dist(u, back), 1e-9) << l.name;
        }
    }
}
