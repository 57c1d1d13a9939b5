// The size of the cutting team: "MULTI THREAD", but never more threads than the processors the
// process may run on, so that a small or shared machine does not run more threads than cores.
#include "defs/settings.h"
#include "plat/cpu.h"
#include "work/dexel_cut_pool.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Lets the team grow back to the setting at once, whatever an earlier job shrank it to.
void grow_back()
{
    const int32_t saved = g_team_probe_ms;
    g_team_probe_ms = 0;
    for (int i = 0; i < DEXEL_TEAM_MAX; i++)
        dexel_cut_team();
    g_team_probe_ms = saved;
}

TEST(CutTeam, SizeIsTheSettingCappedByTheProcessors)
{
    struct {
        int32_t setting, cpus, want;
    } cases[] = {
        {8, 2, 2},   {8, 8, 8},     {1, 8, 1},   {3, 8, 3},   {8, 1, 1},
        {0, 4, 1},   {-5, 4, 1},    {4, 0, 1},   {200, 100, DEXEL_TEAM_MAX},
        {DEXEL_TEAM_MAX + 1, DEXEL_TEAM_MAX + 1, DEXEL_TEAM_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dexel_team_size(c.setting, c.cpus), c.want) << c.setting << " on " << c.cpus;
}

TEST(CutTeam, PoolTakesTheProcessorsCountedOn)
{
    const int32_t saved = g_settings.thread_count;
    g_settings.thread_count = 8;
    g_team_cpus = 2;
    EXPECT_EQ(dexel_pool_cores(), 2);
    g_settings.thread_count = 1;
    EXPECT_EQ(dexel_pool_cores(), 1);
    g_settings.thread_count = DEXEL_TEAM_MAX;
    g_team_cpus = 0;
    grow_back();
    EXPECT_EQ(dexel_pool_cores(), std::min<int32_t>(plat_cpu_usable(), DEXEL_TEAM_MAX));
    EXPECT_EQ(dexel_cut_team(), dexel_pool_cores());
    g_settings.thread_count = saved;
}

TEST(CutTeam, TooLargeWhenWaitingOutweighsTheWork)
{
    struct {
        int64_t busy_ns, tail_ns;
        bool want;
    } cases[] = {
        {96000000, 600000, false},    // the last rows end a little after the rows ran out
        {96000000, 47000000, false},  // long, but less than half the work
        {6400000, 60000000, true},    // threads lost their cores for scheduler slices
        {1000000, 1900000, false},    // more than the work, yet as an idle machine wakes threads
        {0, 2100000, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dexel_team_too_large(c.busy_ns, c.tail_ns), c.want) << c.busy_ns << " " << c.tail_ns;
}

TEST(CutTeam, JobsThatWaitShrinkTheCutTeamUntilTheProbe)
{
    if (plat_cpu_usable() < 3)
        GTEST_SKIP() << "needs 3 processors";
    const int32_t saved = g_settings.thread_count, saved_probe = g_team_probe_ms;
    g_settings.thread_count = 3;
    g_team_cpus = 0;
    grow_back();
    g_team_probe_ms = 3600 * 1000;
    auto jobs = [](int32_t n, int32_t count, int64_t busy, int64_t tail) {
        for (int32_t i = 0; i < count; i++)
            dexel_team_job_done(n, busy, tail);
    };
    jobs(3, 100, 3000000, 20000);     // an idle machine
    EXPECT_EQ(dexel_cut_team(), 3);
    jobs(3, 1, 100000, 9000000);      // one job held up among many
    jobs(3, 100, 3000000, 20000);
    EXPECT_EQ(dexel_cut_team(), 3);
    jobs(3, 100, 100000, 9000000);    // a busy machine
    EXPECT_EQ(dexel_cut_team(), 2);
    EXPECT_EQ(dexel_pool_cores(), 3); // whole-work loops keep the processors' count
    jobs(2, 100, 100000, 9000000);
    EXPECT_EQ(dexel_cut_team(), 1);
    jobs(1, 100, 100000, 9000000);    // one thread never waits for another
    EXPECT_EQ(dexel_cut_team(), 1);
    g_team_cpus = 3;                  // a size fixed by a test is not shrunk
    jobs(3, 100, 100000, 9000000);
    EXPECT_EQ(dexel_cut_team(), 3);
    g_team_cpus = 0;
    g_team_probe_ms = 0;              // every call probes one thread higher, up to the setting
    EXPECT_EQ(dexel_cut_team(), 2);
    EXPECT_EQ(dexel_cut_team(), 3);
    EXPECT_EQ(dexel_cut_team(), 3);
    g_team_probe_ms = saved_probe;
    g_settings.thread_count = saved;
    grow_back();
}

TEST(CutTeam, UsableProcessorsFollowTheAffinityMask)
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; c++)
        if (CPU_ISSET(c, &mine))
            cpus.push_back(c);
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(plat_cpu_usable(), (int32_t)cpus.size());
    // A thread limited to one or two of them (as `taskset` or a container limits a process).
    for (size_t take : {size_t(1), size_t(2)}) {
        if (take > cpus.size())
            continue;
        int32_t seen = 0;
        std::thread t([&] {
            cpu_set_t few;
            CPU_ZERO(&few);
            for (size_t i = 0; i < take; i++)
                CPU_SET(cpus[i], &few);
            if (sched_setaffinity(0, sizeof few, &few) == 0)
                seen = plat_cpu_usable();
        });
        t.join();
        EXPECT_EQ(seen, (int32_t)take);
    }
}

// Threads that have gone to sleep between jobs all wake for the next one, not only the first:
// each job here needs every thread of the team at once. (A thread that never came would hold
// the job until the guard gives up, and the count would show it.)
TEST(CutTeam, EveryThreadAsleepJoinsTheNextJob)
{
    constexpr int32_t N = 4;
    struct Meeting {
        std::atomic<int32_t> arrived{0};
    };
    auto meet = [](void* ctx, int32_t, int32_t n) {
        Meeting& m = *(Meeting*)ctx;
        m.arrived.fetch_add(1);
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m.arrived.load() < n && std::chrono::steady_clock::now() < guard)
            std::this_thread::yield();
    };
    for (int round = 0; round < 3; round++) {
        // Far longer than the threads spin before they sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Meeting m;
        dexel_team_run(N, meet, &m);
        EXPECT_EQ(m.arrived.load(), N) << "round " << round;
    }
}

// The caller of a job whose last share takes long sleeps until it is done, and so do the threads
// with nothing left to take: the job costs the processor time of its work, not of its waiting.
TEST(CutTeam, ThreadsWaitingForTheLastShareSleep)
{
    struct Shares {
        std::atomic<bool> long_share_taken{false};
    };
    // Worker 1 takes the long share; the caller's share ends as soon as it has been taken.
    auto share = [](void* ctx, int32_t w, int32_t) {
        Shares& s = *(Shares*)ctx;
        if (w == 1) {
            s.long_share_taken.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } else if (w == 0) {
            const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!s.long_share_taken.load() && std::chrono::steady_clock::now() < guard)
                std::this_thread::yield();
        }
    };
    auto cpu_seconds = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    // The team's threads start with the first job: their start is not what is measured here.
    dexel_team_run(3, [](void*, int32_t, int32_t) {}, nullptr);
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    Shares s;
    dexel_team_run(3, share, &s);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpu_seconds() - cpu0;
    EXPECT_TRUE(s.long_share_taken.load());
    EXPECT_GE(wall, 0.2);
    EXPECT_LT(cpu, wall / 4);
}

} // namespace
