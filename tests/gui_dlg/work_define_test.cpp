// The work definition dialogs: what they show and store, and the works their commands make,
// compared with the works the command line's box and cylinder make.
#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/settings.h"
#include "driver.h"
#include "ext/script_state.h"
#include "fixture.h"
#include "gui/dlg.h"
#include "gui/gui_cmd.h"
#include "kin/kin_display.h"
#include "plat/ini.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "work/bounds.h"
#include "work/work.h"
#include "work/work_enable.h"

#include <cstring>

namespace {

using WorkDefinition = DialogTest;

// The command line's stock definition, loaded as the automation sequence loads it.
WorkCopy command_line_work(int kind, const double values[6], int axis)
{
    // Dropping the old work first means that a load which makes nothing cannot pass by leaving the
    // dialog's work in place. Callers must therefore copy that work before they call.
    drop_work();
    g_work_def_kind = kind;
    // Kind 1 fills the box values; other kinds, such as the 3 used for the cylinder, fill the
    // cylinder values. Six doubles are read in either case.
    std::memcpy(kind == 1 ? g_cmd_box : g_cmd_cylinder, values, 6 * sizeof(double));
    g_cmd_cylinder_axis = axis;
    // Marks the load as one from the command line, which asks nothing. It is cleared again right
    // after the command so that later loads are not affected.
    g_auto_load_work = 1;
    g_stock_path[0] = 0;
    EXPECT_EQ(cmd_dispatch(ID_WORK_LOAD, 0), CMD_DONE);
    g_auto_load_work = 0;
    EXPECT_NE(current_work(), nullptr);
    // ASSERT cannot be used in a function that returns a value, so a missing work is reported
    // above and an empty copy is returned instead of following a null pointer.
    return current_work() ? copy_work(*current_work()) : WorkCopy{};
}

}  // namespace

TEST_F(WorkDefinition, BoxByTwoPointsEqualsTheCommandLineBox)
{
    expect_dialogs({[](wxDialog* d) {
        // Fields 142 to 144 take the minimum corner, 145 to 147 the maximum corner and 140 the
        // pitch.
        type_all(d, {{142, "10"}, {143, "-20"}, {144, "-30"}, {145, "60.5"}, {146, "20"},
                     {147, "0"}, {140, "0.5"}});
        press_ok(d);
    }});
    EXPECT_EQ(gui_cmd_run(ID_WORK_TWO_POINTS, 0), 1);
    ASSERT_NE(current_work(), nullptr);
    const WorkCopy from_dialog = copy_work(*current_work());
    // X runs from 10 to 60.5, which is 50.5 / 0.5 = 101 steps and so 102 lines.
    EXPECT_EQ(from_dialog.n[0], 102);
    EXPECT_EQ(from_dialog.pitch, 0.5);

    const double box[6] = {10, -20, -30, 60.5, 20, 0};
    // The helper has no argument for the pitch, so the global must hold the dialog's pitch before
    // the call or the two grids would differ.
    g_work_pitch = 0.5;
    expect_same_work(from_dialog, command_line_work(1, box, 0));
}

// The button 1376 selects axis 1, and the six typed numbers go to the command line in the same
// order, so any difference must come from the way the work is made.
TEST_F(WorkDefinition, CylinderEqualsTheCommandLineCylinder)
{
    expect_dialogs({[](wxDialog* d) {
        click(d, 1376);
        type_all(d, {{1370, "5"}, {1371, "-40"}, {1372, "-10"}, {1381, "60"}, {1382, "25"},
                     {1384, "10"}});
        press_ok(d);
    }});
    EXPECT_EQ(gui_cmd_run(ID_WORK_CYLINDER, 0), 1);
    ASSERT_NE(current_work(), nullptr);
    EXPECT_EQ(g_settings.cylinder_axis, 1);
    const WorkCopy from_dialog = copy_work(*current_work());

    const double cylinder[6] = {5, -40, -10, 60, 25, 10};
    expect_same_work(from_dialog, command_line_work(3, cylinder, 1));
}

// The fields show the machine value less the offset, and OK adds the offset again: 10 typed in X
// is stored as 10 + 100 = 110.
TEST_F(WorkDefinition, PointsTypedInWorkCoordinatesAreKeptInMachineCoordinates)
{
    const double offset[3] = {100, 0, -50};
    for (int a = 0; a < 3; a++)
        g_work_offset[a] = offset[a];
    g_settings.input_coordinate = 1;
    run_dialog(148, [](wxDialog* d) {
        EXPECT_TRUE(is_checked(d, 1424));
        EXPECT_EQ(text_of(d, 147), "  80.000");  // the stored 30 less the offset's -50
        type(d, 142, "10");
        press_ok(d);
    });
    EXPECT_EQ(g_settings.box_min[0], 110.0);
    // Z was not edited but has been converted both ways, 30 to 80 and back, and must come out
    // exactly.
    EXPECT_EQ(g_settings.box_max[2], 30.0);
    run_dialog(148, [](wxDialog* d) {
        EXPECT_EQ(text_of(d, 142), "  10.000");
        // Switching to machine coordinates shows the same point in that system.
        click(d, 1423);
        EXPECT_EQ(text_of(d, 142), " 110.000");
        press_cancel(d);
    });
}

// The choice between the systems matters only when they differ. An offset in X alone is enough to
// open it in the three dialogs.
TEST_F(WorkDefinition, TheCoordinateChoiceIsGreyedWhileBothSystemsCoincide)
{
    struct Case {
        int dialog;
        double offset_x;
        bool enabled;
    } const cases[] = {{278, 0, false}, {148, 0, false}, {288, 0, false},
                       {278, 5, true},  {148, 5, true},  {288, 5, true}};
    for (const Case& c : cases) {
        g_work_offset[0] = c.offset_x;
        auto check = [&c](wxDialog* d) {
            EXPECT_EQ(is_enabled(d, 1423), c.enabled) << c.dialog;
            EXPECT_EQ(is_enabled(d, 1424), c.enabled) << c.dialog;
            press_cancel(d);
        };
        // Dialog 288 is opened through its own function, so its script is queued by hand; the
        // other two go through run_dialog by their number.
        if (c.dialog == 288) {
            expect_dialogs({check});
            dlg_stock_coordinates_run(test_frame());
        } else {
            run_dialog(c.dialog, check);
        }
    }
}

// In dialog 286 the click itself stores the start point, so it survives Cancel. The other two
// store it on OK.
TEST_F(WorkDefinition, OnlyTheOriginBoxWritesItsStartPointThrough)
{
    for (int dialog : {286, 278, 148}) {
        // Cleared for each dialog, so that a 0 after Cancel shows the click was dropped and not
        // just that an older value was kept.
        g_settings.new_control_point = 0;
        run_dialog(dialog, [](wxDialog* d) {
            click(d, 1243);
            press_cancel(d);
        });
        EXPECT_EQ(g_settings.new_control_point, dialog == 286 ? 1 : 0) << dialog;
        // The second run uses another choice, 2, so its result cannot be mistaken for the 1 that
        // the first run may have stored.
        run_dialog(dialog, [](wxDialog* d) {
            click(d, 1244);
            press_ok(d);
        });
        EXPECT_EQ(g_settings.new_control_point, 2) << dialog;
    }
}

TEST_F(WorkDefinition, DetailChangesOnlyThePitchOfTheNextWork)
{
    const double box[6] = {0, 0, 0, 20, 20, 10};
    ASSERT_TRUE(cmd_work_define_box(box));
    // Two dialogs are nested here. The click on 1358 opens the pitch dialog, whose script, the
    // second one, runs to its end before the click returns. That is why field 140 already shows
    // the new pitch on the next line.
    expect_dialogs({[](wxDialog* d) {
                        click(d, 1358);
                        EXPECT_EQ(text_of(d, 140), "0.500");
                        press_cancel(d);
                    },
                    [](wxDialog* pitch) {
                        type(pitch, 140, "0.5");
                        press_ok(pitch);
                    }});
    gui_dialog_open(148, test_frame());
    // The pitch was confirmed in its own dialog, so cancelling the outer one does not take it
    // back. The grid in use keeps 1.0 for as long as its work exists.
    EXPECT_EQ(g_settings.work_pitch_start, 0.5);
    EXPECT_EQ(g_work_pitch, 1.0);
    EXPECT_EQ(current_work()->pitch, 1.0);

    // Without a work the new pitch is the grid's pitch at once.
    drop_work();
    expect_dialogs({[](wxDialog* d) {
                        click(d, 1358);
                        press_cancel(d);
                    },
                    [](wxDialog* pitch) {
                        type(pitch, 140, "0.25");
                        press_ok(pitch);
                    }});
    gui_dialog_open(278, test_frame());
    EXPECT_EQ(g_work_pitch, 0.25);
}

// The second script edits the point while the click on 1245 in the first is still waiting. The
// result outlasts the Cancel of the outer dialog, both in the settings and in the ini text.
TEST_F(WorkDefinition, TheSpecifiedPointIsEditedAndSavedAtOnce)
{
    g_work_offset[0] = 10;
    expect_dialogs({[](wxDialog* d) {
                        EXPECT_EQ(text_of(d, 1246), "( 0.000, 0.000, 100.000 )");
                        click(d, 1245);
                        // The typed 12.5 is in work coordinates, so the offset of 10 makes it
                        // 22.5. Y has no offset, and Z was not touched. The edited text is also
                        // written without the blanks of the earlier one.
                        EXPECT_EQ(text_of(d, 1246), "(22.500,-3.000,100.000)");
                        press_cancel(d);
                    },
                    [](wxDialog* point) {
                        EXPECT_EQ(text_of(point, 156), "    0.000");
                        click(point, 1399);  // typed in work coordinates
                        type(point, 156, "12.5");
                        type(point, 157, "-3");
                        press_ok(point);
                    }});
    gui_dialog_open(286, test_frame());
    EXPECT_EQ(g_settings.specified_point[0], 22.5);
    EXPECT_EQ(g_settings.specified_point[1], -3.0);
    EXPECT_NE(ini_text().find("SPECIFIED POINT=(22.500,-3.000,100.000)"), std::string::npos)
        << ini_text();
}

// The axes are checked in the order X, Y, Z and the first bad one is reported: the case with all
// three reversed names X alone. Equal limits count as reversed too, as the Y case with 5 and 5
// shows.
TEST_F(WorkDefinition, ReversedCornersAreRefusedAxisByAxis)
{
    struct Case {
        int english;
        double box[6];
        const char* text;
    } const cases[] = {
        {1, {50, 0, 0, 10, 10, 10}, "The maximum and the minimum of X value are reversed."},
        {1, {0, 5, 0, 10, 5, 10}, "The maximum and the minimum of Y value are reversed."},
        {0, {0, 0, 9, 10, 10, -1}, "Z値の最大最小が逆転しています"},
        {0, {9, 9, 9, 1, 1, 1}, "X値の最大最小が逆転しています"},
    };
    for (const Case& c : cases) {
        g_english_ui = c.english;
        expect_dialogs({[&c](wxDialog* d) {
            // The six ids follow the order of the array, the three minima and then the three
            // maxima.
            for (int k = 0; k < 6; k++)
                type(d, 142 + k, std::to_string(c.box[k]).c_str());
            press_ok(d);
        }});
        gui_cmd_run(ID_WORK_TWO_POINTS, 0);
        // The script needs no Cancel after the refusal, unlike that of the pitch dialog. The
        // message is collected after the command, and no work may have been made.
        const auto shown = take_messages();
        ASSERT_EQ(shown.size(), 1u) << c.text;
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].caption, "VELMOR5000");
        EXPECT_EQ(current_work(), nullptr);
    }
}

TEST_F(WorkDefinition, TheOriginBoxLiesAboutTheWorkpieceOrigin)
{
    // G54 at (10, 20, 30).
    g_work_offsets[1][0] = 10;
    g_work_offsets[1][1] = 20;
    g_work_offsets[1][2] = 30;
    g_work_offset_index = 1;
    expect_dialogs({[](wxDialog* d) {
        click(d, 1461);  // X centred, width 100, margins 5 and 2
        type(d, 1464, "100");
        type(d, 1466, "5");
        type(d, 1468, "2");
        click(d, 1470);  // Y front at the origin, width 40
        type(d, 1474, "40");
        click(d, 1482);  // Z top at the origin, height 20, bottom margin 1
        type(d, 1484, "20");
        type(d, 1486, "1");
        press_ok(d);
    }});
    gui_cmd_run(ID_WORK_BY_ORIGIN, 0);
    ASSERT_NE(current_work(), nullptr);
    // The alignment is stored as 0 for centred, -1 for the minimum side at the origin and 1 for
    // the maximum side at the origin.
    EXPECT_EQ(g_settings.size2_align[0], 0);
    EXPECT_EQ(g_settings.size2_align[1], -1);
    EXPECT_EQ(g_settings.size2_align[2], 1);
    double lo[3], hi[3];
    work_material_bounds(current_work(), lo, hi);
    // X is 100 wide about 10, so -40 to 60, and the margins widen it to -45 and 62. Y starts at 20
    // and is 40 deep. Z hangs 20 below 30, and the bottom margin takes it from 10 to 9.
    const double want[6] = {-45, 20, 9, 62, 60, 30};
    for (int a = 0; a < 3; a++) {
        EXPECT_DOUBLE_EQ(lo[a], want[a]) << a;
        EXPECT_DOUBLE_EQ(hi[a], want[3 + a]) << a;
    }
    // The control point went to the new work's minimum corner and top, and the choice is kept.
    EXPECT_NE(ini_text().find("NEW CONTROL POINT=BOX-TOP"), std::string::npos);
}

// Goes through the three choices: 1398 is set while the work is in use, 1397 ignores it and 1396
// deletes it.
TEST_F(WorkDefinition, DeleteIgnoreAndEnable)
{
    const double box[6] = {0, 0, 0, 20, 20, 10};
    ASSERT_TRUE(cmd_work_define_box(box));
    expect_dialogs({[](wxDialog* d) {
        EXPECT_TRUE(is_checked(d, 1398));
        click(d, 1397);
        press_ok(d);
    }});
    gui_cmd_run(ID_WORK_ENABLE, 0);
    // Ignoring sets just the flag; the work stays in memory, and the next opening shows 1397 as
    // chosen.
    EXPECT_EQ(g_work_ignore, 1);
    EXPECT_NE(current_work(), nullptr);

    expect_dialogs({[](wxDialog* d) {
        EXPECT_TRUE(is_checked(d, 1397));
        click(d, 1396);
        press_ok(d);
    }});
    gui_cmd_run(ID_WORK_ENABLE, 0);
    EXPECT_EQ(current_work(), nullptr);
    // Deleting also clears the ignore flag, so that it does not stay set once the work it applied
    // to is gone.
    EXPECT_EQ(g_work_ignore, 0);
}
