// An IMPORT (STL) tool run by velmor-batch with the shipped definitions: a tool that only
// touches the stock, on its top face, along a wall, over an edge or sliding on the top, cuts
// nothing and raises nothing, as every other tool type; a rapid a hundredth of a millimetre
// into the material still alarms.
#include <gtest/gtest.h>

#include "batch_job.h"

#include <string>

namespace {

const std::string RES = std::string(VELMOR_TEST_DATA) + "/../../res/";

// A job in a folder holding the shipped settings and definitions, the shipped tool table with
// pot 7 an 8 x 8 x 30 box imported from tool.stl.
struct ImportToolJob : Job {
    ImportToolJob()
    {
        for (const char* name : {"velmor.ini", "hanuc.ctl", "oguma.mtl", "velmor5000.mes"})
            write(name, read(RES + name));
        write("atc.ttl",
              read(RES + "atc.ttl") + "MAGAZINE 7 IMPORT \"tool.stl\", 0, 0, 0, 0\nLENGTH 80\n");
        const double lo[3] = {-4, -4, 0}, hi[3] = {4, 4, 30};
        write("tool.stl", box_stl(lo, hi));
    }
    // Runs the program on the 100 x 40 x 20 box below Z 0 (or the box given) and saves the stock
    // as out.zev.
    int cut(const std::string& nc, const char* box = "(0,0,-20,100,40,0)", const char* more = "")
    {
        write("p.nc", nc);
        return run("p.nc -D \"" + std::string(box) + "\" -X6 -O out.zev" + more);
    }
};

} // namespace

TEST(BatchStlTool, TouchingTheStockCutsNothing)
{
    ImportToolJob clear;
    ASSERT_EQ(clear.cut("T7 M6\nG0 X50. Y20. Z10.\nG0 Z10.\nM30\n"), 0) << clear.err;
    const std::string uncut = clear.file("out.zev");
    ASSERT_GT(uncut.size(), 152u);
    struct Case {
        const char* name;
        const char* nc;
    };
    const Case cases[] = {
        {"onto the top face", "T7 M6\nG0 X50. Y20. Z10.\nG0 Z0.\nG0 Z10.\nM30\n"},
        {"its side along the front wall",
         "T7 M6\nG0 X20. Y-4. Z10.\nG0 Z-10.\nG0 X80.\nG0 Z10.\nM30\n"},
        {"over the top front edge onto the top face",
         "T7 M6\nG0 X50. Y-10. Z10.\nG0 Z0.\nG0 Y20.\nG0 Z10.\nM30\n"},
        {"sliding along the top face", "T7 M6\nG0 X10. Y20. Z10.\nG0 Z0.\nG0 X90.\nG0 Z10.\nM30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportToolJob job;
        EXPECT_EQ(job.cut(c.nc), 0) << job.err;
        EXPECT_EQ(job.err, "");
        EXPECT_TRUE(job.file("out.zev") == uncut);
    }
}

TEST(BatchStlTool, ARapidIntoTheMaterialStillAlarms)
{
    ImportToolJob job;
    EXPECT_EQ(job.cut("T7 M6\nG0 X50. Y20. Z10.\nG0 Z-0.01\nG0 Z10.\nM30\n"), 0) << job.err;
    EXPECT_EQ(job.err, "alarm 1: The tool was dameged.\n");
    const std::string log = job.file("velmor.log");
    EXPECT_NE(log.find("p.nc(3) - The tool was dameged. (G00 interference)"), std::string::npos)
        << log;
}

// The rapid crosses a wall 0.15 thick between two of its steps: the box it sweeps meets it.
TEST(BatchStlTool, ARapidThroughAWallBetweenItsStepsIsACrash)
{
    ImportToolJob job;
    job.write("atc.ttl", Job::read(RES + "atc.ttl") +
                             "MAGAZINE 7 IMPORT \"tool.stl\", 0, 0, 0, 0\nLENGTH 30\n");
    const double lo[3] = {-0.2, -0.2, 0}, hi[3] = {0.2, 0.2, 5};
    job.write("tool.stl", box_stl(lo, hi));
    EXPECT_EQ(job.cut("T7 M6\nG0 X0. Y5. Z10.\nZ-5.\nX20.\nG0 Z10.\nM30\n",
                      "(10.6,0,-10,10.75,10,0)", " -P \"(0.05,1)\""),
              0)
        << job.err;
    EXPECT_EQ(job.err, "alarm 1: The tool was dameged.\n");
    const std::string log = job.file("velmor.log");
    EXPECT_NE(log.find("p.nc(4) - The tool was dameged. (G00 interference)"), std::string::npos)
        << log;
}
