#include "work_fixture.h"

#include "defs/settings.h"
#include "defs/tool_select.h"
#include "nc/nc_state.h"
#include "work/alarm_flags.h"
#include "work/blocks.h"
#include "work/cut_check.h"
#include "work/cut_state.h"
#include "work/dexel_view.h"

#include <gtest/gtest.h>

namespace {

// A vertical tool with its tip at the origin: axis (0, 0, 1), tip plane z = 0.
void vertical_tool_state(double flute)
{
    const double tip[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    for (int i = 0; i < 3; i++) {
        g_cut_tip[i] = tip[i];
        g_cut_axis[i] = axis[i];
        g_cut_points[0][i] = tip[i];
    }
    g_cut_plane[0] = 0;
    g_cut_plane[1] = 0;
    g_cut_plane[2] = 1;
    g_cut_plane[3] = 0;
    g_cut_axis_len = 1;
    g_cut_axis_len_sq = 1;
    g_cut_flute_reach = flute;
    g_cut_line_value = 0; // plane value at depth 0 of a Z line
}

struct SavedChecks {
    CheckSwitches checks = g_check_switches;
    ToolState state = g_cur_tool_state;
    ToolDef tool = g_cur_tool;
    double radius = g_cur_tool_radius;
    ~SavedChecks()
    {
        g_check_switches = checks;
        g_cur_tool_state = state;
        g_cur_tool = tool;
        g_cur_tool_radius = radius;
        g_chk_cut_flags = {};
        g_cycle_move_flag = 0;
    }
};

} // namespace

TEST(CutState, StepVolumeEstimate)
{
    struct Case {
        double vx;
        int ex;
        double vy;
        int ey;
        double vz;
        int ez;
        double want;
    };
    const Case cases[] = {
        {3, 10, 2, 4, 1, 4, 2.0},  // reference X, both others smaller
        {3, 4, 2, 4, 1, 10, 1.0},  // reference Z, both others larger
        {3, 4, 2, 6, 1, 5, 1.5},   // reference Y: X larger, Z smaller
        {5, 7, 5, 7, 5, 7, 5.0},   // ties: Z is the reference, equal sums are left out
        // Ball cut of a 10 mm cube: Z has fewer ends, X is the reference, Y ties X.
        {36.4414639403189, 24, 36.4414639403189, 24, 32.58505747976788, 18, 34.51326071004339},
    };
    for (const Case& c : cases) {
        double out = -1;
        work_step_volume_estimate(c.vx, c.ex, c.vy, c.ey, c.vz, c.ez, &out);
        EXPECT_EQ(out, c.want) << c.vx << " " << c.ex;
    }
}

TEST(CutState, UniteRanges)
{
    struct Case {
        int32_t n;
        double io[4];
        int32_t na;
        double a[2];
        int32_t nb;
        double b[2];
        int32_t want_n;
        double want[4];
    };
    const Case cases[] = {
        {0, {}, 2, {0, 1}, 2, {1 + 5e-10, 2}, 2, {0, 2}},
        {0, {}, 2, {0, 1}, 2, {1.1, 2}, 4, {0, 1, 1.1, 2}},
        {0, {}, 2, {2, 3}, 2, {0, 1}, 4, {0, 1, 2, 3}},
        {0, {}, 2, {2, 3}, 2, {1, 2}, 2, {1, 3}},
        {0, {}, 0, {}, 2, {4, 5}, 2, {4, 5}},
        // One range inside the other on a new line: the union, never the shorter range.
        {0, {}, 2, {0, 10}, 2, {2, 3}, 2, {0, 10}},
        {0, {}, 2, {2, 3}, 2, {0, 10}, 2, {0, 10}},
        {4, {9, 9, 9, 9}, 2, {0, 1}, 0, {}, 2, {0, 1}},   // a new line starts over
        {2, {0, 4}, 2, {3, 6}, 2, {1, 2}, 2, {0, 6}},     // A united, B inside
        {2, {1, 2}, 0, {}, 2, {0, 5}, 2, {0, 5}},         // the range inside B
        {2, {1, 2}, 0, {}, 2, {2, 5}, 2, {1, 5}},
        {2, {1, 2}, 0, {}, 2, {-3, 1}, 2, {-3, 2}},
        {2, {1, 2}, 0, {}, 2, {-3, 0.5}, 4, {-3, 0.5, 1, 2}},
        {2, {1, 2}, 0, {}, 2, {3, 4}, 4, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        int32_t n = c.n;
        double io[4] = {c.io[0], c.io[1], c.io[2], c.io[3]};
        dexel_unite_ranges(&n, io, c.na, c.a, c.nb, c.b);
        ASSERT_EQ(n, c.want_n) << c.a[0] << " " << c.b[0];
        for (int i = 0; i < n; i++)
            EXPECT_EQ(io[i], c.want[i]) << c.a[0] << " " << c.b[0] << " [" << i << "]";
    }
}

TEST(CutState, EndColoursAndCoreEnds)
{
    SavedChecks saved;
    vertical_tool_state(10);
    g_cut_pen_code = 0x30;
    uint8_t out[2];
    const double ends[2] = {10, 12};
    dexel_flute_end_colours(2, ends, out);
    EXPECT_EQ(out[0], 0x30); // exactly at the flute reach: no mark
    EXPECT_EQ(out[1], 0x31);
    g_cycle_move_flag = 1;
    dexel_flute_end_colours(2, ends, out);
    EXPECT_EQ(out[1], 0x30);
    g_cycle_move_flag = 0;

    // Core of a VERTICAL tool of radius 10 and cutting width 3: radius 7.
    g_cur_tool_state.vertical_r2 = 49;
    uint8_t io[2] = {0x30, 0x30};
    const double zs[2] = {1, 2};
    dexel_mark_core_ends(0, 1, 2, 6, 0, zs, io); // Z line 6 from the axis
    EXPECT_EQ(io[0], 0x31);
    EXPECT_EQ(io[1], 0x31);
    uint8_t far[2] = {0x30, 0x30};
    dexel_mark_core_ends(0, 1, 2, 5, 5, zs, far); // 7.07 from the axis
    EXPECT_EQ(far[0], 0x30);
}

TEST(CutCheck, LengthAndChip)
{
    SavedChecks saved;
    vertical_tool_state(10);
    const double deep[2] = {0, 12}, flush[2] = {0, 10};
    // A Z line's removed values at the pose of the cut state, checked and taken at once.
    auto length = [](const double* removed) {
        CutCheck found;
        work_check_length(&found, work_check_terms(), 2, g_cut_line_value, removed, 2);
        work_check_take(found);
    };
    auto chip = [](double x, double y, const double* removed) {
        CutCheck found;
        work_check_chip(&found, work_check_terms(), 0, 1, 2, x, y, removed, 1);
        work_check_take(found);
    };

    g_check_switches.cut_length_mode = 1;
    g_need_height = 0;
    length(deep);
    EXPECT_EQ(g_need_height, 12.0);
    EXPECT_EQ(g_chk_cut_flags.over_length, 0);

    g_check_switches.cut_length_mode = 2;
    length(flush);
    EXPECT_EQ(g_chk_cut_flags.over_length, 0);
    length(deep);
    EXPECT_EQ(g_chk_cut_flags.over_length, 1);
    g_chk_cut_flags = {};
    g_check_switches.cut_length_mode = 0;
    length(deep);
    EXPECT_EQ(g_chk_cut_flags.over_length, 0);

    // Type 5, radius 10, cutting width 3: an end 6 from the axis is inside the core.
    g_cur_tool_radius = 10;
    g_cur_tool_state.vertical_r2 = 49;
    const double z[1] = {3};
    g_check_switches.cut_chip_mode = 2;
    chip(6, 0, z);
    EXPECT_EQ(g_chk_cut_flags.over_chip, 1);
    g_chk_cut_flags = {};
    g_check_switches.cut_chip_mode = 1;
    g_need_chip_width = 0;
    chip(6, 0, z);
    EXPECT_EQ(g_need_chip_width, 4.0);
    EXPECT_EQ(g_chk_cut_flags.over_chip, 0);
    // Other tools have no core.
    g_cur_tool_state.vertical_r2 = 0;
    g_check_switches.cut_chip_mode = 2;
    chip(0.5, 0, z);
    EXPECT_EQ(g_chk_cut_flags.over_chip, 0);

    // An end on the axis of a tilted tool, where the squared distance rounds to -4.4e-16:
    // the whole radius is needed, never NaN.
    const double tilted[3] = {0.6, 0, 0.8}, p1[3] = {5, 5, 0.1};
    for (int i = 0; i < 3; i++) {
        g_cut_axis[i] = tilted[i];
        g_cut_points[0][i] = p1[i];
    }
    g_cut_axis_len_sq = 0.6 * 0.6 + 0.8 * 0.8;
    g_check_switches.cut_chip_mode = 1;
    g_need_chip_width = 0;
    const double on_axis[1] = {-1.1};
    chip(4.1, 5.0, on_axis);
    EXPECT_EQ(g_need_chip_width, 10.0);
}

TEST(CutState, SectionPoints)
{
    SavedChecks saved;
    const double tip[3] = {1, 2, 3}, axis[3] = {0, 0, 1};
    for (int i = 0; i < 3; i++) {
        g_cut_tip[i] = tip[i];
        g_cut_axis[i] = axis[i];
    }
    g_cur_tool = ToolDef{};
    g_cur_tool_state = ToolState{};
    g_cur_tool.type = TOOL_BALL;
    g_cur_tool.corner_radius = 2;
    g_cur_tool.flute_length = 20;
    g_cur_tool_state.corner_centre_z = 2;
    g_cur_tool_state.corner_r = 2;
    g_cur_tool_state.corner_high_z = 2;
    g_cur_tool_state.flute_z = 20;
    g_cur_tool_state.has_neck = 1;
    work_cut_set_section_points();
    EXPECT_EQ(g_cut_points[0][2], 5.0);
    EXPECT_EQ(g_cut_points[1][2], 3.0);
    EXPECT_EQ(g_cut_points[2][2], 5.0);
    EXPECT_EQ(g_cut_points[3][2], 23.0);
    EXPECT_EQ(g_cut_points[4][2], 23.0);
    EXPECT_EQ(g_cut_points[4][0], 1.0);

    g_cur_tool.type = TOOL_TTHROW;
    g_cur_tool.disc_width = 6;
    g_cur_tool.upper_corner_radius = 1;
    work_cut_set_section_points();
    EXPECT_EQ(g_cut_points[1][2], 7.0);
    EXPECT_EQ(g_cut_points[2][2], 8.0);

    g_cur_tool.type = TOOL_GENERAL;
    g_cur_tool.corner_radius = -1.5f; // concave corner
    g_cur_tool_state.corner_centre_z = 4;
    g_cur_tool_state.corner_r = 1.5;
    work_cut_set_section_points();
    EXPECT_EQ(g_cut_points[2][2], 4.0);  // 3 + 4 - 3
    EXPECT_EQ(g_cut_points[3][2], 5.5);  // 3 + 4 - 1.5
}

TEST(DexelViews, SetupAndWeights)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 3, 4, 5, 0.5), 1); // 7 x 9 x 11
    dexel_setup_views(w.get());
    const DexelView& x = g_dexel_views[DEXEL_VIEW_X];
    EXPECT_EQ(x.axis_a, 1);
    EXPECT_EQ(x.axis_b, 2);
    EXPECT_EQ(x.n_a, 9);
    EXPECT_EQ(x.n_b, 11);
    EXPECT_EQ(x.n_line, 7);
    EXPECT_EQ(x.coord_line, w->coord_x);
    EXPECT_EQ(x.counts, w->x_counts);
    EXPECT_EQ(x.block_lo_b, w->zgrid_block_lo);
    const DexelView& y = g_dexel_views[DEXEL_VIEW_Y];
    EXPECT_EQ(y.axis_a, 2);
    EXPECT_EQ(y.n_a, 11);
    EXPECT_EQ(y.n_b, 7);
    EXPECT_EQ(y.depths, w->y_depths);
    const DexelView& z = g_dexel_views[DEXEL_VIEW_Z];
    EXPECT_EQ(z.line_axis, 2);
    EXPECT_EQ(z.coord_a, w->coord_x);
    EXPECT_EQ(z.ids, w->z_ids);
    // Line (i, j) of every view is the family's line j*n_a + i.
    EXPECT_EQ(z_line(w.get(), 2, 3), line_values(3 * z.n_a + 2, 8, z.counts, z.depths));
    EXPECT_EQ(y_line(w.get(), 4, 5), line_values(5 * y.n_a + 4, 8, y.counts, y.depths));
    EXPECT_EQ(dexel_view_line_weight(&z, 0, 0), 0.0625);
    EXPECT_EQ(dexel_view_line_weight(&z, 6, 3), 0.125);
    EXPECT_EQ(dexel_view_line_weight(&z, 3, 3), 0.25);
}

TEST(WorkBlocks, MarkingTheRemovedPiecesOfALine)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1); // 2 blocks of 5 cells per axis
    auto marked = [&]() {
        std::vector<int> on;
        for (int b = 0; b < w->block_count; b++)
            if (w->block_changed[b].exchange(0))
                on.push_back(b);
        return on;
    };
    // X line at (y 2, z 5): Y blocks 0..0, Z blocks 0..1 (a border).
    const double inner[2] = {2.5, 3.5};
    work_mark_blocks_x(w.get(), w->ygrid_block_lo[2], w->ygrid_block_hi[2], w->zgrid_block_lo[5],
                       w->zgrid_block_hi[5], inner, 2);
    EXPECT_EQ(marked(), (std::vector<int>{0, 4}));
    // Removed depths reaching the X border at 5 mark both X blocks.
    const double border[2] = {4.5, 5.0};
    work_mark_blocks_x(w.get(), 0, 0, 0, 0, border, 2);
    EXPECT_EQ(marked(), (std::vector<int>{0, 1}));
    // Z line at (x 7, y 1): X block 1, Y block 0; depths beyond the grid are clamped.
    const double outside[2] = {-50, 1e300};
    work_mark_blocks_z(w.get(), 1, 1, 0, 0, outside, 2);
    EXPECT_EQ(marked(), (std::vector<int>{1, 5}));
    // Y line at (z 9, x 0): along Y cells 6..6 -> block 1.
    const double y_piece[2] = {6.2, 6.8};
    work_mark_blocks_y(w.get(), 1, 1, 0, 0, y_piece, 2);
    EXPECT_EQ(marked(), (std::vector<int>{0 + 2 * (1 + 2 * 1)}));
    // An empty range marks nothing.
    work_mark_blocks_y(w.get(), 1, 0, 0, 0, y_piece, 2);
    EXPECT_TRUE(marked().empty());

    work_mark_block_at(w.get(), 5, 5, 5);
    EXPECT_EQ(marked().size(), 8u);
    work_mark_block_at(w.get(), -4, 99, 2);
    EXPECT_EQ(marked(), (std::vector<int>{2}));
}
