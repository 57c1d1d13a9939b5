// Starting programs with an argument vector: splitting, exit statuses, no shell.
#include "plat/proc.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

TEST(Proc, SplitsArgumentsWithQuotes)
{
    struct Case {
        const char* text;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"prog a  b", {"prog", "a", "b"}},
        {"\"my prog\" \"a b\" c", {"my prog", "a b", "c"}},
        {"\"a b\"c d", {"a bc", "d"}},
        {"x \"unclosed arg", {"x", "unclosed arg"}},
        {"  \t ", {}},
        {"echo $(rm -rf /);ls", {"echo", "$(rm", "-rf", "/);ls"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proc_split_args(c.text), c.args) << c.text;
}

TEST(Proc, WaitsAndReturnsTheExitStatus)
{
    EXPECT_EQ(proc_run_wait({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(proc_run_wait({"true"}), 0);
    EXPECT_EQ(proc_run_wait({"no-such-program-velmor"}), -1);
    EXPECT_EQ(proc_run_wait({}), -1);
}

TEST(Proc, ShellCharactersStayInsideTheirArgument)
{
    char dir[] = "/tmp/velmor-proc-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string name = std::string(dir) + "/a b;touch pwned";
    EXPECT_EQ(proc_run_wait(proc_split_args(("touch \"" + name + "\"").c_str())), 0);
    EXPECT_EQ(access(name.c_str(), F_OK), 0);
    EXPECT_NE(access((std::string(dir) + "/pwned").c_str(), F_OK), 0);
    std::remove(name.c_str());
    rmdir(dir);
}

// A program asked for an answer gives its output and status; one that does not end in time is
// killed, keeping what it wrote, and its errors never reach the program's own.
TEST(Proc, AnAnswerIsAwaitedWithinItsLimit)
{
    std::string out;
    EXPECT_EQ(proc_run_output_within({"sh", "-c", "echo 1; echo oops >&2; exit 4"}, &out, 5000), 4);
    EXPECT_EQ(out, "1\n");
    EXPECT_EQ(proc_run_output_within({"sh", "-c", "echo late; exec sleep 30"}, &out, 200), -2);
    EXPECT_EQ(out, "late\n");
    EXPECT_EQ(proc_run_output_within({"no-such-program-velmor"}, &out, 200), -1);
    EXPECT_EQ(out, "");
}

// The program lets writes beyond the file-size limit fail instead of ending it; a program it
// starts keeps the usual signal.
TEST(Proc, StartedProgramsGetTheFileSizeSignalBack)
{
    struct sigaction saved;
    ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &saved), 0);
    proc_writes_fail_at_file_size_limit();
    std::string out;
    const int status = proc_run_output({"sh", "-c", "grep SigIgn /proc/self/status"}, &out);
    struct sigaction now;
    sigaction(SIGXFSZ, nullptr, &now);
    sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ASSERT_EQ(status, 0);
    const unsigned long long ignored = std::stoull(out.substr(out.find(':') + 1), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << out;
}
