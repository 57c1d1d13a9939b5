// The test plug-ins (tests/ext_plugin) in the window's tests: one set loaded for a test, the
// calls they log read back.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ext/plugin.h"
#include "plat/path.h"

class PluginCalls {
public:
    PluginCalls()
    {
        log_ = (std::filesystem::temp_directory_path() /
                ("velmor_gui_plugin_" + std::to_string(::getpid()) + ".log")).string();
        std::filesystem::remove(log_);
        ::setenv("VL_TEST_LOG", log_.c_str(), 1);
    }
    ~PluginCalls()
    {
        plugin_unload_all();
        g_plugin_dir[0] = 0;
        ::unsetenv("VL_TEST_LOG");
        std::filesystem::remove(log_);
    }
    // Loads the modules of one set; fails when they were not built.
    void load_set(const char* set)
    {
        const std::string dir = plat_program_dir() + "test_plugins/" + set + "/";
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir << " is missing";
        std::snprintf(g_plugin_dir, sizeof g_plugin_dir, "%s", dir.c_str());
        plugin_load_all();
    }
    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    void clear() const { std::filesystem::remove(log_); }

private:
    std::string log_;
};
