// A flat-end cutter whose side tapers is held to the crash depth as a plain flat end is: its end
// face resting on the stock's top, or less than a thousandth of a millimetre below it, only
// touches the stock, over the middle of the top as over its edge, and an entry of two
// thousandths is a crash.
#include "sim_fixture.h"

#include <cstdio>
#include <string>

namespace {

class TaperedEndTest : public SimRunTest {
protected:
    // The shipped checks and pitches, tool 1 as `tool`, on the block (0, 0, -20) - (40, 40, 0).
    RunOutcome run_tapered(const std::string& tool, const std::string& nc)
    {
        SimDefs d;
        d.define = SHIPPED_CHECKS;
        d.ttl = "MAGAZINE 1 " + tool + "\nLENGTH 80\n";
        load(d);
        box(0, 0, -20, 40, 40, 0, 0.5);
        return run(nc);
    }
};

// Rapids down to a depth onto the top, the axis over its middle, or the end's rim 0.001 or
// 0.0005 mm over the stock's edge at X 0, and back up.
TEST_F(TaperedEndTest, AnEndFaceLessThanAThousandthInIsNoCrash)
{
    const struct {
        const char* xy;
        const char* z;
        bool crash;
    } moves[] = {
        {"X20. Y20.", "-0.000001", false}, {"X20. Y20.", "-0.0005", false},
        {"X20. Y20.", "-0.0009", false},   {"X-2.999 Y20.", "-0.0005", false},
        {"X-2.9995 Y20.", "-0.0005", false}, {"X-2.999 Y20.", "-0.0009", false},
        {"X20. Y20.", "-0.002", true},     {"X-2.999 Y20.", "-0.002", true},
    };
    for (const char* taper : {"2", "10", "30", "45"}) {
        const std::string tool = std::string("CUTTER 6, 0, 0, 0, 0, ") + taper + ", 30";
        for (const auto& m : moves) {
            SCOPED_TRACE(tool + " " + m.xy + " Z" + m.z);
            SetUp();
            const RunOutcome r = run_tapered(tool, std::string("G90 G54 G17\nT1 M6\nS1000 M3\nG0 ") +
                                                       m.xy + " Z5.\nG0 Z" + m.z + "\nG0 Z5.\nM30\n");
            if (m.crash)
                expect_rapid_alarm(r, 5);
            else
                expect_clean(r);
        }
    }
}

} // namespace
