// Helpers of the controller and machine tests: a scratch folder per test, small files
// written into it, and reading the definitions from given texts or fixture files.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "defs/ctl.h"
#include "defs/mtl.h"
#include "defs/settings.h"

namespace fs = std::filesystem;

inline std::string machine_data(const std::string& name) {
    return std::string(VELMOR_TEST_DATA) + "/machine/" + name;
}

// A fresh folder under the system temp folder, removed at the end of the test.
class ScratchDir {
public:
    ScratchDir() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                (std::string("velmor_machine_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
        return file(name);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs the current test in another folder and goes back afterwards.
class ScopedCwd {
public:
    explicit ScopedCwd(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCwd() { fs::current_path(old_); }

private:
    fs::path old_;
};

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void set_path(char* dst, const std::string& path) {
    std::snprintf(dst, SETTINGS_PATH_SIZE, "%s", path.c_str());
}

// Reads a controller definition given as text.
inline void read_ctl_text(const ScratchDir& dir, const std::string& text) {
    set_path(g_ctl_path, dir.write("test.ctl", text));
    ctl_read();
}

inline void read_mtl_text(const ScratchDir& dir, const std::string& text, int full = 1) {
    set_path(g_mtl_path, dir.write("test.mtl", text));
    mtl_read(full);
}
