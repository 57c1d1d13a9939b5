// The state every dialog test starts from: default settings, no work, no work offset, Japanese
// texts, and a copy of a work's lines to compare two works.
#pragma once

#include "defs/lang.h"
#include "machine/machine_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WorkModel;

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Reads copies of the demo machine's tool table, controller and machine definitions (the
    // dialogs may write the controller copy back).
    void load_demo_definitions();

    std::unique_ptr<ScratchDir> m_dir;
};

// The grid and every line of a work, to compare two works made by different roads.
struct WorkCopy {
    int32_t n[3] = {};
    double pitch = 0;
    double grid_min[3] = {};
    double origin[3] = {};
    std::vector<int32_t> counts;
    std::vector<double> depths;
};
WorkCopy copy_work(const WorkModel& w);
void expect_same_work(const WorkCopy& a, const WorkCopy& b);

// The settings file's text.
std::string ini_text();

// The current work, or null when none is defined.
WorkModel* current_work();
// Removes the current work.
void drop_work();
