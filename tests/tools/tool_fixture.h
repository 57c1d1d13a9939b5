// Shared set-up of the tool tests: a fresh table of 200 tools, the fixture folder as
// current folder (the fixture table names its STL and DXF files relative to it).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "defs/ttl.h"
#include "../support/temp_dir.h"

inline std::string tool_data(const char* name) {
    return std::string(VELMOR_TEST_DATA) + "/tools/" + name;
}

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(tool_data(""));
        g_max_tool = 200;
        ASSERT_TRUE(tool_table_alloc());
        g_tool_table_read = 0;
        g_work_pitch = 1.0;
        g_cur_tool_no = 0;
    }
    void TearDown() override {
        tool_table_free();
        tool_profile_free();
        g_tool_table_read = 0;
        std::filesystem::current_path(saved_dir_);
    }
    // Reads a table file from the fixture folder.
    void read_table(const char* name) {
        std::string p = tool_data(name);
        std::snprintf(g_ttl_path, sizeof g_ttl_path, "%s", p.c_str());
        ttl_read();
    }
    // Writes text as a table file in a scratch folder and reads it.
    void read_text(const std::string& text) {
        static const TempDir dir("velmor_tools");
        auto path = dir.path() / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ttl");
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        std::snprintf(g_ttl_path, sizeof g_ttl_path, "%s", path.c_str());
        ttl_read();
    }
    std::filesystem::path saved_dir_;
};
