// Run settings dialogs: the optional block skip switches (236, command 32852), the parameters of
// the non-cutting tool kinds (137, command 128), the pitches of the work grid and of the tool
// moves (139, command 138), the moving of the docked panes with the main window (127, command
// 122) and the movie settings (284, command 32907). They change the values for the rest of the
// program's run; none of them writes the settings file.
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_select.h"
#include "gui/dlg.h"
#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "sim/video.h"
#include "work/work.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Box k has control id 1169 + k and works on g_block_skip_switches[k + 1], so element 0 has no box
// and is left alone here. For example k = 2 is the box "/3", id 1171, element 3. The switches
// change in the OK handler and nowhere else, so a cancelled dialog leaves them as they were.
int block_skip_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Optional Block Skip", "オプショナルブロックスキップ");
    auto* grid = new wxGridSizer(3, 6, 12);
    static const char* const names[9] = {"/ or /1", "/2", "/3", "/4", "/5",
                                         "/6", "/7", "/8", "/9"};
    for (int k = 0; k < 9; k++)
        grid->Add(d.check(&d, 1169 + k, names[k], k == 0 ? "/ または /1" : names[k]));
    d.finish(grid);
    for (int k = 0; k < 9; k++)
        d.set_checked(1169 + k, g_block_skip_switches[k + 1] != 0);
    d.on_ok([&d] {
        // The OR is gathered in a local and stored after the loop, so g_block_skip_any is built
        // afresh from the nine boxes: 1 when at least one is ticked, 0 when none is. Both globals
        // must be written together, or the summary would no longer match the switches.
        uint8_t any = 0;
        for (int k = 0; k < 9; k++) {
            g_block_skip_switches[k + 1] = d.checked(1169 + k) ? 1 : 0;
            any |= g_block_skip_switches[k + 1];
        }
        g_block_skip_any = any;
        return true;
    });
    return d.run();
}

// The pointer table and the two label tables run in parallel: index k gives the value, its two
// labels, label id 1216 + k and field id 129 + k. For k = 2 that is grinder_depth, "Grinder
// Depth", label 1218 and field 131. A change of order in one table must be made in the others too.
int tool_params_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Tool Parameter", "各パラメータの設定");
    ToolKindParams& p = g_toolkind_params;
    float* const values[8] = {&p.welding_height, &p.welding_width, &p.grinder_depth,
                              &p.grinder_width,  &p.paper_depth,   &p.paper_width,
                              &p.brush_width,    &p.hera_width};
    static const char* const english[8] = {
        "Welding Height(&Y):", "Welding Depth(&U):", "Grinder Depth(&G):", "Grinder Width(&I):",
        "Sander Depth(&F):",   "Sander Width(&E):",  "Brush Width(&K):",   "Hera Width(&R):"};
    // The Japanese labels name the settings keys.
    static const char* const japanese[8] = {
        "溶接の高さ WELDING(HEIGHT)(&Y):", "溶接の幅 WELDING(WIDTH)(&U):",
        "グラインダーの深さ GRINDER(DEPTH)(&G):", "グラインダーの幅 GRINDER(WIDTH)(&I):",
        "ペーパーの深さ PAPER(DEPTH)(&F):", "ペーパーの幅 PAPER(WIDTH)(&E):",
        "ブラシの幅 BRUSH(WIDTH)(&K):", "ヘラの幅 HERA(WIDTH)(&R):"};
    auto* body = new wxBoxSizer(wxVERTICAL);
    for (int k = 0; k < 8; k++)
        d.labelled_edit(&d, body, 1216 + k, english[k], japanese[k], 129 + k, 6);
    d.finish(body);
    for (int k = 0; k < 8; k++)
        d.set_number(129 + k, "%4.2f", *values[k]);
    // The lambda copies the array, but its elements point into the global g_toolkind_params, so
    // the writes land there. Each of the eight values is read back from its text, edited or not: a
    // depth of 1.234 is shown as 1.23 and is 1.23 after OK.
    d.on_ok([&d, values] {
        for (int k = 0; k < 8; k++)
            *values[k] = float(d.number(129 + k));
        return true;
    });
    return d.run();
}

// Dialog 139.
enum {
    ID_WORK_PITCH = 140, ID_MOVE_PITCH = 141, ID_MIN_PITCH = 142, ID_AUTO_WORK = 1171,
    ID_POINT_LIMIT = 1172, ID_AUTO_MOVE = 1173, ID_RATE = 1174, ID_WORK_NOTE = 1175,
    ID_MOVE_NOTE = 1176,
};

// The controls themselves hold the values being edited; the class adds no fields. The constructor
// fills them from g_settings and g_move_pitch, apply_rule and recompute_move keep them consistent
// while the user works, and store writes them back on OK.
class PitchDialog : public DlgBase {
public:
    explicit PitchDialog(wxWindow* parent) : DlgBase(parent, "Setting of Pitch", "ピッチの設定")
    {
        // The sizer has nine columns and places cells strictly in the order added. The work pitch
        // row fills all nine; the moving pitch row fills six and leaves the last three empty. A
        // cell added or removed in the first row shifts everything after it.
        auto* body = new wxFlexGridSizer(9, 4, 4);
        auto cell = [body](wxWindow* w) { body->Add(w, 0, wxALIGN_CENTER_VERTICAL); };
        cell(label(this, 1236, "Work Pitch(&D) :", "被切削材の精度(&D) :"));
        cell(edit(this, ID_WORK_PITCH, 7));
        cell(note(ID_WORK_NOTE));
        cell(check(this, ID_AUTO_WORK, "Auto Setting(&W)", "自動設定(&W)"));
        cell(label(this, 1238, "( Maximum(&N) :", "( 格子点の上限(&N) :"));
        cell(edit(this, ID_POINT_LIMIT, 10));
        cell(label(this, 1240, "Under ,", "以下 ,"));
        cell(label(this, 1241, "Minimum Pitch(&E) :", "最小精度(&E) :"));
        cell(edit(this, ID_MIN_PITCH, 7));
        cell(label(this, 1237, "Moving Pitch(&T) :", "移動ピッチ(&T) :"));
        cell(edit(this, ID_MOVE_PITCH, 7));
        cell(note(ID_MOVE_NOTE));
        cell(check(this, ID_AUTO_MOVE, "Auto Setting(&M)", "自動設定(&M)"));
        cell(label(this, 1239, "( Rate per Work Pitch(&R) :", "( 精度に対する倍率(&R) :"));
        cell(edit(this, ID_RATE, 7));
        finish(body);

        const Settings& s = g_settings;
        set_number(ID_WORK_PITCH, "%5.3f", s.work_pitch_start);
        set_number(ID_MIN_PITCH, "%5.3f", s.min_work_pitch);
        // The moving pitch comes from its own global, not from the settings. It is shown as it
        // stands, even with the automatic choice on, and is not replaced by rate times work pitch
        // until one of those two fields or the box changes.
        set_number(ID_MOVE_PITCH, "%5.3f", g_move_pitch);
        set_number(ID_RATE, "%5.3f", s.move_pitch_factor);
        // A limit of 0 stands for the default one.
        const int limit = s.work_pitch_auto_count > 0 ? s.work_pitch_auto_count : 20000;
        set_text(ID_POINT_LIMIT, dlg_fmt_int("%10d", limit));
        set_checked(ID_AUTO_WORK, s.work_pitch_auto != 0);
        set_checked(ID_AUTO_MOVE, s.move_pitch_auto != 0);
        // The click handlers act on later clicks alone, so the greying that fits the loaded boxes
        // has to be set once here.
        apply_rule();
        on_click(ID_AUTO_WORK, [this] { apply_rule(); });
        on_click(ID_AUTO_MOVE, [this] {
            apply_rule();
            recompute_move();
        });
        // Text events are command events and travel up from the field to the dialog, where the id
        // picks out the right one. These handlers are bound after the fields were filled, so
        // filling them above cannot overwrite the moving pitch just shown.
        Bind(wxEVT_TEXT, [this](wxCommandEvent&) { recompute_move(); }, ID_WORK_PITCH);
        Bind(wxEVT_TEXT, [this](wxCommandEvent&) { recompute_move(); }, ID_RATE);
        on_ok([this] { return store(); });
    }

private:
    // A provisional mark keeps the room of its text whether it shows it or not: the check box
    // beside it must not come over it when it appears.
    wxStaticText* note(int id)
    {
        // The label is created with the mark in it so that GetBestSize measures the full text;
        // that size becomes the minimum. wxST_NO_AUTORESIZE then stops the control from shrinking
        // when apply_rule sets an empty text.
        auto* text = new wxStaticText(this, id, wxString::FromUTF8("(仮)"), wxDefaultPosition,
                                      wxDefaultSize, wxST_NO_AUTORESIZE);
        text->SetMinSize(text->GetBestSize());
        return text;
    }

    // The automatic choices grey what they replace.
    void apply_rule()
    {
        // The two automatic choices are independent as far as the greying goes. With the work
        // pitch automatic, its field is closed while the point limit and the minimum pitch open;
        // with the moving pitch automatic, its field is closed while the rate opens.
        const bool auto_work = checked(ID_AUTO_WORK), auto_move = checked(ID_AUTO_MOVE);
        enable(ID_WORK_PITCH, !auto_work);
        enable(ID_POINT_LIMIT, auto_work);
        enable(ID_MIN_PITCH, auto_work);
        enable(ID_MOVE_PITCH, !auto_move);
        enable(ID_RATE, auto_move);
        // The provisional marks are the Japanese texts only.
        const bool japanese = !g_english_ui;
        set_text(ID_WORK_NOTE, japanese && auto_work ? wxString::FromUTF8("(仮)") : wxString());
        // The moving pitch gets the mark when it is calculated from a work pitch that carries the
        // mark itself. A moving pitch typed by hand, or one calculated from a typed work pitch,
        // shows none.
        set_text(ID_MOVE_NOTE,
                 japanese && auto_work && auto_move ? wxString::FromUTF8("(仮)") : wxString());
    }

    void recompute_move()
    {
        // With the box off the typed pitch is left alone. With it on the product goes into the
        // greyed field, which store reads like a typed one, so the three shown decimals are what
        // counts: rate 0.333 times work pitch 0.125 is 0.041625, shown as 0.042 and stored as
        // 0.042.
        if (checked(ID_AUTO_MOVE))
            set_number(ID_MOVE_PITCH, "%5.3f", number(ID_RATE) * number(ID_WORK_PITCH));
    }

    bool store()
    {
        // The fields are read and checked before the first setting is written, so a refused input
        // changes nothing.
        const int limit = integer(ID_POINT_LIMIT);
        const double work = number(ID_WORK_PITCH), minimum = number(ID_MIN_PITCH);
        const double move = number(ID_MOVE_PITCH);
        // The negated comparison refuses a work pitch that is zero or negative, and also one that
        // is not a number, which a plain work <= 0.0 would let through. For the moving pitch zero
        // is accepted and a negative value refused.
        if (!(work > 0.0) || move < 0.0) {
            dlg_message("The pitch is 0.0 or less.", "ピッチが0.0以下になっています。", "Warning",
                        "警告");
            return false;
        }
        Settings& s = g_settings;
        // The limit is stored as shown, so a count of 0 that was displayed as 20000 becomes 20000
        // after OK.
        s.work_pitch_auto_count = limit;
        // Storing the start pitch does not touch g_work_pitch, the pitch the grid uses. That is
        // left to take_pitch_without_work, which runs later and does nothing when a work is
        // defined.
        s.work_pitch_start = work;
        s.min_work_pitch = minimum;
        g_move_pitch = move;
        s.work_pitch_auto = checked(ID_AUTO_WORK);
        s.move_pitch_auto = checked(ID_AUTO_MOVE);
        // The rate is rounded to single precision and widened again, so 0.1 is kept as about
        // 0.1000000015. A comparison with the typed decimal value may therefore fail.
        s.move_pitch_factor = double(float(number(ID_RATE)));
        return true;
    }
};

int pitch_dialog(int, wxWindow* parent)
{
    PitchDialog d(parent);
    return d.run();
}

int pitch_command(int, intptr_t)
{
    // The old pitch has to be taken before the dialog runs, because store overwrites it on OK.
    const double before = g_settings.work_pitch_start;
    // The dialog is run through dlg_pitch_run, not opened by its number, because that function
    // also arranges for the new pitch to be taken up when no work is defined.
    if (dlg_pitch_run(gui_main_window()) != 1)
        return GUI_CMD_NOT_DONE;
    // An existing work keeps its pitch, so the user is told when the change will show. The
    // comparison is exact: a start pitch of 0.1234 is shown as 0.123, and OK alone then counts as
    // a change.
    if (g_work_defined && g_settings.work_pitch_start != before)
        dlg_message("Work pitch is reflected, When redefining work.",
                    "被切削材の精度は、再定義時に反映されます。", "VELMOR5000", "VELMOR5000");
    ui_panel_draw_group(PANE_WORK_HEADING);
    return GUI_CMD_DONE;
}

// Dialog 127. The resource's first group (adjusting the work drawing size on a resize) has no
// setting behind it and is left out.
int resize_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Resize Work by Resizing Window", "画面サイズ変更/移動時の設定");
    auto* body = new wxBoxSizer(wxVERTICAL);
    // One entry holds a group's box id, the ids of its two buttons, its titles and the address of
    // its setting. Building, clicking and storing all run over this table.
    struct Pair {
        int box, yes, no;
        const char* title_en;
        const char* title_ja;
        int32_t* value;
    } const pairs[2] = {
        {125, 127, 128, "Move Other Panels on Resizing", "画面サイズ変更時の他パネルの移動",
         &g_settings.panes_follow_resize},
        {129, 130, 131, "Move Other Panels on Moving", "画面移動時の他パネルの移動",
         &g_settings.panes_follow_move},
    };
    // The choices are edited in these copies and reach g_settings on OK, so Cancel needs no
    // undoing. The click handlers hold the array by reference, which works because the dialog runs
    // and ends within this function; they hold k by value because the loop variable is gone by
    // then.
    int32_t work[2];
    for (int k = 0; k < 2; k++) {
        const Pair& p = pairs[k];
        wxStaticBoxSizer* box = d.group(&d, p.box, p.title_en, p.title_ja, wxHORIZONTAL);
        wxWindow* on = box->GetStaticBox();
        box->Add(d.radio(on, p.yes, "Yes", "する", true), 0, wxALL, 3);
        box->Add(d.radio(on, p.no, "No", "しない"), 0, wxALL, 3);
        body->Add(box, 0, wxEXPAND | wxBOTTOM, 6);
        work[k] = *p.value;
        d.set_checked(work[k] ? p.yes : p.no, true);
        d.on_click(p.yes, [&work, k] { work[k] = 1; });
        d.on_click(p.no, [&work, k] { work[k] = 0; });
    }
    d.finish(body);
    d.on_ok([&work, &pairs] {
        for (int k = 0; k < 2; k++)
            *pairs[k].value = work[k];
        return true;
    });
    return d.run();
}

// Dialog 284.
enum { ID_ON_TOOL = 1404, ID_ON_AXIS = 1405, ID_ON_BLOCK = 1406, ID_ON_UPDATE = 1408,
       ID_FILE_NAME = 1410, ID_AUTO_NAME = 1411, ID_KEEP_DIALOG = 1412 };

int movie_dialog(int, wxWindow* parent)
{
    DlgBase d(parent, "Save Movie(provisional)", "動画保存設定(暫定仕様)", false);
    auto* body = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* timing =
        d.group(&d, 1453, "Timing of one frame", "1フレームを保存する時", wxHORIZONTAL);
    wxWindow* on = timing->GetStaticBox();
    timing->Add(d.check(on, ID_ON_TOOL, "Tool Change", "工具交換"), 0, wxALL, 3);
    timing->Add(d.check(on, ID_ON_AXIS, "Axis Change", "工具軸の変化"), 0, wxALL, 3);
    timing->Add(d.check(on, ID_ON_BLOCK, "1 Block", "1ブロック"), 0, wxALL, 3);
    timing->Add(d.check(on, ID_ON_UPDATE, "Update", "描画の更新"), 0, wxALL, 3);
    body->Add(timing, 0, wxEXPAND | wxBOTTOM, 6);
    wxStaticBoxSizer* name = d.group(&d, 1454, "File Name", "ファイル名", wxVERTICAL);
    on = name->GetStaticBox();
    auto* shown = new wxStaticText(on, ID_FILE_NAME, wxEmptyString);
    // The label is still empty when the dialog is laid out, so without a minimum size almost no
    // width would be kept for the name. The width of 24 letters M leaves room for the names
    // show_name puts in later.
    shown->SetMinSize(shown->GetTextExtent(wxString('M', 24)));
    name->Add(shown, 0, wxALL, 3);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(d.check(on, ID_AUTO_NAME, "Auto Name", "NCデータ名から"), 0, wxALL, 3);
    row->Add(d.check(on, ID_KEEP_DIALOG, "Keep Dialog", "ダイアログを残す"), 0, wxALL, 3);
    name->Add(row);
    body->Add(name, 0, wxEXPAND);
    d.finish(body);

    d.set_checked(ID_ON_TOOL, g_avi_on_tool != 0);
    d.set_checked(ID_ON_AXIS, g_avi_on_axis != 0);
    d.set_checked(ID_ON_BLOCK, g_avi_on_block != 0);
    d.set_checked(ID_ON_UPDATE, g_avi_every_update != 0);
    d.set_checked(ID_AUTO_NAME, g_settings.video_name_mode != 0);
    d.set_checked(ID_KEEP_DIALOG, g_settings.video_lap_dialog != 0);
    // A frame on every update makes the other three choices pointless, and a frame on each block
    // covers a tool change, so those boxes are greyed. The rule does not clear their ticks:
    // switching "Update" off again brings back the earlier selection.
    auto rule = [&d] {
        const bool update = d.checked(ID_ON_UPDATE);
        d.enable(ID_ON_TOOL, !d.checked(ID_ON_BLOCK) && !update);
        d.enable(ID_ON_AXIS, !update);
        d.enable(ID_ON_BLOCK, !update);
    };
    // The name is made from the present state of the box and not from the stored setting, so the
    // preview follows a click before OK is pressed.
    auto show_name = [&d] {
        char file[AVI_NAME_SIZE];
        avi_make_file_name(file, d.checked(ID_AUTO_NAME) ? 1 : 0);
        d.set_text(ID_FILE_NAME, wxString::FromUTF8(file));
    };
    // Both run once by hand to match the opening state, since the handlers bound below wait for a
    // click.
    rule();
    show_name();
    for (int id : {ID_ON_TOOL, ID_ON_AXIS, ID_ON_BLOCK, ID_ON_UPDATE})
        d.on_click(id, rule);
    d.on_click(ID_AUTO_NAME, show_name);
    d.on_ok([&d] {
        g_avi_on_tool = d.checked(ID_ON_TOOL);
        g_avi_on_axis = d.checked(ID_ON_AXIS);
        g_avi_on_block = d.checked(ID_ON_BLOCK);
        g_avi_every_update = d.checked(ID_ON_UPDATE);
        g_settings.video_name_mode = d.checked(ID_AUTO_NAME);
        g_settings.video_lap_dialog = d.checked(ID_KEEP_DIALOG);
        // The sum is the number of timing boxes ticked, from 0 to 4: axis change and block give 2.
        // Greyed boxes that are still ticked count as well. It has to follow the four assignments
        // it adds up.
        g_avi_settings = g_avi_on_tool + g_avi_on_axis + g_avi_on_block + g_avi_every_update;
        return true;
    });
    return d.run();
}

int open_dialog(int id, intptr_t)
{
    // Whatever is not one of the three tested commands gets the movie dialog, so a further command
    // registered with this handler needs a case of its own. The result of the dialog is not passed
    // on: the handler returns 1 after a cancel too.
    const int dialog = id == ID_BLOCK_SKIP ? 236 : id == 128 ? 137 : id == 122 ? 127 : 284;
    gui_dialog_open(dialog, gui_main_window());
    return 1;
}

// The constant exists for its initialiser, which runs the registrations during static
// initialisation. The order in which the operands of the sum are evaluated is not fixed by the
// language, so no registration may rely on another having run.
const int registered =
    gui_dialog_register(236, block_skip_dialog) + gui_dialog_register(137, tool_params_dialog) +
    gui_dialog_register(139, pitch_dialog) + gui_dialog_register(127, resize_dialog) +
    gui_dialog_register(284, movie_dialog) + gui_cmd_register(ID_BLOCK_SKIP, open_dialog) +
    gui_cmd_register(128, open_dialog) + gui_cmd_register(122, open_dialog) +
    gui_cmd_register(ID_MOVIE, open_dialog) + gui_cmd_register(ID_PITCH, pitch_command);

}  // namespace

// Without a work the new pitch is the pitch of the grid at once, and the tool is selected again
// with it; a work keeps its own.
static void take_pitch_without_work()
{
    // The test is made when the deferred call runs, not when the dialog closes: a work defined in
    // the meantime keeps its pitch.
    if (g_work_defined)
        return;
    // The grid pitch is set first because the tool selection on the next line is given that value.
    g_work_pitch = g_settings.work_pitch_start;
    tool_select(g_cur_tool_no, g_work_pitch);
    ui_panel_draw_group(PANE_WORK_HEADING);
}

// Returns 1 after OK and 0 otherwise. On return the settings and g_move_pitch are already new, but
// g_work_pitch may still be the old one, since its update waits for a run to end.
int dlg_pitch_run(wxWindow* parent)
{
    if (gui_dialog_open(139, parent) != 1)
        return 0;
    // The worker cuts with the current tool: its new selection waits for the end of a run.
    gui_frame_after_run(take_pitch_without_work);
    return 1;
}
