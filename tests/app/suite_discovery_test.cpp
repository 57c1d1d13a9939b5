// The test suite itself: every test program lists its tests when ctest starts it (PRE_TEST
// discovery), and on a loaded machine a program can take longer than cmake's 5 s default to do
// so, which failed the whole suite at once.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <sstream>
#include <string>

TEST(SuiteDiscovery, EveryTestProgramHasTimeToListItsTests)
{
    const std::string build = VELMOR_BUILD_DIR;
    DIR* d = opendir(build.c_str());
    ASSERT_NE(d, nullptr);
    int programs = 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        const std::string tail = "[1]_include.cmake";
        if (name.rfind("test_", 0) != 0 || name.size() <= tail.size() ||
            name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            continue;
        std::ifstream f(build + "/" + name);
        std::stringstream s;
        s << f.rdbuf();
        EXPECT_NE(s.str().find("TEST_DISCOVERY_TIMEOUT [==[120]==]"), std::string::npos) << name;
        ++programs;
    }
    closedir(d);
    EXPECT_GT(programs, 10);
}
