// Shared set-up of the structure interference tests: machine part models built from boxes and
// triangles in memory (facets, sorted records, boxes as the loader makes them), a box work made
// current, a tool outline of rings filled directly, and every global the checks read restored
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../kin/kin_fixture.h"
#include "defs/lang.h"
#include "defs/mach_model.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "defs/stl.h"
#include "kin/kin_chain.h"
#include "kin/kin_rotary.h"
#include "nc/nc_state.h"
#include "sim/alarm.h"
#include "work/alarm_flags.h"
#include "work/create.h"
#include "work/work.h"
#include "work/work_enable.h"

// Only the nine corner coordinates are filled, corner by corner as x, y, z; the other fields of
// the facet stay zero, so code that needs them has to derive them from the corners.
inline StlFacet interf_facet(const double a[3], const double b[3], const double c[3])
{
    StlFacet f{};
    for (int i = 0; i < 3; i++) {
        f.tri[i] = a[i];
        f.tri[3 + i] = b[i];
        f.tri[6 + i] = c[i];
    }
    return f;
}

// The twelve triangles of an axis-aligned box.
inline std::vector<StlFacet> interf_box(double x0, double y0, double z0, double x1, double y1,
                                        double z1)
{
    // The index counts in bits: 1 selects x1, 2 selects y1 and 4 selects z1, so corner 5 is (x1,
    // y0, z1).
    const double c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                            {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
    // Each row goes round one face, so cutting it along the diagonal from its first to its third
    // corner gives two triangles that cover it. With x0 < x1, y0 < y1 and z0 < z1 the corners run
    // counter-clockwise seen from outside. The row order also fixes the facet order: facets 0 and
    // 1 are the bottom, 2 and 3 the top, and the record scan test picks facets by these indices.
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<StlFacet> out;
    for (const auto& q : faces) {
        out.push_back(interf_facet(c[q[0]], c[q[1]], c[q[2]]));
        out.push_back(interf_facet(c[q[0]], c[q[2]], c[q[3]]));
    }
    return out;
}

// Fills a model as the machine loader does: a head keeps its eight box corners, a fixed part
// gets records sorted by falling maximum z.
inline void interf_set_model(MachineModel* m, const std::vector<StlFacet>& facets, bool head)
{
    // A model may be set again within a test, so its old buffers go first. It must be zeroed or
    // filled earlier by malloc, because free accepts null but no stray pointer.
    std::free(m->facets);
    std::free(m->records);
    *m = MachineModel{};
    m->count = (int)facets.size();
    m->facets = (StlFacet*)std::malloc(sizeof(StlFacet) * facets.size());
    std::memcpy(m->facets, facets.data(), sizeof(StlFacet) * facets.size());
    for (int i = 0; i < 3; i++) {
        // The box starts inside out, so the first corner replaces both limits; an empty facet list
        // would leave it that way.
        m->box_min[i] = 1e11;
        m->box_max[i] = -1e11;
    }
    for (const StlFacet& f : facets)
        for (int v = 0; v < 3; v++)
            for (int i = 0; i < 3; i++) {
                m->box_min[i] = std::fmin(m->box_min[i], f.tri[3 * v + i]);
                m->box_max[i] = std::fmax(m->box_max[i], f.tri[3 * v + i]);
            }
    // A head leaves here with null records and its facets in the order given.
    if (head) {
        util_box_corners(m->box_min, m->box_max, m->corners);
        return;
    }
    m->records = (StlFacetRec*)std::malloc(sizeof(StlFacetRec) * facets.size());
    stl_make_facet_records(m->count, m->facets, m->records);
    // The scan ends at the first record below the triangle, so records left unsorted could hide a
    // facet that is hit.
    stl_sort_facets(m->count, m->facets, m->records);
}

inline void interf_set_box(MachineModel* m, double x0, double y0, double z0, double x1, double y1,
                           double z1, bool head = false)
{
    interf_set_model(m, interf_box(x0, y0, z0, x1, y1, z1), head);
}

class InterfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_checks_ = g_check_switches;
        saved_english_ = g_english_ui;
        g_english_ui = 1;
        // All pairs start switched off, so a test checks only those it enables with on().
        std::memset(g_check_switches.pair, 0, sizeof g_check_switches.pair);
        g_check_switches.len_check_all = 0;
        g_check_switches.arbor_check_mode = 0;
        kin_test_machine(1, 2, 1);
        set_pos(0, 0, 0, 0, 0);
        alarm_clear_flags();
        g_work_defined = 0;
        g_work_ignore = 0;
        g_cur_work = 0;
    }
    void TearDown() override
    {
        // The buffers are released before the structure is overwritten, since the reset drops the
        // pointers to them.
        mach_free_models();
        g_machine_models = MachineModels{};
        WorkModel& w = g_works[0];
        if (w.nx != 0) {
            work_free(&w);
            w = WorkModel{};
        }
        g_work_defined = 0;
        tool_profile_free();
        g_check_switches = saved_checks_;
        g_english_ui = saved_english_;
        g_run_mode = 0;
        alarm_clear_flags();
        // Cosine and sine of both rotary axes return to those of a zero angle.
        g_rot_trig[0] = g_rot_trig[2] = 1.0;
        g_rot_trig[1] = g_rot_trig[3] = 0.0;
    }

    // Only the machine position is written and no kinematics run, so a test that reads the tool
    // tip or axis must set them itself.
    static void set_pos(double x, double y, double z, double r1, double r2)
    {
        const double p[5] = {x, y, z, r1, r2};
        for (int i = 0; i < 5; i++)
            g_mach_pos[i] = p[i];
    }

    // A box work as the current work.
    void make_work(double x0, double y0, double z0, double x1, double y1, double z1,
                   double pitch = 1.0)
    {
        WorkModel& w = g_works[0];
        w.slot_count = 1;
        const double corners[6] = {x0, y0, z0, x1, y1, z1};
        // A failed assertion leaves only this helper, with g_work_defined still 0.
        ASSERT_EQ(work_create_box_identity(&w, corners, pitch), 1);
        g_cur_work = 0;
        g_work_defined = 1;
    }

    // A tool outline of rings (radius, height) from the tip up, straight between them: rings
    // below tool_count are the cutter, the rest the arbor; boxes as the profile builds them.
    static void make_profile(const std::vector<std::pair<double, double>>& rings, int tool_count)
    {
        ASSERT_TRUE(tool_profile_alloc());
        g_profile_count = (int)rings.size();
        g_profile_tool_count = tool_count;
        g_profile_cut_count = tool_count;
        g_profile_ring_points = TOOL_PROFILE_RING;
        ToolProfileBox* boxes[2] = {&g_profile_tool_box, &g_profile_arbor_box};
        for (ToolProfileBox* b : boxes)
            for (int k = 0; k < 3; k++) {
                // If tool_count covers every ring, the arbor box keeps these inverted limits.
                b->min[k] = 1e9;
                b->max[k] = -1e9;
            }
        for (int i = 0; i < g_profile_count; i++) {
            g_profile_r[i] = rings[i].first;
            g_profile_z[i] = rings[i].second;
            g_profile_arc[i] = ToolProfileArc{};
        }
        for (int i = 0; i < g_profile_count; i++)
            for (int j = 0; j < TOOL_PROFILE_RING; j++) {
                double* p = g_profile_mesh[i * TOOL_PROFILE_RING + j];
                // Points stand 10 degrees apart, so point 9 of a ring lies on the Y axis.
                p[0] = std::cos(j * 0.17453292519943295) * rings[i].first;
                p[1] = std::sin(j * 0.17453292519943295) * rings[i].first;
                p[2] = rings[i].second;
                // With rings at heights 0, 30, 30, 80 and a tool_count of 2, the cutter box spans
                // z 0 to 30 and the arbor box 30 to 80.
                ToolProfileBox* b = i < tool_count ? &g_profile_tool_box : &g_profile_arbor_box;
                for (int k = 0; k < 3; k++) {
                    b->min[k] = std::fmin(b->min[k], p[k]);
                    b->max[k] = std::fmax(b->max[k], p[k]);
                }
            }
        for (ToolProfileBox* b : boxes)
            util_box_corners(b->min, b->max, b->corners);
    }

    // Level 0 switches the pair off, 1 raises the alarm and 2 has it recorded for the block
    // report.
    static void on(CheckPair pair, int level = 1) { g_check_switches.pair[pair] = level; }

    CheckSwitches saved_checks_{};
    int saved_english_ = 0;
};
