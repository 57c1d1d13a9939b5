// Shared set-up of the cutting tests: a tool table with tools defined per test, a box work
// made current, cutting switched on with a feed move, and the globals the cut reads restored
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "geom/stl_facet.h"
#include "nc/nc_state.h"
#include "work/alarm_flags.h"
#include "work/create.h"
#include "work/cut_job.h"
#include "work/cut_pose.h"
#include "work/cut_shank.h"
#include "work/cut_state.h"
#include "work/dexel.h"
#include "work/dexel_cut.h"
#include "work/dexel_cut_pool.h"
#include "work/dexel_view.h"
#include "work/work.h"

#include <cmath>
#include <vector>

class CutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_checks_ = g_check_switches;
        g_max_tool = 200;
        ASSERT_TRUE(tool_table_alloc());
        g_work_pitch = 1.0;
        g_cur_tool_no = 0;
        g_cut_on = 1;
        g_motion_mode = 1;
        g_cycle_move_flag = 0;
        g_check_switches.arbor_check_mode = 0;
        g_check_switches.cut_length_mode = 0;
        g_check_switches.cut_chip_mode = 0;
        g_chk_cut_flags = {};
        g_chk_cut_done = 0;
        g_step_volume = 0.0;
        saved_threads_ = g_settings.thread_count;
        // Teams as large as the tests ask, whatever the machine running them gives.
        g_team_cpus = DEXEL_TEAM_MAX;
    }
    void TearDown() override
    {
        WorkModel& w = g_works[0];
        if (w.nx != 0) {
            work_free(&w);
            w = WorkModel{};
        }
        g_work_defined = 0;
        tool_table_free();
        tool_profile_free();
        g_check_switches = saved_checks_;
        g_chk_cut_flags = {};
        g_chk_cut_done = 0;
        g_settings.thread_count = saved_threads_;
        g_team_cpus = 0;
        g_cut_plain = 0;
        g_need_shank_length = g_need_neck_length = g_need_arbor_length = 0.0;
    }

    // Defines tool n and makes it current with pen `pen`.
    ToolDef& tool(int n, int type, float d, float r, float flute, int pen = 3)
    {
        ToolDef& t = g_tools[n];
        t = ToolDef{};
        t.defined = 1;
        t.type = type;
        t.diameter = d;
        t.corner_radius = r;
        t.flute_length = flute;
        g_tool_lengths[n] = ToolLength{};
        g_tool_lengths[n].sub_value = -1;
        g_tool_pens[n] = pen;
        return t;
    }
    void select(int n)
    {
        g_cur_tool_no = n;
        tool_select(n, 1.0);
        g_cut_end_colours[0] = g_cut_end_colours[1] = g_cut_pen_code;
        g_cut_end_ids[0] = g_cut_end_ids[1] = 42;
    }

    // A box work from (0,0,0) to max, made the current work.
    WorkModel* box(double mx, double my, double mz, double pitch, int slots = 1)
    {
        WorkModel* w = &g_works[0];
        if (w->nx != 0) {
            work_free(w);
            *w = WorkModel{};
        }
        w->slot_count = slots;
        const double corners[6] = {0, 0, 0, mx, my, mz};
        EXPECT_EQ(work_create_box_identity(w, corners, pitch), 1);
        g_cur_work = 0;
        g_work_defined = 1;
        dexel_setup_views(w);
        return w;
    }

    void cut(WorkModel* w, double x, double y, double z, double ax = 0, double ay = 0,
             double az = 1)
    {
        const double tip[3] = {x, y, z};
        double axis[3] = {ax, ay, az};
        const double len = std::sqrt(ax * ax + ay * ay + az * az);
        for (double& c : axis)
            c /= len;
        g_step_volume = 0.0;
        work_cut_at_pose(w, tip, axis);
    }

    CheckSwitches saved_checks_;
    int32_t saved_threads_ = 1;
};

// Values of line k of a family.
inline std::vector<double> line_of(const int32_t* counts, const double* depths, int32_t k)
{
    const double* v = dexel_line_depths(k, WORK_STRIDE, counts, depths);
    return std::vector<double>(v, v + counts[k]);
}

// Material volume of one family, every line weighted as the cut weighs it.
inline double family_volume(const WorkModel* w, int32_t view)
{
    const DexelView& v = g_dexel_views[view];
    (void)w;
    double sum = 0.0;
    for (int32_t j = 0; j < v.n_b; j++)
        for (int32_t i = 0; i < v.n_a; i++) {
            const int32_t k = j * v.n_a + i;
            const double* d = dexel_line_depths(k, v.stride, v.counts, v.depths);
            double len = 0.0;
            for (int32_t c = 0; c + 1 < v.counts[k]; c += 2)
                len += d[c + 1] - d[c];
            sum += len * dexel_view_line_weight(&v, i, j);
        }
    return sum;
}

// Every line of the three views as doubles: its count, then each value's depth, colour and id.
inline std::vector<double> view_lines()
{
    std::vector<double> out;
    for (const DexelView& v : g_dexel_views)
        for (int32_t k = 0; k < v.n_a * v.n_b; k++) {
            const DexelLine l = dexel_line(k, v.stride, v.counts, v.depths, v.colours, v.ids);
            out.push_back(l.count);
            for (int32_t c = 0; c < l.count; c++) {
                out.push_back(l.depths[c]);
                out.push_back(l.colours[c]);
                out.push_back(l.ids[c]);
            }
        }
    return out;
}

// Twelve facets of the box [lo, hi].
inline void add_box(std::vector<StlFacet>* out, const double lo[3], const double hi[3])
{
    const double c[8][3] = {{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]},
                            {lo[0], hi[1], lo[2]}, {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]},
                            {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    for (const auto& q : quads) {
        const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const auto& t : tris) {
            StlFacet f{};
            for (int v = 0; v < 3; v++)
                for (int k = 0; k < 3; k++)
                    f.tri[3 * v + k] = c[t[v]][k];
            out->push_back(f);
        }
    }
}
