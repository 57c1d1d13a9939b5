// Surface mesh speed: triangles per second of the mesh walk filling the in-memory triangle list,
// on a work bitten by many balls and on one cut down to a floor (mostly air), on 1, 2, 4 and 8
// threads ("MULTI THREAD"); and the STL save of a 100 x 80 x 20 mm stock with one slot at 0.1
// and 0.05 mm, on 1 and 8 threads: the same surface on a grid of eight times the cells, so the
// finer save should take about four times as long, as its facets do.
#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "models/mesh.h"
#include "models/zev.h"
#include "work/cut_pose.h"
#include "work/cut_state.h"
#include "work/dexel_cut_pool.h"
#include "work/work.h"
#include "../tests/models/work_fixture.h"

#include "bench_stock.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

WorkModel* cut_work(int n)
{
    static WorkModel w;
    static int built = 0;
    if (built != n) {
        fixture_free(&w);
        const double p = 0.2;
        const double g[3] = {0, 0, 0};
        const double lo[3] = {0, 0, 0}, hi[3] = {(n - 1) * p, (n - 1) * p, (n / 2 - 1) * p};
        fixture_make_work(&w, n, n, n / 2, p, g, fixture_random_balls(42, 40, lo, hi));
        built = n;
    }
    return &w;
}

// A work cut down to its lowest quarter (a huge ball's cap over it): most rows of cells are air.
WorkModel* floor_work(int n)
{
    static WorkModel w;
    static int built = 0;
    if (built != n) {
        fixture_free(&w);
        const double p = 0.2, mid = (n - 1) * p / 2;
        const double g[3] = {0, 0, 0};
        const FixtureBall cap = {{mid, mid, (n / 2 - 1) * p / 4 + 1000.0}, 1000.0, 0x10, 1};
        fixture_make_work(&w, n, n, n / 2, p, g, {cap});
        built = n;
    }
    return &w;
}

void run_list(benchmark::State& state, WorkModel* w)
{
    g_settings.thread_count = (int32_t)state.range(1);
    g_team_cpus = g_settings.thread_count;   // the team named, even while the machine is busy
    int64_t triangles = 0;
    for (auto _ : state) {
        MeshList list;
        int word = 0;
        mesh_build(w, &word, &list, nullptr, 0, nullptr);
        triangles += word;
        benchmark::DoNotOptimize(list.triangles.data());
    }
    state.counters["triangles/s"] = benchmark::Counter((double)triangles, benchmark::Counter::kIsRate);
}

void BM_MeshList(benchmark::State& state) { run_list(state, cut_work((int)state.range(0))); }
void BM_MeshListCutAway(benchmark::State& state) { run_list(state, floor_work((int)state.range(0))); }

// The 100 x 80 x 20 stock at the pitch, with a slot 5 deep that a D10 flat end mill sweeps along
// Y 40 from X 10 to X 90 in one step.
WorkModel* slot_stock(double pitch)
{
    bench_select_d10(TOOL_FLAT, 30, {TOOL_LEN_NONE, {}, -1});
    WorkModel* w = bench_fresh_box(100, 80, 20, pitch);
    g_work_defined = 1;
    g_cut_on = 1;
    g_motion_mode = 1;
    g_cut_end_colours[0] = g_cut_end_colours[1] = g_cut_pen_code;
    CutFrom from{};
    from.tip[0] = 10, from.tip[1] = 40, from.tip[2] = 15;
    from.axis[2] = 1;
    const double to[3] = {90, 40, 15}, axis[3] = {0, 0, 1};
    work_cut_swept(w, &from, to, axis);
    return w;
}

// Args: pitch in micrometres, threads. One iteration is one save as binary STL.
void BM_StlSlotStock(benchmark::State& state)
{
    g_settings.thread_count = (int32_t)state.range(1);
    g_team_cpus = g_settings.thread_count;
    WorkModel* w = slot_stock(state.range(0) / 1000.0);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("velmor_bench_" + std::to_string(getpid()) + ".stl")).string();
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
    for (auto _ : state)
        if (zev_write(w, path.c_str(), 1, 0, 0, identity, zero) != ZEV_WRITE_OK)
            state.SkipWithError("the STL could not be written");
    state.counters["facets"] = (double)((std::filesystem::file_size(path) - 84) / 50);
    std::filesystem::remove(path);
}

} // namespace

void args(benchmark::internal::Benchmark* b)
{
    for (int n : {101, 201})
        for (int threads : {1, 2, 4, 8})
            b->Args({n, threads});
    b->ArgNames({"n", "threads"});
    b->Unit(benchmark::kMillisecond);
    b->UseRealTime();
}

BENCHMARK(BM_MeshList)->Apply(args);
BENCHMARK(BM_MeshListCutAway)->Apply(args);
BENCHMARK(BM_StlSlotStock)
    ->ArgsProduct({{100, 50}, {1, 8}})
    ->ArgNames({"pitch_um", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
