// A tool with a pointed end (a drill's point, a cutter's bottom angle) is held to the same
// crash depth as every other tool: a rapid whose cone alone enters material by more than
// 0.001 mm is a crash, measured square to the cone's side, and a rapid back onto the cone a
// drill left is no crash.
#include "sim_fixture.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The shipped drills and holder, a drill of a 90-degree point and a cutter with a 45-degree
// bottom angle.
const char* const POINTED_TOOLS = "ARBOR 40, 50, 60, 30\n"
                                  "MAGAZINE 6 DRILL 8, 31, 40\nLENGTH 90\n"
                                  "MAGAZINE 7 DRILL 5, 31, 30\nLENGTH 80\n"
                                  "MAGAZINE 11 DRILL 8, 45, 40\nLENGTH 90\n"
                                  "MAGAZINE 12 CUTTER 10, 1, 0, 0, 45, 45, 20\nLENGTH 80\n";

struct PointedTool {
    const char* t;
    double cos_edge;    // the cosine of the edge's angle to the plane square to the axis
};
const PointedTool TOOLS[] = {
    {"T6", 0.8571673007021123},  // cos 31
    {"T7", 0.8571673007021123},
    {"T11", 0.7071067811865476},  // cos 45
    {"T12", 0.7071067811865476},
};

class PointedToolTest : public SimRunTest {
protected:
    // The shipped checks, the tools above, on the block (0, 0, -20) - (40, 40, 0), its grid on
    // whole and half millimetres.
    RunOutcome run_pointed(const std::string& nc, double move_pitch = 1.0)
    {
        SimDefs d;
        d.define = "PITCH(MOVE)=" + std::to_string(move_pitch) +
                   "\nINTERFERENCE=YES\nARBOR CHECK=OUTPUT\nHEIGHT CHECK=OUTPUT\n";
        d.ttl = POINTED_TOOLS;
        load(d);
        box(0, 0, -20, 40, 40, 0, 0.5);
        return run(nc);
    }
};

std::string head(const char* t)
{
    return std::string("G90 G54 G17\n") + t + " M6\nS1000 M3\n";
}

// Straight down onto the top with the point on a grid line, and across the stock with the point
// below the top along the grid row at Y 20 (a V groove): the top's point on the axis lies the
// depth times the edge's cosine inside the cone. 0.002 mm puts it 0.0014 to 0.0017 mm in: a
// crash, at every move pitch.
TEST_F(PointedToolTest, ThePointEnteringTheTopIsACrashFromTwoThousandthsDeep)
{
    const struct {
        const char* name;
        const char* to, * away;     // before and after the rapid to the depth
        int line;                   // the rapid that enters
        double pitch;
    } moves[] = {
        {"plunge", "G0 X20. Y20. Z5.\n", "G0 Z5.\nM30\n", 5, 1.0},
        {"groove", "G0 X-10. Y20. Z5.\n", "G0 X50.\nG0 Z5.\nM30\n", 6, 1.0},
        {"groove", "G0 X-10. Y20. Z5.\n", "G0 X50.\nG0 Z5.\nM30\n", 6, 0.1},
    };
    for (const auto& m : moves) {
        for (const PointedTool& tool : TOOLS) {
            for (const double e : {0.0005, 0.001, 0.002, 0.05, 2.0}) {
                char z[32];
                std::snprintf(z, sizeof z, "G0 Z-%.4f\n", e);
                SCOPED_TRACE(std::string(m.name) + " " + tool.t + " " + z + " pitch " +
                             std::to_string(m.pitch));
                SetUp();
                const RunOutcome r = run_pointed(head(tool.t) + m.to + z + m.away, m.pitch);
                if (e * tool.cos_edge <= 0.001)
                    expect_clean(r);
                else
                    expect_rapid_alarm(r, m.line);
            }
        }
    }
}

// A drilled hole: a rapid down to its bottom is clean (the cone only touches what it cut),
// half a thousandth below it too; 0.05 below it the cone's side enters 0.03-0.04 mm.
TEST_F(PointedToolTest, ARapidBelowADrilledHolesBottomIsACrash)
{
    for (const PointedTool& tool : TOOLS) {
        for (const char* z : {"-10.", "-10.0005", "-10.05"}) {
            SCOPED_TRACE(std::string(tool.t) + " Z" + z);
            SetUp();
            const RunOutcome r = run_pointed(head(tool.t) +
                                             "G0 X20. Y20. Z5.\nG99 G81 X20. Y20. Z-10. R2. F100\n"
                                             "G80\nG0 Z2.\nG0 Z" + z + "\nG0 Z5.\nM30\n");
            if (std::string(z) == "-10.05")
                expect_rapid_alarm(r, 8);
            else
                expect_clean(r);
        }
    }
}

// What the cone cut, entered again by rapids: along a V groove it fed (on a grid row and between
// rows, along the grid and across it), down a hole drilled in pecks, and into the groove 0.0005
// deeper. None of it is a crash.
TEST_F(PointedToolTest, RapidsBackOntoWhatTheConeCutAreClean)
{
    const char* const programs[] = {
        "G0 X-10. Y20. Z5.\nG1 Z-2. F500\nX50.\nG0 Z5.\nX-10.\nZ-2.\nX50.\nG0 Z5.\nM30\n",
        "G0 X-10. Y20.13 Z5.\nG1 Z-2. F500\nX50.\nG0 Z5.\nX-10.\nZ-2.0005\nX50.\nG0 Z5.\nM30\n",
        "G0 X-10. Y-10. Z5.\nG1 Z-1.5 F500\nX50. Y50.\nG0 Z5.\nX-10. Y-10.\nZ-1.5\nX50. Y50.\n"
        "G0 Z5.\nM30\n",
        "G0 X20.3 Y19.8 Z5.\nG99 G83 X20.3 Y19.8 Z-12. R2. Q3. F100\nG80\nG0 Z2.\nZ-12.\nG0 Z5.\n"
        "M30\n",
    };
    for (const PointedTool& tool : TOOLS) {
        for (const char* p : programs) {
            SCOPED_TRACE(std::string(tool.t) + " " + p);
            for (const double pitch : {0.25, 1.0}) {
                SetUp();
                expect_clean(run_pointed(head(tool.t) + p, pitch));
            }
        }
    }
}

} // namespace
