// Cutting at a pose: exact removed volumes and step estimates of a flat and a ball end mill in a
// 10 mm cube at pitch 1, the colours and ids of new ends, the index box edges.
#include "cut_fixture.h"

namespace {

class CutPose : public CutTest {};

// Index of line (a, b) of a view.
int32_t at(int32_t view, int32_t a, int32_t b)
{
    return b * g_dexel_views[view].n_a + a;
}

} // namespace

TEST_F(CutPose, FlatEndMillInCube)
{
    tool(1, TOOL_FLAT, 4, 0, 10);
    select(1);
    WorkModel* w = box(10, 10, 10, 1.0);
    cut(w, 5, 5, 8);
    const DexelView* v = g_dexel_views;
    EXPECT_EQ(v[DEXEL_VIEW_Z].removed_volume, 18.0);
    // The X and Y lines at z 9 and, with half weight, z 10 lose chords 4, 2 sqrt(3) and
    // 2 sqrt(3) long; those at z 8 lie in the end face, which only touches them.
    const double side = 1.5 * (4.0 + 4.0 * std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(v[DEXEL_VIEW_X].removed_volume, side);
    EXPECT_DOUBLE_EQ(v[DEXEL_VIEW_Y].removed_volume, side);
    EXPECT_EQ(v[DEXEL_VIEW_Z].removed_ends, 18);
    EXPECT_EQ(v[DEXEL_VIEW_X].removed_ends, 12);
    EXPECT_EQ(v[DEXEL_VIEW_Y].removed_ends, 12);
    EXPECT_DOUBLE_EQ(g_step_volume, (18.0 + 2.0 * side) / 3.0);
    EXPECT_EQ(g_chk_cut_done, 1);
    EXPECT_EQ(line_of(w->x_counts, w->x_depths, at(DEXEL_VIEW_X, 5, 8)),
              (std::vector<double>{0, 10}));

    // The floor end carries the tool's pen and the block's line; the line at the radius is
    // untouched (strictly inside only).
    const int32_t k = 5 * w->nx + 5;
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, k), (std::vector<double>{0, 8}));
    const DexelLine l = dexel_line(k, WORK_STRIDE, w->z_counts, w->z_depths, w->z_colours, w->z_ids);
    EXPECT_EQ(l.colours[1], 0x30);
    EXPECT_EQ(l.ids[1], 42);
    EXPECT_EQ(l.colours[0], 0x00);
    EXPECT_EQ(l.ids[0], 0);
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, 5 * w->nx + 7), (std::vector<double>{0, 10}));

    // An X line at z 9 loses the tool's chord [3, 7]; both new ends carry pen and line.
    const int32_t kx = at(DEXEL_VIEW_X, 5, 9);
    EXPECT_EQ(line_of(w->x_counts, w->x_depths, kx), (std::vector<double>{0, 3, 7, 10}));
    const DexelLine lx = dexel_line(kx, WORK_STRIDE, w->x_counts, w->x_depths, w->x_colours, w->x_ids);
    EXPECT_EQ(lx.colours[1], 0x30);
    EXPECT_EQ(lx.colours[2], 0x30);
    EXPECT_EQ(lx.ids[1], 42);
    EXPECT_EQ(lx.ids[2], 42);

    // The same pose again removes nothing and leaves the lines as they are.
    cut(w, 5, 5, 8);
    EXPECT_EQ(g_step_volume, 0.0);
    EXPECT_EQ(line_of(w->x_counts, w->x_depths, kx), (std::vector<double>{0, 3, 7, 10}));
}

TEST_F(CutPose, BallEndMillInCube)
{
    tool(1, TOOL_BALL, 4, 2, 10);
    select(1);
    WorkModel* w = box(10, 10, 10, 1.0);
    cut(w, 5, 5, 6);
    const DexelView* v = g_dexel_views;
    EXPECT_EQ(v[DEXEL_VIEW_Z].removed_volume, 32.58505747976788);
    EXPECT_EQ(v[DEXEL_VIEW_X].removed_volume, 36.4414639403189);
    EXPECT_EQ(v[DEXEL_VIEW_Y].removed_volume, 36.4414639403189);
    EXPECT_EQ(v[DEXEL_VIEW_Z].removed_ends, 18);
    EXPECT_EQ(v[DEXEL_VIEW_X].removed_ends, 24);
    EXPECT_EQ(v[DEXEL_VIEW_Y].removed_ends, 24);
    EXPECT_EQ(g_step_volume, 34.51326071004339);
}

TEST_F(CutPose, EndColoursByMoveAndFluteReach)
{
    tool(1, TOOL_FLAT, 4, 0, 1);
    select(1);
    WorkModel* w = box(10, 10, 10, 1.0);
    cut(w, 5, 5, 8);
    // Feed move: an end farther than the flute reach (1) from the tip plane is marked; one
    // exactly at it is not.
    auto x_colours = [&](int32_t z) {
        const DexelLine l = dexel_line(at(DEXEL_VIEW_X, 5, z), WORK_STRIDE, w->x_counts,
                                       w->x_depths, w->x_colours, w->x_ids);
        return std::vector<int>{l.colours[1], l.colours[2]};
    };
    EXPECT_EQ(x_colours(9), (std::vector<int>{0x30, 0x30}));
    EXPECT_EQ(x_colours(10), (std::vector<int>{0x31, 0x31}));

    // Canned-cycle moves never mark.
    w = box(10, 10, 10, 1.0);
    g_cycle_move_flag = 1;
    cut(w, 5, 5, 8);
    g_cycle_move_flag = 0;
    EXPECT_EQ(x_colours(10), (std::vector<int>{0x30, 0x30}));

    // Rapid moves keep the colours the caller prepared.
    w = box(10, 10, 10, 1.0);
    g_motion_mode = 0;
    g_cut_end_colours[0] = g_cut_end_colours[1] = 0x35;
    cut(w, 5, 5, 8);
    EXPECT_EQ(x_colours(10), (std::vector<int>{0x35, 0x35}));
    const DexelLine z = dexel_line(5 * w->nx + 5, WORK_STRIDE, w->z_counts, w->z_depths,
                                   w->z_colours, w->z_ids);
    EXPECT_EQ(z.depths[1], 8.0);
    EXPECT_EQ(z.colours[1], 0x35);
}

TEST_F(CutPose, ToolOutsideTheGridRemovesNothing)
{
    tool(1, TOOL_FLAT, 4, 0, 10);
    select(1);
    WorkModel* w = box(10, 10, 10, 1.0);
    struct Case {
        double x, y, z;
    };
    const Case cases[] = {{-2.5, 5, 5}, {12.5, 5, 5}, {5, 5, 10.5}, {5, -2.01, 5}};
    for (const Case& c : cases) {
        // After a step that did cut, the views' sums report the missed step.
        w = box(10, 10, 10, 1.0);
        cut(w, 5, 5, 9);
        ASSERT_GT(g_dexel_views[DEXEL_VIEW_Z].removed_volume, 0.0);
        g_chk_cut_done = 0;
        cut(w, c.x, c.y, c.z);
        EXPECT_EQ(g_step_volume, 0.0) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(g_chk_cut_done, 0);
        for (const DexelView& v : g_dexel_views) {
            EXPECT_EQ(v.removed_volume, 0.0);
            EXPECT_EQ(v.removed_ends, 0);
        }
    }
    // A tool hanging down past the grid's bottom still cuts what it reaches.
    cut(w, 5, 5, -3);
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, 5 * w->nx + 5), std::vector<double>{});
}

TEST_F(CutPose, NothingHappensWithoutCuttingStateOrTool)
{
    tool(1, TOOL_FLAT, 4, 0, 10);
    select(1);
    WorkModel* w = box(10, 10, 10, 1.0);
    g_cut_on = 0;
    cut(w, 5, 5, 8);
    g_cut_on = 1;
    g_work_defined = 0;
    cut(w, 5, 5, 8);
    g_work_defined = 1;
    g_cur_tool.defined = 0;
    cut(w, 5, 5, 8);
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, 5 * w->nx + 5), (std::vector<double>{0, 10}));
}

TEST_F(CutPose, LongLinesGoThroughTheCopy)
{
    // A Z line cut into four intervals holds 8 values; the next cut splits it through the
    // working copy into an overflow block, one of 6 values is split in place.
    tool(1, TOOL_FLAT, 0.5f, 0, 40);
    select(1);
    WorkModel* w = box(4, 4, 20, 1.0);
    const int32_t k = 2 * w->nx + 2;
    // Horizontal tool along X: each cut opens a gap in the Z line at (2, 2).
    auto gap = [&](double z) { cut(w, -1, 2, z, 1, 0, 0); };
    gap(3);
    gap(7);
    EXPECT_EQ(w->z_counts[k], 6);
    gap(11);
    EXPECT_EQ(w->z_counts[k], 8);
    gap(15);
    EXPECT_EQ(w->z_counts[k], 10);
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, k),
              (std::vector<double>{0, 2.75, 3.25, 6.75, 7.25, 10.75, 11.25, 14.75, 15.25, 20}));
    const DexelLine l = dexel_line(k, WORK_STRIDE, w->z_counts, w->z_depths, w->z_colours, w->z_ids);
    EXPECT_EQ(l.ids[8], 42);
    EXPECT_EQ(l.colours[8], 0x30);
    EXPECT_EQ(l.ids[9], 0);
    // The neighbouring line's slots are untouched.
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, k + w->nx), (std::vector<double>{0, 20}));
}
