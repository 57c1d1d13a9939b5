// End-to-end runs: definitions and an NC program in, the alarm, the run-log line, the report
// files and the work out.
#include "sim_fixture.h"

#include "kin/kin_chain.h"
#include "kin/kin_rotary.h"
#include "nc/nc_text.h"
#include "sim/prog.h"
#include "sim/sim_tool.h"
#include "work/alarm_flags.h"

#include <vector>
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
    // One entry: "yyyy/mm/dd hh:mm:ss", the full-width colon, the NC path, the line end.
    std::string log = get("velmor.log");
    ASSERT_EQ(log.size(), 19 + 2 + path("main.nc").size() + 1);
    EXPECT_EQ(log.substr(19, 2), "\x81\x46");
    EXPECT_EQ(log[4], '/');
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
    // A 10 mm slot 5 mm deep across the 100 mm box: on the grid of pitch 1 the Z lines strictly
    // inside the tool radius, Y 46-54, over X 0-100, lose 5 mm each: 9 * 101 * 5.
    EXPECT_DOUBLE_EQ(before - volume(), 4545.0);
}

// Line 3 plunges at rapid into the box; line 5 does it again elsewhere.
const char k_rapid_into[] = "T1 M6\nG00 X20. Y20. Z5. S1000 M3\nG00 Z-5.\nG00 Z5.\nG00 X60. Z-5.\nG00 Z50.\nM30\n";

TEST_F(SimRunTest, RapidIntoStockBreaksAtTheFirstCuttingStep)
{
    SimDefs d;
    d.define = "INTERFERENCE=YES\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    double before = volume();
    RunOutcome r = run(k_rapid_into);
    EXPECT_EQ(r.kind, RUN_END_ALARM);
    EXPECT_EQ(r.alarm_code, 1);
    EXPECT_EQ(log_text(), path("main.nc") + "(3) - The tool was dameged. (G00 interference)\n");
    EXPECT_FALSE(exists("interference.txt"));
    // The plunge stopped at its first step that cut: the tool's end 1 mm into the top (the
    // sixth step of 1 mm; at the fifth, Z 0, it only touched the top face), which took 1 mm
    // from each of the 69 Z lines strictly inside the tool's radius; line 5 never ran.
    EXPECT_EQ(before - volume(), 69.0);
    EXPECT_EQ(g_sim_move_record.tip[2], -1.0);
    EXPECT_EQ(g_sim_move_record.tip[0], 20.0);
    // The step began 1 mm higher.
    EXPECT_EQ(g_sim_move_record.prev[2], 0.0);
    EXPECT_EQ(g_sim_move_record.prev[0], 20.0);
}

TEST_F(SimRunTest, RapidIntoStockRecordedPerBlockWhenSetToPause)
{
    SimDefs d;
    d.define = "INTERFERENCE=STOP\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run(k_rapid_into);
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(r.alarm_code, 0);
    EXPECT_EQ(log_text(), path("main.nc") + "\n");
    EXPECT_EQ(get("interference.txt"), "<<< INTERFERENCE INFORMATION >>>\n--------------"
                                       "\nRAPID(G00)\n3:G00 Z-5.\n"
                                       "\nRAPID(G00)\n5:G00 X60. Z-5.\n");
}

TEST_F(SimRunTest, PerStepReportWhenItsFileExists)
{
    SimDefs d;
    d.define = "INTERFERENCE=STOP\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    put("interference2.txt", "");
    RunOutcome r = run("T1 M6\nG00 X20. Y20. Z2. S1000 M3\nG00 Z-2.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_FALSE(exists("interference.txt"));
    // Four steps of 1 mm from Z 2 to Z -2: the step at Z 1 cuts nothing, the one at Z 0 only
    // touches the top face, the others cut. No rotary axis is named, so the rotary letters are
    // the controller's blanks.
    EXPECT_EQ(get("interference2.txt"), "<<< INTERFERENCE2 INFORMATION >>>\n--------------\n3:G00 Z-2.\n"
                                        "RAPID(G00):3/4:X20.000000Y20.000000Z-1.000000 0.000000 0.000000\n"
                                        "RAPID(G00):4/4:X20.000000Y20.000000Z-2.000000 0.000000 0.000000\n");
}

TEST_F(SimRunTest, CuttingLimitLogsOrStops)
{
    struct Case {
        const char* limit;
        const char* file;
        int kind, code;
    } cases[] = {
        {"LIMITP 0.001", "limitp.txt", RUN_END_FINISHED, 0},
        {"LIMITSP 0.001", "limitsp.txt", RUN_END_FINISHED, 0},
        {"LIMIT 0.001", nullptr, RUN_END_ALARM, 7},
    };
    for (const Case& c : cases) {
        SetUp();
        SimDefs d;
        d.ttl = std::string("MAGAZINE 1 FLAT 10, 40 ") + c.limit + "\nLENGTH 100\n";
        load(d);
        box(0, 0, -50, 100, 100, 0);
        RunOutcome r = run("T1 M6\nG00 Z50.\nG00 X-20. Y50. Z-2. S1000 M3\nG01 X10. F600.\nG01 X20.\nM30\n");
        EXPECT_EQ(r.kind, c.kind) << c.limit;
        EXPECT_EQ(r.alarm_code, c.code) << c.limit;
        if (c.file) {
            std::string text = get(c.file);
            EXPECT_EQ(text.substr(0, 2), "4:") << c.limit;
            EXPECT_NE(text.find("Y50.000000Z-2.000000 0.000000 0.000000:"), std::string::npos) << text;
            EXPECT_NE(text.find("(A)\n5:"), std::string::npos) << "the run went on to line 5";
        } else {
            EXPECT_EQ(log_text(), path("main.nc") + "(4) - Too heavy Cutting. Tool was dameged.\n");
            EXPECT_FALSE(exists("limitp.txt"));
        }
        TearDown();
    }
}

TEST_F(SimRunTest, SpindleChecks)
{
    struct Case {
        const char* program;
        int code;
        const char* text;
    } cases[] = {
        {"T1 M6\nG00 Z50.\nG00 X-20. Y50. Z-2. S50 M3\nG01 X10. F300.\nM30\n", 10, "Low Spindle Speed"},
        {"T1 M6\nG00 Z50.\nG00 X-20. Y50. Z-2. S50 M4\nG01 X10. F300.\nM30\n", 0, nullptr},
        {"T1 M6\nG00 Z50.\nG00 X-20. Y50. Z-2. S1000 M5\nG01 X10. F300.\nM30\n", 9, "Spindle Stop"},
    };
    for (const Case& c : cases) {
        SetUp();
        SimDefs d;
        d.define = "SPINDLE CHECK=YES,100,8000\n";
        load(d);
        box(0, 0, -50, 100, 100, 0);
        RunOutcome r = run(c.program);
        EXPECT_EQ(r.alarm_code, c.code) << c.program;
        if (c.text)
            EXPECT_EQ(log_text(), path("main.nc") + "(4) - " + c.text + "\n");
        else
            EXPECT_EQ(r.kind, RUN_END_FINISHED);
        TearDown();
    }
}

TEST_F(SimRunTest, TooFastFeedIsCode6)
{
    SimDefs d;
    d.define = "INTERFERENCE=YES\nRAPID FEEDRATE=1000\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run("T1 M6\nG00 Z50.\nG00 X-20. Y50. Z-2. S1000 M3\nG01 X10. F1000.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_ALARM);
    EXPECT_EQ(r.alarm_code, 6);
    EXPECT_EQ(log_text(), path("main.nc") + "(4) - RAPID Interference(Too fast Feedrate).\n");
}

TEST_F(SimRunTest, CuttingLimitStopSurvivesARecordedFindingUntilTheBlockEnds)
{
    // The too-heavy step also cuts too fast, which is only recorded (pause): the step goes on,
    // later steps clear the step flags, yet the run ends at the end of line 4 with alarm 7.
    SimDefs d;
    d.define = "INTERFERENCE=STOP\nRAPID FEEDRATE=1000\n";
    d.ttl = "MAGAZINE 1 FLAT 10, 40 LIMIT 0.001\nLENGTH 100\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    double before = volume();
    RunOutcome r = run("T1 M6\nG00 Z50.\nG00 X-20. Y50. Z-2. S1000 M3\nG01 X10. F1000.\nG01 X90.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_ALARM);
    EXPECT_EQ(r.alarm_code, 7);
    EXPECT_EQ(log_text(), path("main.nc") + "(4) - Too heavy Cutting. Tool was dameged.\n");
    EXPECT_EQ(get("interference.txt"), "<<< INTERFERENCE INFORMATION >>>\n--------------"
                                       "\nTOO FAST\n4:G01 X10. F1000.\n");
    // Line 4 ran to X 10 (Z lines X 0-10 strictly inside the radius, Y 46-54, 2 mm deep plus
    // the round end), line 5 never ran.
    EXPECT_LT(before - volume(), 9 * 16 * 2 + 1.0);
}

TEST_F(SimRunTest, AtcWaitModeMeasuresAndSavesEachStretch)
{
    SimDefs d;
    d.define = "HEIGHT CHECK=OUTPUT\n";
    d.ttl = "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\nMAGAZINE 5 FLAT 6, 30\nLENGTH 90\n";
    d.mtl += "ATC TYPE = WAIT2\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run("(VELMOR:SAVE WORK AT EACH PROCESS)\nT1\nM6\nT5\nG00 Z50.\nG00 X-20. Y50. Z-2. S1000 M3\n"
                       "G01 X10. F300.\nG00 Z50.\nM6\nG00 X50. Y50.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(g_cur_tool_no, 5);
    EXPECT_EQ(get("height.txt"), path("main.nc") + "\nT01:Flat End mill:Height=   3.000\n"
                                                   "T05:Flat End mill:Height=   1.000\n");
    EXPECT_TRUE(exists("main_001_T001.ZEV"));
    EXPECT_FALSE(exists("main_002_T005.ZEV"));
}

TEST_F(SimRunTest, ArcsStepAlongTheirSide)
{
    load(SimDefs{});
    box(0, 0, -50, 100, 100, 0);
    // Clockwise half circle of radius 10 about (50, 50) from (40, 50) over (50, 60) to (60, 50).
    RunOutcome r = run("T1 M6\nG00 Z50.\nG00 X40. Y50.\nG00 Z2.\nG01 Z-2. F300.\nG02 X60. Y50. I10. J0.\n"
                       "G00 Z50.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(top(50, 60), -2.0);
    EXPECT_EQ(top(50, 66), 0.0);
    EXPECT_EQ(top(50, 40), 0.0);
    EXPECT_EQ(top(50, 50), 0.0);
}

TEST_F(SimRunTest, SnapshotsStopAtTheEndOfTheStretchTable)
{
    load(SimDefs{});
    box(0, 0, -50, 100, 100, 0);
    g_save_work_each_proc = 1;
    std::snprintf(g_snap_base, sizeof g_snap_base, "%s", path("job").c_str());
    std::memset(g_process_cut, 0, sizeof g_process_cut);
    g_process_index = NC_PROCESS_MAX - 2;
    g_process_cut[g_process_index] = 1;
    g_cur_tool_no = 7;
    sim_write_snapshot();
    EXPECT_EQ(g_process_index, NC_PROCESS_MAX - 1);
    EXPECT_TRUE(exists("job_199_T007.ZEV"));
    g_process_cut[g_process_index] = 1;
    sim_write_snapshot();
    EXPECT_EQ(g_process_index, NC_PROCESS_MAX - 1);
    g_save_work_each_proc = 0;
}

TEST_F(SimRunTest, MachineCoordinateMovesStepTheMachineAxes)
{
    load(SimDefs{});
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run("T1 M6\nG00 Z50.\nG00 X20. Y20.\nG01 Z-2. F300.\nG53 Z300.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    // Machine Z 300 with a tool of length 100: the tip stands at 200.
    EXPECT_EQ(g_mach_pos[2], 300.0);
    EXPECT_EQ(g_tool_tip[2], 200.0);
    EXPECT_EQ(g_tool_tip[0], 20.0);
    EXPECT_EQ(top(20, 20), -2.0);
}

// A machine-coordinate move puts the machine axis at the value given, the tip the tool length
// (100) below it; incremental words after it go on from where the tool stands, with and without
// a length offset (H2 = 30) in force.
TEST_F(SimRunTest, IncrementalMovesAfterAMachineCoordinateMoveGoOnFromTheTool)
{
    for (const char* length : {"", "G43 H2 "}) {
        SCOPED_TRACE(length);
        SetUp();
        load(SimDefs{});
        g_len_offsets[2] = 30.0f;
        std::string program = "T1 M6\n" + std::string(length) +
                              "G00 X20. Y20. Z50.\nG53 X100. Z300.\nG91 G00 X5. Z-10.\nM30\n";
        RunOutcome r = run(program);
        EXPECT_EQ(r.kind, RUN_END_FINISHED);
        EXPECT_EQ(g_mach_pos[0], 105.0);
        EXPECT_EQ(g_mach_pos[2], 290.0);
        EXPECT_EQ(g_tool_tip[0], 105.0);
        EXPECT_EQ(g_tool_tip[2], 190.0);
    }
}

static std::vector<std::string> s_run_opened;
static void record_open(const char* path) { s_run_opened.push_back(path); }

TEST_F(SimRunTest, ResultFilesOpenedInOrderUnlessQuiet)
{
    SimDefs d;
    d.define = "INTERFERENCE=STOP\nHEIGHT CHECK=OUTPUT\n";
    d.ttl = "MAGAZINE 1 FLAT 10, 40 LIMITP 0.001\nLENGTH 100\n";
    const char* program = "T1 M6\nG00 Z50.\nG00 X20. Y20. Z2. S1000 M3\nG00 Z-2.\nG01 X30. F300.\nG00 Z50.\nM30\n";
    g_run_open_result = record_open;
    for (int quiet : {0, 1}) {
        SetUp();
        load(d);
        box(0, 0, -50, 100, 100, 0);
        g_batch_quiet = quiet;
        s_run_opened.clear();
        RunOutcome r = run(program, 0);
        EXPECT_EQ(r.kind, RUN_END_FINISHED);
        if (quiet)
            EXPECT_TRUE(s_run_opened.empty());
        else
            EXPECT_EQ(s_run_opened, (std::vector<std::string>{"height.txt", "limitp.txt", "interference.txt"}));
        TearDown();
    }
    g_run_open_result = nullptr;
}

// Whoever waits for a run takes its outcome once the mode has gone idle: the outcome stands by
// then, also while the end still opens the files that received lines.
static std::vector<std::pair<int, int>> s_outcome_at_open;
static void record_outcome(const char*)
{
    s_outcome_at_open.emplace_back(g_run_mode.load(), run_last_outcome().kind);
}

TEST_F(SimRunTest, TheOutcomeStandsBeforeTheRunModeEnds)
{
    SimDefs d;
    d.ttl = "MAGAZINE 1 FLAT 10, 40 LIMITP 0.001\nLENGTH 100\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    g_batch_quiet = 0;
    g_run_open_result = record_outcome;
    s_outcome_at_open.clear();
    RunOutcome r = run("T1 M6\nG00 Z50.\nG00 X-20. Y50. Z-2. S1000 M3\nG01 X10. F600.\nM30\n", 0);
    g_run_open_result = nullptr;
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    int idle = 0;
    for (const auto& seen : s_outcome_at_open) {
        if (seen.first == 0) {
            idle++;
            EXPECT_EQ(seen.second, RUN_END_FINISHED);
        }
    }
    EXPECT_GT(idle, 0) << "the limit log is opened once the mode is idle";
}

// With the program index holding its sub-programs, the run's progress counts the main program's
// bytes up to the whole: the end of the main program is 100 percent.
TEST_F(SimRunTest, IndexedProgramsCountTheirMainProgram)
{
    SimDefs d;
    d.ctl += "NO60_BIT2 = 1\n";
    load(d);
    const std::string main = "%\nG90 G00 X10.\nM98 P100\nM30\n";
    put("main.nc", main + "O100\nG00 X20.\nG00 X30.\nG00 X40.\nG00 X50.\nM99\n%\n");
    std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", path("main.nc").c_str());
    prog_begin_for_nc(g_nc_path, "Cut", "cut-ja");
    ASSERT_EQ(g_prog_index.count, 1);
    ASSERT_EQ(main.size(), 28u);
    prog_add(14);
    EXPECT_EQ(prog_update(1), 500);
    prog_add(14);
    EXPECT_EQ(prog_update(1), 1000);
    prog_end();
}

TEST_F(SimRunTest, ProtrusionMeasureWithoutAHitReportsTheStoredLength)
{
    SimDefs d;
    d.define = "ARBOR CHECK=OUTPUT\nCHECK OF OUTPUT LENGTH=ALL\n";
    d.ttl = "MAGAZINE 1 FLAT 10, 40\nLENGTH 100 ARBOR 40, 50\nMAGAZINE 2 FLAT 10, 40\nLENGTH 80\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run("T1 M6\nG00 Z50.\nG00 X-20. Y50. Z-2.\nG01 X10. F300.\nG00 Z50.\nT2 M6\nG00 X20.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(get("length.txt"), path("main.nc") + "\nT01:Flat End mill:Length= 101.000\n"
                                                   "T02:Flat End mill:ARBOR not defined \n");
}

TEST_F(SimRunTest, IgnoredRapidsJumpWithoutCutting)
{
    SimDefs d;
    d.define = "INTERFERENCE=YES\nIGNORE G00=YES\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    double before = volume();
    RunOutcome r = run(k_rapid_into);
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(before - volume(), 0.0);
    EXPECT_EQ(g_tool_tip[2], 50.0);
}

TEST_F(SimRunTest, AMachineMoveAfterAnIgnoredRapidStartsWhereTheRapidEnded)
{
    SimDefs d;
    d.define = "IGNORE G00=YES\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    // The G53 plunge keeps the machine X and Y where the jumped rapids left them.
    RunOutcome r = run("T1 M6\nG00 Z50.\nG00 X20. Y30.\nG01 F300.\nG53 Z98.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(g_tool_tip[0], 20.0);
    EXPECT_EQ(g_tool_tip[1], 30.0);
    EXPECT_EQ(top(20, 30), -2.0);
    EXPECT_EQ(top(0, 0), 0.0);
}

TEST_F(SimRunTest, SpinningWorkIsCutAroundAWholeTurn)
{
    // A table A/C machine whose A axis runs along X through the origin. With the work spinning
    // about A, a flat end mill fed radially to 20 mm from the axis turns the box into a
    // cylinder of radius 20 over the tool's width (a polygon of so many sides that its ribs stay
    // within 0.0005 mm); without it only a slot is cut.
    for (bool spinning : {true, false}) {
        SetUp();
        SimDefs d;
        d.define = "PITCH(MOVE)=5\n";
        d.ctl += "ROTARY1 CHAR = A\nROTARY2 CHAR = C\nLATHE ON CODE = M200\n";
        d.mtl += "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n";
        load(d);
        box(30, -25, -25, 70, 25, 25);
        std::string program = "T1 M6\nG00 Z60.\nG00 X50.\nG00 Z45.\n";
        program += spinning ? "M200\n" : "";
        RunOutcome r = run(program + "G01 Z20. F100.\nM30\n");
        EXPECT_EQ(r.kind, RUN_END_FINISHED) << r.alarm_code;
        // Z lines at X 50 (index 20) and X 35 (index 5); Y 0 is index 25, Y 10 index 35.
        EXPECT_EQ(top(20, 25), 20.0) << spinning;
        const WorkModel& w = g_works[0];
        const double* depths = dexel_line_depths(35 * w.nx + 20, w.stride_z, w.z_counts, w.z_depths);
        double rim = std::sqrt(20.0 * 20.0 - 10.0 * 10.0);
        if (spinning) {
            EXPECT_NEAR(top(20, 35), rim, 0.2);
            EXPECT_NEAR(depths[0], -rim, 0.2);
        } else {
            EXPECT_EQ(top(20, 35), 25.0);
            EXPECT_EQ(depths[0], -25.0);
        }
        EXPECT_EQ(top(5, 35), 25.0) << spinning;
        TearDown();
    }
}

// A quadratic B-spline from (20, 50) over the control point (50, 90) to (80, 50) at Z-2: its
// points are (20 + 60t, 50 + 80t(1 - t)), the top at (50, 70), 20 mm beside the straight line
// between its ends. The flat tool of radius 5 clears the Z lines strictly inside 5 mm of it.
const char k_spline[] = "T1 M6\nG00 X20. Y50. Z2.\nG01 Z-2. F300.\nG6.2 P3 X20. Y50. Z-2. K0\nX50. Y90. K0\n"
                        "X80. Y50. K0\nK1.\nK1.\nK1.\nG00 Z50.\nM30\n";

TEST_F(SimRunTest, SplineCutRemovesMaterialAlongTheCurve)
{
    load(SimDefs{});
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run(k_spline);
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(top(50, 70), -2.0);
    EXPECT_EQ(top(50, 66), -2.0);
    EXPECT_EQ(top(50, 74), -2.0);
    // 6 mm off the top, outside and inside the bend (its radius of curvature there is 22.5).
    EXPECT_EQ(top(50, 76), 0.0);
    EXPECT_EQ(top(50, 64), 0.0);
    // The straight line between the ends is left alone; the curve ends at (80, 50).
    EXPECT_EQ(top(50, 50), 0.0);
    EXPECT_EQ(top(80, 50), -2.0);
    // At t = 0.25 the curve passes (35, 65).
    EXPECT_EQ(top(35, 65), -2.0);
}

TEST_F(SimRunTest, SplineStepsWriteNoLimitLogLine)
{
    // The plunge of line 3 logs its steps; the curve over the limit logs none.
    SimDefs d;
    d.ttl = "MAGAZINE 1 FLAT 10, 40 LIMITP 0.001\nLENGTH 100\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run(k_spline);
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(top(50, 70), -2.0);
    std::string text = get("limitp.txt");
    ASSERT_EQ(text.substr(0, 2), "3:");
    for (size_t pos = text.find('\n'); pos + 1 < text.size(); pos = text.find('\n', pos + 1))
        EXPECT_EQ(text.substr(pos + 1, 2), "3:") << text;
}

TEST_F(SimRunTest, SplineOverStrokeStopsTheRun)
{
    SimDefs d;
    d.mtl += "STROKE RANGE(Y) = -500, 65\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run(k_spline);
    EXPECT_EQ(r.kind, RUN_END_ALARM);
    EXPECT_EQ(r.alarm_code, 91);
    EXPECT_EQ(g_stroke_axis, 1);
    // The first step beyond Y65 (steps of about 1 mm along the curve).
    EXPECT_GT(g_sim_move_record.mach[1], 65.0);
    EXPECT_LT(g_sim_move_record.mach[1], 66.0);
    EXPECT_EQ(top(50, 70), 0.0);
}

// A finding on a curve that is only recorded (pause) leaves the curve cut to its end, each step
// judged as a line's step is: the rest of a span is not given up at its first finding, which
// would leave material standing along the curve.
TEST_F(SimRunTest, RecordedFindingOnASplineCutsTheWholeCurve)
{
    SimDefs d;
    d.define = "INTERFERENCE=STOP\nRAPID FEEDRATE=250\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    put("interference2.txt", "");
    RunOutcome r = run(k_spline);
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(top(50, 70), -2.0);
    EXPECT_EQ(top(35, 65), -2.0);
    EXPECT_EQ(top(80, 50), -2.0);
    // The curve's block is named by the line it ended on; every one of its 75 steps cut too fast
    // and has its line.
    const std::string steps = get("interference2.txt");
    size_t curve_steps = 0;
    for (size_t at = steps.find("/75:"); at != std::string::npos; at = steps.find("/75:", at + 1))
        curve_steps++;
    EXPECT_EQ(curve_steps, 75u);
    EXPECT_NE(steps.find("\n9:K1.\nTOO FAST:1/75:"), std::string::npos);
    EXPECT_NE(steps.find("TOO FAST:75/75:X80.000000Y50.000000Z-2.000000"), std::string::npos);
}

// Huge finite values: a position or a turn beyond 99999.9999 ends the run on the range alarm
// at the block (a run-log line names it) with the axis where it was; a move inside the range is
// stepped whole to its target. The A move turns the table 99999 degrees with the tool tip 150 mm
// from the A axis; a huge feed is a feed.
TEST_F(SimRunTest, HugeCoordinatesAnglesAndFeedsEndPromptly)
{
    struct Case {
        const char* move;
        int axis;
        double target;
        int alarm;           // 0: the run finishes
        const char* logged;  // the block's line, nullptr when there is none
    };
    const Case cases[] = {
        {"G01 Y99999999999999. F100.", 1, 0.0, 107,
         "NC data: line 3: Y1e+14 is beyond the range of 99999.9999: the data ends here\n"},
        {"G01 A4294967296. F100.", 3, 0.0, 107,
         "NC data: line 3: A turning by 4294967296 is beyond the range of 99999.9999: the data ends here\n"},
        {"G01 Y2000000000. F100.", 1, 0.0, 107,
         "NC data: line 3: Y2000000000 is beyond the range of 99999.9999: the data ends here\n"},
        {"G01 A99999. F100.", 3, 99999.0, 0, nullptr},
        {"G01 X10. F99999999999999", 0, 10.0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SetUp();
        SimDefs d;
        d.ctl += "ROTARY1 CHAR = A\nROTARY2 CHAR = C\n";
        d.mtl += "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n";
        load(d);
        RunOutcome r = run(std::string("T1 M6\nG00 X0 Y0 Z50.\n") + c.move + "\nM30\n");
        EXPECT_EQ(r.kind, c.alarm ? RUN_END_ALARM : RUN_END_FINISHED) << c.move;
        EXPECT_EQ(r.alarm_code, c.alarm) << c.move;
        EXPECT_EQ(g_prog_pos[c.axis], c.target) << c.move;
        const std::string head = c.alarm ? "(3) - Value Out of Range!(3Line)\n" : "\n";
        EXPECT_EQ(log_text(), path("main.nc") + head + (c.logged ? c.logged : "")) << c.move;
        TearDown();
    }
}

// Nobody is there to continue a run that halts at a program stop: it goes on at once, and the
// run log says where it would have waited.
TEST_F(SimRunTest, AnUnattendedRunLogsWhereItWouldHaveWaited)
{
    SimDefs d;
    d.ctl += "STOP OPTION = NORMAL\n";
    load(d);
    box(0, 0, -50, 100, 100, 0);
    RunOutcome r = run("T1 M6\nG00 X10. Y10. Z5.\nM00\nG01 Z-1. F100.\nM00\nG00 Z50.\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(top(10, 10), -1.0);
    EXPECT_EQ(log_text(), path("main.nc") + "\n(3) - paused; continued unattended\n"
                                            "(5) - paused; continued unattended\n");
}

// A peck cycle of a legal format to a level far down is 600 pecks and 1.8 million steps: the
// block's moves together take at most a million steps, the further moves one step each, and a
// run-log line names the block once; the cycle still ends where it ends.
TEST_F(SimRunTest, MovesOfOneBlockShareAMillionSteps)
{
    load(SimDefs{});
    RunOutcome r = run("T1 M6\nG00 X0 Y0 Z50.\nG83 X0 Y0 Z-3000. R0 Q5. F100.\nG80\nM30\n");
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(g_prog_pos[2], 50.0);
    EXPECT_EQ(log_text(), path("main.nc") +
                              "\nNC data: line 3: the moves of the block need more than 1000000 steps: its further "
                              "moves are stepped in one step each\n");
}

namespace {

// A change between tools of a comb holder: the next move is a rapid that starts where the new
// tool stands (its offset in the holder minus the old tool's), so T2, 20 mm along X from T1,
// sweeps through the block at X 12-15 on its way to X5, while T1 alone would stop short of it.
TEST_F(SimRunTest, ToolChangeInACombHolderStartsFromTheNewToolsOffset)
{
    for (bool comb : {false, true}) {
        SCOPED_TRACE(comb);
        SetUp();
        SimDefs d;
        d.define = "INTERFERENCE=YES\n";
        d.ttl = comb ? "MAGAZINE 1 FLAT 10, 40 LAYOUT1 0, 0, 0\nLENGTH 100\n"
                       "MAGAZINE 2 FLAT 10, 40 LAYOUT1 20, 0, 0\nLENGTH 100\n"
                     : "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\nMAGAZINE 2 FLAT 10, 40\nLENGTH 100\n";
        load(d);
        box(12, -10, -50, 15, 10, 50);
        RunOutcome r = run("T1 M6\nG00 X0 Y0 Z0\nT2 M6\nG00 X5.\nG00 Z60.\nM30\n");
        if (comb) {
            EXPECT_EQ(r.kind, RUN_END_ALARM);
            EXPECT_EQ(r.alarm_code, 1);
            // The alarm fell in the tool-change move: its text names the change.
            EXPECT_EQ(g_tool_shift_pending, 2);
            EXPECT_EQ(g_prev_tool_no, 1);
        } else {
            EXPECT_EQ(r.kind, RUN_END_FINISHED);
            EXPECT_EQ(g_tool_shift_pending, 0);
        }
        TearDown();
    }
}

}  // namespace

namespace {

std::vector<std::string> g_opened;

// "alarm.txt" is closed at the end of a run; with "OPEN" it is then shown, with "LIST" not.
TEST_F(SimRunTest, RadiusOffsetAlarmListIsClosedAndShownAtTheRunEnd)
{
    const auto saved = g_run_open_result;
    g_run_open_result = [](const char* path) { g_opened.push_back(path); };
    for (const char* mode : {"OPEN", "LIST"}) {
        SCOPED_TRACE(mode);
        SetUp();
        g_batch_quiet = 0;
        g_opened.clear();
        SimDefs d;
        d.ctl += std::string("CHECK RADIUS OFFSET = ") + mode + "\nMEMORY D01= 5.0\n";
        load(d);
        box(0, 0, -50, 100, 100, -40);
        RunOutcome r = run("G0 X-10. Y0 Z5.\nG41 D1 G1 X0 F100\nX20.\nY2.\nX40.\nG40 Y-10.\nM30\n", 0);
        EXPECT_EQ(r.kind, RUN_END_FINISHED);
        EXPECT_EQ(g_alarm_file, nullptr);
        EXPECT_EQ(get("alarm.txt"), "<<< ALARM INFORMATION >>>\n--------------"
                                    "\nINTERFERENCE IN RADIUS(5.000) OFFSET\n4:Y2.\n");
        EXPECT_EQ(g_opened, std::string(mode) == "OPEN" ? std::vector<std::string>{"alarm.txt"}
                                                         : std::vector<std::string>{});
        g_batch_quiet = 1;
        TearDown();
    }
    g_run_open_result = saved;
}

}  // namespace
