// A rapid move that "IGNORE G00" turns into a jump shows where it ended: the run redraws the
// position cells after it, so a run halted before the next block shows the tool at the jump's end.
#include "frame_fixture.h"

#include "gui/gui_panel.h"
#include "nc/nc_state.h"
#include "shell/run_window.h"

#include <atomic>

namespace {

// The program X the panel's position cells were last drawn with (the information panel draws
// them as well: this only notes the value).
std::atomic<double> s_drawn_x{-1.0};

const GuiPanelOps s_noting_panel = {
    [](wxDC& dc, int group) {
        if (group == PANE_POSITIONS_ALL || group == PANE_POSITIONS)
            s_drawn_x = g_prog_pos[0];
        panel_info_ops().draw_group(dc, group);
    },
    [](wxDC& dc, int cell, const char* text, int style) { panel_info_ops().draw_cell(dc, cell, text, style); },
    [](const wxMouseEvent& e) { return panel_info_ops().mouse(e); },
};

}  // namespace

TEST_F(FrameTest, AnIgnoredRapidRedrawsThePositionsAtItsEnd)
{
    gui_panel_install(&s_noting_panel);
    start();
    define_stock();
    put("jumps.nc", "G90 G54\nG00 X10. Y10. Z10.\nG00 X20.\nG00 X30.\nM30\n");
    select_nc("jumps.nc");
    g_settings.ignore_g00 = 1;
    // Single block: the run halts before each block, where nothing else redraws the cells.
    frame_command(ID_STOP_NONE + 3, 0);
    frame_command(ID_RUN_RESULT, 0);
    auto shown_line = [] {
        int line = 0;
        char text[RUN_SHOWN_TEXT_SIZE];
        run_copy_shown_line(&line, text);
        return line;
    };
    // Each halt after a jump: the cells show where the jump ended.
    std::vector<double> jumps;
    double last_x = g_prog_pos[0];
    int line = -1;
    while (g_run_mode.load() > 0) {
        ASSERT_TRUE(gui_wait_for([&] { return g_run_mode.load() == 0 || (g_run_paused.load() && shown_line() != line); },
                                 5000));
        if (g_run_mode.load() == 0)
            break;
        line = shown_line();
        const double x = g_prog_pos[0];
        if (x != last_x) {
            jumps.push_back(x);
            EXPECT_TRUE(gui_wait_for([x] { return s_drawn_x.load() == x; }, 2000)) << "the cells after the jump to X" << x;
            last_x = x;
        }
        key('G');
    }
    EXPECT_EQ(jumps, (std::vector<double>{10.0, 20.0, 30.0}));
    ASSERT_TRUE(wait_run_end());
    frame_command(ID_STOP_NONE, 0);
    g_settings.ignore_g00 = 0;
    gui_panel_install(nullptr);
}
