// Cost of the shank pass that follows the cutter when "ARBOR CHECK" is on: a D10 end mill
// (flat, ball, bull-nose with corner 2) on a LENGTH2 line (tool length 50, shank of D12 from
// 20 above the tip) slots 28 mm deep along X through a 100 x 100 x 40 mm block at 0.1 mm,
// vertical or tilted, one pose per step as a run cuts them while the holder is checked. The
// shank's lower end dips 8 mm into the block, beside material the cutter has mostly taken.
// Level 1 measures the shank length needed (no cut), level 3 cuts with the shank and flags it.
// A run's row extents are kept, as in a real run. One iteration is one step of 0.1 mm.
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_select.h"
#include "nc/nc_state.h"
#include "work/create.h"
#include "work/cut_pose.h"
#include "work/cut_shank.h"
#include "work/cut_state.h"
#include "work/row_extents.h"
#include "work/work.h"

#include "bench_stock.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Args: tool type, tilted (0/1), "ARBOR CHECK" level.
void BM_HolderPass(benchmark::State& state)
{
    bench_select_d10((int)state.range(0), 20, {TOOL_LEN_2, {50, 20, 0, 0, 0, 12}, -1});
    WorkModel* w = bench_fresh_box(100, 100, 40, 0.1);
    work_extents_run_start();
    g_work_defined = 1;
    g_cut_on = 1;
    g_motion_mode = 1;
    g_settings.thread_count = 1;
    g_check_switches.arbor_check_mode = (int32_t)state.range(2);
    g_need_shank_length = 0.0;
    g_cut_end_colours[0] = g_cut_end_colours[1] = g_cut_pen_code;
    double axis[3] = {0, 0, 1};
    if (state.range(1) != 0) {
        const double a = 30 * M_PI / 180, b = 20 * M_PI / 180;
        axis[0] = std::sin(a) * std::cos(b);
        axis[1] = std::sin(a) * std::sin(b);
        axis[2] = std::cos(a);
    }
    double x = 20.0;
    for (auto _ : state) {
        const double tip[3] = {x, 50.0, 12.0};
        g_step_volume = 0.0;
        work_cut_at_pose(w, tip, axis);
        benchmark::DoNotOptimize(g_step_volume);
        x += 0.1;
    }
    work_extents_run_end();
    state.counters["steps/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["need_shank"] = g_need_shank_length;
}

} // namespace

BENCHMARK(BM_HolderPass)
    ->ArgsProduct({{TOOL_FLAT, TOOL_BALL, TOOL_BULL}, {0, 1}, {1, 3}})
    ->ArgNames({"tool", "tilted", "level"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
