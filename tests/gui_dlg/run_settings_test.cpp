// The run and input settings dialogs: block skip, pitches, tool parameters, panes, movie, the
// control point with its cut, the discolouration regions and the read settings of stock files.
#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/panel_cells.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_select.h"
#include "driver.h"
#include "ext/script_state.h"
#include "fixture.h"
#include "gui/dlg.h"
#include "gui/gui_cmd.h"
#include "models/place.h"
#include "nc/nc_state.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "sim/video.h"
#include "view/pick.h"
#include "work/bounds.h"
#include "work/cut_state.h"
#include "work/work.h"

#include <cstring>

namespace {

using RunSettings = DialogTest;

}  // namespace

// Ticks a chosen set of switch boxes, presses OK and reads back the switch array and the summary
// flag. The case with switches 1 and 9 still expects 1 in the flag, so it is a yes or no value and
// not a count.
TEST_F(RunSettings, BlockSkipSwitches)
{
    struct Case {
        std::vector<int> on;
        uint8_t any;
    } const cases[] = {{{3}, 1}, {{}, 0}, {{1, 9}, 1}};
    for (const Case& c : cases) {
        std::memset(g_block_skip_switches, 0, sizeof g_block_skip_switches);
        // Preset to 1 so that the case with no box ticked, which expects 0, shows that OK clears
        // the flag.
        g_block_skip_any = 1;
        // The script has to be queued before the command, since the results are read as soon as
        // gui_cmd_run returns.
        expect_dialogs({[&c](wxDialog* d) {
            // The box ids run in step with the switch numbers: switch 3 is control 1171 and switch
            // 9 is control 1177.
            for (int k : c.on)
                click(d, 1168 + k);
            press_ok(d);
        }});
        gui_cmd_run(ID_BLOCK_SKIP, 0);
        EXPECT_EQ(g_block_skip_any, c.any);
        for (int k : c.on)
            EXPECT_EQ(g_block_skip_switches[k], 1) << k;
    }
}

// With the automatic move pitch on, field 141 can no longer be typed in; it shows the work pitch
// times the factor, here 0.5 * 2 = 1.000. The product is read before OK, so it has to be refreshed
// while typing.
TEST_F(RunSettings, TheMovePitchFollowsTheRate)
{
    // The click on 1173 toggles, so the test must start from the manual state for that click to
    // turn the automatic pitch on.
    g_settings.move_pitch_auto = 0;
    run_dialog(139, [](wxDialog* d) {
        EXPECT_FALSE(is_enabled(d, 1174));
        click(d, 1173);
        EXPECT_FALSE(is_enabled(d, 141));
        EXPECT_TRUE(is_enabled(d, 1174));
        type(d, 140, "0.5");
        type(d, 1174, "2");
        EXPECT_EQ(text_of(d, 141), "1.000");
        press_ok(d);
    });
    EXPECT_EQ(g_settings.work_pitch_start, 0.5);
    EXPECT_EQ(g_move_pitch, 1.0);
    EXPECT_EQ(g_settings.move_pitch_auto, 1);
    EXPECT_EQ(g_settings.move_pitch_factor, 2.0);
}

// The two pitches have different limits. A work pitch of 0 is refused, and so is the text "x",
// which holds no number; a move pitch of 0 is accepted and a negative one refused.
TEST_F(RunSettings, APitchOfZeroOrLessIsRefused)
{
    struct Case {
        int english;
        const char* work;
        const char* move;
        bool accepted;
    } const cases[] = {
        {1, "0", "1", false},  {0, "-1", "1", false}, {1, "x", "1", false},
        {0, "1", "-0.1", false}, {1, "0.2", "0", true},
    };
    for (const Case& c : cases) {
        g_english_ui = c.english;
        // Both pitches are set again for each case, so a stored value cannot come from the case
        // before.
        g_settings.work_pitch_start = 1.0;
        g_move_pitch = 1.0;
        run_dialog(139, [&c](wxDialog* d) {
            type(d, 140, c.work);
            type(d, 141, c.move);
            press_ok(d);
            // The messages are taken while the script still runs. After a refusal the dialog stays
            // open and needs Cancel, whereas an accepted OK has closed it and the script must
            // simply return.
            const auto shown = take_messages();
            if (c.accepted) {
                EXPECT_TRUE(shown.empty());
                return;
            }
            ASSERT_EQ(shown.size(), 1u) << c.work << " " << c.move;
            EXPECT_EQ(shown[0].text, c.english ? "The pitch is 0.0 or less."
                                               : "ピッチが0.0以下になっています。");
            EXPECT_EQ(shown[0].caption, c.english ? "Warning" : "警告");
            press_cancel(d);
        });
        EXPECT_EQ(g_settings.work_pitch_start, c.accepted ? 0.2 : 1.0) << c.work;
        EXPECT_EQ(g_move_pitch, c.accepted ? 0.0 : 1.0) << c.move;
    }
}

// An automatic pitch carries a note in the Japanese interface and an empty text in the English
// one. The first run relies on the fixture starting in Japanese.
TEST_F(RunSettings, ProvisionalMarksAreJapaneseOnly)
{
    g_settings.work_pitch_auto = 1;
    g_settings.move_pitch_auto = 1;
    run_dialog(139, [](wxDialog* d) {
        EXPECT_EQ(text_of(d, 1175), "(仮)");
        EXPECT_EQ(text_of(d, 1176), "(仮)");
        EXPECT_FALSE(is_enabled(d, 140));
        EXPECT_TRUE(is_enabled(d, 1172));
        // The number is right-aligned to ten characters, so the leading blanks belong to the
        // expected text.
        EXPECT_EQ(text_of(d, 1172), "     20000");
        // Turning the automatic move pitch off must clear its note at once, without waiting for
        // OK.
        click(d, 1173);
        EXPECT_EQ(text_of(d, 1176), "");
        press_cancel(d);
    });
    // The box of the work pitch was not touched above, so an empty 1175 now comes from the
    // language alone.
    g_english_ui = 1;
    run_dialog(139, [](wxDialog* d) {
        EXPECT_EQ(text_of(d, 1175), "");
        EXPECT_EQ(text_of(d, 1176), "");
        press_cancel(d);
    });
}

// The notes keep their place beside the pitches whichever boxes are ticked: the check boxes after
// them never cover them.
TEST_F(RunSettings, ProvisionalMarksStayUncoveredAsTheBoxesAreTicked)
{
    for (int start : {0, 1}) {
        g_settings.work_pitch_auto = start;
        g_settings.move_pitch_auto = start;
        run_dialog(139, [start](wxDialog* d) {
            // The 0 stands for the dialog as it opens. The four clicks then pass through the
            // combinations of the two boxes: from both off, they go to first on, both on, second
            // on and both off again.
            for (int box : {0, 1171, 1173, 1171, 1173}) {
                if (box)
                    click(d, box);
                // ADD_FAILURE lets the loop go on, so one run reports the covered controls of all
                // the states.
                for (const std::string& c : clipped_controls(d))
                    ADD_FAILURE() << "auto " << start << ", after " << box << ": " << c;
            }
            // By now both boxes have been clicked twice, so the picture shows the state the dialog
            // opened with.
            screenshot(d, "pitch_notes_" + std::to_string(start));
            press_cancel(d);
        });
    }
}

// Checks that a field shows the stored parameter with two decimals, and that a typed one reaches
// its parameter on OK.
TEST_F(RunSettings, ToolParameters)
{
    g_toolkind_params.grinder_width = 3.0f;
    run_dialog(137, [](wxDialog* d) {
        EXPECT_EQ(text_of(d, 132), "3.00");
        EXPECT_EQ(text_of(d, 129), "0.50");
        type(d, 136, "0.1");
        press_ok(d);
    });
    // Compared in single precision: 0.1 as a double is a different number and would not match.
    EXPECT_EQ(g_toolkind_params.hera_width, 0.1f);
}

TEST_F(RunSettings, PanesFollowingTheWindow)
{
    // 127 is used twice here, as the number of the dialog and as the id of a control inside it.
    run_dialog(127, [](wxDialog* d) {
        EXPECT_TRUE(is_checked(d, 127));
        EXPECT_TRUE(is_checked(d, 130));
        click(d, 131);
        press_ok(d);
    });
    EXPECT_EQ(g_settings.panes_follow_resize, 1);
    EXPECT_EQ(g_settings.panes_follow_move, 0);
}

// Box 1408, the timing at every update, greys the other three while it is ticked. Box 1406 greys
// 1404 but leaves 1405 open, so two timings can be chosen together.
TEST_F(RunSettings, MovieTimingsGreyEachOther)
{
    g_avi_on_tool = g_avi_on_axis = g_avi_on_block = g_avi_every_update = 0;
    g_settings.video_name_mode = 0;
    run_dialog(284, [](wxDialog* d) {
        EXPECT_EQ(text_of(d, 1410), "VELMOR.AVI");
        click(d, 1408);
        EXPECT_FALSE(is_enabled(d, 1404));
        EXPECT_FALSE(is_enabled(d, 1405));
        EXPECT_FALSE(is_enabled(d, 1406));
        click(d, 1408);
        click(d, 1406);
        // Ticking and unticking 1408 must bring back the greying that 1406 causes. If it simply
        // enabled all three boxes, 1404 would wrongly be open afterwards.
        click(d, 1408);
        click(d, 1408);
        EXPECT_FALSE(is_enabled(d, 1404));
        EXPECT_TRUE(is_enabled(d, 1405));
        click(d, 1405);
        press_ok(d);
    });
    EXPECT_EQ(g_avi_on_block, 1);
    EXPECT_EQ(g_avi_on_axis, 1);
    EXPECT_EQ(g_avi_every_update, 0);
    EXPECT_EQ(g_avi_settings, 2);
    // Put back so that the chosen timings do not carry over into a later test.
    g_avi_on_block = g_avi_on_axis = g_avi_settings = 0;
}

// The machine position 150 less the work offset 100 gives 50 in work coordinates. The switch
// converts the fields in place, before anything is stored.
TEST_F(RunSettings, ControlPointSwitchesTheSystemOfTheFields)
{
    g_work_offset[0] = 100;
    g_coord_disp_mode = 1;
    g_mach_pos[0] = 150;
    run_dialog(155, [](wxDialog* d) {
        EXPECT_TRUE(is_checked(d, 1400));
        EXPECT_EQ(text_of(d, 156), "  150.000");
        click(d, 1399);
        EXPECT_EQ(text_of(d, 156), "   50.000");
        // Choosing the system that is already active must not convert again; a second subtraction
        // would show -50.
        click(d, 1399);
        EXPECT_EQ(text_of(d, 156), "   50.000");
        press_cancel(d);
    });
    g_coord_disp_mode = 0;
    g_mach_pos[0] = 0;
}

// Runs the command twice on a block with its top at Z 0: first to a point above it, then to one
// outside the stroke that is corrected to a point inside the block.
TEST_F(RunSettings, ControlPointCutsTheWorkOrStopsAtTheStroke)
{
    load_demo_definitions();
    // The definitions come first because the tool is selected from them, and the tool must be in
    // place before the control point is set.
    g_cur_tool_no = 1;
    tool_select(1, 1.0);
    const double box[6] = {0, 0, -30, 100, 100, 0};
    ASSERT_TRUE(cmd_work_define_box(box));
    // In the air: nothing to say.
    expect_dialogs({[](wxDialog* d) {
        click(d, 1400);
        type(d, 156, "50");
        type(d, 157, "50");
        type(d, 158, "200");
        press_ok(d);
    }});
    gui_cmd_run(ID_CONTROL_POINT, 0);
    EXPECT_TRUE(take_messages().empty());
    // Typed in machine coordinates: the program position is the typed one less the (zero) work
    // offset, and the machine axes follow from it with the tool's length.
    EXPECT_EQ(g_prog_pos[2], 200.0);

    // Beyond the X stroke (-500..500): alarm 91, and the dialog waits for a correction.
    expect_dialogs({[](wxDialog* d) {
        type(d, 156, "600");
        press_ok(d);
        // Taking the alarm here empties the list, so the count after the command covers just the
        // message about the cut.
        const auto shown = take_messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].caption.find("X"), std::string::npos) << shown[0].caption;
        EXPECT_TRUE(d->IsShown());
        type(d, 156, "50");
        // Y is not typed: the dialog opened on the last point, so 50 still stands. Z -5 lies 5
        // below the top of the block.
        type(d, 158, "-5");
        press_ok(d);
    }});
    gui_cmd_run(ID_CONTROL_POINT, 0);
    // Into the work: the cut is made and told.
    const auto shown = take_messages();
    EXPECT_EQ(shown.size(), 1u);
    const WorkModel* w = current_work();
    // The lines are stored row by row. At pitch 1 the box from 0 to 100 has 101 lines in a row, so
    // the line at X 50, Y 50 is 50 * 101 + 50 = 5100.
    const int32_t line = 50 * w->nx + 50;
    const int32_t n = w->z_counts[line];
    // Two entries mean one piece of material, from its bottom to its top. This is asserted first
    // because entry 1 is read next.
    ASSERT_EQ(n, 2);
    // Each line owns WORK_STRIDE slots, whether filled or not. The cast to size_t keeps the
    // product from being formed in 32 bits.
    EXPECT_EQ(w->z_depths[size_t(line) * WORK_STRIDE + 1], -5.0);
    // The new top carries the cutting pen's code with its lowest bit set.
    EXPECT_EQ(w->z_colours[size_t(line) * WORK_STRIDE + 1], uint8_t(g_cut_pen_code | 1));
}

// A region can be switched on once the one before it is on, and is locked while the next one is
// on.
TEST_F(RunSettings, DiscolourationRegionsNest)
{
    g_dlg_discolor = {{0, 0, 0}, 0, {0, 0, 0}, {0, 0, 0}};
    g_pick_point[2] = 12.3456789;
    run_dialog(217, [](wxDialog* d) {
        EXPECT_TRUE(is_enabled(d, 1017));
        EXPECT_FALSE(is_enabled(d, 1020));  // region 2 before region 1
        EXPECT_FALSE(is_enabled(d, 1018));
        click(d, 1017);
        EXPECT_TRUE(is_enabled(d, 1020));
        click(d, 1020);
        EXPECT_FALSE(is_enabled(d, 1017));  // region 1 stays on while region 2 is
        EXPECT_TRUE(is_enabled(d, 1023));
        // Copies the height of the picked point into the upper limit of region 1, although the box
        // of that region is greyed at this moment.
        click(d, 1170);
        EXPECT_EQ(text_of(d, 1018), "   12.346");
        type(d, 1021, "-4.5");
        press_ok(d);
    });
    EXPECT_EQ(g_dlg_discolor.mode, 2);
    EXPECT_EQ(g_dlg_discolor.on[0], 1);
    EXPECT_EQ(g_dlg_discolor.on[1], 1);
    // The stored limit is the rounded text of the field, 12.346, and not the 12.3456789 that was
    // picked.
    EXPECT_EQ(g_dlg_discolor.upper[0], 12.346f);
    EXPECT_EQ(g_dlg_discolor.lower[1], -4.5f);
}

// Switches on the scale of Y and the mirror of Z and leaves X off. X must come out with its scale
// of 1.0 although something was typed into its greyed field.
TEST_F(RunSettings, StlReadSettingsKeepTheNumbersOfAxesThatAreOff)
{
    g_stl_read_options = {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    g_settings.stl_axis = 0;
    run_dialog(282, [](wxDialog* d) {
        EXPECT_EQ(text_of(d, 1428), " 1.00000");
        EXPECT_FALSE(is_enabled(d, 1428));
        EXPECT_FALSE(is_enabled(d, 1437));
        click(d, 1426);
        EXPECT_TRUE(is_enabled(d, 1429));
        type(d, 1429, "2.5");
        type(d, 1432, "10");
        type(d, 1428, "9");  // greyed X: not taken
        click(d, 1436);
        type(d, 1439, "-3");
        click(d, 1400);
        press_ok(d);
    });
    const StlReadOptions& o = g_stl_read_options;
    EXPECT_EQ(o.scale_on[1], 1);
    EXPECT_EQ(o.scale[1], 2.5);
    EXPECT_EQ(o.scale_centre[1], 10.0);
    EXPECT_EQ(o.scale[0], 1.0);
    EXPECT_EQ(o.mirror_on[2], 1);
    EXPECT_EQ(o.mirror_plane[2], -3.0);
    EXPECT_EQ(g_settings.stl_axis, -3);
    g_stl_read_options = {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
}

TEST_F(RunSettings, ReverseSettingsGreyTheKeepBoxesForHeightFields)
{
    for (bool dmf : {true, false}) {
        // Set again for each pass, since the pass before has stored direction 2 here.
        g_dlg_reverse = {1, 0, 0, 0};
        expect_dialogs({[dmf](wxDialog* d) {
            EXPECT_EQ(is_enabled(d, 1330), !dmf);
            click(d, 162);
            // Box 1331 is clicked just in the pass where the keep boxes are open; for a height
            // field keep_pen has to stay 0.
            if (!dmf)
                click(d, 1331);
            press_ok(d);
        }});
        EXPECT_EQ(dlg_reverse_run(test_frame(), dmf), 1);
        EXPECT_EQ(g_dlg_reverse.direction, 2);
        EXPECT_EQ(g_dlg_reverse.keep_pen, dmf ? 0 : 1);
    }
}

TEST_F(RunSettings, AStlLoadAsksItsReadSettingsAndCancelKeepsTheWork)
{
    const double box[6] = {0, 0, 0, 10, 10, 10};
    ASSERT_TRUE(cmd_work_define_box(box));
    const std::string stl = std::string(VELMOR_TEST_DATA) + "/batch/box_golden.stl";
    std::snprintf(g_stock_path, sizeof g_stock_path, "%s", stl.c_str());
    // With the path given, the load takes g_stock_path as it is, so the read settings are the one
    // dialog to script.
    g_auto_path_given = 1;
    expect_dialogs({[](wxDialog* d) {
        EXPECT_NE(d->FindWindow(1458), nullptr);
        press_cancel(d);
    }});
    // Cancelling the read settings fails the command before the present work is touched. Its 11
    // lines in X are those of the box from 0 to 10 at pitch 1.
    EXPECT_EQ(cmd_dispatch(ID_WORK_LOAD, 0), CMD_FAILED);
    ASSERT_NE(current_work(), nullptr);
    EXPECT_EQ(current_work()->nx, 11);

    // A load from the command line asks nothing.
    g_auto_load_work = 1;
    EXPECT_EQ(cmd_dispatch(ID_WORK_LOAD, 0), CMD_DONE);
    g_auto_load_work = 0;
    // A count other than 11 shows that the file has replaced the box.
    EXPECT_NE(current_work()->nx, 11);
}
