#include "work/holder_probe.h"

#include "work/cut_shank.h"
#include "work/dexel_cut_pool.h"
#include "work/dexel_view.h"
#include "work/row_extents.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

double g_holder_probe_team_ns = 200000.0;

namespace {

struct Probe {
    WorkModel* work;
    const PoseStep* steps;
    DexelView views[3];
    const RowExtent* extents[3];
    const std::vector<HolderStage>* stages;
    // The first pose known to meet: poses after it need no test.
    std::atomic<int32_t> first;
};

void test_pose(void* ctx, int32_t p)
{
    Probe& probe = *(Probe*)ctx;
    if (p >= probe.first.load(std::memory_order_relaxed))
        return;
    double tip[3], axis[3], move[3];
    work_cut_local_pose(probe.work, probe.steps[p], tip, axis, move);
    if (!work_holder_pose_meets(probe.views, probe.extents, tip, axis, move, *probe.stages))
        return;
    int32_t first = probe.first.load(std::memory_order_relaxed);
    while (p < first && !probe.first.compare_exchange_weak(first, p, std::memory_order_relaxed)) {
    }
}

} // namespace

int32_t work_holder_first_meeting(WorkModel* work, const PoseStep* steps, int32_t count)
{
    static std::vector<HolderStage> stages;
    if (count <= 0)
        return count;
    if (!work_holder_probe_stages(&stages))
        return 0;
    if (stages.empty())
        return count;
    dexel_setup_views(work);
    Probe probe;
    probe.work = work;
    probe.steps = steps;
    probe.stages = &stages;
    probe.first.store(count, std::memory_order_relaxed);
    for (int32_t v = 0; v < 3; v++) {
        probe.views[v] = g_dexel_views[v];
        // Found here, before the team starts: the first search of a run takes the team itself.
        probe.extents[v] = work_row_extents(&probe.views[v]);
    }
    // A batch whose poses cost less than waking the team is tested on this thread: the poses
    // of a run's batches follow each other closely, so the last batch's cost tells.
    static double pose_ns = 0.0;
    const int32_t threads = pose_ns * count < g_holder_probe_team_ns ? 1 : dexel_cut_team();
    const auto start = std::chrono::steady_clock::now();
    dexel_pool_run(count, threads, test_pose, &probe);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    const int32_t tested = std::min(count, probe.first.load(std::memory_order_relaxed) + 1);
    pose_ns = took.count() * threads / tested;
    return probe.first.load(std::memory_order_relaxed);
}
