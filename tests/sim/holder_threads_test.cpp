// The holder check does not depend on how the cutting is spread: a run whose holder meets the
// stock, measured ("ARBOR CHECK" at OUTPUT) or stopping at it (STOP), leaves the same stock,
// run log and reports with one, two and eight cutting threads, and the same as this code has
// always left for it (their fingerprints are kept below).
#include "sim_fixture.h"

#include "models/zev.h"
#include "work/holder_probe.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Zig-zag raster along X, stepover `step`, a point every millimetre, over a wavy floor `depth`
// below the top, with a plunge at its end deeper than the holder clears.
std::string holder_raster(double depth, double plunge)
{
    std::string nc = "T1 M6\nS8000 M3\nG00 X-2. Y2. Z10.\n";
    char buf[128];
    bool forward = true;
    for (double y = 2.0; y <= 28.0 + 1e-9; y += 2.0) {
        for (int i = 0; i <= 44; i++) {
            const double x = forward ? -2.0 + i : 42.0 - i;
            std::snprintf(buf, sizeof buf, "G01 X%.3f Y%.3f Z%.3f F1500.\n", x, y,
                          -depth + 1.2 * std::sin(x * 0.3) * std::cos(y * 0.2));
            nc += buf;
        }
        forward = !forward;
    }
    std::snprintf(buf, sizeof buf, "G00 Z5.\nG00 X20. Y15.\nG01 Z%.3f F300.\nG00 Z10.\n", -plunge);
    return nc + buf + "M30\n";
}

class HolderThreads : public SimTeamTest {
protected:
    // Every batch's holders are tested on the team, however cheap.
    void SetUp() override
    {
        SimTeamTest::SetUp();
        g_holder_probe_team_visits = 0.0;
    }
    void TearDown() override
    {
        g_holder_probe_team_visits = 20000.0;
        SimTeamTest::TearDown();
    }
    // The run's outputs with `threads` cutting threads and the settings lines `checks`: the
    // stock file, the run log and the report files that the run wrote, one after the other.
    std::string outputs(const char* threads, const std::string& checks, const std::string& nc)
    {
        SimDefs d;
        d.define = std::string("PITCH(MOVE)=0.5\nMULTI THREAD=") + threads + "\n" + checks;
        // A ball whose holder stands 9 above its tip: the raster's floor puts it in the stock.
        d.ttl = "ARBOR 24, 6, 40, 10\nMAGAZINE 1 BALL 6, 20\nLENGTH 9\n";
        for (const char* name : {"velmor.log", "length.txt", "interference.txt", "interference2.txt"})
            fs::remove(path(name));
        load(d);
        box(0, 0, -15, 40, 30, 0, 0.25);
        const RunOutcome r = run(nc);
        std::string all = "kind " + std::to_string(r.kind) + " alarm " +
                          std::to_string(r.alarm_code) + "\n";
        static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        static const double zero[3] = {0, 0, 0};
        EXPECT_EQ(zev_write(&g_works[0], path("stock.zev").c_str(), 0, 0, 0, identity, zero),
                  ZEV_WRITE_OK);
        const std::string stock = get("stock.zev");
        all += log_text();
        for (const char* name : {"length.txt", "interference.txt", "interference2.txt"}) {
            if (!exists(name))
                continue;
            const std::string text = get(name);
            // The first line of the length report is the program's path.
            all += name;
            all += name == std::string("length.txt") ? text.substr(text.find('\n') + 1) : text;
        }
        // The folder of the run changes from run to run.
        for (size_t at = all.find(dir_.string()); at != std::string::npos;
             at = all.find(dir_.string()))
            all.erase(at, dir_.string().size());
        texts_ = all;
        return all + stock;
    }
    std::string texts_;     // the last run's outputs but for its stock
};

TEST_F(HolderThreads, HolderFindingsAreTheSameWhateverTheThreadCount)
{
    struct Case {
        const char* name;
        std::string checks;
        double depth, plunge;
        const char* texts;  // the outputs but for the stock
        uint64_t kept;      // fingerprint of all that this code has always left
    };
    const Case cases[] = {
        {"measured", "INTERFERENCE=YES\nARBOR CHECK=OUTPUT\nHEIGHT CHECK=OUTPUT\n", 4.0, 13.0,
         "kind 1 alarm 0\n/main.nc\nlength.txtT01:Ball End mill:Length=  11.300:Height=   6.196\n",
         0x2b01804d9ac8b0e1ull},
        {"stopping", "INTERFERENCE=YES\nARBOR CHECK=STOP\n", 4.0, 13.0,
         "kind 1 alarm 0\n/main.nc\ninterference.txt<<< INTERFERENCE INFORMATION >>>\n"
         "--------------\nARBOR\n636:G01 Z-13.000 F300.\n",
         0x13f03fc7216f16f8ull},
        {"stopping, clear", "INTERFERENCE=YES\nARBOR CHECK=STOP\n", 2.0, 3.0,
         "kind 1 alarm 0\n/main.nc\n", 0xda32f7d9a4a24db6ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string nc = holder_raster(c.depth, c.plunge);
        const std::string one = outputs("1", c.checks, nc);
        const std::string texts = texts_;
        EXPECT_TRUE(outputs("2", c.checks, nc) == one) << texts_;
        EXPECT_TRUE(outputs("8", c.checks, nc) == one) << texts_;
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(bytes_fingerprint(one), c.kept);
    }
}

} // namespace
