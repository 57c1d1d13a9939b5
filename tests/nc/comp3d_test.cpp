// Three-dimensional compensation word by word: the tilt words (A, QR/QL/QB/QF), the
// incremental I/J/K letters and their sum, the end of the tilt at G40, the normal taken at
// the end of a block, and the tool axis copied into I J K (Siemens).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/nc_modal.h"
#include "kin/kin_chain.h"
#include "kin/kin_interp.h"
#include "nc/nc_block.h"
#include "nc/nc_comp3d.h"
#include "nc/nc_dialect.h"
#include "nc/nc_state.h"
#include "nc_harness.h"

namespace {

constexpr double k_deg = M_PI / 180.0;

// Fanuc-style, decimal points as written, a head machine, incremental letters U (I), V (J)
// and W (K), tool-centre control by vector, compensation on.
void comp_start(bool comp = true)
{
    nc_test_defaults();
    nc_test_config("DECIMAL", "NORMAL");
    nc_test_config("INC", ".....UVW");
    g_rot_type = 1;
    g_tcp_mode_initial = 2;
    g_3d_comp_on = comp ? 1 : 0;
    nc_reset();
}

void finish()
{
    g_3d_comp_on = g_ijk_tool_axis = 0;
    g_tcp_mode_initial = 0;
    g_axis_reverse[0] = 0;
    g_is_siemens = 0;
}

// One block as the step driver hands it over: the moved flags are the block's own.
void comp_exec(const char* block)
{
    for (int& m : g_axis_moved)
        m = 0;
    std::string b = std::string(block) + "\n";
    std::strcpy(g_block_text, b.c_str());
    nc_exec_block(g_block_text);
}

TEST(NcComp3d, TiltWordsGiveAngleAndSide)
{
    struct Case { const char* block; int tcp_mode; double angle_deg; int side; double cycle_q; };
    const Case cases[] = {
        {"G1 X1. A10.", 2, 10.0, 1, 0.0},
        {"G1 X1. QR3.", 2, 3.0, 1, 0.0},
        {"G1 X1. QL3.", 2, 3.0, -1, 0.0},
        {"G1 X1. QB3.", 2, 3.0, 2, 0.0},
        {"G1 X1. QF3.", 2, 3.0, 0, 0.0},
        {"G1 X1. Q3.", 2, 3.0, 0, 0.0},
        // A peck depth stays the cycle's; a Q with a side letter still tilts.
        {"G83 X0 Y0 Z-10. R2. Q3. F100.", 2, 0.0, 0, 3.0},
        {"G83 X0 Y0 Z-10. R2. Q3. QL4. F100.", 2, 4.0, -1, 3.0},
        // Outside control by vector Q is the cycle value.
        {"G1 X1. Q3.", 1, 0.0, 0, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        comp_start();
        g_tcp_mode = c.tcp_mode;
        comp_exec(c.block);
        EXPECT_NEAR(c.angle_deg * k_deg, g_tilt_angle_end, 1e-15);
        EXPECT_EQ(c.side, g_tilt_side);
        EXPECT_EQ(c.cycle_q, g_cycle_q);
        finish();
    }
}

TEST(NcComp3d, TiltHoldsFromBlockToBlockAndG40EndsIt)
{
    struct Case {
        const char* side_code;
        int side_after;
    };
    // The side after G40: lean along the path after a left compensation, else none.
    const Case cases[] = {{"G41 D1", 2}, {"G42 D1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side_code);
        comp_start();
        comp_exec(c.side_code);
        comp_exec("G1 X1. A10. F100.");
        EXPECT_EQ(0.0, g_tilt_angle_start);
        comp_exec("G1 X2.");
        EXPECT_DOUBLE_EQ(10.0 * k_deg, g_tilt_angle_start);
        EXPECT_DOUBLE_EQ(10.0 * k_deg, g_tilt_angle_end);
        comp_exec("G40 X3.");
        EXPECT_DOUBLE_EQ(10.0 * k_deg, g_tilt_angle_start);
        EXPECT_EQ(0.0, g_tilt_angle_end);
        EXPECT_EQ(c.side_after, g_tilt_side);
        EXPECT_EQ(0, g_3d_vec_state);
        finish();
    }
    // Without compensation G40 leaves the tilt alone.
    comp_start(false);
    g_tcp_mode = 2;
    comp_exec("G1 X1. QR10. F100.");
    comp_exec("G40 X2.");
    EXPECT_DOUBLE_EQ(10.0 * k_deg, g_tilt_angle_end);
    finish();
}

TEST(NcComp3d, IncrementalLettersAddToTheSumOfTheWordsBefore)
{
    comp_start();
    comp_exec("G1 X1. I1. U2. K4. F100.");
    EXPECT_EQ(3.0, g_ijk[0]);   // I1 starts the sum, U2 adds
    EXPECT_EQ(4.0, g_ijk[2]);
    EXPECT_EQ(1, g_3d_vec_state);
    comp_exec("G1 X2. U-1. W1.");
    EXPECT_EQ(2.0, g_ijk[0]);
    EXPECT_EQ(0.0, g_ijk[1]);
    EXPECT_EQ(5.0, g_ijk[2]);   // K feeds the sum under compensation
    // A cancelling block empties the sum.
    g_comp_state = 2;
    comp_exec("G1 X3. U5.");
    EXPECT_EQ(0.0, g_ijk[0]);
    EXPECT_EQ(0.0, g_3d_inc_sum[0]);
    g_comp_state = 0;
    finish();

    // Negated with the axis, consistently: the sum holds what I holds.
    comp_start();
    g_axis_reverse[0] = 1;
    comp_exec("G1 X1. U2. F100.");
    EXPECT_EQ(-2.0, g_ijk[0]);
    comp_exec("G1 X2. U1.");
    EXPECT_EQ(-3.0, g_ijk[0]);
    finish();

    // Without compensation K does not feed the sum; I does, its letter being configured.
    comp_start(false);
    comp_exec("G1 X1. I1. K4. F100.");
    comp_exec("G1 X2. U1. W1.");
    EXPECT_EQ(2.0, g_ijk[0]);
    EXPECT_EQ(1.0, g_ijk[2]);
    EXPECT_EQ(0, g_3d_vec_state);
    finish();
}

TEST(NcComp3d, ABlockWithoutAxisWordsTakesTheWholeSumAsIJK)
{
    comp_start();
    comp_exec("G1 X1. I0.6 K0.8 A5. F100.");
    comp_exec("U0.1");
    EXPECT_NEAR(0.7, g_ijk[0], 1e-15);
    EXPECT_EQ(0.0, g_ijk[1]);
    EXPECT_EQ(0.8, g_ijk[2]);
    // No move: the normals stay those of the move before.
    EXPECT_EQ(0.6, g_3d_normal[0]);
    EXPECT_EQ(0.8, g_3d_normal[2]);
    finish();
}

TEST(NcComp3d, ArcCentreOfACompensatedArcIsOnlyTheBlocksOwn)
{
    comp_start();
    comp_exec("G1 X0 Y0 A5. F100.");
    comp_exec("G2 X10. Y10. I10. J0");
    EXPECT_EQ(10.0, g_arc_centre[0]);
    EXPECT_EQ(0.0, g_arc_centre[1]);
    // The next arc writes J alone: its I is 0, not the 10 of the arc before.
    comp_exec("G2 X20. Y0 J-10.");
    EXPECT_EQ(10.0, g_arc_centre[0]);
    EXPECT_EQ(0.0, g_arc_centre[1]);
    EXPECT_NEAR(M_PI / 2.0, g_arc_angle, 1e-12);  // from 90 to 0 degrees clockwise
    EXPECT_EQ(0.0, g_ijk[0]);   // I J of an arc are no normal
    finish();
}

TEST(NcComp3d, SiemensCopiesTheToolAxisIntoIJK)
{
    for (int copy : {0, 1}) {
        SCOPED_TRACE(copy);
        comp_start(false);
        g_is_siemens = 1;
        g_ijk_tool_axis = copy;
        g_tcp_saved_axis[0] = 0.0;
        g_tcp_saved_axis[1] = 1.0;
        g_tcp_saved_axis[2] = 0.0;
        g_tool_axis[0] = g_tool_axis[1] = 0.0;
        g_tool_axis[2] = 1.0;
        // No vector yet: the saved axis, and no rotary solution.
        comp_exec("G1 X10. F100.");
        EXPECT_EQ(copy ? 1.0 : 0.0, g_ijk[1]);
        EXPECT_EQ(copy ? 1.0 : 0.0, g_sie_tool_vec[1]);
        EXPECT_EQ(1.0, g_tool_axis[2]);
        comp_exec("G1 X20. A3=1 B3=0 C3=0");
        EXPECT_EQ(copy ? 1.0 : 0.0, g_ijk[0]);
        EXPECT_EQ(0.0, g_ijk[1]);
        EXPECT_EQ(1.0, g_tool_axis[0]);
        finish();
    }
}

TEST(NcComp3d, G43Point5SavesTheToolAxis)
{
    comp_start(false);
    g_tool_axis[0] = 0.6;
    g_tool_axis[1] = 0.0;
    g_tool_axis[2] = 0.8;
    comp_exec("G43.5 H0");
    EXPECT_EQ(0.6, g_tcp_saved_axis[0]);
    EXPECT_EQ(0.8, g_tcp_saved_axis[2]);
    g_tool_axis[0] = 0.0;
    g_tool_axis[2] = 1.0;
    // A reset forgets it.
    nc_reset();
    EXPECT_EQ(0.0, g_tcp_saved_axis[0]);
    finish();
}

}  // namespace
