/*
 * Brings the program's globals to a known start before each dialog test and removes the work and
 * its offsets afterwards. SetUp depends on its order: the frame and its hook, then the default
 * settings, then the scratch folder that the settings path points into, and last the values the
 * tests rely on. The helpers copy a work into plain vectors, so that two works can be compared
 * after the first has been freed or replaced.
 */
#include "fixture.h"

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/reload.h"
#include "defs/settings.h"
#include "driver.h"
#include "ext/script_state.h"
#include "kin/kin_display.h"
#include "shell/cmd_handlers.h"
#include "work/work.h"
#include "work/work_enable.h"

#include <algorithm>
#include <cstring>

namespace {

void clear_offsets()
{
    for (double& v : g_work_offset)
        v = 0.0;
    std::memset(g_work_offsets, 0, sizeof g_work_offsets);
    // Row 1 becomes the active origin, the one the offset tests know as G54; row 0 is a separate
    // entry.
    g_work_offset_index = 1;
    g_work_place_rotated = 0;
}

}  // namespace

void DialogTest::SetUp()
{
    test_frame();
    // The defaults come before the assignments below, so that those have the last word.
    ini_set_defaults();
    m_dir = std::make_unique<ScratchDir>();
    // The dialogs write some keys of the settings file at once.
    set_path(g_ini_path, m_dir->file("velmor.ini"));
    g_work_pitch = 1.0;
    g_move_pitch = 1.0;
    g_settings.work_pitch_start = 1.0;
    g_english_ui = 0;
    g_work_ignore = 0;
    script_state_reset();
    clear_offsets();
    drop_work();
    // Messages and unplanned dialogs left by earlier code are thrown away, so that TearDown counts
    // only those of this test.
    take_messages();
    take_unexpected();
}

void DialogTest::TearDown()
{
    // Reading the count also resets it. A test that provokes an unplanned dialog on purpose has to
    // call take_unexpected itself before it ends.
    EXPECT_EQ(take_unexpected(), 0) << "a dialog was shown that the test did not expect";
    drop_work();
    clear_offsets();
    g_english_ui = 0;
}

void DialogTest::load_demo_definitions()
{
    const std::string data = std::string(VELMOR_TEST_DATA) + "/batch/";
    for (const char* name : {"tools.ttl", "mill.ctl", "mill.mtl"})
        fs::copy_file(data + name, m_dir->file(name), fs::copy_options::overwrite_existing);
    // The paths must point at the copies before the definitions are read, or the files named
    // earlier would be used and could be written back to.
    set_path(g_ttl_path, m_dir->file("tools.ttl"));
    set_path(g_ctl_path, m_dir->file("mill.ctl"));
    set_path(g_mtl_path, m_dir->file("mill.mtl"));
    cfg_read_definitions();
}

std::string ini_text()
{
    return read_text(g_ini_path);
}

WorkModel* current_work()
{
    WorkModel* w = &g_works[g_cur_work];
    // Both conditions are needed: the flag says a work is defined, and a positive count says that
    // the slot has a grid.
    return g_work_defined && w->nx > 0 ? w : nullptr;
}

void drop_work()
{
    WorkModel* w = &g_works[g_cur_work];
    // A positive count marks a slot that still has something to free. Setting it to zero
    // afterwards lets this be called again without freeing twice, as SetUp and TearDown both do.
    if (w->nx > 0)
        work_free(w);
    w->nx = 0;
    g_work_defined = 0;
    cmd_drop_basic_model(false);
}

WorkCopy copy_work(const WorkModel& w)
{
    WorkCopy c;
    c.n[0] = w.nx;
    c.n[1] = w.ny;
    c.n[2] = w.nz;
    c.pitch = w.pitch;
    std::copy(w.grid_min, w.grid_min + 3, c.grid_min);
    std::copy(w.origin, w.origin + 3, c.origin);
    struct Family {
        int32_t lines;
        const int32_t* counts;
        const double* depths;
    } const families[3] = {{w.z_line_count, w.z_counts, w.z_depths},
                           {w.x_line_count, w.x_counts, w.x_depths},
                           {w.y_line_count, w.y_counts, w.y_depths}};
    for (const Family& f : families)
        for (int32_t k = 0; k < f.lines; k++) {
            const int32_t n = f.counts[k];
            c.counts.push_back(n);
            // Lines of these tests hold at most the inline boundaries.
            for (int32_t i = 0; i < n && i < WORK_STRIDE; i++)
                c.depths.push_back(f.depths[size_t(k) * WORK_STRIDE + size_t(i)]);
        }
    return c;
}

void expect_same_work(const WorkCopy& a, const WorkCopy& b)
{
    // All comparisons are exact, without a tolerance: two ways of making a work must give the same
    // bits of geometry.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(a.n[i], b.n[i]) << "grid count " << i;
        EXPECT_EQ(a.grid_min[i], b.grid_min[i]) << "grid minimum " << i;
        EXPECT_EQ(a.origin[i], b.origin[i]) << "origin " << i;
    }
    EXPECT_EQ(a.pitch, b.pitch);
    EXPECT_EQ(a.counts, b.counts);
    EXPECT_EQ(a.depths, b.depths);
}
