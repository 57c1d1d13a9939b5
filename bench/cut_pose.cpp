// Throughput of cutting at a pose: a D10 flat, a D10 ball and a D10 bull-nose (corner 2) end
// mill moving along straight lines, vertical and on a tilted 5-axis pose, through a 200 x 200
// x 50 mm block at 0.1 mm and 0.05 mm pitch, on 1, 2, 4 and 8 threads, pose by pose or in
// batches of 16 poses as a run cuts them where it can. One iteration is one step of 0.1 mm
// along the path, 8 mm deep. Counters: steps/s, lines tested against the tool solid per second
// (lines holding material that the cut visits) and lines changed per second, in all and per
// core; tested/step and changed/step must agree between the thread counts of a case. The
// speed-up from 1 to 8 threads is the ratio of steps/s.
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "nc/nc_state.h"
#include "work/create.h"
#include "work/cut_pose.h"
#include "work/cut_state.h"
#include "work/dexel_cut.h"
#include "work/dexel_cut_pool.h"
#include "work/dexel_view.h"
#include "work/work.h"

#include "bench_stock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every run cuts fresh material along the same path: the block is created again (outside the
// timed loop) before each run, so that the variants (thread counts, repetitions) cut the same
// untouched stock and their figures compare. The path starts at X 10 in the lane at Y 100.
constexpr int STEPS = 300;                  // steps of 0.1 mm per run: 30 mm of path

// Args: tool type, pitch in micrometres, tilted (0/1), threads, poses per batch.
void BM_CutAlongLine(benchmark::State& state)
{
    const int type = (int)state.range(0);
    const double pitch = state.range(1) / 1000.0;
    const bool tilted = state.range(2) != 0;
    const int32_t threads = (int32_t)state.range(3);
    const int32_t batch = (int32_t)state.range(4);
    bench_select_d10(type, 30, {TOOL_LEN_NONE, {}, -1});
    WorkModel* w = bench_fresh_box(200, 200, 50, pitch);
    double x = 10.0;
    const double lane = 100.0;
    g_work_defined = 1;
    g_cut_on = 1;
    g_motion_mode = 1;
    g_settings.thread_count = threads;
    g_team_cpus = threads;   // the team named, even while the machine is busy
    g_cut_end_colours[0] = g_cut_end_colours[1] = g_cut_pen_code;
    double axis[3] = {0, 0, 1};
    if (tilted) {
        const double a = 30 * M_PI / 180, b = 20 * M_PI / 180;
        axis[0] = std::sin(a) * std::cos(b);
        axis[1] = std::sin(a) * std::sin(b);
        axis[2] = std::cos(a);
    }
    const int64_t tested0 = g_cut_lines_tested, changed0 = g_cut_lines_changed;
    int64_t steps = 0;
    std::vector<PoseStep> poses;
    std::vector<PoseCut> recorded;
    for (auto _ : state) {
        const double tip[3] = {x, lane, 42.0};
        if (batch <= 1) {
            work_cut_at_pose(w, tip, axis);
            benchmark::DoNotOptimize(g_step_volume);
        } else {
            PoseStep p{};
            for (int k = 0; k < 3; k++) {
                p.tip[k] = tip[k];
                p.axis[k] = axis[k];
            }
            p.end_colours[0] = p.end_colours[1] = g_cut_pen_code;
            poses.push_back(p);
            recorded.emplace_back();
            work_cut_record(w, p, &recorded.back());
            if ((int32_t)poses.size() == batch || steps + 1 == STEPS) {
                work_cut_recorded(recorded.data(), poses.data(), (int32_t)poses.size());
                benchmark::DoNotOptimize(poses.back().step_volume);
                poses.clear();
                recorded.clear();
            }
        }
        x += 0.1;
        steps++;
    }
    const double tested = (double)(g_cut_lines_tested - tested0);
    const double changed = (double)(g_cut_lines_changed - changed0);
    state.counters["steps/s"] = benchmark::Counter((double)steps, benchmark::Counter::kIsRate);
    state.counters["tested/s"] = benchmark::Counter(tested, benchmark::Counter::kIsRate);
    state.counters["changed/s"] = benchmark::Counter(changed, benchmark::Counter::kIsRate);
    const double cores = threads;
    state.counters["tested/s/core"] = benchmark::Counter(tested / cores, benchmark::Counter::kIsRate);
    state.counters["changed/s/core"] = benchmark::Counter(changed / cores, benchmark::Counter::kIsRate);
    state.counters["tested/step"] = tested / (double)std::max<int64_t>(steps, 1);
    state.counters["changed/step"] = changed / (double)std::max<int64_t>(steps, 1);
    state.counters["threads"] = cores;
}

void args(benchmark::internal::Benchmark* b)
{
    for (int pitch : {100, 50})
        for (int type : {TOOL_FLAT, TOOL_BALL, TOOL_BULL})
            for (int tilted : {0, 1})
                for (int threads : {1, 2, 4, 8})
                    for (int batch : {1, 16})
                        if (pitch == 100 || batch == 16)
                            b->Args({type, pitch, tilted, threads, batch});
    b->ArgNames({"tool", "pitch_um", "tilted", "threads", "batch"});
    b->Unit(benchmark::kMicrosecond);
    b->Iterations(STEPS);
    // Other work shares the machine: repeat and read the best run ("min" for times, "max" for
    // the rates).
    b->Repetitions(3);
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
    b->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    });
}

} // namespace

BENCHMARK(BM_CutAlongLine)->Apply(args)->UseRealTime();
