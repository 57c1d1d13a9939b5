// velmor-batch with the definitions that come with it (beside the program) on programs of the
// kind machining centres run.
#include <gtest/gtest.h>

#include "batch_job.h"

#include <cstdio>
#include <string>

namespace {

// A job in a folder of its own that reads the settings and definitions beside the program.
struct ShippedJob : Job {
    ShippedJob() { std::remove((dir + "velmor.ini").c_str()); }
    // Cuts the program out of the stock box; the alarms of the run ("(line) - text") in the
    // run log, or "" for a clean run.
    std::string cut(const std::string& program, const std::string& box)
    {
        write("part.nc", program);
        EXPECT_EQ(run("part.nc \"-D" + box + "\" -X6"), 0) << err;
        std::string alarms;
        std::string log = file("velmor.log");
        for (size_t at = log.find(") - "); at != std::string::npos; at = log.find(") - ", at + 1))
            alarms += log.substr(log.rfind('(', at), log.find('\n', at) - log.rfind('(', at)) + "\n";
        return alarms;
    }
};

// Drilling and then contouring with a cutter-radius offset: the contour's start-up runs from
// where the tool stands, whatever cycle drilled before it and on whichever side the offset
// lies; nothing goes back from the contour towards the hole through the stock.
TEST(ShippedRuns, ACycleBeforeACompensatedContourRunsClean)
{
    const char* cycles[] = {"G81 G98 Z-5. R2. F100", "G81 G99 Z-5. R2. F100", "G83 G98 Z-5. R2. Q2. F100",
                            "G83 G98 Z-5. R2. F100"};
    for (const char* cycle : cycles)
        for (const char* side : {"G41", "G42"}) {
            SCOPED_TRACE(std::string(cycle) + " / " + side);
            ShippedJob job;
            const std::string program = std::string("T1 M6\nG0 X0 Y0 Z10.\n") + cycle +
                                        "\nG80\nG0 X30. Z2.\nG1 Z-3.\n" + side +
                                        " D1 X40. Y5.\nX50.\nG40 G0 Z10.\nM30\n";
            EXPECT_EQ(job.cut(program, "(-10,-10,-10,60,10,0)"), "");
            EXPECT_EQ(job.err.find("alarm"), std::string::npos) << job.err;
        }
}

// The shipped machine's zero is the work's zero and G53 places the gauge line: G53 G0 Z0. after
// a pocket takes the tip one tool length (160 for T1) below the stock's top. G28 and G30 have no
// reference point and go back to where the run started.
TEST(ShippedRuns, TheMachineZeroIsTheWorkZero)
{
    struct Case {
        const char* end;
        const char* alarms;
    };
    const Case cases[] = {
        {"G53 G0 Z0.", "(9) - The tool was dameged. (G00 interference)\n"},
        {"G28 G91 Z0", ""},
        {"G30", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        ShippedJob job;
        const std::string pocket = "T1 M6\nG0 X20. Y20. Z10.\nG1 Z-5. F300\nX40.\nY30.\nX20.\nY20.\nG0 Z10.\n";
        EXPECT_EQ(job.cut(pocket + c.end + "\nM30\n", "(0,0,-20,60,50,0)"), c.alarms);
    }
    // Just clear of the tip 160 below machine zero.
    ShippedJob job;
    EXPECT_EQ(job.cut("T1 M6\nG0 X20. Y20. Z10.\nG53 G0 Z0.\nM30\n", "(0,0,-200,60,50,-160.5)"), "");
}

}  // namespace
