// The files a job writes and the names it says: saved under the name given, in every role, and
// every failure to write one said with its name.
#include <gtest/gtest.h>

#include "batch_job.h"
#include "plat/enc.h"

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

}  // namespace
