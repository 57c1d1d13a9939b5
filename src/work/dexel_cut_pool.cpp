#include "work/dexel_cut_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Pool {
    std::mutex submit;              // one run at a time
    std::mutex m;
    std::condition_variable wake;
    std::condition_variable idle;
    std::vector<std::thread> threads;
    uint64_t generation = 0;
    bool stop = false;
    // The run in progress.
    void (*task)(void*, int32_t) = nullptr;
    void* ctx = nullptr;
    int32_t tasks = 0;
    int32_t wanted = 0;             // workers taking part in this run
    int32_t joined = 0;
    int32_t busy = 0;
    std::atomic<int32_t> next{0};

    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(m);
            stop = true;
        }
        wake.notify_all();
        for (std::thread& t : threads)
            t.join();
    }

    void drain()
    {
        for (;;) {
            const int32_t t = next.fetch_add(1);
            if (t >= tasks)
                return;
            task(ctx, t);
        }
    }

    void worker()
    {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            wake.wait(lock, [&] { return stop || (generation != seen && joined < wanted); });
            if (stop)
                return;
            seen = generation;
            joined++;
            busy++;
            lock.unlock();
            drain();
            lock.lock();
            if (--busy == 0)
                idle.notify_all();
        }
    }
};

Pool& pool()
{
    static Pool p;
    return p;
}

} // namespace

int32_t dexel_pool_cores()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : (int32_t)n;
}

void dexel_pool_run(int32_t tasks, int32_t threads, void (*task)(void*, int32_t), void* ctx)
{
    if (tasks <= 0)
        return;
    if (threads <= 1 || tasks == 1) {
        for (int32_t t = 0; t < tasks; t++)
            task(ctx, t);
        return;
    }
    Pool& p = pool();
    std::lock_guard<std::mutex> run(p.submit);
    {
        std::lock_guard<std::mutex> lock(p.m);
        const int32_t helpers = std::min(threads, tasks) - 1;
        while ((int32_t)p.threads.size() < helpers)
            p.threads.emplace_back([&p] { p.worker(); });
        p.task = task;
        p.ctx = ctx;
        p.tasks = tasks;
        p.wanted = helpers;
        p.joined = 0;
        p.next.store(0);
        p.generation++;
    }
    p.wake.notify_all();
    p.drain();
    std::unique_lock<std::mutex> lock(p.m);
    // Every task has been taken; wait for the workers still running one. A worker that had
    // not yet woken finds nothing left, so stop inviting more.
    p.wanted = p.joined;
    p.idle.wait(lock, [&] { return p.busy == 0; });
}
