// The check settings dialogs: which value each button stands for, the pairs a machine cannot
// have, and Cancel.
#include "defs/define.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "driver.h"
#include "fixture.h"
#include "gui/gui_cmd.h"
#include "shell/cmd.h"

namespace {

using CheckSettings = DialogTest;

}  // namespace

TEST_F(CheckSettings, EachCuttingButtonStoresItsValue)
{
    // The pointer to member lets one loop check buttons that write to different fields.
    struct Case {
        int button;
        int32_t CheckSwitches::*setting;
        int value;
    } const cases[] = {
        {1346, &CheckSwitches::interference, 2},    {1338, &CheckSwitches::interference, 0},
        {1343, &CheckSwitches::arbor_check_mode, 1}, {1342, &CheckSwitches::arbor_check_mode, 2},
        {1354, &CheckSwitches::arbor_check_mode, 4}, {1348, &CheckSwitches::cut_length_mode, 1},
        {1355, &CheckSwitches::cut_length_mode, 3}, {1352, &CheckSwitches::cut_chip_mode, 1},
        {1353, &CheckSwitches::cut_chip_mode, 2},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh switches, so a value stored by an earlier button cannot
        // satisfy a later one. Interference starts at 1 because its buttons store 2 and 0, and
        // either click must therefore change it.
        g_check_switches = CheckSwitches{};
        g_check_switches.interference = 1;
        expect_dialogs({[&c](wxDialog* d) {
            click(d, c.button);
            press_ok(d);
        }});
        gui_cmd_run(ID_CUT_CHECKS, 0);
        EXPECT_EQ(g_check_switches.*c.setting, c.value) << c.button;
    }
    // A recording setting switches on the recording of findings.
    g_check_switches = CheckSwitches{};
    // Brings the flag in line with the cleared switches, so it is known to be 0 and the 1 seen
    // later comes from the dialog. Nothing is called after OK, so the dialog itself has to refresh
    // the flag.
    cfg_update_check_flag();
    EXPECT_EQ(g_any_check_on, 0);
    run_dialog(272, [](wxDialog* d) {
        click(d, 1356);
        press_ok(d);
    });
    EXPECT_EQ(g_any_check_on, 1);
}

TEST_F(CheckSettings, TheDialogShowsTheSettings)
{
    // The settings and the language are set before the dialog opens, since it fills its buttons
    // and texts from them. Buttons 1343 and 1342 stand for modes 1 and 2 of the same setting, so
    // only the first may be checked.
    g_check_switches.interference = 2;
    g_check_switches.arbor_check_mode = 1;
    g_english_ui = 1;
    run_dialog(272, [](wxDialog* d) {
        EXPECT_EQ(d->GetTitle().utf8_string(), "Check Interference");
        EXPECT_TRUE(is_checked(d, 1346));
        EXPECT_TRUE(is_checked(d, 1343));
        EXPECT_FALSE(is_checked(d, 1342));
        EXPECT_EQ(text_of(d, 1343), "No/Output necessary length");
        press_cancel(d);
    });
}

TEST_F(CheckSettings, TheChipGroupSpeaksTheTextsOfTheSettings)
{
    // The dialog is opened anew for each language, so its labels are built under the language just
    // set.
    for (int english : {0, 1}) {
        g_english_ui = english;
        run_dialog(272, [english](wxDialog* d) {
            EXPECT_EQ(text_of(d, 1350), english ? "Check Chip/VERTICAL or RADIUS Mill"
                                                : "チップチェック/VERTICAL or RADIUS用");
            EXPECT_EQ(text_of(d, 1352), english ? "No/Output necessary width or height"
                                                : "しない/必要チップ幅or中心高さ算出");
            press_cancel(d);
        });
    }
}

TEST_F(CheckSettings, PairsTheMachineCannotHaveAreGreyed)
{
    // HEAD-TABLE1 has its own column because it follows the table and not the HEAD1 row: with
    // rot_type 2, HEAD1-WORK is greyed while HEAD-TABLE1 stays enabled.
    struct Case {
        int rot_type;
        bool head2_row, head1_row, tool_table2, tool_table1, head_table1;
    } const cases[] = {
        {0, false, true, false, true, true},  // no rotary axes
        {1, true, true, false, false, false}, // HEAD
        {2, false, false, true, true, true},  // TABLE
        {3, false, true, false, true, true},  // MIX
    };
    // The machine type is a global that other tests may read, so it is put back at the end; a
    // failed EXPECT does not leave the test early, so the restore is still reached.
    const int saved = g_rot_type;
    for (const Case& c : cases) {
        g_rot_type = c.rot_type;
        run_dialog(287, [&c](wxDialog* d) {
            EXPECT_EQ(is_enabled(d, 1524), c.head2_row) << c.rot_type;
            EXPECT_EQ(is_enabled(d, 1534), c.head2_row) << c.rot_type;  // HEAD2-WORK
            EXPECT_EQ(is_enabled(d, 1543), c.head2_row) << c.rot_type;  // HEAD2-BASIC
            EXPECT_EQ(is_enabled(d, 1525), c.head1_row) << c.rot_type;
            EXPECT_EQ(is_enabled(d, 1546), c.head1_row) << c.rot_type;  // HEAD1-WORK
            EXPECT_EQ(is_enabled(d, 1470), c.tool_table2) << c.rot_type;
            EXPECT_EQ(is_enabled(d, 1570), c.tool_table2) << c.rot_type;  // HEAD-TABLE2
            EXPECT_EQ(is_enabled(d, 1473), c.tool_table1) << c.rot_type;
            EXPECT_EQ(is_enabled(d, 1579), c.head_table1) << c.rot_type;  // HEAD-TABLE1
            EXPECT_TRUE(is_enabled(d, 1467)) << c.rot_type;               // TOOL-VICE
            press_cancel(d);
        });
    }
    g_rot_type = saved;
}

TEST_F(CheckSettings, CancelKeepsEveryStructureSetting)
{
    // With every pair at 1, any click that gets past Cancel shows as a 0 or a 2.
    for (int& v : g_check_switches.pair)
        v = 1;
    run_dialog(287, [](wxDialog* d) {
        EXPECT_TRUE(is_checked(d, 1468));
        click(d, 1467);
        click(d, 1587);
        click(d, 1566);
        press_cancel(d);
    });
    for (int v : g_check_switches.pair)
        EXPECT_EQ(v, 1);
    // The same clicks now end in OK and must be stored: No as 0 and Stop as 2. PAIR_HEAD_WORK is
    // left alone in this run and keeps its 1.
    run_dialog(287, [](wxDialog* d) {
        click(d, 1467);   // TOOL-VICE: No
        click(d, 1587);   // HEAD-BASIC: Stop
        press_ok(d);
    });
    EXPECT_EQ(g_check_switches.pair[PAIR_TOOL_VICE], 0);
    EXPECT_EQ(g_check_switches.pair[PAIR_HEAD_BASIC], 2);
    EXPECT_EQ(g_check_switches.pair[PAIR_HEAD_WORK], 1);
    EXPECT_EQ(g_any_check_on, 1);
}
