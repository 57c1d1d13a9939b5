// Surface mesh speed: triangles per second of the mesh walk filling the in-memory triangle list,
// on a work bitten by many balls and on one cut down to a floor (mostly air), on 1, 2, 4 and 8
// threads ("MULTI THREAD").
#include "defs/settings.h"
#include "models/mesh.h"
#include "work/dexel_cut_pool.h"
#include "work/work.h"
#include "../tests/models/work_fixture.h"

#include <benchmark/benchmark.h>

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
