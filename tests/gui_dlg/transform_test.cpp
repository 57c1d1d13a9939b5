// The work transformation dialogs and the work their commands give, compared with the command
// line's batch operations where one exists.
#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/settings.h"
#include "driver.h"
#include "ext/script_state.h"
#include "fixture.h"
#include "gui/dlg.h"
#include "gui/gui_cmd.h"
#include "kin/kin_display.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "work/bounds.h"
#include "work/cut_limits.h"
#include "work/work.h"
#include "work/work_offset.h"

#include <cstring>

namespace {

// Fixture for the transformation dialogs. These keep their last input in globals and propose it
// again, so SetUp gives each test the same starting values after the base class has done its own
// set-up.
class Transforms : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        g_dlg_transform = {{0, 0, 0}, 0, 90.0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        g_dlg_load_filter = 0;
        g_xyz_cut_remove = 0;
        g_offset_mode = 1;
    }
    // A failed ASSERT leaves this helper and not the test that called it.
    void define(const double box[6]) { ASSERT_TRUE(cmd_work_define_box(box)); }
};

// The X limits lie between two steps of the three-decimal display, so rounding to nearest,
// rounding outwards and keeping the exact value give different results.
const double k_box[6] = {-50.0004, -40, -30, 50.0004, 40, 0};

// Takes the three minima followed by the three maxima. The tolerance allows for rounding in sums
// but is far too small to hide the 0.0004 of k_box.
void expect_bounds(const double want[6])
{
    double lo[3], hi[3];
    work_material_bounds(current_work(), lo, hi);
    for (int a = 0; a < 3; a++) {
        EXPECT_NEAR(lo[a], want[a], 1e-9) << "min " << a;
        EXPECT_NEAR(hi[a], want[3 + a], 1e-9) << "max " << a;
    }
}

}  // namespace

// Without a turn or an offset both systems coincide and the choice is greyed, yet the stored
// choice must survive OK.
TEST_F(Transforms, MoveWithAnUnturnedWorkKeepsTheCoordinateChoice)
{
    define(k_box);
    g_settings.input_coordinate = 1;
    expect_dialogs({[](wxDialog* d) {
        EXPECT_FALSE(is_enabled(d, 1423));
        EXPECT_FALSE(is_enabled(d, 1424));
        EXPECT_TRUE(is_checked(d, 1424));
        EXPECT_EQ(text_of(d, 1045), "   0.000");
        type(d, 1045, "5");
        type(d, 1047, "-2.5");
        press_ok(d);
    }});
    gui_cmd_run(ID_WORK_MOVE, 0);
    EXPECT_EQ(g_settings.input_coordinate, 1);
    // The move adds 5 in X and -2.5 in Z: -50.0004 becomes -45.0004 and the top goes from 0 to
    // -2.5.
    const double moved[6] = {-45.0004, -40, -32.5, 55.0004, 40, -2.5};
    expect_bounds(moved);
    // The amounts are proposed again.
    run_dialog(224, [](wxDialog* d) {
        EXPECT_EQ(text_of(d, 1045), "   5.000");
        press_cancel(d);
    });
}

TEST_F(Transforms, RotationEqualsTheCommandLineRotation)
{
    define(k_box);
    expect_dialogs({[](wxDialog* d) {
        EXPECT_TRUE(is_checked(d, 1400));
        click(d, 1143);
        type(d, 1148, "90");
        press_ok(d);
    }});
    gui_cmd_run(ID_WORK_ROTATE, 0);
    // Nine numbers of orientation followed by three of origin. They are copied out because the
    // next define replaces the current work.
    double by_dialog[12];
    std::memcpy(by_dialog, current_work()->orient, sizeof current_work()->orient);
    std::memcpy(by_dialog + 9, current_work()->origin, sizeof current_work()->origin);

    define(k_box);
    // In this mode the command takes its axis and angle from the g_auto_rotate values. Axis 2 is
    // Z, the same as button 1143 in the dialog.
    g_batch_quiet = 1;
    g_auto_rotate_axis = 2;
    g_auto_rotate_angle = 90.0;
    EXPECT_EQ(cmd_dispatch(ID_WORK_ROTATE, 0), CMD_DONE);
    g_batch_quiet = 0;
    // Compared exactly, without a tolerance: both ways have to arrive at the same bits.
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(by_dialog[k], current_work()->orient[k]) << k;
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(by_dialog[9 + k], current_work()->origin[k]) << k;
    EXPECT_EQ(by_dialog[1], 1.0);  // X turned onto Y
}

TEST_F(Transforms, AnglesAreKeptInSinglePrecision)
{
    run_dialog(280, [](wxDialog* d) {
        type(d, 1148, "0.1");
        press_ok(d);
    });
    // This is the float nearest to 0.1 written out as a double. The typed angle passes through
    // single precision before it is stored.
    EXPECT_EQ(g_dlg_transform.turn_angle, 0.100000001490116119384765625);
    // Another dialog, but it stores its angle in the same turn_angle.
    run_dialog(235, [](wxDialog* d) {
        type(d, 1148, "0.2");
        type(d, 1147, "1.1");
        press_ok(d);
    });
    EXPECT_EQ(g_dlg_transform.turn_angle, double(0.2f));
    EXPECT_EQ(g_dlg_transform.swing_centre[1], double(1.1f));
}

TEST_F(Transforms, SwingOffersOnlyXAndYForZevFiles)
{
    struct Case {
        int filter;
        bool z_shown;
    } const cases[] = {{1, false}, {6, false}, {2, true}, {4, true}};
    for (const Case& c : cases) {
        g_dlg_load_filter = c.filter;
        // Z is set again for each case, because the pass before ended with Y stored.
        g_dlg_transform.turn_axis = 2;
        expect_dialogs({[&c](wxDialog* d) {
            EXPECT_EQ(d->FindWindow(1143)->IsShown(), c.z_shown) << c.filter;
            // A kept Z counts as X where Z is not offered; the axis' own centre is greyed.
            const int axis_button = c.z_shown ? 1143 : 1141;
            EXPECT_TRUE(is_checked(d, axis_button)) << c.filter;
            EXPECT_EQ(is_enabled(d, 1146), c.z_shown) << c.filter;
            EXPECT_EQ(is_enabled(d, 1149), !c.z_shown) << c.filter;
            // Choosing Y moves the greying: the X field opens and the Y field closes.
            click(d, 1142);
            EXPECT_TRUE(is_enabled(d, 1146));
            EXPECT_FALSE(is_enabled(d, 1147));
            press_ok(d);
        }});
        EXPECT_EQ(dlg_swing_run(test_frame()), 1);
        EXPECT_EQ(g_dlg_transform.turn_axis, 1);
    }
}

// The proposal is rounded outwards, -50.0004 to -50.001 and 50.0004 to 50.001, while -40 is exact
// and stays. Values left as proposed set no limit, so the work keeps its exact size.
TEST_F(Transforms, TheCutProposesABoxEnclosingTheWork)
{
    define(k_box);
    expect_dialogs({[](wxDialog* d) {
        EXPECT_EQ(text_of(d, 1015), " -50.001");
        EXPECT_EQ(text_of(d, 1016), "  50.001");
        EXPECT_EQ(text_of(d, 1017), " -40.000");
        EXPECT_EQ(text_of(d, 1019), "   0.000");
        press_ok(d);
    }});
    gui_cmd_run(ID_WORK_XYZ_CUT, 0);
    for (int f = 0; f < 6; f++)
        EXPECT_EQ(g_xyz_cut_limit_set[f], 0) << f;
    expect_bounds(k_box);
}

TEST_F(Transforms, AMaximumZBelowTheTopCutsOnlyThere)
{
    define(k_box);
    expect_dialogs({[](wxDialog* d) {
        type(d, 1019, "-12.5");
        press_ok(d);
    }});
    gui_cmd_run(ID_WORK_XYZ_CUT, 0);
    // The last flag belongs to the maximum of Z, the one field that was typed in.
    const int32_t want_flags[6] = {0, 0, 0, 0, 0, 1};
    for (int f = 0; f < 6; f++)
        EXPECT_EQ(g_xyz_cut_limit_set[f], want_flags[f]) << f;
    // X keeps 50.0004 and does not take the displayed 50.001, since a field that was not changed
    // does not cut.
    const double cut[6] = {-50.0004, -40, -30, 50.0004, 40, -12.5};
    expect_bounds(cut);

    // Removing the range instead: the top remains.
    define(k_box);
    expect_dialogs({[](wxDialog* d) {
        click(d, 1524);
        type(d, 1019, "-12.5");
        press_ok(d);
    }});
    gui_cmd_run(ID_WORK_XYZ_CUT, 0);
    EXPECT_EQ(g_xyz_cut_remove, 1);
    // Now the range up to -12.5 is what goes, and the material from there to 0 is left.
    const double top[6] = {-50.0004, -40, -12.5, 50.0004, 40, 0};
    expect_bounds(top);
}

TEST_F(Transforms, SwitchingTheCutsSystemShowsTheExtentInIt)
{
    define(k_box);
    g_work_offsets[1][0] = 100;
    g_work_offset_index = 1;
    // Filling the table and choosing the index is not enough: this call makes the offset the
    // active one, which the dialog then sees as a second system.
    ctl_apply_work_offset();
    run_dialog(216, [](wxDialog* d) {
        EXPECT_TRUE(is_enabled(d, 1424));
        click(d, 1424);
        EXPECT_EQ(text_of(d, 1015), "-150.000");
        // Shown as it is, without the widening of the opening: -49.9996 reads -50.000.
        EXPECT_EQ(text_of(d, 1016), " -50.000");
        // Back in machine coordinates 50.0004 reads 50.000, not the 50.001 proposed on opening.
        click(d, 1423);
        EXPECT_EQ(text_of(d, 1016), "  50.000");
        press_cancel(d);
    });
}

TEST_F(Transforms, OffsetEqualsTheCommandLineOffset)
{
    define(k_box);
    expect_dialogs({[](wxDialog* d) {
        EXPECT_TRUE(is_checked(d, 204));
        EXPECT_EQ(text_of(d, 206), "   5.000");
        click(d, 205);
        type(d, 206, "2");
        press_ok(d);
    }});
    gui_cmd_run(ID_WORK_OFFSET, 0);
    EXPECT_EQ(g_offset_mode, 2);
    EXPECT_EQ(g_settings.offset_value, 2.0);
    // Copied before the box is defined anew, which replaces the current work.
    const WorkCopy by_dialog = copy_work(*current_work());

    define(k_box);
    // The command works with the mode 2 and the value 2.0 that the dialog has just stored, so
    // neither may be reset in between.
    EXPECT_EQ(cmd_dispatch(ID_WORK_OFFSET, 1), CMD_DONE);
    expect_same_work(by_dialog, copy_work(*current_work()));
}
