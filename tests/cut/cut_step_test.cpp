// The cutting step of gang layouts: tools at the current tool's offsets always cut with it,
// tools at other offsets only while a check would see what they hit; ATTACHMENT from level 3;
// only this step's records raise flags; the exclusion with the view's tool list.
#include "cut_fixture.h"

#include "defs/ctl.h"
#include "kin/kin_chain.h"
#include "nc/nc_text.h"
#include "work/cut_step.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class CutStep : public CutTest {
protected:
    void SetUp() override
    {
        CutTest::SetUp();
        saved_pairs_ = g_check_switches;
        saved_check_ = g_cut_step_arbor_check;
        for (int t = 1; t <= 4; t++)
            tool(t, TOOL_FLAT, 2, 0, 10, t + 2);
        const double offsets[5][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}};
        g_layout_count = 4;
        for (int t = 1; t <= 4; t++) {
            g_layout_tools[t - 1] = t;
            g_layout_member[t] = 1;
            for (int k = 0; k < 3; k++)
                g_layout_offsets[t][k] = offsets[t][k];
        }
        // Every tool's layout pose: the gauge length goes up to the spindle and the pose comes
        // back down by the tool length, so the tips stand at z 8 over the base (5, 5).
        for (double& v : g_work_offset)
            v = 0.0;
        const double prog[5] = {5, 5, 8, 0, 0};
        for (int k = 0; k < 5; k++)
            g_prog_pos[k] = prog[k];
        const double tip[3] = {2, 2, 8}, axis[3] = {0, 0, 1};
        for (int k = 0; k < 3; k++) {
            g_tool_tip[k] = tip[k];
            g_tool_axis[k] = axis[k];
        }
        g_cycle_code = 80;
        select(1);
    }
    void TearDown() override
    {
        g_layout_count = 0;
        for (int t = 1; t <= 4; t++)
            g_layout_member[t] = 0;
        g_cut_step_arbor_check = saved_check_;
        g_chk_tool_vice = 0;
        CutTest::TearDown();
    }
    std::vector<double> z_line(WorkModel* w, int x, int y)
    {
        return line_of(w->z_counts, w->z_depths, y * w->nx + x);
    }
    CheckSwitches saved_pairs_;
    void (*saved_check_)(const double pos[5], const double tip[3]) = nullptr;
};

const std::vector<double> CUT{0, 8}, WHOLE{0, 10};

} // namespace

TEST_F(CutStep, LayoutToolsByOffsetAndCheckLevel)
{
    struct Case {
        int arbor_check;
        bool other_cut;
        int code;
        int attachment;
    };
    const Case cases[] = {{0, false, 0, 0}, {2, true, 0, 0}, {3, true, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arbor_check);
        g_check_switches.arbor_check_mode = c.arbor_check;
        WorkModel* w = box(12, 10, 10, 1.0);
        select(1);
        g_chk_cut_flags = {};
        g_chk_cut_done = 0;
        g_layout_results[3] = LayoutToolResult{};
        work_cut_step();
        EXPECT_EQ(g_layout_same_pos, 1);
        EXPECT_EQ(g_cur_tool_no, 1);
        EXPECT_EQ(g_cut_pen_code, 0x30);
        EXPECT_EQ(z_line(w, 2, 2), CUT);   // the current tool
        EXPECT_EQ(z_line(w, 5, 5), CUT);   // tool 2: same offsets, same base pose
        EXPECT_EQ(z_line(w, 9, 5), c.other_cut ? CUT : WHOLE);  // tools 3 and 4: 4 along X
        EXPECT_EQ(g_layout_results[3].code, c.code);
        EXPECT_EQ(g_chk_cut_flags.attachment, c.attachment);
        EXPECT_EQ(g_chk_cut_done, 1);
        const DexelLine l = dexel_line(5 * w->nx + 5, WORK_STRIDE, w->z_counts, w->z_depths,
                                       w->z_colours, w->z_ids);
        EXPECT_EQ(l.colours[1], 0x40);  // tool 2's pen
        EXPECT_EQ(g_cut_step_active.load(), 0);
    }
}

TEST_F(CutStep, OnlyThisStepsRecordsRaiseFlags)
{
    g_check_switches.arbor_check_mode = 3;
    g_check_switches.pair[PAIR_TOOL_VICE] = 1;
    // The vice stands beyond x 8.5.
    g_cut_step_arbor_check = [](const double*, const double tip[3]) {
        if (tip[0] > 8.5)
            g_chk_tool_vice = 1;
    };
    WorkModel* w = box(12, 10, 10, 1.0);
    select(1);
    work_cut_step();
    EXPECT_EQ(g_layout_results[3].code, 6);
    EXPECT_EQ(g_chk_tool_vice, 1);
    (void)w;

    // Tool 4 current: tool 3 shares its offsets and is not recorded this step; tools 1 and 2
    // remove material (ATTACHMENT). Tool 3's old VICE record must not raise the vice again.
    g_chk_tool_vice = 0;
    g_chk_cut_flags = {};
    select(4);
    work_cut_step();
    EXPECT_EQ(g_layout_results[1].code, 5);
    EXPECT_EQ(g_chk_cut_flags.attachment, 1);
    EXPECT_EQ(g_chk_tool_vice, 0);
}

TEST_F(CutStep, StepAndToolListExcludeEachOther)
{
    WorkModel* w = box(12, 10, 10, 1.0);
    (void)w;
    select(1);
    work_tool_list_begin();
    EXPECT_EQ(g_cut_busy.load(), 1);
    std::atomic<int> stepped{0};
    std::thread sim([&] {
        work_cut_step();
        stepped = 1;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(stepped.load(), 0);  // waits while the view holds the tool
    work_tool_list_end();
    sim.join();
    EXPECT_EQ(stepped.load(), 1);
    EXPECT_EQ(g_cut_busy.load(), 0);
}
