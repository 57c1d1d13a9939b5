/*
 * Runs the batch program with --version and expects exit status 0 and output whose first line
 * starts with velmor-batch.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

TEST(BatchExe, ReportsVersion)
{
    std::string cmd = std::string(VELMOR_BATCH_EXE) + " --version";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[128] = {};
    ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(std::string(buf).rfind("velmor-batch", 0), 0u);
}
