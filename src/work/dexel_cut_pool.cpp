#include "work/dexel_cut_pool.h"

#include "defs/settings.h"
#include "plat/cpu.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How long an idle thread spins before it sleeps: longer than the simulation thread needs
// between two poses, short enough not to hold a core once a run has ended.
constexpr std::chrono::microseconds SPIN_TIME{100};


// The job in progress is published by `state`: (job number << 1), with the low bit set once the
// caller has closed it. A thread joins a job by counting itself in `active` and then finding
// the job still open; the caller closes the job when its own share is done and waits only for
// the threads that joined. So a thread that is not running when a job comes (the machine may
// be busy with other work) holds nothing up.
struct Team {
    std::mutex run_lock;                // one job at a time
    std::vector<std::thread> threads;   // thread i is worker i + 1
    void (*fn)(void*, int32_t, int32_t) = nullptr;
    void* ctx = nullptr;
    int32_t n = 0;
    std::atomic<uint64_t> state{1};
    std::atomic<int32_t> active{0};
    std::atomic<bool> stop{false};
    // Sleeping threads: they count themselves before they look at the state a last time, so a
    // caller that finds none has moved the state on before they look (both sides order these
    // steps sequentially consistently).
    std::mutex sleep_lock;
    std::condition_variable wake;
    std::atomic<int32_t> sleepers{0};

    ~Team()
    {
        stop.store(true);
        state.fetch_add(2);
        wake_sleepers(true);
        for (std::thread& t : threads)
            t.join();
    }

    // A job's caller wakes one sleeper and that one wakes the rest: every thread woken costs
    // the waker a system call and an interrupt, and the caller's own share of the job waits
    // behind them.
    void wake_sleepers(bool always)
    {
        if (!always && sleepers.load() == 0)
            return;
        { std::lock_guard<std::mutex> lock(sleep_lock); }
        if (always)
            wake.notify_all();
        else
            wake.notify_one();
    }

    // `seen` is the state when the thread was made: a thread that starts late still finds the
    // job it was made for, or the end of the team.
    void worker(int32_t w, uint64_t seen)
    {
        for (;;) {
            if (!plat_spin_until([&] { return state.load() != seen; }, SPIN_TIME)) {
                {
                    std::unique_lock<std::mutex> lock(sleep_lock);
                    sleepers.fetch_add(1);
                    wake.wait(lock, [&] { return state.load() != seen; });
                    sleepers.fetch_sub(1);
                }
                // The others asleep counted themselves before they last looked at the state,
                // which has moved on: they wake to find it moved.
                if (sleepers.load() > 0)
                    wake.notify_all();
                continue;
            }
            if (stop.load())
                return;
            seen = state.load();
            if (seen & 1)
                continue;
            active.fetch_add(1);
            if (state.load() == seen && w < n)
                fn(ctx, w, n);
            if (active.fetch_sub(1) == 1)
                active.notify_all();
        }
    }

    void run(int32_t count, void (*f)(void*, int32_t, int32_t), void* c)
    {
        std::lock_guard<std::mutex> lock(run_lock);
        while ((int32_t)threads.size() < count - 1) {
            const int32_t w = (int32_t)threads.size() + 1;
            const uint64_t now = state.load();
            threads.emplace_back([this, w, now] { worker(w, now); });
        }
        fn = f;
        ctx = c;
        n = count;
        const uint64_t open = state.load() + 1;
        state.store(open);
        wake_sleepers(false);
        f(c, 0, count);
        state.store(open + 1);
        plat_wait_until(active, [](int32_t a) { return a == 0; });
    }
};

Team& team()
{
    static Team t;
    return t;
}

struct Tasks {
    void (*task)(void*, int32_t);
    void* ctx;
    int32_t count;
    std::atomic<int32_t> next{0};
};

void drain(void* ctx, int32_t, int32_t)
{
    Tasks* t = (Tasks*)ctx;
    for (int32_t i = t->next.fetch_add(1); i < t->count; i = t->next.fetch_add(1))
        t->task(t->ctx, i);
}

} // namespace

int32_t g_team_cpus = 0;
int32_t g_team_probe_ms = 200;

int32_t dexel_team_size(int32_t setting, int32_t cpus)
{
    return std::clamp<int32_t>(std::min(setting, cpus), 1, DEXEL_TEAM_MAX);
}

namespace {

// The largest cutting team the machine has lately given, when that limit last changed, and the
// jobs of the team's present size so far (under `lock`).
struct Gauge {
    std::atomic<int32_t> given{DEXEL_TEAM_MAX};
    std::atomic<int64_t> changed_at{0};
    std::mutex lock;
    int32_t n = 0, jobs = 0;
    int64_t busy_ns = 0, tail_ns = 0;
};
Gauge g_gauge;

// Jobs weighed together before the team size changes: one thread losing its core now and
// then does not make a team too large.
constexpr int32_t GAUGE_JOBS = 32;

int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int32_t dexel_pool_cores()
{
    // Asked once: the cut asks at every pose, and the mask does not change during a run.
    static const int32_t machine = plat_cpu_usable();
    return dexel_team_size(g_settings.thread_count, g_team_cpus > 0 ? g_team_cpus : machine);
}

int32_t dexel_cut_team()
{
    const int32_t want = dexel_pool_cores();
    if (g_team_cpus > 0)
        return want;
    int32_t given = g_gauge.given.load(std::memory_order_relaxed);
    if (given < want) {
        const int64_t now = now_ns();
        int64_t at = g_gauge.changed_at.load(std::memory_order_relaxed);
        if (now - at >= (int64_t)g_team_probe_ms * 1000000 &&
            g_gauge.changed_at.compare_exchange_strong(at, now))
            given = g_gauge.given.fetch_add(1) + 1;
    }
    return std::clamp(given, 1, want);
}

bool dexel_team_too_large(int64_t busy_ns, int64_t tail_ns)
{
    // An idle machine hands a woken thread its core within some tens of microseconds; a thread
    // that lost its core waits for a scheduler slice, milliseconds.
    constexpr int64_t SLICE_NS = 2000000;
    return 2 * tail_ns > busy_ns && tail_ns > SLICE_NS;
}

void dexel_team_job_done(int32_t n, int64_t busy_ns, int64_t tail_ns)
{
    if (g_team_cpus > 0 || n <= 1)
        return;
    std::lock_guard<std::mutex> lock(g_gauge.lock);
    if (g_gauge.n != n) {
        g_gauge.n = n;
        g_gauge.jobs = 0;
        g_gauge.busy_ns = g_gauge.tail_ns = 0;
    }
    g_gauge.jobs++;
    g_gauge.busy_ns += busy_ns;
    g_gauge.tail_ns += tail_ns;
    if (g_gauge.jobs < GAUGE_JOBS)
        return;
    if (dexel_team_too_large(g_gauge.busy_ns, g_gauge.tail_ns)) {
        int32_t given = g_gauge.given.load();
        while (given > n - 1 && !g_gauge.given.compare_exchange_weak(given, n - 1)) {
        }
        g_gauge.changed_at.store(now_ns());
    }
    g_gauge.jobs = 0;
    g_gauge.busy_ns = g_gauge.tail_ns = 0;
}

void dexel_team_run(int32_t n, void (*fn)(void* ctx, int32_t w, int32_t n), void* ctx)
{
    n = std::clamp<int32_t>(n, 1, DEXEL_TEAM_MAX);
    if (n == 1) {
        fn(ctx, 0, 1);
        return;
    }
    team().run(n, fn, ctx);
}

void dexel_pool_run(int32_t tasks, int32_t threads, void (*task)(void* ctx, int32_t t), void* ctx)
{
    if (tasks <= 0)
        return;
    if (threads <= 1 || tasks == 1) {
        for (int32_t t = 0; t < tasks; t++)
            task(ctx, t);
        return;
    }
    Tasks t{task, ctx, tasks};
    dexel_team_run(std::min(threads, tasks), drain, &t);
}
