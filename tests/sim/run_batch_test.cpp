// Runs whose steps are cut in batches on several cutting threads. A batch takes the steps of
// consecutive moves, and whatever reads the work or the steps' judgement (a redraw, a halt, a
// tool change and its snapshot, the end of the run) sees every step before it cut: the work
// shown at each redraw, the snapshots, the reports and the stock come out as on one thread.
#include "sim_fixture.h"

#include "models/zev.h"
#include "shell/run_window.h"
#include "sim/run_control.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A zig-zag of 1 mm moves along X, 0.4 mm deeper on each pass, as a raster finish posts it. It
// retracts at feed: a rapid through the air would be cut step by step (the rapid check) and so
// cut every step left waiting before it, and the halts and tool changes after the zig-zag
// would find nothing waiting.
std::string zig_zag(int passes)
{
    std::string nc = "G00 X2. Y10. Z1.\n";
    char line[96];
    for (int pass = 0; pass < passes; pass++) {
        for (int i = 0; i <= 36; i++) {
            const double x = pass % 2 ? 38.0 - i : 2.0 + i;
            std::snprintf(line, sizeof line, "G01 X%.1f Y%.1f Z%.1f F1200.\n", x, 10.0 + 2.5 * pass,
                          -0.5 - 0.4 * pass - 0.05 * (i % 7));
            nc += line;
        }
    }
    return nc + "G01 Z5.\n";
}

class RunBatch : public SimTeamTest {
protected:
    // The definitions with `threads` cutting threads, a 40 x 30 x 10 block at 0.25 mm; M00 halts.
    void prepare(const char* threads, const std::string& ttl)
    {
        SimDefs d;
        d.define = std::string("PITCH(MOVE)=0.25\nMULTI THREAD=") + threads + "\n";
        d.ttl = ttl;
        d.ctl += "STOP OPTION = NORMAL\n";
        load(d);
        box(0, 0, -10, 40, 30, 0, 0.25);
    }
    // The window's redraw during a run: the material volume the work then holds.
    static inline std::vector<double>* s_seen;
    static inline const RunBatch* s_self;
    static void record_redraw() { s_seen->push_back(s_self->volume()); }
};

const char k_tools[] = "MAGAZINE 1 BALL 4, 20\nLENGTH 70\nMAGAZINE 2 FLAT 6, 25\nLENGTH 80\n";

// What an unattended run leaves: the stock, the snapshots named with their files (the work as
// each tool's process left it), the limit log written step by step, the run log with the halts it
// passed, and the outcome.
struct Left {
    int kind, alarm;
    std::string stock, snapshot, limit_log, log;
};

TEST_F(RunBatch, UnattendedRunsLeaveWhatOneThreadLeaves)
{
    struct Program {
        const char* name;
        std::string ttl, nc;
        std::string Left::*shows;   // what the program is about: not empty
    } programs[] = {
        {"two tools, a snapshot at the change", k_tools,
         "(VELMOR:SAVE WORK AT EACH PROCESS)\nT1 M6\nS8000 M3\n" + zig_zag(4) +
             "T2 M6\nS8000 M3\nG00 X5. Y25. Z1.\nG01 Z-2. F300.\nG01 X35. F900.\nG00 Z5.\nM30\n",
         &Left::snapshot},
        {"a limit logged step by step", "MAGAZINE 1 BALL 4, 20 LIMITP 0.05\nLENGTH 70\n",
         "T1 M6\nS8000 M3\n" + zig_zag(3) + "M30\n", &Left::limit_log},
        // The directive starts the processes afresh after the first tool has cut: the second
        // tool's stretch alone is saved, as its own first process.
        {"processes started afresh between the tools' cuts", k_tools,
         "T1 M6\nS8000 M3\n" + zig_zag(2) + "(VELMOR:SAVE WORK AT EACH PROCESS)\nT2 M6\nS8000 M3\n"
             "G00 X5. Y25. Z1.\nG01 Z-2. F300.\nG01 X35. F900.\nG00 Z5.\nM30\n",
         &Left::snapshot},
        {"halts passed unattended", k_tools,
         "T1 M6\nS8000 M3\n" + zig_zag(2) + "M00\n" + zig_zag(3) + "M00\nG01 X20. Y20. Z-3.\nM30\n",
         &Left::log},
    };
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        std::vector<Left> left;
        for (const char* threads : {"1", "8"}) {
            prepare(threads, p.ttl);
            const RunOutcome r = run(p.nc);
            static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            static const double zero[3] = {0, 0, 0};
            EXPECT_EQ(zev_write(&g_works[0], path("stock.zev").c_str(), 0, 0, 0, identity, zero),
                      ZEV_WRITE_OK);
            std::string log = log_text();
            log.replace(0, path("main.nc").size() + 1, "");
            std::string snapshots;
            for (const char* name : {"main_001_T001.ZEV", "main_001_T002.ZEV", "main_002_T002.ZEV"})
                if (fs::exists(path(name)))
                    snapshots += std::string(name) + ":" + get(name);
            left.push_back({r.kind, r.alarm_code, get("stock.zev"), snapshots, get("limitp.txt"), log});
            SetUp();
        }
        EXPECT_EQ(left[0].kind, RUN_END_FINISHED) << left[0].alarm;
        EXPECT_NE(left[0].*p.shows, "");
        EXPECT_EQ(left[1].kind, left[0].kind);
        EXPECT_EQ(left[1].alarm, left[0].alarm);
        EXPECT_TRUE(left[1].stock == left[0].stock);
        EXPECT_TRUE(left[1].snapshot == left[0].snapshot);
        EXPECT_EQ(left[1].limit_log, left[0].limit_log);
        EXPECT_EQ(left[1].log, left[0].log);
    }
}

// An attended run shows the work at each redraw (skip mode redraws every few lines) and at each
// halt (M00 in result mode): the work then holds every step made so far, so the volumes the
// window sees are those of a run on one thread.
TEST_F(RunBatch, EveryRedrawAndHaltShowsTheStepsBeforeIt)
{
    struct Case {
        int mode;
        std::string nc;
    } cases[] = {
        {2, "T1 M6\nS8000 M3\n" + zig_zag(3) + "M30\n"},
        {3, "T1 M6\nS8000 M3\n" + zig_zag(1) + "M00\n" + zig_zag(2) + "M00\n" + zig_zag(3) + "M30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<double> seen[2];
        for (int t = 0; t < 2; t++) {
            prepare(t == 0 ? "1" : "8", k_tools);
            g_exit_when_done = 0;
            g_no_window_updates = 0;
            g_auto_cut_mode = 0;
            g_skip_line_every = 9;
            g_skip_last_line = 0;
            put("main.nc", c.nc);
            std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", path("main.nc").c_str());
            // The worker waits until the tick has drawn and answered its redraw: the work is
            // still while the window's redraw hook runs.
            s_seen = &seen[t];
            s_self = this;
            g_run_redraw_hook = record_redraw;
            ASSERT_EQ(run_command(c.mode), 1);
            for (;;) {
                if (!run_tick())
                    break;
                if (g_run_paused && g_run_pause_state) {
                    seen[t].push_back(volume());
                    run_resume();
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            EXPECT_EQ(run_last_outcome().kind, RUN_END_FINISHED);
            g_run_redraw_hook = nullptr;
            g_exit_when_done = 1;
            g_skip_line_every = 1;
        }
        ASSERT_GE(seen[0].size(), 2u);
        EXPECT_LT(seen[0].back(), seen[0].front());
        EXPECT_EQ(seen[1], seen[0]);
    }
}

} // namespace
