// Canned cycles in a whole run of velmor-batch: a calling block with K0 or L0 only defines the
// cycle, so the stock stays as it was; the controller's "CYCLE(K0)=IGNORE" and
// "CYCLE(L0)=IGNORE" make that block drill once.
#include "batch_job.h"

#include <gtest/gtest.h>

#include <string>

TEST(BatchCycles, ACallingBlockWithK0OrL0OnlyDefinesTheCycle)
{
    const std::string head = "%\nG90 G54\nT3 M06\nS1000 M03\nG00 X0. Y0. Z20.\n";
    const struct {
        const char* what;
        std::string block;
        const char* key;   // a line added to the controller definition
        bool drilled;
    } cases[] = {
        {"K0", "G99 G81 X10. Y10. Z-10. R2. F100 K0\n", "", false},
        {"L0", "G98 G81 X10. Y10. Z-10. R2. F100 L0\n", "", false},
        {"K1", "G99 G81 X10. Y10. Z-10. R2. F100 K1\n", "", true},
        {"K0, ignored", "G99 G81 X10. Y10. Z-10. R2. F100 K0\n", "CYCLE(K0)=IGNORE\n", true},
        {"L0, ignored", "G98 G81 X10. Y10. Z-10. R2. F100 L0\n", "CYCLE(L0)=IGNORE\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Job job;
        job.write("mill.ctl", job.file("mill.ctl") + c.key);
        job.write("drill.nc", head + c.block + "G80\nG00 Z50.\nM30\n%\n");
        ASSERT_EQ(job.run(std::string(BOX) + " -O box.zev"), 0) << job.err;
        ASSERT_EQ(job.run(std::string("drill.nc -X6 ") + BOX + " -O drilled.zev"), 0) << job.err;
        EXPECT_EQ(job.file("drilled.zev") != job.file("box.zev"), c.drilled);
    }
}
