// The OS version table and names.
#include "shell/sys_env.h"

#include <gtest/gtest.h>

// Checks how version numbers become a base code and then a display name, first with fixed inputs
// and then on the running system. The second test therefore depends on the machine it runs on.
TEST(SysEnv, VersionCodesAndNames)
{
    struct Case {
        int major, minor, build, server;
        int base;
        const char* name;
    };
    // For 10.0 a server's code is one above the client's, 76 against 75. An unlisted build such as
    // 19999 falls back to "Build" and its number; 5.1 gives code 0 and no name.
    const Case cases[] = {
        {10, 0, 19045, 0, 75, "10 Ver 22H2"},   {10, 0, 22631, 0, 75, "11 Ver 23H2"},
        {10, 0, 20348, 1, 76, "Server 2022 21H2"}, {10, 0, 17763, 1, 76, "Server 2019"},
        {10, 0, 14393, 0, 70, "10 Ver 1607"},   {10, 0, 14393, 1, 71, "Server 2016"},
        {10, 0, 19999, 0, 75, "10 Build19999"}, {10, 0, 30000, 1, 76, "Server Build30000"},
        {6, 1, 0, 0, 50, "7"},                  {6, 3, 0, 1, 66, "Server 2012(R2)"},
        {6, 0, 0, 0, 40, "Vista"},              {5, 1, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        int base = sys_os_base_code(c.major, c.minor, c.build, c.server);
        EXPECT_EQ(base, c.base) << c.name;
        char name[68];
        sys_os_name_for(base, c.build, name, sizeof name);
        EXPECT_STREQ(name, c.name);
    }
}

TEST(SysEnv, ThisSystemTakesTheModernBranch)
{
    int code = 0, build = 0;
    sys_build_os_name(&code, &build, g_os_name, g_os_sp_text);
    EXPECT_EQ(code, 275);
    EXPECT_GE(build, 19041);
    EXPECT_GT(std::string(g_os_name).size(), 0u);
    double v[6];
    // Only the first two values are checked: the first must be positive and the second no larger.
    sys_memory_status(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    EXPECT_GT(v[0], 0.0);
    EXPECT_LE(v[1], v[0]);
}
