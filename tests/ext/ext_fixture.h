// Shared set-up of the plug-in and editor tests: a plug-in folder of test modules (built
// into <build>/test_plugins/<set>/ beside the test program), a scratch folder, and the call
// log the test modules append to.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ext/plugin.h"
#include "ext/plugin_state.h"
#include "nc/nc_reader.h"
#include "plat/path.h"

class ExtTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = std::filesystem::temp_directory_path() /
                   ("velmor_ext_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
        log_ = (scratch_ / "calls.log").string();
        ::setenv("VL_TEST_LOG", log_.c_str(), 1);
        ::unsetenv("VL_TEST_TOOL_KIND");
        g_reader_plugin = -1;
    }
    void TearDown() override {
        plugin_unload_all();
        g_plugin_dir[0] = 0;
        g_reader_plugin = -1;
        ::unsetenv("VL_TEST_LOG");
        // An editor's open runs beside the program and may still be writing its call.
        std::error_code ec;
        for (int i = 0; i < 100 && (std::filesystem::remove_all(scratch_, ec), ec); i++)
            ::usleep(10000);
    }
    // Loads the plug-ins of one set; fails when the test modules were not built.
    void load_set(const char* set) {
        std::string dir = plat_program_dir() + "test_plugins/" + set + "/";
        ASSERT_TRUE(std::filesystem::is_directory(dir))
            << dir << " is missing: the test plug-ins (tests/ext_plugin/plugins.cmake) were not built";
        std::snprintf(g_plugin_dir, sizeof g_plugin_dir, "%s", dir.c_str());
        plugin_load_all();
    }
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    bool called(const std::string& line) const {
        for (const std::string& l : calls())
            if (l == line)
                return true;
        return false;
    }
    std::filesystem::path scratch_;
    std::string log_;
};
