/*
 * Checks how work origins and axis directions are turned into what the display shows. Everything
 * under test talks through globals, so each test loads them, calls one or more kin functions and
 * then reads result globals or output arrays. For the origin tests the order matters: the machine
 * setup wipes offsets, signs and axis forms, so these are filled in after it, and the origin
 * update must run before a point is converted for display. Expected values are compared exactly
 * where turns are multiples of 90 degrees, and within a tolerance for random angles.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kin_fixture.h"

namespace {

const int CODES[] = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33, 40, 41, 42, 43};

struct GlCall {
    double angle, x, y, z;
};
std::vector<GlCall> g_calls;
// Installed through g_kin_gl_rotate so the turns can be checked without a GL context. Calls pile
// up in g_calls, so a test clears the list before each sequence it counts.
void record_rotate(double angle, double x, double y, double z) {
    g_calls.push_back({angle, x, y, z});
}

}  // namespace

TEST(KinAxisCode, TableOfTurns) {
    // T(1, 2, 3) for each code, as the machine definition's table lists them.
    struct Case {
        int code;
        double t[3];
    } cases[] = {
        {0, {1, 2, 3}},    {1, {-2, 1, 3}},   {2, {-1, -2, 3}},  {3, {2, -1, 3}},
        {10, {3, 2, -1}},  {11, {3, 1, 2}},   {12, {3, -2, 1}},  {13, {3, -1, -2}},
        {20, {-3, 2, 1}},  {21, {-3, 1, -2}}, {22, {-3, -2, -1}}, {23, {-3, -1, 2}},
        {30, {1, -3, 2}},  {31, {-2, -3, 1}}, {32, {-1, -3, -2}}, {33, {2, -3, -1}},
        {40, {1, 3, -2}},  {41, {-2, 3, -1}}, {42, {-1, 3, 2}},  {43, {2, 3, 1}},
        {4, {1, 2, 3}},    {50, {1, 2, 3}},   {-1, {1, 2, 3}},
    };
    // kin_axis_code_map2 produces the table's row and kin_axis_code_map must undo it on the same
    // variables. For code 1, (1, 2, 3) becomes (-2, 1, 3) and then (1, 2, 3) again. The last three
    // codes are not in the table and leave the point unchanged.
    for (const Case& c : cases) {
        g_axis_direction = c.code;
        double x = 1, y = 2, z = 3;
        kin_axis_code_map2(&x, &y, &z);
        EXPECT_EQ(x, c.t[0]) << c.code;
        EXPECT_EQ(y, c.t[1]) << c.code;
        EXPECT_EQ(z, c.t[2]) << c.code;
        kin_axis_code_map(&x, &y, &z);
        EXPECT_EQ(x, 1.0) << c.code;
        EXPECT_EQ(y, 2.0) << c.code;
        EXPECT_EQ(z, 3.0) << c.code;
    }
    // These turns are their own inverses, so both directions of the mapping must agree. Code 12,
    // for example, swaps X with Z and negates Y, and doing so twice restores the point.
    for (int code : {2, 12, 22, 32, 42}) {
        g_axis_direction = code;
        double a = 1, b = 2, c = 3, d = 1, e = 2, f = 3;
        kin_axis_code_map(&a, &b, &c);
        kin_axis_code_map2(&d, &e, &f);
        EXPECT_EQ(a, d);
        EXPECT_EQ(b, e);
        EXPECT_EQ(c, f);
    }
    g_axis_direction = 0;
}

TEST(KinAxisCode, GlTurnsInOrder) {
    g_kin_gl_rotate = record_rotate;
    g_calls.clear();
    g_axis_direction = 0;
    kin_axis_code_gl();
    EXPECT_TRUE(g_calls.empty());
    // OpenGL multiplies each new turn on the right, so the last call acts on a point first. For
    // code 23, -90 about Z takes (1, 2, 3) to (2, -1, 3), then -90 about Y gives (-3, -1, 2),
    // which is the row for 23 in the table above.
    g_axis_direction = 23;
    kin_axis_code_gl();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].angle, -90.0);
    EXPECT_EQ(g_calls[0].y, 1.0);
    EXPECT_EQ(g_calls[1].angle, -90.0);
    EXPECT_EQ(g_calls[1].z, 1.0);
    g_calls.clear();
    g_axis_direction = 30;
    kin_axis_code_gl();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].angle, 90.0);
    EXPECT_EQ(g_calls[0].x, 1.0);
    g_kin_gl_rotate = nullptr;
    g_axis_direction = 0;
}

TEST(KinAxisCode, TableShift) {
    kin_test_machine(2, 0, 2);
    // Only X and Z are marked as moved by the table; the setup has zeroed the flag for Y. A marked
    // axis shifts by the negated machine position, while Y stays at 0 although it stands at 20.
    g_machine_def.table_moves[0] = 1;
    g_machine_def.table_moves[2] = 1;
    g_mach_pos[0] = 10.0;
    g_mach_pos[1] = 20.0;
    g_mach_pos[2] = -30.0;
    kin_axis_code_origin();
    EXPECT_EQ(g_table_shift[0], -10.0);
    EXPECT_EQ(g_table_shift[1], 0.0);
    EXPECT_EQ(g_table_shift[2], 30.0);
}

TEST(KinActiveOrigin, CommonShiftPlusSelectedEntry) {
    kin_test_machine(2, 0, 2);
    const double common[5] = {1.0, 2.0, 3.0, 0.0, 0.0};
    const double g54[5] = {100.0, 200.0, 300.0, 0.0, 0.0};
    for (int i = 0; i < 5; i++) {
        g_work_offsets[0][i] = common[i];
        g_work_offsets[1][i] = g54[i];
    }
    // Entry 0 is the common shift itself, so selecting it must not add it twice: X is 1, not 2.
    // With entry 1 selected X becomes 1 + 100 = 101.
    g_work_offset_index = 0;
    // Cleared first, so that the 1 read below can only come from the update.
    g_offset_changed = 0;
    kin_active_origin_update();
    EXPECT_EQ(g_active_origin[0], 1.0);
    EXPECT_EQ(g_work_place_offset[2], 3.0);
    EXPECT_EQ(g_offset_changed, 1);

    g_work_offset_index = 1;
    kin_active_origin_update();
    EXPECT_EQ(g_active_origin[0], 101.0);
    EXPECT_EQ(g_work_place_offset[1], 202.0);
    EXPECT_EQ(g_work_place_rotated, 0u);
    EXPECT_EQ(g_origin_point_set, 1u);
    // The 3x3 matrices are stored flat, and i % 4 == 0 picks their diagonal, indices 0, 4 and 8.
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(g_work_place_matrix[i], i % 4 == 0 ? 1.0 : 0.0);
        EXPECT_EQ(g_work_save_matrix[i], i % 4 == 0 ? 1.0 : 0.0);
        EXPECT_EQ(g_origin_axis_marks[i], i % 4 == 0 ? 0.2 : 0.0);
    }
    const double p[3] = {111.0, 212.0, 313.0};
    double out[3];
    // With no rotation the display point is simply the point minus the origin: 111 - 101, 212 -
    // 202 and 313 - 303 all give 10.
    kin_work_to_display(p, out);
    EXPECT_EQ(out[0], 10.0);
    EXPECT_EQ(out[1], 10.0);
    EXPECT_EQ(out[2], 10.0);

    // An index beyond the table selects nothing beyond the common shift.
    g_work_offset_index = 5000;
    kin_active_origin_update();
    EXPECT_EQ(g_active_origin[0], 1.0);
    g_work_offset_index = 0;
}

TEST(KinActiveOrigin, QuarterTurnOfTheTableIsExact) {
    kin_test_machine(2, 0, 2);  // A about X carrying C about Z
    g_work_offsets[0][0] = 10.0;
    g_work_offsets[0][4] = 90.0;
    kin_active_origin_update();
    EXPECT_EQ(g_work_place_rotated, 1u);
    // Rows are the images of the unit axes turned by C = 90: X -> Y, Y -> -X, Z -> Z.
    const double place[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    // The inverse of the placement matrix, which for a rotation is its transpose. The comparison
    // is exact, so a cosine of 90 degrees left at about 6e-17 would fail.
    const double save[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(g_work_place_matrix[i], place[i]) << i;
        EXPECT_EQ(g_work_save_matrix[i], save[i]) << i;
    }
    // The origin's own offset is turned as well: (10, 0, 0) lands on (0, 10, 0) at C = 90.
    EXPECT_EQ(g_work_place_offset[0], 0.0);
    EXPECT_EQ(g_work_place_offset[1], 10.0);
    // A display point turns back by the origin's rotation.
    const double p[3] = {0.0, 20.0, 5.0};
    double out[3];
    // The placed offset comes off first, leaving (0, 10, 5), and turning that back by 90 degrees
    // gives (10, 0, 5).
    kin_work_to_display(p, out);
    EXPECT_EQ(out[0], 10.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 5.0);
    kin_offset_matrix_update();
    EXPECT_EQ(g_origin_axis_marks[1], 0.05);
}

TEST(KinActiveOrigin, MixTurnsWithTheTableAxisOnly) {
    kin_test_machine(3, 1, 2);
    g_work_offsets[0][3] = 30.0;  // a head angle alone does not turn the work
    kin_active_origin_update();
    EXPECT_EQ(g_work_place_rotated, 0u);
    // The 30 degrees in column 3 are still set here, yet matrix entry 0 must be exactly -1, so
    // only the second rotary's half turn may enter.
    g_work_offsets[0][4] = 180.0;
    g_work_offsets[0][0] = 5.0;
    kin_active_origin_update();
    EXPECT_EQ(g_work_place_rotated, 1u);
    EXPECT_EQ(g_work_place_offset[0], -5.0);
    EXPECT_EQ(g_work_place_matrix[0], -1.0);
}

// The placement of a turned origin agrees with the simulated table motion, inclined axes and
// reversed directions included: a point v of the work carried by the table to the origin's
// angles is shown as v again, and the placement rotation turns directions as the table does.
TEST(KinActiveOrigin, PlacementFollowsTheTableMotion) {
    KinPoseGen gen;
    for (int form = 0; form < 3; form++) {
        for (int signs = 0; signs < 4; signs++) {
            kin_test_machine(2, 1, 2);
            kin_test_offsets();
            if (form == 1) kin_test_incline(1, 40.0);
            if (form == 2) kin_test_vector(1, 25.0, -30.0);
            // Bit 0 reverses rotary 1 and bit 1 reverses rotary 2, giving all four sign pairs for
            // each form.
            g_rot_sign[0] = signs & 1 ? -1 : 1;
            g_rot_sign[1] = signs & 2 ? -1 : 1;
            for (int n = 0; n < 50; n++) {
                double origin[5];
                gen.pose(origin);
                for (int i = 0; i < 5; i++) g_work_offsets[0][i] = origin[i];
                g_work_offset_index = 0;
                kin_active_origin_update();
                ASSERT_EQ(g_work_place_rotated, 1u);
                // kin_rotate_part_a receives no angles, so the trig table must match this origin
                // before it is called. Each rotary's cosine is stored ahead of its sine.
                kin_sincos_deg(origin[3], g_rot_sign[0], &g_rot_trig[1], &g_rot_trig[0]);
                kin_sincos_deg(origin[4], g_rot_sign[1], &g_rot_trig[3], &g_rot_trig[2]);
                const double zero[3] = {0.0, 0.0, 0.0};
                double placed[3];
                kin_spindle_to_work_table(origin, zero, placed);
                for (int i = 0; i < 3; i++) ASSERT_NEAR(g_work_place_offset[i], placed[i], 1e-9);
                const double v[3] = {gen.uniform(-200, 200), gen.uniform(-200, 200),
                                     gen.uniform(-200, 200)};
                double carried[3], shown[3];
                kin_spindle_to_work_table(origin, v, carried);
                kin_work_to_display(carried, shown);
                for (int i = 0; i < 3; i++) ASSERT_NEAR(shown[i], v[i], 1e-9) << form << signs;
                // Row r of the placement matrix must be the image of unit axis r, so each axis is
                // turned separately and compared with three consecutive entries.
                for (int r = 0; r < 3; r++) {
                    double e[3] = {0.0, 0.0, 0.0}, turned[3];
                    e[r] = 1.0;
                    kin_rotate_part_a(e, turned);
                    for (int i = 0; i < 3; i++)
                        ASSERT_NEAR(g_work_place_matrix[3 * r + i], turned[i], 1e-12);
                }
            }
        }
    }
    // Clears the last random origin and recomputes, so no turned placement is left in the globals.
    std::memset(g_work_offsets, 0, sizeof g_work_offsets);
    kin_active_origin_update();
}
