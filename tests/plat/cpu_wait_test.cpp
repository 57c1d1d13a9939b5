// Waiting for another thread's result: a short spin, then a sleep in the kernel, so that a
// waiter on a busy machine does not keep a core from the thread it waits for.
#include "plat/cpu.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

double thread_cpu_seconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(CpuWait, ReturnsAtOnceWhenTheValueIsThere)
{
    std::atomic<int32_t> done{5};
    plat_wait_until(done, [](int32_t d) { return d >= 5; });
    EXPECT_EQ(done.load(), 5);
}

// The counts before the last one change the value without a notification; the waiter sleeps
// through them and wakes at the last, having used next to no processor time meanwhile.
TEST(CpuWait, SleepsUntilTheNotifiedValue)
{
    std::atomic<int32_t> done{0};
    double cpu = -1.0, wall = 0.0;
    int32_t seen = 0;
    std::thread waiter([&] {
        const double cpu0 = thread_cpu_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        plat_wait_until(done, [](int32_t d) { return d >= 3; });
        seen = done.load();
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu = thread_cpu_seconds() - cpu0;
    });
    for (int i = 0; i < 3; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done.fetch_add(1) + 1 == 3)
            done.notify_all();
    }
    waiter.join();
    EXPECT_EQ(seen, 3);
    EXPECT_GE(wall, 0.1);
    EXPECT_LT(cpu, wall / 10);
}

} // namespace
