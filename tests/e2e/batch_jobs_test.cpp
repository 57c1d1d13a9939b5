// velmor-batch as a process: command-line jobs, scripts with every keyword that works without a
// window, the hold after an alarm, conversions and the failure exits (stopped runs: batch_stop_test).
#include <gtest/gtest.h>

#include "batch_job.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What a stock file holds: its placement and, per family, the ends of its lines.
struct Stock {
    double placement[12] = {};
    int32_t n[3] = {};
    struct End {
        int family;   // 0 Z lines, 1 Y lines, 2 X lines (the file's order)
        double value;
        uint8_t colour;
    };
    std::vector<End> ends;

    explicit Stock(const std::string& zev)
    {
        if (zev.size() < 152)
            return;
        std::memcpy(placement, zev.data() + 12, sizeof placement);
        std::memcpy(n, zev.data() + 108, sizeof n);
        const int64_t lines[3] = {int64_t(n[0]) * n[1], int64_t(n[2]) * n[0], int64_t(n[1]) * n[2]};
        size_t at = 152;
        for (int f = 0; f < 3; f++) {
            for (int64_t k = 0; k < lines[f]; k++) {
                int32_t count;
                std::memcpy(&count, zev.data() + at, 4);
                at += 4;
                for (int32_t e = 0; e < count; e++) {
                    End end{f, 0.0, uint8_t(zev[at + 8 * count + e])};
                    std::memcpy(&end.value, zev.data() + at + 8 * e, 8);
                    ends.push_back(end);
                }
                at += size_t(count) * 13;
            }
        }
    }
    int painted() const
    {
        int k = 0;
        for (const End& e : ends)
            k += e.colour != 0;
        return k;
    }
};

// The box of every vertex of an ASCII STL file.
void stl_bounds(const std::string& stl, double lo[3], double hi[3])
{
    for (int i = 0; i < 3; i++) {
        lo[i] = 1e30;
        hi[i] = -1e30;
    }
    std::istringstream in(stl);
    std::string word;
    while (in >> word) {
        if (word != "vertex")
            continue;
        for (int i = 0; i < 3; i++) {
            double v;
            in >> v;
            lo[i] = std::min(lo[i], v);
            hi[i] = std::max(hi[i], v);
        }
    }
}

// Top of the material on the Z line nearest to (x, y) in a stock file.
double z_top(const std::string& zev, double x, double y)
{
    int32_t n[3];
    double pitch, min[3];
    std::memcpy(n, zev.data() + 108, sizeof n);
    std::memcpy(&pitch, zev.data() + 120, sizeof pitch);
    std::memcpy(min, zev.data() + 128, sizeof min);
    const int64_t line = std::llround((y - min[1]) / pitch) * n[0] + std::llround((x - min[0]) / pitch);
    size_t at = 152;
    for (int64_t k = 0;; k++) {
        int32_t count;
        std::memcpy(&count, zev.data() + at, 4);
        if (k == line) {
            double top = -1e9;
            if (count > 0)
                std::memcpy(&top, zev.data() + at + 4 + 8 * (count - 1), 8);
            return top;
        }
        at += 4 + size_t(count) * 13;
    }
}

// The grid of a stock file: its line counts and its lowest corner.
void zev_grid(const std::string& zev, int32_t n[3], double corner[3])
{
    std::memcpy(n, zev.data() + 108, 3 * sizeof n[0]);
    std::memcpy(corner, zev.data() + 128, 3 * sizeof corner[0]);
}

}  // namespace

TEST(BatchJobs, CommandLineCutSavesTheStock)
{
    Job job;
    ASSERT_EQ(job.run(defs_args() + DATA + "slot.nc -X6 " + BOX + " -O cut.zev"), 0) << job.err;
    Job box;
    ASSERT_EQ(box.run(std::string(BOX) + " -O box.zev"), 0) << box.err;
    std::string cut = job.file("cut.zev"), uncut = box.file("box.zev");
    ASSERT_GT(cut.size(), 152u);
    EXPECT_EQ(cut.substr(0, 5), "V1.0M");
    EXPECT_TRUE(cut != uncut);
    // -X5 keeps the program open in the window program; the batch program ends all the same.
    Job x5;
    EXPECT_EQ(x5.run(defs_args() + DATA + "slot.nc -X5 " + BOX + " -O cut.zev"), 0) << x5.err;
    EXPECT_TRUE(x5.file("cut.zev") == cut);
}

TEST(BatchJobs, StopModesNeverWaitForAPerson)
{
    // Single-block stops before every block: the batch run goes on and cuts what it cuts
    // without them.
    Job plain, single;
    ASSERT_EQ(plain.run(defs_args() + DATA + "slot.nc -X6 " + BOX + " -O cut.zev"), 0) << plain.err;
    single.write("stop.ctl", Job::read(DATA + "mill.ctl") + "STOP OPTION = SINGLE\n");
    ASSERT_EQ(single.run("-T " + DATA + "tools.ttl -C stop.ctl -M " + DATA + "mill.mtl " + DATA +
                         "slot.nc -X6 " + BOX + " -O cut.zev"),
              0)
        << single.err;
    EXPECT_TRUE(single.file("cut.zev") == plain.file("cut.zev"));
    // The run log says where the run would have waited: at each of the program's ten lines.
    const std::string log = single.file("velmor.log");
    for (int line = 1; line <= 10; line++)
        EXPECT_NE(log.find("(" + std::to_string(line) + ") - paused; continued unattended\n"),
                  std::string::npos)
            << log;
    EXPECT_EQ(plain.file("velmor.log").find("paused"), std::string::npos);
}

TEST(BatchJobs, CutWithoutAStockDefinesTheBestFittingWork)
{
    // The slot's feed moves run from (10, 20, -3) to (40, 20, -3); the settings give no margins
    // and a pitch of 1: a whole pitch at least on every axis.
    Job job;
    int32_t n[3];
    double grid[4];  // pitch, then the grid's lowest corner
    auto read_grid = [&](const std::string& zev) {
        ASSERT_GT(zev.size(), 152u);
        std::memcpy(n, zev.data() + 108, sizeof n);
        std::memcpy(grid, zev.data() + 120, sizeof grid);
    };
    ASSERT_EQ(job.run(defs_args() + DATA + "slot.nc -X6 -O fit.zev"), 0) << job.err;
    read_grid(job.file("fit.zev"));
    EXPECT_EQ(std::vector<int32_t>(n, n + 3), (std::vector<int32_t>{31, 2, 2}));
    EXPECT_EQ(std::vector<double>(grid, grid + 4), (std::vector<double>{1.0, 10.0, 20.0, -3.0}));
    // No move at all: nothing to fit.
    job.write("still.nc", "%\nG90 G54\nM30\n%\n");
    EXPECT_EQ(job.run(defs_args() + "still.nc -X6 -O none.zev"), 2);
    EXPECT_NE(job.err.find("The NC data has no moves: no best-fitting work.: " + job.dir + "still.nc"),
              std::string::npos)
        << job.err;
    EXPECT_FALSE(job.exists("none.zev"));
    // A data error stops the fitting: the run log names the line where the check found it.
    job.write("arc.nc", "%\nO0004\nG90 G54\nT1 M06\nG00 X0. Y0. Z5.\nG01 Z-1. F100\n"
                        "G02 X10. Y0. I1. J0.\nM30\n%\n");
    EXPECT_EQ(job.run(defs_args() + "arc.nc -X6 -O none.zev"), 2);
    EXPECT_NE(job.file("velmor.log").find("arc.nc(7) - G02/G03 IJK Error - Invalid IJK Value.\n"),
              std::string::npos)
        << job.file("velmor.log");
    EXPECT_FALSE(job.exists("none.zev"));
}

// A program of rapid moves alone gets a stock 10 high below them, X and Y from its moves: its top
// lies 5 below the lowest point of the moves and of the point where the run starts, so the run
// that follows meets nothing. The sizing follows the program from where the run starts (the
// specified point (0, 0, 100) for SPECIFY, the start control point (0, 0, 200) for CURRENT and
// BOX-TOP), so an incremental program lands in both where the run puts it; the Z margin deepens
// the stock and never raises its top. Pitch 1, no X and Y margins.
TEST(BatchJobs, AProgramOfRapidMovesGetsAStockBelowIt)
{
    const std::string x5 = "%\nG90 G54\nG00 X5.\nM30\n%\n";
    const std::string z10 = "%\nG90 G54\nG00 X5. Y3. Z10.\nX20.\nM30\n%\n";
    // Up 20, over, and 10 down again: it never goes below its start.
    const std::string inc = "%\nG91 G54\nG00 Z20.\nX10. Y5.\nX15. Z-10.\nM30\n%\n";
    // 20 below its start at once.
    const std::string dip = "%\nG91 G54\nG00 X10. Y5. Z-20.\nX15.\nY-10. Z5.\nM30\n%\n";
    struct Case {
        const char* name;
        const std::string& program;
        const char* mode;
        double margin_z;
        std::vector<int32_t> n;
        std::vector<double> corner;  // the grid's lowest corner
    } cases[] = {
        {"X5 specify", x5, "SPECIFY", 0, {2, 2, 11}, {5, 0, 85}},
        {"X5 current", x5, "CURRENT", 0, {2, 2, 11}, {5, 0, 185}},
        {"X5 box-top", x5, "BOX-TOP", 0, {2, 2, 11}, {5, 0, 185}},
        {"X5 margin", x5, "SPECIFY", 10, {2, 2, 21}, {5, 0, 75}},
        {"Z10 specify", z10, "SPECIFY", 0, {16, 2, 11}, {5, 3, -5}},
        {"Z10 current", z10, "CURRENT", 0, {16, 2, 11}, {5, 3, -5}},
        {"Z10 box-top", z10, "BOX-TOP", 0, {16, 2, 11}, {5, 3, -5}},
        {"Z10 margin", z10, "SPECIFY", 10, {16, 2, 21}, {5, 3, -15}},
        {"G91 specify", inc, "SPECIFY", 0, {26, 6, 11}, {0, 0, 85}},
        {"G91 current", inc, "CURRENT", 0, {26, 6, 11}, {0, 0, 185}},
        {"G91 box-top", inc, "BOX-TOP", 0, {26, 6, 11}, {0, 0, 185}},
        {"G91 margin", inc, "SPECIFY", 10, {26, 6, 21}, {0, 0, 75}},
        {"G91 down specify", dip, "SPECIFY", 0, {16, 11, 11}, {10, -5, 65}},
        {"G91 down current", dip, "CURRENT", 0, {16, 11, 11}, {10, -5, 165}},
    };
    std::string ini = Job::read(DATA + "velmor.ini");
    const size_t at = ini.find("NEW CONTROL POINT=SPECIFY\n");
    ASSERT_NE(at, std::string::npos);
    ini.erase(at, std::strlen("NEW CONTROL POINT=SPECIFY\n"));
    for (const Case& c : cases) {
        Job job;
        char define[128];
        std::snprintf(define, sizeof define, "NEW CONTROL POINT=%s\nWORK MARGIN(Z)=%g\n", c.mode,
                      c.margin_z);
        job.write("velmor.ini", ini + define);
        job.write("rapid.nc", c.program);
        ASSERT_EQ(job.run(defs_args() + "rapid.nc -X6 -O fit.zev"), 0) << c.name << job.err;
        EXPECT_EQ(job.err.find("alarm"), std::string::npos) << c.name << job.err;
        EXPECT_EQ(job.file("velmor.log").find(" - "), std::string::npos) << c.name << job.file("velmor.log");
        const std::string zev = job.file("fit.zev");
        ASSERT_GT(zev.size(), 152u) << c.name;
        int32_t n[3];
        double corner[3];
        zev_grid(zev, n, corner);
        EXPECT_EQ(std::vector<int32_t>(n, n + 3), c.n) << c.name;
        EXPECT_EQ(std::vector<double>(corner, corner + 3), c.corner) << c.name;
    }
}

TEST(BatchJobs, ConversionsAndCompressedRoundTrip)
{
    Job job;
    ASSERT_EQ(job.run(std::string(BOX) + " -O box.zev"), 0) << job.err;
    ASSERT_EQ(job.run("box.zev -O box.stl"), 0) << job.err;
    EXPECT_EQ(job.file("box.stl"), Job::read(DATA + "box_golden.stl"));
    ASSERT_EQ(job.run("box.zev -O box.stl,b"), 0) << job.err;
    EXPECT_EQ(job.file("box.stl").size(), 84u + 12u * 50u);
    ASSERT_EQ(job.run("box.zev -O box.dmez"), 0) << job.err;
    EXPECT_EQ(uint8_t(job.file("box.dmez")[0]), 0x0A);
    ASSERT_EQ(job.run("box.dmez -O back.zev"), 0) << job.err;
    EXPECT_TRUE(job.file("back.zev") == job.file("box.zev"));
    EXPECT_TRUE(job.temp_folder_empty());
    // A compressed file under a plain suffix is recognised by its content.
    job.write("packed.zev", job.file("box.dmez"));
    ASSERT_EQ(job.run("packed.zev -O again.zev"), 0) << job.err;
    EXPECT_TRUE(job.file("again.zev") == job.file("box.zev"));
    EXPECT_TRUE(job.temp_folder_empty());
    // An STL stock is cast onto the grid: the box comes back as the same twelve triangles.
    job.write("cast.stl", Job::read(DATA + "box_golden.stl"));
    ASSERT_EQ(job.run("cast.stl -O recast.stl,b"), 0) << job.err;
    EXPECT_EQ(job.file("recast.stl").size(), 84u + 12u * 50u);
}

TEST(BatchJobs, ScriptWithTheKeywordsThatWorkHeadless)
{
    Job job;
    std::string script = "# every keyword that works without a window\n" + defs_lines() +
                         "SET_PITCH 1.0,0.5\n"
                         "SET_WORK_PITCH 1.0\n"
                         "SET_MOVE_PITCH 0.5\n"
                         "SET_INTERFERENCE_CHECK YNNN\n"
                         "SET_MACHINE_CHECK\n"
                         "select_ncdata \"" + DATA + "slot.nc\"\n"
                         "SAVE_WORK before\n"
                         "MINIMIZE_WINDOW\nMAXIMIZE_WINDOW\nRESTORE_WINDOW\nKEY M\n"
                         "SLEEP -1\n"
                         "CUT(REAL)\n"
                         "SAVE_WORK \"cut part.stl,b\"\n"
                         "SAVE_WORK cut.dmez\n"
                         "SAVE_WORK cut\n"
                         "SAVE_IMAGE picture\n"
                         "EXEC touch \"exec ran\"\n"
                         "UNDO\n"
                         "SAVE_WORK undone.zev\n"
                         "LOAD_WORK cut.dmez\n"
                         "SAVE_WORK reloaded.zev\n"
                         "KEY C\n"
                         "CUT(SKIP)\nCUT(RESULT) SILENT\n"
                         "EXIT\n"
                         "EXEC touch after-exit\n";
    job.write("job.mac", script);
    ASSERT_EQ(job.run(std::string("job.mac ") + BOX), 0) << job.err;
    EXPECT_TRUE(job.exists("cut part.stl"));
    EXPECT_TRUE(job.exists("cut.dmez"));
    EXPECT_TRUE(job.exists("exec ran"));
    EXPECT_FALSE(job.exists("after-exit"));
    std::string png = job.file("picture.PNG");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // UNDO steps back over the cut; the compressed stock reloads exactly.
    EXPECT_TRUE(job.file("undone.zev") == job.file("before.ZEV"));
    EXPECT_TRUE(job.file("cut.ZEV") != job.file("before.ZEV"));
    EXPECT_TRUE(job.file("reloaded.zev") == job.file("cut.ZEV"));
    std::string stl = job.file("cut part.stl");
    EXPECT_GT(stl.size(), 84u);
    EXPECT_TRUE(job.temp_folder_empty());
}

TEST(BatchJobs, PathDisplayKeysShowThePathInTheImage)
{
    Job job;
    job.write("job.mac", defs_lines() + "KEY F6\nSAVE_IMAGE none\n"
                         "SELECT_NCDATA \"" + DATA + "slot.nc\"\n"
                         "SAVE_IMAGE plain\nKEY F6\nSAVE_IMAGE path\nKEY F6\nSAVE_IMAGE off\n"
                         "KEY F7\nSAVE_IMAGE norot\nEXIT\n");
    ASSERT_EQ(job.run(std::string("job.mac ") + BOX), 0) << job.err;
    // Without NC data the key does nothing; with it the path is drawn until the key comes again.
    EXPECT_TRUE(job.file("none.PNG") == job.file("plain.PNG"));
    EXPECT_TRUE(job.file("path.PNG") != job.file("plain.PNG"));
    EXPECT_TRUE(job.file("off.PNG") == job.file("plain.PNG"));
    EXPECT_TRUE(job.file("norot.PNG") != job.file("plain.PNG"));
}

TEST(BatchJobs, KeywordsOfLaterFeaturesSayNotAvailableAndFailTheJob)
{
    const std::string lines[] = {"KEY F5", "KEY 8"};
    for (const std::string& line : lines) {
        Job job;
        job.write("job.mac", defs_lines() + line + "\nSAVE_WORK after\nEXIT\n");
        EXPECT_EQ(job.run(std::string("job.mac ") + BOX), 2) << line;
        EXPECT_NE(job.err.find("not available"), std::string::npos) << line << job.err;
        EXPECT_TRUE(job.exists("after.ZEV")) << line;
    }
}

TEST(BatchJobs, HoldAfterAnAlarmEndsTheScriptUnlessContinueFollows)
{
    std::string cut = defs_lines() + "SELECT_NCDATA " + DATA + "rapid.nc\nCUT(REAL)\n";
    Job held;
    held.write("job.mac", cut + "SAVE_WORK lost\nEXIT\n");
    EXPECT_EQ(held.run(std::string("job.mac ") + BOX), 3);
    EXPECT_FALSE(held.exists("lost.ZEV"));
    EXPECT_NE(held.err.find("job.mac line 6"), std::string::npos) << held.err;
    EXPECT_NE(held.err.find("alarm 1:"), std::string::npos) << held.err;
    EXPECT_NE(held.file("velmor.log").find("rapid.nc(6) - "), std::string::npos);
    EXPECT_NE(held.file("velmor.log").find("job.mac line 6"), std::string::npos);

    Job continued;
    continued.write("job.mac", cut + "continue\nSAVE_WORK kept\nEXIT\n");
    EXPECT_EQ(continued.run(std::string("job.mac ") + BOX), 0) << continued.err;
    EXPECT_TRUE(continued.exists("kept.ZEV"));
}

TEST(BatchJobs, FailureExits)
{
    struct Case {
        const char* what;
        std::string args;
        std::string script;   // written as job.mac when not empty
        const char* err;      // part of stderr
    };
    const Case cases[] = {
        {"missing NC file", "missing-part -X6 " + std::string(BOX) + " -O out.zev", "",
         "The NC data does not exist."},
        {"reversed box", "-D \"(50,0,0,0,40,10)\" -O out.zev", "",
         "The maximum and the minimum of X value are reversed."},
        {"empty box", "-D \"(0,0,0,50,40,0)\" -O out.zev", "", "reversed"},
        {"missing stock", "absent.zev -O out.stl", "", "The Work data does not exist."},
        {"plain content named DMEZ", "plain.dmez -O out.zev", "", "Broken Data?"},
        {"save into a missing folder", "", "SAVE_WORK no/such/folder/out.zev\nEXIT\n",
         "could not be written"},
        {"image into a missing folder", "", "SAVE_IMAGE no/such/folder/pic\nEXIT\n",
         "image could not be written"},
        {"missing definition file", "", "LOAD_TTL absent.ttl\nEXIT\n", "cannot be opened"},
        {"missing script", "absent.mac", "", "cannot be opened"},
        {"unknown option", "-Q", "", "unknown option"},
        {"damaged height-field stock", "stock.dmf -O out.zev", "", "Data Destroyed!"},
        {"damaged compressed stock", "damaged.dmez -O out.zev", "", "Data Destroyed!"},
        {"zero work pitch", "", "SET_WORK_PITCH 0\nEXIT\n", "work pitch must be above 0"},
        {"negative move pitch", "", "SET_PITCH 1.0,-1\nEXIT\n", "must not be below 0"},
        {"pen 17", "box.zev -O out.zev -XP 17C", "", "1 to 16"},
        {"cut without a tool table", "-T absent.ttl -C " + DATA + "mill.ctl -M " + DATA +
                                         "mill.mtl " + DATA + "slot.nc -X6 " + BOX + " -O out.zev",
         "", "The definition file cannot be opened.: absent.ttl"},
    };
    for (const Case& c : cases) {
        Job job;
        job.write("plain.dmez", "not compressed");
        job.write("stock.dmf", "not read");
        // The container header of a compressed file whose blocks are missing.
        job.write("damaged.dmez", std::string("\x0A\x51\xE5\xC0\x18\x00", 6) +
                                      std::string(18, '\0'));
        std::string args = c.args;
        if (!c.script.empty()) {
            job.write("job.mac", c.script);
            args = "job.mac " + std::string(BOX);
        }
        EXPECT_EQ(job.run(args), 2) << c.what << "\n" << job.err;
        EXPECT_NE(job.err.find(c.err), std::string::npos) << c.what << "\n" << job.err;
        EXPECT_TRUE(job.temp_folder_empty()) << c.what;
    }
}

TEST(BatchJobs, DamagedStlValuesAreRefusedBeforeAnythingIsWritten)
{
    // Every STL the job reads, in every role, refuses a value that is not a number, an infinite
    // one and a vertex far beyond any program's position: the job says "Data Destroyed!", ends
    // with status 2 and writes no stock.
    auto ascii = [](const std::string& last) {
        return "solid w\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\n" + last +
               "\nendloop\nendfacet\nendsolid w\n";
    };
    std::string nan_binary(80, ' ');
    const uint32_t one = 1;
    nan_binary.append(reinterpret_cast<const char*>(&one), 4);
    const float values[12] = {0, 0, 1, 0, 0, 0, 10, 0, 0, 0, NAN, 0};
    nan_binary.append(reinterpret_cast<const char*>(values), sizeof values);
    nan_binary.append(2, '\0');
    auto cut = [](const std::string& ttl, const std::string& mtl) {
        return "-T " + ttl + " -C " + DATA + "mill.ctl -M " + mtl + " " + DATA + "slot.nc -X6 " + BOX +
               " -O out.zev";
    };
    const std::string import_tools =
        Job::read(DATA + "tools.ttl") + "MAGAZINE 5 IMPORT \"bad.stl\", 0, 0, 1, 6\nLENGTH 60\n";
    const std::string vice_machine = Job::read(DATA + "mill.mtl") + "\nVICE MODEL = bad.stl\n";
    struct Case {
        const char* what;
        std::string stl;
        std::string args;
    };
    const Case cases[] = {
        {"stock, nan", ascii("vertex nan 0 5"), "bad.stl -O out.zev"},
        {"stock, inf", ascii("vertex 0 inf 5"), "bad.stl -O out.zev"},
        {"stock, binary NaN", nan_binary, "bad.stl -O out.zev"},
        {"stock, a word", ascii("vertex abc 10 0"), "bad.stl -O out.zev"},
        {"stock, no number", ascii("vertex"), "bad.stl -O out.zev"},
        {"stock, two numbers", ascii("vertex 10 0"), "bad.stl -O out.zev"},
        {"stock, a NUL", ascii(std::string("vertex 10 0\0 0", 15)), "-D bad.stl -O out.zev"},
        {"tool, a word", ascii("vertex 0 abc 5"), cut("import.ttl", DATA + "mill.mtl")},
        {"tool, -nan", ascii("vertex -nan 10 5"), cut("import.ttl", DATA + "mill.mtl")},
        {"tool, huge vertex", ascii("vertex 1531040149 2 10"), cut("import.ttl", DATA + "mill.mtl")},
        {"vice, 1e400", ascii("vertex 0 10 1e400"), cut(DATA + "tools.ttl", "vice.mtl")},
        {"vice, binary NaN", nan_binary, cut(DATA + "tools.ttl", "vice.mtl")},
        {"basic model, -inf", ascii("vertex 0 -inf 5"), "box.zev -K bad.stl -XD -0.1HP -O out.zev"},
        {"basic model, huge vertex", ascii("vertex 1531040149 2 10"),
         "box.zev -K bad.stl -XD -0.1HP -O out.zev"},
    };
    Job job;
    job.write("import.ttl", import_tools);
    job.write("vice.mtl", vice_machine);
    ASSERT_EQ(job.run(std::string(BOX) + " -O box.zev"), 0) << job.err;
    for (const Case& c : cases) {
        job.write("bad.stl", c.stl);
        std::remove((job.dir + "out.zev").c_str());
        EXPECT_EQ(job.run(c.args), 2) << c.what << "\n" << job.err;
        EXPECT_NE(job.err.find("Data Destroyed!"), std::string::npos) << c.what << "\n" << job.err;
        EXPECT_FALSE(job.exists("out.zev")) << c.what;
    }
    // A conversion reads no definition: it says so of a damaged vice and converts.
    job.write("bad.stl", ascii("vertex nan 0 5"));
    EXPECT_EQ(job.run("box.zev -T " + DATA + "tools.ttl -C " + DATA + "mill.ctl -M vice.mtl -O box.stl"), 0)
        << job.err;
    EXPECT_NE(job.err.find("Data Destroyed!: bad.stl"), std::string::npos) << job.err;
    EXPECT_TRUE(job.exists("box.stl"));
    // A script's machine definition with that vice fails its load.
    job.write("job.mac", "LOAD_MTL vice.mtl\nEXIT\n");
    EXPECT_EQ(job.run("job.mac"), 2) << job.err;
    EXPECT_NE(job.err.find("Data Destroyed!: bad.stl"), std::string::npos) << job.err;
}

TEST(BatchJobs, MissingNcFileIsLoggedAndEndsTheJob)
{
    Job job;
    EXPECT_EQ(job.run("missing-part -X6 " + std::string(BOX) + " -O out.zev"), 2);
    EXPECT_NE(job.file("velmor.log").find("missing-part - The NC data does not exist.\n"),
              std::string::npos);
    EXPECT_FALSE(job.exists("out.zev"));
}

TEST(BatchJobs, OverlongScriptLinesAreRefusedWhole)
{
    Job job;
    std::string line = "#" + std::string(520, 'x') + "\n";
    std::string tail_exec = "#" + std::string(510, 'y') + "EXEC touch tail-ran\n";
    job.write("job.mac", line + tail_exec + "SAVE_WORK after\nEXIT\n");
    EXPECT_EQ(job.run(std::string("job.mac ") + BOX), 2);
    EXPECT_FALSE(job.exists("tail-ran"));
    EXPECT_TRUE(job.exists("after.ZEV"));
    EXPECT_NE(job.err.find("line 2: the line is longer than 510 characters"), std::string::npos)
        << job.err;
}

TEST(BatchJobs, BatchOperationsOnAStock)
{
    Job job;
    ASSERT_EQ(job.run(std::string(BOX) + " -O box.zev"), 0) << job.err;
    ASSERT_EQ(job.run("box.zev -O painted.zev -XP P"), 0) << job.err;
    ASSERT_EQ(job.run("painted.zev -O peeled.zev -XP C"), 0) << job.err;
    EXPECT_TRUE(job.file("painted.zev") != job.file("box.zev"));
    EXPECT_TRUE(job.file("peeled.zev") == job.file("box.zev"));
    ASSERT_EQ(job.run("box.zev -O pens.zev -XP AC"), 0) << job.err;
    EXPECT_TRUE(job.file("pens.zev") == job.file("box.zev"));
    ASSERT_EQ(job.run("box.zev -O moved.zev -XM \"(5,0,0)\""), 0) << job.err;
    EXPECT_TRUE(job.file("moved.zev") != job.file("box.zev"));
    // A paint request without a stock is withdrawn: nothing to do.
    EXPECT_EQ(job.run("-XP P -O o.zev"), 2);
    EXPECT_NE(job.err.find("nothing to do"), std::string::npos) << job.err;
}

TEST(BatchJobs, StopSignalEndsAScriptBetweenLines)
{
    Job job;
    job.write("job.mac", "EXEC sh -c \"kill -TERM $PPID\"\nSAVE_WORK not-written\nEXIT\n");
    EXPECT_EQ(job.run(std::string("job.mac ") + BOX), 4) << job.err;
    EXPECT_FALSE(job.exists("not-written.ZEV"));
    EXPECT_NE(job.err.find("stop request"), std::string::npos) << job.err;
}

TEST(BatchJobs, RotateTurnsThePlacedStock)
{
    Job job;
    ASSERT_EQ(job.run(std::string(BOX) + " -O box.zev"), 0) << job.err;
    // A quarter turn about Z takes +X to +Y: the box (0,0,-10)-(50,40,0) lies on
    // (-40,0,-10)-(0,50,0), its lines unchanged.
    ASSERT_EQ(job.run("box.zev -XR Z90 -O turned.zev"), 0) << job.err;
    ASSERT_EQ(job.run("turned.zev -O turned.stl"), 0) << job.err;
    Stock turned(job.file("turned.zev")), box(job.file("box.zev"));
    const double quarter[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(turned.placement[i], quarter[i]) << i;
    EXPECT_EQ(job.file("turned.zev").substr(108), job.file("box.zev").substr(108));
    double lo[3], hi[3];
    stl_bounds(job.file("turned.stl"), lo, hi);
    const double want_lo[3] = {-40, 0, -10}, want_hi[3] = {0, 50, 0};
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(lo[i], want_lo[i], 1e-6) << i;
        EXPECT_NEAR(hi[i], want_hi[i], 1e-6) << i;
    }
    // Four quarter turns about X bring the box back where it was.
    ASSERT_EQ(job.run("box.zev -XR X90 -O x1.zev"), 0) << job.err;
    ASSERT_EQ(job.run("x1.zev -XR X90 -O x2.zev"), 0) << job.err;
    ASSERT_EQ(job.run("x2.zev -XR X90 -O x3.zev"), 0) << job.err;
    ASSERT_EQ(job.run("x3.zev -XR X90 -O x4.zev"), 0) << job.err;
    EXPECT_TRUE(job.file("x4.zev") == job.file("box.zev"));
    // No angle: refused on the command line.
    EXPECT_EQ(job.run("box.zev -XR Z -O bad.zev"), 2);
    EXPECT_NE(job.err.find("-XR: an angle is expected"), std::string::npos) << job.err;
}

TEST(BatchJobs, DifferencePaintingAgainstTheBasicModel)
{
    Job job;
    job.write("box.stl", Job::read(DATA + "box_golden.stl"));
    // The slot of slot.nc is cut 3 deep into the box; the basic model is the whole box. Inside
    // the target ("-") the slot's floor is painted and nothing else of the Z lines; outside it
    // ("+") nothing is.
    job.write("job.mac", defs_lines() + "SELECT_NCDATA " + DATA + "slot.nc\nCUT(REAL)\n"
                         "SAVE_WORK cut\n"
                         "SELECT_BASIC_MODEL box.stl\n"
                         "DIFF +0.1HP\nSAVE_WORK plus\nUNDO\n"
                         "DIFF -0.1HP\nSAVE_WORK minus\nUNDO\nSAVE_WORK undone\n"
                         "DIFF -0.1H3\nSAVE_WORK pen3\nEXIT\n");
    ASSERT_EQ(job.run(std::string("job.mac ") + BOX), 0) << job.err;
    Stock plus(job.file("plus.ZEV")), minus(job.file("minus.ZEV"));
    EXPECT_EQ(Stock(job.file("cut.ZEV")).painted(), 0);
    EXPECT_EQ(plus.painted(), 0);
    EXPECT_GT(minus.painted(), 0);
    int floor = 0;
    for (const Stock::End& e : minus.ends) {
        if (e.family == 0 && e.colour != 0) {
            EXPECT_DOUBLE_EQ(e.value, -3.0);
            floor++;
        }
    }
    EXPECT_GT(floor, 0);
    // UNDO steps back over the painting.
    EXPECT_TRUE(job.file("undone.ZEV") == job.file("cut.ZEV"));
    // A pen number paints the same ends with that pen.
    Stock pen3(job.file("pen3.ZEV"));
    EXPECT_EQ(pen3.painted(), minus.painted());
    for (const Stock::End& e : pen3.ends)
        EXPECT_TRUE(e.colour == 0 || e.colour >> 4 == 3) << int(e.colour);

    // The command line's road: -K names the model, -XD paints the stock it loads.
    ASSERT_EQ(job.run("cut.ZEV -K box.stl -XD -0.1HP -O cl.zev"), 0) << job.err;
    EXPECT_TRUE(job.file("cl.zev") == job.file("minus.ZEV"));
}

// The settings name the basic model too: "BASIC MODEL", else "BASIC ZEV", found with the stock
// folder; a model the command line names (-K) stands, and the keys are then not read.
TEST(BatchJobs, TheSettingsNameTheBasicModel)
{
    struct Case {
        const char* keys;
        const char* args;
    } const cases[] = {
        {"BASIC MODEL=part.stl\n", ""},
        {"BASIC ZEV=part.stl\n", ""},
        {"Target_DMEdir=models\nBASIC MODEL=inside.stl\n", ""},
        {"BASIC MODEL=absent.stl\n", " -K part.stl"},
    };
    // The stock's box less its part beyond X 30: material is left outside the model there.
    std::string part = Job::read(DATA + "box_golden.stl");
    for (size_t at = part.find("50.000000"); at != std::string::npos; at = part.find("50.000000", at))
        part.replace(at, 9, "30.000000");
    for (const Case& c : cases) {
        Job job;
        job.write("part.stl", part);
        std::system(("mkdir -p " + job.dir + "models").c_str());
        job.write("models/inside.stl", part);
        job.write("velmor.ini", job.file("velmor.ini") + "\n[DMEdata]\n" + c.keys);
        job.write("job.mac", "DIFF +0.1HP\nSAVE_WORK " + job.dir + "painted\nEXIT\n");
        ASSERT_EQ(job.run(std::string("job.mac ") + BOX + c.args), 0) << c.keys << job.err;
        EXPECT_GT(Stock(job.file("painted.ZEV")).painted(), 0) << c.keys;
    }
}

TEST(BatchJobs, DifferencePaintingFailures)
{
    struct Case {
        const char* what;
        std::string args;
        std::string script;
        const char* err;
    };
    const Case cases[] = {
        {"missing STL", std::string(BOX), "SELECT_BASIC_MODEL absent.stl\nDIFF -0.1H\n",
         "The basic model file does not exist."},
        {"no STL content", std::string(BOX), "SELECT_BASIC_MODEL junk.stl\nDIFF -0.1H\n",
         "no readable STL"},
        {"no work", "", "SELECT_BASIC_MODEL box.stl\nDIFF -0.1H\n", "no work exists"},
        {"no basic model", std::string(BOX), "DIFF -0.1H\n", "no basic model was chosen"},
        {"no H or N", std::string(BOX), "SELECT_BASIC_MODEL box.stl\nDIFF -0.1\n",
         "followed by H or N"},
        {"blank inside", std::string(BOX), "SELECT_BASIC_MODEL box.stl\nDIFF -0.1H P\n",
         "is not understood"},
        {"command line, missing STL", "", "", "The basic model file does not exist."},
    };
    for (const Case& c : cases) {
        Job job;
        job.write("box.stl", Job::read(DATA + "box_golden.stl"));
        job.write("junk.stl", "not an STL file at all\n");
        std::string args;
        if (c.script.empty()) {
            ASSERT_EQ(job.run(std::string(BOX) + " -O box.zev"), 0) << job.err;
            args = "box.zev -K absent.stl -XD -0.1HP -O out.zev";
        } else {
            job.write("job.mac", c.script + "SAVE_WORK after\nEXIT\n");
            args = "job.mac " + c.args;
        }
        EXPECT_EQ(job.run(args), 2) << c.what << "\n" << job.err;
        EXPECT_NE(job.err.find(c.err), std::string::npos) << c.what << "\n" << job.err;
    }
}

TEST(BatchJobs, DataCheckReportsTheDataErrorInTheRunLog)
{
    // The arc's start radius is 1, its end radius 9: stop code 1, alarm 101 at line 7.
    const std::string arc = "%\nO0004\nG90 G54\nT1 M06\nG00 X0. Y0. Z5.\nG01 Z-1. F100\n"
                            "G02 X10. Y0. I1. J0.\nM30\n%\n";
    Job job;
    job.write("arc.nc", arc);
    job.write("job.mac", defs_lines() + "SELECT_NCDATA arc.nc\nVERIFY\nSAVE_WORK after\nEXIT\n");
    ASSERT_EQ(job.run(std::string("job.mac ") + BOX), 0) << job.err;
    EXPECT_TRUE(job.exists("after.ZEV"));
    EXPECT_NE(job.file("velmor.log").find("arc.nc(7) - G02/G03 IJK Error - Invalid IJK Value.\n"),
              std::string::npos)
        << job.file("velmor.log");
    EXPECT_NE(job.err.find("alarm 101: G02/G03 IJK Error"), std::string::npos) << job.err;
    // The command line's batch verify takes the same road.
    Job cl;
    cl.write("arc.nc", arc);
    EXPECT_EQ(cl.run(defs_args() + "-V6 arc.nc"), 0) << cl.err;
    EXPECT_NE(cl.file("velmor.log").find("arc.nc(7) - G02/G03"), std::string::npos);
    // A data error writes no cutting report.
    EXPECT_FALSE(job.exists("verify.txt"));
    EXPECT_FALSE(cl.exists("verify.txt"));
    // Nothing selected: nothing to check.
    Job none;
    none.write("job.mac", "VERIFY\nEXIT\n");
    EXPECT_EQ(none.run("job.mac"), 2);
    EXPECT_NE(none.err.find("No NC data is selected"), std::string::npos) << none.err;
}

TEST(BatchJobs, CuttingReportAfterACleanCheck)
{
    // Every road to the data check writes the report from the template of the current folder:
    // the script keywords, the command line's plain, silent and batch verify, and the verify
    // after a cut, which also sees the material the cut removed.
    const std::string slot = DATA + "slot.nc";
    const std::string head = "<<< " + slot + " >>>\n"
                             "Feed path      38 mm in       6 s, feeds     200 to     500 mm/min\n"
                             "Tools 01, G codes 00,01,54,90, M codes 06,30\n";
    struct Case {
        const char* what;
        std::string args;
        std::string script;
        bool cut;
    } cases[] = {
        {"VERIFY", "job.mac", defs_lines() + "SELECT_NCDATA " + slot + "\nVERIFY\nEXIT\n", false},
        {"VERIFY SILENT", "job.mac", defs_lines() + "SELECT_NCDATA " + slot + "\nverify silent\nEXIT\n", false},
        {"-V", defs_args() + "-V " + slot, "", false},
        {"-V5", defs_args() + "-V5 " + slot, "", false},
        {"-V6", defs_args() + "-V6 " + slot, "", false},
        {"-X6 -V -VA", defs_args() + "-X6 -V -VA " + slot + " " + BOX, "", true},
    };
    for (const Case& c : cases) {
        Job job;
        job.copy("verify_form.def");
        if (!c.script.empty())
            job.write("job.mac", c.script);
        ASSERT_EQ(job.run(c.args), 0) << c.what << "\n" << job.err;
        const std::string report = job.file("verify.txt");
        ASSERT_EQ(report.compare(0, head.size(), head), 0) << c.what << "\n" << report;
        const std::string volume = report.substr(head.size());
        if (!c.cut) {
            EXPECT_EQ(volume, "Removed volume 0.000\n") << c.what;
            continue;
        }
        // The slot 30 x 10 x 3 with its round ends is about 1,136 mm3, on a 1 mm grid less.
        double v = 0.0;
        ASSERT_EQ(std::sscanf(volume.c_str(), "Removed volume %lf\n", &v), 1) << volume;
        EXPECT_LT(v, -900.0) << volume;
        EXPECT_GT(v, -1200.0) << volume;
    }
    // Without a template the fixed text names it as missing.
    Job plain;
    ASSERT_EQ(plain.run(defs_args() + "-V6 " + slot), 0) << plain.err;
    const std::string text = plain.file("verify.txt");
    const std::string top = "<<< \"" + slot + "\" Cutting Information >>>\n"
                            "\x81\xa6:\"verify_form.def\" is not found.\n";
    EXPECT_EQ(text.compare(0, top.size(), top), 0) << text;
    EXPECT_NE(text.find("\nLength of Feed Path:     38\n"), std::string::npos) << text;
}

TEST(BatchJobs, StlStocksTakeTheMirrorAndScaleItemsOfTheirArgument)
{
    // The fixture box spans X 0..50, Y 0..40, Z -10..0. At pitch 1 the grid starts at the box's
    // whole-number minimum and holds one coordinate per millimetre.
    struct Case {
        const char* what;
        std::string args;
        std::string ctl;  // extra controller lines, "" for none
        int32_t n[3];
        double grid_min[3];
    };
    const Case cases[] = {
        {"as read", "-D cast.stl", "", {51, 41, 11}, {0, 0, -10}},
        {"mirrored about X 100", "-D \"cast.stl,MX100\"", "", {51, 41, 11}, {150, 0, -10}},
        {"mirrored about Y 0 and Z 5", "-D cast.stl,MY,MZ5", "", {51, 41, 11}, {0, -40, 10}},
        {"own factors", "-D \"cast.stl,S(0,0,0)(1,0.5,2)\"", "", {51, 21, 21}, {0, 0, -20}},
        {"one factor about a centre", "-D \"cast.stl,S(50,0,0)2\"", "", {101, 81, 21}, {-50, 0, -20}},
        {"the controller's factors", "-D cast.stl,S", "SCALE(X)=2\nSCALE(Z)=0.5\n", {101, 41, 6},
         {0, 0, -5}},
    };
    for (const Case& c : cases) {
        Job job;
        job.write("cast.stl", Job::read(DATA + "box_golden.stl"));
        job.write("scale.ctl", Job::read(DATA + "mill.ctl") + c.ctl);
        ASSERT_EQ(job.run("-C scale.ctl " + c.args + " -O out.zev"), 0) << c.what << "\n" << job.err;
        const std::string zev = job.file("out.zev");
        ASSERT_GT(zev.size(), 152u) << c.what;
        int32_t n[3];
        double grid_min[3];
        zev_grid(zev, n, grid_min);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(n[i], c.n[i]) << c.what << " axis " << i;
            EXPECT_EQ(grid_min[i], c.grid_min[i]) << c.what << " axis " << i;
        }
        // Every Z line inside the box's shadow holds the box's whole height.
        const Stock stock(zev);
        const double top = c.grid_min[2] + (c.n[2] - 1);
        EXPECT_EQ(stock.ends.front().family, 0) << c.what;
        EXPECT_EQ(stock.ends[0].value, c.grid_min[2]) << c.what;
        EXPECT_EQ(stock.ends[1].value, top) << c.what;
    }
}

TEST(BatchJobs, AStrayFarVertexIsRefusedBeforeAnyMemoryIsTaken)
{
    // One facet of the stock reaches 90 m along X and Y: its grid would commit hundreds of
    // gigabytes. At 2,000 m it lies beyond the range of the program's positions as well.
    struct Case {
        const char* far;
        const char* message;
    };
    const Case cases[] = {
        {"90000 90000 0", "Memory over!"},
        {"2000000 0 0", "The stock reaches beyond the range of 99999.9999: it is not made."},
    };
    for (const Case& c : cases) {
        Job job;
        std::string stl = Job::read(DATA + "box_golden.stl");
        const std::string stray = std::string("  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n"
                                              "      vertex 0 40 0\n      vertex ") +
                                  c.far + "\n    endloop\n  endfacet\n";
        stl.insert(stl.find("  facet"), stray);
        job.write("stray.stl", stl);
        EXPECT_EQ(job.run("-D stray.stl -O out.zev"), 2) << job.err;
        EXPECT_NE(job.err.find(c.message), std::string::npos) << job.err;
        EXPECT_FALSE(job.exists("out.zev"));
        EXPECT_TRUE(job.temp_folder_empty());
    }
}

// A stock given with a coordinate at or beyond 99999.9999, as far as a program's positions
// reach, is refused at once, whatever grid it would make: nothing is written and the job cannot
// be carried out.
TEST(BatchJobs, StocksBeyondTheRangeOfPositionsAreRefusedAtOnce)
{
    const std::string beyond = "The stock reaches beyond the range of 99999.9999: it is not made.";
    struct Case {
        const char* args;
        const char* out;
        std::string message;
    };
    const Case cases[] = {
        {"\"-D(0,0,-1000000000,1000000000,1000000000,0)\" -X6 -O out.STL,b", "out.STL", beyond},
        {"-DZ \"(10,10,-10,2063346522,10,4)\" -O cyl.zev", "cyl.zev", beyond},
        {"-DX \"(0,99995,0,10,10,0)\" -O cyl.zev", "cyl.zev", beyond},
        {"\"-D(0,0,-99999,99999,99999,0)\" -X6 -O out.STL,b", "out.STL", "Memory over!"},
        {"wedge.stl -O out.zev", "out.zev", beyond},
    };
    for (const Case& c : cases) {
        Job job;
        job.write("wedge.stl", "solid wedge\nfacet normal 0 0 1\nouter loop\nvertex 0 -2 0\nvertex 3 -2 0\n"
                               "vertex 1531040149 2 10\nendloop\nendfacet\nendsolid wedge\n");
        const std::string nc = std::string(c.args).find("-X6") != std::string::npos ? DATA + "slot.nc " : "";
        EXPECT_EQ(job.run(defs_args() + nc + c.args), 2) << c.args << "\n" << job.err;
        EXPECT_NE(job.err.find(c.message), std::string::npos) << c.args << "\n" << job.err;
        EXPECT_FALSE(job.exists(c.out)) << c.args;
        EXPECT_TRUE(job.temp_folder_empty()) << c.args;
    }
}

namespace {

// The cutting report of a data check (-V6) of a program with a template of the given lines.
std::string verify_with(Job& job, const std::string& args, const std::string& program, const std::string& form)
{
    job.write("part.nc", program);
    job.write("verify_form.def", form);
    EXPECT_EQ(job.run(args + " -V6 part.nc"), 0) << job.err;
    return job.file("verify.txt");
}

}  // namespace

TEST(BatchJobs, DataCheckChangesToolsOnAMachineWithAToolChangePosition)
{
    // The fixture machine has a tool-change position, and the flat end mill of 10 is in the spindle
    // at the start: it makes the first move, to that position. A full circle of radius 10 about
    // X10, first with the ball end mill of 6, then with the end mill of 8: the feed box is the
    // circle widened by the larger radius, 4, and each tool has its process.
    const std::string circle = "G00 X0 Y0 Z5.\nG01 Z-1. F100\nG02 I10.\nG00 Z50.\n";
    Job job;
    const std::string report =
        verify_with(job, defs_args(), "%\nO0001\nG90 G54\nT2 M06\n" + circle + "T3 M06\n" + circle + "M30\n%\n",
                    "Tools $TCODE\n$EP_INFO\nX $MINX2W $MAXX2W Y $MINY2W $MAXY2W Z $MINZ2W $MAXZ2W\n");
    EXPECT_EQ(report.rfind("Tools 02,03\n  1 | T01  | ", 0), 0u) << report;
    EXPECT_NE(report.find("\n  2 | T02  | "), std::string::npos) << report;
    EXPECT_NE(report.find("\n  3 | T03  | "), std::string::npos) << report;
    EXPECT_NE(report.find("X    -4.000    24.000 Y   -14.000    14.000 Z    -1.000    -1.000\n"),
              std::string::npos)
        << report;
}

TEST(BatchJobs, DataCheckTakesTheLengthOffsetOfTheToolItChangedTo)
{
    // A Heidenhain program on a machine without a tool-change position, the tool lengths given
    // from the top of the holder: the automatic length offset of each TOOL CALL is that of the
    // tool it calls, so the depth of 1 is checked at -1 after any earlier tool.
    const std::string ini = Job::read(DATA + "velmor.ini") + "TOOL BASE POINT=LENGTH-TOP\n";
    const std::string tail = "L X0 Y0 Z5 FMAX\nL Z-1 F100\nL X20\nL Z5 FMAX\nEND PGM PART MM\n";
    for (const char* calls : {"TOOL CALL 3 Z S1000\nL X0 Y0 Z50 FMAX\nTOOL CALL 2 Z S1000\n", "TOOL CALL 2 Z S1000\n"}) {
        SCOPED_TRACE(calls);
        Job job;
        job.write("velmor.ini", ini);
        job.write("tnc.ctl", "PRODUCT = HEIDENHAIN\nUNIT = 1/1000\nDECIMAL POINT = NORMAL\n");
        job.write("plain.mtl", "NAME=NO TOOL CHANGE POSITION\nATC TYPE = DIRECT\n");
        const std::string report =
            verify_with(job, "-T " + DATA + "tools.ttl -C tnc.ctl -M plain.mtl",
                        std::string("BEGIN PGM PART MM\n") + calls + tail, "Z $MINZ2W $MAXZ2W\n");
        EXPECT_EQ(report, "Z    -1.000    -1.000\n");
    }
}

TEST(BatchJobs, DataCheckNamesTheColumnAndCharacterOfACodeCheckFinding)
{
    const std::string ctl =
        Job::read(DATA + "mill.ctl") + "CODE CHECK = YES\nCHECK CHAR = \"GXYZFMO.- %\"\n";
    struct Case {
        const char* line3;
        const char* option;
        const char* log;
    } cases[] = {
        {"G01 X1.2.3 F100", "-V6", "part.nc(3) - 9th - Double decimal points!\n"},
        {"G01 X10. F100 (CUT)", "-V6", "part.nc(3) - 15\"(\" - Invalid Character!\n"},
        {"G01 X10. F100 (CUT)", "-V", "15\"(\" - Invalid Character!: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.line3);
        Job job;
        job.write("code.ctl", ctl);
        job.write("part.nc", std::string("%\nG00 X0 Y0\n") + c.line3 + "\nM30\n%\n");
        ASSERT_EQ(job.run("-T " + DATA + "tools.ttl -C code.ctl -M " + DATA + "mill.mtl " + c.option + " part.nc"), 0)
            << job.err;
        EXPECT_NE(job.file("velmor.log").find(c.log), std::string::npos) << job.file("velmor.log");
    }
}

// The check after a cut (-VA) reports what it checked, as the check alone does, also when the
// cut made its own smallest stock.
TEST(BatchJobs, TheCheckAfterACutReportsWhatItChecked)
{
    for (const std::string& options : {std::string("-V"), std::string("-V -VA -X6"), "-V -VA -X6 " + std::string(BOX)}) {
        SCOPED_TRACE(options);
        Job job;
        job.write("part.nc", "G90 G54 T1 M06\nG0 X0 Y0 Z5.\nG1 Z-1. F100\nX20.\nM30\n");
        job.write("verify_form.def", "TIMEF $TIMEF\nMINF $MINF\nMAXF $MAXF2\nLEN $LEN2\n");
        ASSERT_EQ(job.run(defs_args() + options + " part.nc"), 0) << job.err;
        EXPECT_EQ(job.file("verify.txt"), "TIMEF      16\nMINF     100\nMAXF     100\nLEN      26\n");
    }
}

// A negative F is a data error named in the run log by its line; the feed before it stays, so
// the report's time is never negative.
TEST(BatchJobs, ANegativeFeedKeepsTheFeedBeforeIt)
{
    Job job;
    job.write("part.nc", "G90 G54 T1 M06\nG0 X0 Y0 Z5.\nG1 Z-1. F100\nF-100 X20.\nM30\n");
    job.write("verify_form.def", "TIMEF $TIMEF\nMINF $MINF\n");
    ASSERT_EQ(job.run(defs_args() + "-V \"-S(0,0,0)\" part.nc"), 0) << job.err;
    EXPECT_EQ(job.file("verify.txt"), "TIMEF      16\nMINF     100\n");
    EXPECT_NE(job.file("velmor.log").find("line 4: F-100: a feed below 0 is ignored; the feed stays 100"),
              std::string::npos)
        << job.file("velmor.log");
}

// The data check's alarms name the line it stopped at, as the run's do.
TEST(BatchJobs, DataCheckAlarmsNameTheLineTheyStoppedAt)
{
    std::string ctl = Job::read(std::string(VELMOR_BUILD_DIR) + "/bin/hanuc.ctl");
    const size_t d1 = ctl.find("MEMORY D01= 0.0");
    ASSERT_NE(d1, std::string::npos);
    ctl.replace(d1, 15, "MEMORY D01= 5.0");
    ctl += "\nCHECK REVERSE ARC = YES\n";
    struct Case {
        const char* program;
        const char* said;
    } cases[] = {
        {"G90 G17 G54\nT1 M06\nG0 X-20. Y0 Z5.\nG1 Z-1. F100\nG41 D1 X0 Y0\nG3 X4. Y0 R2.\nG1 X20.\n"
         "G40 X30.\nM30\n",
         "Over Offset - Reverse Arc!(6Line)"},
        {"G90 G54\nT1 M06\nG0 X0 Y0 Z5.\nG1 Z-1. F100\nG1 X99999999.\nM30\n",
         "Value Out of Range!(5Line)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Job job;
        job.write("rev.ctl", ctl);
        job.write("part.nc", c.program);
        ASSERT_EQ(job.run("-T " + DATA + "tools.ttl -C rev.ctl -M " + DATA + "mill.mtl -V part.nc"), 0)
            << job.err;
        EXPECT_NE(job.err.find(c.said), std::string::npos) << job.err;
    }
}

TEST(BatchJobs, TheShippedControllerRunsSubProgramsOfTheSameFile)
{
    // The controller that comes with the program indexes the file: M98 P1000 runs the program
    // after M30 twice, and M30 ends the main program.
    Job job;
    const std::string report = verify_with(
        job, "-T " + DATA + "tools.ttl -C " + VELMOR_BUILD_DIR + "/bin/hanuc.ctl -M " + DATA + "mill.mtl",
        "%\nO0001\nG90 G54\nT1 M06\nG00 X0 Y0 Z5.\nG01 Z-1. F100\nM98 P1000\nM98 P1000\nG00 Z50.\nM30\n"
        "O1000\nG91 G01 X10.\nG90\nM99\n%\n",
        "Feed $LEN2\nX $MINX2W $MAXX2W\n");
    EXPECT_EQ(report, "Feed      26\nX     0.000    20.000\n");
    EXPECT_EQ(job.err.find("program index"), std::string::npos) << job.err;
}
// The program's own definitions (the settings file, tool table, controller and machine beside
// the program) drill a hole with its R plane 2 mm above the stock without an alarm, and the
// drills' points are cones of 118 degrees: 31 degrees from the plane square to the tool axis.
TEST(BatchJobs, TheShippedDrillsCutWithTheirPoints)
{
    Job job;
    std::remove((job.dir + "velmor.ini").c_str());
    job.write("part.nc", "%\nO0001\nG90 G17 G21 G40 G49 G80\nG54\n"
                         "T6 M06\nS1500 M03\nG00 X20. Y20. Z10.\nG00 Z5.\nG81 Z-5. R2. F120\nG80\n"
                         "T7 M06\nS2000 M03\nG00 X40. Y20. Z10.\nG00 Z5.\nG81 Z-5. R2. F120\nG80\n"
                         "G00 Z50.\nM30\n%\n");
    ASSERT_EQ(job.run("part.nc \"-D(0,0,-20,100,80,0)\" -X6 -O out.zev"), 0) << job.err;
    EXPECT_EQ(job.err.find("alarm"), std::string::npos) << job.err;
    const std::string zev = job.file("out.zev");
    ASSERT_GT(zev.size(), 152u);
    const double slope = std::tan(31.0 * 3.14159265358979323846 / 180.0);
    EXPECT_EQ(z_top(zev, 20, 20), -5.0);
    EXPECT_NEAR(z_top(zev, 22, 20), -5.0 + 2.0 * slope, 1e-9);    // drill 8
    EXPECT_NEAR(z_top(zev, 41, 20), -5.0 + 1.0 * slope, 1e-9);    // drill 5
    EXPECT_EQ(z_top(zev, 43, 20), 0.0);
}

// The demo job drills its four holes with a drill, as scripts/demo runs it.
TEST(BatchJobs, TheDemoDrillsItsHoles)
{
    Job job;
    const std::string demo = std::string(VELMOR_TEST_DATA) + "/../../examples/demo/";
    for (const char* name : {"demo.mac", "demo.nc", "demo.ttl", "demo.ctl", "demo.mtl", "velmor.ini",
                             "velmor5000.mes"})
        job.write(name, Job::read(demo + name));
    std::system(("mkdir -p " + job.dir + "out").c_str());
    ASSERT_EQ(job.run("demo.mac -D \"(0,0,-20,100,80,0)\""), 0) << job.err;
    EXPECT_EQ(job.err.find("alarm"), std::string::npos) << job.err;
    const std::string zev = job.file("out/demo_part.zev");
    ASSERT_GT(zev.size(), 152u);
    const double slope = std::tan(31.0 * 3.14159265358979323846 / 180.0);
    const double holes[2][2] = {{15, 15}, {85, 65}};
    for (const auto& hole : holes) {
        EXPECT_EQ(z_top(zev, hole[0], hole[1]), -10.0);
        EXPECT_NEAR(z_top(zev, hole[0] + 3, hole[1]), -10.0 + 3.0 * slope, 1e-9);
    }
}

// The shipped machine changes tools at M6 only: a T word in a move block pre-selects the next
// tool, as machining centres are programmed, and the tool in the spindle cuts on; M6 then
// changes to the tool the last T word named, its own block's included.
TEST(BatchJobs, TheShippedMachinePreselectsAtATWordAlone)
{
    Job job;
    std::remove((job.dir + "velmor.ini").c_str());
    job.write("part.nc", "%\nO0001\nG90 G17 G21 G40 G49 G80\nT1 M06\nS3000 M03\n"
                         "G00 G54 X5.25 Y0. T4\nG00 Z5.\nG01 Z-1. F100.\n"
                         "G02 X5.25 Y0. I-5.25 J0.\nG00 Z50.\nM06\nG00 X30. Y20.\nG00 Z5.\n"
                         "G01 Z-2. F100.\nG00 Z50.\nT6 M06\nG00 X30. Y-20.\nG81 Z-5. R2. F120\n"
                         "G80\nG00 Z50.\nM30\n%\n");
    ASSERT_EQ(job.run("part.nc \"-D(-20,-30,-20,40,30,0)\" -X6 -O out.zev"), 0) << job.err;
    const std::string log = job.file("velmor.log");
    EXPECT_EQ(log.find("IJK"), std::string::npos) << log;
    EXPECT_EQ(log.find(" - "), std::string::npos) << log;
    const std::string zev = job.file("out.zev");
    ASSERT_GT(zev.size(), 152u);
    // The flat end mill of 10 ran the circle of radius 5.25 about the origin, the ball end
    // mill of 10 (T4, changed to by the bare M06) dipped 2 at (30, 20), the drill (T6) drilled.
    EXPECT_EQ(z_top(zev, -5.5, 0), -1.0);
    EXPECT_EQ(z_top(zev, 0, 0), 0.0);
    EXPECT_EQ(z_top(zev, 30, 20), -2.0);
    EXPECT_GT(z_top(zev, 33, 20), -2.0);
    EXPECT_EQ(z_top(zev, 30, -20), -5.0);
}

// A tool the table does not hold cuts nothing; the batch program says so on stderr and in the
// run log, once for each such tool.
TEST(BatchJobs, AToolTheTableLacksIsNamedOnStderr)
{
    Job job;
    job.write("one.ttl", "MAGAZINE 1 FLAT 10, 30\nLENGTH 80\n");
    job.write("part.nc", "%\nT5 M6\nG00 X20. Y20. Z5.\nG01 Z-3. F100.\nX60.\nT5 M6\nX20.\nM30\n%\n");
    ASSERT_EQ(job.run("part.nc -T one.ttl -C " + DATA + "mill.ctl -M " + DATA +
                      "mill.mtl \"-D(0,0,-20,100,40,0)\" -X6"),
              0)
        << job.err;
    const std::string said = "T5 - The tool table has no tool 5: its moves cut nothing.";
    EXPECT_EQ(job.err, said + "\n");
    EXPECT_NE(job.file("velmor.log").find(said), std::string::npos);
}
