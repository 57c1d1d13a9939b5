// End-to-end runs: definitions and an NC program in, the alarm, the run-log line, the report
// files and the work out.
#include "sim_fixture.h"

#include "nc/kin_rotary.h"
#include "sim/alarm_flags.h"
#include "sim/sim_move.h"

namespace {

const char k_pocket[] = "%\nT1 M6\nG90 G00 X-20. Y50. Z5. S1000 M3\nG01 Z-5. F500.\nX120.\nG00 Z50.\nM30\n%\n";

}  // namespace

TEST_F(SimRunTest, CleanRunEndsFinishedAndLogsThePathLineEnded)
{
    SimDefs d;
    d.ctl += "EOR = %\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    put("interference2.txt", "left from an earlier run");
    RunOutcome r = run(k_pocket);
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(r.alarm_code, 0);
    EXPECT_EQ(log_text(), path("main.nc") + "\n");
    EXPECT_EQ(get("interference2.txt"), "left from an earlier run");
    EXPECT_FALSE(exists("interference.txt"));
    EXPECT_FALSE(exists("limitp.txt"));
    EXPECT_EQ(g_run_mode, 0);
}

TEST_F(SimRunTest, DataNeverStartedIsAlarm103)
{
    SimDefs d;
    d.ctl += "EOR = %\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run("G00 X10.\nG01 X20. F100.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_ALARM);
    EXPECT_EQ(r.alarm_code, 103);
    EXPECT_EQ(log_text(), path("main.nc") + "(3) - Start Code(%) is Not Found !\n");
}

TEST_F(SimRunTest, OverStrokeStopsAtTheFirstStepBeyondTheLimit)
{
    SimDefs d;
    d.mtl += "STROKE RANGE(Z) = -500, 200\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run("T1 M6\nG00 X10. Y10. Z50.\nG00 Z150.\nG00 X50.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_ALARM);
    EXPECT_EQ(r.alarm_code, 91);
    EXPECT_EQ(log_text(), path("main.nc") + "(3) - Over Stroke of Z-axis!\n");
    EXPECT_EQ(g_stroke_axis, 2);
    EXPECT_EQ(g_sim_pose_saved, 1);
    // The pose of the first step whose machine Z is beyond 200: step 101 of 100 mm at pitch 1.
    EXPECT_GT(g_sim_move_record.mach[2], 200.0 + 1e-5);
    EXPECT_LE(g_sim_move_record.mach[2], 201.0 + 1e-9);
    EXPECT_EQ(g_sim_move_record.mach[0], 10.0);
}

TEST_F(SimRunTest, AStopCodeOfTheInterpreterIsAlarm100PlusCode)
{
    SimDefs d;
    d.ctl += "CHECK F0 = YES\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run("T1 M6\nG00 X10. Y10. Z50.\nG01 X20.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_ALARM);
    EXPECT_EQ(r.alarm_code, 102);
    EXPECT_EQ(log_text(), path("main.nc") + "(3) - Zero Feedrate!\n");
}

TEST_F(SimRunTest, MissingProgramIsNotStarted)
{
    load(SimDefs{});
    RunOutcome r = run_nc_file(path("absent.nc").c_str(), 1, 1);
    EXPECT_EQ(r.kind, RUN_END_NOT_STARTED);
    EXPECT_EQ(g_run_mode, 0);
}

TEST_F(SimRunTest, CleanPocketRemovesTheSlot)
{
    SimDefs d;
    d.ctl += "EOR = %\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    double before = volume();
    RunOutcome r = run(k_pocket);
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    double removed = before - volume();
    // A 10 mm slot 5 mm deep across the 100 mm box, plus the half-round end inside it at X=100
    // is outside: 10 * 5 * 100 = 5000 (the dexel grid of pitch 1 gives it within a few percent).
    EXPECT_NEAR(removed, 5000.0, 300.0);
}
