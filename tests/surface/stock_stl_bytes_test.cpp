// The stock's STL after real runs, byte for byte with its facets in their order: slots with
// walls on grid planes and off them, walls thinner than the pitch and of one pitch, a ball
// raster and drilled holes, each at two or three pitches. The files are held by fingerprints, so
// that a faster walk of the mesh builder cannot change a byte of what users keep.
#include "../models/mesh_check.h"
#include "../sim/sim_fixture.h"

#include "models/zev.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

class StockStlBytes : public SimRunTest {};

// A slot of the D10 flat along Y 10 from the left face to X 22, 3 deep: walls at Y 5 and 15 and a
// floor at Z -3, on grid planes at these pitches.
const char kSlotOnGrid[] = "G00 X-6. Y10. Z5.\nG01 Z-3. F500.\nX22.\nG00 Z50.\n";
// A slot between grid planes, closed at both ends, then one across it at a slant.
const char kSlotsOffGrid[] = "G00 X4.1 Y10.13 Z5.\nG01 Z-2.87 F500.\nX25.3\nG00 Z5.\n"
                             "G00 X6.37 Y3.71\nG01 Z-4.61\nX23.9 Y16.44\nG00 Z50.\n";
// Grooves of a 6 flat (T2) along X leaving a wall 0.3 thick from Y 7 to Y 7.3 and one 1 thick from
// Y 13.3 to Y 14.3, 4 deep.
const char kThinWalls[] = "T2 M6\nG00 X-5. Y4. Z5.\nG01 Z-4. F500.\nX35.\nG00 Z5.\nY10.3\nG01 Z-4.\nX-5.\n"
                          "G00 Z5.\nY17.3\nG01 Z-4.\nX35.\nG00 Z50.\n";
// Rows of a 6 ball (T3) over a wavy surface.
std::string ball_rows()
{
    std::string nc = "T3 M6\n";
    char line[96];
    for (int row = 0; row < 6; ++row) {
        const double y = 2.0 + 3.1 * row;
        for (int k = 0; k <= 40; ++k) {
            const double x = -2.0 + 0.85 * k;
            const double z = -2.5 + 1.5 * std::sin(x / 5.0) * std::cos(y / 4.0);
            std::snprintf(line, sizeof line, k == 0 ? "G00 X%.3f Y%.3f\nG01 Z%.3f F800.\n" : "X%.3f Y%.3f Z%.3f\n", x,
                          y, z);
            nc += line;
        }
        nc += "G00 Z10.\n";
    }
    return nc + "G00 Z50.\n";
}
// Holes of the D10 flat to a grid plane and between grid planes, one cut into by the next.
const char kHoles[] = "G00 X8. Y6. Z10.\nG81 Z-6. R2. F120.\nX14.7 Y9.3 Z-7.3\nX25.1 Y14.9 Z-3.05\nG80\nG00 Z50.\n";

} // namespace

TEST_F(StockStlBytes, FilesOfRealRunsKeepTheirBytes)
{
    SimDefs d;
    d.ttl = "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\nMAGAZINE 2 FLAT 6, 40\nLENGTH 90\nMAGAZINE 3 BALL 6, 40\nLENGTH 90\n";
    d.mtl += "ATC TYPE = DIRECT\nTOOL CHANGE POSITION = 0,0,400,0,0\n";
    struct Case {
        const char* what;
        std::string nc;
        double pitch;
        uint32_t facets;
        uint64_t bytes;
    };
    const Case cases[] = {
        {"slot on grid planes at 0.5", kSlotOnGrid, 0.5, 3418, 0xb60d22efba426c22ull},
        {"slot on grid planes at 0.25", kSlotOnGrid, 0.25, 14062, 0xd055c37c39d6eb27ull},
        {"slots off the grid at 0.5", kSlotsOffGrid, 0.5, 6912, 0x4939c808271c54abull},
        {"slots off the grid at 0.25", kSlotsOffGrid, 0.25, 25996, 0xd321fad18eccf961ull},
        {"slots off the grid at 0.2", kSlotsOffGrid, 0.2, 40556, 0x15c4706edb244de6ull},
        {"thin walls at 0.5", kThinWalls, 0.5, 9122, 0x33ace4b47fad6ff0ull},
        {"thin walls at 0.25", kThinWalls, 0.25, 36224, 0xc2e1d872603a8aecull},
        {"ball rows at 0.5", ball_rows(), 0.5, 7522, 0xc6c09222f7caa342ull},
        {"ball rows at 0.25", ball_rows(), 0.25, 29244, 0xaabfc7cfff361cadull},
        {"holes at 0.5", kHoles, 0.5, 6382, 0x34a2677b3c8e264cull},
        {"holes at 0.2", kHoles, 0.2, 38352, 0xea4072324bdcef3full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        load(d);
        box(0, 0, -10, 30, 20, 0, c.pitch);
        const RunOutcome r = run("%\nT1 M6\nG90 S3000 M3\n" + c.nc + "M30\n%\n");
        ASSERT_EQ(r.kind, RUN_END_FINISHED) << r.alarm_code << log_text();
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
        ASSERT_EQ(zev_write(&g_works[0], path("stock.STL").c_str(), 1, 0, 0, identity, zero), ZEV_WRITE_OK);
        const std::vector<uint8_t> b = read_file_bytes(path("stock.STL"));
        ASSERT_GE(b.size(), 84u);
        const uint32_t facets = b[80] | b[81] << 8 | b[82] << 16 | (uint32_t)b[83] << 24;
        EXPECT_EQ(facets, c.facets);
        EXPECT_EQ(fingerprint(b.data(), b.size()), c.bytes);
    }
}
