// The jog of the panel's axis buttons: the press code under the mouse, one least increment or
// one degree at the press, the growing steps of the repeat, and a jog into the work that cuts
// it and stops with a finding.
#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/tool_select.h"
#include "gui_dlg/fixture.h"
#include "kin/kin_chain.h"
#include "nc/nc_state.h"
#include "shell/cmd_handlers.h"
#include "shell/pane_jog.h"
#include "defs/panel_cells.h"
#include "work/alarm_flags.h"
#include "sim/sim_move.h"
#include "work/bounds.h"
#include "work/work.h"

#include <cmath>
#include <vector>

namespace {

class JogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        load_demo_definitions();
        g_axis_count = 5;
        ini_read_settings_layout();
        tool_select(1, g_work_pitch);
        for (int i = 0; i < 5; ++i)
            g_prog_pos[i] = 0.0;
        g_prog_pos[2] = 100.0;
    }
    // The axis rows of the panel's layout for 5 axes: "+", "-", label, position.
    static void ini_read_settings_layout()
    {
        for (int k = 0; k < 5; ++k) {
            const int t = 37 + 15 * k;
            g_panel_cells[17 + k] = PanelCell{5, t, 20, t + 15};
            g_panel_cells[22 + k] = PanelCell{20, t, 35, t + 15};
            g_panel_cells[27 + k] = PanelCell{35, t, 65, t + 15};
        }
    }
    // The middle of a cell.
    static int mid_x(int cell) { return (g_panel_cells[cell].left + g_panel_cells[cell].right) / 2; }
    static int mid_y(int cell) { return (g_panel_cells[cell].top + g_panel_cells[cell].bottom) / 2; }
};

}  // namespace

TEST_F(JogTest, ThePressCodeComesFromTheRowAndTheButtonUnderThePointer)
{
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(2 * k + 2, pane_jog_code_at(mid_x(17 + k), mid_y(17 + k))) << k;
        EXPECT_EQ(2 * k + 1, pane_jog_code_at(mid_x(22 + k), mid_y(22 + k))) << k;
    }
    // The edge between two rows and the cells right of the buttons belong to no jog.
    EXPECT_EQ(0, pane_jog_code_at(mid_x(17), g_panel_cells[18].top));
    EXPECT_EQ(0, pane_jog_code_at(mid_x(27), mid_y(27)));
    // Row edges: 37 + 15 k, as the panel lays the axis rows.
    EXPECT_EQ(37, g_panel_cells[17].top);
    EXPECT_EQ(0, pane_jog_code_at(mid_x(17), 37));
    EXPECT_EQ(2, pane_jog_code_at(mid_x(17), 38));
    EXPECT_EQ(0, pane_jog_code_at(mid_x(17), 52));
}

TEST_F(JogTest, APressMovesOneIncrementOrOneDegree)
{
    ASSERT_EQ(1000, g_least_increment);
    EXPECT_EQ(SIM_HERE_CLEAR, pane_jog_press(2));  // X+
    EXPECT_DOUBLE_EQ(0.001, g_prog_pos[0]);
    EXPECT_EQ(SIM_HERE_CLEAR, pane_jog_press(3));  // Y-
    EXPECT_DOUBLE_EQ(-0.001, g_prog_pos[1]);
    g_prog_pos[3] = 10.0004;  // snapped to the grid after the move
    EXPECT_EQ(SIM_HERE_CLEAR, pane_jog_press(8));
    EXPECT_DOUBLE_EQ(11.0, g_prog_pos[3]);
    EXPECT_EQ(0, g_motion_mode);
}

TEST_F(JogTest, HoldingTheButtonGrowsTheStepByHalfUpTo1477Increments)
{
    const std::vector<int> want = {1, 2, 3, 5, 7, 11, 17, 25, 38, 57, 86, 129, 194, 291, 437, 656, 985,
                                   1477, 1477};
    double step = 1.0;
    std::vector<int> got;
    g_prog_pos[4] = 0.0;
    for (size_t i = 0; i < want.size(); ++i) {
        const double before = g_prog_pos[4];
        pane_jog_repeat(9, &step);  // rotary 2 "-": increments, not degrees
        got.push_back(int(std::lround((before - g_prog_pos[4]) * g_least_increment)));
    }
    EXPECT_EQ(want, got);
}

TEST_F(JogTest, AJogIntoTheWorkCutsItAndStopsWithAFinding)
{
    const double box[6] = {-50, -50, -30, 50, 50, 0};
    ASSERT_TRUE(cmd_work_define_box(box));
    g_prog_pos[2] = 0.005;
    int outcome = SIM_HERE_CLEAR;
    double step = 1.0;
    int ticks = 0;
    outcome = pane_jog_press(5);  // Z-
    while (outcome == SIM_HERE_CLEAR && ticks++ < 100)
        outcome = pane_jog_repeat(5, &step);
    EXPECT_EQ(SIM_HERE_FINDING, outcome);
    EXPECT_EQ(1, g_chk_cut_done);  // material was removed, not a structure hit
    double lo[3], hi[3];
    work_material_bounds(&g_works[g_cur_work], lo, hi);
    EXPECT_GT(ticks, 0);
    EXPECT_LT(g_tool_tip[2], 0.0);
    EXPECT_NEAR(0.0, hi[2], 1e-9);  // the top face is still there beside the tool
}
