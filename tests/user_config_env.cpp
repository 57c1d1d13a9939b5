// Every test program has a user's configuration folder of its own ($XDG_CONFIG_HOME, empty at the
// start, removed at the end), never the real one: a settings file there would change what the
// tests read, and the window writes the settings it read from the program's folder back into it.
// The programs the tests start inherit it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class UserConfigEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string dir = (std::filesystem::temp_directory_path() / "velmor_config_XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        dir_ = dir;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

private:
    std::string dir_;
};

const auto* s_env = ::testing::AddGlobalTestEnvironment(new UserConfigEnvironment);

}  // namespace
