// Malformed, truncated and hostile programs: each ends with a stop code or a named
// message, never a crash, an overflow or a hang; and a bounded random mutation run of the
// whole interpreter in every dialect (fixed seed, a few hundred programs).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "nc/nc_state.h"
#include "nc_harness.h"

namespace {

const char* kSeed =
    "%\nO0001\nG90 G54 G17\nT1 M6\nG43 H1 Z50.\nS1000 M3\nG0 X0 Y0\nG1 Z-1. F100\n"
    "G2 X10. Y0 I5. J0\nG3 X0 Y0 R-5.\nG81 X20. Y0 Z-5. R2. F80\nX30.\nG83 X40. Q1. K2\nG80\n"
    "G68 X0 Y0 R45.\nG1 X5.\nG69\nG51.1 X0\nG2 X-5. I-2.5\nG50.1 X0\n(COMMENT)\n"
    "G6.2 P3 X0 Y0 Z-1. R1. K0 F200\nX10. Y10. R0.7 K0\nX20. Y0 K0\nK1.\nK1.\nK1.\nM98 P1000\nM30\n"
    "O1000\nG91 G1 X1.\nM98 P1000\nM99\n%\n";

const char kBinary[] = "G0 X1.\x01\x02\xff\xfe\0Y2.\n\x80\x81\n";

struct Hostile { const char* name; std::string text; bool index; int end; int min_warnings; };

TEST(NcRobustness, HostileProgramsEndCleanly)
{
    const Hostile cases[] = {
        {"unterminated comment", "G0 X1. (no close\nG0 Y2.\n", false, 0, 0},
        {"letters without values", "G\nX\nX Y10.\nG1 X(\n", false, 0, 3},
        {"huge numbers", "G1 X1e400 F1e400\nG1 Y99999999999999999999999999999.\n", false, 7, 1},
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
        EXPECT_EQ(c.end == 0 ? 2 : 0, r.eof);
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

// A position or a turn beyond 99999.9999 (a lost decimal point, a stray run of digits) stops
// the data at its block with stop code 7 and one line naming it, before any of its moves: an
// OSP peck cycle to a level of -2147483.648 (thousands of moves of a million steps each), a
// Heidenhain turn of C by 999999999 degrees and a drilling depth of 13 digits, a block read
// ahead by the radius compensation, and repeated incremental holes that step out of the range.
TEST(NcRobustness, ValuesBeyondTheRangeStopTheData)
{
    struct Case {
        const char* product;
        const char* text;
        size_t moves;
        const char* warning;
    };
    const Case cases[] = {
        {"OSP", "G107\nG138\nG81 X10. Y-2147483648 Z-5. R2.\nG83 X20. K3.\nM30\n", 0,
         "line 3: a level of the canned cycle is beyond the range of 99999.9999: the data ends here"},
        {"HEIDENHAIN", "BEGIN PGM P MM\nL X+10 Y+0 R0 FMAX\nL C999999999 F100\nEND PGM P MM\n", 1,
         "line 3: C turning by 999999999 is beyond the range of 99999.9999: the data ends here"},
        {"HEIDENHAIN",
         "BEGIN PGM P MM\nL Z+50 R0 FMAX\nCYCL DEF 200 DRILLING ~\n  Q200=2 ~\n  Q201=-1000000000000 ~\n"
         "  Q206=150 ~\n  Q202=5 ~\n  Q203=+0 ~\n  Q204=50\nL X+10 Y+10 R0 FMAX M99\nEND PGM P MM\n",
         1, "line 10: a level of the canned cycle is beyond the range of 99999.9999: the data ends here"},
        {"FANUC", "G0 X-99999.9999 Y99999.9999 Z-99999.9999\nG1 X100000. F10\n", 1,
         "line 2: X100000 is beyond the range of 99999.9999: the data ends here"},
        {"FANUC", "G0 X0 Y0\nG41 D1 G1 X10. F100\nY99999999.\nX20.\nG40 X0\n", 0,
         "line 3: Y99999999 is beyond the range of 99999.9999: the data ends here"},
        {"FANUC", "G91 G81 X50000. Z-1. R-1. K3 F10\n", 0,
         "line 1: move 5 of the canned cycle is beyond the range of 99999.9999: the data ends here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nc_test_defaults();
        nc_test_config("PRODUCT", c.product);
        nc_test_config("DECIMAL", "NORMAL");
        nc_test_config("ROTARY", "BC");
        nc_test_config("ROTTYPE", "2");
        NcRunResult r = nc_test_run(c.text, {}, 1000);
        EXPECT_EQ(7, r.end);
        EXPECT_EQ(0, r.eof);
        EXPECT_EQ(c.moves, r.moves.size());
        EXPECT_EQ(1, r.warnings);
        EXPECT_EQ(c.warning, r.last_warning);
    }
    nc_test_defaults();
}

// A peck cycle with more pecks than the point list holds is drilled short of its bottom: it
// says so, as a repeat count beyond the list does.
TEST(NcRobustness, PeckCycleBeyondTheListSaysItIsCutShort)
{
    nc_test_defaults();
    NcRunResult r = nc_test_run("G83 X0 Z-99999. R0 Q1. F10\n", {}, 60000);
    EXPECT_EQ(2, r.eof);
    ASSERT_EQ(49999u, r.moves.size());
    EXPECT_EQ(1, r.warnings);
    EXPECT_EQ("line 1: canned cycle cut short at 49999 moves", r.last_warning);
    EXPECT_EQ("L1 G0 (0,0,-16665.9)->(0,0,0) F10 S0/M5 T0 #49999 up", r.moves.back());
}

// Small programs of each dialect, the seeds the mutations start from.
struct DialectSeed { int product; int osp, heidenhain, siemens; const char* text; };
const DialectSeed kDialectSeeds[] = {
    {0, 0, 0, 0, kSeed},
    {1, 1, 0, 0,
     "$O1234%\nO1234\nG15 H1\nG90 G0 X0 Y0 Z50.\nG56 H1 Z10.\nCALL OSUB\nG81 X10. Y0 Z-5. R2. F100\n"
     "G83 X20. I1. J2. K3.\nG80\nG11 P45. X0 Y0\nG1 X5. F100\nG10\nG126 X10. Y0 I5. J0 B30.\n"
     "G16 H2 X1.\nG137 C10.\nG136\nGOTO NEND\nG0 X99.\nNEND M02\nOSUB\nG91 G1 X1.\nRTS\n%\n"},
    {11, 0, 1, 0,
     "BEGIN PGM P1 MM\nBLK FORM 0.1 Z X+0 Y+0 Z-20\nTOOL CALL 1 Z S1000 DL+0.1 DR-0.05\n"
     "L Z+50 R0 FMAX M3\nCYCL DEF 200 DRILLING Q200=2 Q201=-10 Q206=150 Q202=5 Q211=0 Q203=+0 Q204=50\n"
     "L X+10 Y+10 R0 FMAX M99\nCC X+0 Y+0\nLP PR+20 PA+0 RL F200\nCP IPA+90 DR+\nC X+0 Y+20 DR-\n"
     "CYCL DEF 7.0 DATUM SHIFT\nCYCL DEF 7.1 X+10\nCYCL DEF 247 Q339=+1\n"
     "PLANE SPATIAL SPA+0 SPB+45 SPC+0 SEQ- TURN FMAX\nPLANE RESET STAY\nCALL PGM SUB1.H\n"
     "L X+0 Y+0 M91\nM128\nL X+1 B+30\nM129\n* note\nEND PGM P1 MM\n"},
    {0, 0, 0, 1,
     "%_N_MAIN_MPF\nG17 G90 G54 ; comment\nT=\"MILL10\" M6\nD1\nG0 X0 Y0 Z50. S2000 M3\nTRAORI\n"
     "G1 X10. Y0 Z0 A3=0 B3=0 C3=1 F500\nORIEULER A2=10 B2=20 C2=0\n"
     "CYCLE800(1,\"TC1\",0,57,0,0,0,0,30,0,0,0,0,1)\nG2 X20. Y0 I5. J0\nTRAFOOF\nG4 F2\nSUPA Z0\nM30\n"},
};

// Words and phrases of every dialect, inserted where the mutation lands.
const char* const kPhrases[] = {
    "G2 ", "G3 ", "G68 ", "G69", "G51.1 ", "G50.1 ", "G51 ", "G41 ", "G40", "G83 ", "G73 ", "G84 ",
    "G10 L2 ", "G10 L20 ", "G10 L12 ", "G54.1 ", "G43.4 ", "G43 ", "G49", "G92 ", "G52 ", "G28 ", "G30 ",
    "G53 ", "G6.2 ", "G126 ", "K1.\n", "G12.1", "G7.1 ", "G68.2 ", "G254", "G8110", "G39", "G65 ", "M98 ", "M99", "M198 ",
    "M30", "GOTO", "CALL ", "RTS", "CYCL DEF ", "CC ", "LP ", "TRAORI", "CYCLE800(", "T=", "A3=", "END PGM",
    "PLANE ", "#1=", "<", ">", "TOOL CALL ", "CYCL CALL", "CP ", "C ", "L ", "LP ", "DR+", "DR-", "FMAX",
    "Q339=", "Q202=", "CALL PGM ", "IPA", "PA", "PR", "RL", "R0", "M91", "CALL OO88 ", "PH", "PP", "PCA",
    "A2=", "TRAFOOF", "SUPA", "ORIRPY2", "X=", "R1=", "CYCLE83(", "MCALL", "CALL O", "P01", "P02"};

std::string mutate(std::mt19937& rng, std::string s)
{
    static const char alphabet[] = "GXYZIJKRPQLMTDHFSNOABCW0123456789.-+ ()/%;#=*<>\t\r\n\x80\xff";
    int edits = 1 + static_cast<int>(rng() % 12);
    for (int e = 0; e < edits && !s.empty(); e++) {
        size_t pos = rng() % s.size();
        char c = alphabet[rng() % (sizeof alphabet - 1)];
        switch (rng() % 7) {
        case 0: s[pos] = c; break;
        case 1: s.insert(pos, 1, c); break;
        case 2: s.erase(pos, 1 + rng() % 8); break;
        case 3: s.insert(pos, std::string(1 + rng() % 1200, c)); break;
        case 4: s.insert(pos, s.substr(rng() % s.size(), rng() % 200)); break;  // repeated lines
        case 5: s.insert(pos, kPhrases[rng() % std::size(kPhrases)]); break;
        default: s.resize(pos); break;  // truncated program
        }
    }
    return s;
}

TEST(NcRobustness, RandomMutationsTerminate)
{
    std::mt19937 rng(20261212);
    for (int i = 0; i < 400; i++) {
        const DialectSeed& seed = kDialectSeeds[i % std::size(kDialectSeeds)];
        std::string text = mutate(rng, seed.text);
        nc_test_defaults();
        g_product = seed.product;
        g_is_osp = seed.osp;
        g_is_heidenhain = seed.heidenhain;
        g_is_siemens = seed.siemens;
        g_rot_type = (i >> 2) % 4;
        nc_test_config("INDEX", (i & 1) ? "ON" : "OFF");
        nc_test_config("EOR", (i & 2) ? "%" : "");
        nc_test_config("RTOL", (i & 4) ? "0.01" : "1000000");
        nc_test_config("DECIMAL", (i & 8) ? "NORMAL" : "NO");
        nc_test_config("H1", "10");
        nc_test_config("D1", "5");
        // A line may call a canned cycle that fills the whole point list (a peck of
        // 0.001 does), so the bound grows with the lines, up to twenty such lines.
        int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        int budget = 60000 + 10 * static_cast<int>(text.size()) + NC_CYCLE_POINT_MAX * std::min(lines, 20);
        NcRunResult r = nc_test_run(text, {{"O0005", "G0 Y5.\nM99\n"}, {"SUB1.H", "L X+1\nEND PGM\n"}}, budget);
        ASSERT_LT(r.steps, budget) << "program " << i;
        ASSERT_TRUE(r.eof == 2 || r.end > 0) << "program " << i;
    }
}

}  // namespace
