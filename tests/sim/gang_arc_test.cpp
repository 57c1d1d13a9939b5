// The tools of a gang layout follow an arc as a tool without a layout does: the tool in the
// spindle and the tools mounted beside it are cut along the curve, not along the chords between
// the steps, so a rapid back onto the path they cut is clean and one into the material they left
// is a crash.
#include "sim_fixture.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

class GangArcTest : public SimRunTest {
protected:
    // The shipped checks and holder, T1 and T2 of a gang layout (T2 50 above T1, or 100 along X
    // for `beside`), T3 alone; work pitch 0.5, move pitch 1.
    RunOutcome run_gang(const std::string& nc, bool beside, double x0, double y0, double x1,
                        double y1)
    {
        SimDefs d;
        d.define = SHIPPED_CHECKS;
        d.ttl = std::string("ARBOR 40, 50, 60, 30\n") +
                "MAGAZINE 1 FLAT 10, 30\nLENGTH 80 LAYOUT1 0, 0, 0\n" +
                (beside ? "MAGAZINE 2 FLAT 10, 30\nLENGTH 80 LAYOUT1 100, 0, 0\n"
                        : "MAGAZINE 2 FLAT 10, 30\nLENGTH 80 LAYOUT1 0, 0, 50\n") +
                "MAGAZINE 3 FLAT 10, 30\nLENGTH 80\n";
        load(d);
        box(x0, y0, -20, x1, y1, 0, 0.5);
        return run(nc);
    }
};

// A full circle of radius 15 about (30, 30), then a rapid down at 45 degrees onto the circle the
// tool's centre followed (clean), or 0.004 mm inside it, into the island (a crash), with the
// gang's T1 as with T3.
TEST_F(GangArcTest, AGangToolCutsACircleAlongTheCircle)
{
    struct Case {
        const char* tool;
        const char* at;
        bool crash;
    };
    const Case cases[] = {
        {"T1", "X40.60660 Y40.60660", false},
        {"T3", "X40.60660 Y40.60660", false},
        {"T1", "X40.60377 Y40.60377", true},
        {"T3", "X40.60377 Y40.60377", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " at " + c.at);
        SetUp();
        const RunOutcome r =
            run_gang(std::string(c.tool) +
                         " M6\nG90 G54 G0 X45. Y30. Z50.\nG1 Z-5. F1000\nG17 G2 X45. Y30. I-15. "
                         "J0. F1000\nG0 Z50.\nG0 " +
                         c.at + "\nG0 Z-5.\nG0 Z50.\nM30\n",
                     false, 0, 0, 60, 60);
        if (c.crash)
            expect_rapid_alarm(r, 7);
        else
            expect_clean(r);
    }
}

// T1 cuts a half circle of radius 8 in the XZ plane; then with T2 in the spindle 100 mm along X,
// T1 rides the same arc again, run as two arcs split 50 or 60 degrees from the start (so that its
// steps fall elsewhere; split at 60, one step crosses the lowest point falling a few nanometres),
// 0.01 mm above it (clean) or 0.01 mm below it (the gang's alarm).
TEST_F(GangArcTest, AGangToolOverItsOwnArcInXZIsClean)
{
    for (const double split : {50.0, 60.0})
    for (const double above : {0.01, -0.01}) {
        SCOPED_TRACE("second pass " + std::to_string(above) + " above, split at " + std::to_string(split));
        SetUp();
        // The split point from the arc's centre, back toward the start.
        const double dx = 8.0 * std::cos(split * M_PI / 180.0), dz = 8.0 * std::sin(split * M_PI / 180.0);
        char second[200];
        std::snprintf(second, sizeof second,
                      "G1 Z%.6f\nG18 G2 X%.6f Z%.6f I8. K0.\nG2 X136. Z%.6f I%.6f K%.6f\n",
                      -2.0 + above, 128.0 - dx, -2.0 - dz + above, -2.0 + above, dx, dz);
        const RunOutcome r = run_gang(std::string("T1 M6\nG90 G54 G0 X20. Y20. Z10.\nG1 Z-2. F500\n"
                                                  "G18 G2 X36. Z-2. I8. K0.\nG17 G0 Z10.\n"
                                                  "T2 M6\nG0 X120. Y20. Z10.\n") +
                                          second + "G17 G0 Z10.\nM30\n",
                                      true, 0, 0, 60, 40);
        if (above > 0.0) {
            expect_clean(r);
        } else {
            EXPECT_EQ(r.kind, RUN_END_ALARM);
            EXPECT_EQ(r.alarm_code, 8);
        }
    }
}

} // namespace
