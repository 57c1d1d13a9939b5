// A table that tilts the work under a tool resting on it removes nothing beyond what the tool
// really sweeps as it turns: tilted so that the floor falls away from the tool the rapid is
// clean, tilted the other way it is a crash from 0.002 mm.
#include "sim_fixture.h"

#include <string>

namespace {

class TableTurnTest : public SimRunTest {
protected:
    // The shipped checks, pitches and flat 20 under the shipped holder, a tilting table whose
    // first axis is `first` ("A" or "B"), turning about the machine's origin.
    void load_table(const std::string& first)
    {
        SimDefs d;
        d.define = SHIPPED_CHECKS;
        d.ttl = "ARBOR 40, 50, 60, 30\nMAGAZINE 8 FLAT 20, 40\nLENGTH 90\n";
        d.mtl = "NAME=" + first + "C TABLE\nATC TYPE = WAIT\nTOOL CHANGE POSITION = 0,0,500,0,0\n"
                "ROTARY TYPE = TABLE\nROTARY AXIS1 = " + first + "\nROTARY AXIS2 = C\n"
                "TABLE POSITION = 0,0,0\nTABLE OFFSET = 0,0,0\n"
                "STROKE RANGE(X) = -800, 800\nSTROKE RANGE(Y) = -500, 500\n"
                "STROKE RANGE(Z) = -500, 700\nSTROKE RANGE(" + first + ") = -120, 120\n"
                "STROKE RANGE(C) = -720, 720\n";
        load(d);
    }
};

// A flat 20 faces the top of a tilting table's block down to Z-2, then rests on the floor it
// faced, its side 0.5 mm inside the block's edge, and the table tilts by a fiftieth of a degree.
// Tilted so that the floor falls away from the tool, the rapid is clean; tilted the other way,
// the floor's edge 20 mm from the axis rises into the tool, and from 0.002 mm it is a crash.
TEST_F(TableTurnTest, ATiltingTableRemovesNothingBeyondTheToolsSweep)
{
    struct Case {
        const char* first;  // the table's first rotary axis
        const char* rest;   // where the tool rests on the floor
        const char* tilt;
        bool crash;
    };
    const Case cases[] = {
        {"A", "X0. Y10.5", "A0.02", false},   {"A", "X0. Y10.5", "A-0.00544", false},
        {"A", "X0. Y10.5", "A-0.0058", true}, {"B", "X10.5 Y0.", "B-0.02", false},
        {"B", "X10.5 Y0.", "B0.00544", false}, {"B", "X10.5 Y0.", "B0.0058", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rest) + " " + c.tilt);
        SetUp();
        load_table(c.first);
        box(-20, -20, -20, 20, 20, 0, 0.5);
        std::string nc = "G90 G54 G17\nT8 M6\nS1000 M3\nG0 X-35. Y-30. Z5.\nG1 Z-2. F2000\n";
        for (int y = -30; y <= 18; y += 16)
            nc += "G1 X35. Y" + std::to_string(y) + ".\nG1 Y" + std::to_string(y + 8) +
                  ".\nG1 X-35.\n";
        nc += std::string("G0 Z5.\nG0 ") + c.rest + " Z-2.\nG0 " + c.tilt + "\nG0 Z5.\nM30\n";
        const RunOutcome r = run(nc);
        if (c.crash)
            expect_rapid_alarm(r, 20);
        else
            expect_clean(r);
    }
}

} // namespace
