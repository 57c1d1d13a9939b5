// Shank and arbor passes: measuring the necessary arbor length without touching the work,
// cutting with the arbor and the shank (ends marked with the pen and bit 0, flags only from
// level 3), and the interval subtraction on a working copy.
#include "cut_fixture.h"

#include <algorithm>

#include "work/row_extents.h"

namespace {

class CutHolder : public CutTest {
protected:
    // A D4 flat end mill with flute 6; its arbor: one cylinder of D20 and length 10 starting
    // at the tool length (12 without a length line).
    void flat_with_arbor()
    {
        tool(1, TOOL_FLAT, 4, 0, 6);
        ArborDef& a = g_tool_arbors[1];
        a = ArborDef{};
        a.present = 1;
        a.mode = 0;
        a.count = 1;
        a.diameter[0] = 20;
        a.length[0] = 10;
        select(1);
    }
    // LENGTH2: tool length 20, shank from 8 (no neck: N 0), shank diameter 10, on a D4 flat
    // end mill with flute 6, checked at `level`; a fresh 10 mm cube at pitch 1 and no flags.
    WorkModel* length_two_in_cube(int level)
    {
        g_check_switches.arbor_check_mode = level;
        tool(1, TOOL_FLAT, 4, 0, 6);
        g_tool_lengths[1] = {TOOL_LEN_2, {20, 8, 0, 0, 0, 10}, -1};
        select(1);
        WorkModel* w = box(10, 10, 10, 1.0);
        g_chk_cut_flags = {};
        g_need_shank_length = 0.0;
        return w;
    }
    std::vector<double> z_line(WorkModel* w, int x, int y)
    {
        return line_of(w->z_counts, w->z_depths, y * w->nx + x);
    }
    uint8_t z_colour(WorkModel* w, int x, int y, int at)
    {
        return dexel_line(y * w->nx + x, WORK_STRIDE, w->z_counts, w->z_depths, w->z_colours,
                          w->z_ids)
            .colours[at];
    }
};

} // namespace

TEST_F(CutHolder, ArborCutsOnlyFromLevelTwoAndFlagsFromThree)
{
    struct Case {
        int level;
        bool cuts, flag;
    };
    const Case cases[] = {{0, false, false}, {2, true, false}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        g_check_switches.arbor_check_mode = c.level;
        flat_with_arbor();
        ASSERT_EQ(g_cur_tool_length.value[0], 12.0f);
        WorkModel* w = box(10, 10, 10, 1.0);
        g_chk_cut_flags = {};
        cut(w, 5, 5, -5);  // the arbor starts at z 7
        // Far from the cutter, only the arbor reaches the line.
        EXPECT_EQ(z_line(w, 0, 5), c.cuts ? (std::vector<double>{0, 7}) : (std::vector<double>{0, 10}));
        if (c.cuts) {
            EXPECT_EQ(z_colour(w, 0, 5, 1), 0x31);
        }
        EXPECT_EQ(g_chk_cut_flags.arbor, c.flag ? 1 : 0);
        EXPECT_EQ(g_chk_cut_done, 1);
    }
}

TEST_F(CutHolder, ArborMeasuringLeavesTheWork)
{
    g_check_switches.arbor_check_mode = 1;
    flat_with_arbor();
    WorkModel* w = box(10, 10, 10, 1.0);
    g_need_arbor_length = 0.0;
    cut(w, 5, 5, -5);
    // The arbor must start 15 above the tip to clear the top at z 10 (steps of 0.1).
    EXPECT_GE(g_need_arbor_length, 15.0 - 1e-9);
    EXPECT_LT(g_need_arbor_length, 15.1 + 1e-9);
    EXPECT_EQ(z_line(w, 0, 5), (std::vector<double>{0, 10}));
    // Later steps start from the length reached; a deeper pose needs more.
    const double reached = g_need_arbor_length;
    cut(w, 5, 5, -4);
    EXPECT_EQ(g_need_arbor_length, reached);
    cut(w, 5, 5, -6);
    EXPECT_GE(g_need_arbor_length, 16.0 - 1e-9);
    EXPECT_LT(g_need_arbor_length, 16.1 + 1e-9);
}

TEST_F(CutHolder, ShankStagesOfALengthTwoTool)
{
    struct Case {
        int level;
        bool cuts, flag;
    };
    const Case cases[] = {{1, false, false}, {2, true, false}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        WorkModel* w = length_two_in_cube(c.level);
        cut(w, 5, 5, 0);
        // 3 from the axis: outside the cutter (radius 2), inside the shank (radius 5).
        EXPECT_EQ(z_line(w, 5, 8), c.cuts ? (std::vector<double>{0, 8}) : (std::vector<double>{0, 10}));
        if (c.cuts) {
            EXPECT_EQ(z_colour(w, 5, 8, 1), 0x31);
        }
        EXPECT_EQ(g_chk_cut_flags.taper, c.flag ? 1 : 0);
        if (c.level == 1) {
            // Measured: the shank stages clear the top from 10 above the tip.
            EXPECT_GE(g_need_shank_length, 10.0 - 1e-9);
            EXPECT_LT(g_need_shank_length, 10.1 + 1e-9);
        }
    }
}

TEST(CutHolderCopy, IntervalSubtraction)
{
    struct Case {
        std::vector<double> line;
        double a, b;
        std::vector<double> out, removed;
        double volume;
    };
    const Case cases[] = {
        // Split, trim from below and above, whole removal, untouched.
        {{0, 10}, 2, 4, {0, 2, 4, 10}, {2, 4}, 2},
        {{0, 3, 5, 10}, 2, 6, {0, 2, 6, 10}, {2, 3, 5, 6}, 2},
        {{0, 3, 5, 10}, -1, 12, {}, {0, 3, 5, 10}, 8},
        {{0, 3, 5, 10}, 3.5, 4.5, {0, 3, 5, 10}, {}, 0},
        // A range that enters the material by 1e-9 or less, or stops as short of it, only
        // touches: nothing is cut and no piece is booked. An interval the range cuts that ends
        // within 1e-9 beyond it goes whole.
        {{0, 10}, 10 - 5e-10, 12, {0, 10}, {}, 0},
        {{0, 10}, 10 + 5e-10, 12, {0, 10}, {}, 0},
        {{5, 10}, 2, 5 - 5e-10, {5, 10}, {}, 0},
        {{5, 10}, 2, 5 + 5e-10, {5, 10}, {}, 0},
        {{0, 10}, 10 - 2e-9, 12, {0, 10 - 2e-9}, {10 - 2e-9, 10}, 2e-9},
        {{0, 10}, -1, 10 - 5e-10, {}, {0, 10}, 10},
        {{0, 10}, 4, 4 + 5e-10, {0, 10}, {}, 0},
        // Inside one cell: no sliver thinner than a cell is left.
        {{0, 2.8}, 2.2, 2.6, {0, 2.2}, {2.2, 2.8}, 0.4},
        {{1.1, 5}, 1.2, 1.6, {1.6, 5}, {1.1, 1.6}, 0.4},
    };
    for (const Case& c : cases) {
        std::vector<double> d = c.line;
        d.resize(d.size() + 2);
        std::vector<uint8_t> col(d.size(), 7);
        std::vector<int32_t> ids(d.size(), 9);
        int32_t n = (int32_t)c.line.size();
        double removed[16];
        int32_t nr = 0;
        double volume = 0;
        const double coord[3] = {0, 1, 2};
        const double range[2] = {c.a, c.b};
        const uint8_t nc[2] = {0x21, 0x21};
        const int32_t ni[2] = {5, 5};
        dexel_cut_interval_copy(d.data(), col.data(), ids.data(), &n, 1.0, 11, coord, 1.0, &volume,
                                removed, &nr, range, nc, ni);
        EXPECT_EQ(std::vector<double>(d.begin(), d.begin() + n), c.out) << c.a << " " << c.b;
        EXPECT_EQ(std::vector<double>(removed, removed + nr), c.removed) << c.a << " " << c.b;
        EXPECT_NEAR(volume, c.volume, 1e-12);
        EXPECT_GE(volume, 0.0) << c.a << " " << c.b;
    }
}

TEST_F(CutHolder, ShankJustTouchingTheTopIsNoHitInAndOutOfARun)
{
    // The shank (radius 5) starts 8 above the tip, the work's top is at 10. A shank face on the
    // top, 1e-9 into it or above it only touches: no colour, no flag, and measuring (level 1,
    // from 0 in steps of 0.1) stops at the first start that no more than touches the top;
    // 2e-9 into it is a hit. A run keeps row extents, which must not change any of it.
    struct Case {
        double tip_z;
        bool cuts;
        double need;
    };
    const Case cases[] = {{2.0, false, 8.0},        {2.0 - 5e-10, false, 8.0},
                          {2.0 + 1e-6, false, 8.0}, {2.0 - 2e-9, true, 8.1},
                          {1.5, true, 8.5}};
    for (const Case& c : cases) {
        for (const bool in_run : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.tip_z << (in_run ? " in a run" : ""));
            for (const int level : {1, 3}) {
                WorkModel* w = length_two_in_cube(level);
                if (in_run)
                    work_extents_run_start();
                cut(w, 5, 5, c.tip_z);
                if (in_run)
                    work_extents_run_end();
                if (level == 1) {
                    EXPECT_NEAR(g_need_shank_length, c.need, 1e-9);
                    EXPECT_EQ(z_line(w, 5, 8), (std::vector<double>{0, 10}));
                    continue;
                }
                EXPECT_EQ(g_chk_cut_flags.taper, c.cuts ? 1 : 0);
                EXPECT_EQ(z_line(w, 5, 8), (std::vector<double>{0, c.cuts ? 8 + c.tip_z : 10.0}));
                EXPECT_EQ(z_colour(w, 5, 8, 1), c.cuts ? 0x31 : 0x00);
            }
        }
    }
}
