// A step removes what the tool sweeps on its way from the previous step's pose to its own, not
// only the tool's solid at its pose: a rapid that passes through a wall thinner than the step
// crosses it, and the walls of a slot are straight, with no ridges between the poses for a later
// rapid down the slot to hit.
#include "sim_fixture.h"

#include <cstdio>
#include <string>

namespace {

class SweepTest : public SimRunTest {
protected:
    // The shipped checks, the given tool table, work pitch and move pitch, on a box.
    RunOutcome run_on(const std::string& ttl, double work_pitch, double move_pitch,
                      const double box_corners[6], const std::string& nc)
    {
        SimDefs d;
        d.define = "PITCH(MOVE)=" + std::to_string(move_pitch) +
                   "\nINTERFERENCE=YES\nARBOR CHECK=OUTPUT\nHEIGHT CHECK=OUTPUT\n";
        d.ttl = ttl;
        load(d);
        const double* c = box_corners;
        box(c[0], c[1], c[2], c[3], c[4], c[5], work_pitch);
        return run(nc);
    }
};

const char* const SHIPPED_FLAT_10 = "ARBOR 40, 50, 60, 30\nMAGAZINE 1 FLAT 10, 30\nLENGTH 80\n";

// A 0.4 mm tool rapids at Z-5 across a wall 0.15 mm thick, with poses 1 mm apart, none of them
// in the wall.
TEST_F(SweepTest, ARapidThroughAWallBetweenTwoPosesIsACrash)
{
    const double wall[6] = {10.6, 0, -10, 10.75, 10, 0};
    const RunOutcome r = run_on("MAGAZINE 1 FLAT 0.4, 5\nLENGTH 30\n", 0.05, 1.0, wall,
                                "T1 M6\nG0 X0. Y5. Z10.\nZ-5.\nX20.\nG0 Z10.\nM30\n");
    expect_rapid_alarm(r, 4);
}

// Two passes of a slot, then a rapid straight down inside it, 0.1 above its floor: the walls
// the same tool cut leave nothing in its way.
TEST_F(SweepTest, ARapidDownTheSlotTheToolCutIsClean)
{
    const double block[6] = {-5, -5, -30, 105, 85, 0};
    const RunOutcome r = run_on(SHIPPED_FLAT_10, 0.5, 1.0, block,
                                "T1 M6\nG0 X10.37 Y33.306 Z10.\nG1 Z-4. F1000\nX89.63\nG0 Z10.\n"
                                "X10.37\nG1 Z-8.\nX89.63\nG0 Z10.\nG0 X47.123 Y33.306\n"
                                "G0 Z-7.9\nG0 Z10.\nM30\n");
    expect_clean(r);
}

// A slot whose wall is cut exactly to the stock's side face: the face's lines lie on the tool's
// side along the whole slot and have no material beyond them, so they go; a later rapid across
// where they stood is clean.
TEST_F(SweepTest, ACutToASideFaceLeavesNoSheet)
{
    const double block[6] = {0, 0, -20, 100, 40, 0};
    const std::string nc = "T1 M6\nG0 X5. Y-10. Z10.\nG0 Z-10.\nG1 Y50. F1000\nG0 Z10.\n"
                           "G0 X5. Y20.\nG0 Z-5.\nG0 X2.\nG0 Z10.\nM30\n";
    expect_clean(run_on("MAGAZINE 1 FLAT 10, 30\nLENGTH 80\n", 0.5, 0.1, block, nc));
}

// What must still alarm and what must stay clean whatever the steps.
TEST_F(SweepTest, ARapidIntoMaterialStillAlarmsAndOneClearOfItStaysClean)
{
    const double block[6] = {0, 0, -20, 100, 40, 0};
    expect_rapid_alarm(run_on(SHIPPED_FLAT_10, 0.5, 1.0, block,
                              "T1 M6\nG0 X20. Y20. Z10.\nZ-0.01\nG0 Z10.\nM30\n"),
                       3);
    SetUp();
    expect_clean(run_on(SHIPPED_FLAT_10, 0.5, 1.0, block,
                        "T1 M6\nG0 X-10. Y-10. Z10.\nZ-10.\nX110.\nY50.\nX-10.\nG0 Z10.\nM30\n"));
}

// A straight slot and a ball groove, each cut along X in one move, remove the volume of the
// solid the tool sweeps, whatever the steps: only the grid's sampling of the stock stands
// between the work's volume and the exact one.
TEST_F(SweepTest, ASlotAndAGrooveRemoveTheVolumeTheToolSweeps)
{
    const double pi = 3.14159265358979323846;
    struct Case {
        const char* name;
        const char* ttl;
        const char* depth;      // the tip's Z
        double pitch;
        double exact;           // 60 long between the end poses
        double within;
    };
    // A flat 10 three deep: 60 x 10 x 3 and the two half discs; a ball 6 to its centre: the half
    // cylinder of radius 3 and a half sphere.
    const double slot = 60 * 10 * 3 + pi * 25 * 3;
    const double groove = 60 * pi * 9 / 2 + 2 * pi * 27 / 3;
    const Case cases[] = {
        {"slot at 0.5", "MAGAZINE 1 FLAT 10, 30\nLENGTH 80\n", "-3.", 0.5, slot, 0.005},
        {"slot at 0.1", "MAGAZINE 1 FLAT 10, 30\nLENGTH 80\n", "-3.", 0.1, slot, 0.001},
        {"groove at 0.5", "MAGAZINE 1 BALL 6, 20\nLENGTH 70\n", "-3.", 0.5, groove, 0.01},
        {"groove at 0.1", "MAGAZINE 1 BALL 6, 20\nLENGTH 70\n", "-3.", 0.1, groove, 0.002},
    };
    const double block[6] = {0, 0, -20, 100, 40, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SimDefs d;
        d.define = "PITCH(MOVE)=1.0\n";
        d.ttl = c.ttl;
        load(d);
        box(block[0], block[1], block[2], block[3], block[4], block[5], c.pitch);
        const double before = volume();
        const RunOutcome r = run(std::string("T1 M6\nG0 X20.25 Y20.25 Z10.\nG1 Z") + c.depth +
                                 " F500\nX80.25\nG0 Z10.\nM30\n");
        EXPECT_EQ(r.kind, RUN_END_FINISHED);
        const double removed = before - volume();
        std::printf("%s: removed %.3f, exact %.3f\n", c.name, removed, c.exact);
        EXPECT_NEAR(removed, c.exact, c.exact * c.within);
    }
}

} // namespace
