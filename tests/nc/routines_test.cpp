// The interpreter's small routines around a block: the end of tool-centre-point control,
// work-offset entries written through the rotary axes (G8110, G68.2 with two rotary
// words), the G68 stack's point rotations, tilted-plane frames by angles and order codes,
// the tool axis of orientation angles, the stop decision's pause and the skipping of
// blocks that do not move.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "kin/kin_chain.h"
#include "nc/nc_block.h"
#include "nc/nc_comp.h"
#include "nc/nc_fetch.h"
#include "nc/nc_post.h"
#include "nc/nc_routines.h"
#include "nc/nc_state.h"
#include "nc/nc_text.h"
#include "nc_harness.h"
#include "sim/run_control.h"
#include "../support/temp_dir.h"

namespace {

void start()
{
    nc_test_defaults();
    g_work_offsets[1][0] = 10.0;
    g_tool_gauge_length = 100.0;
    g_cur_arbor_shift = 0.0f;
    nc_reset();
}

void exec(const char* block)
{
    std::string b = std::string(block) + "\n";
    std::strcpy(g_block_text, b.c_str());
    nc_exec_block(g_block_text);
}

void expect_xyz(const double* v, double x, double y, double z)
{
    EXPECT_NEAR(x, v[0], 1e-12);
    EXPECT_NEAR(y, v[1], 1e-12);
    EXPECT_NEAR(z, v[2], 1e-12);
}

// Rotary 1 about X (A), rotary 2 about Z (C), table at the origin.
void rotary_table()
{
    g_rot_type = 2;
    g_machine_def.rotary1_axis = 0;
    g_machine_def.rotary1_others[0] = 1;
    g_machine_def.rotary1_others[1] = 2;
    g_machine_def.rotary2_axis = 2;
    g_machine_def.rotary2_others[0] = 0;
    g_machine_def.rotary2_others[1] = 1;
    for (int i = 0; i < 3; i++)
        g_machine_def.table_position[i] = g_machine_def.table_offset[i] = 0.0;
}

TEST(NcRoutines, ResetPutsTheToolLengthIntoTheMachinePosition)
{
    start();
    expect_xyz(g_mach_pos, 10.0, 0.0, 100.0);
    expect_xyz(g_mach_pos_copy, 10.0, 0.0, 100.0);
}

TEST(NcRoutines, EndOfToolCentrePointControlKeepsTheMachinePoint)
{
    start();
    g_rot_type = 1;
    g_len_offsets[1] = 50.0f;
    exec("G43.4 H1");
    ASSERT_EQ(1, g_tcp_mode);
    const double mach[5] = {60.0, 20.0, 230.0, 0.0, 0.0};
    std::memcpy(g_mach_pos, mach, sizeof mach);
    std::memcpy(g_mach_pos_copy, mach, sizeof mach);
    exec("G49");
    EXPECT_EQ(2, g_tcp_event);
    EXPECT_EQ(0, g_tcp_mode);
    for (const double* p : {g_nc_prev, g_nc_target, g_nc_cmd_pos, g_nc_last_abs, g_prog_pos})
        expect_xyz(p, 50.0, 20.0, 130.0);
    expect_xyz(g_mach_pos_copy, 60.0, 20.0, 230.0);
    // Without the control in force G49 only cancels the length offset.
    exec("G49 Z5.");
    expect_xyz(g_nc_target, 50.0, 20.0, 5.0);

    // Heidenhain M129 keeps the length offset: it comes off the program position.
    start();
    g_rot_type = 1;
    g_product = 11;
    g_is_heidenhain = 1;
    exec("M128");
    g_len_offset = 50.0;
    std::memcpy(g_mach_pos, mach, sizeof mach);
    std::memcpy(g_mach_pos_copy, mach, sizeof mach);
    exec("M129");
    EXPECT_EQ(0, g_tcp_mode);
    EXPECT_EQ(1, g_len_comp_dir);
    expect_xyz(g_nc_target, 50.0, 20.0, 180.0);
    expect_xyz(g_prog_pos, 50.0, 20.0, 180.0);
    expect_xyz(g_nc_cmd_pos, 50.0, 20.0, 230.0);
    g_is_heidenhain = 0;
}

TEST(NcRoutines, G8110WritesAWorkOffsetAndMovesNothing)
{
    struct Case { const char* block; int entry; double x, y, z; };
    const Case cases[] = {{"G8110 W55 X5. Y2. Z1.", 2, 15.0, 2.0, 1.0},
                          {"G8110 W59 X-10.", 6, 0.0, 1.0, 1.0},
                          {"G8110 W3 X0 Y0 Z0", 9, 10.0, 0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        start();
        exec("G0 X1. Y1. Z1.");
        exec(c.block);
        EXPECT_EQ(8110, g_gcode_special);
        expect_xyz(g_work_offsets[c.entry], c.x, c.y, c.z);
        expect_xyz(g_nc_target, 1.0, 1.0, 1.0);
        EXPECT_EQ(0, g_nc_warning_count);
    }
    // W54 names no entry: G54 itself is never written by G8110.
    for (const char* refused : {"G8110 W50 X5.", "G8110 W54 X5."}) {
        SCOPED_TRACE(refused);
        start();
        const double before = g_work_offsets[1][0];
        exec(refused);
        EXPECT_EQ(1, g_nc_warning_count);
        EXPECT_EQ(before, g_work_offsets[1][0]);
    }

    // Through the rotary axes: the point turned by its own rotary-2 value about Z.
    start();
    rotary_table();
    const double pos[5] = {0.0, 0.0, 0.0, 0.0, 90.0};
    g_work_offsets[1][4] = 5.0;
    nc_set_work_offset(pos, 56);
    expect_xyz(g_work_offsets[3], 0.0, -10.0, 0.0);
    EXPECT_EQ(5.0, g_work_offsets[3][4]);
}

TEST(NcRoutines, TiltedPlaneOfTwoRotaryWordsCopiesATurnedOffset)
{
    start();
    rotary_table();
    exec("G68.2 X1. Y0 Z0 A0 C90. M54 Q55");
    EXPECT_EQ(65, g_gcode_special);
    EXPECT_EQ(0, g_tilt_plane_on);
    expect_xyz(g_work_offsets[2], 0.0, 11.0, 0.0);
    exec("G68.2 X0 Y0 Z0 A0 C90. M54 Q300");
    EXPECT_EQ(1, g_nc_warning_count);
}

TEST(NcRoutines, StackRotationTwins)
{
    start();
    const int axes[3] = {0, 1, 2};
    const double centre[3] = {1.0, 0.0, 5.0};
    double p[3] = {2.0, 0.0, 7.0};
    nc_rotate_point2(p, axes, 0.0, 1.0, centre);
    expect_xyz(p, 1.0, 1.0, 7.0);
    nc_unrotate_point2(p, axes, 0.0, 1.0, centre);
    expect_xyz(p, 2.0, 0.0, 7.0);
    g_rot_relative = 1;
    double q[3] = {2.0, 0.0, 7.0};
    nc_rotate_point2(q, axes, 0.0, 1.0, centre);
    g_rot_relative = 0;
    expect_xyz(q, 1.0, 2.0, 12.0);

    // A completed G68 may put the target at the tool seen in the rotated frame.
    g_rot_reproject = 1;
    exec("G0 X10. Y0");
    nc_post_block();
    exec("G68 X0 Y0 R90.");
    g_rot_reproject = 0;
    expect_xyz(g_nc_target, 0.0, -10.0, 0.0);
}

TEST(NcRoutines, TiltedPlaneFrames)
{
    start();
    g_tilt_plane.angles[0] = 0.0;
    g_tilt_plane.angles[1] = 0.0;
    g_tilt_plane.angles[2] = 90.0;
    kin_axis_order();
    const double turned_z[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(turned_z[i], g_tilt_plane.axes[i], 1e-12) << i;

    // Order Z, Y, X: the third angle (X) first, the first (Z) last.
    g_tilt_plane.order_code = 57;
    g_tilt_plane.incremental = 0;
    const double angles[3] = {90.0, 0.0, 0.0}, offset[3] = {1.0, 0.0, 0.0}, base[3] = {0.0, 0.0, 5.0};
    std::memcpy(g_tilt_plane.angles, angles, sizeof angles);
    std::memcpy(g_tilt_plane.offset, offset, sizeof offset);
    std::memcpy(g_tilt_plane.base, base, sizeof base);
    kin_axis_order2();
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(turned_z[i], g_tilt_plane.axes[i], 1e-12) << i;
    expect_xyz(g_tilt_plane.origin, 0.0, 1.0, 5.0);
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(turned_z[i], g_tilt_plane.inverse[i % 3 * 3 + i / 3], 1e-12) << i;

    // The two-angle variant: X by the first, Y by the second with its sine negated; an
    // angle other than a quarter is left in radians.
    g_tilt_plane.order_code = 155;
    g_tilt_plane.angles[0] = 30.0;
    g_tilt_plane.angles[1] = 90.0;
    kin_axis_order2();
    EXPECT_DOUBLE_EQ(30.0 * M_PI / 180.0, g_tilt_plane.angles[0]);
    EXPECT_EQ(90.0, g_tilt_plane.angles[1]);
    expect_xyz(g_tilt_plane.axes, 0.0, 0.0, 1.0);

    g_tilt_plane.order_code = 99;
    kin_axis_order2();
    EXPECT_EQ(1, g_nc_warning_count);
}

TEST(NcRoutines, ToolAxisFromOrientationAngles)
{
    struct Case { int kind; double a[3]; double axis[3]; };
    const Case cases[] = {{0, {0.0, 90.0, 0.0}, {0.0, -1.0, 0.0}},
                          {1, {90.0, 0.0, 90.0}, {1.0, 0.0, 0.0}},
                          {2, {0.0, 90.0, 0.0}, {1.0, 0.0, 0.0}},
                          {7, {10.0, 20.0, 30.0}, {4.0, 5.0, 6.0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        g_orient_kind = c.kind;
        double axis[3] = {4.0, 5.0, 6.0};
        nc_tool_axis_from_orientation(c.a, axis);
        expect_xyz(axis, c.axis[0], c.axis[1], c.axis[2]);
    }
    g_orient_kind = 0;
}

TEST(NcRoutines, APendingPauseStopsOnceAndIsCleared)
{
    start();
    g_stop_mode = 0;
    g_run_pause_state = 1;
    EXPECT_EQ(1, nc_stop_here("G1 X1.\n"));
    EXPECT_EQ(0, g_run_pause_state.load());
    EXPECT_EQ(0, nc_stop_here("G1 X1.\n"));
}

TEST(NcRoutines, SkippingStillBlocksStopsAtTheFirstMove)
{
    start();
    const TempDir dir("velmor_still");
    std::string path = dir.file("still_blocks.nc");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fputs("G90\nF100\nG1 X0\nG1 X3.\nX4.\n", f);
    std::fclose(f);
    ASSERT_TRUE(nc_open_input(path.c_str()));
    EXPECT_TRUE(nc_skip_still_blocks());
    EXPECT_EQ(4, g_line_no);
    EXPECT_EQ(3.0, g_nc_target[0]);
    EXPECT_TRUE(nc_skip_still_blocks());
    EXPECT_EQ(5, g_line_no);
    EXPECT_FALSE(nc_skip_still_blocks());
    EXPECT_EQ(2, g_nc_eof);
    nc_close_input();
}

}  // namespace

namespace {

TEST(NcRoutines, ReferenceReturnWithTheToolLengthVectorReachesTheIntermediatePoint)
{
    nc_test_defaults();
    nc_reset();
    g_auto_tool_offset = 1;
    g_tool_len_vector[0] = 10.0;
    g_tool_len_vector[2] = 20.0;
    g_ref_move_kind = 1;
    g_ref_axes[0] = g_ref_axes[2] = 1;
    g_ref_values[0] = 50.0;
    g_ref_values[2] = 30.0;
    nc_ref_move_first_leg();
    EXPECT_DOUBLE_EQ(40.0, g_nc_target[0]);
    EXPECT_DOUBLE_EQ(10.0, g_nc_target[2]);
    nc_post_block();
    EXPECT_DOUBLE_EQ(50.0, g_nc_cmd_pos[0]);
    EXPECT_DOUBLE_EQ(30.0, g_nc_cmd_pos[2]);
    g_auto_tool_offset = 0;
    g_ref_axes[0] = g_ref_axes[2] = 0;
    g_ref_move_kind = 0;
    g_pos_input_mode = 0;
    nc_reset();
}

}  // namespace
