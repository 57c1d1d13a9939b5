// The view and display dialogs and the version dialog.
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "defs/tool_select.h"
#include "defs/view_hooks.h"
#include "driver.h"
#include "fixture.h"
#include "gui/dlg.h"
#include "gui/gui_cmd.h"
#include "gui_env.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/sys_env.h"
#include "view/fixed_gl.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "work/work.h"

#include <wx/slider.h>
#include <wx/stattext.h>

namespace {

// The dialogs write their results into globals that outlive a test. TearDown puts the display
// states, the transparencies and the zoom rate back to fixed values before the base class cleans
// up, so that the next test does not start from what this one chose.
class DisplayDialogs : public DialogTest {
protected:
    void TearDown() override
    {
        g_work_display = 1;
        g_base_display = 0;
        g_tool_display = 1;
        g_machine_display = 1;
        g_alpha_settings = {0.5f, 0.5f, 0.5f, 0.5f};
        g_zoom_rate = 5.0;
        DialogTest::TearDown();
    }
};

void set_slider(wxWindow* d, int id, int position)
{
    // The cast gives null both for a missing control and for one of another type. Setting the
    // value from code sends no slider event, so the dialog has to read the position from the
    // control itself.
    auto* s = dynamic_cast<wxSlider*>(d->FindWindow(id));
    ASSERT_NE(s, nullptr);
    s->SetValue(position);
}

// Zeroes the redraw marks, so that a nonzero one found later was set by the dialog run in between.
void clear_marks()
{
    g_tool_redraw = 0;
    g_parts_redraw = 0;
    g_basic_redraw = 0;
    g_origin_axes_redraw = 0;
    g_target_redraw = 0;
}

}  // namespace

TEST_F(DisplayDialogs, ASemiTransparentWorkAtAnEndOfTheSliderIsOnOrOff)
{
    // The position counts tenths of opacity: 3 gives 0.3 and state 2. The two ends are no longer
    // semi-transparent, so 10 is stored as plain on (state 1) and 0 as off (state 0), although the
    // semi-transparent choice was clicked.
    struct Case {
        int position;
        int state;
        float alpha;
    } const cases[] = {{10, 1, 1.0f}, {0, 0, 0.0f}, {3, 2, 0.3f}};
    for (const Case& c : cases) {
        // The OK of the previous case has changed both values. Without this reset the case with
        // position 3 would start from state 0 and alpha 0.
        g_work_display = 1;
        g_alpha_settings.work = 0.5f;
        run_dialog(279, [&c](wxDialog* d) {
            click(d, 1394);
            set_slider(d, 1395, c.position);
            press_ok(d);
        });
        EXPECT_EQ(g_work_display, c.state) << c.position;
        EXPECT_EQ(g_alpha_settings.work, c.alpha) << c.position;
    }
}

TEST_F(DisplayDialogs, OkWithoutAChangeChangesAndMarksNothing)
{
    // 0.7 as a float is 6.99999... tenths: the slider must still stand at 7.
    g_alpha_settings = {0.7f, 0.3f, 0.7f, 0.9f};
    g_tool_display = 2;
    // Cleared directly before the dialog opens, so the zero marks checked below prove that an OK
    // without a change asks for no redraw.
    clear_marks();
    run_dialog(279, [](wxDialog* d) {
        EXPECT_EQ(dynamic_cast<wxSlider*>(d->FindWindow(1395))->GetValue(), 7);
        EXPECT_TRUE(is_checked(d, 1398));
        press_ok(d);
    });
    EXPECT_EQ(g_alpha_settings.work, 0.7f);
    EXPECT_EQ(g_alpha_settings.base, 0.3f);
    EXPECT_EQ(g_alpha_settings.tool, 0.7f);
    EXPECT_EQ(g_alpha_settings.machine, 0.9f);
    EXPECT_EQ(g_tool_redraw, 0);
    EXPECT_EQ(g_parts_redraw, 0);
    EXPECT_EQ(g_origin_axes_redraw, 0);

    // A changed group is marked for its rebuilding.
    run_dialog(279, [](wxDialog* d) {
        // This run starts from the values the first one left. The click turns the machine off,
        // which marks the parts and the origin axes; moving the tool's slider from 7 to 2 changes
        // its alpha to 0.2 and marks the tool alone.
        click(d, 1397);
        set_slider(d, 1399, 2);
        press_ok(d);
    });
    EXPECT_EQ(g_machine_display, 0);
    EXPECT_EQ(g_parts_redraw, 1);
    EXPECT_EQ(g_origin_axes_redraw, 1);
    EXPECT_EQ(g_alpha_settings.tool, 0.2f);
    EXPECT_EQ(g_tool_redraw, 1);
}

TEST_F(DisplayDialogs, APenNumberOutsideOneToFifteenIsRefusedForThePen)
{
    // In both languages 16 is one above the range. The dialog must stay open and the stored pen
    // must still be 3, so the action has to cancel the dialog itself.
    for (int english : {0, 1}) {
        g_english_ui = english;
        g_settings.difference_pen = 3;
        run_dialog(271, [english](wxDialog* d) {
            click(d, 1360);
            EXPECT_TRUE(is_enabled(d, 1361));
            type(d, 1361, "16");
            press_ok(d);
            // The message can be read right after the press: the hook answers the box while the OK
            // handler is still running, so press_ok returns with the text already recorded.
            const auto shown = take_messages();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, english ? "Pen No = 1-15" : "ペン番号は1から15です");
            EXPECT_EQ(shown[0].caption, english ? "Warning" : "警告");
            EXPECT_TRUE(d->IsShown());
            press_cancel(d);
        });
        EXPECT_EQ(g_settings.difference_pen, 3);
    }
    // Here the pen option is not clicked, so the pen's edit stays greyed and its number is not
    // checked against the range: 16 passes without a message and is stored. type() sets the text
    // directly and so reaches a greyed edit too.
    run_dialog(271, [](wxDialog* d) {
        EXPECT_FALSE(is_enabled(d, 1361));
        type(d, 1361, "16");
        click(d, 1323);
        type(d, 1324, "0.25");
        type(d, 1420, "1.5");
        click(d, 1419);
        press_ok(d);
    });
    EXPECT_EQ(take_messages().size(), 0u);
    EXPECT_EQ(g_settings.difference_pen, 16);
    EXPECT_EQ(g_settings.difference_area, -1);
    EXPECT_EQ(g_settings.difference_margin, 0.25);
    EXPECT_EQ(g_settings.difference_offset, 1.5);
    EXPECT_EQ(g_settings.difference_pen_on, 0);
    // The box said "keep"; the default was to recolour.
    EXPECT_EQ(g_settings.difference_recolor, 0);
}

TEST_F(DisplayDialogs, TheBasisPointBoxClosesOnAClick)
{
    // The offset is shown nine characters wide with three decimals, so 12.5 appears with three
    // leading spaces. A nonzero value also selects the text about a deviation; the second run,
    // with zero, gets the text about the same point.
    g_work_offset[0] = 12.5;
    const int result = run_dialog(225, [](wxDialog* d) {
        EXPECT_EQ(text_of(d, 1050), "   12.500");
        EXPECT_EQ(text_of(d, 1049), "下記のようにズレがあります");
        // The click goes straight to the text control as a mouse event, since click() would send
        // it a button event. The dialog then ends with 0, which tells this way of closing from OK,
        // which gives 1.
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        wxWindow* text = d->FindWindow(1051);
        click.SetEventObject(text);
        text->ProcessWindowEvent(click);
    });
    EXPECT_EQ(result, 0);
    g_english_ui = 1;
    g_work_offset[0] = 0;
    EXPECT_EQ(run_dialog(225, [](wxDialog* d) {
                  EXPECT_EQ(text_of(d, 1049), "same as Machine Basis Point.");
                  press_ok(d);
              }),
              1);
}

TEST_F(DisplayDialogs, TheExpandRate)
{
    run_dialog(162, [](wxDialog* d) {
        EXPECT_EQ(text_of(d, 164), "5.00");
        type(d, 164, "2.5");
        press_ok(d);
    });
    EXPECT_EQ(g_zoom_rate, 2.5);
    // Zero, a negative number and text that is no number are refused with the same message. The
    // rate must stay at the 2.5 accepted by the run above, and each action cancels the dialog that
    // the refusal left open.
    for (const char* bad : {"0", "-3", "x"}) {
        run_dialog(162, [bad](wxDialog* d) {
            type(d, 164, bad);
            press_ok(d);
            const auto shown = take_messages();
            ASSERT_EQ(shown.size(), 1u) << bad;
            EXPECT_EQ(shown[0].text, "拡大／縮小率が0.0以下になっています。");
            EXPECT_EQ(shown[0].caption, "警告");
            press_cancel(d);
        });
        EXPECT_EQ(g_zoom_rate, 2.5) << bad;
    }
}

TEST_F(DisplayDialogs, StartUpOptions)
{
    // The two options start in opposite states, so one click on each shows both directions: off to
    // on and on to off. The display option is left alone and must still be 1 after OK.
    g_cmd_menu_shown = 0;
    g_settings.save_background = 1;
    run_dialog(207, [](wxDialog* d) {
        EXPECT_TRUE(is_checked(d, 212));
        EXPECT_FALSE(is_checked(d, 210));
        click(d, 210);
        click(d, 212);
        press_ok(d);
    });
    EXPECT_EQ(g_cmd_menu_shown, 1);
    EXPECT_EQ(g_settings.save_background, 0);
    EXPECT_EQ(g_settings.save_display, 1);
    // TearDown does not restore this flag, so the test puts it back itself.
    g_cmd_menu_shown = 0;
}

TEST_F(DisplayDialogs, VersionAndEnvironment)
{
    g_english_ui = 1;
    run_dialog(103, [](wxDialog* d) {
        EXPECT_EQ(d->GetTitle().utf8_string(), "Version/Environment");
        // The product's name, then its version as the build gives it.
        std::vector<std::string> texts;
        for (wxWindow* w : d->GetChildren())
            if (auto* t = dynamic_cast<wxStaticText*>(w))
                texts.push_back(t->GetLabel().utf8_string());
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[0], "VELMOR5000");
        EXPECT_EQ(texts[1], std::string("Version ") + VELMOR_VERSION);
        // A search from the end that may only match at position 0 is a test for the prefix.
        EXPECT_EQ(text_of(d, 1089).rfind("OS: ", 0), 0u);
        EXPECT_EQ(text_of(d, 1279), "undefined ");
        // Kilobytes with a comma every three digits.
        const std::string total = text_of(d, 1274);
        // The shortest number with a separator has five characters, such as "1,024". In
        // "16,384,000" the fourth character from the end, at index 6, is the last comma.
        EXPECT_GT(total.size(), 4u);
        EXPECT_EQ(total[total.size() - 4], ',') << total;
        EXPECT_GE(std::stoi(text_of(d, 1278)), 0);
        press_ok(d);
    });
    // The box has to be large enough for its work to take at least 1000 kilobytes, because the
    // second run also expects a comma in the shown figure.
    const double box[6] = {0, 0, 0, 100, 100, 50};
    ASSERT_TRUE(cmd_work_define_box(box));
    const long long kb = work_memory_size(current_work()) / 1024;
    run_dialog(103, [kb](wxDialog* d) {
        std::string shown = text_of(d, 1279);
        std::string digits;
        // The commas are dropped before comparing, so the check depends on the number and not on
        // its grouping.
        for (char c : shown)
            if (c != ',')
                digits += c;
        EXPECT_EQ(digits, std::to_string(kb));
        EXPECT_NE(shown.find(','), std::string::npos);
        press_cancel(d);
    });
    // The buffer starts with text in it, so the empty string expected below shows that the call
    // wrote to it.
    char suffix[8] = "x";
    sys_find_update_key(suffix);
    EXPECT_EQ(g_update_key_kind, 0);
    EXPECT_STREQ(suffix, "");
}
