/*
 * Checks the rotary transforms against one reference, the forward chain of kin_tool_pose: a random
 * pose m gives a tool tip and a tool direction, and the transform under test must lead back to m
 * or to the same tip. The machine is described by globals, so a test first sets the layout, then
 * the offsets where it needs them, then its own overrides, and calls the transforms last. Those
 * globals outlive a test, which is why some tests put values back at their end. Two groups stand
 * apart: the table turns are checked against their own reverse, and the saved record against the
 * values put in.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "kin_fixture.h"

namespace {

// After the name come the machine type (1 head, 2 table, 3 mix), the first and second axis as 0 A,
// 1 B, 2 C, and a form code for each axis: 0 plain, 1 "incl", 2 "vec". So "TABLE B incl/C" is 2,
// 1, 2, 1, 0.
const KinTestLayout ROTARY_LAYOUTS[] = {
    {"HEAD C/A", 1, 2, 0, 0, 0},        {"HEAD C/B", 1, 2, 1, 0, 0},
    {"HEAD B/A", 1, 1, 0, 0, 0},        {"HEAD C/B incl", 1, 2, 1, 0, 1},
    {"HEAD C/A vec", 1, 2, 0, 0, 2},    {"HEAD B incl/A", 1, 1, 0, 1, 0},
    {"TABLE A/C", 2, 0, 2, 0, 0},       {"TABLE B incl/C", 2, 1, 2, 1, 0},
    {"TABLE A vec/C", 2, 0, 2, 2, 0},   {"MIX B/C", 3, 1, 2, 0, 0},
    {"MIX A incl/C", 3, 0, 2, 1, 0},    {"type 0 A/C", 0, 0, 2, 0, 0},
};

// Rounding tolerance of a chain over coordinates of this size.
double tol(const double m[5]) {
    // The fixed 1000 keeps the bound above zero near the origin: 1e-9 at (0, 0, 0), 4e-9 when each
    // coordinate is 1000. The two angles do not count.
    return 1e-12 * (1000.0 + std::fabs(m[0]) + std::fabs(m[1]) + std::fabs(m[2]));
}

}  // namespace

TEST(KinRotatePos, InvertsToolPoseForEveryLayout) {
    KinPoseGen gen;
    for (const KinTestLayout& l : ROTARY_LAYOUTS) {
        kin_test_layout(l, 137.5);
        kin_test_offsets();
        for (int n = 0; n < 200; n++) {
            double m[5], tip[3], axis[3], back[3];
            gen.pose(m);
            kin_tool_pose(m, tip, axis);
            // The inverse is handed the angles of the pose, so just the three linear coordinates
            // are left to compare.
            const double angles[2] = {m[3], m[4]};
            kin_rotate_pos(tip, angles, back);
            for (int i = 0; i < 3; i++) ASSERT_NEAR(back[i], m[i], tol(m)) << l.name << " " << i;
            // Turning keeps lengths, so a direction that is no longer of length 1 means a scaling
            // error in the chain.
            const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
            ASSERT_NEAR(len, 1.0, 1e-12) << l.name;
        }
    }
}

// Both directions of each axis, more forms, and the tool-centre-point variant: the machine
// point of a tip is the inverse of the pose chain whose tool length is the active length
// offset (HEAD, MIX) or L + H - arbor shift along the tool direction (TABLE).
TEST(KinRotatePos, InvertsToolPoseWithEitherDirectionOfEachAxis) {
    const KinTestLayout more[] = {
        {"HEAD A vec/C", 1, 0, 2, 2, 0}, {"HEAD B/B vec", 1, 1, 1, 0, 2},
        {"HEAD C vec/A", 1, 2, 0, 2, 0}, {"MIX B vec/C", 3, 1, 2, 2, 0},
        {"TABLE C incl/A", 2, 2, 0, 1, 0}, {"MIX A incl/B", 3, 0, 1, 1, 0},
    };
    // 12 layouts and 6 more, each with 4 sign pairs and 100 poses, make 7200 poses.
    std::vector<KinTestLayout> all(std::begin(ROTARY_LAYOUTS), std::end(ROTARY_LAYOUTS));
    all.insert(all.end(), std::begin(more), std::end(more));
    KinPoseGen gen;
    for (const KinTestLayout& l : all) {
        // Bit 0 reverses the first axis and bit 1 the second, so signs = 2 gives +1 and -1. The
        // overrides follow the set-up calls so that set-up cannot undo them.
        for (int signs = 0; signs < 4; signs++) {
            kin_test_layout(l, 137.5);
            kin_test_offsets();
            g_rot_sign[0] = signs & 1 ? -1 : 1;
            g_rot_sign[1] = signs & 2 ? -1 : 1;
            g_len_offset = 96.25;
            g_cur_arbor_shift = 3.5f;
            const double len = 137.5;
            // For a table this is 137.5 + 96.25 - 3.5 = 230.25, otherwise 96.25. These values are
            // exact in binary, so the float arbor shift adds no rounding.
            const double tcp_len = l.type == 2 ? len + 96.25 - 3.5 : 96.25;
            for (int n = 0; n < 100; n++) {
                double m[5], tip[3], axis[3], back[3];
                gen.pose(m);
                const double angles[2] = {m[3], m[4]};
                kin_tool_pose(m, tip, axis);
                kin_rotate_pos(tip, angles, back);
                for (int i = 0; i < 3; i++)
                    ASSERT_NEAR(back[i], m[i], tol(m)) << l.name << " signs " << signs;
                // The expected tip is built with the replaced gauge length. The real length must
                // be back before kin_machine_point runs, or the variant would be tested with the
                // wrong tool.
                g_tool_gauge_length = tcp_len;
                kin_tool_pose(m, tip, axis);
                g_tool_gauge_length = len;
                kin_machine_point(tip, angles, back);
                for (int i = 0; i < 3; i++)
                    ASSERT_NEAR(back[i], m[i], tol(m)) << l.name << " signs " << signs;
            }
        }
    }
    g_len_offset = 0.0;
    g_cur_arbor_shift = 0.0f;
}

TEST(KinRotatePos, TiltedToolDirectionOnTable) {
    kin_test_machine(2, 0, 2, 80.0);
    kin_test_offsets();
    g_machine_def.angle_head_active = 1;
    // With a zero middle component this is a unit vector: 0.36 + 0.64 = 1.
    g_default_tool_axis[0] = 0.6;
    g_default_tool_axis[2] = 0.8;
    KinPoseGen gen;
    for (int n = 0; n < 100; n++) {
        double m[5], tip[3], axis[3], back[3];
        gen.pose(m);
        kin_tool_pose(m, tip, axis);
        const double angles[2] = {m[3], m[4]};
        kin_rotate_pos(tip, angles, back);
        for (int i = 0; i < 3; i++) ASSERT_NEAR(back[i], m[i], tol(m));
    }
}

TEST(KinTableTurn, TurnAndBackIsIdentity) {
    KinPoseGen gen;
    for (int type : {0, 1, 2, 3}) {
        kin_test_machine(type, 0, 2);
        kin_test_offsets();
        for (int n = 0; n < 100; n++) {
            // Radians here, a little over one turn either way (a turn is about 6.283).
            const double a1 = gen.uniform(-6.3, 6.3), a2 = gen.uniform(-6.3, 6.3);
            g_tcp_table_trig[0] = std::cos(a1);
            g_tcp_table_trig[1] = std::sin(a1);
            g_tcp_table_trig[2] = std::cos(a2);
            g_tcp_table_trig[3] = std::sin(a2);
            double m[5];
            gen.pose(m);
            double p[3] = {m[0], m[1], m[2]};
            kin_rotate_pos_type2(p);
            // Types 0 and 1 must leave the point untouched, hence the exact comparison. Types 2
            // and 3 may round on the way there and back.
            if (type == 0 || type == 1) {
                for (int i = 0; i < 3; i++) EXPECT_EQ(p[i], m[i]);
            }
            kin_rotate_pos_type2_back(p);
            for (int i = 0; i < 3; i++) ASSERT_NEAR(p[i], m[i], tol(m)) << type;
        }
    }
}

TEST(KinTableTurn, QuarterTurnOfTheTableAngleIsExact) {
    const double in[3] = {1.0, 0.0, 5.0};
    double out[3];
    // In radians the cosine of 90 degrees comes out near 6e-17, not 0, so the exact checks fail if
    // the quarter turn goes through plain cos and sin.
    g_table_turn_angle = 90.0;
    kin_rotate_table_angle(in, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 1.0);
    EXPECT_EQ(out[2], 5.0);
    g_table_turn_angle = 0.0;
    kin_rotate_table_angle(in, out);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 0.0);
}

// The spindle-side transforms place model points as the tool pose places the tip: the tip of
// the tool is the model point (0, 0, -L) of the spindle frame.
TEST(KinSpindleToWork, AgreesWithToolPose) {
    KinPoseGen gen;
    struct Case {
        int type;
        void (*fn)(const double[5], const double[3], double[3]);
    } cases[] = {{1, kin_spindle_to_work_head}, {2, kin_spindle_to_work_table},
                 {3, kin_spindle_to_work_mix}, {0, kin_spindle_to_work_mix}};
    for (const Case& c : cases) {
        // The length 90 matches the model point (0, 0, -90) below; the two must change together.
        kin_test_machine(c.type, c.type == 1 ? 2 : 0, c.type == 1 ? 0 : 2, 90.0);
        kin_test_offsets();
        for (int n = 0; n < 50; n++) {
            double m[5], tip[3], axis[3], out[3];
            gen.pose(m);
            // The angles also go into the global position and the sines and cosines, so every
            // source of angles describes the same pose.
            g_mach_pos[3] = m[3];
            g_mach_pos[4] = m[4];
            kin_sincos_deg(m[3], 1, &g_rot_trig[1], &g_rot_trig[0]);
            kin_sincos_deg(m[4], 1, &g_rot_trig[3], &g_rot_trig[2]);
            kin_tool_pose(m, tip, axis);
            const double p[3] = {0.0, 0.0, -90.0};
            c.fn(m, p, out);
            for (int i = 0; i < 3; i++) ASSERT_NEAR(out[i], tip[i], tol(m)) << c.type;
        }
    }
}

// Every member writes its output, also for types it does not turn.
TEST(KinSpindleToWork, Table2WritesForEveryType) {
    const double m[5] = {1.0, 2.0, 3.0, 30.0, 40.0};
    const double p[3] = {10.0, 20.0, 30.0};
    for (int type : {0, 1}) {
        kin_test_machine(type, 0, 2);
        // The -1 filling shows up an output that was not written. Despite the angles 30 and 40 the
        // result is a plain sum, such as 10 + 1 = 11.
        double out[3] = {-1.0, -1.0, -1.0};
        kin_spindle_to_work_table2(m, p, out);
        EXPECT_EQ(out[0], 11.0);
        EXPECT_EQ(out[1], 22.0);
        EXPECT_EQ(out[2], 33.0);
    }
}

TEST(KinSavePosState, CopiesThePose) {
    g_cur_tool_no = 7;
    // Each array gets its own range of numbers (1 to 5, 11 to 15, 21 to 25 and so on), so a field
    // copied from the wrong array shows.
    for (int i = 0; i < 5; i++) {
        g_prog_pos[i] = i + 1;
        g_mach_pos[i] = i + 11;
        g_work_offset[i] = i + 21;
    }
    for (int i = 0; i < 3; i++) {
        g_tool_tip[i] = i + 31;
        g_tool_axis[i] = i + 41;
    }
    kin_save_pos_state();
    const SimMoveRecord& r = g_sim_move_record;
    EXPECT_EQ(r.tool_no, 7);
    EXPECT_EQ(r.prog[4], 5.0);
    EXPECT_EQ(r.mach[0], 11.0);
    EXPECT_EQ(r.work_offset[2], 23.0);
    EXPECT_EQ(r.tip[1], 32.0);
    EXPECT_EQ(r.axis[2], 43.0);
    for (int i = 0; i < 5; i++) g_work_offset[i] = 0.0;
}
