// Command-script jobs of the batch program: LOAD_WORK without a name makes the command line's
// work anew, a keyword without its argument fails the job, and the data check of a script selects
// a tool beyond the table as the run does.
#include "batch_job.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string DEMO = std::string(VELMOR_TEST_DATA) + "/../../examples/demo/";

// A job with the demo's definitions and settings.
void demo_files(Job& job)
{
    for (const char* name : {"demo.ttl", "demo.ctl", "demo.mtl", "velmor.ini"})
        job.write(name, Job::read(DEMO + name));
    std::system(("mkdir -p " + job.dir + "out").c_str());
}

// The grid of a stock file: its counts and its pitch.
struct Grid {
    int32_t n[3] = {};
    double pitch = 0.0;
    explicit Grid(const std::string& zev)
    {
        if (zev.size() < 152)
            return;
        std::memcpy(n, zev.data() + 108, sizeof n);
        std::memcpy(&pitch, zev.data() + 120, sizeof pitch);
    }
};

}  // namespace

// LOAD_WORK alone makes the command line's box or cylinder again: after a cut it is whole, as
// it was at the start. The automatic pitch of the settings is chosen for it.
TEST(BatchScriptJobs, LoadWorkWithoutANameMakesTheCommandLineWorkAnew)
{
    const std::string script = "SAVE_WORK first\nSELECT_NCDATA " + DATA + "slot.nc\nCUT(REAL)\n" +
                               "SAVE_WORK cut\nLOAD_WORK\nSAVE_WORK again\nEXIT\n";
    struct Case {
        const char* what;
        std::string stock;
        std::string pitch;  // the settings' work pitch
        int32_t n[3];
        double grid_pitch;
    } const cases[] = {
        {"box", BOX, "1.0", {51, 41, 11}, 1.0},
        {"cylinder", "-DZ \"(25,20,-10,10,15,0)\"", "1.0", {31, 31, 11}, 1.0},
        // 2*((26+21)*6 + 26*21) lines at 2 mm: the budget takes 2 for the box of 50 x 40 x 10.
        {"box, automatic pitch", BOX, "AUTO 1656", {26, 21, 6}, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        std::string settings = job.file("velmor.ini");
        settings.replace(settings.find("PITCH(WORK)=1.0"), 15, "PITCH(WORK)=" + c.pitch);
        job.write("velmor.ini", settings);
        job.write("job.mac", defs_lines() + script);
        ASSERT_EQ(job.run("job.mac " + c.stock), 0) << job.err;
        const std::string first = job.file("first.ZEV");
        const Grid grid(first);
        EXPECT_EQ(grid.n[0], c.n[0]);
        EXPECT_EQ(grid.n[1], c.n[1]);
        EXPECT_EQ(grid.n[2], c.n[2]);
        EXPECT_EQ(grid.pitch, c.grid_pitch);
        EXPECT_NE(job.file("cut.ZEV"), first);
        EXPECT_EQ(job.file("again.ZEV"), first);
    }
    // Without a work on the command line there is none to make: said, status 2.
    Job none;
    none.write("job.mac", "LOAD_WORK\nSAVE_WORK none\nEXIT\n");
    EXPECT_EQ(none.run("job.mac"), 2);
    EXPECT_NE(none.err.find("job.mac line 1: LOAD_WORK needs a file\n"), std::string::npos) << none.err;
    EXPECT_FALSE(none.exists("none.ZEV"));
}

// EXECUTE is EXEC with its argument glued on: no program, said, status 2, the script going on.
TEST(BatchScriptJobs, ALongerWordWithoutItsArgumentFailsTheJob)
{
    const struct {
        const char* line;
        const char* said;
    } cases[] = {
        {"EXECUTE touch started", "job.mac line 1: EXEC needs a program\n"},
        {"LOAD_WORKS first.ZEV", "job.mac line 1: LOAD_WORK needs a file\n"},
        {"SET_INTERFERENCE_CHECKX YYYY", "job.mac line 1: SET_INTERFERENCE_CHECK needs four check letters\n"},
        {"KEYX foo", "job.mac line 1: KEY needs a key\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Job job;
        job.write("job.mac", std::string(c.line) + "\nSAVE_WORK after\nEXIT\n");
        EXPECT_EQ(job.run("job.mac " + std::string(BOX)), 2);
        EXPECT_NE(job.err.find(c.said), std::string::npos) << job.err;
        EXPECT_FALSE(job.exists("started"));
        EXPECT_TRUE(job.exists("after.ZEV"));
    }
}

// The data check selects a tool the table lacks as the run does, a number beyond the table as
// one within it: no tool, whose radius widens no arc. The half circle of radius 10 reaches Y10;
// T1 (a flat end mill of 10) widens it to Y15.
TEST(BatchScriptJobs, TheDataCheckSelectsNoToolForANumberBeyondTheTable)
{
    for (const char* t : {"T1", "T99", "T250"}) {
        SCOPED_TRACE(t);
        Job job;
        demo_files(job);
        job.write("verify_form.def", "maxY2W=$MAXY2W\n");
        job.write("p.nc", std::string("G90 G54 G17\nT1 M6\nG0 X0 Y0 Z5\n") + t +
                              " M6\nG0 X0 Y0 Z5\nG1 Z0 F100\nG2 X20. Y0 R10.\nG0 Z50\nM30\n");
        job.write("job.mac", "SELECT_NCDATA p.nc\nVERIFY SILENT\n");
        ASSERT_EQ(job.run("job.mac -D \"(-20,-20,-10,50,40,0)\""), 0) << job.err;
        EXPECT_EQ(job.file("out/verify.txt"),
                  std::string("maxY2W=") + (std::string(t) == "T1" ? "   15.000" : "   10.000") + "\n");
    }
}

// Lines that would do nothing fail the job, each said with its number: a cut without a program
// (as -X6 without an NC file is), and lines that a NUL byte begins or cuts short, whose keyword
// or argument the program cannot read. What the script's other lines ask for is still done.
TEST(BatchScriptJobs, LinesThatWouldDoNothingAreSaidAndFailTheJob)
{
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string script;
        std::string err;
        std::vector<std::string> written, absent;
    } cases[] = {
        {"cuts without a program", "CUT(REAL)\nCUT(SKIP)\nCUT(RESULT) SILENT\nSAVE_WORK a.zev\nEXIT\n",
         "MAC: job.mac line 1: CUT(REAL): no NC data is selected (SELECT_NCDATA): nothing is cut\n"
         "MAC: job.mac line 2: CUT(SKIP): no NC data is selected (SELECT_NCDATA): nothing is cut\n"
         "MAC: job.mac line 3: CUT(RESULT): no NC data is selected (SELECT_NCDATA): nothing is cut\n",
         {"a.zev"}, {}},
        {"lines that a NUL byte begins",
         "SELECT_NCDATA part.nc\n\0CUT(REAL)\n\0SAVE_WORK b.zev\nEXIT\n"s,
         "MAC: job.mac line 2: the line holds a NUL byte; it is ignored\n"
         "MAC: job.mac line 3: the line holds a NUL byte; it is ignored\n",
         {}, {"b.zev", "b.ZEV"}},
        {"a line that a NUL byte cuts short", "SAVE_WORK c\0.stl\nSAVE_WORK d.zev\nEXIT\n"s,
         "MAC: job.mac line 1: the line holds a NUL byte; it is ignored\n", {"d.zev"}, {"c.ZEV", "c.stl"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.write("part.nc", Job::read(DATA + "slot.nc"));
        job.write("job.mac", c.script);
        EXPECT_EQ(job.run("job.mac " + std::string(BOX)), 2);
        EXPECT_EQ(job.err, c.err);
        for (const std::string& name : c.written)
            EXPECT_TRUE(job.exists(name)) << name;
        for (const std::string& name : c.absent)
            EXPECT_FALSE(job.exists(name)) << name;
        // No run began, which would name its program in the run log.
        const std::string log = job.file("velmor.log");
        EXPECT_EQ(log.find("slot"), std::string::npos) << log;
        EXPECT_EQ(log.find("part.nc"), std::string::npos) << log;
    }
    // A program named beside the script is the one its cuts run.
    Job job;
    job.write("part.nc", Job::read(DATA + "slot.nc"));
    job.write("job.mac", "CUT(REAL)\nSAVE_WORK cut.zev\nEXIT\n");
    ASSERT_EQ(job.run(std::string(BOX) + " -O box.zev"), 0) << job.err;
    EXPECT_EQ(job.run("job.mac part.nc " + std::string(BOX)), 0) << job.err;
    EXPECT_NE(job.file("cut.zev"), job.file("box.zev"));
}
