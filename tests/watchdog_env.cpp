// A test that hangs fails with the stacks of every thread instead of holding the whole suite:
// a watchdog thread gives each test VELMOR_TEST_WATCHDOG seconds (300 unless set), then has gdb
// print where each thread stands and aborts the program.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Never freed: the watching thread outlives the listeners gtest deletes at exit.
struct Watch {
    std::chrono::seconds limit;
    std::mutex lock;
    std::string name;
    std::chrono::steady_clock::time_point deadline;
    bool running = false;
};
Watch* const s_watch = new Watch;

[[noreturn]] void watch()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::string name;
        {
            std::lock_guard<std::mutex> guard(s_watch->lock);
            if (!s_watch->running || std::chrono::steady_clock::now() < s_watch->deadline)
                continue;
            name = s_watch->name;
        }
        std::fprintf(stderr, "\n%s still runs after %lld s: the stacks of its threads\n",
                     name.c_str(), static_cast<long long>(s_watch->limit.count()));
        std::fflush(stderr);
        const std::string gdb = "gdb -p " + std::to_string(getpid()) +
                                " -batch -nx -ex 'thread apply all bt' 1>&2 </dev/null";
        if (std::system(gdb.c_str()) != 0)
            std::fprintf(stderr, "(gdb could not show them)\n");
        std::abort();
    }
}

class Watchdog : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::lock_guard<std::mutex> guard(s_watch->lock);
        s_watch->name = std::string(info.test_suite_name()) + "." + info.name();
        s_watch->deadline = std::chrono::steady_clock::now() + s_watch->limit;
        s_watch->running = true;
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> guard(s_watch->lock);
        s_watch->running = false;
    }
};

class WatchdogEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Once, also when gtest repeats the tests.
        static bool started = false;
        if (started)
            return;
        started = true;
        const char* limit = std::getenv("VELMOR_TEST_WATCHDOG");
        s_watch->limit = std::chrono::seconds(limit && std::atoi(limit) > 0 ? std::atoi(limit) : 300);
        // gdb, a child, may attach to its parent where the kernel allows only the reverse.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        std::thread(watch).detach();
        ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    }
};

const auto* s_env = ::testing::AddGlobalTestEnvironment(new WatchdogEnvironment);

}  // namespace
