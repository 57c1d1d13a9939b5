// Malformed, truncated and hostile programs: each ends with a stop code or a named
// message, never a crash, an overflow or a hang; and a bounded random mutation run of the
// whole interpreter (fixed seed, a few hundred programs).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "nc/nc_state.h"
#include "nc_harness.h"

namespace {

const char* kSeed =
    "%\nO0001\nG90 G54 G17\nT1 M6\nG43 H1 Z50.\nS1000 M3\nG0 X0 Y0\nG1 Z-1. F100\n"
    "G2 X10. Y0 I5. J0\nG3 X0 Y0 R-5.\nG81 X20. Y0 Z-5. R2. F80\nX30.\nG83 X40. Q1. K2\nG80\n"
    "G68 X0 Y0 R45.\nG1 X5.\nG69\nG51.1 X0\nG2 X-5. I-2.5\nG50.1 X0\n(COMMENT)\nM98 P1000\nM30\n"
    "O1000\nG91 G1 X1.\nM98 P1000\nM99\n%\n";

const char kBinary[] = "G0 X1.\x01\x02\xff\xfe\0Y2.\n\x80\x81\n";

struct Hostile { const char* name; std::string text; bool index; int end; int min_warnings; };

TEST(NcRobustness, HostileProgramsEndCleanly)
{
    const Hostile cases[] = {
        {"unterminated comment", "G0 X1. (no close\nG0 Y2.\n", false, 0, 0},
        {"letters without values", "G\nX\nX Y10.\nG1 X(\n", false, 0, 3},
        {"huge numbers", "G1 X1e400 F1e400\nG1 Y99999999999999999999999999999.\n", false, 0, 0},
        {"binary bytes", std::string(kBinary, sizeof kBinary - 1), false, 0, 0},
        {"recursive call", "M98 P1\nM30\nO1\nG91 X1.\nM98 P1\nM99\n", true, 0, 1},
        {"M99 skipped in memory", "M98 P2\nM30\nO2\nG0 X1.\n/M99\nO3\nG0 X9.\nM99\n", true, 0, 1},
        {"peck of zero", "G83 X1. Z-5. R1. Q0 F10\nG83 X2. Q-1.\n", false, 0, 1},
        {"missing GOTO target", "G0 X1.\nGOTO 99\nG0 X2.\nM30\n", true, 0, 1},
        {"macro call", "G65 P9000 A1.\nG0 X1.\n", false, 0, 1},
        {"sub-program name outside", "M98 <../../etc/passwd>\nM98 </abs>\nM98 <no close\n", false, 0, 3},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        nc_test_defaults();
        nc_test_config("INDEX", c.index ? "ON" : "OFF");
        nc_test_config("SKIP", "1");
        NcRunResult r = nc_test_run(c.text, {}, 10000);
        EXPECT_LT(r.steps, 10000);
        EXPECT_EQ(c.end, r.end);
        EXPECT_EQ(2, r.eof);
        EXPECT_GE(r.warnings, c.min_warnings) << r.last_warning;
    }
}

TEST(NcRobustness, HugeRepeatCountIsCutAtTheListLimit)
{
    nc_test_defaults();
    NcRunResult r = nc_test_run("G91 G81 X1. Z-1. R-1. K99999999 F10\n", {}, 300000);
    EXPECT_EQ(2, r.eof);
    EXPECT_LT(r.steps, 60000);
    EXPECT_EQ(1, r.warnings);
}

std::string mutate(std::mt19937& rng, std::string s)
{
    static const char alphabet[] = "GXYZIJKRPQLMTDHFSNO0123456789.-+ ()/%;#\r\n\x80\xff";
    int edits = 1 + static_cast<int>(rng() % 12);
    for (int e = 0; e < edits && !s.empty(); e++) {
        size_t pos = rng() % s.size();
        char c = alphabet[rng() % (sizeof alphabet - 1)];
        switch (rng() % 5) {
        case 0: s[pos] = c; break;
        case 1: s.insert(pos, 1, c); break;
        case 2: s.erase(pos, 1 + rng() % 8); break;
        case 3: s.insert(pos, std::string(1 + rng() % 1200, c)); break;
        default: s.resize(pos); break;  // truncated program
        }
    }
    return s;
}

TEST(NcRobustness, RandomMutationsTerminate)
{
    std::mt19937 rng(20261212);
    for (int i = 0; i < 300; i++) {
        std::string text = mutate(rng, kSeed);
        nc_test_defaults();
        nc_test_config("INDEX", (i & 1) ? "ON" : "OFF");
        nc_test_config("EOR", (i & 2) ? "%" : "");
        nc_test_config("RTOL", (i & 4) ? "0.01" : "1000000");
        nc_test_config("H1", "10");
        int budget = 60000 + 10 * static_cast<int>(text.size());
        NcRunResult r = nc_test_run(text, {}, budget);
        ASSERT_LT(r.steps, budget) << "program " << i;
        ASSERT_TRUE(r.eof == 2 || r.end > 0) << "program " << i;
    }
}

}  // namespace
