// View and display dialogs: the box on the control basis point (225, opened by the view window),
// the difference painting settings (271, command 32893), display on / off / semi-transparency
// (279, command 32900), the expand rate of the view (162, command 32812) and the start-up and
// colour-saving options (207, command 208).
#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "defs/tool_select.h"
#include "defs/view_hooks.h"
#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "kin/kin_display.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "view/fixed_gl.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "work/blocks.h"
#include "work/work.h"

#include <wx/slider.h>
#include <wx/utils.h>

namespace {

// Dialog 225: no caption; a click anywhere in it closes it.
int basis_point_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "", "");
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(d.label(&d, 1192, "Control Basis Point is", "現在の制御座標系の原点位置は、"), 0,
              wxALL, 3);
    // Only the three linear offsets are compared, and exactly: {0, 0, 0.5} counts as different,
    // while an offset on a rotary axis alone still reads as the same.
    const bool differs =
        g_work_offset[0] != 0.0 || g_work_offset[1] != 0.0 || g_work_offset[2] != 0.0;
    wxStaticText* same =
        differs ? d.label(&d, 1049, "different from Machine One.", "下記のようにズレがあります")
                : d.label(&d, 1049, "same as Machine Basis Point.", "機械座標系と同一です。");
    body->Add(same, 0, wxALL, 3);
    static const char* const english[3] = {"X :", "Y :", "Z :"};
    static const char* const japanese[3] = {"Ｘ値＝", "Ｙ値＝", "Ｚ値＝"};
    auto* grid = new wxFlexGridSizer(2, 4, 12);
    for (int a = 0; a < 3; a++) {
        grid->Add(d.label(&d, 1189 + a, english[a], japanese[a]));
        grid->Add(new wxStaticText(&d, 1050 + a, dlg_fmt("%9.3f", g_work_offset[a])), 0,
                  wxALIGN_RIGHT);
    }
    body->Add(grid, 0, wxALL, 6);
    body->Add(d.label(&d, 1193, "in Machine Coordinate.", "※機械座標系での位置"), 0, wxALL, 3);
    d.finish(body);
    // Any other command of the box closes it as well.
    d.Bind(wxEVT_BUTTON, [&d](wxCommandEvent& e) {
        // Skip passes OK on to the handling it would have without this binding; a button with any
        // other id ends the dialog here as a cancel.
        if (e.GetId() == wxID_OK)
            e.Skip();
        else
            d.EndModal(wxID_CANCEL);
    });
    auto close = [&d](wxMouseEvent&) { d.EndModal(wxID_CANCEL); };
    // Mouse events do not travel up from a child window to its parent, so the handlers are bound
    // to the dialog and, by recursion, to each window below it. The lambda calls itself, which is
    // why it is held in a named std::function.
    std::function<void(wxWindow*)> bind_mouse = [&](wxWindow* w) {
        w->Bind(wxEVT_LEFT_DOWN, close);
        w->Bind(wxEVT_LEFT_UP, close);
        w->Bind(wxEVT_RIGHT_DOWN, close);
        w->Bind(wxEVT_RIGHT_UP, close);
        for (wxWindow* child : w->GetChildren())
            bind_mouse(child);
    };
    // This has to come after the body is built, because only windows that exist now are reached; a
    // control added later would not close the box on a click.
    bind_mouse(&d);
    return d.run();
}

// Dialog 271.
int difference_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Penki of Difference", "差分塗り", false);
    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(d.radio_group(&d, 1327, "Area", "塗る場所", wxHORIZONTAL,
                            {{1322, "Plus", "プラス側"}, {1323, "Minus", "マイナス側"}}),
              0, wxEXPAND | wxBOTTOM, 4);
    wxStaticBoxSizer* margin = d.group(&d, 1329, "Check Direction", "チェック方向", wxVERTICAL);
    // The controls of a group are children of its static box, not of the dialog; the same variable
    // is pointed at the colour box further down.
    wxWindow* on = margin->GetStaticBox();
    d.labelled_edit(on, margin, 1328, "Difference Margin", "指定値を越える差分を対象", 1324);
    body->Add(margin, 0, wxEXPAND | wxBOTTOM, 4);
    wxStaticBoxSizer* colour = d.group(&d, 1330, "Color", "色", wxHORIZONTAL);
    on = colour->GetStaticBox();
    colour->Add(d.radio(on, 1359, "Penki", "ペンキ", true), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    colour->Add(d.radio(on, 1360, "Pen", "ペン"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    colour->Add(d.edit(on, 1361, 4), 0, wxALL, 3);
    body->Add(colour, 0, wxEXPAND | wxBOTTOM, 4);
    d.labelled_edit(&d, body, 1421, "Width : ", "強調範囲:", 1420);
    body->Add(d.check(&d, 1419, "Keep Original Color", "元の同色部分は維持"), 0, wxALL, 3);
    d.finish(body);

    const Settings& s = g_settings;
    // A stored area of 0 or more opens as Plus. OK writes back just -1 or 1.
    int side = s.difference_area < 0 ? -1 : 1;
    int pen_kind = s.difference_pen_on ? 1 : 0;
    // The check box shows the opposite of this value: recolor 0 means the original colour is kept,
    // so the box is ticked.
    int recolor = s.difference_recolor;
    // The choices live in these locals, and show() copies them to the controls after each click,
    // so the radio pairs, the check box and the enabled state of the pen number stay in step. The
    // click handlers hold references to the locals, which last until run() returns.
    auto show = [&] {
        d.set_checked(side < 0 ? 1323 : 1322, true);
        d.set_checked(pen_kind ? 1360 : 1359, true);
        d.enable(1361, pen_kind == 1);
        d.set_checked(1419, recolor == 0);
    };
    d.set_text(1361, dlg_fmt_int("%d", s.difference_pen));
    d.set_number(1324, "%8.4f", s.difference_margin);
    d.set_number(1420, "%8.3f", s.difference_offset);
    show();
    d.on_click(1322, [&] { side = 1; show(); });
    d.on_click(1323, [&] { side = -1; show(); });
    d.on_click(1359, [&] { pen_kind = 0; show(); });
    d.on_click(1360, [&] { pen_kind = 1; show(); });
    d.on_click(1419, [&] { recolor = !recolor; show(); });
    d.on_ok([&] {
        const int pen = d.integer(1361);
        // The pen number is checked only when Pen is chosen; under Penki its field is disabled and
        // its number is stored as it stands. The check comes before the first write, so a refused
        // entry such as 16 leaves the settings untouched and the dialog open.
        if (pen_kind == 1 && (pen < 1 || pen > 15)) {
            dlg_message("Pen No = 1-15", "ペン番号は1から15です", "Warning", "警告");
            return false;
        }
        // A writable reference that hides the const one outside, which serves only to fill the
        // controls.
        Settings& s = g_settings;
        s.difference_pen = pen;
        s.difference_area = side;
        s.difference_margin = d.number(1324);
        s.difference_pen_on = pen_kind;
        s.difference_offset = d.number(1420);
        s.difference_recolor = recolor;
        return true;
    });
    return d.run();
}

// Dialog 279: per drawn group its state (0 OFF, 1 ON, 2 semi-transparent) and transparency.
struct DisplayGroup {
    // Control ids of the three radio buttons and the slider. They follow no common step from group
    // to group, so code must take them from the table and not compute them.
    int on, off, semi, slider;
    const char* english;
    const char* japanese;
    // Points at the live display state, which the dialog reads on opening and writes on OK; alpha
    // below picks the matching member of g_alpha_settings.
    int* state;
    float AlphaSettings::*alpha;
};

// The order is fixed: the OK handler's switch uses the index to choose what to redraw (0 work, 1
// basic work, 2 tool, 3 machine), so a group moved or inserted here needs the same change there.
const DisplayGroup k_groups[4] = {
    {1390, 1393, 1394, 1395, "Work  (Always A key)", "被切削材(ワーク)の表示制御  (常時「A」キー)",
     &g_work_display, &AlphaSettings::work},
    {1403, 1404, 1405, 1406, "Basic Work  (Always ^ key)", "基準形状の表示制御  (常時「^」キー)",
     &g_base_display, &AlphaSettings::base},
    {1391, 1396, 1398, 1399, "Tool  (Always T key)", "工具/ホルダーの表示制御  (常時「T」キー)",
     &g_tool_display, &AlphaSettings::tool},
    {1392, 1397, 1400, 1401, "Machine  (Always Q key)",
     "機械(ヘッド/テーブル)の表示制御  (常時「Q」キー)", &g_machine_display,
     &AlphaSettings::machine},
};

// The slider position of a transparency, rounded: a float such as 0.7 is 6.9999... times 10.
int slider_of(float alpha)
{
    // Without the added half the cast would cut 0.7 down to position 6; with it, 7.4999... gives
    // 7. A value between steps goes to the nearest one, so 0.25 gives 3.
    return int(double(alpha) * 10.0 + 0.5);
}

// A semi-transparent part that is fully opaque or fully clear is simply on or off.
int normalised(int state, float alpha)
{
    // The exact comparison works because the slider's end position gives 10 / 10.0f, which is
    // exactly 1; position 0 likewise gives exactly 0.
    if (state == 2 && alpha == 1.0f)
        return 1;
    if (state == 2 && alpha == 0.0f)
        return 0;
    // ON and OFF pass through whatever the transparency is, so the slider can be set ahead for a
    // group that is not semi-transparent.
    return state;
}

// Edits a copy of the four states and leaves the transparencies in the sliders. The globals change
// only in the OK handler, so a cancel needs no undo.
int display_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Display ON/OFF/Semitransparent", "表示ON/OFF/半透明制御", false);
    auto* body = new wxBoxSizer(wxVERTICAL);
    int state[4];
    wxSlider* sliders[4];
    for (int g = 0; g < 4; g++) {
        const DisplayGroup& grp = k_groups[g];
        wxStaticBoxSizer* box = d.group(&d, wxID_ANY, grp.english, grp.japanese, wxHORIZONTAL);
        wxWindow* on = box->GetStaticBox();
        box->Add(d.radio(on, grp.on, "ON", "ON", true), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        box->Add(d.radio(on, grp.off, "OFF", "OFF"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
        box->Add(d.radio(on, grp.semi, "Transparency", "半透明表示"), 0,
                 wxALL | wxALIGN_CENTER_VERTICAL, 3);
        auto* column = new wxBoxSizer(wxVERTICAL);
        // Ten steps of 0.1. The position follows the opacity, so the left end, 0, is fully clear,
        // which is why the label below runs from High to Low transparency.
        sliders[g] = new wxSlider(on, grp.slider, slider_of(g_alpha_settings.*grp.alpha), 0, 10,
                                  wxDefaultPosition, wxSize(160, -1));
        sliders[g]->SetLineSize(1);
        sliders[g]->SetPageSize(1);
        column->Add(sliders[g], 0, wxEXPAND);
        column->Add(d.label(on, 1449 + g, "High   Level   Low", "高     透明度     低"), 0,
                    wxALIGN_CENTER_HORIZONTAL);
        box->Add(column, 0, wxALL, 3);
        body->Add(box, 0, wxEXPAND | wxBOTTOM, 4);
        state[g] = *grp.state;
        // A state other than 0 and 2 is shown as ON.
        d.set_checked(state[g] == 0 ? grp.off : state[g] == 2 ? grp.semi : grp.on, true);
        // The group number is captured by value, since g changes with the loop, and the array by
        // reference, so that the OK handler sees the click.
        d.on_click(grp.on, [&state, g] { state[g] = 1; });
        d.on_click(grp.off, [&state, g] { state[g] = 0; });
        d.on_click(grp.semi, [&state, g] { state[g] = 2; });
    }
    d.finish(body);
    d.on_ok([&state, &sliders] {
        for (int g = 0; g < 4; g++) {
            const DisplayGroup& grp = k_groups[g];
            float& alpha = g_alpha_settings.*grp.alpha;
            const int position = sliders[g]->GetValue();
            // Positions are compared, not transparencies, and before alpha is overwritten. A
            // stored 0.25 shows as 3; if the slider stays there it counts as unmoved and 0.25 is
            // kept instead of becoming 0.3.
            const bool slider_moved = position != slider_of(alpha);
            // A group with neither change is passed over, so it raises no redraw flag.
            if (state[g] == *grp.state && !slider_moved)
                continue;
            if (slider_moved)
                alpha = float(position) / 10.0f;
            switch (g) {
            case 0:
                // The work's blocks are marked only if a work is defined and its nx is positive;
                // the state and transparency are stored in either case.
                if (g_work_defined && g_works[g_cur_work].nx > 0)
                    work_mark_all_blocks(&g_works[g_cur_work]);
                *grp.state = normalised(state[g], alpha);
                break;
            case 1:
                // The redraw flag for the basic work depends on the transparency alone; switching
                // it ON or OFF with the slider unmoved changes just the state.
                if (slider_moved && g_target_work.nx > 0)
                    g_target_redraw = 1;
                *grp.state = normalised(state[g], alpha);
                break;
            case 2:
                // Tool and machine states are stored without normalising: Transparency with the
                // slider at 10 stays state 2 here, while for the work it becomes 1.
                g_tool_redraw = 1;
                *grp.state = state[g];
                break;
            default:
                // The machine group raises three redraw flags, for the parts, the basic drawing
                // and the origin axes.
                g_parts_redraw = 1;
                g_basic_redraw = 1;
                g_origin_axes_redraw = 1;
                *grp.state = state[g];
                break;
            }
        }
        return true;
    });
    return d.run();
}

int expand_rate_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Expand Rate", "拡大／縮小率の設定");
    auto* body = new wxBoxSizer(wxVERTICAL);
    d.labelled_edit(&d, body, 1198, "Expand Rate :", "拡大／縮小率  EXPAND RATE (&R)：", 164, 6);
    d.finish(body);
    d.set_number(164, "%4.2f", g_zoom_rate);
    d.on_ok([&d] {
        // A rate of exactly 1 is accepted, though the keys then leave the zoom as it is; a rate
        // below 1, such as 0.5, swaps the effect of the two keys.
        const double rate = d.number(164);
        // The W and S keys multiply and divide the zoom by the rate: 0 would collapse the view
        // and a negative rate turn it inside out.
        if (!(rate > 0.0)) {
            dlg_message("The expand rate is 0.0 or less.", "拡大／縮小率が0.0以下になっています。",
                        "Warning", "警告");
            return false;
        }
        g_zoom_rate = rate;
        return true;
    });
    return d.run();
}

int startup_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Initial Condition", "起動時の状態設定");
    // Each row ties a check box to the integer it edits, so the same loops build, fill and store
    // settings members and shell globals alike. A new option needs only a row, with its array size
    // raised.
    struct Option {
        int id;
        const char* english;
        const char* japanese;
        int32_t* value;
    };
    Settings& s = g_settings;
    const Option window[3] = {
        {209, "Position and Size", "前回のウィンドウ位置とサイズを反映", &s.save_display},
        {210, "Command Menu", "コマンドメニューを表示", &g_cmd_menu_shown},
        {213, "Tool Dialog", "工具表示ダイアログを表示", &g_tool_pane_shown},
    };
    const Option colours[5] = {
        {211, "Work Color", "被切削材関連色", &s.save_work_color},
        {214, "Tool Color", "工具関連色", &s.save_tool_color},
        {216, "Machine Color", "機械関連色", &s.save_machine_color},
        {215, "Line Color", "線表示関連色", &s.save_line_color},
        {212, "Background", "背景色", &s.save_background},
    };
    auto* body = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* box = d.group(&d, 1200, "Window", "起動時のウィンドウの状態", wxVERTICAL);
    for (const Option& o : window)
        box->Add(d.check(box->GetStaticBox(), o.id, o.english, o.japanese), 0, wxALL, 2);
    body->Add(box, 0, wxEXPAND | wxBOTTOM, 4);
    box = d.group(&d, 1201, "Save Color", "色設定の保存", wxVERTICAL);
    for (const Option& o : colours)
        box->Add(d.check(box->GetStaticBox(), o.id, o.english, o.japanese), 0, wxALL, 2);
    body->Add(box, 0, wxEXPAND);
    d.finish(body);
    // Only a stored 1 ticks the box; any other value shows as clear, and OK then replaces it with
    // the state of the box.
    for (const Option& o : window)
        d.set_checked(o.id, *o.value == 1);
    for (const Option& o : colours)
        d.set_checked(o.id, *o.value == 1);
    d.on_ok([&] {
        for (const Option& o : window)
            *o.value = d.checked(o.id);
        for (const Option& o : colours)
            *o.value = d.checked(o.id);
        return true;
    });
    return d.run();
}

// The painted work's facets are made for the view while the status bar says so.
void show_difference()
{
    // The text is set before the work starts. The inner scope ends the busy cursor before the
    // status returns to Ready.
    ui_status_text(lang_text("Generating Facets", "描画データ作成中"));
    {
        wxBusyCursor wait;
        dlg_work_changed(false);
    }
    ui_status_text("Ready");
}

// A script's DIFF brings its own settings instead of the dialog's.
int difference_command(int id, intptr_t arg)
{
    // The script flag is tested first, so a script's run never opens the dialog. A cancelled
    // dialog returns here, before any painting or status update.
    if (!g_auto_diff && gui_dialog_open(271, gui_main_window()) != 1)
        return GUI_CMD_NOT_DONE;
    bool painted;
    {
        wxBusyCursor wait;
        // A script's command goes on to the dispatcher with its own id and argument; otherwise the
        // difference is run directly, after the dialog's OK has stored the choices in g_settings.
        painted = (g_auto_diff ? cmd_dispatch(id, arg) : cmd_work_difference()) == CMD_DONE;
    }
    // A quiet batch run skips the facets for the view but still reports the command as done.
    if (painted && !g_batch_quiet)
        show_difference();
    gui_frame_update_status();
    return painted ? GUI_CMD_DONE : GUI_CMD_NOT_DONE;
}

// Redraws only after OK, yet returns 1 on a cancel as well, unlike the difference command, which
// reports that as not done.
int display_command(int, intptr_t)
{
    if (gui_dialog_open(279, gui_main_window()) == 1)
        dlg_view_changed(true);
    return 1;
}

// Serves two commands: any id but ID_ZOOM_RATE opens the start-up dialog, so a third command bound
// to this handler would need its own case. The dialog's result is not used, and no redraw follows.
int open_dialog(int id, intptr_t)
{
    gui_dialog_open(id == ID_ZOOM_RATE ? 162 : 207, gui_main_window());
    return 1;
}

// The registrations run as this constant is initialised at program start; the sum merely joins the
// calls into one expression. The operands of + have no fixed order of evaluation, so no
// registration may rely on an earlier one.
const int registered =
    gui_dialog_register(225, basis_point_dialog) + gui_dialog_register(271, difference_dialog) +
    gui_dialog_register(279, display_dialog) + gui_dialog_register(162, expand_rate_dialog) +
    gui_dialog_register(207, startup_dialog) + gui_cmd_register(ID_DIFFERENCE, difference_command) +
    gui_cmd_register(ID_DISPLAY_ONOFF, display_command) +
    gui_cmd_register(ID_ZOOM_RATE, open_dialog) + gui_cmd_register(ID_STARTUP_STATE, open_dialog);

}  // namespace
