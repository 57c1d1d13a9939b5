#include "work/holder_probe.h"

#include "work/cut_shank.h"
#include "work/dexel_cut_pool.h"
#include "work/dexel_view.h"
#include "work/row_extents.h"

#include <algorithm>
#include <atomic>
#include <vector>

double g_holder_probe_team_visits = 20000.0;

namespace {

struct Probe {
    WorkModel* work;
    const PoseStep* steps;
    DexelView views[3];
    const RowExtent* extents[3];
    const std::vector<HolderStage>* stages;
    // The first pose known to meet: poses after it need no test.
    std::atomic<int32_t> first;
    std::atomic<int64_t> visits;    // rows and lines looked at
};

void test_pose(void* ctx, int32_t p)
{
    Probe& probe = *(Probe*)ctx;
    if (p >= probe.first.load(std::memory_order_relaxed))
        return;
    double tip[3], axis[3], move[3];
    work_cut_local_pose(probe.work, probe.steps[p], tip, axis, move);
    const int64_t before = work_holder_visits();
    const bool meets =
        work_holder_pose_meets(probe.views, probe.extents, tip, axis, move, *probe.stages);
    probe.visits.fetch_add(work_holder_visits() - before, std::memory_order_relaxed);
    if (!meets)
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
    probe.visits.store(0, std::memory_order_relaxed);
    // A batch whose poses cost less than waking the team is tested on this thread: the poses
    // of a run's batches follow each other closely, so the last batch's rows and lines tell.
    static double pose_visits = 0.0;
    const int32_t threads =
        pose_visits * count < g_holder_probe_team_visits ? 1 : dexel_cut_team();
    dexel_pool_run(count, threads, test_pose, &probe);
    const int32_t first = probe.first.load(std::memory_order_relaxed);
    pose_visits = (double)probe.visits.load(std::memory_order_relaxed) / std::min(count, first + 1);
    return first;
}
