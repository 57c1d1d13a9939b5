// Starting programs with an argument vector: splitting, exit statuses, no shell.
#include "plat/proc.h"

#include <gtest/gtest.h>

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
