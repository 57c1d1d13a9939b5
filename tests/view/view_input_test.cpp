// What the view window's wheel, timers, zoom box and keys do to the view, without a window.
#include "defs/mach.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "view/fixed_gl.h"
#include "view/view_input.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "view/work_gl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The view keeps its state in globals, so the fixture gives them known values before a test and
// puts back those that later tests could trip over. It opens no GL context, so the functions
// called here have to manage with that state alone.
class ViewInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_view_azimuth = 315.0, g_view_tilt = 45.0, g_view_zoom = 1.0, g_view_home_zoom = 1.0;
        g_view_perspective = 0;
        // The sines and cosines of the two angles are cached in globals of their own. They are
        // refreshed after the angles are written, otherwise they would still belong to the angles
        // of the test before.
        view_update_angle_trig();
        g_view_centre[0] = g_view_centre[1] = g_view_centre[2] = 0.0;
        // The zoom box test passes the same 320 x 240 to its calls, so the stored size and the
        // arguments agree.
        view_set_view_size(320, 240);
        g_wheel_reverse = 0;
        g_view_wheel_active = 0;
        g_view_ctrl_held = 0;
        g_view_changed = 0;
        g_view_spin_steps = 0;
        g_spin_anim_step = 0;
        g_view_zoom_box = g_view_zoom_box_corner = 0;
    }
    void TearDown() override
    {
        g_view_azimuth = 315.0, g_view_tilt = 45.0, g_view_zoom = 1.0;
        view_update_angle_trig();
        g_wheel_reverse = 0;
        g_view_ctrl_held = 0;
        g_view_wheel_active = 0;
        g_rot_type = 0;
        g_view_zoom_box = g_view_zoom_box_corner = 0;
    }
};

} // namespace

// The count is delta / 120 cut towards zero, and a result of zero becomes one notch of delta's
// sign: 359 gives 2, 60 gives 1 and -60 gives -1. A delta of 0 counts as negative and gives -1.
// The reverse setting flips the sign, so -360 gives 3.
TEST_F(ViewInput, WheelDeltasGiveWholeNotchesOfTheirSign)
{
    struct Case {
        int delta, reverse, notches;
    };
    const Case cases[] = {{60, 0, 1},   {120, 0, 1},  {240, 0, 2},   {360, 0, 3},  {-60, 0, -1},
                          {-360, 0, -3}, {0, 0, -1},  {359, 0, 2},   {120, 1, -1}, {-360, 1, 3}};
    for (const Case& c : cases) {
        g_wheel_reverse = c.reverse;
        EXPECT_EQ(view_wheel_notches(c.delta), c.notches) << c.delta << " reverse " << c.reverse;
    }
}

// Each notch multiplies the zoom by 1.1. A delta of 360 is three notches, 1.1 cubed or 1.331, and
// the further 60 counts as one more, which gives 1.4641.
TEST_F(ViewInput, WheelZoomEndsFiftyMillisecondsAfterTheLastNotch)
{
    EXPECT_EQ(view_wheel(360, 1000), 1) << "the first notch starts the timer";
    EXPECT_NEAR(g_view_zoom, 1.331, 1e-12);
    EXPECT_EQ(g_view_wheel_active, 1);
    EXPECT_EQ(view_wheel(60, 1030), 0) << "a later notch finds the timer running";
    EXPECT_NEAR(g_view_zoom, 1.4641, 1e-12);
    // Cleared after the zooming, so that the 1 expected at the end comes from the timer calls.
    g_view_changed = 0;
    // The last notch came at 1030, so the three timer calls see 25, 50 and 51 ms. Exactly 50 ms is
    // not enough; the wheel state ends at the first call beyond it.
    EXPECT_EQ(view_wheel_timer(1055), 0);
    EXPECT_EQ(view_wheel_timer(1080), 0);
    EXPECT_EQ(g_view_wheel_active, 1);
    EXPECT_EQ(view_wheel_timer(1081), 1);
    EXPECT_EQ(g_view_wheel_active, 0);
    EXPECT_EQ(g_view_changed, 1);
}

// A spin needs a step count other than zero and a release less than 75 ms after the last drag:
// 5074 - 5000 = 74 spins, 75 does not.
TEST_F(ViewInput, OnlyAQuickReleaseOfARotatingDragSpins)
{
    g_view_spin_steps = 3;
    g_view_last_drag_time = 5000;
    EXPECT_TRUE(view_spin_starts(5050));
    EXPECT_TRUE(view_spin_starts(5074));
    EXPECT_FALSE(view_spin_starts(5075));
    EXPECT_FALSE(view_spin_starts(5080));
    g_view_spin_steps = 0;
    EXPECT_FALSE(view_spin_starts(5010));
    // A zoom or pan drag leaves no drag time: its release never spins.
    g_view_spin_steps = 3;
    // Measured from 0, a release at 5010 would lie far outside the 75 ms as well.
    g_view_last_drag_time = 0;
    EXPECT_FALSE(view_spin_starts(5010));
}

// One tick applies the whole step count at 2.5 degrees a step, to the azimuth for axis 1 and to
// the tilt for axis 2, and leaves the other angle alone. Results are kept from 0 up to but not
// including 360, so 1 - 2.5 becomes 358.5.
TEST_F(ViewInput, SpinStepsWrapTheirAngle)
{
    struct Case {
        int axis, steps;
        double azimuth, tilt, want_azimuth, want_tilt;
    };
    const Case cases[] = {
        {1, 2, 358.0, 45.0, 3.0, 45.0},     // 358 + 5 -> 3
        {1, -2, 2.0, 45.0, 357.0, 45.0},    // 2 - 5 -> 357
        {1, 2, 10.0, 200.0, 5.0, 200.0},    // upside down the azimuth turns the other way
        {2, 4, 0.0, 355.0, 0.0, 5.0},       // 355 + 10 -> 5
        {2, 4, 0.0, 350.0, 0.0, 0.0},       // reaching 360 wraps to 0
        {2, -1, 0.0, 1.0, 0.0, 358.5},
    };
    for (const Case& c : cases) {
        g_view_spin_axis = c.axis, g_view_spin_steps = c.steps;
        g_view_azimuth = c.azimuth, g_view_tilt = c.tilt;
        view_spin_tick();
        EXPECT_DOUBLE_EQ(g_view_azimuth, c.want_azimuth) << c.azimuth << " " << c.steps;
        EXPECT_DOUBLE_EQ(g_view_tilt, c.want_tilt) << c.tilt << " " << c.steps;
    }
}

// Starting the animation needs a spinning table, rotation type 2 or 3 and run mode 1. Once it
// runs, a table that still spins keeps it alive in another run mode, and run mode 1 keeps it alive
// on other machine types. The struct lists spins before running and run mode, while the call takes
// spins last.
TEST_F(ViewInput, SpinAnimationRunsForSpinningTablesInRealCutRuns)
{
    struct Case {
        int rot_type, spins, running, run_mode, wanted;
    };
    const Case cases[] = {
        {2, 1, 0, 1, 1},  // a spinning table in a real-cut run starts it
        {3, 1, 0, 1, 1},  // also on a MIX machine
        {2, 1, 0, 2, 0},  // a skip run does not start it
        {2, 0, 0, 1, 0},  // nothing spins
        {1, 1, 0, 1, 0},  // a HEAD machine has no table to turn
        {2, 1, 1, 0, 1},  // a running animation outlives the run while the table spins
        {2, 0, 1, 0, 0},  // ... and stops when it no longer does
        {0, 0, 1, 1, 1},  // kept during a real-cut run on other machines
        {0, 0, 1, 2, 0},
    };
    for (const Case& c : cases) {
        g_rot_type = c.rot_type;
        // Any step other than zero would do: a wanted animation must leave it alone, and a refused
        // one must set it back to 0.
        g_spin_anim_step = 7;
        EXPECT_EQ(view_spin_anim_wanted(c.running, c.run_mode, c.spins), c.wanted)
            << c.rot_type << " " << c.spins << " " << c.running << " " << c.run_mode;
        EXPECT_EQ(g_spin_anim_step, c.wanted ? 7 : 0);
    }
    // Step 35 is the last one. The next tick returns to 0, so a full turn takes 36 steps.
    g_spin_anim_step = 34;
    view_spin_anim_tick();
    EXPECT_EQ(g_spin_anim_step, 35);
    view_spin_anim_tick();
    EXPECT_EQ(g_spin_anim_step, 0);
}

// The result names the turning axis: 3 for the first table axis, 4 for the second, 0 for none.
// Type 4 in either table slot selects that slot's axis, and so does a continuous rotation flag.
// With rotation type 3 a first table of type 4 gives axis 4 instead of 3.
TEST_F(ViewInput, SpunAxisFollowsTheLatheTableOrTheContinuousRotation)
{
    struct Case {
        int rot_type, table_type, table2_type, rotation1, rotation2, axis;
    };
    const Case cases[] = {{2, 4, 0, 0, 0, 3}, {2, 0, 4, 0, 0, 4}, {2, 0, 0, 0, 1, 4},
                          {2, 0, 0, 1, 0, 3}, {3, 4, 0, 0, 0, 4}, {2, 0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        g_rot_type = c.rot_type;
        EXPECT_EQ(view_spun_axis(c.table_type, c.table2_type, c.rotation1, c.rotation2), c.axis)
            << c.rot_type << c.table_type << c.table2_type << c.rotation1 << c.rotation2;
    }
}

// The calls depend on their order: begin enters the mode, press stores the first corner, track
// compares the pointer with that corner, and release zooms and leaves the mode.
TEST_F(ViewInput, ZoomBoxCursorsNormalisedCornersAndTheSmallerRatio)
{
    view_zoom_box_begin();
    view_zoom_box_press(100, 60);
    EXPECT_EQ(view_zoom_box_track(140, 90, 320, 240), 252);  // right and below
    EXPECT_DOUBLE_EQ(g_view_zoom_box_ndc[0], 2.0 * 100 / 320 - 1.0);
    // Window y grows downwards and normalised y upwards: 1 - 2 * 60 / 240 = 0.5 for the pressed
    // corner and 1 - 2 * 90 / 240 = 0.25 for the pointer.
    EXPECT_DOUBLE_EQ(g_view_zoom_box_ndc[1], 0.5);
    EXPECT_DOUBLE_EQ(g_view_zoom_box_ndc[3], 0.25);
    EXPECT_EQ(view_zoom_box_track(140, 30, 320, 240), 253);  // right and above
    EXPECT_EQ(view_zoom_box_track(50, 90, 320, 240), 254);   // left and below
    // The pointer is level with the corner at y = 60, and equal counts as not below.
    EXPECT_EQ(view_zoom_box_track(50, 60, 320, 240), 251);   // left and not below
    // 4 x 100 pixels: nothing, the mode and its first corner stay.
    EXPECT_EQ(view_zoom_box_release(104, 160, 320, 240), 0);
    EXPECT_EQ(g_view_zoom_box, 1);
    EXPECT_EQ(g_view_zoom_box_corner, 1);
    EXPECT_EQ(g_view_zoom, 1.0);
    // 100 x 30 from (100, 60): 320 / 100 = 3 against 240 / 30 = 8, so the width's 3.2 zooms.
    EXPECT_EQ(view_zoom_box_release(200, 90, 320, 240), 1);
    // The whole-number ratios only choose the side; the zoom itself uses the exact 320 / 100.
    EXPECT_DOUBLE_EQ(g_view_zoom, 3.2);
    EXPECT_EQ(g_view_zoom_box, 0);
    EXPECT_EQ(g_view_changed, 1);
    // Without a work the view moves to the box centre (150, 75) instead.
    EXPECT_NE(g_view_centre[0] * g_view_centre[0] + g_view_centre[1] * g_view_centre[1] +
                  g_view_centre[2] * g_view_centre[2],
              0.0);
    // 50 x 60: 6 against 4, the height's 4.0 zooms.
    g_view_zoom = 1.0;
    // The successful release ended the mode, so a second box has to begin again. The zoom was set
    // to 1.0 first so that the expected value is the plain ratio 240 / 60.
    view_zoom_box_begin();
    view_zoom_box_press(0, 0);
    EXPECT_EQ(view_zoom_box_release(50, 60, 320, 240), 1);
    EXPECT_DOUBLE_EQ(g_view_zoom, 4.0);
}

// Keys 5 and 6 turn the azimuth by 15 degrees in opposite directions, and both swap direction when
// the tilt is 200: key 5 takes 10 to 355, or to 25 upside down. Key 7 adds half a turn to the
// azimuth, and with shift to the tilt too, so 270 and 300 become 90 and 120.
TEST_F(ViewInput, PresetsSetTheirAnglesAndEightTwiceChangesNothing)
{
    struct Case {
        int key, shift;
        double azimuth, tilt, want_azimuth, want_tilt;
    };
    const Case cases[] = {
        {'1', 0, 10, 45, 225, 45},   {'2', 0, 10, 45, 135, 45},  {'3', 0, 10, 45, 45, 45},
        {'4', 0, 10, 45, 315, 45},   {'5', 0, 10, 45, 355, 45},  {'5', 0, 10, 200, 25, 200},
        {'6', 0, 350, 45, 5, 45},    {'6', 0, 10, 200, 355, 200}, {'7', 0, 270, 45, 90, 45},
        {'7', 1, 270, 300, 90, 120}, {'8', 0, 10, 45, 0, 90},    {'9', 0, 10, 45, 270, 90},
        {'0', 0, 10, 45, 0, 0},
    };
    for (const Case& c : cases) {
        g_view_azimuth = c.azimuth, g_view_tilt = c.tilt;
        ASSERT_EQ(view_preset_applies(c.key), 1) << (char)c.key;
        view_preset(c.key, c.shift);
        EXPECT_DOUBLE_EQ(g_view_azimuth, c.want_azimuth) << (char)c.key << " from " << c.azimuth;
        EXPECT_DOUBLE_EQ(g_view_tilt, c.want_tilt) << (char)c.key << " from " << c.tilt;
    }
    EXPECT_EQ(view_preset_applies('A'), 0);
    // 8 again: the view has those angles already.
    g_view_zoom = 3.0;
    view_preset('8', 0);
    EXPECT_EQ(view_preset_applies('8'), 0);
    EXPECT_EQ(view_preset_applies('4'), 1) << "only 8, 9 and 0 look at the angles";
    // Ctrl before 8: it acts and the zoom returns to its start.
    g_view_ctrl_held = 1;
    // A held Ctrl makes key 8 count even though the angles already match. The preset then uses the
    // flag up by clearing it, and the zoom goes from 3.0 to the home zoom of 1.0 that SetUp
    // stored.
    ASSERT_EQ(view_preset_applies('8'), 1);
    view_preset('8', 0);
    EXPECT_EQ(g_view_zoom, 1.0);
    EXPECT_EQ(g_view_ctrl_held, 0);
    // The cached values must follow the preset: azimuth 0 has cosine 1 and tilt 90 has sine 1.
    EXPECT_DOUBLE_EQ(g_view_azimuth_cos, 1.0);
    EXPECT_DOUBLE_EQ(g_view_tilt_sin, 1.0);
}

// Going below zero adds a turn, so 5 - 10 becomes 355. A tilt of exactly 360 stays here, whereas
// view_spin_tick turns it into 0.
TEST_F(ViewInput, TiltKeysStepTenDegreesAndWrap)
{
    g_view_tilt = 355.0;
    view_tilt_step(1);
    EXPECT_DOUBLE_EQ(g_view_tilt, 5.0);
    g_view_tilt = 5.0;
    view_tilt_step(-1);
    EXPECT_DOUBLE_EQ(g_view_tilt, 355.0);
    g_view_tilt = 350.0;
    view_tilt_step(1);
    EXPECT_DOUBLE_EQ(g_view_tilt, 360.0) << "only above 360 loses a turn";
}

// The states run 2, 1, 0 and back to 2. State 2 is left out when the alpha is 1.0 or 0.0, so key Q
// at alpha 0.0 goes from 0 to 1. The tool at alpha 0.0 stays at 0.
TEST_F(ViewInput, DisplayStatesStepDownAndSkipUselessTransparency)
{
    // The table points straight into the global settings and each row writes through its pointers,
    // so the original alphas are kept for the end.
    const AlphaSettings saved = g_alpha_settings;
    struct Case {
        int key;
        int* state;
        float* alpha;
        float value;
        int from, to;
    };
    const Case cases[] = {
        {'T', &g_tool_display, &g_alpha_settings.tool, 0.5f, 2, 1},
        {'T', &g_tool_display, &g_alpha_settings.tool, 0.5f, 1, 0},
        {'T', &g_tool_display, &g_alpha_settings.tool, 0.5f, 0, 2},
        {'T', &g_tool_display, &g_alpha_settings.tool, 1.0f, 0, 1},
        {'T', &g_tool_display, &g_alpha_settings.tool, 0.0f, 0, 0},
        {'Q', &g_machine_display, &g_alpha_settings.machine, 0.0f, 0, 1},
        {'Q', &g_machine_display, &g_alpha_settings.machine, 0.3f, 0, 2},
        {'A', &g_work_display, &g_alpha_settings.work, 1.0f, 0, 1},
        {'^', &g_base_display, &g_alpha_settings.base, 0.5f, 1, 0},
        {'^', &g_base_display, &g_alpha_settings.base, 0.5f, 0, 2},
    };
    for (const Case& c : cases) {
        *c.state = c.from;
        *c.alpha = c.value;
        // Cleared for each row, because a tool redraw is expected only when the tool ends up in a
        // state above 0.
        g_tool_redraw = 0;
        EXPECT_EQ(view_step_display(c.key), c.to) << (char)c.key << " from " << c.from;
        EXPECT_EQ(*c.state, c.to);
        if (c.key == 'T') {
            EXPECT_EQ(g_tool_redraw.load(), c.to > 0 ? 1 : 0);
        }
    }
    EXPECT_EQ(view_step_display('K'), -1);
    g_alpha_settings = saved;
    g_tool_display = 1, g_machine_display = 1, g_work_display = 1, g_base_display = 0;
}

// Command ids do not map to modes by one offset: 250 to 256 give 1 to 7, but 248 and 249 give 8
// and 9. Ids 258 to 260 select no mode and give 0.
TEST_F(ViewInput, MouseModeCommands)
{
    struct Case {
        int id, mode;
    };
    const Case cases[] = {{250, 1}, {251, 2}, {252, 3}, {253, 4}, {254, 5}, {255, 6}, {256, 7},
                          {248, 8}, {249, 9}, {257, 11}, {261, 14}, {258, 0}, {259, 0}, {260, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(view_mode_of_command(c.id), c.mode) << c.id;
}

// Several settings land in globals of another name: mesh_mode in g_work_display_style, expand_rate
// in g_zoom_rate and wheel_zoom in g_wheel_reverse. The start angles go to the home angles.
TEST_F(ViewInput, SettingsReachTheViewState)
{
    const Settings saved = g_settings;
    g_settings.tool_display = 2, g_settings.machine_display = 0, g_settings.work_display = 1;
    g_settings.base_display = 2, g_settings.mesh_mode = 1;
    g_settings.view_azimuth_start = 30.0, g_settings.view_tilt_start = 60.0;
    g_settings.expand_rate = 2.5, g_settings.move_switch = 0, g_settings.wheel_zoom = 1;
    view_apply_settings();
    EXPECT_EQ(g_tool_display, 2);
    EXPECT_EQ(g_machine_display, 0);
    EXPECT_EQ(g_base_display, 2);
    EXPECT_EQ(g_work_display_style, 1);
    EXPECT_EQ(g_view_home_azimuth, 30.0);
    EXPECT_EQ(g_view_home_tilt, 60.0);
    EXPECT_EQ(g_zoom_rate, 2.5);
    EXPECT_EQ(g_mouse_move_switch, 0);
    EXPECT_EQ(g_wheel_reverse, 1);
    g_settings = saved;
    // Restoring the settings alone would leave the view globals at the test values, so they are
    // applied again. The display states are set after that, because applying writes them too.
    view_apply_settings();
    g_tool_display = 1, g_machine_display = 1, g_work_display = 1, g_base_display = 0;
    g_work_display_style = 0;
}
