// Throughput of the tri-dexel work model: line put/get, interval edits, the creation of a
// 100 x 80 x 20 mm box at 0.1 and 0.05 mm with two undo slots (as shipped), the undo push of a
// 0.1 mm work, and the memory per line (reported as counters; it must equal the model's
// formula of 4 + 13*8 bytes per line per slot plus 13 bytes per value of a long line).
#include "work/create.h"
#include "work/dexel.h"
#include "work/tool_parts.h"
#include "work/undo.h"
#include "work/work.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Family {
    std::vector<int32_t> counts;
    std::vector<double> depths;
    std::vector<uint8_t> colours;
    std::vector<int32_t> ids;
    explicit Family(int32_t lines)
        : counts(lines, 0), depths(lines * 8), colours(lines * 8), ids(lines * 8) {}
    ~Family()
    {
        for (int32_t k = 0; k < (int32_t)counts.size(); k++)
            if (counts[k] > 8)
                dexel_free_blocks(k, 8, depths.data());
    }
};

void BM_PutGetRay(benchmark::State& state)
{
    const int32_t n = (int32_t)state.range(0);
    const int32_t lines = 4096;
    Family f(lines);
    std::vector<double> v(n), out(n);
    std::vector<uint8_t> c(n), oc(n);
    std::vector<int32_t> id(n), oi(n);
    for (int32_t i = 0; i < n; i++)
        v[i] = i;
    int32_t k = 0, got = 0;
    for (auto _ : state) {
        dexel_put_ray(k, 8, f.counts.data(), f.depths.data(), f.colours.data(), f.ids.data(),
                      v.data(), c.data(), id.data(), n);
        dexel_get_ray(k, 8, f.counts.data(), f.depths.data(), f.colours.data(), f.ids.data(),
                      out.data(), oc.data(), oi.data(), &got);
        benchmark::DoNotOptimize(out.data());
        k = (k + 1) % lines;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PutGetRay)->Arg(2)->Arg(8)->Arg(16)->Arg(64);

void BM_CutIntervalTool(benchmark::State& state)
{
    const int32_t pairs = (int32_t)state.range(0);
    std::vector<double> base;
    for (int32_t i = 0; i < pairs; i++) {
        base.push_back(4.0 * i);
        base.push_back(4.0 * i + 3.0);
    }
    std::vector<double> d(base.size() + 2);
    std::vector<uint8_t> c(base.size() + 2);
    std::vector<int32_t> id(base.size() + 2);
    std::vector<double> removed(base.size() + 2);
    const uint8_t ends[2] = {0x10, 0x10};
    const int32_t end_ids[2] = {1, 1};
    double volume = 0;
    int32_t rc;
    for (auto _ : state) {
        std::copy(base.begin(), base.end(), d.begin());
        int32_t n = (int32_t)base.size();
        // A split in the middle pair and a trim of the last.
        const double mid = 4.0 * (pairs / 2);
        dexel_cut_interval_tool(d.data(), c.data(), id.data(), &n, 0.1, 0.0, 0.01, &volume,
                                removed.data(), &rc, mid + 1.0, mid + 2.0, ends, end_ids);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CutIntervalTool)->Arg(1)->Arg(4)->Arg(32);

void BM_AddIntervalDepths(benchmark::State& state)
{
    const int32_t pairs = (int32_t)state.range(0);
    std::vector<double> base;
    for (int32_t i = 0; i < pairs; i++) {
        base.push_back(4.0 * i);
        base.push_back(4.0 * i + 1.0);
    }
    std::vector<double> d(base.size() + 2);
    for (auto _ : state) {
        std::copy(base.begin(), base.end(), d.begin());
        int32_t n = (int32_t)base.size();
        dexel_add_interval_depths(d.data(), &n, 4.0 * (pairs / 2) + 0.5, 4.0 * (pairs / 2) + 6.0);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddIntervalDepths)->Arg(2)->Arg(8)->Arg(64);

void BM_TorusQuartic(benchmark::State& state)
{
    const double P[3] = {0, 0, 0}, A[3] = {0.6, 0, 0.8};
    double d[4], h[4];
    double x = -3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dexel_tool_torus(P, A, 3, 1, x, 0.3, d, h));
        x = x > 3 ? -3 : x + 0.01;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TorusQuartic);

// Creation of a 100 x 80 x 20 mm box with the shipped two undo slots; arg: pitch in micrometres.
// Its release is not timed.
void BM_CreateBox(benchmark::State& state)
{
    const double corners[6] = {0, 0, 0, 100, 80, 20};
    for (auto _ : state) {
        WorkModel w{};
        w.slot_count = 2;
        if (work_create_box_identity(&w, corners, state.range(0) / 1000.0) != 1) {
            state.SkipWithError("work allocation failed");
            return;
        }
        state.PauseTiming();
        work_free(&w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateBox)->Arg(100)->Arg(50)->ArgName("pitch_um")->Unit(benchmark::kMillisecond)->UseRealTime();

// Undo push of a 100 x 100 x 30 mm box at 0.1 mm (1.6 million lines per slot).
void BM_UndoPushFineWork(benchmark::State& state)
{
    WorkModel w{};
    w.slot_count = 2;
    const double corners[6] = {0, 0, 0, 100, 100, 30};
    if (work_create_box_identity(&w, corners, 0.1) != 1) {
        state.SkipWithError("work allocation failed");
        return;
    }
    const int64_t lines = (int64_t)w.z_line_count + w.x_line_count + w.y_line_count;
    const int64_t fixed = 2 * (120 + 6 + 48) + 8 * ((int64_t)w.nx + w.ny + w.nz);
    const int64_t inline_bytes = work_memory_size(&w);
    // Some long lines so that the deep copy of overflow blocks is measured too.
    int64_t long_lines = 0;
    std::vector<double> v(24);
    std::vector<uint8_t> c(24, 0);
    std::vector<int32_t> id(24, 0);
    for (int i = 0; i < 24; i++)
        v[i] = i;
    for (int32_t k = 0; k < w.z_line_count; k += 97, long_lines++)
        dexel_put_ray(k, 8, w.z_counts, w.z_depths, w.z_colours, w.z_ids, v.data(), c.data(),
                      id.data(), 24);
    for (auto _ : state)
        benchmark::DoNotOptimize(work_undo_push(&w));
    // After the pushes both slots hold the long lines.
    const int64_t bytes = work_memory_size(&w);
    state.counters["lines_per_slot"] = (double)lines;
    state.counters["bytes_per_line_per_slot"] = (double)(inline_bytes - fixed) / (2.0 * lines);
    state.counters["bytes_per_long_line_value"] =
        (double)(bytes - inline_bytes) / (2.0 * 24.0 * (double)long_lines);
    state.SetBytesProcessed(state.iterations() * (bytes / 2));
    work_free(&w);
}
BENCHMARK(BM_UndoPushFineWork)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
