// A head that turns the tool about its tip moves the rest of the tool however little the tip
// moves: such a turn is stepped, cut and judged as every move is, and a turn that moves no point
// of the tool is still passed over.
#include "sim_fixture.h"

#include "defs/tool_select.h"
#include "sim/sim_travel.h"

#include <cmath>
#include <string>

namespace {

constexpr double PI = 3.14159265358979323846;

class HeadTurnTest : public SimRunTest {
protected:
    // A C/A head whose pivot lies `pivot` below the gauge line, a FLAT 20 of length 90 (so a
    // pivot of 90 turns it about its tip's centre) in `holder`, on the block (-20, -20, -20) -
    // (20, 20, 0); `checks`: lines of section Define added.
    void load_head(const char* pivot, const std::string& checks = "", const std::string& holder = "")
    {
        SimDefs d;
        d.define = "PITCH(WORK)=0.5\nPITCH(MOVE)=1.0\nINTERFERENCE=YES\nTOOL BASE POINT=BOTTOM\n" + checks;
        d.ttl = holder + "MAGAZINE 1 FLAT 20, 40\nLENGTH 90\n";
        d.mtl = std::string("NAME=HEAD\nROTARY TYPE = HEAD\nROTARY AXIS1 = C\nROTARY AXIS2 = A\n"
                            "HEAD POSITION = 0,0,-") +
                pivot + "\nHEAD OFFSET = 0,0,0\nSTROKE RANGE(A) = -120, 120\n"
                        "STROKE RANGE(C) = -720, 720\n";
        load(d);
        box(-20, -20, -20, 20, 20, 0, 0.5);
    }
};

const char* const HEAD_START = "G90 G54 G17\nT1 M6\nS1000 M3\nG0 X0. Y0. Z5. A0 C0\n";

// The end face resting on the top, the head turns by rapid: A20 puts the rim 10 sin 20 = 3.42 mm
// into the stock, A2 0.35 mm; about the tip or about a pivot 0.01 mm beside it, the turn itself
// is the crash. Turns in the air, and a C turn that spins the tool about its own axis on the
// top, are clean.
TEST_F(HeadTurnTest, ARapidTurnAboutTheTipIntoTheStockIsACrash)
{
    const struct {
        const char* name;
        const char* pivot;
        const char* moves;  // after the approach
        int crash_line;     // 0: clean
    } cases[] = {
        {"A20 about the tip", "90", "G0 Z0.\nG0 A20.\nG1 Z5. F500\n", 6},
        {"A2 about the tip, then up", "90", "G0 Z0.\nG0 A2.\nG0 Z5.\n", 6},
        {"A2 0.01 below the tip", "90.01", "G0 Z0.\nG0 A2.\nG1 Z5. F500\n", 6},
        {"A2 0.01 above the tip", "89.99", "G0 Z0.\nG0 A2.\nG1 Z5. F500\n", 6},
        {"A-20 about the tip", "90", "G0 Z0.\nG0 A-20.\nG0 Z5.\n", 6},
        {"A20 in the air", "90", "G0 A20.\nG0 A0.\nG0 Z0.\nG0 Z5.\n", 0},
        {"C90 on the top", "90", "G0 Z0.\nG0 C90.\nG0 Z5.\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load_head(c.pivot);
        const RunOutcome r = run(std::string(HEAD_START) + c.moves + "M30\n");
        if (c.crash_line)
            expect_rapid_alarm(r, c.crash_line);
        else
            expect_clean(r);
    }
}

// A feed turn about the tip cuts what the tool sweeps: the half of the end that goes down takes
// a wedge of tan 20 x 2/3 x 10^3 = 242.7 mm3 out of the top.
TEST_F(HeadTurnTest, AFeedTurnAboutTheTipCutsTheWedgeItSweeps)
{
    load_head("90");
    const double before = volume();
    const RunOutcome r = run(std::string(HEAD_START) + "G0 Z0.\nG1 A20. F500\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_NEAR(before - volume(), std::tan(20.0 * PI / 180.0) * 2.0 / 3.0 * 1000.0, 1.0);
}

// A move is as long as the farthest path of a point of the tool's axis: its far end 90 up the
// axis; its side 10 out goes farther. A20 about the tip moves the far end by 90 x 20 degrees and
// the side's rim by 10 x 20 more; C90 with the tool tilted by A20 moves them by 90 sin 20 and
// 10 sin 20 times 90 degrees; C90 spins the upright tool about its own axis and moves nothing. A
// move of X takes every point alike. Where the holder's crash is judged, its top 80 above the
// tool and its side 30 out count too. The holder's top is the gauge line: the head pivots 170
// below it.
TEST_F(HeadTurnTest, AMoveIsAsLongAsTheFarthestPathOfThePointsOfTheTool)
{
    const double deg = PI / 180.0, s20 = std::sin(20.0 * deg);
    const struct {
        const char* name;
        const char* checks;
        double m0[5], m1[5];
        double axis, any;
    } cases[] = {
        {"A20 about the tip", "", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 20}, 20 * deg * 90, 20 * deg * 100},
        {"A20 about the tip, the holder measured", "ARBOR CHECK=OUTPUT\n", {0, 0, 0, 0, 0},
         {0, 0, 0, 0, 20}, 20 * deg * 90, 20 * deg * 100},
        {"A20 about the tip, the holder judged", "ARBOR CHECK=YES\n", {0, 0, 0, 0, 0},
         {0, 0, 0, 0, 20}, 20 * deg * 170, 20 * deg * 200},
        {"A20 and X10", "", {0, 0, 0, 0, 0}, {10, 0, 0, 0, 20}, std::hypot(10.0, 20 * deg * 90),
         std::hypot(10.0, 20 * deg * 100)},
        {"C90 tilted by A20", "", {0, 0, 0, 0, 20}, {0, 0, 0, 90, 20}, 90 * deg * 90 * s20,
         90 * deg * 100 * s20},
        {"C90 upright", "", {0, 0, 0, 0, 0}, {0, 0, 0, 90, 0}, 0.0, 0.0},
        {"X10", "", {0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, 10.0, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load_head("170", c.checks, "ARBOR 40, 50, 60, 30\n");
        g_cur_tool_no = 1;
        tool_select(1, g_work_pitch);
        double d[5];
        for (int k = 0; k < 5; k++)
            d[k] = c.m1[k] - c.m0[k];
        const SimToolTravel t = sim_move_tool_travel(d, true, c.m0, c.m1);
        EXPECT_NEAR(t.axis, c.axis, 1e-9);
        EXPECT_NEAR(t.any, c.any, 1e-9);
    }
}

} // namespace
