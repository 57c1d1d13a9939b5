// What velmor-batch tells its caller when a job cannot be done as asked: a definition file that
// cannot be read, a request the command line withdraws, a refused stock. Its exit status and its
// stderr are all a script or a make file sees, so no such job exits 0 or leaves an output behind.
#include <gtest/gtest.h>

#include "batch_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char HUGE_BOX[] = "\"-D(0,0,-1000000000,1000000000,1000000000,0)\"";
const char SHIPPED[] = "-";  // the settings that come with the program

struct Case {
    const char* what;
    std::string args;
    int status;
    std::string message;               // a line of stderr ({dir}, {bin} expanded)
    std::vector<std::string> absent;   // files the job must not write
    std::vector<std::string> written;  // files it must write
    std::string script = "";           // job.mac when not empty
    std::string settings = "";         // velmor.ini when not empty; SHIPPED: none of the job's own
};

// Each job has a program (part.nc, the slot) and a box stock file (box.zev) beside it.
void run_case(const Case& c)
{
    SCOPED_TRACE(c.what);
    Job job;
    job.write("part.nc", Job::read(DATA + "slot.nc"));
    job.write("rapid-only.nc", "%\nG90 G54\nG00 X0. Y0. Z5.\nX10.\nM30\n%\n");
    ASSERT_EQ(job.run(std::string(BOX) + " -O box.zev"), 0) << job.err;
    std::remove((job.dir + "velmor.log").c_str());
    if (c.settings == SHIPPED)
        std::remove((job.dir + "velmor.ini").c_str());
    else if (!c.settings.empty())
        job.write("velmor.ini", c.settings);
    if (!c.script.empty())
        job.write("job.mac", c.script);
    EXPECT_EQ(job.run(c.args), c.status) << c.args << "\n" << job.err;
    if (c.message.empty()) {
        EXPECT_EQ(job.err, "") << c.args;
    } else {
        EXPECT_NE(job.err.find(expand(c.message, job) + "\n"), std::string::npos) << c.args << "\n" << job.err;
    }
    for (const std::string& name : c.absent)
        EXPECT_FALSE(job.exists(name)) << name;
    for (const std::string& name : c.written)
        EXPECT_TRUE(job.exists(name)) << name;
    // A job that could not be done ran nothing: a run names its program in the run log.
    if (c.status != 0) {
        EXPECT_EQ(job.file("velmor.log").find("part.nc"), std::string::npos) << job.file("velmor.log");
    }
    EXPECT_TRUE(job.temp_folder_empty());
}

}  // namespace

TEST(BatchRequests, ANamedDefinitionFileThatCannotBeReadEndsTheJobBeforeAnything)
{
    const std::string cut = std::string(" part.nc -X6 ") + BOX + " -O o.zev";
    const std::string unopened = "The definition file cannot be opened.: ";
    const Case cases[] = {
        {"controller on the command line", "-C absent.ctl" + cut, 2,
         unopened + "absent.ctl (looked for: {dir}absent.ctl, {bin}absent.ctl)", {"o.zev"}, {}},
        {"machine on the command line", "-M absent" + cut, 2,
         unopened + "absent.MTL (looked for: {dir}absent.MTL, {bin}absent.MTL)", {"o.zev"}, {}},
        {"tool table on the command line", "-T absent.ttl" + cut, 2,
         unopened + "absent.ttl (looked for: {dir}absent.ttl, {bin}absent.ttl)", {"o.zev"}, {}},
        {"tool table of the settings", cut, 2,
         unopened + "gone.ttl (looked for: {dir}tables/gone.ttl, {dir}gone.ttl, {bin}gone.ttl)", {"o.zev"}, {},
         "", "[Table]\nTarget_TTLdir=tables\nTOOL_TABLE=gone.ttl\nCONTROLLER_TABLE=mill.ctl\nMACHINE_TABLE=mill.mtl\n"},
        {"settings file", "-I nothere" + cut, 2,
         "The settings file cannot be opened.: nothere.INI (looked for: {dir}nothere.INI, {cfg}nothere.INI, {bin}nothere.INI)",
         {"o.zev"}, {}},
        {"colour file", "-IC nothere" + cut, 2,
         "The colour file cannot be opened.: nothere.CTC (looked for: {dir}nothere.CTC)", {"o.zev"}, {}},
        {"controller of a script", std::string("job.mac ") + BOX, 2,
         unopened + "absent.ctl (looked for: {dir}absent.ctl)", {"cut.ZEV"}, {},
         "LOAD_CTL absent.ctl\nSELECT_NCDATA part.nc\nCUT(REAL)\nSAVE_WORK cut\nEXIT\n"},
        // A conversion reads no definition: the missing one is said and the stock is written.
        {"conversion", "-C absent.ctl box.zev -O box.stl", 0,
         unopened + "absent.ctl (looked for: {dir}absent.ctl, {bin}absent.ctl)", {}, {"box.stl"}},
    };
    for (const Case& c : cases)
        run_case(c);
}

TEST(BatchRequests, AWithdrawnRequestIsSaidAndFailsTheJob)
{
    const Case cases[] = {
        {"save after -X1", "part.nc -X1 -O x1.zev", 2,
         "velmor-batch: -O x1.zev: not written: -X1 selects the program and sizes the stock; it does not cut",
         {"x1.zev"}, {}},
        {"save of an NC file and a stock without a cut", "part.nc box.zev -O both.zev", 2,
         "velmor-batch: -O both.zev: not written: without a cut (-X2 to -X6) a save takes an NC file or a "
         "stock, not both",
         {"both.zev"}, {}},
        {"save beside a script", "job.mac -O out.zev", 2,
         "velmor-batch: -O out.zev: not written: a command script saves with SAVE_WORK", {"out.zev"}, {},
         "EXIT\n"},
        {"paint without a save", "box.zev -XPP", 2,
         "velmor-batch: -XP: not done: a batch operation needs a stock and -O", {}, {}},
        {"cut beside a batch operation", "part.nc box.zev -X6 -XPP -O painted.zev", 2,
         "velmor-batch: -X6: not run: a batch operation (-XM, -XR, -XP, -XD) takes the place of the cut", {},
         {"painted.zev"}},
        // The box is still made and saved: a stock alone is a conversion.
        {"cut without an NC file", std::string(BOX) + " -X6 -O o.zev", 2,
         "velmor-batch: -X6: not run: no NC file was given", {}, {"o.zev"}},
    };
    for (const Case& c : cases)
        run_case(c);
}

TEST(BatchRequests, ARefusedStockRunsNothing)
{
    // With the settings that come with the program, as a new user runs it: the run would write
    // the tool-length report.
    const Case cases[] = {
        {"box beyond the range", std::string("part.nc ") + HUGE_BOX + " -X6 -O c.STL,b", 2,
         "The stock reaches beyond the range of 99999.9999: it is not made.", {"c.STL", "length.txt"}, {}, "",
         SHIPPED},
        {"box beyond the range, -X2", std::string("part.nc ") + HUGE_BOX + " -X2 -O c.zev", 2,
         "The stock reaches beyond the range of 99999.9999: it is not made.", {"c.zev", "length.txt"}, {}, "",
         SHIPPED},
    };
    for (const Case& c : cases)
        run_case(c);
}

TEST(BatchRequests, ValuesTheCommandLineTakes)
{
    const std::string pens = "-XP: a pen to strip is 1 to 16 followed by C (16C or AC strips every pen)";
    const Case cases[] = {
        // A negative length puts the base at the other end.
        {"cylinder of negative length", "-DZ \"(0,0,0,-10,8,2)\" -O neg.zev", 0, "", {}, {"neg.zev"}},
        {"pen 16 strips every pen", "box.zev -XP16C -O p16.zev", 0, "", {}, {"p16.zev"}},
        {"pen 17", "box.zev -XP17C -O p17.zev", 2, "Command line: " + pens, {"p17.zev"}, {}},
        {"pen 19", "box.zev -XP 19C -O p19.zev", 2, "Command line: " + pens, {"p19.zev"}, {}},
        {"pen 0", "box.zev -XP 0C -O p0.zev", 2, "Command line: " + pens, {"p0.zev"}, {}},
    };
    for (const Case& c : cases)
        run_case(c);
    Job job;
    ASSERT_EQ(job.run("-DZ \"(0,0,0,-10,8,2)\" -O neg.zev"), 0) << job.err;
    ASSERT_EQ(job.run("-DZ \"(0,0,-10,10,8,2)\" -O pos.zev"), 0) << job.err;
    EXPECT_TRUE(job.file("neg.zev") == job.file("pos.zev"));
    ASSERT_EQ(job.run(std::string(BOX) + " -O box.zev"), 0) << job.err;
    ASSERT_EQ(job.run("box.zev -XP P -O painted.zev"), 0) << job.err;
    ASSERT_EQ(job.run("painted.zev -XP 16C -O p16.zev"), 0) << job.err;
    ASSERT_EQ(job.run("painted.zev -XP AC -O all.zev"), 0) << job.err;
    EXPECT_TRUE(job.file("p16.zev") == job.file("all.zev"));
}

TEST(BatchRequests, RecordedFindingsPauseOnlyRunsThatDoNotLogTheirAlarms)
{
    // The rapid move into the stock at line 6 is recorded (INTERFERENCE=STOP): a run whose alarms
    // are shown pauses before the next block, and unattended goes on with a run-log line. A run
    // whose alarms go to the run log (-X5, -X6, a script's cut) does not pause for it.
    const std::string paused = "(7) - paused; continued unattended\n";
    struct Case {
        std::string args;
        bool pauses;
    } cases[] = {
        {"-X2", true},
        {"-X3", true},
        {"-X4", true},
        {"-X5", false},
        {"-X6", false},
        {std::string("job.mac ") + BOX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Job job;
        job.write("velmor.ini", Job::read(DATA + "velmor.ini") + "INTERFERENCE=STOP\n");
        job.write("job.mac", "SELECT_NCDATA " + DATA + "rapid.nc\nCUT(REAL)\nCONTINUE\nSAVE_WORK cut.zev\nEXIT\n");
        const std::string args = c.args[0] == '-' ? DATA + "rapid.nc " + c.args + " " + BOX + " -O cut.zev" : c.args;
        EXPECT_EQ(job.run(args), 0) << job.err;
        EXPECT_TRUE(job.exists("interference.txt"));
        EXPECT_TRUE(job.exists("cut.zev"));
        EXPECT_EQ(job.file("velmor.log").find(paused) != std::string::npos, c.pauses) << job.file("velmor.log");
    }
}

// A measurement report that cannot be written leaves the job short of what it asked for, as a
// cutting report does: the run goes on and the job fails.
TEST(BatchRequests, AMeasurementReportThatCannotBeWrittenFailsTheJob)
{
    Job job;
    job.write("part.nc", Job::read(DATA + "slot.nc"));
    // The report's folder cannot be made: a file stands where it would be.
    job.write("blocker", "");
    job.write("velmor.ini", Job::read(DATA + "velmor.ini") +
                                "ARBOR CHECK=OUTPUT\n[OUTPUTdata]\nTarget_LENGTHdir=blocker/reports\n");
    EXPECT_EQ(job.run(std::string("part.nc -X6 ") + BOX + " -O cut.zev"), 2) << job.err;
    EXPECT_NE(job.err.find("blocker/reports/length.txt: Write protect\n"), std::string::npos) << job.err;
    EXPECT_TRUE(job.exists("cut.zev"));
}

// A file that is there but cannot be read is said so, not said to be missing.
TEST(BatchRequests, AnInputWithoutTheRightToReadItIsSaidUnreadable)
{
    const struct {
        const char* what;
        const char* args;
        const char* said;
    } cases[] = {
        {"NC file, -V", "locked.nc -V", "The NC data cannot be read.: locked.nc\n"},
        {"NC file, -X6", "locked.nc -X6 -O o.zev", "locked.nc - The NC data cannot be read.\n"},
        {"stock file", "locked.zev -O o.stl", "The Work data cannot be read.: locked.zev\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.write("locked.nc", Job::read(DATA + "slot.nc"));
        ASSERT_EQ(job.run(std::string(BOX) + " -O locked.zev"), 0) << job.err;
        chmod((job.dir + "locked.nc").c_str(), 0);
        chmod((job.dir + "locked.zev").c_str(), 0);
        EXPECT_EQ(job.run_limited(c.args, 0, true), 2) << job.err;
        EXPECT_NE(job.err.find(c.said), std::string::npos) << job.err;
        EXPECT_EQ(job.err.find("does not exist"), std::string::npos) << job.err;
        EXPECT_FALSE(job.exists("o.zev"));
        EXPECT_FALSE(job.exists("o.stl"));
    }
}

// A word that begins with "-" is an option, never the file of the option before it: the job is
// refused as for that option alone, and no file is written or looked for under the word's name.
TEST(BatchRequests, AnOptionIsNoFileOfTheOptionBeforeIt)
{
    const std::string box = "\"-D(0,0,-10,50,40,0)\"";
    const struct {
        const char* option;
        std::string args;
    } cases[] = {
        {"-O", "part.nc -X6 -O " + box},
        {"-O", "part.nc -X6 " + box + " -O -V"},
        {"-K", "part.nc -X6 -K " + box + " -O k.zev"},
        {"-D", "part.nc -X6 -D -O d.zev"},
        {"-I", "part.nc -X6 -I " + box + " -O i.zev"},
        {"-IC", "part.nc -X6 -IC " + box + " -O c.zev"},
        {"-T", "part.nc -X6 -T " + box + " -O t.zev"},
        {"-C", "part.nc -X6 -C " + box + " -O c.zev"},
        {"-M", "part.nc -X6 -M " + box + " -O m.zev"},
        // As for the option at the end of the line.
        {"-O", "part.nc -X6 " + box + " -O"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Job job;
        job.write("part.nc", Job::read(DATA + "slot.nc"));
        EXPECT_EQ(job.run(c.args), 2);
        EXPECT_EQ(job.err, std::string("Command line: ") + c.option +
                               ": file name missing\nvelmor-batch: the command line has errors; nothing was done\n");
        for (const char* name : {"-D(0.ZEV", "o.zev", "k.zev", "d.zev", "i.zev", "c.zev", "t.zev", "m.zev"})
            EXPECT_FALSE(job.exists(name)) << name;
        EXPECT_EQ(job.file("velmor.log").find("part.nc"), std::string::npos);
    }
}
