// A vice's edge that enters the cutter or its holder is a finding whatever way the tool comes
// at it: the check sees the tool's solid, not only the lines its outline is drawn with.
#include "sim_fixture.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

class ViceEdgeTest : public SimRunTest {
protected:
    // The shipped flat 10 (or the tool given) in the shipped holder, both checked against a
    // closed box vice from (70, 0, -20) to (90, 40, 10), beside the stock (0, 0, -20) - (60, 40, 0).
    RunOutcome run_at_vice(const std::string& nc,
                           const std::string& tool = "MAGAZINE 1 FLAT 10, 30\nLENGTH 80\n")
    {
        const double lo[3] = {70, 0, -20}, hi[3] = {90, 40, 10};
        put("vice.stl", box_stl(lo, hi));
        SimDefs d;
        d.define = "INTERFERENCE=YES\nARBOR CHECK=OUTPUT\nHEIGHT CHECK=OUTPUT\n"
                   "TOOL-VICE CHECK=YES\nARBOR-VICE CHECK=YES\n";
        d.ttl = "ARBOR 40, 50, 60, 30\n" + tool;
        d.mtl = "NAME=TEST\nVICE MODEL = " + path("vice.stl") + "\n";
        load(d);
        box(0, 0, -20, 60, 40, 0, 0.5);
        return run(nc);
    }
    void expect_vice(const RunOutcome& r, int line, const char* text)
    {
        EXPECT_EQ(r.kind, RUN_END_ALARM);
        EXPECT_EQ(log_text(), path("main.nc") + "(" + std::to_string(line) + ") - " + text + "\n");
    }
    // Tool 1 (radius 5) fed at Z 5 from 25 away towards the box's vertical edge at `deg`
    // degrees, stopping with the edge `e` inside it: "TOOLvsVICE" on the feed; a negative e
    // (that far short of it) is clean.
    void feed_to_edge(double deg, double e, const std::string& tool);
};

// The tool's centre `d` from the box's vertical edge at X 70 Y 0, towards it at `deg` degrees
// from +X.
void centre_at(double deg, double d, double* x, double* y)
{
    const double a = deg * 3.14159265358979323846 / 180.0;
    *x = 70.0 - d * std::cos(a);
    *y = -d * std::sin(a);
}

void ViceEdgeTest::feed_to_edge(double deg, double e, const std::string& tool)
{
    double x, y, x0, y0;
    centre_at(deg, 5.0 - e, &x, &y);
    centre_at(deg, 25.0, &x0, &y0);
    char nc[256];
    std::snprintf(nc, sizeof nc,
                  "T1 M6\nG90 G54 G0 X%.5f Y%.5f Z50.\nG0 Z5.\nG1 X%.5f Y%.5f F1000\n"
                  "G0 Z50.\nM30\n",
                  x0, y0, x, y);
    SCOPED_TRACE(std::to_string(deg) + " degrees, " + std::to_string(e) + " in");
    SetUp();
    const RunOutcome r = run_at_vice(nc, tool);
    if (e < 0.0)
        expect_clean(r);
    else
        expect_vice(r, 4, "TOOLvsVICE interfered.");
}

// The cutter fed to the box's edge: from 0.01 mm in, at every angle, "TOOLvsVICE".
TEST_F(ViceEdgeTest, TheViceEdgeInsideTheCutterIsFoundFromEveryAngle)
{
    for (const double deg : {35.0, 40.0, 44.0, 45.0, 46.0, 55.0})
        for (const double e : {-0.001, 0.01, 0.05, 0.2, 0.3})
            feed_to_edge(deg, e, "MAGAZINE 1 FLAT 10, 30\nLENGTH 80\n");
}

// The tool sent down beside the box, its holder (radius 20, from 80 above the tip) coming down
// over the box's edge: 1.5 mm in at 45 degrees is "ARBORvsVICE", as 0.01 mm in at 44 degrees.
TEST_F(ViceEdgeTest, TheViceEdgeInsideTheHolderIsFound)
{
    const struct {
        double deg, e;
    } cases[] = {{45.0, -0.001}, {45.0, 0.01}, {45.0, 1.5}, {44.0, 0.01}, {44.0, 1.5}};
    for (const auto& c : cases) {
        double x, y;
        centre_at(c.deg, 20.0 - c.e, &x, &y);
        char nc[256];
        std::snprintf(nc, sizeof nc, "T1 M6\nG90 G54 G0 X%.5f Y%.5f Z50.\nG1 Z-75. F1000\nG0 Z50.\nM30\n",
                      x, y);
        SCOPED_TRACE(std::to_string(c.deg) + " degrees, " + std::to_string(c.e) + " in");
        SetUp();
        const RunOutcome r = run_at_vice(nc);
        if (c.e < 0.0)
            expect_clean(r);
        else
            expect_vice(r, 3, "ARBORvsVICE interfered.");
    }
}

// A cutter set shorter than its flutes (30 long, 20 out of the holder) has an outline that turns
// back down its side into the holder: its side is as solid as a longer set's. The box's corner
// `e` inside it at 35, 45 and 55 degrees is "TOOLvsVICE"; 0.01 mm short of it, nothing.
TEST_F(ViceEdgeTest, ACutterSetShorterThanItsFlutesIsSolidToo)
{
    for (const double deg : {35.0, 45.0, 55.0})
        for (const double e : {-0.01, 0.01, 0.3, 0.45})
            feed_to_edge(deg, e, "MAGAZINE 1 FLAT 10, 30\nLENGTH 20\n");
}

// A ball or a bull nose brought down beside the box until the box's top edge (X 70, Z 10) lies
// `e` inside the arc of its corner (a negative e: that far outside it), `deg` degrees below the
// arc's centre. The outline's points cut chords up to 0.13 mm (ball 10), 0.26 mm (ball 20) and
// 0.10 mm (bull 10 R2) inside the arc: the check sees the sphere and the torus themselves.
TEST_F(ViceEdgeTest, TheViceEdgeInsideABallOrATorusIsFound)
{
    const struct {
        const char* tool;
        double rc, r;  // the arc's centre from the axis and its radius
    } tools[] = {
        {"MAGAZINE 2 BALL 10, 30\nLENGTH 80\n", 0.0, 5.0},
        {"MAGAZINE 2 BALL 20, 40\nLENGTH 80\n", 0.0, 10.0},
        {"MAGAZINE 2 BULL 10, 2, 30\nLENGTH 80\n", 3.0, 2.0},
    };
    const struct {
        double deg, e;
    } cases[] = {{12.9, 0.1}, {12.9, 0.01}, {12.9, -0.01}, {45.0, 0.01}, {45.0, -0.01},
                 {80.0, 0.01}, {80.0, -0.01}};
    for (const auto& t : tools) {
        for (const auto& c : cases) {
            const double a = c.deg * 3.14159265358979323846 / 180.0, d = t.r - c.e;
            const double x = 70.0 - t.rc - d * std::cos(a), z = 10.0 + d * std::sin(a) - t.r;
            char nc[256];
            std::snprintf(nc, sizeof nc,
                          "T2 M6\nG90 G54 G0 X%.5f Y20. Z50.\nG1 Z%.5f F1000\nG0 Z50.\nM30\n", x,
                          z);
            SCOPED_TRACE(std::string(t.tool) + std::to_string(c.deg) + " degrees, " +
                         std::to_string(c.e) + " in");
            SetUp();
            const RunOutcome r = run_at_vice(nc, t.tool);
            if (c.e < 0.0)
                expect_clean(r);
            else
                expect_vice(r, 3, "TOOLvsVICE interfered.");
        }
    }
}

} // namespace
