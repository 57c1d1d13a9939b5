// A test that hangs fails with the stacks of every thread instead of holding the whole suite:
// a watchdog thread gives each test VELMOR_TEST_WATCHDOG seconds (300 unless set), then has gdb
// print where each thread stands and aborts the program.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

class Watchdog : public ::testing::EmptyTestEventListener {
public:
    Watchdog()
    {
        const char* limit = std::getenv("VELMOR_TEST_WATCHDOG");
        limit_ = std::chrono::seconds(limit && std::atoi(limit) > 0 ? std::atoi(limit) : 300);
        // gdb, a child, may attach to its parent where the kernel allows only the reverse.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        std::thread([this] { watch(); }).detach();
    }

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        name_ = std::string(info.test_suite_name()) + "." + info.name();
        deadline_ = std::chrono::steady_clock::now() + limit_;
        running_ = true;
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        running_ = false;
    }

private:
    void watch()
    {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            std::string name;
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (!running_ || std::chrono::steady_clock::now() < deadline_)
                    continue;
                name = name_;
            }
            std::fprintf(stderr, "\n%s still runs after %lld s: the stacks of its threads\n",
                         name.c_str(), static_cast<long long>(limit_.count()));
            std::fflush(stderr);
            const std::string gdb = "gdb -p " + std::to_string(getpid()) +
                                    " -batch -nx -ex 'thread apply all bt' 1>&2 </dev/null";
            if (std::system(gdb.c_str()) != 0)
                std::fprintf(stderr, "(gdb could not show them)\n");
            std::abort();
        }
    }

    std::chrono::seconds limit_;
    std::mutex lock_;
    std::string name_;
    std::chrono::steady_clock::time_point deadline_;
    bool running_ = false;
};

class WatchdogEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    }
};

const auto* s_env = ::testing::AddGlobalTestEnvironment(new WatchdogEnvironment);

}  // namespace
