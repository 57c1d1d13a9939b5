// The moves that do not step, as the run and the path display prepare them: switching
// tool-centre-point control on and off, the end state it can leave, the end of tilted planes,
// polar and cylindrical interpolation switched on and off, G53.1 and G53.6. Each switch leaves
// the tool where it stands; a simultaneous five-axis move under tool-centre-point control keeps
// the tool tip on its programmed line.
#include "path_fixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "kin/kin_chain.h"
#include "nc/nc_fetch.h"
#include "nc/nc_reader.h"
#include "nc/nc_state.h"
#include "nc/nc_step.h"
#include "sim/sim_move.h"
#include "sim/sim_prep.h"
#include "sim/sim_tool.h"

namespace {

// r1: the letter of the rotary axis other than C. h: the length offset that puts the programmed point on the tool tip under tool-centre
// control: the tool length (H1) where the head carries the tool, the arbor shift (0, H2) on a
// table machine.
struct Machine {
    const char* name;
    const char* ctl;
    const char* mtl;
    char r1;
    int h;
};

const Machine k_machines[] = {
    {"HEAD", "ROTARY1 CHAR = C\nROTARY2 CHAR = B\n",
     "ROTARY TYPE = HEAD\nROTARY AXIS1 = C\nROTARY AXIS2 = B\nHEAD POSITION = 0,0,150\nHEAD OFFSET = 0,0,50\n", 'B', 1},
    {"TABLE", "ROTARY1 CHAR = A\nROTARY2 CHAR = C\n",
     "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\nTABLE POSITION = 5,-5,-20\n", 'A', 2},
    {"MIX", "ROTARY1 CHAR = B\nROTARY2 CHAR = C\n",
     "ROTARY TYPE = MIX\nROTARY AXIS1 = B\nROTARY AXIS2 = C\nHEAD POSITION = 0,0,150\nTABLE POSITION = 5,-5,0\n", 'B', 1},
};

class MovePrepTest : public PathRunTest {
protected:
    void load_machine(const Machine& m)
    {
        SimDefs d;
        d.ctl += m.ctl;
        d.mtl += m.mtl;
        load(d);
        g_len_offsets[1] = 100.0f;  // the tool's own length
        g_len_offsets[2] = 0.0f;
    }
    // The strip of the block on the given line.
    const PathPrim* strip_of(int line) const
    {
        for (const PathPrim* p : strips())
            if (p->line_no == line)
                return p;
        return nullptr;
    }
    V3 first(int line) const { return vertex(*strip_of(line), 0); }
    V3 last(int line) const
    {
        const PathPrim* p = strip_of(line);
        return vertex(*p, p->count - 1);
    }
};

double dist(V3 a, V3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

void expect_same(V3 a, V3 b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// Distance of p from the line through a and b.
double off_line(V3 p, V3 a, V3 b)
{
    double u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    double w[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
    double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / dist(a, b);
}

}  // namespace

TEST_F(MovePrepTest, ToolCentreControlOnAndOffLeavesTheTipAndKeepsItOnTheProgrammedLine)
{
    for (const Machine& m : k_machines) {
        SCOPED_TRACE(m.name);
        SetUp();
        load_machine(m);
        char program[512];
        std::snprintf(program, sizeof program,
                      "T1 M6\n"
                      "G0 X10. Y20. Z30. %c30. C45.\n"
                      "G43.4 H%d\n"
                      "G1 X15. F100.\n"
                      "G1 X20. %c40. C60.\n"
                      "G49\n"
                      "G1 X25.\n"
                      "M30\n",
                      m.r1, m.h, m.r1);
        ASSERT_EQ(draw(program), PATH_RUN_END_OF_DATA);
        ASSERT_NE(strip_of(2), nullptr);
        ASSERT_NE(strip_of(4), nullptr);
        ASSERT_NE(strip_of(5), nullptr);
        ASSERT_NE(strip_of(7), nullptr);
        EXPECT_EQ(strip_of(3), nullptr) << "the switch itself moves nothing";
        EXPECT_EQ(strip_of(6), nullptr) << "the switch itself moves nothing";
        expect_same(first(4), last(2), "switched on where the tool stood");
        // Under tool-centre control the program gives the tool tip.
        if (m.name[0] == 'H') {
            EXPECT_NEAR(last(4).x, 15.0, 1e-9);
        }
        // X 15 -> 20 while both rotary axes turn: the tip runs 5 mm on a straight line.
        const PathPrim* s = strip_of(5);
        ASSERT_GT(s->count, 2u);
        EXPECT_NEAR(dist(first(5), last(5)), 5.0, 1e-9);
        for (uint32_t i = 0; i < s->count; i++)
            EXPECT_LT(off_line(vertex(*s, i), first(5), last(5)), 1e-9) << i;
        expect_same(first(7), last(5), "switched off where the tool stood");
    }
}

TEST_F(MovePrepTest, LengthCancelWithTheEndStateOptionLeavesTheToolWhereItStands)
{
    // Without the option G49 drops the tool by its length offset; with it the block is taken
    // back from the machine and moves nothing, and the next block goes on from there.
    for (int cancel : {0, 1}) {
        SCOPED_TRACE(cancel);
        SetUp();
        load_machine(k_machines[0]);
        g_tcp_cancel_code = cancel;
        const int end = draw("T1 M6\nG0 X10. Y20. Z30. B30. C45.\nG43 H1 Z30.\nG49\nG0 X20.\nM30\n");
        g_tcp_cancel_code = 0;
        ASSERT_EQ(end, PATH_RUN_END_OF_DATA);
        ASSERT_NE(strip_of(3), nullptr);
        ASSERT_NE(strip_of(5), nullptr);
        if (cancel) {
            EXPECT_EQ(strip_of(4), nullptr);
            expect_same(first(5), last(3), "no jump after the cancel");
            EXPECT_NEAR(last(5).x - first(5).x, 10.0, 1e-9);
            EXPECT_NEAR(last(5).z, first(5).z, 1e-9);
        } else {
            ASSERT_NE(strip_of(4), nullptr);
            EXPECT_NEAR(first(4).z - last(4).z, 100.0, 1e-9);
        }
    }
}

TEST_F(MovePrepTest, SwitchesOfPlanesAndInterpolationFormsMoveNothing)
{
    struct Case {
        const char* what;
        int machine;
        const char* program;
        int switches[2];   // lines that must draw nothing
        int joins[2][2];   // (after, before): the strip of `after` starts where `before` ended
    };
    const Case cases[] = {
        {"tilted plane and its end", 1,
         "T1 M6\nG0 X10. Y20. Z30.\nG68.2 X0 Y0 Z0 I90. J30. K0\nG53.1\nG1 X15. F100.\nG69\nG1 X20.\nM30\n",
         {3, 6}, {{4, 2}, {7, 5}}},
        {"polar interpolation", 1,
         "T1 M6\nG0 X50. Y0 Z10. C30.\nG12.1\nG1 X10. Y10. F100.\nG13.1\nG0 X60.\nM30\n",
         {3, 5}, {{4, 2}, {6, 4}}},
        {"cylindrical interpolation", 1,
         "T1 M6\nG0 X50. Y0 Z10. C30.\nG19 G7.1 C50.\nG1 Y20. F100.\nG7.1 C0\nG0 X60.\nM30\n",
         {3, 5}, {{4, 2}, {6, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        load_machine(k_machines[c.machine]);
        ASSERT_EQ(draw(c.program), PATH_RUN_END_OF_DATA);
        for (int line : c.switches)
            EXPECT_EQ(strip_of(line), nullptr) << line;
        for (const auto& j : c.joins) {
            ASSERT_NE(strip_of(j[0]), nullptr) << j[0];
            ASSERT_NE(strip_of(j[1]), nullptr) << j[1];
            expect_same(first(j[0]), last(j[1]), "no jump");
        }
    }
}

// The panel's axis cells follow the blocks that change what they show: tool-centre-point
// control switched on and off, the resync of G69 and polar interpolation switched on and off;
// the moves between them leave the cells to the ordinary position updates.
TEST_F(MovePrepTest, AxisCellsChangeAtTheSwitchesAndResyncs)
{
    load_machine(k_machines[1]);
    put("main.nc",
        "T1 M6\n"
        "G0 X10. Y20. Z30. A30. C45.\n"
        "G43.4 H2\n"
        "G1 X15. F100.\n"
        "G49\n"
        "G1 X25.\n"
        "G69\n"
        "G12.1\n"
        "G1 X10. Y10.\n"
        "G13.1\n"
        "M30\n");
    ASSERT_TRUE(nc_open_input(path("main.nc").c_str()));
    nc_reset();
    sim_prep_reset_run();
    kin_to_machine();
    std::vector<int> lines;
    while (g_nc_eof < 2 && g_nc_end == 0) {
        nc_step();
        if (!g_in_data || g_eor_block)
            continue;
        if (g_next_tool_no >= 0 && (g_block_t_seen || g_mcode == 6) && g_atc_move_legs == 0)
            sim_tool_change();
        sim_move_prepare();
        if (sim_prep_axis_cells_changed())
            lines.push_back(nc_current_line_no());
    }
    nc_input_close();
    EXPECT_EQ(g_nc_end, 0);
    EXPECT_EQ(lines, (std::vector<int>{3, 5, 7, 8, 10}));
}

TEST_F(MovePrepTest, ToolAxisVectorModeTurnsTheAxisAsAVectorStepByStep)
{
    // Head C (outer) and B about Y: the axis goes from (0, 0, 1) to (0.5, 0, 0.866) in 4 steps; step 1 has the
    // axis (0.125, 0, 0.9665) of the chord, so B = atan(0.125 / 0.9665), not a quarter of 30.
    load_machine(k_machines[0]);
    g_tcp_mode = 2;
    const double c30 = std::sqrt(3.0) / 2.0;
    const double start[5] = {0, 0, 0, 0, 0}, end[5] = {10, 0, 0, 0, 30}, delta[5] = {10, 0, 0, 0, 30};
    const double mach_start[5] = {0, 0, 200, 0, 0};
    const double axis_end[3] = {0.5, 0.0, c30};
    ASSERT_TRUE(sim_tool_axis_move(start, end, mach_start, axis_end, 4));
    double out[5];
    sim_step_position(start, end, delta, 1, 4, out);
    EXPECT_NEAR(out[0], 2.5, 1e-12);
    EXPECT_NEAR(out[4], std::atan2(0.125, 1.0 - 0.25 * (1.0 - c30)) * 180.0 / M_PI, 1e-9);
    EXPECT_NEAR(out[3], 0.0, 1e-9);
    sim_step_position(start, end, delta, 2, 4, out);
    EXPECT_NEAR(out[4], 15.0, 1e-9);  // the chord's middle halves the angle
    sim_step_position(start, end, delta, 4, 4, out);
    EXPECT_EQ(out[4], 30.0);
    // Without a turn of the axis, or outside mode 2, the rotary axes are interpolated.
    const double same[3] = {0.0, 0.0, 1.0};
    EXPECT_FALSE(sim_tool_axis_move(start, end, mach_start, same, 4));
    g_tcp_mode = 1;
    EXPECT_FALSE(sim_tool_axis_move(start, end, mach_start, axis_end, 4));
    sim_step_position(start, end, delta, 1, 4, out);
    EXPECT_NEAR(out[4], 7.5, 1e-12);
    g_tcp_mode = 0;
}

TEST_F(MovePrepTest, RotaryTargetsAreWrappedIntoTheStroke)
{
    // C has the stroke 0 ... 360: C-30 is the machine angle 330, and the next block counts on
    // from there (C+10 incremental: 340), without a stroke alarm.
    SimDefs d;
    d.ctl += k_machines[1].ctl;
    d.mtl += std::string(k_machines[1].mtl) + "STROKE RANGE(C) = 0, 360\n";
    load(d);
    RunOutcome r = run("G0 X10. C-30.\nG91 C10.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_NEAR(g_mach_pos[4], 340.0, 1e-9);
}

TEST_F(MovePrepTest, ArcUnderAThreeDimensionalRotationRunsInTheTurnedPlane)
{
    // G68 about X by 90 degrees turns the XY plane into the XZ plane: the quarter circle of
    // radius 10 about the origin runs from (10, 0, 0) over (7.07, 0, 7.07) to (0, 0, 10).
    load(SimDefs{});
    ASSERT_EQ(draw("G68 X0 Y0 Z0 I1. J0 K0 R90.\nG0 X10. Y0 Z0\nG3 X0 Y10. I-10. J0 F100.\nM30\n"),
              PATH_RUN_END_OF_DATA);
    const PathPrim* s = strip_of(3);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->count, 17u);
    const V3 a = first(3);
    for (uint32_t i = 0; i < s->count; i++) {
        V3 v = vertex(*s, i);
        EXPECT_NEAR(v.y, a.y, 1e-9) << i;
        EXPECT_NEAR(std::hypot(v.x - (a.x - 10.0), v.z - a.z), 10.0, 1e-9) << i;
    }
    const double h = 10.0 * std::sqrt(0.5);
    expect_vertex(vertex(*s, 8), a.x - 10.0 + h, a.y, a.z + h, "arc middle");
    expect_vertex(last(3), a.x - 10.0, a.y, a.z + 10.0, "arc end");
}

TEST_F(MovePrepTest, LatheTableSpinsTheWorkUnderEachStep)
{
    // Table A/C through the origin with a lathe table: a plunge at X20 cuts the whole ring of
    // radius 20 about the C axis, also at X-20.
    for (int lathe : {0, 1}) {
        SCOPED_TRACE(lathe);
        SetUp();
        SimDefs d;
        d.ctl += "ROTARY1 CHAR = C\nROTARY2 CHAR = A\n";
        d.mtl += "ROTARY TYPE = TABLE\nROTARY AXIS1 = C\nROTARY AXIS2 = A\n";
        if (lathe)
            d.mtl += "TABLE TYPE = LATHE\n";
        load(d);
        box(-50, -50, -50, 50, 50, 0);
        RunOutcome r = run("T1 M6\nG0 X20. Y0 Z5.\nG1 Z-2. F100.\nG0 Z50.\nM30\n");
        EXPECT_EQ(r.kind, RUN_END_FINISHED);
        EXPECT_EQ(top(70, 50), -2.0);                   // X20 Y0
        EXPECT_EQ(top(30, 50), lathe ? -2.0 : 0.0);     // X-20 Y0
        EXPECT_EQ(top(50, 70), lathe ? -2.0 : 0.0);     // X0 Y20
    }
}

// An OSP G469 P1 whose tilted-plane code is neither 313 nor 323 builds no frame: the block is
// reported, moves nothing and leaves the plane as it was (here off after G468), so the next
// move runs as in the same program without that block (a comment in its place).
TEST_F(MovePrepTest, AnUnknownOspTiltedPlaneCodeLeavesThePlaneAsItWas)
{
    const char* program =
        "T1 M6\n"
        "G0 X10. Y20. Z30.\n"
        "G469 P1 Q313 X1. Y2. Z3. I90. J30. K0\n"
        "G468\n"
        "%s\n"
        "G1 X15. F100.\n"
        "M30\n";
    V3 ends[2][2];
    std::string logs[2];
    const char* line5[2] = {"G469 P1 Q100 X0 Y0 Z0 I0 J0 K0", "(NO PLANE)"};
    for (int k = 0; k < 2; k++) {
        SetUp();
        SimDefs d;
        d.ctl += "PRODUCT = OSP\n";
        load(d);
        char text[256];
        std::snprintf(text, sizeof text, program, line5[k]);
        ASSERT_EQ(draw(text), PATH_RUN_END_OF_DATA) << k;
        EXPECT_EQ(strip_of(5), nullptr) << k;
        ASSERT_NE(strip_of(6), nullptr) << k;
        ends[k][0] = first(6);
        ends[k][1] = last(6);
        logs[k] = log_text();
    }
    expect_same(ends[0][0], ends[1][0], "start");
    expect_same(ends[0][1], ends[1][1], "end");
    EXPECT_EQ(logs[0], "NC data: line 5: G469 P1 Q100: the tilted-plane code is 313 or 323; the block sets no plane\n");
    EXPECT_EQ(logs[1], "");
}

// An OSP G469 P1 plane whose tool axis follows it turns head B from -30 to 30 about the tool
// tip (tool 100 mm, pivot 250 mm above the tip): machine X goes 10 -> 260 and Z rises from 30
// to 63.49 at B0 and back to 30. The turn is stepped and judged like any machine-axis move: a
// Z stroke of 40 stops it at the block where Z first passes 40 (B about -25.03), not one block
// later; the path display draws its steps, all at the tip; the next move starts where the
// turn ended and ends where the plane puts it (machine X 155.93, Z 90.08 after X15.).
TEST_F(MovePrepTest, OspTiltedPlaneTurnsTheRotaryAxesStepByStep)
{
    const char* program =
        "T1 M6\n"
        "G0 X10. Y20. Z30. B-30.\n"
        "G469 P1 Q323 X0 Y0 Z0 I0 J30. K0\n"
        "G1 X15. F100.\n"
        "M30\n";
    const double tip[3] = {135.0, 20.0, 30.0 - 250.0 * std::sqrt(3.0) / 2.0 + 150.0};
    for (const char* stroke : {"", "STROKE RANGE(Z) = -500, 40\n"}) {
        SCOPED_TRACE(stroke);
        SetUp();
        SimDefs d;
        d.ctl += std::string("PRODUCT = OSP\n") + k_machines[0].ctl;
        d.mtl += std::string(k_machines[0].mtl) + stroke;
        load(d);
        g_len_offsets[1] = 100.0f;
        RunOutcome r = run(program);
        if (*stroke) {
            EXPECT_EQ(r.kind, RUN_END_ALARM);
            EXPECT_EQ(r.alarm_code, 91);
            EXPECT_EQ(log_text(), path("main.nc") + "(3) - Over Stroke of Z-axis!\n");
            EXPECT_EQ(g_stroke_axis, 2);
            const double* m = g_sim_move_record.mach;
            EXPECT_GT(m[2], 40.0);
            EXPECT_LT(m[2], 40.2);
            EXPECT_GT(m[4], -25.2);
            EXPECT_LT(m[4], -25.0);
            EXPECT_NEAR(m[2], 30.0 + 250.0 * (std::cos(m[4] * M_PI / 180.0) - std::sqrt(3.0) / 2.0), 1e-9);
        } else {
            EXPECT_EQ(r.kind, RUN_END_FINISHED);
            const double end[5] = {155.9326674, 20.0, 90.08330249, 0.0, 30.0};
            for (int i = 0; i < 5; i++)
                EXPECT_NEAR(g_mach_pos[i], end[i], 1e-7) << i;
        }
    }
    ASSERT_EQ(draw(program), PATH_RUN_END_OF_DATA);
    const PathPrim* s = strip_of(3);
    ASSERT_NE(s, nullptr);
    ASSERT_GT(s->count, 2u);
    for (uint32_t i = 0; i < s->count; i++)
        expect_vertex(vertex(*s, i), tip[0], tip[1], tip[2], "the tip stays");
    expect_same(first(4), last(3), "no jump");
    // X15. runs along the plane's X axis (cos 30, 0, -sin 30) to plane X 15.
    const double c = std::sqrt(3.0) / 2.0, along = 15.0 - (tip[0] * c - tip[2] * 0.5);
    expect_vertex(last(4), tip[0] + along * c, tip[1], tip[2] - along * 0.5, "the next move as the plane gives");
}
