// Whole-work passes on a 0.1 mm work (a 20 x 20 x 10 mm box, 201 x 201 x 101 grid): the work
// offset (Normal growth and shrinking, whose kernels run rows on the pool's threads) and one
// pass of the cross check of cast families (lines of one family in parallel), on a box with
// a pocket so that lines hold two intervals.
#include "work/create.h"
#include "work/cut_limits.h"
#include "work/families_rays.h"
#include "work/work.h"
#include "work/work_offset.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void pocketed_box(WorkModel* w)
{
    w->slot_count = 1;
    const double corners[6] = {0, 0, 0, 20, 20, 10};
    work_create_box_identity(w, corners, 0.1);
    const int32_t saved = g_xyz_cut_remove;
    g_xyz_cut_remove = 1;
    const double lo[3] = {5.05, 5.05, 3.05}, hi[3] = {14.95, 14.95, 7.95};
    work_xyz_cut(w, lo, hi);
    g_xyz_cut_remove = saved;
}

void BM_OffsetNormal(benchmark::State& state)
{
    WorkModel src{};
    pocketed_box(&src);
    const double r = (double)state.range(0) / 10.0;
    for (auto _ : state) {
        WorkModel dst{};
        benchmark::DoNotOptimize(work_offset_make(&src, r, OFFSET_NORMAL, &dst));
        work_free(&dst);
    }
    work_free(&src);
}
BENCHMARK(BM_OffsetNormal)->Arg(3)->Arg(-3)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CrossCheckPass(benchmark::State& state)
{
    WorkModel w{};
    pocketed_box(&w);
    std::vector<int32_t> cx(w.x_counts, w.x_counts + w.x_line_count);
    std::vector<int32_t> cy(w.y_counts, w.y_counts + w.y_line_count);
    std::vector<int32_t> cz(w.z_counts, w.z_counts + w.z_line_count);
    g_cast_counts_x = cx.data();
    g_cast_counts_y = cy.data();
    g_cast_counts_z = cz.data();
    for (auto _ : state) {
        g_cross_redo_x = g_cross_redo_y = g_cross_redo_z = 0;
        benchmark::DoNotOptimize(dexel_build_cross_families(&w, 0));
    }
    g_cast_counts_x = g_cast_counts_y = g_cast_counts_z = nullptr;
    work_free(&w);
}
BENCHMARK(BM_CrossCheckPass)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
