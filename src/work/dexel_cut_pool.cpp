#include "work/dexel_cut_pool.h"

#include "defs/settings.h"
#include "plat/cpu.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How long an idle thread spins before it sleeps: longer than the simulation thread needs
// between two poses, short enough not to hold a core once a run has ended.
constexpr std::chrono::microseconds SPIN_TIME{300};

// Spins until pred() holds or the spin time has passed; true when pred() holds.
template <typename Pred>
bool spin_until(Pred pred)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        for (int i = 0; i < 64; i++) {
            if (pred())
                return true;
            plat_cpu_relax();
        }
        if (std::chrono::steady_clock::now() - start > SPIN_TIME)
            return pred();
    }
}

struct Team {
    std::mutex run_lock;                // one job at a time
    std::vector<std::thread> threads;   // thread i is worker i + 1
    // The job: published by the release increment of `epoch`, taken by every thread.
    void (*fn)(void*, int32_t, int32_t) = nullptr;
    void* ctx = nullptr;
    int32_t n = 0;
    std::atomic<uint64_t> epoch{0};
    std::atomic<int32_t> sleepers{0};
    std::atomic<int32_t> pending{0};    // threads that have not finished the job
    std::atomic<bool> stop{false};

    ~Team()
    {
        stop.store(true);
        epoch.fetch_add(1);
        epoch.notify_all();
        for (std::thread& t : threads)
            t.join();
    }

    void worker(int32_t w, uint64_t seen)
    {
        for (;;) {
            if (!spin_until([&] { return epoch.load(std::memory_order_acquire) != seen; })) {
                // A dispatcher that saw no sleeper has already moved the epoch on, so the wait
                // returns at once: both sides order these steps sequentially consistently.
                sleepers.fetch_add(1);
                epoch.wait(seen);
                sleepers.fetch_sub(1);
                continue;
            }
            seen = epoch.load(std::memory_order_acquire);
            if (stop.load())
                return;
            if (w < n)
                fn(ctx, w, n);
            pending.fetch_sub(1, std::memory_order_release);
        }
    }

    void run(int32_t count, void (*f)(void*, int32_t, int32_t), void* c)
    {
        std::lock_guard<std::mutex> lock(run_lock);
        while ((int32_t)threads.size() < count - 1) {
            const int32_t w = (int32_t)threads.size() + 1;
            const uint64_t now = epoch.load();
            threads.emplace_back([this, w, now] { worker(w, now); });
        }
        fn = f;
        ctx = c;
        n = count;
        pending.store((int32_t)threads.size(), std::memory_order_relaxed);
        epoch.fetch_add(1);
        if (sleepers.load() > 0)
            epoch.notify_all();
        f(c, 0, count);
        while (!spin_until([&] { return pending.load(std::memory_order_acquire) == 0; }))
            std::this_thread::yield();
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

int32_t dexel_pool_cores()
{
    return std::clamp<int32_t>(g_settings.thread_count, 1, DEXEL_TEAM_MAX);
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
