// Surface mesh speed: triangles per second of the mesh walk on a cut work, filling the
// in-memory triangle list.
#include "models/mesh.h"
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

void BM_MeshList(benchmark::State& state)
{
    WorkModel* w = cut_work((int)state.range(0));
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

} // namespace

BENCHMARK(BM_MeshList)->Arg(101)->Arg(201)->Unit(benchmark::kMillisecond);
