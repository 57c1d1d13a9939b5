// The colour dialogs: the entries a machine shows, the chooser on an entry's colour, OK applying
// the colours (one reaching the pixels of the view), Cancel keeping them, the pen-colour modes,
// and the choice of the pens to strip.
#include "defs/colors.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "gui/dlg_color.h"
#include "gui/gui_cmd.h"
#include "gui_dlg/driver.h"
#include "gui_dlg/fixture.h"
#include "plat/gl_offscreen.h"
#include "shell/cmd.h"
#include "defs/lang.h"
#include "defs/ui_colors.h"
#include "shell/colors_apply.h"
#include "view/view_nav.h"
#include "view/view_scene.h"

#include <wx/panel.h>

#include <vector>

namespace {

// Runs the colour and strip dialogs against global state: a test sets the machine type, colours or
// pen-colour modes, opens a dialog through run_dialog with a callback that clicks and then closes
// it, and afterwards checks the globals or the rendered pixels. The fixture saves the globals
// these tests overwrite and puts them back, so one test's colours or chooser do not leak into the
// next. The real colour chooser is replaced through g_dlg_choose_colour by functions that answer
// at once and leave their traces in file-level variables.
class ColorDialogs : public DialogTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so the values saved below are the ones it leaves behind;
        // TearDown restores them before the base tears down.
        DialogTest::SetUp();
        m_colors = g_colors;
        m_rot_type = g_rot_type;
        m_table_axes = g_machine_def.table_move_count;
        m_chooser = g_dlg_choose_colour;
        m_settings_modes[0] = g_settings.top_path_color_mode;
        m_settings_modes[1] = g_settings.tool_top_color_mode;
    }
    void TearDown() override
    {
        g_colors = m_colors;
        g_rot_type = m_rot_type;
        // The count is kept as an int, hence the cast back to the global's narrower type.
        g_machine_def.table_move_count = uint8_t(m_table_axes);
        g_dlg_choose_colour = m_chooser;
        g_settings.top_path_color_mode = m_settings_modes[0];
        g_settings.tool_top_color_mode = m_settings_modes[1];
        DialogTest::TearDown();
    }
    ColorSet m_colors;
    int m_rot_type;
    int m_table_axes;
    int (*m_chooser)(wxWindow*, uint32_t*);
    int m_settings_modes[2];
};

// The chooser answers with this colour and remembers what it was opened on.
uint32_t s_colour_answer;
uint32_t s_opened_on;
int s_chooser_calls;
// Returns 1 for a confirmed choice. The incoming colour must be copied to s_opened_on before the
// answer overwrites it through the same pointer.
int answer_chooser(wxWindow*, uint32_t* colour)
{
    s_chooser_calls++;
    s_opened_on = *colour;
    *colour = s_colour_answer;
    return 1;
}

// Returns 0 and leaves the colour untouched, as a chooser closed without a choice; only the call
// is counted.
int cancel_chooser(wxWindow*, uint32_t*)
{
    s_chooser_calls++;
    return 0;
}

// Hands the press straight to the swatch's own handlers, so no pointer or focus is needed. A
// hand-made event has no source window, so it is set here. A missing swatch ends only this helper,
// not the calling test.
void click_swatch(wxDialog* d, int id)
{
    wxWindow* s = d->FindWindow(id);
    ASSERT_NE(s, nullptr) << id;
    wxMouseEvent ev(wxEVT_LEFT_DOWN);
    ev.SetEventObject(s);
    s->ProcessWindowEvent(ev);
}

}  // namespace

TEST_F(ColorDialogs, EntriesFollowTheMachineAndTheLanguage)
{
    // For each rotary type and table axis count, the entries that must be missing and those that
    // must exist. FindWindow finds hidden children too, so a null result means the control was not
    // created at all.
    struct Case {
        int rot;
        int table_axes;
        std::vector<int> absent;
        std::vector<int> present;
    } const cases[] = {
        {1, 0, {1095, 1094, 1097, 1096, 1102, 1103, 1110, 1111}, {1091, 1093, 1104, 1106, 1109}},
        {2, 2, {1091, 1090, 1093, 1092, 1106, 1112, 1109, 1108}, {1095, 1097, 1102, 1110, 1104}},
        {3, 3, {1097, 1096, 1093, 1092, 1104, 1105}, {1095, 1091, 1102, 1110}},
    };
    for (const Case& c : cases) {
        // Both globals must be set before run_dialog, since the entries are checked as soon as the
        // dialog is open.
        g_rot_type = c.rot;
        g_machine_def.table_move_count = uint8_t(c.table_axes);
        run_dialog(218, [&](wxDialog* d) {
            for (int id : c.absent)
                EXPECT_EQ(d->FindWindow(id), nullptr) << "rotary type " << c.rot << ": " << id;
            for (int id : c.present)
                EXPECT_NE(d->FindWindow(id), nullptr) << "rotary type " << c.rot << ": " << id;
            press_cancel(d);
        });
    }
    g_rot_type = 2;
    g_machine_def.table_move_count = 1;
    for (int english = 0; english <= 1; english++) {
        g_english_ui = english;
        for (int id : {218, 219}) {
            // Filled while the dialog is open, because the controls must exist to be measured, and
            // reported after it has closed.
            std::vector<std::string> clipped;
            run_dialog(id, [&](wxDialog* d) {
                if (id == 218) {
                    EXPECT_EQ(d->GetTitle().utf8_string(), english ? "Setting of Color" : "色の設定");
                    EXPECT_EQ(text_of(d, 1023), english ? "<- Work(&W)" : "← 被切削材(&W)");
                    EXPECT_EQ(text_of(d, 1084), english ? "<- Pen15" : "← ペン15");
                    EXPECT_EQ(text_of(d, 1413), english ? "Top Path -> Pen Color"
                                                        : "パス表示をペン番号色で表示");
                } else {
                    EXPECT_EQ(d->GetTitle().utf8_string(), english ? "Clear Penki"
                                                                   : "はがすペンの色を指定");
                    EXPECT_EQ(text_of(d, 1072), english ? "Pen10(&A)" : "ペン10");
                    EXPECT_EQ(text_of(d, 1024), english ? "Check All(&A)" : "全て(&A)");
                }
                screenshot(d, "dialog_" + std::to_string(id) + (english ? "_en" : "_ja"));
                clipped = clipped_controls(d);
                press_cancel(d);
            });
            for (const std::string& s : clipped)
                ADD_FAILURE() << id << (english ? " English: " : " Japanese: ") << s;
        }
    }
}

TEST_F(ColorDialogs, ChosenBackgroundReachesTheViewAndCancelKeepsTheColours)
{
    g_dlg_choose_colour = answer_chooser;
    // Starts from black, so the 200, 40, 60 expected later can come only from the dialog.
    g_colors.background = color_rgb(0, 0, 0);
    g_colors.pen[0] = color_rgb(127, 127, 255);
    // Cancel after choosing: nothing applied; the next opening starts from the applied colours.
    s_colour_answer = color_rgb(10, 20, 30);
    run_dialog(218, [](wxDialog* d) {
        click(d, 1023);
        // The swatch shows the new colour at once, while g_colors.pen[0] must still hold the old
        // one after Cancel.
        EXPECT_EQ(d->FindWindow(1027)->GetBackgroundColour(), wxColour(10, 20, 30));
        press_cancel(d);
    });
    EXPECT_EQ(g_colors.pen[0], color_rgb(127, 127, 255));
    EXPECT_EQ(s_opened_on, color_rgb(127, 127, 255));
    run_dialog(218, [](wxDialog* d) {
        EXPECT_EQ(d->FindWindow(1027)->GetBackgroundColour(), wxColour(127, 127, 255));
        press_cancel(d);
    });

    // The background through its swatch, confirmed: the view clears to it.
    s_colour_answer = color_rgb(200, 40, 60);
    EXPECT_EQ(run_dialog(218, [](wxDialog* d) {
                  click_swatch(d, 1033);
                  press_ok(d);
              }),
              1);
    EXPECT_EQ(g_colors.background, color_rgb(200, 40, 60));
    // Drawing needs a current GL context; 16 by 16 pixels are enough, as only the first pixel is
    // checked.
    ASSERT_TRUE(gl_create_offscreen_context(16, 16)) << gl_offscreen_error();
    view_render_scene(nullptr, 0, nullptr);
    std::vector<uint8_t> rgb((size_t)g_readback_size.image_size);
    ASSERT_TRUE(gl_read_pixels(VIEW_READ_RGB, rgb.data()));
    gl_offscreen_close();
    // The first three bytes are the red, green and blue of the first pixel, where nothing covers
    // the background.
    EXPECT_EQ(rgb[0], 200);
    EXPECT_EQ(rgb[1], 40);
    EXPECT_EQ(rgb[2], 60);

    // A cancelled chooser changes nothing.
    g_dlg_choose_colour = cancel_chooser;
    // The counter runs on across dialogs and the earlier choices raised it, so it is zeroed to
    // count this click alone.
    s_chooser_calls = 0;
    run_dialog(218, [](wxDialog* d) {
        click(d, 1026);
        press_ok(d);
    });
    EXPECT_EQ(s_chooser_calls, 1);
    EXPECT_EQ(g_colors.background, color_rgb(200, 40, 60));
}

TEST_F(ColorDialogs, PenColourModesEnableTheirButtons)
{
    // A ticked box means mode 0, and its pen-colour button is then disabled. The modes start
    // opposite to each other, so one click on each box tests both directions: 1, 0 becomes 0, 1
    // after OK.
    g_settings.top_path_color_mode = 1;
    g_settings.tool_top_color_mode = 0;
    run_dialog(218, [](wxDialog* d) {
        EXPECT_FALSE(is_checked(d, 1413));
        EXPECT_TRUE(is_enabled(d, 1061));
        EXPECT_TRUE(is_checked(d, 1414));
        EXPECT_FALSE(is_enabled(d, 1049));
        click(d, 1413);
        EXPECT_FALSE(is_enabled(d, 1061));
        click(d, 1414);
        EXPECT_TRUE(is_enabled(d, 1049));
        press_ok(d);
    });
    EXPECT_EQ(g_settings.top_path_color_mode, 0);
    EXPECT_EQ(g_settings.tool_top_color_mode, 1);
}

TEST_F(ColorDialogs, StripDialogChoosesPensOrAll)
{
    // "Check All" then pen 3 off: fourteen pens, no selection of all.
    EXPECT_EQ(run_dialog(219, [](wxDialog* d) {
                  // Check All ticks the fifteen pens and the next click unticks pen 3, which is
                  // index 2 in the pens array.
                  click(d, 1024);
                  click(d, 1022);
                  press_ok(d);
              }),
              1);
    EXPECT_EQ(g_strip_selection.selection, 0);
    int ticked = 0;
    // Each entry is 0 or 1, so the sum is the number of ticked pens.
    for (uint8_t p : g_strip_selection.pens)
        ticked += p;
    EXPECT_EQ(ticked, 14);
    EXPECT_EQ(g_strip_selection.pens[2], 0);
    // A click on a swatch ticks its pen; every pen ticked one by one selects all.
    run_dialog(219, [](wxDialog* d) {
        EXPECT_FALSE(is_checked(d, 1020)) << "each opening starts with no pen";
        click_swatch(d, 1030);
        EXPECT_TRUE(is_checked(d, 1020));
        // These fourteen boxes and the one ticked through its swatch make fifteen, which OK must
        // turn into the same value as a choice of all, 16.
        for (int id : {1021, 1022, 1047, 1044, 1045, 1046, 1068, 1070, 1072, 1074, 1076, 1078,
                       1080, 1084})
            click(d, id);
        press_ok(d);
    });
    EXPECT_EQ(g_strip_selection.selection, 16);
}
