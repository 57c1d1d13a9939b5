// The work definition dialogs: what they show and store, and the works their commands make,
// compared with the works the command line's box and cylinder make.
#include "defs/settings.h"
#include "driver.h"
#include "ext/cmdline_state.h"
#include "ext/script_state.h"
#include "fixture.h"
#include "gui/gui_cmd.h"
#include "nc/kin_display.h"
#include "plat/ini.h"
#include "shell/cmd.h"
#include "shell/cmd_state.h"
#include "shell/work_enable.h"
#include "work/work.h"

#include <cstring>

namespace {

using WorkDefinition = DialogTest;

// The command line's stock definition, loaded as the automation sequence loads it.
WorkCopy command_line_work(int kind, const double values[6], int axis)
{
    drop_work();
    g_work_def_kind = kind;
    std::memcpy(kind == 1 ? g_cmd_box : g_cmd_cylinder, values, 6 * sizeof(double));
    g_cmd_cylinder_axis = axis;
    g_auto_load_work = 1;
    g_stock_path[0] = 0;
    EXPECT_EQ(cmd_dispatch(ID_WORK_LOAD, 0), CMD_DONE);
    g_auto_load_work = 0;
    EXPECT_NE(current_work(), nullptr);
    return current_work() ? copy_work(*current_work()) : WorkCopy{};
}

}  // namespace

TEST_F(WorkDefinition, BoxByTwoPointsEqualsTheCommandLineBox)
{
    expect_dialogs({[](wxDialog* d) {
        type(d, 142, "10");
        type(d, 143, "-20");
        type(d, 144, "-30");
        type(d, 145, "60.5");
        type(d, 146, "20");
        type(d, 147, "0");
        type(d, 140, "0.5");
        press_ok(d);
    }});
    EXPECT_EQ(gui_cmd_run(ID_WORK_TWO_POINTS, 0), 1);
    ASSERT_NE(current_work(), nullptr);
    const WorkCopy from_dialog = copy_work(*current_work());
    EXPECT_EQ(from_dialog.n[0], 102);
    EXPECT_EQ(from_dialog.pitch, 0.5);

    const double box[6] = {10, -20, -30, 60.5, 20, 0};
    g_work_pitch = 0.5;
    expect_same_work(from_dialog, command_line_work(1, box, 0));
}

TEST_F(WorkDefinition, CylinderEqualsTheCommandLineCylinder)
{
    expect_dialogs({[](wxDialog* d) {
        click(d, 1376);
        type(d, 1370, "5");
        type(d, 1371, "-40");
        type(d, 1372, "-10");
        type(d, 1381, "60");
        type(d, 1382, "25");
        type(d, 1384, "10");
        press_ok(d);
    }});
    EXPECT_EQ(gui_cmd_run(ID_WORK_CYLINDER, 0), 1);
    ASSERT_NE(current_work(), nullptr);
    EXPECT_EQ(g_settings.cylinder_axis, 1);
    const WorkCopy from_dialog = copy_work(*current_work());

    const double cylinder[6] = {5, -40, -10, 60, 25, 10};
    expect_same_work(from_dialog, command_line_work(3, cylinder, 1));
}
