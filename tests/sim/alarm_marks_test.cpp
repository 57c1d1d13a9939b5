// The marks the alarm pose keeps for the tool pane: where the tool met the material at the step
// that raised the finding, the lowest and the highest such point along the tool's axis (its
// distance from the axis and its height above the tip); on the holder or the shank when they
// met it; none for an over-stroke or an error of the NC data.
#include "sim_fixture.h"

#include "defs/tool_select.h"
#include "kin/kin_rotary.h"

#include <cmath>

// The flat 10 comes down at rapid 1 mm into the top face (its first step that cuts): its end face
// meets all the step takes, out to its radius. Or, set to a cutting limit no cut keeps, it feeds
// 2 mm deep into the block's side at X 0: its first step, to X -4, meets the side with its own,
// from its end face up to the top. Each point is measured where the step reached it: none lies
// farther from the axis than the tool's radius, however long the step.
TEST_F(SimRunTest, AFindingMarksTheLowestAndHighestPointsItsToolMet)
{
    struct Case {
        const char* name;
        const char* define;
        const char* ttl;
        const char* nc;
        int code;
        double tip[3];
        double low_r, high_h;
    };
    const Case cases[] = {
        {"rapid into the top", "INTERFERENCE=YES\n", "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\n",
         "T1 M6\nG00 X20. Y20. Z5. S1000 M3\nG00 Z-5.\nM30\n", 1, {20, 20, -1}, 5.0, 0.0},
        {"too heavy", "", "MAGAZINE 1 FLAT 10, 40 LIMIT 0.001\nLENGTH 100\n",
         "T1 M6\nG00 Z50.\nG00 X-20. Y50. Z-2. S1000 M3\nG01 X10. F600.\nM30\n", 7, {-4, 50, -2},
         5.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SimDefs d;
        d.define = c.define;
        d.ttl = c.ttl;
        load(d);
        box(0, 0, -50, 100, 100, 0);
        const RunOutcome r = run(c.nc);
        ASSERT_EQ(r.alarm_code, c.code);
        for (int k = 0; k < 3; k++)
            ASSERT_EQ(g_sim_move_record.tip[k], c.tip[k]) << k;
        const AlarmMarks m = sim_record_marks_of(1);
        ASSERT_EQ(m.count, 2);
        // The lowest: the end face, at its rim.
        EXPECT_NEAR(m.height[0], 0.0, 1e-6);
        EXPECT_NEAR(m.radius[0], c.low_r, 1e-6);
        // The highest: the end face again for the plunge, the top for the side.
        EXPECT_NEAR(m.height[1], c.high_h, 1e-6);
        EXPECT_NEAR(m.radius[1], 5.0, 1e-6);
        EXPECT_LE(m.radius[1], 5.0 + 1e-6);
        // Kept for the record's tool only.
        EXPECT_EQ(sim_record_marks_of(2).count, 0);
        TearDown();
    }
}

// The holder (D40 from the tool's LENGTH 100 up) or the shank (D30 from 30 up, the flute 20)
// comes down beside the stock into its top while the cutter passes it: the points lie on the
// end face of the part that met the material.
TEST_F(SimRunTest, AHolderOrShankHitMarksThatPart)
{
    struct Case {
        const char* name;
        const char* ttl;
        int code;
        double low, high;
    };
    const Case cases[] = {
        {"holder", "MAGAZINE 1 FLAT 10, 20\nLENGTH 100 ARBOR 40, 50\n", 2, 100.0, 100.0},
        {"shank", "MAGAZINE 1 FLAT 10, 20\nLENGTH2 60, 30, 0, 30\n", 5, 30.0, 30.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SimDefs d;
        d.define = "ARBOR CHECK=YES\n";
        d.ttl = c.ttl;
        load(d);
        box(0, 0, -150, 100, 100, 0);
        // The cutter runs 5 mm clear of the stock's side at X 0.
        const RunOutcome r = run("T1 M6\nG00 X-10. Y50. Z5. S1000 M3\nG01 Z-120. F500.\nM30\n");
        EXPECT_EQ(r.alarm_code, c.code);
        const AlarmMarks m = sim_record_marks_of(1);
        ASSERT_EQ(m.count, 2);
        EXPECT_NEAR(m.height[0], c.low, 1e-6);
        EXPECT_NEAR(m.height[1], c.high, 1e-6);
        EXPECT_GE(m.height[0], (double)g_cur_tool.flute_length);
        TearDown();
    }
}

// A run that records a rapid into the stock and goes on keeps the marks of that step, unless
// it then ends on an over-stroke (the step beyond the stroke is cut by nothing, even one that
// follows a cutting step) or on an error of its NC data; the pose of the record stays for the J
// key either way.
TEST_F(SimRunTest, AStrokeOrDataAlarmMarksNothing)
{
    struct Case {
        const char* name;
        const char* stroke_z;   // the Z stroke of the machine
        const char* last;       // the program's block after the recorded rapid
        int code;
        int marks;
    };
    const Case cases[] = {
        {"no alarm", "-500, 200", "G00 Z50.\n", 0, 2},
        {"over stroke in the stock", "96.5, 200", "G00 Z50.\n", 91, 0},
        {"data", "-500, 200", "G01 X50.\n", 102, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SimDefs d;
        d.define = "INTERFERENCE=STOP\n";
        d.ctl += "CHECK F0 = YES\n";
        d.mtl += std::string("STROKE RANGE(Z) = ") + c.stroke_z + "\n";
        load(d);
        box(0, 0, -50, 100, 100, 0);
        const RunOutcome r = run(std::string("T1 M6\nG00 X20. Y20. Z5. S1000 M3\nG00 Z-5.\nG00 Z5.\n") + c.last +
                                 "M30\n");
        EXPECT_EQ(r.alarm_code, c.code);
        EXPECT_EQ(g_sim_move_record.tool_no, 1);
        EXPECT_EQ(sim_record_marks_of(1).count, c.marks);
        TearDown();
    }
}
