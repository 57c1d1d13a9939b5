// A fresh folder per test that is also the current folder, a settings file written into
// it, and the settings state the command line may set put back to "nothing given".
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "defs/cmdline_state.h"
#include "defs/settings.h"
#include "defs/shell_state.h"

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> n{0};
        saved_cwd_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("velmor_settings_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        g_work_pitch = 0.0;
        g_move_pitch = 0.0;
        g_ttl_path[0] = g_ctl_path[0] = g_mtl_path[0] = '\0';
        g_ctc_path[0] = '\0';
        g_basic_model_path[0] = '\0';
        g_auto_load_work = g_batch_quiet = g_work_def_kind = g_auto_diff = 0;
        g_cmd_start_given = g_cmd_window_given = 0;
        std::strcpy(g_cmd_ini_name, "velmor.ini");
    }
    void TearDown() override
    {
        fs::current_path(saved_cwd_);
        fs::remove_all(dir_);
        std::strcpy(g_cmd_ini_name, "velmor.ini");
        g_batch_quiet = 0;
    }
    std::string at(const std::string& rel) const { return dir_.string() + "/" + rel; }
    void put(const std::string& rel, const std::string& bytes) const
    {
        fs::path p = dir_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string get(const std::string& rel) const
    {
        std::ifstream in(dir_ / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Writes velmor.ini into the folder and reads it.
    void read_ini(const std::string& text)
    {
        put("velmor.ini", text);
        g_work_pitch = 0.0;
        g_move_pitch = 0.0;
        ini_read_settings();
    }
    fs::path dir_;
    fs::path saved_cwd_;
};
