// What a job says of an output it could not write and of a name it could not take: every report
// of a run (the interference reports, the cutting-limit logs, the radius-offset list) that
// cannot be written fails the job with its name, as the cutting and tool-length reports do; a
// name that its folder makes longer than a path can be is said with its name, for a save, a
// report and a file to read alike; a run of a program without a move says so.
#include <gtest/gtest.h>

#include "batch_job.h"

#include <sys/stat.h>

#include <string>

namespace {

const char BIG_BOX[] = "-D \"(0,0,-20,100,80,0)\"";

// Rapid plunges into the box, each into new material: one interference record a block, a few
// kilobytes of them.
std::string plunges()
{
    std::string nc = "%\nO1\nG90 G54\nT1 M6\nG0 X5. Y5. Z5.\n";
    for (int i = 0; i < 150; i++)
        nc += "G0 X" + std::to_string(5 + i / 2) + (i % 2 ? ".5" : ".") + " Z-1.\nG0 Z5.\n";
    return nc + "M30\n%\n";
}

// A feed cut of 100 mm across the box: a cutting-limit line each step.
const char LONG_CUT[] = "%\nO1\nG90 G54\nT1 M6\nG0 X-10. Y40. Z5.\nG0 Z-2.\nG1 X110. F300\nG0 Z50.\nM30\n%\n";

// A staircase under G41 whose steps are shorter than the offset: a radius-offset interference at
// each of them.
std::string staircase()
{
    std::string nc = "G0 X-10. Y0\nG41 D1 G1 X0 F100\n";
    for (int i = 1; i <= 90; i++)
        nc += "X" + std::to_string(5 * i) + ".\nY" + std::to_string(2 * i) + ".\n";
    return nc + "G40 Y-10.\n";
}

// Each report of a run, made unwritable in two ways: a folder of its name (it cannot be opened)
// and a file-size limit below its size (it cannot be completed, as on a full disk: the file that
// was there stays). The job fails with the report's name; the run itself goes on to its end.
TEST(BatchUnwritten, EveryReportOfARunThatCannotBeWrittenFailsTheJobWithItsName)
{
    const struct {
        const char* report;
        std::string program;
        const char* settings;  // added to velmor.ini
        const char* ttl;       // the tool table when not empty
        const char* ctl;       // added to the controller definition
        const char* before;    // a file that switches the report on: made before the run
    } reports[] = {
        {"interference.txt", plunges(), "\n[Define]\nINTERFERENCE=STOP\n", "", "", ""},
        {"interference2.txt", plunges(), "\n[Define]\nINTERFERENCE=STOP\n", "", "", "interference2.txt"},
        {"limitp.txt", LONG_CUT, "", "MAGAZINE 1 FLAT 10, 40 LIMITP 0.001\nLENGTH 100\n", "", ""},
        {"limitsp.txt", LONG_CUT, "", "MAGAZINE 1 FLAT 10, 40 LIMITSP 0.001\nLENGTH 100\n", "", ""},
        {"alarm.txt", staircase(), "", "", "CHECK RADIUS OFFSET = LIST\nMEMORY D01= 3.0\n", ""},
    };
    for (const auto& r : reports) {
        for (const bool folder : {true, false}) {
            SCOPED_TRACE(std::string(r.report) + (folder ? " as a folder" : " beyond the file-size limit"));
            Job job;
            job.write("p.nc", r.program);
            job.write("velmor.ini", job.file("velmor.ini") + r.settings);
            job.write("mill.ctl", job.file("mill.ctl") + r.ctl);
            if (r.ttl[0])
                job.write("tools.ttl", r.ttl);
            // Sound, the report is written.
            if (r.before[0])
                job.write(r.before, "");
            ASSERT_EQ(job.run(std::string("p.nc -X6 ") + BIG_BOX), 0) << job.err;
            ASSERT_GT(job.file(r.report).size(), 3000u);
            if (folder) {
                std::remove((job.dir + r.report).c_str());
                mkdir((job.dir + r.report).c_str(), 0777);
            } else {
                job.write(r.report, "what was there\n");
                job.before = "ulimit -f 2";
            }
            // The save of the run's stock shows that the run went on; under the limit it would
            // fail as well.
            EXPECT_EQ(job.run(std::string("p.nc -X6 ") + BIG_BOX + (folder ? " -O o.zev" : "")), 2) << job.err;
            const std::string said = std::string(r.report) + ": " +
                                     (folder ? "Write protect" : "The report could not be written.") + "\n";
            EXPECT_NE(job.err.find(said), std::string::npos) << job.err;
            EXPECT_NE(job.file("velmor.log").find(said), std::string::npos);
            // Said once, though every block has findings.
            EXPECT_EQ(job.err.find(said), job.err.rfind(said));
            if (!folder) {
                EXPECT_EQ(job.file(r.report), "what was there\n");
            }
            EXPECT_FALSE(part_left(job.dir));
            EXPECT_EQ(job.exists("o.zev"), folder);
        }
    }
}

// A file that is there and cannot be opened for writing (mode 0444 in a folder the job may write
// in) is refused as it always was, before anything is staged: said with its name (a report's as
// "Write protect"), the job fails, and the file stays byte for byte with its mode.
TEST(BatchUnwritten, AFileThatCannotBeOpenedForWritingIsKept)
{
    const std::string run = "p.nc -X6 " + std::string(BIG_BOX);
    const struct {
        const char* file;
        std::string program;
        std::string args;
        const char* settings;  // added to velmor.ini
        const char* said;      // stderr; {dir} the job's folder
    } cases[] = {
        {"o.zev", LONG_CUT, run + " -O o.zev", "", "The work could not be written.: {dir}o.zev\n"},
        {"length.txt", LONG_CUT, run, "\n[Define]\nARBOR CHECK=OUTPUT\n", "length.txt: Write protect\n"},
        {"verify.txt", LONG_CUT, "p.nc -V6", "", "verify.txt: Write protect\n"},
        {"verify.txt", LONG_CUT, "p.nc -V6", "\n[OUTPUTdata]\nCREATE MODE(VERIFY)=APPEND\n",
         "verify.txt: Write protect\n"},
        {"interference.txt", plunges(), run, "\n[Define]\nINTERFERENCE=STOP\n", "interference.txt: Write protect\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + c.settings);
        Job job;
        job.write("p.nc", c.program);
        job.write("velmor.ini", job.file("velmor.ini") + c.settings);
        job.write(c.file, "what was there\n");
        chmod((job.dir + c.file).c_str(), 0444);
        EXPECT_EQ(job.run_limited(c.args, 60, true), 2);
        EXPECT_EQ(job.err, expand(c.said, job));
        EXPECT_TRUE(job.file(c.file) == "what was there\n");
        struct stat st;
        ASSERT_EQ(stat((job.dir + c.file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u);
        EXPECT_FALSE(part_left(job.dir));
    }
}

// A name a path cannot hold (255 bytes) because of the folder it is in, for a save, a report and
// a file to read: said on stderr with the whole name and why, the job fails; the run log names
// the path as it would be, with one separator between folder and name.
TEST(BatchUnwritten, NamesBeyondThePathLimitAreSaidWithTheirNames)
{
    const std::string why = "The path is longer than 255 bytes.";
    const std::string k240(240, 'k');
    const std::string box = std::string(" ") + BOX;
    // Each role says it as its other failures are said.
    const struct {
        const char* what;
        std::string args;
        std::string settings;  // added to velmor.ini
        std::string said;      // a line of stderr; {nc} the long NC file's name without ".nc"
    } cases[] = {
        {"-O", "slot.nc -X6" + box + " -O " + k240, "", why + ": {dir}" + k240 + ".ZEV"},
        {"SAVE_WORK", "job.mac" + box, "", why + ": {dir}" + k240 + ".ZEV"},
        {"the tool-length report", "{nc}.nc -X6" + box,
         "\n[Define]\nHEIGHT CHECK=OUTPUT\n[OUTPUTdata]\nNAMING MODE(LENGTH)=AUTO\n", "{dir}{nc}_length.txt: " + why},
        {"the cutting report", "{nc}.nc -V", "\n[OUTPUTdata]\nNAMING MODE(VERIFY)=AUTO\n",
         "{dir}{nc}_verify.txt: " + why},
        {"an NC file", k240 + ".nc -X6" + box, "", "{dir}" + k240 + ".nc - " + why},
        {"a stock file", "slot.nc -X6 -D " + k240 + ".zev", "", why + ": {dir}" + k240 + ".zev"},
        {"a definition file", "slot.nc -X6" + box + " -C " + k240 + ".ctl", "",
         why + ": " + k240 + ".ctl (looked for: {dir}" + k240 + ".ctl, "},
        {"a basic model", "-D b.zev -K " + k240 + ".stl -XD +0.5HP -O d.zev", "", why + ": {dir}" + k240 + ".stl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        // The NC file's whole path takes 253 bytes: it fits, the names made from it do not.
        const std::string nc(253 - job.dir.size() - 3, 'n');
        auto named = [&](std::string text) {
            for (size_t at = text.find("{nc}"); at != std::string::npos; at = text.find("{nc}"))
                text.replace(at, 4, nc);
            return expand(text, job);
        };
        const std::string slot = Job::read(DATA + "slot.nc");
        for (const std::string& name : {std::string("slot.nc"), nc + ".nc", k240 + ".nc"})
            job.write(name, slot);
        job.write(k240 + ".ctl", job.file("mill.ctl"));
        job.write("job.mac", "SELECT_NCDATA slot.nc\nCUT(REAL)\nSAVE_WORK " + k240 + "\nEXIT\n");
        ASSERT_EQ(job.run(std::string(BOX) + " -O " + k240.substr(0, 200) + ".zev"), 0) << job.err;
        std::rename((job.dir + k240.substr(0, 200) + ".zev").c_str(), (job.dir + k240 + ".zev").c_str());
        job.write("b.zev", job.file(k240 + ".zev"));
        job.write(k240 + ".stl", Job::read(DATA + "box_golden.stl"));
        job.write("velmor.ini", job.file("velmor.ini") + c.settings);
        EXPECT_EQ(job.run(named(c.args)), 2) << job.err;
        EXPECT_NE(job.err.find(named(c.said)), std::string::npos) << named(c.said) << "\n" << job.err;
        EXPECT_EQ(job.file("velmor.log").find("//"), std::string::npos) << job.file("velmor.log");
    }
}

// A file the definitions name whose name a path cannot hold (255 bytes) is refused as a model or
// an outline that cannot be read: said with its name and why, the job fails before anything is
// cut or written.
TEST(BatchUnwritten, FilesTheDefinitionsNameBeyondThePathLimitAreRefused)
{
    const std::string v300(300, 'v');
    const struct {
        const char* what;
        const char* setup_name;
        std::string setup;
        const char* option;
        std::string name;
    } cases[] = {
        {"a vice model", "m.mtl", "VICE MODEL = " + v300 + ".stl\n", "-M", v300 + ".stl"},
        {"a tool outline", "t.ttl", "MAGAZINE 1 IMPORT-TOOL \"" + v300 + ".dxf\"\nLENGTH 80\nI 1\n", "-T", v300 + ".dxf"},
        {"a tool model", "t.ttl", "MAGAZINE 1 IMPORT \"" + v300 + ".stl\", 0, 0, 0, 10\nLENGTH 80\nI 1\n", "-T",
         v300 + ".stl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.write("part.nc", Job::read(DATA + "slot.nc"));
        job.write(c.setup_name, c.setup);
        EXPECT_EQ(job.run(std::string(c.option) + " " + c.setup_name + " part.nc -X6 " + BOX + " -O o.zev"), 2);
        EXPECT_EQ(job.err, "The path is longer than 255 bytes.: " + c.name + " (looked for: " + job.dir + c.name + ")\n");
        EXPECT_FALSE(job.exists("o.zev"));
        EXPECT_EQ(job.file("velmor.log").find("part.nc"), std::string::npos);
    }
}

// A settings file that is there but whose path does not fit is said so, with every place it was
// looked for, each said once in the run log; a run log whose folder makes its path too long is
// said as one that cannot be written.
TEST(BatchUnwritten, SettingsAndRunLogBeyondThePathLimitAreSaid)
{
    const std::string i250(250, 'i');
    Job job;
    job.write("part.nc", Job::read(DATA + "slot.nc"));
    job.write(i250 + ".ini", job.file("velmor.ini"));
    EXPECT_EQ(job.run("-I " + i250 + ".ini part.nc -X6 " + BOX + " -O o.zev"), 2);
    EXPECT_EQ(job.err, expand("The path is longer than 255 bytes.: " + i250 + ".ini (looked for: {dir}" + i250 +
                                  ".ini, {cfg}" + i250 + ".ini, {bin}" + i250 + ".ini)\n" +
                                  "velmor-batch: a file the job needs cannot be read; nothing was done\n",
                              job));
    EXPECT_FALSE(job.exists("o.zev"));
    const std::string log = job.file("velmor.log");
    EXPECT_NE(log.find("\x81\x46path too long: " + job.dir + i250 + ".ini\n"), std::string::npos);
    EXPECT_EQ(log.find("path too long"), log.rfind("path too long"));

    Job logged;
    logged.write("part.nc", Job::read(DATA + "slot.nc"));
    logged.write("velmor.ini", logged.file("velmor.ini") + "\n[OUTPUTdata]\nTarget_LOGdir=" + i250 + "\n");
    mkdir((logged.dir + i250).c_str(), 0777);
    EXPECT_EQ(logged.run("part.nc -X6 " + std::string(BOX) + " -O o.zev"), 0);
    EXPECT_EQ(logged.err, i250 + "/velmor.log: The run log cannot be written.\n");
    EXPECT_TRUE(logged.exists("o.zev"));
    EXPECT_FALSE(logged.exists("velmor.log"));
}

// A program that holds no move cuts nothing: the run says so, naming the program, and the job
// is done (its stock is saved as it stood).
TEST(BatchUnwritten, ARunOfAProgramWithoutAMoveIsSaid)
{
    for (const char* program : {"", "%\nO1\nG90 G54\nM30\n%\n"}) {
        SCOPED_TRACE(program);
        Job job;
        job.write("empty.nc", program);
        EXPECT_EQ(job.run("empty.nc -X6 " + std::string(BOX) + " -O o.zev"), 0) << job.err;
        const std::string said = job.dir + "empty.nc - The NC data has no moves: nothing was cut.\n";
        EXPECT_NE(job.err.find(said), std::string::npos) << job.err;
        EXPECT_NE(job.file("velmor.log").find(said), std::string::npos) << job.file("velmor.log");
        EXPECT_TRUE(job.exists("o.zev"));
    }
}

}  // namespace
