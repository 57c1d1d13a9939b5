// The offset table dialogs: the pages behind the tabs, the values typed into them, what OK takes
// over and what reaches the controller definition file.
#include "defs/ctl.h"
#include "defs/view_hooks.h"
#include "driver.h"
#include "fixture.h"
#include "gui/dlg.h"
#include "gui/gui_cmd.h"
#include "gui_env.h"
#include "nc/nc_state.h"
#include "shell/cmd.h"
#include "view/view_nav.h"

#include <wx/notebook.h>
#include <wx/uiaction.h>

#include <cstring>

namespace {

// Adds the demo machine's definitions to the common start, because these dialogs can write offsets
// back to the controller file. The tables are cleared after loading, so each test sees only the
// values it sets itself.
class OffsetTables : public DialogTest {
protected:
    void SetUp() override
    {
        // The base class goes first, as loading copies the files into the scratch folder it
        // creates.
        DialogTest::SetUp();
        load_demo_definitions();
        g_ctl_write_back = 0;
        g_offset_dialog_kind = 0;
        std::memset(g_rad_offsets, 0, sizeof g_rad_offsets);
        std::memset(g_rad_wear, 0, sizeof g_rad_wear);
    }
    void TearDown() override
    {
        g_ctl_write_back = 0;
        g_offset_memory_type = 3;
        g_product = 0;
        g_measure_count = 0;
        DialogTest::TearDown();
    }
};

// Chooses tab page on the dialog's tab strip as a click on the tab does.
void choose_page(wxWindow* d, int page)
{
    auto* tabs = dynamic_cast<wxNotebook*>(d->FindWindow(1070));
    ASSERT_NE(tabs, nullptr);
    // SetSelection sends the page events that ChangeSelection would leave out. The dialog needs
    // them to store the rows being left and fill in those of the new page.
    tabs->SetSelection(size_t(page));
    gui_pump(10);
}

}  // namespace

TEST_F(OffsetTables, ToolOffsetsTypedOnTwoPagesReachTheControllerFile)
{
    // A page has twenty rows. Row n has its name at 1070 + n, its offset at 1090 + n and its wear
    // at 1110 + n, so 1095 and 1115 belong to D05. On the second page the same controls stand for
    // twenty numbers higher: 1091 is then D21.
    expect_dialogs({[](wxDialog* d) {
        EXPECT_EQ(d->GetTitle().utf8_string(), "工具径補正値(D-CODE)設定");
        EXPECT_EQ(text_of(d, 1075), "D05");
        type(d, 1095, "12.5");
        type(d, 1115, "-0.25");
        choose_page(d, 1);
        EXPECT_EQ(text_of(d, 1071), "D21");
        EXPECT_EQ(text_of(d, 1091), "    0.000");
        type(d, 1091, "3.25");
        choose_page(d, 0);
        // Coming back shows the typed 12.5 formatted, so the value was read when the page was left
        // and not lost.
        EXPECT_EQ(text_of(d, 1095), "   12.500");
        click(d, 1131);
        press_ok(d);
    }});
    // The command opens the dialog and blocks until it closes, so the action has to be queued
    // beforehand.
    gui_cmd_run(ID_D_OFFSETS, 0);
    EXPECT_EQ(g_rad_offsets[5], 12.5f);
    EXPECT_EQ(g_rad_wear[5], -0.25f);
    EXPECT_EQ(g_rad_offsets[21], 3.25f);
    EXPECT_EQ(g_ctl_write_back, 1);
    const std::string ctl = read_text(g_ctl_path);
    // A line holds the offset and then the wear, with six decimals each. D21 had no wear typed, so
    // zero is written.
    EXPECT_NE(ctl.find("MEMORY D05= 12.500000,-0.250000"), std::string::npos) << ctl;
    EXPECT_NE(ctl.find("MEMORY D21= 3.250000,0.000000"), std::string::npos) << ctl;
}

TEST_F(OffsetTables, TabLabelsAndTheLastPage)
{
    g_offset_dialog_kind = 1;
    run_dialog(234, [](wxDialog* d) {
        EXPECT_EQ(d->GetTitle().utf8_string(), "工具長補正値(H-CODE)設定");
        auto* tabs = dynamic_cast<wxNotebook*>(d->FindWindow(1070));
        // The first number on a page is page * 20 + 1, so the last page, 49, starts at 981. Its
        // row 19 is H999.
        ASSERT_EQ(tabs->GetPageCount(), 50u);
        EXPECT_EQ(tabs->GetPageText(0).utf8_string(), "01");
        EXPECT_EQ(tabs->GetPageText(4).utf8_string(), "81");
        EXPECT_EQ(tabs->GetPageText(5).utf8_string(), "101");
        EXPECT_EQ(tabs->GetPageText(49).utf8_string(), "981");
        choose_page(d, 49);
        EXPECT_EQ(text_of(d, 1089), "H999");
        EXPECT_TRUE(is_enabled(d, 1109));
        // Number 1000 has no entry: its row is empty and greyed.
        EXPECT_EQ(text_of(d, 1090), "");
        EXPECT_EQ(text_of(d, 1110), "");
        EXPECT_FALSE(is_enabled(d, 1090));
        EXPECT_FALSE(is_enabled(d, 1110));
        EXPECT_FALSE(is_enabled(d, 1130));
        // The same controls serve every page, so the greyed last row must be enabled and filled
        // again on a page where it has a number: 960 + 20 is H980.
        choose_page(d, 48);
        EXPECT_EQ(text_of(d, 1090), "H980");
        EXPECT_TRUE(is_enabled(d, 1110));
        press_cancel(d);
    });
}

TEST_F(OffsetTables, WithMemoryTypeAWearIsNeitherShownNorChanged)
{
    g_offset_memory_type = 1;
    // The wear edit is empty with this memory type. The stored 0.5 must survive OK, which would
    // fail if the empty edit were read as zero.
    g_rad_wear[3] = 0.5f;
    run_dialog(234, [](wxDialog* d) {
        EXPECT_FALSE(is_enabled(d, 1113));
        EXPECT_EQ(text_of(d, 1113), "");
        type(d, 1093, "4");
        press_ok(d);
    });
    EXPECT_EQ(g_rad_offsets[3], 4.0f);
    EXPECT_EQ(g_rad_wear[3], 0.5f);
}

TEST_F(OffsetTables, ARedrawKeepsWhatWasTyped)
{
    run_dialog(234, [](wxDialog* d) {
        type(d, 1092, "7.5");
        d->Refresh();
        d->Update();
        gui_pump(30);
        // The text is still as typed, without padding or three decimals. Filling the rows again
        // during a repaint would have replaced it.
        EXPECT_EQ(text_of(d, 1092), "7.5");
        press_ok(d);
    });
    EXPECT_EQ(g_rad_offsets[2], 7.5f);
}

TEST_F(OffsetTables, CancelChangesNothing)
{
    g_rad_offsets[1] = 1.0f;
    run_dialog(234, [](wxDialog* d) {
        type(d, 1091, "9");
        press_cancel(d);
    });
    EXPECT_EQ(g_rad_offsets[1], 1.0f);
}

TEST_F(OffsetTables, WorkOriginRowsAreNamedByTheController)
{
    // A page has ten rows. For product 0 the first six are G54 to G59 and the rest count from P1,
    // so row 7 is P1, and row 11, the first of the second page, is P5. For product 1 the rows are
    // plain numbers: page 19 starts at 19 * 10 + 1 = 191.
    struct Case {
        int product;
        int page;
        const char* first;
        const char* seventh;
        const char* last;
    } const cases[] = {
        {0, 0, "G54", "P1", "P4"},
        {0, 1, "P5", "P11", "P14"},
        {1, 0, "1", "7", "10"},
        {1, 19, "191", "197", "200"},
    };
    for (const Case& c : cases) {
        g_product = c.product;
        run_dialog(263, [&c](wxDialog* d) {
            auto* tabs = dynamic_cast<wxNotebook*>(d->FindWindow(1070));
            ASSERT_EQ(tabs->GetPageCount(), 20u);
            EXPECT_EQ(tabs->GetPageText(19).utf8_string(), "191");
            choose_page(d, c.page);
            EXPECT_EQ(text_of(d, 1523), c.first);
            EXPECT_EQ(text_of(d, 1529), c.seventh);
            EXPECT_EQ(text_of(d, 1532), c.last);
            press_cancel(d);
        });
    }
}

TEST_F(OffsetTables, ATypedCalculationIsShownAsItsValue)
{
    run_dialog(263, [](wxDialog* d) {
        // A calculation is worked out when the edit loses the focus, so leave() must come before
        // the text is read. Edits of neighbouring rows are five apart, and 1340, after the ten
        // rows, belongs to entry 0 of the table.
        type(d, 1290, "10*3");
        leave(d, 1290);
        EXPECT_EQ(text_of(d, 1290), "    30.000");
        type(d, 1291, "100+2.5");
        leave(d, 1291);
        EXPECT_EQ(text_of(d, 1291), "   102.500");
        type(d, 1340, "-5*2");
        leave(d, 1340);
        EXPECT_EQ(text_of(d, 1340), "   -10.000");
        press_ok(d);
    });
    EXPECT_EQ(g_work_offsets[1][0], 30.0);
    EXPECT_EQ(g_work_offsets[1][1], 102.5);
    EXPECT_EQ(g_work_offsets[0][0], -10.0);
}

TEST_F(OffsetTables, AnotherActiveOriginKeepsTheMachinePosition)
{
    g_work_offsets[1][0] = 100;  // G54
    g_work_offsets[2][0] = 50;   // G55
    g_work_offsets[2][1] = 10;
    g_work_offset_index = 1;
    // Makes row 1 the offset in use before the program position is set, so that the position below
    // is relative to G54.
    ctl_apply_work_offset();
    g_prog_pos[0] = 1;
    g_prog_pos[1] = 2;
    g_origin_axes_redraw = 0;
    expect_dialogs({[](wxDialog* d) {
        EXPECT_TRUE(is_checked(d, 1523));
        click(d, 1524);
        EXPECT_FALSE(is_checked(d, 1523));
        EXPECT_TRUE(is_checked(d, 1524));
        press_ok(d);
    }});
    gui_cmd_run(ID_WORK_COORDS, 0);
    EXPECT_EQ(g_work_offset_index, 2);
    EXPECT_EQ(g_work_offset[0], 50.0);
    // The machine stays where it is and the program position is worked out again: 1 + 100 = 101 in
    // X, less the new 50, is 51. In Y, 2 + 0 less 10 is -8.
    EXPECT_EQ(g_prog_pos[0], 51.0);
    EXPECT_EQ(g_prog_pos[1], -8.0);
    EXPECT_EQ(g_mach_pos[0], 101.0);
    EXPECT_EQ(g_origin_axes_redraw, 1);
}

TEST_F(OffsetTables, AChosenRowClickedAgainStaysOnlyForProductZero)
{
    // Clicking the row that is already active keeps it for product 0, while for product 1 it
    // clears the choice and leaves index 0.
    for (int product : {0, 1}) {
        g_product = product;
        g_work_offset_index = 1;
        run_dialog(263, [](wxDialog* d) {
            click(d, 1523);
            press_ok(d);
        });
        EXPECT_EQ(g_work_offset_index, product == 0 ? 1 : 0) << product;
    }
}

TEST_F(OffsetTables, WorkOffsetsReachTheControllerFile)
{
    // With write-back already on, box 1131 opens checked and OK writes the file without a click on
    // it.
    g_ctl_write_back = 1;
    run_dialog(263, [](wxDialog* d) {
        EXPECT_TRUE(is_checked(d, 1131));
        type(d, 1295, "-20");  // G55 X
        press_ok(d);
    });
    EXPECT_EQ(g_work_offsets[2][0], -20.0);
    const std::string ctl = read_text(g_ctl_path);
    EXPECT_NE(ctl.find("MEMORY G55= (-20"), std::string::npos) << ctl;
}

TEST_F(OffsetTables, SetTakesTheLastMeasuredPoint)
{
    // The last point is at index count - 1, so with two points the one at index 1 is taken.
    g_measure_count = 2;
    const double p[3] = {1.5, -2.25, 3.125};
    std::memcpy(g_measure_points[1], p, sizeof p);
    run_dialog(263, [](wxDialog* d) {
        click(d, 1281);
        EXPECT_EQ(text_of(d, 1295), "     1.500");
        EXPECT_EQ(text_of(d, 1296), "    -2.250");
        EXPECT_EQ(text_of(d, 1297), "     3.125");
        // With the Y key held only Y is taken.
        wxUIActionSimulator keys;
        // A simulated key press arrives asynchronously, so the test waits until the key state
        // shows it before clicking. The release is awaited too, or the held key could affect what
        // follows.
        keys.KeyDown('Y');
        gui_wait_for([] { return wxGetKeyState(wxKeyCode('Y')); }, 1000);
        click(d, 1282);
        keys.KeyUp('Y');
        gui_wait_for([] { return !wxGetKeyState(wxKeyCode('Y')); }, 1000);
        // Button 1282 fills the third row. X and Z keep their zero, since only the held axis is
        // copied.
        EXPECT_EQ(text_of(d, 1300), "     0.000");
        EXPECT_EQ(text_of(d, 1301), "    -2.250");
        EXPECT_EQ(text_of(d, 1302), "     0.000");
        press_ok(d);
    });
    EXPECT_EQ(g_work_offsets[2][2], 3.125);
    EXPECT_EQ(g_work_offsets[3][1], -2.25);
    EXPECT_EQ(g_work_offsets[3][0], 0.0);
}
