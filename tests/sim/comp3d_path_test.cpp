// Moves under three-dimensional compensation in the preparation shared by the run and the
// path display: a change of the surface normal makes a move count even when it is shorter
// than the minimum move length or moves no axis.
#include "path_fixture.h"

#include <cmath>

#include "defs/nc_modal.h"
#include "kin/kin_interp.h"
#include "nc/nc_comp3d.h"
#include "nc/nc_state.h"
#include "sim/sim_move.h"

namespace {

class Comp3dPathTest : public PathRunTest {
protected:
    void TearDown() override
    {
        g_3d_comp_on = 0;
        for (double& d : g_3d_normal_delta)
            d = 0.0;
        g_tilt_angle_start = g_tilt_angle_end = 0.0;
        g_tilt_side = 0;
        g_tcp_mode = 0;
        PathRunTest::TearDown();
    }
    const PathPrim* strip_of(int line) const
    {
        for (const PathPrim* p : strips())
            if (p->line_no == line)
                return p;
        return nullptr;
    }
};

}  // namespace

TEST_F(Comp3dPathTest, ShortMoveIsDrawnOnlyWhereTheNormalChanges)
{
    SimDefs d;
    d.ctl += "TOOL CENTER CONTROL = TYPE2\n";
    load(d);
    g_3d_comp_on = 1;
    // 0.0002 mm is below the minimum move length 0.0005: line 2 turns the normal from none to
    // (0,0,1) and is drawn from (0,0,0) to (0.0002,0,0); line 3 keeps the normal and is not.
    ASSERT_EQ(draw("G0 X0 Y0 Z0\n"
                   "G1 X0.0002 I0 J0 K1. A5. F100.\n"
                   "G1 X0.0004 I0 J0 K1.\n"
                   "M30\n"),
              PATH_RUN_END_OF_DATA);
    const PathPrim* s = strip_of(2);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->count, 2u);
    expect_vertex(vertex(*s, 0), 0.0, 0.0, 0.0, "start");
    expect_vertex(vertex(*s, 1), 0.0002, 0.0, 0.0, "end");
    EXPECT_EQ(strip_of(3), nullptr);
}

TEST_F(Comp3dPathTest, MoveWithoutAxisChangeCountsWhenTheNormalChanges)
{
    SimDefs d;
    load(d);
    for (int i = 0; i < 5; i++)
        g_prog_pos[i] = g_nc_cmd_pos[i] = 1.0;
    g_motion_mode = 1;
    double start[5], end[5], delta[5];
    bool mach_move = true;
    EXPECT_FALSE(sim_move_route(start, end, delta, &mach_move));
    EXPECT_FALSE(sim_move_stepped(0.0, false));
    g_3d_normal_delta[2] = -0.2;
    EXPECT_TRUE(sim_move_route(start, end, delta, &mach_move));
    EXPECT_FALSE(mach_move);
    EXPECT_TRUE(sim_move_stepped(0.0, false));
    // The length stays 0: one step at the place the tool stands.
    const double r[2] = {1.0, 1.0};
    EXPECT_EQ(0.0, sim_move_length(delta, false, r, r));
}

TEST_F(Comp3dPathTest, TiltLeansTheToolStepByStepToTheSideOfThePath)
{
    // Head C (outer) and B about Y; a line along +X with the axis (0,0,1) and a tilt growing
    // from 0 to 10 degrees to the right (side R, -Y for a move along +X) in 4 steps: step 2
    // leans the axis by 5 degrees, (0, -sin 5, cos 5); the end is the programmed pose.
    SimDefs d;
    d.ctl += "ROTARY1 CHAR = C\nROTARY2 CHAR = B\n";
    d.mtl += "ROTARY TYPE = HEAD\nROTARY AXIS1 = C\nROTARY AXIS2 = B\nHEAD POSITION = 0,0,150\n"
             "HEAD OFFSET = 0,0,50\n";
    load(d);
    g_tcp_mode = 2;
    g_tilt_angle_start = 0.0;
    g_tilt_angle_end = 10.0 * M_PI / 180.0;
    g_tilt_side = 1;
    const double start[5] = {0, 0, 0, 0, 0}, end[5] = {10, 0, 0, 0, 0}, delta[5] = {10, 0, 0, 0, 0};
    const double mach_start[5] = {0, 0, 200, 0, 0};
    const double axis_end[3] = {0.0, 0.0, 1.0};
    ASSERT_TRUE(sim_tool_axis_move(start, end, mach_start, axis_end, 4));
    const double s5 = std::sin(5.0 * M_PI / 180.0), c5 = std::cos(5.0 * M_PI / 180.0);
    double out[5], mach[5], tip[3], axis[3];
    sim_step_position(start, end, delta, 2, 4, out);
    EXPECT_NEAR(out[0], 5.0, 1e-12);
    EXPECT_NEAR(std::fabs(out[4]), 5.0, 1e-9);
    kin_path_point2(out, mach, tip, axis);
    EXPECT_NEAR(axis[0], 0.0, 1e-9);
    EXPECT_NEAR(axis[1], -s5, 1e-9);
    EXPECT_NEAR(axis[2], c5, 1e-9);
    sim_step_position(start, end, delta, 4, 4, out);
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(end[k], out[k]) << k;
}
