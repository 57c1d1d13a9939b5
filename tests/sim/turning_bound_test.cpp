// Spinning work (a lathe table) is cut as the solid the tool turns out of it, without ribs
// between the angles the turn is cut at: a rapid along what was turned is clean, one into the
// material left is a crash.
#include "sim_fixture.h"

#include <string>

namespace {

const char* const TURNING_TOOLS = "ARBOR 40, 50, 60, 30\n"
                                  "MAGAZINE 1 FLAT 10, 30\nLENGTH 80\n";

class TurningBoundTest : public SimRunTest {
protected:
    // The shipped checks and pitches, the tools above, a machine of a rotary table with the
    // lines `rotary`.
    void load_turning(const std::string& rotary, const char* tools = TURNING_TOOLS)
    {
        SimDefs d;
        d.define = SHIPPED_CHECKS;
        d.ttl = tools;
        d.mtl = "NAME=LATHE\nROTARY TYPE = TABLE\nTABLE POSITION = 0,0,0\nTABLE OFFSET = 0,0,0\n" +
                rotary;
        load(d);
    }
    // A fresh run on the lathe (a table spinning about Z) with the tools, and a bar of the radius
    // along Z from Z-30 to Z0 as its work.
    void lathe_bar(double radius, const char* tools = TURNING_TOOLS)
    {
        SetUp();
        load_turning("ROTARY AXIS1 = C\nROTARY AXIS2 = A\nTABLE1 TYPE = LATHE\n"
                     "STROKE RANGE(C) = -99999, 99999\nSTROKE RANGE(A) = -120, 120\n",
                     tools);
        work_free(&g_works[0]);
        g_works[0] = WorkModel{};
        g_works[0].slot_count = 1;
        const double base[3] = {0, 0, -30};
        ASSERT_EQ(work_create_cylinder(&g_works[0], base, 2, 30, radius, 0, 0.5), 1);
        g_cur_work = 0;
        g_work_defined = 1;
    }
};

// A lathe table spinning about Z: a bar of radius 20, turned by T1 at X24 down to Z-10 (its side
// at radius 19), and by a taper from X24 Z-5 to X22 Z-15 (radius 19 to 17). Rapids backing
// away from the turned diameter, or along the taper 0.5 mm outside it, are clean; a rapid
// 0.002 mm into the turned diameter is a crash.
TEST_F(TurningBoundTest, ASpinningTableLeavesNoRibsBetweenItsAngles)
{
    if (under_sanitizer())
        GTEST_SKIP() << "thousands of angles a step: the optimised run holds the table";
    struct Case {
        const char* name;
        const char* turn;   // lines after the approach to X24 Z5
        int crash_line;     // 0: clean
    };
    const Case cases[] = {
        {"retract", "G1 Z-10. F1000\nG0 X30.\nG0 Z5.\n", 0},
        {"retract by 0.5", "G1 Z-10. F1000\nG0 X24.5\nG0 Z5.\n", 0},
        {"along the taper", "G1 Z-5. F1000\nG1 X22. Z-15.\nG0 X22.5\nG0 X24.5 Z-5.\nG0 Z5.\n", 0},
        {"into the diameter", "G1 Z-10. F1000\nG0 X23.998\nG0 Z5.\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lathe_bar(20);
        const RunOutcome r = run(std::string("T1 M6\nG90 G54 G0 X24. Y0. Z5. C0 A0\n") +
                                 c.turn + "M30\n");
        if (c.crash_line)
            expect_rapid_alarm(r, c.crash_line);
        else
            expect_clean(r);
    }
}

// A pointed tool's point leaves no ribs either: a drill (point angle 31) turns a floor at Z-3 from
// X8 to X30 across a bar of radius 30; a rapid back down onto that floor, anywhere across it, or
// 0.0005 mm into it, is clean, and one 0.002 mm into it is a crash. The exact turned floor takes
// one cut a step where the angles took thousands.
TEST_F(TurningBoundTest, APointedToolTurnsAFloorWithoutRibs)
{
    struct Case {
        const char* name;
        const char* tool;
        const char* x;
        const char* z;
        int crash_line;
    };
    const Case cases[] = {
        {"drill near the axis", "T5", "11.3", "-3.", 0},
        {"drill far out", "T5", "24.9", "-3.", 0},
        {"drill at the floor's end", "T5", "30.", "-3.", 0},
        {"drill within the crash depth", "T5", "11.3", "-3.0005", 0},
        {"drill into the floor", "T5", "11.3", "-3.002", 7},
        {"flat end into the floor", "T1", "24.9", "-3.002", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lathe_bar(30, "ARBOR 40, 50, 60, 30\nMAGAZINE 1 FLAT 10, 30\nLENGTH 80\n"
                      "MAGAZINE 5 DRILL 8, 31, 40\nLENGTH 90\n");
        const RunOutcome r = run(std::string(c.tool) + " M6\nG90 G54 G0 X8. Y0. Z5. C0 A0\n" +
                                 "G1 Z-3. F1000\nG1 X30.\nG0 Z5.\nG0 X" + c.x + "\nG0 Z" +
                                 c.z + "\nG0 Z5.\nM30\n");
        if (c.crash_line)
            expect_rapid_alarm(r, c.crash_line);
        else
            expect_clean(r);
    }
}

} // namespace
