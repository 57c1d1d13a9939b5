// The size of the cutting team: "MULTI THREAD", but never more threads than the processors the
// process may run on, so that a small or shared machine does not run more threads than cores.
#include "defs/settings.h"
#include "plat/cpu.h"
#include "work/dexel_cut_pool.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>
#include <vector>

namespace {

// Lets the team grow back to the setting at once, whatever an earlier job shrank it to.
void grow_back()
{
    const int32_t saved = g_team_probe_ms;
    g_team_probe_ms = 0;
    for (int i = 0; i < DEXEL_TEAM_MAX; i++)
        dexel_pool_cores();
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
    g_settings.thread_count = saved;
}

TEST(CutTeam, JobStalledWhenItsEndWaitedLongerThanItsWork)
{
    struct {
        int64_t busy_ns, tail_ns;
        bool want;
    } cases[] = {
        {3000000, 20000, false},     // the last rows end a little after the queues ran dry
        {3000000, 2900000, false},   // long, but not longer than the work
        {200000, 4000000, true},     // a thread lost its core for a slice
        {100000, 300000, false},     // longer than the work, yet as an idle machine wakes
        {0, 600000, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dexel_team_job_stalled(c.busy_ns, c.tail_ns), c.want) << c.busy_ns << " " << c.tail_ns;
}

TEST(CutTeam, StalledJobsShrinkTheTeamUntilTheProbe)
{
    if (plat_cpu_usable() < 3)
        GTEST_SKIP() << "needs 3 processors";
    const int32_t saved = g_settings.thread_count, saved_probe = g_team_probe_ms;
    g_settings.thread_count = 3;
    g_team_cpus = 0;
    grow_back();
    g_team_probe_ms = 3600 * 1000;
    dexel_team_stalled(3);
    EXPECT_EQ(dexel_pool_cores(), 2);
    dexel_team_stalled(2);
    EXPECT_EQ(dexel_pool_cores(), 1);
    dexel_team_stalled(1);   // one thread never waits for another
    EXPECT_EQ(dexel_pool_cores(), 1);
    g_team_cpus = 3;         // a size fixed by a test is not shrunk
    dexel_team_stalled(3);
    EXPECT_EQ(dexel_pool_cores(), 3);
    g_team_cpus = 0;
    g_team_probe_ms = 0;     // every call probes one thread higher, up to the setting
    EXPECT_EQ(dexel_pool_cores(), 2);
    EXPECT_EQ(dexel_pool_cores(), 3);
    EXPECT_EQ(dexel_pool_cores(), 3);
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

} // namespace
