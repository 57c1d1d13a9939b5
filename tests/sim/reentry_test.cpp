// A rapid back into what the same tool cut is no crash: a tool whose side only touches a wall
// or face leaves its lines alone, however the wall lies on the grid, and a curved move is cut
// along its curve, not along the chords between its steps. Material a rapid really enters is
// still a crash.
#include "sim_fixture.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The shipped tool table's first tools and holder.
const char* const SHIPPED_TOOLS = "ARBOR 40, 50, 60, 30\n"
                                  "MAGAZINE 1 FLAT 10, 30\nLENGTH 80\n"
                                  "MAGAZINE 2 FLAT 6, 20\nLENGTH 70\n"
                                  "MAGAZINE 3 BALL 6, 20\nLENGTH 70\n"
                                  "MAGAZINE 5 BULL 10, 1, 30\nLENGTH 80\n";

class ReentryTest : public SimRunTest {
protected:
    // The shipped checks, the shipped tools, work pitch 0.5 unless given, on the block
    // (0, 0, -20) - (40, 40, 0).
    RunOutcome run_shipped(const std::string& nc, double move_pitch = 1.0, double work_pitch = 0.5)
    {
        SimDefs d;
        d.define = "PITCH(MOVE)=" + std::to_string(move_pitch) +
                   "\nINTERFERENCE=YES\nARBOR CHECK=OUTPUT\nHEIGHT CHECK=OUTPUT\n";
        d.ttl = SHIPPED_TOOLS;
        load(d);
        box(0, 0, -20, 40, 40, 0, work_pitch);
        return run(nc);
    }
};

struct Program {
    const char* name;
    const char* nc;
};

// Walls and faces on grid lines, where the tool's side lies exactly on them.
TEST_F(ReentryTest, ARapidAlongWhatTheToolsSideTouchedIsClean)
{
    const Program programs[] = {
        {"flat 10 back into its slot, walls on the grid",
         "T1 M6\nG0 X5. Y20. Z10.\nG1 Z-5. F500\nX35.\nG0 Z-2.\nX10. Z-4.\nG0 Z10.\nM30\n"},
        {"flat 10 beside the stock, its side on the face Y0, falling",
         "T1 M6\nG0 X-10. Y-5. Z10.\nZ-8.\nX50. Z-9.3\nG0 Z10.\nM30\n"},
        {"ball 6 straight down into its slot",
         "T3 M6\nG0 X5. Y20. Z10.\nG1 Z-5. F500\nX35.\nG0 Z10.\nX16.777\nZ-4.\nG0 Z10.\nM30\n"},
        {"bull 10 back up its ramp, 0.1 above it",
         "T5 M6\nG0 X5. Y20. Z10.\nG1 Z-3. F500\nX35. Z-6.\nG0 Z-5.9\nX5. Z-2.9\nG0 Z10.\nM30\n"},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        SetUp();
        expect_clean(run_shipped(p.nc));
    }
}

// A full circle of a flat 6, then a rapid down onto a point of the arc its centre followed.
TEST_F(ReentryTest, ARapidBackIntoAnArcGrooveIsClean)
{
    expect_clean(run_shipped("T2 M6\nG0 X30. Y20. Z10.\nG1 Z-5. F500\nG3 X30. Y20. I-10. J0.\n"
                             "G0 Z10.\nX26. Y28.\nZ-4.\nG0 Z10.\nM30\n"));
}

// Paths that are no arc about a grid axis, cut through poses on them: a helical ramp of a flat 6,
// a ball 6 along an arc in the XZ plane, a flat 6 along a quadratic B-spline; a rapid back down
// into each groove is clean.
TEST_F(ReentryTest, ARapidBackIntoTheGrooveOfAnyCurveIsClean)
{
    const Program programs[] = {
        {"helix",
         "T2 M6\nG0 X30. Y20. Z10.\nG1 Z0. F500\nG3 X30. Y20. I-10. J0. Z-1.\nG0 Z10.\n"
         "X10. Y20.\nZ-0.3\nG0 Z10.\nX26. Y28.\nZ-0.05\nG0 Z10.\nM30\n"},
        {"ball along an arc in XZ",
         "T3 M6\nG0 X10. Y20. Z10.\nG1 Z-2. F500\nG18 G2 X30. Z-2. I10. K0.\nG17 G0 Z10.\n"
         "X20.\nZ-11.9\nG0 Z10.\nX13.\nZ-8.9\nG0 Z10.\nM30\n"},
        {"flat along a B-spline",
         "T2 M6\nG0 X5. Y10. Z10.\nG1 Z-3. F500\nG126 P3 X5. Y10. Q0\nX20. Y30. Q0\n"
         "X35. Y10. Q0\nQ1.\nQ1.\nQ1.\nG0 Z10.\nX20. Y20.\nZ-2.9\nG0 Z10.\nM30\n"},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        SetUp();
        expect_clean(run_shipped(p.nc));
    }
}

// A circular pocket cleared by concentric circles, then rapids straight down to 0.1 above its
// floor at 24 points around it, at coarse and fine move pitches.
TEST_F(ReentryTest, RapidsBackIntoACircularPocketAreClean)
{
    std::string nc = "T2 M6\nG0 X20. Y20. Z10.\nG1 Z-4. F500\n";
    char line[96];
    for (int r = 2; r <= 12; r += 2) {
        std::snprintf(line, sizeof line, "G1 X%d. Y20.\nG3 X%d. Y20. I%d. J0.\n", 20 + r, 20 + r, -r);
        nc += line;
    }
    nc += "G0 Z10.\n";
    for (int k = 0; k < 24; k++) {
        const double a = k * 3.14159265358979323846 / 12.0, r = 3.0 + 9.0 * (k % 4) / 3.0;
        std::snprintf(line, sizeof line, "X%.3f Y%.3f\nZ-3.9\nZ10.\n", 20.0 + r * std::cos(a),
                      20.0 + r * std::sin(a));
        nc += line;
    }
    nc += "M30\n";
    for (double pitch : {0.25, 1.0, 2.0}) {
        SCOPED_TRACE("move pitch " + std::to_string(pitch));
        SetUp();
        expect_clean(run_shipped(nc, pitch));
    }
}

// Tools 0.4 across, so that a rapid's poses 1 mm apart pass either side of a plate 0.3 thick.
const char* const SMALL_TOOLS = "MAGAZINE 1 FLAT 0.4, 5\nLENGTH 30\n"
                                "MAGAZINE 2 BALL 0.4, 5\nLENGTH 30\n"
                                "MAGAZINE 3 BULL 0.4, 0.1, 5\nLENGTH 30\n"
                                "MAGAZINE 4 IMPORT \"tool.stl\", 0, 0, 0, 0\nLENGTH 30\n";

// A rapid into uncut material is a crash from 0.002 mm deep, at a step's pose (a plunge onto the
// top of a plate 0.3 thick) and between two steps (a rapid across it, its poses either side), for
// every kind of tool; the contact on a grid line (the ball's lowest point, on the line at X 10.2,
// Y 5). Half a thousandth in takes the material and raises nothing.
TEST_F(ReentryTest, ARapidIntoUncutMaterialIsACrashFromTwoThousandthsDeep)
{
    const char* const tools[] = {"T1", "T2", "T3", "T4"};
    for (const char* t : tools) {
        for (const double e : {0.0005, 0.002, 0.01, 0.05}) {
            char depth[32];
            std::snprintf(depth, sizeof depth, "Z-%.4f", e);
            const std::string head = std::string(t) + " M6\n";
            const std::string at_pose = head + "G0 X10.2 Y5. Z10.\n" + depth + "\nG0 Z10.\nM30\n";
            const std::string between =
                head + "G0 X7.7 Y5. Z10.\n" + depth + "\nX12.7\nG0 Z10.\nM30\n";
            for (int way = 0; way < 2; way++) {
                SCOPED_TRACE(std::string(t) + (way == 0 ? " at its pose, " : " between poses, ") +
                             depth);
                SetUp();
                SimDefs d;
                d.define = "PITCH(MOVE)=1.0\nINTERFERENCE=YES\nARBOR CHECK=OUTPUT\n"
                           "HEIGHT CHECK=OUTPUT\n";
                d.ttl = SMALL_TOOLS;
                load(d);
                const double lo[3] = {-0.2, -0.2, 0}, hi[3] = {0.2, 0.2, 5};
                put("tool.stl", box_stl(lo, hi));
                box(10.1, 0, -10, 10.4, 10, 0, 0.1);
                const double before = volume();
                const RunOutcome r = run(way == 0 ? at_pose : between);
                if (e < 0.001) {
                    expect_clean(r);
                    EXPECT_LT(volume(), before);
                } else {
                    expect_rapid_alarm(r, way == 0 ? 3 : 4);
                }
            }
        }
    }
}

} // namespace
