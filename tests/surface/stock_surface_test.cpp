// The stock's STL after real runs: cut shapes that put crossings on cell corners and tool faces
// on grid planes (a ball raster, floors at grid heights, drilled holes, tilted cuts on a
// rotary table, a run stopped inside a move). Every one must be a closed solid: once edges are
// split where they meet at T-junctions, each edge is covered by exactly two triangles of
// opposite direction, and the volume is positive and that of the material.
#include "../models/mesh_check.h"
#include "../sim/sim_fixture.h"

#include "models/zev.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

class StockSurface : public SimRunTest {
protected:
    // The current work saved as binary STL, read back.
    std::vector<Tri> stl_of_work()
    {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
        EXPECT_EQ(zev_write(&g_works[0], path("stock.STL").c_str(), 1, 0, 0, identity, zero), ZEV_WRITE_OK);
        return read_stl_binary(path("stock.STL"));
    }
    // Closed, outward and holding the material of the Z lines (the family whose ends give the
    // floors of flat tools, where a grid plane holds the floor).
    void expect_closed_solid(const std::vector<Tri>& tris, const char* what)
    {
        EXPECT_GT(tris.size(), 12u) << what;
        EXPECT_EQ(unmatched_edges(tris), 0) << what;
        EXPECT_EQ(overused_edges(tris), 0) << what;
        const double vol = signed_volume(tris);
        const WorkModel& w = g_works[0];
        EXPECT_NEAR(vol, dexel_volume(w, 2), 0.05 * surface_area(tris) * w.pitch) << what;
    }
};

// A wavy surface finished by rows of a 6 mm ball, 1.3 apart, across a 30 x 20 box.
std::string ball_raster()
{
    std::string nc = "%\nT1 M6\nG90 G00 X-5. Y0. Z10. S6000 M3\n";
    char line[96];
    int row = 0;
    for (double y = 0.0; y <= 20.0; y += 1.3, ++row) {
        for (int k = 0; k <= 70; ++k) {
            const double x = row % 2 ? 30.0 - 0.5 * (k - 5) : 0.5 * (k - 5);
            const double z = -2.5 + 1.5 * std::sin(x / 5.0) * std::cos(y / 4.0);
            if (k == 0)
                std::snprintf(line, sizeof line, "G00 X%.3f Y%.3f\nG01 Z%.3f F800.\n", x, y, z);
            else
                std::snprintf(line, sizeof line, "X%.3f Z%.3f\n", x, z);
            nc += line;
        }
        nc += "G00 Z10.\n";
    }
    return nc + "G00 Z50.\nM30\n%\n";
}

TEST_F(StockSurface, BallRasterFinish)
{
    SimDefs d;
    d.ttl = "MAGAZINE 1 BALL 6, 20\nLENGTH 70\n";
    load(d);
    box(0, 0, -10, 30, 20, 0);
    ASSERT_EQ(run(ball_raster()).kind, RUN_END_FINISHED);
    expect_closed_solid(stl_of_work(), "ball raster");
}

TEST_F(StockSurface, FlatFloorsOnGridPlanes)
{
    // A 10 mm flat end mill in rows 3 apart at Z-2. and Z-4.: its bottom lies on grid planes,
    // where it takes the X and Y lines of the floor's plane while the Z lines end on it.
    load(SimDefs{});
    box(0, 0, -10, 30, 20, 0);
    std::string nc = "%\nT1 M6\nG90 G00 X-6. Y0. Z10. S3000 M3\n";
    char line[96];
    for (const char* depth : {"-2.", "-4."})
        for (int row = 0; row < 3; ++row) {
            std::snprintf(line, sizeof line, "G00 X-6. Y%d.\nG01 Z%s F500.\nX%d.\nG00 Z10.\n", 3 + 3 * row, depth,
                          depth[1] == '2' ? 36 : 20);
            nc += line;
        }
    ASSERT_EQ(run(nc + "M30\n%\n").kind, RUN_END_FINISHED);
    expect_closed_solid(stl_of_work(), "flat floors");
}

TEST_F(StockSurface, DrilledHoles)
{
    // Flat-bottomed holes to a grid plane, one of them cut into by a wider and deeper pecked
    // hole, and a round-bottomed one between grid planes.
    SimDefs d;
    d.ttl = "MAGAZINE 1 FLAT 8, 40\nLENGTH 90\nMAGAZINE 2 FLAT 10, 40\nLENGTH 90\nMAGAZINE 3 BALL 6, 40\nLENGTH 90\n";
    d.mtl += "ATC TYPE = DIRECT\nTOOL CHANGE POSITION = 0,0,400,0,0\n";
    load(d);
    box(0, 0, -20, 40, 30, 0);
    const std::string nc = "%\nT1 M6\nG90 G00 X14.7 Y14.3 Z10. S1500 M3\nG81 Z-10. R2. F120.\nX30. Y7.\nG80\n"
                           "G00 Z50.\nT2 M6\nG00 X20. Y20. Z10.\nG83 Z-15. R2. Q3. F100.\nG80\nG00 Z50.\n"
                           "T3 M6\nG00 X8. Y22. Z10.\nG81 Z-8.5 R2. F100.\nG80\nG00 Z50.\nM30\n%\n";
    RunOutcome r = run(nc);
    ASSERT_EQ(r.kind, RUN_END_FINISHED) << r.alarm_code << log_text();
    expect_closed_solid(stl_of_work(), "drilled holes");
}

TEST_F(StockSurface, TiltedCutsOnARotaryTable)
{
    // A table A/C machine turns the work under the vertical tool: slots at fixed tilts, then a
    // move turning both axes while it cuts.
    SimDefs d;
    d.define = "PITCH(MOVE)=0.5\n";
    d.ctl += "ROTARY1 CHAR = A\nROTARY2 CHAR = C\n";
    d.mtl += "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n";
    load(d);
    box(-20, -20, -20, 20, 20, 0, 0.5);
    std::string nc = "%\nT1 M6\nG90 G00 X0. Y0. Z60. A0 C0\n";
    const int tilts[4][3] = {{30, 0, -12}, {20, 45, -4}, {-25, 90, 4}, {15, 200, 12}};
    char line[128];
    for (const auto& t : tilts) {
        std::snprintf(line, sizeof line, "G00 X-40. Y%d. Z40. A%d. C%d.\nG01 Z-2. F500.\nX40. Z-4.\nG00 Z60.\n", t[2],
                      t[0], t[1]);
        nc += line;
    }
    nc += "G00 X-30. Y-15. Z40. A0 C0\nG01 Z-1. F400.\n";
    for (int k = 1; k <= 30; ++k) {
        const double s = k / 30.0;
        std::snprintf(line, sizeof line, "X%.3f Y%.3f Z%.3f A%.3f C%.3f\n", -30 + 60 * s, -15 + 30 * s,
                      -1 - 2 * std::sin(3 * s), 25 * std::sin(2 * s), 90 * s);
        nc += line;
    }
    RunOutcome r = run(nc + "G00 Z60.\nM30\n%\n");
    ASSERT_EQ(r.kind, RUN_END_FINISHED) << r.alarm_code << log_text();
    expect_closed_solid(stl_of_work(), "tilted cuts");
}

TEST_F(StockSurface, RunStoppedInsideARapidMove)
{
    // From Z5. in steps of 1 the rapid to Z-3. reaches Z0., the top, exactly: that step only
    // touches it, and the run stops at the next, 1 deep. To Z-2.5 its steps first bite 0.625
    // deep. Either way the stock is closed where the stop left it.
    load(SimDefs{});
    for (const char* target : {"-3.", "-2.5"}) {
        box(0, 0, -20, 100, 80, 0);
        const RunOutcome r = run(std::string("%\nT1 M6\nG90 G00 X10. Y20. Z5.\nG00 Z") + target +
                                 "\nG00 Z50.\nM30\n%\n");
        EXPECT_EQ(r.kind, RUN_END_ALARM) << target;
        EXPECT_EQ(r.alarm_code, 1) << target;
        const std::vector<Tri> tris = stl_of_work();
        EXPECT_EQ(unmatched_edges(tris), 0) << target;
        EXPECT_EQ(overused_edges(tris), 0) << target;
        expect_closed_solid(tris, target);
    }
}

} // namespace
