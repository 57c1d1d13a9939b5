// The window side of an attended run against the worker thread: halts before blocks, continue,
// stop while halted, and the redraw handshake answered by the tick.
#include "sim_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "sim/run_control.h"

namespace {

class AttendedRunTest : public SimRunTest {
protected:
    void SetUp() override
    {
        SimRunTest::SetUp();
        SimDefs d;
        d.ctl += "STOP OPTION = SINGLE\n";
        load(d);
        box(0, 0, -50, 100, 100, 0);
        g_exit_when_done = 0;
        g_no_window_updates = 0;
        g_auto_cut_mode = 0;
    }
    void TearDown() override
    {
        g_exit_when_done = 1;
        g_stop_mode = 0;
        SimRunTest::TearDown();
    }
    void start(const std::string& nc)
    {
        put("main.nc", nc);
        std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", path("main.nc").c_str());
        ASSERT_EQ(run_command(1), 1);
    }
    static void tick() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    // Runs the started program to its end, answering each redraw request, and counts them. The
    // tick is called only for a request seen here or once the worker has returned: a tick on
    // its own would answer a request raised after the look and leave it uncounted. A worker
    // waiting for its answer cannot have returned, so no request is missed at the end.
    static int count_redraws()
    {
        int redraws = 0;
        for (;;) {
            if (g_sim_redraw_req.load(std::memory_order_acquire)) {
                redraws++;
                run_tick();
            } else if (!g_sim_running.load(std::memory_order_acquire)) {
                if (!run_tick())
                    return redraws;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
};

// The panel's position cells, as the window's hook draws them: counted.
std::atomic<int> s_position_draws{0};

const char k_program[] = "T1 M6\nG00 Z50.\nG00 X-20. Y50. Z-2. S1000 M3\nG01 X30. F500.\nG01 X90.\nM30\n";

TEST_F(AttendedRunTest, HaltsBeforeEveryBlockAndContinues)
{
    start(k_program);
    int halts = 0, redraws_seen = 0;
    for (;;) {
        if (g_sim_redraw_req)
            redraws_seen++;
        if (!run_tick())
            break;
        if (g_run_paused && g_run_pause_state) {
            halts++;
            // A second run command while running only switches the mode.
            EXPECT_EQ(run_command(halts % 2 ? 2 : 1), 0);
            run_resume();
        }
        tick();
    }
    RunOutcome r = run_last_outcome();
    EXPECT_EQ(r.kind, RUN_END_FINISHED);
    EXPECT_EQ(halts, 6);
    EXPECT_GT(redraws_seen, 0);
    EXPECT_EQ(g_run_mode, 0);
}

TEST_F(AttendedRunTest, StopWhileHaltedEndsTheRun)
{
    start(k_program);
    double before = volume();
    int halts = 0;
    while (run_tick()) {
        if (g_run_paused && g_run_pause_state) {
            if (++halts == 4)
                run_request_stop();   // held before "G01 X30."
            else
                run_resume();
        }
        tick();
    }
    RunOutcome r = run_last_outcome();
    EXPECT_EQ(r.kind, RUN_END_STOPPED);
    EXPECT_EQ(r.alarm_code, 0);
    EXPECT_EQ(halts, 4);
    // Lines 4 and 5 never ran: only the plunge of line 3 at X -20 stayed outside the box.
    EXPECT_EQ(before - volume(), 0.0);
    EXPECT_EQ(g_run_stop_req, 0);
}

TEST_F(AttendedRunTest, StopDuringTheRedrawWaitReleasesTheWorker)
{
    g_stop_mode = 0;
    start(k_program);
    // Never answer the redraw: the worker waits until the stop request releases it.
    while (!g_sim_redraw_req)
        tick();
    run_request_stop();
    while (g_sim_running)
        tick();
    EXPECT_EQ(g_sim_redraw_req, 0);
    while (run_tick())
        tick();
    EXPECT_EQ(run_last_outcome().kind, RUN_END_STOPPED);
}

}  // namespace

namespace {

TEST_F(AttendedRunTest, RealModeRedrawsEveryNthStepAndTheLast)
{
    g_stop_mode = 0;
    struct Case {
        int every;
        const char* program;
        int redraws;
    } cases[] = {
        {5, "G91 G01 X12. F100.\nM30\n", 3},      // steps 5, 10, 12
        {1, "G91 G01 X2.5 F100.\nM30\n", 3},      // L 2.5 at pitch 1: 3 steps
        {1, "G91 G01 X0.0004 F100.\nM30\n", 0},   // below the minimum move length: no step
    };
    for (const Case& c : cases) {
        g_real_step_every = c.every;
        start(c.program);
        int redraws = count_redraws();
        EXPECT_EQ(run_last_outcome().kind, RUN_END_FINISHED);
        EXPECT_EQ(redraws, c.redraws) << c.program;
    }
    g_real_step_every = 1;
}

}  // namespace

namespace {

// The pitch dialog writes the move pitch on the window's thread while the worker moves: the
// move under way keeps the pitch it started with, the next move takes the new one.
TEST_F(AttendedRunTest, ANewMovePitchAppliesFromTheNextMove)
{
    g_stop_mode = 0;
    g_real_step_every = 1;
    g_move_pitch = 1.0;
    start("G91 G01 X10. F100.\nX10.\nX10.\nM30\n");
    while (!g_sim_redraw_req.load(std::memory_order_acquire))
        tick();
    // The window's thread writes while the worker waits for its redraw answer; the answer
    // follows the write in time but nothing orders it after the write (a relaxed flag), as
    // nothing orders a dialog's write against a run: only the pitch's own atomicity does.
    std::atomic<bool> written{false};
    std::thread dialog([&written] {
        g_move_pitch = 5.0;
        written.store(true, std::memory_order_relaxed);
    });
    while (!written.load(std::memory_order_relaxed))
        tick();
    const int redraws = count_redraws();
    dialog.join();
    EXPECT_EQ(run_last_outcome().kind, RUN_END_FINISHED);
    // 10 steps at the old pitch, then 2 and 2 at the new one.
    EXPECT_EQ(redraws, 10 + 2 + 2);
}

TEST_F(AttendedRunTest, RotaryTurnStepsByTheArcAtItsRadius)
{
    SimDefs d;
    d.ctl += "ROTARY1 CHAR = A\nROTARY2 CHAR = C\n";
    d.mtl += "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n";
    load(d);
    g_work_defined = 0;   // nothing to cut: only the steps count
    g_stop_mode = 0;
    g_real_step_every = 1;
    // Tool length 100: the machine point of (0, 100, -100) is (0, 100, 0), 100 from the A axis,
    // and the tip swings at 141.42 from it. The move there is 141.42 mm, 142 steps; A 90 takes
    // the tip along 90 * 2 x 141.42 pi / 360 = 222.14 mm, 223 steps (the machine point's arc of
    // 157.08 mm would leave steps of 1.4 mm at the tip).
    start("T1 M6\nG00 Y100. Z-100.\nG01 A90. F1000.\nM30\n");
    int redraws = count_redraws();
    EXPECT_EQ(run_last_outcome().kind, RUN_END_FINISHED) << run_last_outcome().alarm_code;
    EXPECT_EQ(redraws, 142 + 223);
}

}  // namespace

namespace {

// "CHECK RADIUS OFFSET = STOP": offset elements that do not meet halt the run before the next
// block in every run mode, not only where each step is redrawn.
TEST_F(AttendedRunTest, RadiusOffsetStopHaltsInEveryRunMode)
{
    const char program[] = "G0 X-10. Y0 Z5.\nG41 D1 G1 X0 F100\nX20.\nY2.\nX40.\nG40 Y-10.\nM30\n";
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        SimDefs d;
        d.ctl += "CHECK RADIUS OFFSET = STOP\nMEMORY D01= 5.0\n";
        load(d);
        put("main.nc", program);
        std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", path("main.nc").c_str());
        ASSERT_EQ(run_command(mode), 1);
        int halts = 0;
        while (run_tick()) {
            if (g_run_paused && g_run_pause_state) {
                halts++;
                run_resume();
            }
            tick();
        }
        EXPECT_EQ(run_last_outcome().kind, RUN_END_FINISHED);
        EXPECT_EQ(halts, 1);
    }
}

}  // namespace

TEST(RunShownLine, TheSubProgramNameGoesWithTheLineAndIsCutAt31Characters)
{
    run_publish_line(12, "G01 X1.\n", "O1234");
    int line = 0;
    char text[RUN_SHOWN_TEXT_SIZE];
    char name[RUN_SHOWN_NAME_SIZE];
    run_copy_shown_line(&line, text, name);
    EXPECT_EQ(12, line);
    EXPECT_STREQ("G01 X1.\n", text);
    EXPECT_STREQ("O1234", name);
    const std::string long_name(40, 'N');
    run_publish_line(3, std::string(300, 'X').c_str(), long_name.c_str());
    run_copy_shown_line(&line, text, name);
    EXPECT_EQ(std::string(255, 'X'), text);
    EXPECT_EQ(std::string(31, 'N'), name);
    run_publish_line(4, "M30\n");
    run_copy_shown_line(&line, text, name);
    EXPECT_STREQ("", name);
}

// Nothing redraws the position cells inside the block of a B-spline: an attended run draws them
// at each of its steps, here 10 steps of 1 mm along each of the curve's two spans; an unattended
// run never does.
TEST_F(AttendedRunTest, SplineStepsRedrawThePositionCells)
{
    std::ifstream in(std::string(VELMOR_TEST_DATA) + "/fuzz/nc_fanuc/seed_spline_degree1.nc");
    const std::string spline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(spline.empty());
    const auto panel = g_nc_panel_refresh;
    g_nc_panel_refresh = [] { s_position_draws++; };
    g_stop_mode = 0;
    // The curve runs at Z0, above the stock.
    box(0, 0, -50, 100, 100, -10);
    start("T1 M6\n" + spline);
    count_redraws();
    EXPECT_EQ(s_position_draws.load(), 20);
    s_position_draws = 0;
    EXPECT_EQ(run("T1 M6\n" + spline).kind, RUN_END_FINISHED);
    EXPECT_EQ(s_position_draws.load(), 0);
    g_nc_panel_refresh = panel;
}
