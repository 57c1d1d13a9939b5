#include "work/cut_job.h"

#include "defs/settings.h"
#include "defs/tool_select.h"
#include "nc/nc_state.h"
#include "work/cut_fast.h"
#include "work/cut_state.h"
#include "work/dexel_cut.h"
#include "work/dexel_cut_pool.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

int32_t g_cut_plain = 0;

namespace {

// Fewer lines than this in a pose's boxes are cut on the calling thread: waking the team costs
// about as much as cutting them.
constexpr int64_t PARALLEL_MIN_LINES = 1024;

// What one worker's rows of a job leave, per view of each pose (index pose * 3 + view).
struct WorkerOut {
    std::vector<std::vector<double>> logs;      // volume addends in cutting order
    std::vector<std::vector<size_t>> row_ends;  // log length after each row the worker owns
    std::vector<CutSums> sums;                  // ends, lines tested and changed
    std::vector<uint8_t> marks;                 // changed display blocks, cleared when merged
};

struct Job {
    PoseCut* poses;
    int32_t count;
    bool fast;
    RowBound* bounds;
    FastView* plans;
    std::atomic<int32_t>* remaining;    // workers yet to finish a view
};

// Cuts are serialised: the records of a job are reused from job to job.
std::mutex g_job_lock;
std::vector<WorkerOut> g_out;
std::vector<RowBound> g_bounds;
std::vector<FastView> g_plans;
std::unique_ptr<std::atomic<int32_t>[]> g_remaining;
size_t g_remaining_size = 0;

bool box_empty(const DexelView* v)
{
    return v->box_a_lo > v->box_a_hi || v->box_b_lo > v->box_b_hi;
}

int64_t box_lines(const DexelView* v)
{
    return box_empty(v) ? 0
                        : (int64_t)(v->box_a_hi - v->box_a_lo + 1) * (v->box_b_hi - v->box_b_lo + 1);
}

void cut_view_rows(Job& job, int32_t pv, int32_t first, int32_t step, CutSums* sums,
                   CutMarks* marks, std::vector<size_t>* row_ends)
{
    PoseCut& pose = job.poses[pv / 3];
    DexelView* v = &pose.views[pv % 3];
    for (int32_t j = first; j <= v->box_b_hi; j += step) {
        if (job.fast)
            dexel_fast_row(job.plans[pv], pose, v, job.bounds[pv], j, sums, marks);
        else
            dexel_cut_row(v, job.bounds[pv], j, sums);
        if (row_ends)
            row_ends->push_back(sums->log->size());
    }
}

// The view's volume: the workers' addends row by row, in the order one thread adds them.
void fold(Job& job, int32_t pv, int32_t workers)
{
    DexelView* v = &job.poses[pv / 3].views[pv % 3];
    const int32_t view = pv % 3;
    double volume = v->removed_volume;
    int64_t ends = 0;
    size_t at[DEXEL_TEAM_MAX] = {};
    int32_t row[DEXEL_TEAM_MAX] = {};
    if (!box_empty(v)) {
        for (int32_t j = v->box_b_lo; j <= v->box_b_hi; j++) {
            const int32_t w = (j + view) % workers;
            const WorkerOut& o = g_out[w];
            const size_t end = o.row_ends[pv][row[w]++];
            const double* log = o.logs[pv].data();
            for (size_t i = at[w]; i < end; i++)
                volume += log[i];
            at[w] = end;
        }
    }
    for (int32_t w = 0; w < workers; w++)
        ends += g_out[w].sums[pv].ends;
    v->removed_volume = volume;
    v->removed_ends += (int32_t)ends;
}

void merge_marks(WorkModel* work, WorkerOut& o, const CutMarks& marks)
{
    if (!marks.any)
        return;
    for (int32_t b = 0; b < work->block_count; b++) {
        if (o.marks[b]) {
            o.marks[b] = 0;
            auto& flag = work->block_changed[b];
            if (!flag.load(std::memory_order_relaxed))
                flag.store(1, std::memory_order_relaxed);
        }
    }
}

void worker(void* ctx, int32_t w, int32_t workers)
{
    Job& job = *(Job*)ctx;
    WorkerOut& o = g_out[w];
    CutMarks marks{o.marks.data(), false};
    for (int32_t pv = 0; pv < job.count * 3; pv++) {
        const DexelView* v = &job.poses[pv / 3].views[pv % 3];
        std::vector<double>& log = o.logs[pv];
        std::vector<size_t>& row_ends = o.row_ends[pv];
        log.clear();
        row_ends.clear();
        CutSums sums{nullptr, &log, 0, 0, 0};
        if (!box_empty(v)) {
            // The first row of the box that this worker owns.
            const int32_t lo = v->box_b_lo;
            const int32_t first = lo + ((w - (lo + pv % 3) % workers) + workers) % workers;
            cut_view_rows(job, pv, first, workers, &sums, &marks, &row_ends);
        }
        o.sums[pv] = sums;
        if (job.remaining[pv].fetch_sub(1, std::memory_order_acq_rel) == 1)
            fold(job, pv, workers);
    }
    merge_marks(job.poses[0].views[0].work, o, marks);
}

// One thread: the sums go straight into the views.
void cut_alone(Job& job)
{
    WorkerOut& o = g_out[0];
    CutMarks marks{o.marks.data(), false};
    for (int32_t pv = 0; pv < job.count * 3; pv++) {
        DexelView* v = &job.poses[pv / 3].views[pv % 3];
        CutSums sums{&v->removed_volume, nullptr, 0, 0, 0};
        if (!box_empty(v))
            cut_view_rows(job, pv, v->box_b_lo, 1, &sums, &marks, nullptr);
        v->removed_ends += (int32_t)sums.ends;
        o.sums[pv] = sums;
    }
    merge_marks(job.poses[0].views[0].work, o, marks);
}

} // namespace

void dexel_cut_capture(PoseCut* pose)
{
    for (int v = 0; v < 3; v++)
        pose->views[v] = g_dexel_views[v];
    for (int i = 0; i < 4; i++)
        pose->plane[i] = g_cut_plane[i];
    pose->flute_reach = g_cut_flute_reach;
    pose->radius = g_cut_radius;
    pose->radius_sq = g_cut_radius_sq;
    for (int i = 0; i < 3; i++) {
        pose->p1[i] = g_cut_points[0][i];
        pose->axis[i] = g_cut_axis[i];
    }
    pose->axis_len_sq = g_cut_axis_len_sq;
    for (int i = 0; i < 2; i++) {
        pose->end_colours[i] = g_cut_end_colours[i];
        pose->end_ids[i] = g_cut_end_ids[i];
    }
    pose->motion_mode = g_motion_mode;
    pose->cycle_move = g_cycle_move_flag;
}

bool dexel_cut_batchable()
{
    return !g_cut_plain && dexel_fast_applies();
}

void dexel_cut_poses(PoseCut* poses, int32_t count, int32_t threads)
{
    if (count <= 0)
        return;
    std::lock_guard<std::mutex> lock(g_job_lock);
    const size_t views = (size_t)count * 3;
    if (g_bounds.size() < views) {
        g_bounds.resize(views);
        g_plans.resize(views);
    }
    Job job{poses, count, dexel_cut_batchable(), g_bounds.data(), g_plans.data(), nullptr};
    int64_t lines = 0;
    for (int32_t pv = 0; pv < count * 3; pv++) {
        const DexelView* v = &poses[pv / 3].views[pv % 3];
        job.bounds[pv] = dexel_row_bound(v, poses[pv / 3].radius, g_cut_plain != 0);
        if (job.fast)
            dexel_fast_plan(poses[pv / 3], pv % 3, &job.plans[pv]);
        lines += box_lines(v);
    }
    // The RADIUS measuring pass moves a section point line by line: one thread.
    if (g_cut_plain || lines < PARALLEL_MIN_LINES * count ||
        (g_cur_tool.type == TOOL_RADIUS && g_check_switches.cut_chip_mode == 1))
        threads = 1;
    threads = std::clamp<int32_t>(threads, 1, DEXEL_TEAM_MAX);
    if ((int32_t)g_out.size() < threads)
        g_out.resize(threads);
    const WorkModel* work = poses[0].views[0].work;
    for (int32_t w = 0; w < threads; w++) {
        WorkerOut& o = g_out[w];
        if ((int32_t)o.marks.size() < work->block_count)
            o.marks.resize(work->block_count);
        if ((int32_t)o.logs.size() < count * 3) {
            o.logs.resize((size_t)count * 3);
            o.row_ends.resize((size_t)count * 3);
        }
        o.sums.resize((size_t)count * 3);
    }
    if (threads == 1) {
        cut_alone(job);
    } else {
        if (g_remaining_size < views) {
            g_remaining.reset(new std::atomic<int32_t>[views]);
            g_remaining_size = views;
        }
        job.remaining = g_remaining.get();
        for (int32_t pv = 0; pv < count * 3; pv++)
            job.remaining[pv].store(threads, std::memory_order_relaxed);
        dexel_team_run(threads, worker, &job);
    }
    for (int32_t w = 0; w < threads; w++)
        for (int32_t pv = 0; pv < count * 3; pv++) {
            g_cut_lines_tested += g_out[w].sums[pv].tested;
            g_cut_lines_changed += g_out[w].sums[pv].changed;
        }
}
