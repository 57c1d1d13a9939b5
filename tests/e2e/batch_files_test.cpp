// The files a job writes and the names it says: saved under the name given, in every role, and
// every failure to write one said with its name.
#include <gtest/gtest.h>

#include "batch_job.h"
#include "plat/enc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <string>

namespace {

// A name as a user gives it (the terminal's and a UTF-8 script's UTF-8, or the bytes of a cp932
// script) and the name the disk shows.
struct Name {
    std::string given;
    std::string disk;
};

const Name NAMES[] = {
    {"plain", "plain"},
    {"表", "表"},
    {"図面", "図面"},
    {"カナ", "カナ"},
    {"é", "é"},
    {"café_m", "café_m"},
    {enc_sjis("工程"), "工程"},
};

TEST(BatchFiles, NamesAreWrittenAndSaidAsTheyWereGiven)
{
    Job job;
    job.write("velmor.ini", job.file("velmor.ini") + "\n[OUTPUTdata]\nNAMING MODE(VERIFY)=AUTO\n");
    const std::string slot = Job::read(DATA + "slot.nc");
    std::string script;
    for (const Name& n : NAMES) {
        job.write(n.disk + ".nc", slot);
        script += "SELECT_NCDATA " + n.given + ".nc\nVERIFY\nCUT(REAL)\nSAVE_WORK " + n.given +
                  "_m.zev\nSAVE_IMAGE " + n.given + ".png\n";
    }
    script += "SELECT_NCDATA 無い.nc\nEXIT\n";
    job.write("job.mac", script);
    EXPECT_EQ(job.run(std::string("job.mac ") + BOX), 2) << job.err;
    for (const Name& n : NAMES) {
        SCOPED_TRACE(n.disk);
        EXPECT_TRUE(job.exists(n.disk + "_verify.txt"));
        EXPECT_TRUE(job.exists(n.disk + "_m.zev"));
        EXPECT_EQ(job.file(n.disk + ".png").substr(0, 4), "\x89PNG");
    }
    EXPECT_NE(job.err.find("The NC data does not exist.: 無い.nc\n"), std::string::npos) << job.err;
    EXPECT_NE(job.file("velmor.log").find("The NC data does not exist.: 無い.nc\n"), std::string::npos);

    // The command line's names are the terminal's: UTF-8 as they stand.
    Job line;
    line.write("表.nc", slot);
    EXPECT_EQ(line.run("表.nc -X6 " + std::string(BOX) + " -O 図面.zev"), 0) << line.err;
    EXPECT_TRUE(line.exists("図面.zev"));
    EXPECT_EQ(line.run("無い.nc -X6 " + std::string(BOX)), 2);
    EXPECT_NE(line.err.find("無い.nc - The NC data does not exist.\n"), std::string::npos) << line.err;
}

// Every refusal of a stock file names the file it read, on the command line, in a conversion and
// in a script, whatever refused it: a damaged file, a compressed one that is not, or its size.
TEST(BatchFiles, RefusedStocksAreNamed)
{
    Job made;
    ASSERT_EQ(made.run(std::string(BOX) + " -O good.zev"), 0) << made.err;
    std::string good = made.file("good.zev");
    std::string inserted = good;
    inserted.insert(good.size() / 2, std::string(4, '\0'));
    std::string far = Job::read(DATA + "box_golden.stl");
    std::string stray = far;
    far.insert(far.find("  facet"), "  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n"
                                     "      vertex 0 40 0\n      vertex 2000000 0 0\n    endloop\n  endfacet\n");
    stray.insert(stray.find("  facet"), "  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n"
                                         "      vertex 0 40 0\n      vertex 90000 90000 0\n    endloop\n  endfacet\n");
    const struct {
        const char* name;
        std::string bytes;
        std::string args;
        std::string said;
    } cases[] = {
        {"bad.zev", inserted, "bad.zev -O conv.stl", "Data error: {dir}bad.zev - Data Destroyed!"},
        {"bad.zev", good + "JUNKJUNK", "bad.zev -O conv.stl", "Data error: {dir}bad.zev - Data Destroyed!"},
        {"bad.zev", "garbage", "job.mac", "Data error: {dir}bad.zev - Data Destroyed!"},
        {"e.dmez", "", "e.dmez -O conv.stl", "Warning: {dir}e.dmez - Broken Data?"},
        {"d.dmez", std::string("\x0A\x51\xE5\xC0\x18\x00", 6) + std::string(18, '\0'),
         "d.dmez -O conv.zev", "Data error: {dir}d.dmez - Data Destroyed!"},
        {"stray.stl", stray, "-D stray.stl -O conv.zev", "Data size error: {dir}stray.stl - Memory over!"},
        {"far.stl", far, "far.stl -O conv.zev",
         "Data size error: {dir}far.stl - The stock reaches beyond the range of 99999.9999: it is not made."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args + " " + c.said);
        Job job;
        job.write(c.name, c.bytes);
        job.write("job.mac", "LOAD_WORK bad.zev\nSAVE_WORK conv.zev\nEXIT\n");
        EXPECT_EQ(job.run(c.args), 2);
        EXPECT_NE(job.err.find(expand(c.said, job) + "\n"), std::string::npos) << job.err;
        EXPECT_EQ(job.file(c.name), c.bytes);
        EXPECT_FALSE(job.exists("conv.stl") || job.exists("conv.zev"));
    }
}

// A compressed stock is expanded, and one is saved, through a file in the temporary folder: when
// that folder is missing, is a file, or cannot take the whole file (full, as under a file-size
// limit), the job says so with the folder and fails, and calls no sound file damaged.
TEST(BatchFiles, ATemporaryFolderThatCannotTakeTheFileIsNamed)
{
    const struct {
        const char* what;
        const char* args;
        void (*make)(Job& job);
        const char* said;  // {dir} the job's folder
    } cases[] = {
        {"a missing folder", "s.dmez -O s.stl", [](Job& job) { rmdir((job.dir + "tmp").c_str()); },
         "Temporary file error: {dir}s.dmez - The file could not be expanded: no temporary file can be written in "
         "{dir}tmp/\n"},
        {"a file for a folder", "s.dmez -O s.stl",
         [](Job& job) {
             rmdir((job.dir + "tmp").c_str());
             job.write("tmp", "a file\n");
         },
         "Temporary file error: {dir}s.dmez - The file could not be expanded: no temporary file can be written in "
         "{dir}tmp/\n"},
        {"a full folder", "s.dmez -O s.stl", [](Job& job) { job.before = "ulimit -f 40"; },
         "Temporary file error: {dir}s.dmez - The file could not be expanded: no temporary file can be written in "
         "{dir}tmp/\n"},
        {"a save through a missing folder", "part.nc -X6 -D \"(0,0,-20,100,80,0)\" -O t.dmez",
         [](Job& job) { rmdir((job.dir + "tmp").c_str()); },
         "Temporary file error: {dir}t.dmez - The work could not be written: no temporary file can be written in "
         "{dir}tmp/\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.write("part.nc", Job::read(DATA + "slot.nc"));
        ASSERT_EQ(job.run("part.nc -X6 -D \"(0,0,-20,100,80,0)\" -O s.dmez"), 0) << job.err;
        const std::string stock = job.file("s.dmez");
        job.write("t.dmez", "what was there\n");
        c.make(job);
        EXPECT_EQ(job.run(c.args), 2);
        EXPECT_EQ(job.err, expand(c.said, job));
        EXPECT_EQ(job.file("out.txt"), "");
        EXPECT_TRUE(job.file("s.dmez") == stock);
        EXPECT_EQ(job.file("t.dmez"), "what was there\n");
        EXPECT_FALSE(job.exists("s.stl"));
        EXPECT_FALSE(part_left(job.dir));
    }
}

// A run log that cannot be written is said once, and what only it would hold, the findings in
// the program's data, reaches stderr: each once, though the stock's sizing reads the program
// before the run does.
TEST(BatchFiles, FindingsReachStderrWhenTheRunLogCannotBeWritten)
{
    const std::string program = "G90 G54\nT1 M6\nG0 X30. Y30. Z5.\nG1 Z-3. F-300\nX\nG1 X60. F300\nG1 Y1." +
                                std::string(90, '0') + "\nT300 M6\nX70.\nM30\n";
    const std::string findings = "NC data: line 4: F-300: a feed below 0 is ignored; the feed stays 0\n"
                                 "NC data: line 5: X word without a number is ignored\n"
                                 "NC data: line 7: value longer than 79 characters\n"
                                 "T300 - The tool table has no tool 300: its moves cut nothing.\n";
    const struct {
        const char* what;
        const char* log;
        void (*make)(const Job& job);
        bool without_rights;
    } cases[] = {
        {"a folder", "velmor.log", [](const Job& job) { mkdir((job.dir + "velmor.log").c_str(), 0777); }, false},
        {"a link loop", "velmor.log",
         [](const Job& job) { symlink("velmor.log", (job.dir + "velmor.log").c_str()); }, false},
        {"a folder without rights", "ro/velmor.log",
         [](const Job& job) {
             job.write("velmor.ini", job.file("velmor.ini") + "\n[OUTPUTdata]\nTarget_LOGdir=ro\n");
             mkdir((job.dir + "ro").c_str(), 0555);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.write("part.nc", program);
        c.make(job);
        EXPECT_EQ(job.run_limited("part.nc -X6", 60, c.without_rights), 0) << job.err;
        EXPECT_EQ(job.err, std::string(c.log) + ": The run log cannot be written.\n" + findings);
    }
    // With a log, the same findings stand in it and on stderr alike.
    Job job;
    job.write("part.nc", program);
    EXPECT_EQ(job.run("part.nc -X6"), 0);
    EXPECT_EQ(job.err, findings);
}

// A definition file named and read that holds nothing its reader knows is named as a warning;
// the job goes on with the defaults. An empty one is a valid file of defaults.
TEST(BatchFiles, DefinitionFilesOfNoKnownLineAreNamed)
{
    // Lines that begin with NUL bytes are text the readers do not know, as the words are.
    const std::string nul_led("\0hello world\n\0nothing\n", 22);
    for (const std::string& text :
         {std::string("only words, of no definition at all\n"), nul_led, std::string(100, '\0'), std::string()}) {
        const bool empty = text.empty();
        SCOPED_TRACE(text.size());
        Job job;
        job.write("part.nc", Job::read(DATA + "slot.nc"));
        for (const char* name : {"w.ttl", "w.ctl", "w.mtl", "w.ctc"})
            job.write(name, text);
        EXPECT_EQ(job.run("-T w.ttl -C w.ctl -M w.mtl -IC w.ctc part.nc -X6 " + std::string(BOX) + " -O o.zev"), 0)
            << job.err;
        EXPECT_TRUE(job.exists("o.zev"));
        std::string want;
        for (const char* name : {"w.ctc", "w.ttl", "w.ctl", "w.mtl"}) {
            if (!empty)
                want += "The file holds nothing this program reads: its defaults are used.: " + job.dir + name +
                        " (looked for: " + job.dir + name + ")\n";
        }
        EXPECT_EQ(job.err.substr(0, want.size()), want);
        EXPECT_EQ(job.file("velmor.log").find("holds nothing") != std::string::npos, !empty);
    }
}

// Under a file-size limit a save and a report fail as on a full disk: the file that was there
// stays whole (appended to or not), no part is left, the name is said and the job fails (2).
TEST(BatchFiles, WritesBeyondTheFileSizeLimitFailWithTheirNames)
{
    const std::string big_box = "-D \"(0,0,-20,100,80,0)\"";
    std::string form;
    for (int i = 0; i < 300; i++)
        form += "$NC $LEN $TIME $MAXX $MAXY $MAXZ\n";
    const struct {
        const char* what;
        std::string args;
        std::string settings;
        const char* file;
        const char* said;
    } cases[] = {
        {"a save", "part.nc -X6 " + big_box + " -O o.zev", "", "o.zev",
         "The work could not be written.: {dir}o.zev\n"},
        {"a conversion", "made.zev -O o.zev", "", "o.zev", "The work could not be written.: {dir}o.zev\n"},
        {"a cutting report", "part.nc -V6", "", "verify.txt", "verify.txt: The report could not be written.\n"},
        {"a cutting report added to", "part.nc -V6", "\n[OUTPUTdata]\nCREATE MODE(VERIFY)=APPEND\n", "verify.txt",
         "verify.txt: The report could not be written.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.write("part.nc", Job::read(DATA + "slot.nc"));
        ASSERT_EQ(job.run(big_box + " -O made.zev"), 0) << job.err;
        job.write("velmor.ini", job.file("velmor.ini") + c.settings);
        job.write("verify_form.def", form);
        job.write(c.file, "what was there\n");
        job.before = "ulimit -f 40";
        EXPECT_EQ(job.run(c.args), 2) << job.err;
        EXPECT_NE(job.err.find(expand(c.said, job)), std::string::npos) << job.err;
        EXPECT_EQ(job.file(c.file), "what was there\n");
        EXPECT_FALSE(part_left(job.dir));
        EXPECT_TRUE(job.temp_folder_empty());
    }
}

// A save, a report and the run log take the name given: a file whose name differs only in case
// is another file, and stays byte for byte; the name given is written beside it.
TEST(BatchFiles, AFileWhoseNameDiffersInCaseIsAnotherFile)
{
    const std::string run = "part.nc -X6 " + std::string(BOX);
    const struct {
        const char* there;    // the file that must stay
        std::string args;
        const char* settings;  // added to velmor.ini
        const char* written;  // the file the job writes
        const char* begins;   // what it begins with; {dir} the job's folder
    } cases[] = {
        {"X.ZEV", run + " -O x.zev", "", "x.zev", "V1.0"},
        {"sub/Data.ZEV", run + " -O sub/data.zev", "", "sub/data.zev", "V1.0"},
        {"Keep.stl", run + " -O keep.STL", "", "keep.STL", "solid\n"},
        {"LENGTH.TXT", run, "\n[Define]\nARBOR CHECK=OUTPUT\n", "length.txt", "{dir}part.nc\n"},
        {"VELMOR.LOG", run, "", "velmor.log", "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Job job;
        job.write("part.nc", Job::read(DATA + "slot.nc"));
        job.write("velmor.ini", job.file("velmor.ini") + c.settings);
        mkdir((job.dir + "sub").c_str(), 0777);
        job.write(c.there, "KEEP\n");
        EXPECT_EQ(job.run(c.args), 0);
        EXPECT_EQ(job.err, "");
        EXPECT_EQ(job.file(c.there), "KEEP\n");
        const std::string begins = expand(c.begins, job);
        EXPECT_EQ(job.file(c.written).substr(0, begins.size()), begins) << job.err;
    }
    // A script's two saves whose names differ in case write two files.
    Job job;
    job.write("part.nc", Job::read(DATA + "slot.nc"));
    job.write("job.mac", "SELECT_NCDATA part.nc\nCUT(REAL)\nSAVE_WORK a.stl\nSAVE_WORK A.STL\nEXIT\n");
    EXPECT_EQ(job.run("job.mac " + std::string(BOX)), 0) << job.err;
    EXPECT_EQ(job.err, "");
    EXPECT_EQ(job.file("a.stl").substr(0, 6), "solid\n");
    EXPECT_EQ(job.file("A.STL"), job.file("a.stl"));
}

// Saves and reports follow a link alike: the new file is written beside the link's target and
// renamed over it, and the link stays.
TEST(BatchFiles, SavesAndReportsWriteThroughTheirLinks)
{
    Job job;
    job.write("part.nc", Job::read(DATA + "slot.nc"));
    // The program's own settings write the tool-length report.
    std::remove((job.dir + "velmor.ini").c_str());
    mkdir((job.dir + "elsewhere").c_str(), 0777);
    for (const char* name : {"o.zev", "length.txt", "verify.txt", "pic.png"}) {
        job.write(std::string("elsewhere/") + name, "what was there\n");
        symlink((std::string("elsewhere/") + name).c_str(), (job.dir + name).c_str());
    }
    job.write("job.mac", "SELECT_NCDATA part.nc\nCUT(REAL)\nVERIFY\nSAVE_WORK o.zev\nSAVE_IMAGE pic.png\nEXIT\n");
    EXPECT_EQ(job.run("job.mac " + std::string(BOX)), 0) << job.err;
    for (const char* name : {"o.zev", "length.txt", "verify.txt", "pic.png"}) {
        SCOPED_TRACE(name);
        struct stat st;
        ASSERT_EQ(lstat((job.dir + name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        const std::string now = job.file(std::string("elsewhere/") + name);
        EXPECT_NE(now, "what was there\n");
        EXPECT_GT(now.size(), 10u);
        EXPECT_FALSE(part_left(job.dir + "elsewhere"));
    }
    EXPECT_EQ(job.file("elsewhere/o.zev").substr(0, 4), "V1.0");
    EXPECT_EQ(job.file("elsewhere/length.txt").substr(0, job.dir.size()), job.dir);
}

}  // namespace
