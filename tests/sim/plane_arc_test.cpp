// A bull-nose tool on an arc in a plane that holds its axis (G18, G19) is cut along the arc
// within the model's bound: the same tool sent back by rapid to any point of the arc finds
// nothing left there, and sent 0.002 mm beyond the arc into the material it crashes.
#include "sim_fixture.h"

#include "work/undo.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The shipped bull and its holder.
const char* const PLANE_ARC_TOOLS = "ARBOR 40, 50, 60, 30\n"
                                    "MAGAZINE 5 BULL 10, 1, 30\nLENGTH 80\n";

class PlaneArcTest : public SimRunTest {
protected:
    // The shipped checks; `slots` undo slots in the work.
    RunOutcome run_plane_arc(const std::string& nc, double work_pitch, double move_pitch,
                             const double lo[3], const double hi[3], int slots = 1)
    {
        SimDefs d;
        char define[160];
        std::snprintf(define, sizeof define,
                      "PITCH(MOVE)=%g\nINTERFERENCE=YES\nARBOR CHECK=OUTPUT\n"
                      "HEIGHT CHECK=OUTPUT\n",
                      move_pitch);
        d.define = define;
        d.ttl = PLANE_ARC_TOOLS;
        load(d);
        box(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], work_pitch, slots);
        return run(nc);
    }
};

// A full circle of the bull in XZ, then a rapid straight down onto a point of the circle below
// its centre: the tool stands where the arc took it.
TEST_F(PlaneArcTest, ARapidDownOntoTheCircleItCutIsClean)
{
    const double lo[3] = {0.0, 51.97, -20.0}, hi[3] = {120.0, 67.97, 0.0};
    expect_clean(run_plane_arc("G90 G54 G17\nT5 M6\nS1000 M3\nG18\nG0 X60.03 Y59.97 Z5.\n"
                               "G1 Z-3. F500\nG3 X60.03 Y59.97 Z-3. K-5. I0.\nG1 Z5.\n"
                               "G0 X64.983896\nG0 Z-8.67743\nG0 Z5.\nM30\n",
                               0.1, 0.1, lo, hi));
}

// The same along a straight ramp in YZ: a rapid down onto its middle.
TEST_F(PlaneArcTest, ARapidDownOntoARampInAnAxisPlaneIsClean)
{
    const double lo[3] = {10.0, 10.0, -10.0}, hi[3] = {30.0, 30.0, 0.0};
    expect_clean(run_plane_arc("G90 G54 G17\nT5 M6\nS1000 M3\nG0 X20. Y20. Z5.\nG1 Z-3. F500\n"
                               "Y21. Z-3.5\nG1 Z5.\nG0 Y20.5\nG0 Z-3.25\nG0 Z5.\nM30\n",
                               0.1, 10.0, lo, hi));
}

struct PlaneCircle {
    int plane;          // 18: in XZ, 19: in YZ
    double r;
    bool clockwise;     // G2, else G3
    double work_pitch, move_pitch;
};

// Full circles at Z-3 (their top), the stock as wide as the circle and 8 mm beyond it along and
// across its plane, from the top down to 2r + 10. Rapids down from above to points all round
// the circle are clean; to points of its lower half moved 0.002 mm outwards, into the material
// beyond the cut, each is a crash (each on the work the circle left).
TEST_F(PlaneArcTest, RapidsOntoACircleInAnAxisPlaneAreCleanAndBeyondItCrash)
{
    if (under_sanitizer())
        GTEST_SKIP() << "five deep stocks at 0.05 and 0.1 mm: the optimised run holds the table";
    const PlaneCircle circles[] = {
        {18, 1.7, true, 0.05, 1.0}, {18, 12.3, true, 0.1, 1.0}, {19, 5.0, true, 0.05, 1.0},
        {19, 12.3, false, 0.1, 0.1}, {19, 50.0, true, 0.1, 1.0},
    };
    const double pi = 3.14159265358979323846;
    const double cx = 60.03, cy = 59.97;
    for (const PlaneCircle& c : circles) {
        const bool xz = c.plane == 18;
        const double cz = -3.0 - c.r;
        const double along = c.r + 8.0, across = 8.0;
        const double lo[3] = {cx - (xz ? along : across), cy - (xz ? across : along),
                              -(2.0 * c.r + 10.0)};
        const double hi[3] = {cx + (xz ? along : across), cy + (xz ? across : along), 0.0};
        char head[96], line[160];
        std::snprintf(head, sizeof head, "G90 G54 G17\nT5 M6\nS1000 M3\nG%d\nG0 X%.2f Y%.2f Z1.\n",
                      c.plane, cx, cy);
        std::snprintf(line, sizeof line, "G1 Z-3. F500\n%s X%.2f Y%.2f Z-3. %s K%.4f\nG1 Z1.\n",
                      c.clockwise ? "G2" : "G3", cx, cy, xz ? "I0." : "J0.", -c.r);
        // A rapid from above to the point at angle a (from the plane's first axis towards Z)
        // moved by `out` along the radius.
        auto visit = [&](double a, double out) {
            const double u = (xz ? cx : cy) + (c.r + out) * std::cos(a);
            const double z = cz + (c.r + out) * std::sin(a);
            char v[96];
            std::snprintf(v, sizeof v, "G0 %c%.6f\nG0 Z%.6f\nG0 Z1.\n", xz ? 'X' : 'Y', u, z);
            return std::string(v);
        };
        const std::string name = "G" + std::to_string(c.plane) + " R" + std::to_string(c.r);
        std::string nc = head + std::string(line);
        for (int k = 0; k < 12; k++)
            nc += visit(2.0 * pi * (k + 0.37) / 12.0, 0.0);
        SCOPED_TRACE(name);
        SetUp();
        expect_clean(run_plane_arc(nc + "M30\n", c.work_pitch, c.move_pitch, lo, hi, 2));
        for (const double deg : {-3.0, -47.0, -90.0, -151.0}) {
            SCOPED_TRACE("0.002 beyond it at " + std::to_string(deg) + " degrees");
            ASSERT_EQ(work_undo_push(&g_works[0]), 1);
            fs::remove(dir_ / "velmor.log");
            expect_rapid_alarm(run(head + visit(deg * pi / 180.0, 0.002) + "M30\n"), 7);
            work_undo_back(&g_works[0]);
        }
    }
}

} // namespace
