// A fresh folder per test, removed afterwards; the current folder is restored too.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> n{0};
        saved_cwd_ = fs::current_path();
        dir_ = fs::temp_directory_path() /
               ("velmor_plat_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        fs::current_path(saved_cwd_);
        fs::remove_all(dir_);
    }
    // Absolute name of a path inside the folder, as the program would spell it.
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
    fs::path dir_;
    fs::path saved_cwd_;
};
