// The block interpreter word by word: one block against a prepared state, and the state
// it leaves (work offsets, length offsets, G10 writes, T words, dwell, planes, rotation,
// mirror, scaling, the feed check and the range checks of table indices).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "kin/kin_chain.h"
#include "kin/kin_solve.h"
#include "nc/nc_block.h"
#include "nc/nc_post.h"
#include "nc/nc_state.h"
#include "nc_harness.h"
#include "sim/sim_move.h"

namespace {

void start(void (*setup)() = nullptr)
{
    nc_test_defaults();
    if (setup)
        setup();
    nc_reset();
}

void exec(const char* block)
{
    std::string b = std::string(block) + "\n";
    std::strcpy(g_block_text, b.c_str());
    nc_exec_block(g_block_text);
}

TEST(NcBlock, WorkOffsetSelectionKeepsTheMachinePoint)
{
    struct Case { const char* block; int index; };
    // Without P, G54.1 is entry 7 where ".1" stands right before the next word, a comment or
    // the line end; after a blank and a word it is G54.
    const Case cases[] = {{"G54.1P3", 9},    {"G54.1 P48", 54}, {"G54.1", 7},           {"G59", 6},
                          {"G55", 2},        {"G54.1Y10.", 7},  {"G54.1(SECOND SIDE)", 7}, {"G54.1 Y10.", 1},
                          {"G54.1 P3 Y10.", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        start([] {
            for (int e = 0; e < 60; e++)
                g_work_offsets[e][0] = e * 10.0;
            g_work_offsets[0][0] = 1.0;
        });
        exec("G0 X5.");
        double machine = g_nc_target[0] + g_work_offset[0];
        exec(c.block);
        EXPECT_EQ(c.index, g_work_offset_index);
        EXPECT_DOUBLE_EQ(1.0 + c.index * 10.0, g_work_offset[0]);
        EXPECT_DOUBLE_EQ(machine, g_nc_target[0] + g_work_offset[0]);
    }
}

TEST(NcBlock, TableIndicesOutsideTheirTablesAreRefused)
{
    const char* blocks[] = {"G54.1 P300", "G10 L2 P300 X1.", "G10 L20 P199 X1.", "G10 L10 P1000 R1.",
                            "G30 P9", "D-5", "H-1", "F200", "T-4",
                            "G54.1 P2147483647", "G10 L20 P99999999999 X1.", "G10 L20 P-3 X1.",
                            "G10 L20 P0 X1.", "F99999999999999999999"};
    for (const char* b : blocks) {
        SCOPED_TRACE(b);
        start([] { g_feed_mode = 1; });
        exec(b);
        EXPECT_EQ(1, g_nc_warning_count) << g_nc_last_warning;
        EXPECT_EQ(1, g_work_offset_index);
        for (int e = 0; e < NC_WORK_OFFSET_ENTRIES; e++)
            EXPECT_EQ(0.0, g_work_offsets[e][0]) << "entry " << e;
    }
}

TEST(NcBlock, AxisWordsAndTheirDestinations)
{
    start();
    exec("G0 X5.");
    exec("G91 X10.");
    EXPECT_DOUBLE_EQ(15.0, g_nc_target[0]);
    exec("G92 X10.");
    EXPECT_DOUBLE_EQ(10.0, g_nc_target[0]);
    exec("G90 X15");
    EXPECT_DOUBLE_EQ(0.015, g_nc_target[0]);

    start();
    exec("G52 X5.");
    EXPECT_DOUBLE_EQ(5.0, g_local_shifts[1][0]);
    EXPECT_DOUBLE_EQ(0.0, g_nc_target[0]);
    EXPECT_DOUBLE_EQ(5.0, g_work_offset[0]);

    start();
    exec("G10 L2 P1 X100.");
    exec("G10 L20 P2 Y100.");
    EXPECT_DOUBLE_EQ(100.0, g_work_offsets[1][0]);
    EXPECT_DOUBLE_EQ(100.0, g_work_offsets[8][1]);
    EXPECT_DOUBLE_EQ(100.0, g_work_offset[0]);
    EXPECT_DOUBLE_EQ(0.0, g_nc_target[0]);
}

TEST(NcBlock, ValuesThatAreNoNumbersAreRefusedNotTakenAsZero)
{
    struct Case { const char* block; double x, y; int motion; };
    const Case cases[] = {
        {"X#1 Y2.", 5.0, 2.0, 1},
        {"G0 X[#1+2.]", 5.0, 0.0, 0},
        {"G#1 X1.", 5.0, 0.0, 1},   // the rest of the block goes with the G word
        {"#1=5. X1.", 5.0, 0.0, 1},
        {"N10 WHILE [#1 LT 3.] DO1 X1.", 5.0, 0.0, 1},
        {"END1 X1.", 5.0, 0.0, 1},
        {"IF [#1 GT 0] THEN X1.", 5.0, 0.0, 1},
        {"Y=2. X3.", 3.0, 0.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        start();
        exec("G1 X5. F100");
        exec(c.block);
        EXPECT_EQ(1, g_nc_warning_count) << g_nc_last_warning;
        EXPECT_DOUBLE_EQ(c.x, g_nc_target[0]);
        EXPECT_DOUBLE_EQ(c.y, g_nc_target[1]);
        EXPECT_EQ(c.motion, g_motion_mode);
    }
}

TEST(NcBlock, G10ToolOffsetsByG10Mode)
{
    struct Case { int mode; const char* block; float len_geo; float len_wear; float rad_geo; float rad_wear; };
    const Case cases[] = {
        {3, "G10 L12 P5 R3.", 0, 0, 3, 0},
        {3, "G10 L10 P5 R3.", 3, 0, 0, 0},
        {3, "G10 L11 P5 R3.", 0, 3, 0, 0},
        {3, "G10 L13 P5 R3.", 0, 0, 0, 3},
        {1, "G10 L12 P5 R3.", 3, 0, 3, 0},
        {2, "G10 L10 P5 R3.", 3, 0, 3, 0},
        {2, "G10 L11 P5 R3.", 0, 3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        start();
        g_offset_memory_type = c.mode;
        exec(c.block);
        EXPECT_EQ(c.len_geo, g_len_offsets[5]);
        EXPECT_EQ(c.len_wear, g_len_wear[5]);
        EXPECT_EQ(c.rad_geo, g_rad_offsets[5]);
        EXPECT_EQ(c.rad_wear, g_rad_wear[5]);
    }
}

TEST(NcBlock, OffsetNumbersAndFeedCodes)
{
    start([] {
        g_len_offsets[3] = 20.0f;
        g_feed_table[3] = 77.0f;
        g_feed_mode = 2;
    });
    exec("D1000 H1000");
    EXPECT_EQ(0, g_d_code);
    EXPECT_EQ(0, g_h_code);
    exec("G43 H3");
    EXPECT_DOUBLE_EQ(20.0, g_len_offset);
    exec("G1 F3");
    EXPECT_DOUBLE_EQ(77.0, g_feed);
    exec("F300");
    EXPECT_DOUBLE_EQ(300.0, g_feed);
}

TEST(NcBlock, TWordWithLengthOffsetDigits)
{
    start([] {
        g_machine_def.atc_direct_mode = 4;
        g_machine_def.atc_direct_value = 2;
        g_len_offsets[3] = 42.5f;
    });
    exec("T1203");
    EXPECT_EQ(12, g_next_tool_no);
    EXPECT_EQ(3, g_h_code);
    EXPECT_EQ(1, g_len_comp_dir);
    EXPECT_DOUBLE_EQ(42.5, g_len_offset);
    exec("T1200");
    EXPECT_EQ(0, g_len_comp_dir);
    EXPECT_DOUBLE_EQ(0.0, g_len_offset);

    g_g49_mode = 1;
    exec("T1203");
    exec("T1200");
    EXPECT_DOUBLE_EQ(42.5, g_len_offset);
}

TEST(NcBlock, CodesOfOneBlock)
{
    start();
    exec("M3M5");
    EXPECT_EQ(0, g_spindle_dir);
    exec("M30");
    EXPECT_EQ(0, g_nc_eof);  // no program index: M30 changes nothing

    start();
    exec("G0 X1.");
    exec("G04 X2.");
    EXPECT_DOUBLE_EQ(2.0, g_dwell);
    EXPECT_DOUBLE_EQ(1.0, g_nc_target[0]);
    exec("G4 P1500");
    EXPECT_DOUBLE_EQ(1.5, g_dwell);

    start([] { g_plane_codes[2] = -19; });
    exec("G19 G2 Y1. Z1. R1.");
    EXPECT_EQ(-19, g_plane);
    EXPECT_EQ(3, g_motion_mode);
}

TEST(NcBlock, RotationQuarterTurnIsExact)
{
    start();
    exec("G68 X0 Y0 R90.");
    ASSERT_EQ(1, g_rot_stack_count);
    EXPECT_EQ(0.0, g_rot_levels[0].cos_a);
    EXPECT_EQ(1.0, g_rot_levels[0].sin_a);
    nc_post_block();
    exec("G1 X10. F100");
    nc_post_block();
    EXPECT_EQ(0.0, g_nc_cmd_pos[0]);
    EXPECT_EQ(10.0, g_nc_cmd_pos[1]);
    exec("G69");
    nc_post_block();
    EXPECT_EQ(0, g_rot_state);
}

TEST(NcBlock, MirrorOfOneAxisTurnsTheArc)
{
    start();
    exec("G51.1 X0");
    exec("G2 X10. I5. F100");
    nc_post_block();
    EXPECT_EQ(3, g_motion_mode);
    EXPECT_DOUBLE_EQ(-10.0, g_nc_cmd_pos[0]);

    start();
    exec("G51.1 X0 Y0");
    exec("G2 X10. I5. F100");
    nc_post_block();
    EXPECT_EQ(2, g_motion_mode);
    exec("G50.1 X0");
    EXPECT_EQ(1, g_mirror_on);  // Y stays mirrored
}

TEST(NcBlock, ScalingAboutACentre)
{
    start();
    exec("G0 X10. Y0");
    exec("G51 P2000");
    exec("G1 X15. F100");
    EXPECT_DOUBLE_EQ(20.0, g_nc_target[0]);
    exec("G92 X15.");
    EXPECT_DOUBLE_EQ(15.0, g_nc_target[0]);
}

TEST(NcBlock, FeedZeroCheck)
{
    start([] { g_check_f0 = 1; });
    exec("G1 F0");
    EXPECT_EQ(0, g_nc_end);
    exec("G1 X10.");
    EXPECT_EQ(2, g_nc_end);
}

TEST(NcBlock, ArcEdgeCases)
{
    start();
    exec("G2 X10. Y0 I5. J0");
    EXPECT_DOUBLE_EQ(5.0, g_arc_centre[0]);
    EXPECT_DOUBLE_EQ(M_PI, g_arc_angle);
    EXPECT_DOUBLE_EQ(5.0 * M_PI, g_arc_length);

    start();
    exec("G3 I5. J0");
    EXPECT_DOUBLE_EQ(2.0 * M_PI, g_arc_angle);

    start();
    exec("G2 X10. I0 J0");  // the centre on the start point
    EXPECT_EQ(1, g_nc_end);
    EXPECT_TRUE(std::isfinite(g_arc_length));

    // A modal arc word with neither centre nor radius: the arc alarm, naming the line.
    start();
    exec("G2 X10. R5.");
    exec("X20.");
    EXPECT_EQ(1, g_nc_end);
    EXPECT_EQ(1, g_nc_warning_count);
    EXPECT_NE(nullptr, std::strstr(g_nc_last_warning, "arc without I, J, K or R")) << g_nc_last_warning;

    // Along the normal axis only, nothing is missing.
    start();
    exec("G2 Z-5.");
    EXPECT_EQ(0, g_nc_end);
    EXPECT_EQ(0, g_nc_warning_count);
}

TEST(NcBlock, PolarAndCylindricalInterpolation)
{
    start([] { g_rot_type = 2; });
    exec("G12.1");
    EXPECT_EQ(1, g_polar_on);
    exec("G1 X10. C5. F100");
    EXPECT_DOUBLE_EQ(5.0, g_nc_target[1]);
    exec("G13.1");
    EXPECT_EQ(0, g_polar_on);
    EXPECT_EQ(2, g_polar_state);

    start([] { g_rot_type = 2; });
    exec("G7.1 C10.");
    EXPECT_EQ(1, g_cyl_on);
    EXPECT_EQ(1, g_cyl_axis);
    EXPECT_DOUBLE_EQ(10.0 * M_PI / 180.0, g_cyl_divisor);
    exec("G1 C90. F100");
    EXPECT_DOUBLE_EQ(90.0 * 10.0 * M_PI / 180.0, g_nc_target[1]);
    exec("G7.1 C0");
    EXPECT_EQ(0, g_cyl_on);
    EXPECT_EQ(2, g_cyl_state);
}

TEST(NcBlock, ToolLengthVectorOfTheAutomaticToolOffset)
{
    start([] { g_auto_tool_offset = 1; });
    g_tool_len_vector[0] = 3.0;
    g_tool_len_vector[2] = 4.0;
    exec("G1 X10. Y1. Z2. F100");
    nc_post_block();
    EXPECT_DOUBLE_EQ(13.0, g_nc_cmd_pos[0]);
    EXPECT_DOUBLE_EQ(1.0, g_nc_cmd_pos[1]);
    EXPECT_DOUBLE_EQ(6.0, g_nc_cmd_pos[2]);
    g_auto_tool_offset = 0;
}

// A machine-coordinate block under the automatic tool offset: the target lies the vector (X
// and Z) short of the machine position given, so the commanded position and the machine end
// of the move are that position (work offset X 5); Y carries no vector.
TEST(NcBlock, MachineCoordinatesUnderTheAutomaticToolOffset)
{
    start([] {
        g_auto_tool_offset = 1;
        nc_test_config("WORK1", "5,0,0,0,0");
    });
    g_tool_len_vector[0] = 3.0;
    g_tool_len_vector[1] = 7.0;
    g_tool_len_vector[2] = 4.0;
    exec("G53 X200. Y50. Z-20.");
    nc_post_block();
    const double target[3] = {192.0, 50.0, -24.0};
    const double cmd[3] = {195.0, 50.0, -20.0};
    const double mach[3] = {200.0, 50.0, -20.0};
    const double start_pos[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    double end[5], delta[5];
    ASSERT_TRUE(sim_machine_move_end(start_pos, end, delta));
    for (int i = 0; i < 3; i++) {
        EXPECT_DOUBLE_EQ(target[i], g_nc_target[i]) << i;
        EXPECT_DOUBLE_EQ(target[i], g_nc_last_abs[i]) << i;
        EXPECT_DOUBLE_EQ(cmd[i], g_nc_cmd_pos[i]) << i;
        EXPECT_DOUBLE_EQ(mach[i], end[i]) << i;
    }
    g_auto_tool_offset = 0;
    for (double& v : g_tool_len_vector)
        v = 0.0;
}

TEST(NcBlock, DialectRowsOfTheGTable)
{
    struct Case { int product; const char* block; int special; int cycle; int motion; };
    const Case cases[] = {
        {1, "G274", 74, 74, 0},
        {1, "G283", 83, 83, 0},
        {0, "G274", 274, 80, 0},
        {1, "G101", 101, 80, 1},
        {0, "G101", 101, 80, 0},
        {1, "G127", 127, 80, 3},
        {11, "G81", 81, 80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        start([] {});
        g_product = c.product;
        exec(c.block);
        EXPECT_EQ(c.special, g_gcode_special);
        EXPECT_EQ(c.cycle, g_cycle_code);
        EXPECT_EQ(c.motion, g_motion_mode);
    }
    start([] { g_len_offsets[4] = 12.5f; });
    g_product = 1;
    exec("H4 G56");
    EXPECT_EQ(1, g_len_comp_dir);
    EXPECT_DOUBLE_EQ(12.5, g_len_offset);
    EXPECT_EQ(1, g_work_offset_index);
}

TEST(NcBlock, TiltedPlaneByEulerAngles)
{
    start();
    exec("G0 X1. Y2. Z3.");
    exec("G68.2 X10. Y0 Z0 I0 J90. K0");
    EXPECT_EQ(1, g_tilt_plane_on);
    EXPECT_DOUBLE_EQ(1.0, g_nc_target[0]);  // the plane's words move nothing
    const double rows[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    const double inverse[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(rows[i], g_tilt_plane.axes[i]) << i;
        EXPECT_DOUBLE_EQ(inverse[i], g_tilt_plane.inverse[i] + 0.0) << i;
    }
    EXPECT_EQ(10.0, g_tilt_plane.origin[0]);
    exec("G53.1");
    EXPECT_EQ(1, g_tilt_plane_tool_axis);
    exec("G69");
    EXPECT_EQ(-1, g_tilt_plane_on);
}

}  // namespace

namespace {

TEST(NcBlock, EndingTheLengthOffsetLeavesAnEndStateOnlyWithTheCancelOption)
{
    struct Case { const char* on; const char* off; int product; int cancel_code; int end_state; };
    const Case cases[] = {
        {"G43.4 H1", "G49", 0, 1, 1},
        {"G43.4 H1", "G49", 0, 0, 0},
        {"G43 H1", "G49", 0, 1, 1},
        {"G49", "G49", 0, 1, 0},           // nothing was in force
        {"TRAORI", "TRAFOOF", 3, 1, 1},
        {"TRAFOOF", "TRAFOOF", 3, 1, 0},   // not on: TRAFOOF ends nothing
        {"L M128", "L M129", 11, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.on) + " / " + c.off);
        start([] { g_rot_type = 1; });
        g_product = c.product == 3 ? 0 : c.product;
        g_is_siemens = c.product == 3;
        g_is_heidenhain = c.product == 11;
        g_tcp_cancel_code = c.cancel_code;
        exec(c.on);
        exec(c.off);
        EXPECT_EQ(c.end_state, g_tcp_end_state);
        g_tcp_cancel_code = 0;
        g_is_siemens = g_is_heidenhain = 0;
        g_product = 0;
    }
}

TEST(NcBlock, FixedToolCentreModeIsLeftAloneByTheCodesThatSwitchIt)
{
    start([] { g_rot_type = 1; });
    g_tcp_mode_fixed = 1;
    g_tcp_mode = 2;
    exec("G43.4 H1");
    EXPECT_EQ(2, g_tcp_mode);
    EXPECT_EQ(1, g_tcp_event);
    EXPECT_EQ(1, g_len_comp_dir);
    exec("G49");
    EXPECT_EQ(2, g_tcp_mode);
    EXPECT_EQ(2, g_tcp_event);
    EXPECT_EQ(0, g_len_comp_dir);
    g_tcp_mode_fixed = 0;
    exec("G43.4 H1");
    EXPECT_EQ(1, g_tcp_mode);
    exec("G49");
    EXPECT_EQ(0, g_tcp_mode);
}

TEST(NcBlock, CylindricalModeTakesTheRadiusOfTheToolInTheSpindle)
{
    // D1 is 5; the tool in the spindle, 3, has the offset 7 (or none: half its diameter, 10).
    // A D word later in the block would take its own entry again.
    struct Case { float geometry3; double outside; double in_cylinder; };
    const Case cases[] = {{7.0f, 5.0, 7.0}, {0.0f, 5.0, 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.geometry3);
        start();
        g_rad_offsets[1] = 5.0f;
        g_rad_offsets[3] = c.geometry3;
        g_cur_tool_no = 3;
        g_cur_tool.diameter = 20.0f;
        exec("D1");
        exec("G41");
        EXPECT_DOUBLE_EQ(c.outside, g_radius_offset);
        exec("G40");
        exec("G19 G7.1 C50.");
        ASSERT_EQ(1, g_cyl_on);
        exec("G42");
        EXPECT_DOUBLE_EQ(-c.in_cylinder, g_radius_offset);
        g_rad_offsets[1] = g_rad_offsets[3] = 0.0f;
        g_cur_tool_no = 0;
    }
}

}  // namespace

namespace {

TEST(NcBlock, ArborTopBasePointAddsTheToolHolderOffsetToTheLengthOffset)
{
    struct Case { int base_point; const char* block; double offset; };
    const Case cases[] = {
        {5, "G43 H1", 107.0}, {5, "G44 H1", -93.0}, {0, "G43 H1", 100.0}, {0, "G44 H1", -100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " base " + std::to_string(c.base_point));
        start();
        g_len_offsets[1] = 100.0f;
        g_tool_base_point = c.base_point;
        g_machine_def.tool_holder_offset = 7.0;
        exec(c.block);
        EXPECT_DOUBLE_EQ(c.offset, g_len_offset);
        g_tool_base_point = 0;
        g_machine_def.tool_holder_offset = 0.0;
        g_len_offsets[1] = 0.0f;
    }
}

}  // namespace

namespace {

// An M92 line adds the configured shift to its machine positions, only while the switch is
// on; an M91 line never does.
TEST(NcBlock, MachineLinesOfM92TakeTheConfiguredShift)
{
    struct Case { const char* block; int shift_on; double x, y, z; };
    const Case cases[] = {
        {"L X10. Y20. Z30. M92", 1, 11.0 - 100.0, 22.0, 33.0},
        {"L X10. Y20. Z30. M92", 0, 10.0 - 100.0, 20.0, 30.0},
        {"L X10. Y20. Z30. M91", 1, 10.0 - 100.0, 20.0, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " shift " + std::to_string(c.shift_on));
        start([] {
            nc_test_config("PRODUCT", "HEIDENHAIN");
            nc_test_config("WORK1", "100,0,0,0,0");
        });
        g_m92_shift_on = c.shift_on;
        g_m92_shift[0] = 1.0;
        g_m92_shift[1] = 2.0;
        g_m92_shift[2] = 3.0;
        exec(c.block);
        EXPECT_DOUBLE_EQ(c.x, g_nc_target[0]);
        EXPECT_DOUBLE_EQ(c.y, g_nc_target[1]);
        EXPECT_DOUBLE_EQ(c.z, g_nc_target[2]);
        g_m92_shift_on = 0;
        for (double& s : g_m92_shift)
            s = 0.0;
    }
}

// The extra linear axis keeps its own value: absolute, incremental, and G92 that sets it
// even in incremental mode; the other axes do not move.
TEST(NcBlock, ExtraLinearAxisWords)
{
    start();
    g_extra_axis_letter = 'U';
    exec("G1 U5. F100");
    EXPECT_DOUBLE_EQ(5.0, g_extra_axis_value);
    EXPECT_EQ(0, g_nc_moved);
    exec("G91 U2.");
    EXPECT_DOUBLE_EQ(7.0, g_extra_axis_value);
    exec("G92 U1.");
    EXPECT_DOUBLE_EQ(1.0, g_extra_axis_value);
    exec("U");
    EXPECT_DOUBLE_EQ(1.0, g_extra_axis_value);
    g_extra_axis_letter = 0;
    start();
    EXPECT_DOUBLE_EQ(0.0, g_extra_axis_value);
}

// In cylindrical mode the X word is the radial position: it goes to the plane's normal axis
// (Y in G18, X in G19, where the unrolled angle takes Y), halved in diameter mode; Z stays Z.
TEST(NcBlock, CylindricalModeSendsXToTheNormalAxis)
{
    start([] { g_rot_type = 2; });
    exec("G18 G7.1 C10.");
    ASSERT_EQ(1, g_cyl_on);
    exec("G1 X30. Z5. C90. F100");
    EXPECT_DOUBLE_EQ(30.0, g_nc_target[1]);
    EXPECT_DOUBLE_EQ(90.0 * 10.0 * M_PI / 180.0, g_nc_target[0]);
    EXPECT_DOUBLE_EQ(5.0, g_nc_target[2]);
    EXPECT_EQ(1, g_axis_moved[0]);
    exec("G91 X2.");
    EXPECT_DOUBLE_EQ(32.0, g_nc_target[1]);
    exec("G90");
    g_diameter_mode = 1;
    exec("X40.");
    EXPECT_DOUBLE_EQ(20.0, g_nc_target[1]);
    g_diameter_mode = 0;

    start([] { g_rot_type = 2; });
    exec("G19 G7.1 C10.");
    exec("G1 X30. F100");
    EXPECT_DOUBLE_EQ(30.0, g_nc_target[0]);
}

// "D-CODE VALUE AUTO" gives the D entry half the diameter of the tool in the spindle;
// "H-CODE VALUE AUTO" gives the H entry of that tool its length geometry, and leaves an
// entry of another number alone.
TEST(NcBlock, AutomaticOffsetGeometryFromTheToolInTheSpindle)
{
    struct Case { int d_auto, h_auto; const char* block; float d7, h3, h5; double len; };
    const Case cases[] = {
        {1, 0, "D7", 10.0f, 1.0f, 50.0f, 0.0},
        {0, 0, "D7", 2.0f, 1.0f, 50.0f, 0.0},
        {0, 1, "G43 H3", 2.0f, 80.0f, 50.0f, 80.0},
        {0, 0, "G43 H3", 2.0f, 1.0f, 50.0f, 1.0},
        {0, 1, "G43 H5", 2.0f, 1.0f, 50.0f, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " auto " + std::to_string(c.d_auto) + std::to_string(c.h_auto));
        start();
        g_rad_offsets[7] = 2.0f;
        g_len_offsets[3] = 1.0f;
        g_len_offsets[5] = 50.0f;
        g_cur_tool_no = 3;
        g_cur_tool.defined = 1;
        g_cur_tool.diameter = 20.0f;
        g_cur_tool_length.value[0] = 80;
        g_tool_base_point = BASE_LENGTH_TOP;
        g_d_code_auto = c.d_auto;
        g_h_code_auto = c.h_auto;
        exec(c.block);
        EXPECT_EQ(c.d7, g_rad_offsets[7]);
        EXPECT_EQ(c.h3, g_len_offsets[3]);
        EXPECT_EQ(c.h5, g_len_offsets[5]);
        EXPECT_DOUBLE_EQ(c.len, g_len_offset);
        g_d_code_auto = g_h_code_auto = 0;
        g_tool_base_point = 0;
        g_cur_tool = ToolDef{};
        g_cur_tool_length.value[0] = 0;
        g_cur_tool_no = 0;
        g_rad_offsets[7] = g_len_offsets[3] = g_len_offsets[5] = 0.0f;
    }
}

}  // namespace

namespace {

// OSP G56 HA takes the entry of the tool in the spindle, with the tool holder offset when the
// tool base point is ARBOR-TOP, as a numbered H does.
TEST(NcBlock, OspHaTakesTheToolHolderOffsetAtTheArborTop)
{
    for (int base_point : {5, 0}) {
        SCOPED_TRACE(base_point);
        start([] { nc_test_config("PRODUCT", "OSP"); });
        g_len_offsets[1] = 100.0f;
        g_cur_tool_no = 1;
        g_tool_base_point = base_point;
        g_machine_def.tool_holder_offset = 7.0;
        exec("G56 HA");
        EXPECT_EQ(1, g_h_code);
        EXPECT_DOUBLE_EQ(base_point == 5 ? 107.0 : 100.0, g_len_offset);
        g_tool_base_point = 0;
        g_machine_def.tool_holder_offset = 0.0;
        g_len_offsets[1] = 0.0f;
        g_cur_tool_no = 0;
    }
}

}  // namespace

namespace {

// The incremental letter of rotary 2 in cylindrical mode is an angle unrolled onto the
// cylinder, as the C word is: its circumferential coordinate goes on by value x radius x pi/180
// (turned the other way when rotary 2 is reversed).
TEST(NcBlock, IncrementalRotaryTwoInCylindricalMode)
{
    for (int reversed : {0, 1}) {
        SCOPED_TRACE(reversed);
        start([] {
            g_rot_type = 2;
            nc_test_config("INC", "....H...");
        });
        g_rot_reverse[1] = reversed;
        exec("G19 G7.1 C10.");
        exec("G1 C90. F100");
        const double per_degree = 10.0 * M_PI / 180.0;
        ASSERT_DOUBLE_EQ(90.0 * per_degree, g_nc_target[1]);
        exec("H-30.");
        EXPECT_DOUBLE_EQ((reversed ? 120.0 : 60.0) * per_degree, g_nc_target[1]);
        EXPECT_EQ(1, g_axis_moved[4]);
        EXPECT_DOUBLE_EQ(0.0, g_nc_target[4]);
    }
    g_rot_reverse[1] = 0;
}

// In diameter mode the X of a G68 centre is a diameter, as every X of the program.
TEST(NcBlock, RotationCentreInDiameterMode)
{
    for (int diameter : {0, 1}) {
        SCOPED_TRACE(diameter);
        start();
        g_diameter_mode = diameter;
        exec("G68 X20. Y10. R90.");
        EXPECT_DOUBLE_EQ(diameter ? 10.0 : 20.0, g_rot_levels[0].centre[0]);
        EXPECT_DOUBLE_EQ(10.0, g_rot_levels[0].centre[1]);
    }
    g_diameter_mode = 0;
}

// OSP G137: the C word is the angle of the polar frame, no Y; the reset forgets it.
TEST(NcBlock, OspPolarCWordIsThePolarAngle)
{
    start([] {
        nc_test_config("PRODUCT", "OSP");
        g_rot_type = 2;
    });
    exec("G137");
    exec("G1 X10. Y5. C30. F100");
    EXPECT_DOUBLE_EQ(30.0, g_polar_angle_offset);
    EXPECT_DOUBLE_EQ(5.0, g_nc_target[1]);
    exec("C-15.");
    EXPECT_DOUBLE_EQ(-15.0, g_polar_angle_offset);
    EXPECT_DOUBLE_EQ(5.0, g_nc_target[1]);
    nc_reset();
    EXPECT_DOUBLE_EQ(0.0, g_polar_angle_offset);
    // Fanuc-style polar interpolation takes C as Y.
    start([] { g_rot_type = 2; });
    exec("G12.1");
    exec("G1 X10. C30. F100");
    EXPECT_DOUBLE_EQ(30.0, g_nc_target[1]);
    EXPECT_DOUBLE_EQ(0.0, g_polar_angle_offset);
}

// Switching tool-axis-vector control on starts the count of rotary solutions afresh, so the
// long-move warning does not compare with a solution of the control before it.
TEST(NcBlock, ToolAxisVectorControlStartsTheSolutionCountAfresh)
{
    struct Case { const char* block; int count; };
    const Case cases[] = {{"G43.5 H1", 0}, {"G43.4 H1", 2}, {"G43 H1", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        start([] { g_rot_type = 1; });
        g_rot_solution_count = 2;
        exec(c.block);
        EXPECT_EQ(c.count, g_rot_solution_count);
    }
    g_rot_solution_count = 0;
}

int s_status_calls = 0, s_menu_calls = 0, s_panel_calls = 0;

// The window's status bar, menu checks and panel follow the modes a block changes: during a
// run each view it touches is refreshed once at the block's end; a work-offset change also
// redraws the panel outside a run.
TEST(NcBlock, ModeChangesRefreshTheWindowsViews)
{
    const auto status = g_nc_status_refresh;
    const auto menu = g_nc_menu_refresh;
    const auto panel = g_nc_panel_refresh;
    g_nc_status_refresh = [] { s_status_calls++; };
    g_nc_menu_refresh = [] { s_menu_calls++; };
    g_nc_panel_refresh = [] { s_panel_calls++; };
    struct Case {
        const char* what;
        void (*setup)();
        const char* before;
        const char* block;
        int run_mode;
        int status, menu, panel;
    };
    auto fanuc = [] { g_rot_type = 2; };
    auto osp = [] {
        nc_test_config("PRODUCT", "OSP");
        g_rot_type = 2;
    };
    auto heidenhain = [] {
        nc_test_config("PRODUCT", "HEIDENHAIN");
        g_rot_type = 2;
    };
    auto siemens = [] {
        nc_test_config("PRODUCT", "SIEMENS");
        g_rot_type = 2;
    };
    const Case cases[] = {
        {"polar on", fanuc, "", "G12.1", 1, 1, 0, 0},
        {"polar off", fanuc, "G12.1", "G13.1", 1, 1, 0, 0},
        {"cylinder on with its radius", fanuc, "", "G7.1 C10.", 1, 1, 0, 0},
        {"tool-centre point", fanuc, "", "G43.4 H1", 1, 1, 0, 0},
        {"tool-axis vector", fanuc, "", "G43.5 H1", 1, 1, 0, 0},
        {"length and tool-centre cancel", fanuc, "G43.4 H1", "G49", 1, 1, 1, 0},
        {"work offset", fanuc, "", "G55", 1, 1, 0, 1},
        {"extended work offset", fanuc, "", "G54.1 P2", 1, 1, 0, 1},
        {"work offset outside a run", fanuc, "", "G55", 0, 0, 0, 1},
        {"rotation", fanuc, "", "G68 X0 Y0 R90.", 1, 1, 0, 0},
        {"rotation cancel", fanuc, "G68 X0 Y0 R90.", "G69", 1, 1, 0, 0},
        {"tilted plane of the rotaries", fanuc, "", "G254", 1, 1, 0, 1},
        {"tilted plane off", fanuc, "G254", "G255", 1, 1, 0, 1},
        {"polar on outside a run", fanuc, "", "G12.1", 0, 0, 0, 0},
        {"a move", fanuc, "", "G1 X10. F100", 1, 0, 0, 0},
        {"a length offset", fanuc, "", "G43 H1", 1, 0, 0, 0},
        {"OSP polar", osp, "", "G137", 1, 1, 0, 0},
        {"OSP cylinder", osp, "", "G119", 1, 1, 0, 0},
        {"OSP polar and cylinder end", osp, "G137", "G136", 1, 1, 0, 0},
        {"OSP cylinder end by M109", osp, "G119", "M109", 1, 1, 0, 0},
        {"OSP tool-centre point", osp, "", "G169 H1", 1, 1, 0, 0},
        {"OSP tool-centre cancel", osp, "G169 H1", "G170", 1, 1, 1, 0},
        {"OSP work offset by H", osp, "", "G15 H2", 1, 1, 0, 1},
        {"Heidenhain tool-centre point", heidenhain, "", "M128", 1, 1, 0, 0},
        {"Heidenhain tool-centre end", heidenhain, "M128", "M129", 1, 1, 1, 0},
        {"Siemens TRAORI", siemens, "", "TRAORI", 1, 1, 0, 0},
        {"Siemens TRAFOOF", siemens, "TRAORI", "TRAFOOF", 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.setup);
        if (*c.before)
            exec(c.before);
        s_status_calls = s_menu_calls = s_panel_calls = 0;
        g_run_mode = c.run_mode;
        exec(c.block);
        g_run_mode = 0;
        EXPECT_EQ(c.status, s_status_calls);
        EXPECT_EQ(c.menu, s_menu_calls);
        EXPECT_EQ(c.panel, s_panel_calls);
    }
    g_nc_status_refresh = status;
    g_nc_menu_refresh = menu;
    g_nc_panel_refresh = panel;
}

}  // namespace

// A program for a machine with rotary axes, run on one without: the rotary words cannot move
// anything, and each letter is named once per run (the run log, and stderr in a quiet batch),
// so that a five-axis program does not read as verified on the wrong machine.
TEST(NcBlock, RotaryWordsOnAMachineWithoutRotaryAxesAreNamedOncePerRunAndLetter)
{
    const struct {
        const char* what;
        char letters[2];  // the controller's rotary letters
    } machines[] = {{"letters of the controller", {'A', 'C'}}, {"no letters", {' ', ' '}}};
    const std::string program = g_nc_path;
    for (const auto& m : machines) {
        SCOPED_TRACE(m.what);
        start([] { nc_test_config("INC", "...UV..."); });
        g_rot_letters[0] = m.letters[0];
        g_rot_letters[1] = m.letters[1];
        const int quiet = g_batch_quiet, english = g_english_ui;
        g_batch_quiet = 1;
        g_english_ui = 1;
        // Each machine runs a program of its own: stderr names a finding once per program.
        std::snprintf(g_nc_path, sizeof g_nc_path, "%s.nc", m.what);
        testing::internal::CaptureStderr();
        exec("G1 X20. A90. C45. F100");
        const double x = g_nc_target[0];
        exec("G1 X30. A-10. C0 U5.");
        exec("G1 X10. ,C2.");
        const std::string err = testing::internal::GetCapturedStderr();
        g_batch_quiet = quiet;
        EXPECT_DOUBLE_EQ(20.0, x);
        EXPECT_DOUBLE_EQ(10.0, g_nc_target[0]);
        EXPECT_EQ(0, g_nc_end);
        EXPECT_EQ("NC data: line 0: A90.: the machine has no rotary axis A; its A words are ignored\n"
                  "NC data: line 0: C45.: the machine has no rotary axis C; its C words are ignored\n"
                  "NC data: line 0: U5.: the machine has no rotary axis for U; its U words are ignored\n",
                  err);
        EXPECT_EQ(3, g_nc_warning_count);
        // The next run names them again.
        nc_reset();
        testing::internal::CaptureStderr();
        exec("G1 C45.");
        EXPECT_EQ("", testing::internal::GetCapturedStderr());
        EXPECT_EQ(1, g_nc_warning_count);
        EXPECT_NE(nullptr, std::strstr(g_nc_last_warning, "no rotary axis C")) << g_nc_last_warning;
        g_english_ui = english;
    }
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", program.c_str());
}
