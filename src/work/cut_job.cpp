#include "work/cut_job.h"

#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "work/cut_check.h"
#include "work/cut_deep.h"
#include "work/cut_fast.h"
#include "work/cut_state.h"
#include "work/cut_touch.h"
#include "work/dexel_cut.h"
#include "work/dexel_cut_pool.h"
#include "work/row_extents.h"
#include "work/sweep.h"
#include "plat/cpu.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

int32_t g_cut_plain = 0;

namespace {

// Fewer lines than this in a pose's boxes are cut on the calling thread: waking the team costs
// about as much as cutting them.
constexpr int64_t PARALLEL_MIN_LINES = 1024;

// Where the volume addends of one row of one view of one pose went: a stretch of a worker's
// log of that view.
struct Segment {
    int32_t worker;
    uint32_t begin, end;
};

// What one worker leaves; on cache lines of its own, as every cut line writes to it.
struct alignas(64) WorkerOut {
    std::vector<double> logs[3];    // volume addends per view, in cutting order per row
    std::vector<CutSums> sums;      // per pose and view: ends, lines tested and changed
    std::vector<uint8_t> marks;     // changed display blocks, cleared when merged
    CutTouch touch;                 // where its rows' removed pieces lie, when kept
};

struct Job {
    PoseCut* poses;
    int32_t count;
    int32_t workers;
    bool fast;
    RowBound* bounds;               // per pose and view (index pose * 3 + view)
    FastView* plans;
    const SweptTool* swept[3];      // the one pose of a plain cut: its swept parts per view
    const RowExtent* extents[3];    // per view, for the plans
    int32_t row_lo[3], rows[3];     // rows of each view that some pose's box holds
    int32_t order[3];               // the views in the order their rows are taken
    Segment* segments;              // per view, row and pose
    int64_t segment_base[3];
    // When the first and the last of the workers that cut rows found no row left.
    alignas(64) std::atomic<int64_t> first_idle{INT64_MAX};
    std::atomic<int64_t> last_idle{0};
    alignas(64) std::atomic<int32_t> next_plan{0};
    std::atomic<int32_t> plans_done[3];     // per view
    alignas(64) std::atomic<int32_t> next_fold{0};
    alignas(64) std::atomic<int32_t> rows_done[3];
};

// Worker w owns row j of view v when (j + v) mod workers is w, and cuts its own rows first:
// a row then stays in the cache of the thread that cut it last time. A worker done with its
// own rows takes rows another owns and has not taken yet, so a worker that comes late or is
// held up by other work on the machine holds up nobody.
struct alignas(64) RowQueue {
    std::atomic<int32_t> taken;     // rows handed out
    int32_t count[3];               // rows of each view, the first of them, in order
    int32_t first[3];
    int32_t total;
};
RowQueue g_queues[DEXEL_TEAM_MAX];

void make_queues(const Job& job)
{
    const int32_t n = job.workers;
    for (int32_t w = 0; w < n; w++) {
        RowQueue& q = g_queues[w];
        q.taken.store(0, std::memory_order_relaxed);
        q.total = 0;
        for (int32_t v = 0; v < 3; v++) {
            const int32_t lo = job.row_lo[v];
            const int32_t first = lo + ((w - (lo + v) % n) + n) % n;
            const int32_t end = lo + job.rows[v];
            q.first[v] = first;
            q.count[v] = first < end ? (end - first + n - 1) / n : 0;
            q.total += q.count[v];
        }
    }
}

// Row task `t` of worker o's queue: its view and row.
void queue_row(const Job& job, int32_t o, int32_t t, int32_t* v, int32_t* j)
{
    const RowQueue& q = g_queues[o];
    int32_t k = 0;
    while (t >= q.count[job.order[k]]) {
        t -= q.count[job.order[k]];
        k++;
    }
    *v = job.order[k];
    *j = q.first[*v] + t * job.workers;
}

int64_t clock_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Cuts are serialised: the records of a job are reused from job to job.
std::mutex g_job_lock;
std::vector<WorkerOut> g_out;
std::vector<RowBound> g_bounds;
std::vector<FastView> g_plans;
std::vector<SweptTool> g_swept_plans;
std::vector<Segment> g_segments;
SweptTool g_plain_swept[3];
// The smaller tools of a pose cut alone that must tell a deep removal.
DeepTool g_deep_plans[3];

bool box_empty(const DexelView* v)
{
    return v->box_a_lo > v->box_a_hi || v->box_b_lo > v->box_b_hi;
}

int64_t box_lines(const DexelView* v)
{
    return box_empty(v) ? 0
                        : (int64_t)(v->box_a_hi - v->box_a_lo + 1) * (v->box_b_hi - v->box_b_lo + 1);
}

bool row_in_box(const DexelView* v, int32_t j)
{
    return !box_empty(v) && j >= v->box_b_lo && j <= v->box_b_hi;
}

void cut_row(Job& job, int32_t pv, int32_t j, CutSums* sums, CutMarks* marks)
{
    PoseCut& pose = job.poses[pv / 3];
    DexelView* v = &pose.views[pv % 3];
    if (job.fast)
        dexel_fast_row(job.plans[pv], pose, v, job.bounds[pv], j, sums, marks);
    else
        dexel_cut_row(v, job.bounds[pv], j, sums, job.swept[pv % 3]);
}

// Row j of view v for every pose in order: its lines see the poses' cuts as one thread cutting
// the poses one after the other gives them.
void row_task(Job& job, int32_t w, int32_t v, int32_t j, CutMarks* marks)
{
    WorkerOut& o = g_out[w];
    std::vector<double>& log = o.logs[v];
    Segment* seg = job.segments + job.segment_base[v] + (int64_t)(j - job.row_lo[v]) * job.count;
    for (int32_t p = 0; p < job.count; p++) {
        const int32_t pv = p * 3 + v;
        if (!row_in_box(&job.poses[p].views[v], j))
            continue;
        const uint32_t begin = (uint32_t)log.size();
        CutSums& sums = o.sums[pv];
        cut_row(job, pv, j, &sums, marks);
        seg[p] = {w, begin, (uint32_t)log.size()};
    }
}

// Waits until `done` reaches `target`; the count that reaches it notifies (count_done).
void wait_done(const std::atomic<int32_t>& done, int32_t target)
{
    plat_wait_until(done, [target](int32_t d) { return d >= target; });
}

void count_done(std::atomic<int32_t>& done, int32_t target)
{
    if (done.fetch_add(1, std::memory_order_release) + 1 == target)
        done.notify_all();
}

// The volume of view v of pose p: the rows' addends in row order, as one thread adds them.
void fold(Job& job, int32_t p, int32_t v)
{
    DexelView* view = &job.poses[p].views[v];
    const int32_t pv = p * 3 + v;
    double volume = view->removed_volume;
    int64_t ends = 0;
    if (!box_empty(view)) {
        for (int32_t j = view->box_b_lo; j <= view->box_b_hi; j++) {
            const Segment& s =
                job.segments[job.segment_base[v] + (int64_t)(j - job.row_lo[v]) * job.count + p];
            const double* log = g_out[s.worker].logs[v].data();
            for (uint32_t i = s.begin; i < s.end; i++)
                volume += log[i];
        }
    }
    for (int32_t w = 0; w < job.workers; w++)
        ends += g_out[w].sums[pv].ends;
    view->removed_volume = volume;
    view->removed_ends += (int32_t)ends;
}

// A job's marks are padded to whole words of this many blocks.
constexpr int32_t MARK_WORD = 8;

int32_t marks_size(const WorkModel* work)
{
    return (work->block_count + MARK_WORD - 1) / MARK_WORD * MARK_WORD;
}

void merge_marks(WorkModel* work, WorkerOut& o, const CutMarks& marks)
{
    if (!marks.any)
        return;
    // A job touches a few blocks of hundreds: a word of marks at a time skips the rest.
    uint8_t* m = o.marks.data();
    for (int32_t w = 0; w < work->block_count; w += MARK_WORD) {
        uint64_t word;
        std::memcpy(&word, m + w, sizeof word);
        if (word == 0)
            continue;
        for (int32_t b = w; b < w + MARK_WORD; b++) {
            if (m[b]) {
                m[b] = 0;
                auto& flag = work->block_changed[b];
                if (!flag.load(std::memory_order_relaxed))
                    flag.store(1, std::memory_order_relaxed);
            }
        }
    }
}

// The row bound and the plan of view pv % 3 of pose pv / 3.
void make_plan(Job& job, int32_t pv)
{
    const PoseCut& pose = job.poses[pv / 3];
    job.bounds[pv] = dexel_row_bound(&pose.views[pv % 3], pose.radius, g_cut_plain != 0);
    if (job.fast) {
        dexel_fast_plan(pose, pv % 3, &job.plans[pv], &g_swept_plans[pv]);
        job.plans[pv].extents = job.extents[pv % 3];
    }
}

// Makes the plans of the poses, then takes the rows of its own queue, then
// rows of the others', then the folds of each pose's views, each once the rows of its view are
// all cut. The plans are made here because they are a good part of the work a job has before
// its rows can start: made by the caller alone, they would keep the others waiting.
void worker(void* ctx, int32_t w, int32_t)
{
    Job& job = *(Job*)ctx;
    WorkerOut& o = g_out[w];
    CutMarks marks{o.marks.data(), false};
    for (int32_t pv = job.next_plan.fetch_add(1); pv < job.count * 3; pv = job.next_plan.fetch_add(1)) {
        make_plan(job, pv);
        count_done(job.plans_done[pv % 3], job.count);
    }
    bool planned[3] = {false, false, false};
    bool cut = false;
    for (int32_t k = 0; k < job.workers; k++) {
        const int32_t owner = (w + k) % job.workers;
        RowQueue& q = g_queues[owner];
        for (int32_t t = q.taken.fetch_add(1); t < q.total; t = q.taken.fetch_add(1)) {
            int32_t v, j;
            queue_row(job, owner, t, &v, &j);
            if (!planned[v]) {
                wait_done(job.plans_done[v], job.count);
                planned[v] = true;
            }
            row_task(job, w, v, j, &marks);
            count_done(job.rows_done[v], job.rows[v]);
            cut = true;
        }
    }
    if (cut) {
        const int64_t now = clock_ns();
        int64_t first = job.first_idle.load(), last = job.last_idle.load();
        while (now < first && !job.first_idle.compare_exchange_weak(first, now)) {
        }
        while (now > last && !job.last_idle.compare_exchange_weak(last, now)) {
        }
    }
    for (int32_t t = job.next_fold.fetch_add(1); t < job.count * 3; t = job.next_fold.fetch_add(1)) {
        const int32_t v = job.order[t / job.count], p = t % job.count;
        wait_done(job.rows_done[v], job.rows[v]);
        fold(job, p, v);
    }
    merge_marks(job.poses[0].views[0].work, o, marks);
}

// Lines tested per row of each view in the last job cut by the team.
double g_row_cost[3] = {0.0, 0.0, 0.0};

// Rows are taken view by view, the view of the costliest rows first: a job ends when its last
// row is cut, and the rows cut last should be cheap ones, so the threads run out of work nearly
// together. The poses of a run's jobs follow each other closely, so the last job's rows tell.
void order_views(Job& job)
{
    for (int32_t v = 0; v < 3; v++)
        job.order[v] = v;
    std::stable_sort(job.order, job.order + 3,
                     [](int32_t a, int32_t b) { return g_row_cost[a] > g_row_cost[b]; });
}

// One thread: the sums go straight into the views.
void cut_alone(Job& job)
{
    WorkerOut& o = g_out[0];
    CutMarks marks{o.marks.data(), false};
    for (int32_t pv = 0; pv < job.count * 3; pv++) {
        DexelView* v = &job.poses[pv / 3].views[pv % 3];
        CutSums sums{&v->removed_volume, nullptr, 0, 0, 0, o.sums[pv].touch, o.sums[pv].deep_tool};
        if (!box_empty(v))
            for (int32_t j = v->box_b_lo; j <= v->box_b_hi; j++)
                cut_row(job, pv, j, &sums, &marks);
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
    pose->flute_shift = g_cut_flute_shift;
    pose->radius = g_cut_radius;
    pose->radius_sq = g_cut_radius_sq;
    for (int i = 0; i < 3; i++) {
        pose->p1[i] = g_cut_points[0][i];
        pose->axis[i] = g_cut_axis[i];
    }
    pose->axis_len = g_cut_axis_len;
    pose->axis_len_sq = g_cut_axis_len_sq;
    for (int i = 0; i < 2; i++) {
        pose->end_colours[i] = g_cut_end_colours[i];
        pose->end_ids[i] = g_cut_end_ids[i];
    }
    pose->motion_mode = g_motion_mode;
    pose->cycle_move = g_cycle_move_flag;
    pose->pen = g_cut_pen_code;
    pose->deep_check = g_cut_deep_check;
    pose->deep = false;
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
        g_swept_plans.resize(views);
    }
    Job job;
    job.poses = poses;
    job.count = count;
    job.fast = dexel_cut_batchable();
    job.bounds = g_bounds.data();
    job.plans = g_plans.data();
    for (int32_t v = 0; v < 3; v++) {
        const DexelView& view = poses[0].views[v];
        job.swept[v] = nullptr;
        // A recipe of more than convex parts cuts its poses across the move (work/sweep.h).
        if (!job.fast && (view.sweep == SWEEP_ACROSS || view.sweep == SWEEP_ARC) &&
            sweep_tool_exact()) {
            sweep_tool_plan(view, poses[0].radius, poses[0].radius_sq, &g_plain_swept[v]);
            job.swept[v] = &g_plain_swept[v];
        }
    }
    int64_t lines = 0;
    for (int32_t v = 0; v < 3; v++) {
        job.row_lo[v] = INT32_MAX;
        int32_t hi = -1;
        for (int32_t p = 0; p < count; p++) {
            const DexelView* view = &poses[p].views[v];
            if (box_empty(view))
                continue;
            job.row_lo[v] = std::min(job.row_lo[v], view->box_b_lo);
            hi = std::max(hi, view->box_b_hi);
        }
        job.rows[v] = hi >= job.row_lo[v] ? hi - job.row_lo[v] + 1 : 0;
    }
    for (int32_t pv = 0; pv < count * 3; pv++)
        lines += box_lines(&poses[pv / 3].views[pv % 3]);
    // The RADIUS measuring pass moves a section point line by line: one thread.
    if (g_cut_plain || lines < PARALLEL_MIN_LINES * count ||
        (g_cur_tool.type == TOOL_RADIUS && g_check_switches.cut_chip_mode == 1))
        threads = 1;
    threads = std::clamp<int32_t>(threads, 1, DEXEL_TEAM_MAX);
    job.workers = threads;
    if ((int32_t)g_out.size() < threads)
        g_out.resize(threads);
    // The poses of a job cut one work. The first search of a run for its rows' extents
    // takes the team itself: it is done here, before the team starts.
    for (int32_t v = 0; v < 3; v++)
        job.extents[v] = job.fast ? work_row_extents(&poses[0].views[v]) : nullptr;
    const int32_t planned = threads == 1 ? count * 3 : 0;
    for (int32_t pv = 0; pv < planned; pv++)
        make_plan(job, pv);
    job.next_plan.store(planned, std::memory_order_relaxed);
    for (std::atomic<int32_t>& done : job.plans_done)
        done.store(0, std::memory_order_relaxed);
    const WorkModel* work = poses[0].views[0].work;
    // A pose cut alone that must tell a deep removal: the smaller tool of each view.
    const bool deep = count == 1 && poses[0].deep_check;
    if (deep)
        for (int32_t v = 0; v < 3; v++)
            work_deep_plan(poses[0].views[v], poses[0].radius, &g_deep_plans[v]);
    // The cut of a step that keeps its points: each worker finds its own.
    const bool touch = work_touch_sink() != nullptr;
    for (int32_t w = 0; w < threads; w++) {
        WorkerOut& o = g_out[w];
        if ((int32_t)o.marks.size() < marks_size(work))
            o.marks.resize(marks_size(work));
        for (std::vector<double>& log : o.logs)
            log.clear();
        o.touch = CutTouch{};
        o.sums.assign(views, CutSums{nullptr, nullptr, 0, 0, 0, touch ? &o.touch : nullptr});
        if (deep)
            for (int32_t v = 0; v < 3; v++)
                o.sums[v].deep_tool = &g_deep_plans[v];
    }
    if (threads == 1) {
        cut_alone(job);
    } else {
        int64_t segments = 0;
        for (int32_t v = 0; v < 3; v++) {
            job.segment_base[v] = segments;
            segments += (int64_t)job.rows[v] * count;
            job.rows_done[v].store(0, std::memory_order_relaxed);
        }
        order_views(job);
        make_queues(job);
        if ((int64_t)g_segments.size() < segments)
            g_segments.resize(segments);
        job.segments = g_segments.data();
        for (int32_t w = 0; w < threads; w++)
            for (int32_t pv = 0; pv < count * 3; pv++)
                g_out[w].sums[pv].log = &g_out[w].logs[pv % 3];
        const int64_t start = clock_ns();
        dexel_team_run(threads, worker, &job);
        // The rows' share of the job: while every thread had rows to take, then while the last
        // rows were still being cut.
        const int64_t first = job.first_idle.load();
        if (first != INT64_MAX)
            dexel_team_job_done(threads, first - start, job.last_idle.load() - first);
    }
    if (touch)
        for (int32_t w = 0; w < threads; w++)
            work_touch_merge(g_out[w].touch);
    int64_t tested[3] = {0, 0, 0};
    for (int32_t w = 0; w < threads; w++)
        for (int32_t pv = 0; pv < count * 3; pv++) {
            tested[pv % 3] += g_out[w].sums[pv].tested;
            g_cut_lines_changed += g_out[w].sums[pv].changed;
            poses[pv / 3].deep = poses[pv / 3].deep || g_out[w].sums[pv].deep;
            work_check_take(g_out[w].sums[pv].check);
        }
    for (int32_t v = 0; v < 3; v++) {
        g_cut_lines_tested += tested[v];
        if (threads > 1)
            g_row_cost[v] = job.rows[v] > 0 ? (double)tested[v] / job.rows[v] : 0.0;
    }
}
