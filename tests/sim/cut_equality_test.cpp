// The saved stock does not depend on how the cutting is spread: the same programs run with one,
// two and eight cutting threads, and along the plain per-line path, leave stock files that are
// equal byte for byte, and equal to the files this code has always written for them (their
// fingerprints are kept below); their STL files, whose surface is walked on as many threads,
// are equal byte for byte too (one thread against eight) and to the files kept by fingerprint.
// (The bull's raster steps in planes that hold its axis take the material their torus sweeps
// off the lines square to those planes, which the files before left standing. The ball turning
// on the rotary table is cut in the sub-steps its balls' stray asks for, about a pivot between
// their centres, its sub-steps' axes as they are: within the same bound of the true sweep.)
#include "sim_fixture.h"

#include "models/zev.h"
#include "work/cut_job.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// A wavy free-form surface, as a CAM raster finish would follow it.
double surface(double x, double y)
{
    return -5.0 + 1.6 * std::sin(x * 0.31) * std::cos(y * 0.23) + 0.04 * x;
}

// Zig-zag raster along X over [x0, x1] x [y0, y1]: stepover `step`, points every `dx`, `lift`
// above the surface.
std::string raster(double x0, double x1, double y0, double y1, double step, double dx, double lift)
{
    std::string nc;
    char buf[128];
    bool forward = true;
    std::snprintf(buf, sizeof buf, "G00 X%.3f Y%.3f Z10.\n", x0, y0);
    nc += buf;
    for (double y = y0; y <= y1 + 1e-9; y += step) {
        for (int i = 0; i <= (int)std::lround((x1 - x0) / dx); i++) {
            const double x = forward ? x0 + i * dx : x1 - i * dx;
            std::snprintf(buf, sizeof buf, "G01 X%.3f Y%.3f Z%.3f F1500.\n", x, y,
                          surface(x, y) + lift);
            nc += buf;
        }
        forward = !forward;
    }
    return nc + "G00 Z10.\n";
}

struct Program {
    const char* name;
    std::string ctl, mtl;   // extra controller and machine lines
    std::string nc;
    uint64_t saved;         // fingerprint of the stock file this program has always left
    uint64_t stl_saved;     // and of its STL file
};

class CutEquality : public SimTeamTest {
protected:
    // Runs the program on a fresh 40 x 30 x 15 block (top at Z 0) at 0.25 mm with `threads`
    // cutting threads ("MULTI THREAD") or along the plain path, with the settings lines
    // `checks`; returns the stock file, and the STL file in *stl when given.
    std::string stock_after(const Program& p, const char* threads, bool plain,
                            std::string* stl = nullptr, const std::string& checks = "")
    {
        SimDefs d;
        d.define = std::string("PITCH(MOVE)=0.5\nMULTI THREAD=") + threads + "\n" + checks;
        d.ttl = "MAGAZINE 1 BALL 6, 20\nLENGTH 70\nMAGAZINE 2 FLAT 8, 25\nLENGTH 80\n"
                "MAGAZINE 3 BULL 8, 1.5, 25\nLENGTH 80\nMAGAZINE 4 VERTICAL 10, 2, 30\n"
                "LENGTH 80\n";
        d.ctl += p.ctl;
        d.mtl += p.mtl;
        load(d);
        box(0, 0, -15, 40, 30, 0, 0.25);
        g_cut_plain = plain;
        RunOutcome r = run(p.nc);
        g_cut_plain = 0;
        EXPECT_EQ(r.kind, RUN_END_FINISHED) << "alarm " << r.alarm_code;
        const std::string file = path("stock.zev");
        static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        static const double zero[3] = {0, 0, 0};
        EXPECT_EQ(zev_write(&g_works[0], file.c_str(), 0, 0, 0, identity, zero), ZEV_WRITE_OK);
        if (stl) {
            EXPECT_EQ(zev_write(&g_works[0], path("stock.STL").c_str(), 1, 0, 0, identity, zero),
                      ZEV_WRITE_OK);
            *stl = get("stock.STL");
        }
        return get("stock.zev");
    }
};

TEST_F(CutEquality, StockFilesAreTheSameWhateverTheThreadCountAndPath)
{
    const uint64_t uncut =
        bytes_fingerprint(stock_after({"nothing", "", "", "M30\n", 0, 0}, "1", false));
    const Program programs[] = {
        {"ball raster", "", "",
         "T1 M6\nS8000 M3\n" + raster(-2, 42, 2, 28, 3.0, 1.0, 0.0) + "M30\n",
         0x8c46fa2391e0b189ull, 0x42e6da842a7a47a7ull},
        {"flat pocket and plunges", "", "",
         "T2 M6\nS6000 M3\nG00 X10. Y10. Z5.\nG01 Z-4. F300.\nG01 X30. F900.\n"
         "G02 X30. Y20. R5.\nG01 X10.\nG03 X10. Y10. R5.\nG00 Z5.\n"
         "G00 X20. Y15.\nG01 Z-8.5 F200.\nG00 Z5.\nG00 X35. Y25.\nG01 Z-6.\nG01 X5. Y5. Z-7.\n"
         "G00 Z5.\nM30\n",
         0x17d2c19a72f3ffa1ull, 0x0ac3de68545b7f11ull},
        {"bull raster", "", "",
         "T3 M6\nS8000 M3\n" + raster(-3, 43, 1, 29, 4.0, 1.15, -0.7) + "M30\n",
         0xc85dbf17c6e52056ull, 0x83275aee3214c634ull},
        {"vertical contour", "", "",
         "T4 M6\nS8000 M3\nG00 X-2. Y-2. Z5.\nG01 Z-7. F500.\nG01 X42.\nG01 Y32.\nG01 X-2.\n"
         "G01 Y-2.\nG00 Z5.\nM30\n",
         0x0b32094eabf92eb2ull, 0x538c23bb2e811b60ull},
        {"tilted ball on a rotary table",
         "ROTARY1 CHAR = A\nROTARY2 CHAR = C\n",
         "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n",
         "T1 M6\nS8000 M3\nG00 Z20.\nG01 X5. Y15. A20. C10. F3000.\nG01 Z-2. F600.\n"
         "G01 X35. Y12. Z-3. A-15. C25.\nG01 X20. Y5. Z-1. A25. C-20.\nG01 Z20. F3000.\nM30\n",
         0xe84d242830e84079ull, 0x0b26bbe59136c9e5ull},
    };
    for (const Program& p : programs) {
        // Its turning steps take up to a thousand sub-steps each: minutes under the sanitizers,
        // whose other programs here run the same threads.
        if (under_sanitizer() && p.mtl.find("ROTARY") != std::string::npos)
            continue;
        SCOPED_TRACE(p.name);
        std::string stl_one, stl_eight;
        const std::string one = stock_after(p, "1", false, &stl_one);
        EXPECT_NE(bytes_fingerprint(one), uncut);
        EXPECT_TRUE(one == stock_after(p, "2", false));
        EXPECT_TRUE(one == stock_after(p, "8", false, &stl_eight));
        EXPECT_TRUE(one == stock_after(p, "1", true));
        EXPECT_GT(stl_one.size(), 84u + 50u * 1000u);
        EXPECT_TRUE(stl_one == stl_eight);
        EXPECT_EQ(bytes_fingerprint(one), p.saved);
        EXPECT_EQ(bytes_fingerprint(stl_one), p.stl_saved);
    }
}

// The length and chip checks' measuring level keeps the largest values a run's lines need, which
// each cutting thread finds on its own lines: the reports hold the same values, and the stock is
// the same, whatever the thread count and path.
TEST_F(CutEquality, LengthAndChipReportsAreTheSameWhateverTheThreadCountAndPath)
{
    // Every tool of the table, the ball first on a tilted table, the vertical one with its core
    // in the material.
    const Program p{
        "every tool", "ROTARY1 CHAR = A\nROTARY2 CHAR = C\n",
        "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n",
        "T1 M6\nS8000 M3\nG00 Z20.\nG01 X5. Y15. A20. C10. F3000.\nG01 Z-2. F600.\n"
        "G01 X35. Y12. Z-3.\nG01 Z20. F3000.\nG01 A0. C0.\n" +
            raster(-2, 20, 2, 28, 3.0, 1.0, -0.5) +
            "T2 M6\nS6000 M3\nG00 X10. Y10. Z5.\nG01 Z-4. F300.\nG01 X30. F900.\n"
            "G02 X30. Y20. R5.\nG01 X10.\nG03 X10. Y10. R5.\nG00 Z5.\n"
            "G00 X20. Y15.\nG01 Z-8.5 F200.\nG00 Z5.\n"
            "T3 M6\nS8000 M3\n" + raster(22, 42, 1, 29, 4.0, 1.15, -0.7) +
            "T4 M6\nS8000 M3\nG00 X30. Y15. Z5.\nG01 Z-10. F200.\nG01 X34. Y18.\nG00 Z5.\n"
            "M30\n",
        0, 0};
    // Measuring never changes what is cut: every variant ends in the one stock.
    struct Checks {
        const char* define;
        const char* report;
        const char* lines;      // the report but for its first line, the program's path
    };
    const Checks checks[] = {
        {"HEIGHT CHECK=OUTPUT\n", "height.txt",
         "T01:Ball End mill:Height=   7.895\nT02:Flat End mill:Height=   5.000\n"
         "T03:Bull End mill:Height=   6.822\nT04:Vertical Mill:Height=   7.842\n"},
        {"CHIP-W CHECK=OUTPUT\n", "chip-w.txt",
         "T01:Ball End mill:NOT VERTICAL \nT02:Flat End mill:NOT VERTICAL \n"
         "T03:Bull End mill:NOT VERTICAL \nT04:Vertical Mill:TipW=   5.000\n"},
        {"INTERFERENCE=YES\nARBOR CHECK=OUTPUT\nHEIGHT CHECK=OUTPUT\n", "length.txt",
         "T01:Ball End mill:ARBOR not defined :Height=   7.895\n"
         "T02:Flat End mill:ARBOR not defined :Height=   5.000\n"
         "T03:Bull End mill:ARBOR not defined :Height=   6.822\n"
         "T04:Vertical Mill:ARBOR not defined :Height=   7.842\n"},
    };
    auto report = [&](const char* name) {
        const std::string all = get(name);
        return all.substr(all.find('\n') + 1);  // a text of one line stays whole
    };
    for (const Checks& c : checks) {
        SCOPED_TRACE(c.define);
        const std::string one = stock_after(p, "1", false, nullptr, c.define);
        const std::string lines = report(c.report);
        EXPECT_EQ(lines, c.lines);
        for (const char* threads : {"2", "8"}) {
            EXPECT_TRUE(one == stock_after(p, threads, false, nullptr, c.define)) << threads;
            EXPECT_EQ(report(c.report), lines) << threads;
        }
        EXPECT_TRUE(one == stock_after(p, "1", true, nullptr, c.define));
        EXPECT_EQ(report(c.report), lines);
        EXPECT_EQ(bytes_fingerprint(one), 0x16a4a75f769f8aa2ull);
    }
}

} // namespace
