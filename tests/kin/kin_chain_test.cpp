/*
 * Runs the kinematic chain from program positions to machine positions and tool pose, and back
 * again, comparing the results with sums done by hand or with the pose that went in. Nearly
 * everything passes through globals: a test sets up a machine, fills the program position, offsets
 * and mode switches, calls the chain and reads the globals it wrote. The order matters, because
 * the machine set-up comes first and values derived from offsets or plane angles must be refreshed
 * before the chain uses them. There is no fixture class, so tests put work offsets and mode
 * switches back by hand to keep them from reaching the next test.
 */
#include <gtest/gtest.h>

#include "kin_fixture.h"
#include "defs/lang.h"
#include "geom/geom.h"

namespace {

// The order is X, Y, Z, rotary axis 1, rotary axis 2, the same for program position, machine
// position and work offset.
void set5(double dst[5], double a, double b, double c, double d, double e) {
    dst[0] = a;
    dst[1] = b;
    dst[2] = c;
    dst[3] = d;
    dst[4] = e;
}

}  // namespace

TEST(KinToMachine, ForwardAndMachineInputOnAPlainMachine) {
    kin_test_machine(0, 0, 2, 100.0);
    set5(g_prog_pos, 10, 20, 30, 0, 0);
    kin_to_machine();
    // The length of 100 given to the machine set-up is added along the upright tool: 30 + 100 =
    // 130.
    EXPECT_EQ(g_mach_pos[2], 130.0);
    EXPECT_EQ(g_tool_tip[0], 10.0);
    EXPECT_EQ(g_tool_tip[1], 20.0);
    EXPECT_EQ(g_tool_tip[2], 30.0);
    EXPECT_EQ(g_tool_axis[0], 0.0);
    EXPECT_EQ(g_tool_axis[1], 0.0);
    EXPECT_EQ(g_tool_axis[2], 1.0);

    // In input mode 2 the machine position is the input. The length comes off for the target and
    // the commanded position, 130 - 100 = 30, while the program position takes the machine value
    // 130 in place of the 30 it held.
    g_pos_input_mode = 2;
    set5(g_mach_pos, 10, 20, 130, 0, 0);
    kin_to_machine();
    EXPECT_EQ(g_nc_target[2], 30.0);
    EXPECT_EQ(g_nc_cmd_pos[2], 30.0);
    EXPECT_EQ(g_prog_pos[2], 130.0);
    g_pos_input_mode = 0;
}

TEST(KinToMachine, WorkOffsetAndTrigOfTheMachineAngles) {
    kin_test_machine(1, 2, 0, 50.0);
    set5(g_work_offset, 1, 2, 3, 60, 30);
    set5(g_prog_pos, 0, 0, 0, 30, 60);
    kin_to_machine();
    // Work offsets add to the rotary axes too: 30 + 60 and 60 + 30 both give 90.
    EXPECT_EQ(g_mach_pos[3], 90.0);
    EXPECT_EQ(g_mach_pos[4], 90.0);
    // The comparison is exact on purpose: std::cos of a rounded quarter turn gives about 6e-17, so
    // the chain has to deliver a true zero at right angles.
    EXPECT_EQ(g_rot_trig[0], 0.0);
    EXPECT_EQ(g_rot_trig[1], 1.0);
    g_rot_sign[1] = -1;
    kin_to_machine();
    // Entries 2 and 3 are the cosine and sine of rotary axis 2; with its sign reversed, 90 degrees
    // has the sine of -90.
    EXPECT_EQ(g_rot_trig[3], -1.0);
    for (int i = 0; i < 5; i++) g_work_offset[i] = 0.0;
}

TEST(KinToMachine, PolarAngle) {
    kin_test_machine(0, 0, 2, 0.0);
    g_polar_on = 1;
    g_polar_angle_offset = 15.0;
    set5(g_prog_pos, 0, -5, 0, 0, 0);
    kin_to_machine();
    // The point (0, -5) becomes radius 5 on X with Y at zero. Its direction counts as 270 degrees,
    // not -90, and the offset of 15 makes 285 on the rotary axis about Z.
    EXPECT_EQ(g_mach_pos[0], 5.0);
    EXPECT_EQ(g_mach_pos[1], 0.0);
    EXPECT_EQ(g_mach_pos[4], 285.0);
    g_polar_on = 0;
}

TEST(KinToMachine, BackwardsGivesTheProgramPositionBack) {
    kin_test_machine(3, 1, 2, 120.0);
    kin_test_offsets();
    set5(g_work_offset, 5, -6, 7, 10, 20);
    g_cur_arbor_shift = 4.5f;
    KinPoseGen gen;
    for (int n = 0; n < 50; n++) {
        double prog[5];
        gen.pose(prog);
        for (int i = 0; i < 5; i++) g_prog_pos[i] = prog[i];
        kin_to_machine();
        // The first call fills the machine position; with code 531 the second call works from it
        // back to the program position. The code must return to 0 before the next pass, or that
        // pass would not run forwards.
        g_gcode_special = 531;
        kin_to_machine();
        g_gcode_special = 0;
        for (int i = 0; i < 5; i++) ASSERT_NEAR(g_prog_pos[i], prog[i], 1e-9);
    }
    for (int i = 0; i < 5; i++) g_work_offset[i] = 0.0;
}

// On a head whose tool points along a tilted direction the tool-length term lies along that
// direction both ways: the machine position read back gives the program position again.
TEST(KinToMachine, BackwardsOnATiltedToolDirection) {
    kin_test_machine(3, 1, 2, 120.0);
    kin_test_offsets();
    g_machine_def.angle_head_active = 1;
    // 0.6 and 0.8 make a unit vector, so the length term keeps its full size along the tilted
    // direction.
    g_default_tool_axis[0] = 0.6;
    g_default_tool_axis[2] = 0.8;
    set5(g_work_offset, 5, -6, 7, 10, 20);
    g_cur_arbor_shift = 4.5f;
    set5(g_prog_pos, 10, 20, 30, 0, 0);
    kin_to_machine();
    // Delta = 120 - 4.5 along (0.6, 0, 0.8).
    EXPECT_NEAR(g_mach_pos[0], 15.0 + 0.6 * 115.5, 1e-12);
    // The direction has no Y part, so Y gets the work offset alone, 20 - 6 = 14, while Z gets 30 +
    // 7 + 92.4 = 129.4.
    EXPECT_NEAR(g_mach_pos[1], 14.0, 1e-12);
    EXPECT_NEAR(g_mach_pos[2], 37.0 + 0.8 * 115.5, 1e-12);
    KinPoseGen gen;
    for (int n = 0; n < 50; n++) {
        double prog[5];
        gen.pose(prog);
        for (int i = 0; i < 5; i++) g_prog_pos[i] = prog[i];
        kin_to_machine();
        // Code 536 has to lead back to the program position just as 531 does.
        g_gcode_special = 536;
        kin_to_machine();
        g_gcode_special = 0;
        for (int i = 0; i < 5; i++) ASSERT_NEAR(g_prog_pos[i], prog[i], 1e-9);
        // Machine input takes the same term off the target and the commanded copy only.
        g_pos_input_mode = 2;
        kin_to_machine();
        g_pos_input_mode = 0;
        for (int i = 0; i < 5; i++) {
            ASSERT_NEAR(g_nc_target[i], prog[i], 1e-9);
            ASSERT_NEAR(g_nc_cmd_pos[i], prog[i], 1e-9);
        }
        // The program position loses the work offset but keeps the length term: X stands 0.6 *
        // 115.5 = 69.3 beyond the programmed value.
        ASSERT_NEAR(g_prog_pos[0], prog[0] + 0.6 * 115.5, 1e-9);
    }
    for (int i = 0; i < 5; i++) g_work_offset[i] = 0.0;
}

TEST(KinToMachine, ForcedCentrePointAndTheTableCoordinateFlag) {
    kin_test_machine(2, 0, 2, 100.0);
    kin_test_offsets();
    g_tcp_mode = 1;
    g_rot_angle_offset[0] = 10.0;
    g_rot_angle_offset[1] = 20.0;
    // The table trigonometry is given by hand for 0.3 and 0.4 radians, unrelated to the 10 and 20
    // degrees above, so the two inputs can be told apart in the results.
    g_tcp_table_trig[0] = std::cos(0.3);
    g_tcp_table_trig[1] = std::sin(0.3);
    g_tcp_table_trig[2] = std::cos(0.4);
    g_tcp_table_trig[3] = std::sin(0.4);
    set5(g_prog_pos, 10, 20, 30, 0, 0);
    g_tcl_coordinate = 0;  // "TCL COORDINATE" = "TABLE", rotary offsets 0: tip not turned
    kin_to_machine();
    EXPECT_EQ(g_tool_tip[0], 10.0);
    EXPECT_EQ(g_tool_tip[1], 20.0);
    EXPECT_EQ(g_tool_tip[2], 30.0);
    // The angle offsets reach the machine axes although the program angles are 0.
    EXPECT_EQ(g_mach_pos[3], 10.0);
    EXPECT_EQ(g_mach_pos[4], 20.0);
    g_tcl_coordinate = 1;
    kin_to_machine();
    // This asks only that the tip has clearly moved in X and Y, not where it went.
    EXPECT_GT(std::fabs(g_tool_tip[0] - 10.0) + std::fabs(g_tool_tip[1] - 20.0), 1.0);
    g_tcp_mode = 0;
}

TEST(KinToolLengthShift, InvertsTheCentrePointCase) {
    KinPoseGen gen;
    for (int type : {1, 2, 3}) {
        // Axis numbers 0, 1 and 2 stand for X, Y and Z: the HEAD type turns about Z then X, the
        // other two about X then Z.
        kin_test_machine(type, type == 1 ? 2 : 0, type == 1 ? 0 : 2, 110.0);
        kin_test_offsets();
        set5(g_work_offset, 3, -4, 5, 7, -9);
        g_tcp_mode = 1;
        g_len_offset = 95.0;
        g_cur_arbor_shift = 2.5f;
        g_rot_angle_offset[0] = 4.0;
        g_rot_angle_offset[1] = -6.0;
        for (int n = 0; n < 50; n++) {
            const double a = gen.uniform(-3, 3), b = gen.uniform(-3, 3);
            g_tcp_table_trig[0] = std::cos(a);
            g_tcp_table_trig[1] = std::sin(a);
            g_tcp_table_trig[2] = std::cos(b);
            g_tcp_table_trig[3] = std::sin(b);
            double prog[5];
            gen.pose(prog);
            for (int i = 0; i < 5; i++) g_prog_pos[i] = prog[i];
            kin_to_machine();
            // The tip and axis come straight from the chain call above, so the two calls must stay
            // in this order for the shift to lead back to the pose that went in.
            kin_tool_length_shift(g_tool_tip, g_tool_axis);
            for (int i = 0; i < 5; i++) ASSERT_NEAR(g_prog_pos[i], prog[i], 1e-9) << type;
        }
        g_tcp_mode = 0;
        for (int i = 0; i < 5; i++) g_work_offset[i] = 0.0;
    }
}

namespace {

// A tilted working plane turned by 30 degrees about X then 20 about Z, with an origin.
void tilted_plane() {
    // The rows written below are the plane's X', Y' and Z' in work coordinates. For 30 and 20
    // degrees Z' is about (0.171, -0.470, 0.866), and the origin becomes (10, 20, 30).
    const double a = 30.0 * KIN_TEST_PI / 180.0, c = 20.0 * KIN_TEST_PI / 180.0;
    const double x[3] = {std::cos(c), std::sin(c), 0.0};
    const double y[3] = {-std::sin(c) * std::cos(a), std::cos(c) * std::cos(a), std::sin(a)};
    const double z[3] = {std::sin(c) * std::sin(a), -std::cos(c) * std::sin(a), std::cos(a)};
    for (int i = 0; i < 3; i++) {
        g_tilt_plane.axes[i] = x[i];
        g_tilt_plane.axes[3 + i] = y[i];
        g_tilt_plane.axes[6 + i] = z[i];
        g_tilt_plane.origin[i] = 10.0 * (i + 1);
    }
    // The inverse is stored beside the axes and does not follow them by itself, so it is computed
    // again after they change.
    geom_mat3_invert(g_tilt_plane.axes, g_tilt_plane.inverse);
    g_tilt_plane_on = 1;
}

}  // namespace

TEST(KinTiltedPlane, PlaneToWorkAndBack) {
    kin_test_machine(1, 2, 0);
    tilted_plane();
    set5(g_work_offset, 1, 2, 3, 0, 0);
    KinPoseGen gen;
    // The first pass only shifts the work placement; the second also turns it by 30 degrees.
    for (int rotated = 0; rotated < 2; rotated++) {
        g_machine_def.table_position[0] = 5.0;
        g_rot_type = rotated ? 2 : 1;
        g_work_offsets[0][3] = rotated ? 30.0 : 0.0;
        g_work_offsets[0][0] = 7.0;
        // The rotated flag and the active origin are derived values, so this call must follow any
        // change to the offsets, the rotary type or the table position. The same holds for the
        // reset at the end.
        kin_active_origin_update();
        EXPECT_EQ(g_work_place_rotated, (uint32_t)rotated);
        for (int n = 0; n < 20; n++) {
            double p[3] = {gen.uniform(-100, 100), gen.uniform(-100, 100), gen.uniform(-100, 100)};
            double w[3], back[3];
            kin_plane_to_work(p, w);
            // Going to work coordinates and then through this call must cancel out, whether or not
            // the placement is turned.
            kin_coord_rotate(w, back);
            for (int i = 0; i < 3; i++) ASSERT_NEAR(back[i], p[i], 1e-11) << rotated;
        }
    }
    g_work_offsets[0][3] = 0.0;
    g_work_offsets[0][0] = 0.0;
    kin_active_origin_update();
    g_tilt_plane_on = 0;
    for (int i = 0; i < 5; i++) g_work_offset[i] = 0.0;
}

// With the plane turning the tool axis, the machine position that the chain finds puts the
// tool of the forward kinematics on the plane's point along the plane's Z'.
TEST(KinTiltedPlane, ChainSolvesTheRotaryAxes) {
    kin_test_machine(1, 2, 0, 90.0);
    kin_test_offsets();
    tilted_plane();
    g_tilt_plane_tool_axis = 1;
    set5(g_prog_pos, 12, -8, 4, 0, 0);
    // Starting from zero keeps the solved angles independent of the position an earlier test left.
    set5(g_mach_pos, 0, 0, 0, 0, 0);
    kin_to_machine();
    double tip[3], axis[3];
    // The pose is worked out again from the solved machine position alone, so a wrong rotary
    // solution shows up as a wrong axis or tip.
    kin_tool_pose(g_mach_pos, tip, axis);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(axis[i], g_tilt_plane.axes[6 + i], 1e-12);
        EXPECT_NEAR(tip[i], g_tool_tip[i], 1e-9);
    }
    double w[3];
    // A third route to the same point, through the plane transform without any machine axis.
    kin_plane_to_work(g_prog_pos, w);
    for (int i = 0; i < 3; i++) EXPECT_NEAR(tip[i], w[i], 1e-9);
    g_tilt_plane_on = 0;
    g_tilt_plane_tool_axis = 0;
}

TEST(KinPathPoint, LeavesOrCopiesTheMachinePosition) {
    kin_test_machine(0, 0, 2, 100.0);
    // The -1 values here and the zeros in the arrays are markers that show which destination was
    // written. kin_path_point2 fills the caller's array and leaves the global position alone;
    // kin_path_point does the reverse.
    set5(g_mach_pos, -1, -1, -1, -1, -1);
    const double prog[5] = {1, 2, 3, 0, 0};
    double mach[5] = {0, 0, 0, 0, 0}, tip[3], axis[3];
    kin_path_point2(prog, mach, tip, axis);
    EXPECT_EQ(mach[2], 103.0);
    EXPECT_EQ(g_mach_pos[2], -1.0);
    EXPECT_EQ(tip[2], 3.0);
    double unused[5] = {0, 0, 0, 0, 0};
    kin_path_point(prog, unused, tip, axis);
    EXPECT_EQ(g_mach_pos[2], 103.0);
    EXPECT_EQ(unused[2], 0.0);
}

TEST(KinToMachine, CylinderAngleFromTheProgramAxis) {
    kin_test_machine(0, 0, 2, 100.0);
    g_cyl_on = 1;
    g_cyl_axis = 1;
    g_cyl_divisor = 2.0;
    g_plane_axis3 = 0;
    set5(g_prog_pos, 30, 10, 40, 5, 7);
    kin_to_machine();
    EXPECT_EQ(g_mach_pos[0], 30.0);
    EXPECT_EQ(g_mach_pos[1], 0.0);
    EXPECT_EQ(g_mach_pos[2], 140.0);
    EXPECT_EQ(g_mach_pos[3], 5.0);
    // Y is unrolled into an angle, 10 / 2 = 5, which replaces the programmed 7 and leaves machine
    // Y at 0. The 5 on rotary axis 1 is simply the programmed one.
    EXPECT_EQ(g_mach_pos[4], 5.0);
    g_cyl_divisor = 0.0;  // no divisor: the program's own angle
    kin_to_machine();
    EXPECT_EQ(g_mach_pos[4], 7.0);
    g_cyl_on = 0;
}

TEST(KinToolLengthVector, TurnedLengthOffset) {
    kin_test_machine(1, 2, 0);
    g_len_offset = 50.0;
    // The offset turns from Z towards X: 90 degrees puts all 50 on X and 0 degrees leaves it on Z,
    // with exact zeros elsewhere.
    kin_tool_length_vector(90.0);
    EXPECT_EQ(g_tool_len_vector[0], 50.0);
    EXPECT_EQ(g_tool_len_vector[1], 0.0);
    EXPECT_EQ(g_tool_len_vector[2], 0.0);
    kin_tool_length_vector(0.0);
    EXPECT_EQ(g_tool_len_vector[0], 0.0);
    EXPECT_EQ(g_tool_len_vector[2], 50.0);
    g_len_offset = 0.0;
}

// Forwards through a tilted plane that turns the tool axis (the rotary-axis solution, the
// inverse chain) and back from the machine position (the tool pose, the plane transform) gives
// the program position again, for each rotary type and form, arbor shift and work offset
// included.
TEST(KinTiltedPlane, ForwardsAndBackOnEveryRotaryType) {
    struct Layout {
        const char* name;
        int type, a1, a2, incl;  // incl: 1 axis 1 inclined, 2 axis 2 inclined
    } layouts[] = {
        {"HEAD C/A", 1, 2, 0, 0},        {"HEAD B/A", 1, 1, 0, 0},
        {"HEAD C/B incl", 1, 2, 1, 2},   {"TABLE A/C", 2, 0, 2, 0},
        {"TABLE B incl/C", 2, 1, 2, 1},  {"MIX B/C", 3, 1, 2, 0},
    };
    KinPoseGen gen;
    for (const Layout& l : layouts) {
        kin_test_machine(l.type, l.a1, l.a2, 95.0);
        kin_test_offsets();
        if (l.incl) kin_test_incline(l.incl, 45.0);
        set5(g_work_offset, 4, -3, 2, 0, 0);
        g_cur_arbor_shift = 2.5f;
        g_tilt_plane_on = 1;
        g_tilt_plane_tool_axis = 1;
        for (int n = 0; n < 40; n++) {
            for (int i = 0; i < 3; i++) g_tilt_plane.angles[i] = gen.uniform(-40.0, 40.0);
            // This builds the plane's axes from the three angles, so it has to run after they are
            // set and before the chain reads them.
            kin_axis_order();
            for (int i = 0; i < 3; i++) g_tilt_plane.origin[i] = gen.uniform(-50.0, 50.0);
            double prog[5];
            gen.pose(prog);
            for (int i = 0; i < 5; i++) g_prog_pos[i] = prog[i];
            set5(g_mach_pos, 0, 0, 0, 0, 0);
            kin_to_machine();
            for (int i = 0; i < 3; i++)
                ASSERT_NEAR(g_tool_axis[i], g_tilt_plane.axes[6 + i], 1e-12) << l.name;
            g_gcode_special = 531;
            kin_to_machine();
            g_gcode_special = 0;
            // Only X, Y and Z are compared, because the rotary positions are solved from the plane
            // and not taken from the program's angles.
            for (int i = 0; i < 3; i++) ASSERT_NEAR(g_prog_pos[i], prog[i], 1e-9) << l.name;
            // On the way back the axis is found from the solved machine angles, hence the wider
            // tolerance than in the forward check.
            for (int i = 0; i < 3; i++)
                ASSERT_NEAR(g_tool_axis[i], g_tilt_plane.axes[6 + i], 1e-9) << l.name;
        }
    }
    g_tilt_plane_on = 0;
    g_tilt_plane_tool_axis = 0;
    for (int i = 0; i < 5; i++) g_work_offset[i] = 0.0;
}

// The chain cannot build a plane of an unknown order code: the interpreter records it as a
// finding on the NC data, naming the line, and the frame stays as it was.
TEST(KinTiltedPlane, UnknownOrderCodeIsAnNcDataFinding) {
    kin_test_machine(0, 0, 2, 0.0);
    // The whole plane is saved, both to compare the axes afterwards and to put the order code
    // back.
    const TiltPlane before = g_tilt_plane;
    g_tilt_plane.order_code = 99;
    g_line_no = 12;
    g_subprog_depth = 0;
    g_nc_warning_count = 0;
    const int english = g_english_ui;
    // The expected text is English, so the language is fixed for this call.
    g_english_ui = 1;
    kin_axis_order2();
    g_english_ui = english;
    EXPECT_EQ(g_nc_warning_count, 1);
    EXPECT_STREQ(g_nc_last_warning, "line 12: tilted plane with the axis order code 99 is not built");
    // A byte comparison shows that the axes were not touched at all, which a tolerance could not.
    EXPECT_EQ(std::memcmp(g_tilt_plane.axes, before.axes, sizeof before.axes), 0);
    g_tilt_plane = before;
    g_line_no = 0;
    g_nc_warning_count = 0;
}
