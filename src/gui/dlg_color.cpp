// The colour dialogs: the colour settings (218, command 32779), which edits the colour set and
// applies it on OK, and the choice of the pen colours to strip (219, command 32820). A button or
// its swatch opens the colour chooser on the entry's edited colour; the chooser shares one table
// of 16 custom colours for the whole process.
#include "gui/dlg_color.h"

#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "defs/cmdline_state.h"
#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "defs/lang.h"
#include "defs/shell_state.h"
#include "defs/ui_colors.h"
#include "shell/colors_apply.h"
#include "view/path_gl.h"
#include "view/view_scene.h"
#include "work/work.h"

#include <wx/colordlg.h>
#include <wx/panel.h>

#include <vector>

// Global because the StripDialog object is gone by the time strip_command reads the choice. It is
// only meaningful there after the dialog has ended with 1, since a cancelled dialog leaves its
// ticks behind.
DlgStripSelection g_strip_selection;

namespace {

// A function-local static, so the table is built at the first chooser call and not during static
// initialisation, when the toolkit's stock colours should not yet be used.
wxColourData& custom_colours()
{
    static wxColourData data = [] {
        wxColourData d;
        // The chooser starts with 16 white custom colours.
        for (int i = 0; i < 16; i++)
            d.SetCustomColour(i, *wxWHITE);
        return d;
    }();
    return data;
}

// Opens the toolkit's chooser on *colour. On cancel it returns before anything is written, so the
// caller's colour stays as it was.
int choose_with_toolkit(wxWindow* parent, uint32_t* colour)
{
    wxColourData& data = custom_colours();
    data.SetColour(wxColour(color_red(*colour), color_green(*colour), color_blue(*colour)));
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    // Taking back the whole data, not just the colour, is what keeps the custom colours defined in
    // this run of the chooser for the next one.
    data = dialog.GetColourData();
    const wxColour c = data.GetColour();
    *colour = color_rgb(c.Red(), c.Green(), c.Blue());
    return 1;
}

wxColour to_wx(uint32_t c)
{
    return wxColour(color_red(c), color_green(c), color_blue(c));
}

// Entries of dialog 218, in the order the colours are applied.
enum Entry {
    // The values are indices: k_entries has one row per value in the same order, and E_WORK to
    // E_PEN15 (0 to 15) must stay contiguous because colour_of uses them as the index into pen.
    // E_PEN15 is 1 + 14 = 15, so E_PENKI continues at 16 and E_COUNT comes to 36.
    E_WORK, E_PEN1, E_PEN15 = E_PEN1 + 14, E_PENKI, E_BASE, E_TOP_PATH, E_TOP_PATH2, E_CONSTRUCTION,
    E_TOOL_TOP, E_TOOL_SIDE, E_ARBOR, E_HEAD_1AXIS, E_HEAD_2AXIS, E_HEAD, E_HEAD1, E_HEAD2,
    E_TABLE_1AXIS, E_TABLE, E_TABLE1, E_TABLE2, E_VICE, E_BASIC, E_BACKGROUND, E_COUNT
};

// The control identifiers and texts of one entry. The swatch number follows no fixed distance from
// the button number, so both are stored.
struct EntryDef {
    int button;
    int swatch;
    const char* japanese;
    const char* english;
};

// Indexed by Entry, so a new entry needs its row at the same position. A row too few still
// compiles and leaves zero identifiers and null texts at the end. StripDialog borrows the
// identifiers of the pen rows for its check boxes and swatches, but brings its own texts.
const EntryDef k_entries[E_COUNT] = {
    {1023, 1027, "← 被切削材(&W)", "<- Work(&W)"},
    {1020, 1030, "← ペン1(&1)", "<- Pen1(&1)"},
    {1021, 1031, "← ペン2(&2)", "<- Pen2(&2)"},
    {1022, 1032, "← ペン3(&3)", "<- Pen3(&3)"},
    {1047, 1040, "← ペン4(&4)", "<- Pen4(&4)"},
    {1044, 1041, "← ペン5(&5)", "<- Pen5(&5)"},
    {1045, 1042, "← ペン6(&6)", "<- Pen6(&6)"},
    {1046, 1043, "← ペン7(&7)", "<- Pen7(&7)"},
    {1068, 1069, "← ペン8(&8)", "<- Pen8(&8)"},
    {1070, 1071, "← ペン9(&9)", "<- Pen9(&9)"},
    {1072, 1073, "← ペン10", "<- Pen10"},
    {1074, 1075, "← ペン11", "<- Pen11"},
    {1076, 1077, "← ペン12", "<- Pen12"},
    {1078, 1079, "← ペン13", "<- Pen13"},
    {1080, 1081, "← ペン14", "<- Pen14"},
    {1084, 1085, "← ペン15", "<- Pen15"},
    {1025, 1029, "← ペンキ(&P)", "<- Penki(&P)"},
    {1086, 1087, "← 基準形状", "<- Base"},
    {1061, 1059, "← パス表示(&I)", "<- Top Path(&I)"},
    {1063, 1062, "← パス表示2(&J)", "<- Top Path2(&J)"},
    {1067, 1066, "← パス構成点(&C)", "<- Construction(&C)"},
    {1049, 1048, "← 工具有効刃(&T)", "<- Tool-Top(&T)"},
    {1053, 1052, "← 工具無効部(&S)", "<- Tool-Side(&S)"},
    {1051, 1050, "← 工具保持具(&H)", "<- Arbor(&H)"},
    {1106, 1112, "← ヘッド(1軸)", "<- Head(1-Axis)"},
    {1109, 1108, "← ヘッド(2軸)", "<- Head(2-Axis)"},
    {1104, 1105, "← ヘッド", "<- Head"},
    {1091, 1090, "← 回転ヘッド1", "<- Head1"},
    {1093, 1092, "← 回転ヘッド2", "<- Head2"},
    {1110, 1111, "← テーブル(1軸)", "<- Table(1-Axis)"},
    {1102, 1103, "← テーブル", "<- Table"},
    {1095, 1094, "← 回転テーブル1", "<- Table1"},
    {1097, 1096, "← 回転テーブル2", "<- Table2"},
    {1098, 1100, "← バイス", "<- Vice"},
    {1099, 1101, "← 機械全体", "<- Basic"},
    {1026, 1033, "← 背景(&B)", "<- Background(&B)"},
};

// Maps an entry to its field in a colour set. It returns a reference, so the same mapping serves
// for painting a swatch and for storing a chosen colour.
uint32_t& colour_of(ColorSet& s, int e)
{
    // pen[0] is the work colour and pen[n] is pen n: E_PEN1 + 4 has the value 5 and gives pen[5],
    // the colour of pen 5.
    if (e >= E_WORK && e <= E_PEN15)
        return s.pen[e - E_WORK];
    switch (e) {
    case E_PENKI: return s.penki;
    case E_BASE: return s.base;
    case E_TOP_PATH: return s.top_path;
    case E_TOP_PATH2: return s.top_path2;
    case E_CONSTRUCTION: return s.construction;
    case E_TOOL_TOP: return s.tool_top;
    case E_TOOL_SIDE: return s.tool_side;
    case E_ARBOR: return s.arbor;
    case E_HEAD_1AXIS: return s.head_1axis;
    case E_HEAD_2AXIS: return s.head_2axis;
    case E_HEAD: return s.head;
    case E_HEAD1: return s.head1;
    case E_HEAD2: return s.head2;
    case E_TABLE_1AXIS: return s.table_1axis;
    case E_TABLE: return s.table;
    case E_TABLE1: return s.table1;
    case E_TABLE2: return s.table2;
    case E_VICE: return s.vice;
    case E_BASIC: return s.basic;
    // E_BACKGROUND has no case of its own and lands here, so a new entry without a case would
    // silently edit the background colour.
    default: return s.background;
    }
}

// A slot counts as named when its name is not the empty string.
bool named(MachSlot slot)
{
    return g_machine_models.names[slot][0] != 0;
}

bool any_named(MachSlot a, MachSlot b, MachSlot c)
{
    return named(a) || named(b) || named(c);
}

// How the machine shows an entry: removed from the dialog, greyed, or usable; and whether its
// swatch is painted.
struct EntryState {
    bool removed = false;
    bool disabled = false;
    bool painted = true;
};

// Works out the state from the machine globals at each call; nothing is cached. g_rot_type decides
// the rotary entries: 1 keeps Head1 and Head2, 2 keeps Table1 and Table2, 3 keeps Head1 and
// Table1. The number of moving table axes decides the linear ones: with 1, for example, Head,
// Head(1-Axis) and Table stay, while Head(2-Axis) and Table(1-Axis) go.
EntryState machine_state(int e)
{
    EntryState st;
    const int rot = g_rot_type;
    const int table_axes = g_machine_def.table_move_count;
    const MachineDef& m = g_machine_def;
    switch (e) {
    case E_TABLE1:
        st.removed = rot == 1;
        st.disabled = (rot == 2 || rot == 3) && !named(MACH_SLOT_TABLE1) && m.table_type != 2;
        st.painted = rot != 1;
        break;
    case E_TABLE2:
        st.removed = rot == 1 || rot == 3;
        st.disabled = rot == 2 && !named(MACH_SLOT_TABLE2) && m.table2_type == 0;
        // painted is not simply the opposite of removed: with a g_rot_type outside 1 to 3 this
        // entry keeps its button, but its swatch stays in the default panel colour. The same holds
        // for E_HEAD2.
        st.painted = rot == 2;
        break;
    case E_HEAD1:
        st.removed = rot == 2;
        st.disabled = rot == 3 && !named(MACH_SLOT_HEAD1) && m.head1_type == 0;
        st.painted = rot != 2;
        break;
    case E_HEAD2:
        st.removed = rot == 2 || rot == 3;
        st.painted = rot == 1;
        break;
    case E_HEAD:
        st.removed = table_axes == 3;
        st.painted = table_axes != 3;
        break;
    case E_HEAD_1AXIS:
        st.removed = table_axes > 1;
        st.disabled = !any_named(MACH_SLOT_HEAD_X, MACH_SLOT_HEAD_Y, MACH_SLOT_HEAD_Z);
        st.painted = table_axes < 2;
        break;
    case E_HEAD_2AXIS:
        st.removed = table_axes > 0;
        st.disabled = !any_named(MACH_SLOT_HEAD_XY, MACH_SLOT_HEAD_YZ, MACH_SLOT_HEAD_ZX);
        st.painted = table_axes == 0;
        break;
    case E_TABLE:
        st.removed = table_axes == 0;
        st.disabled = !named(MACH_SLOT_TABLE);
        st.painted = table_axes != 0;
        break;
    case E_TABLE_1AXIS:
        st.removed = table_axes < 2;
        st.disabled = !any_named(MACH_SLOT_TABLE_X, MACH_SLOT_TABLE_Y, MACH_SLOT_TABLE_Z);
        st.painted = table_axes >= 2;
        break;
    case E_BASIC:
        // The whole machine and the vice are never removed, only greyed while their model count is
        // 0.
        st.disabled = g_machine_models.basic_count <= 0;
        break;
    case E_VICE:
        st.disabled = g_machine_models.vice_count <= 0;
        break;
    default:
        break;
    }
    return st;
}

// A swatch: a small panel painted in its colour; a click on it acts as its button.
wxPanel* swatch(wxWindow* parent, int id)
{
    auto* p = new wxPanel(parent, id, wxDefaultPosition, wxSize(36, 20), wxBORDER_SUNKEN);
    return p;
}

// Colour choices go into g_colors_edited and the two display modes into members; the settings
// receive them only in apply, which OK alone reaches. The controls are built once from
// machine_state, so the set of entries is fixed while the dialog is open.
class ColorsDialog : public DlgBase {
public:
    explicit ColorsDialog(wxWindow* parent)
        : DlgBase(parent, "Setting of Color", "色の設定"),
          m_top_path_mode(g_settings.top_path_color_mode),
          m_tool_top_mode(g_settings.tool_top_color_mode)
    {
        // Comes before the add_entry loop, whose swatches are painted from g_colors_edited.
        ui_colors_store();
        auto* columns = new wxBoxSizer(wxHORIZONTAL);
        // Each break is one past the last entry of its column. E_PEN1 + 8 is 9, so the first
        // column takes entries 0 to 8 (work and pens 1 to 8), the second 9 to 20 and the third 21
        // to 35, less those the machine removes. e runs on from column to column.
        const int breaks[] = {E_PEN1 + 8, E_TOOL_TOP, E_COUNT};
        int e = 0;
        for (int end : breaks) {
            auto* column = new wxFlexGridSizer(2, 2, 4);
            for (; e < end; e++)
                add_entry(column, e);
            columns->Add(column, 0, wxALL, 4);
        }
        auto* body = new wxBoxSizer(wxVERTICAL);
        body->Add(columns);
        body->Add(check(this, ID_TOP_PATH_PEN, "Top Path -> Pen Color", "パス表示をペン番号色で表示"),
                  0, wxALL, 3);
        body->Add(check(this, ID_TOOL_TOP_PEN, "Tool-Top -> Pen Color", "工具有効刃をペン番号色で表示"),
                  0, wxALL, 3);
        finish(body);
        // A ticked box means mode 0, drawing in pen colours. The entry's own colour button is
        // usable only in mode 1, where that colour is the one in use.
        set_checked(ID_TOP_PATH_PEN, m_top_path_mode == 0);
        set_checked(ID_TOOL_TOP_PEN, m_tool_top_mode == 0);
        enable(k_entries[E_TOP_PATH].button, m_top_path_mode == 1);
        enable(k_entries[E_TOOL_TOP].button, m_tool_top_mode == 1);
        // The member is the truth and the box is set from it after each flip. Setting the box from
        // code raises no click event, so the handler does not call itself.
        on_click(ID_TOP_PATH_PEN, [this] {
            m_top_path_mode = !m_top_path_mode;
            set_checked(ID_TOP_PATH_PEN, m_top_path_mode == 0);
            enable(k_entries[E_TOP_PATH].button, m_top_path_mode == 1);
        });
        on_click(ID_TOOL_TOP_PEN, [this] {
            m_tool_top_mode = !m_tool_top_mode;
            set_checked(ID_TOOL_TOP_PEN, m_tool_top_mode == 0);
            enable(k_entries[E_TOOL_TOP].button, m_tool_top_mode == 1);
        });
        on_ok([this] { return apply(); });
    }

private:
    enum { ID_TOP_PATH_PEN = 1413, ID_TOOL_TOP_PEN = 1414 };

    // Adds a swatch and a button as one grid row. A removed entry adds neither, which keeps the
    // two-column grid in step; its identifiers then exist nowhere in the dialog.
    void add_entry(wxFlexGridSizer* column, int e)
    {
        const EntryDef& d = k_entries[e];
        const EntryState st = machine_state(e);
        if (st.removed)
            return;
        wxButton* b = button(this, d.button, d.english, d.japanese);
        wxPanel* s = swatch(this, d.swatch);
        column->Add(s, 0, wxALIGN_CENTER_VERTICAL);
        column->Add(b, 0, wxEXPAND);
        b->Enable(!st.disabled);
        if (st.painted)
            s->SetBackgroundColour(to_wx(colour_of(g_colors_edited, e)));
        on_click(d.button, [this, e] { choose(e); });
        s->Bind(wxEVT_LEFT_DOWN, [this, e](wxMouseEvent&) { choose(e); });
    }

    // Edits a copy, so a cancelled chooser changes nothing. An accepted colour goes to the edited
    // set only, and the swatch is repainted from it at once.
    void choose(int e)
    {
        uint32_t& c = colour_of(g_colors_edited, e);
        uint32_t chosen = c;
        if (!g_dlg_choose_colour(this, &chosen))
            return;
        c = chosen;
        if (wxWindow* s = FindWindow(k_entries[e].swatch)) {
            if (machine_state(e).painted)
                s->SetBackgroundColour(to_wx(c));
            s->Refresh();
        }
    }

    // Stores the modes and requests redrawing only where a mode really changed. The return value
    // is always true, so OK always closes the dialog.
    bool apply()
    {
        ui_colors_apply();
        if (m_top_path_mode != g_settings.top_path_color_mode) {
            g_settings.top_path_color_mode = m_top_path_mode;
            // Only the path lists now on display are marked: with g_path_display set and
            // g_path_display_norot clear, element 0 is flagged and element 1 is left alone.
            if (g_path_display)
                g_path_list_rebuild[0] = 1;
            if (g_path_display_norot)
                g_path_list_rebuild[1] = 1;
        }
        if (m_tool_top_mode != g_settings.tool_top_color_mode) {
            g_settings.tool_top_color_mode = m_tool_top_mode;
            if (g_tool_display > 0)
                g_tool_redraw = 1;
        }
        return true;
    }

    int m_top_path_mode;
    int m_tool_top_mode;
};

// Keeps its working state directly in g_strip_selection: each click changes that structure and
// then show sets all boxes from it.
class StripDialog : public DlgBase {
public:
    explicit StripDialog(wxWindow* parent) : DlgBase(parent, "Clear Penki", "はがすペンの色を指定")
    {
        // Value initialisation zeroes the whole structure, so no pen starts ticked and selection
        // is 0 unless the OK handler raises it.
        g_strip_selection = DlgStripSelection{};
        auto* grid = new wxFlexGridSizer(2, 2, 4);
        static const char* const english[15] = {
            "Pen1(&1)", "Pen2(&2)", "Pen3(&3)", "Pen4(&4)", "Pen5(&5)", "Pen6(&6)",
            "Pen7(&7)", "Pen8(&8)", "Pen9(&9)", "Pen10(&A)", "Pen11(&B)", "Pen12(&C)",
            "Pen13(&D)", "Pen14(&E)", "Pen15(&F)"};
        static const char* const japanese[15] = {
            "ペン1(&1)", "ペン2(&2)", "ペン3(&3)", "ペン4(&4)", "ペン5(&5)", "ペン6(&6)",
            "ペン7(&7)", "ペン8(&8)", "ペン9(&9)", "ペン10", "ペン11", "ペン12", "ペン13",
            "ペン14", "ペン15"};
        for (int p = 0; p < 15; p++) {
            const EntryDef& d = k_entries[E_PEN1 + p];
            wxPanel* s = swatch(this, d.swatch);
            // The swatches show the colours in force, not the edited set. The shift by one skips
            // the work colour in pen[0]: p = 0 is pen 1, with row E_PEN1 and colour pen[1].
            s->SetBackgroundColour(to_wx(g_colors.pen[p + 1]));
            grid->Add(s, 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(check(this, d.button, english[p], japanese[p]));
            on_click(d.button, [this, p] { flip(p); });
            s->Bind(wxEVT_LEFT_DOWN, [this, p](wxMouseEvent&) { flip(p); });
        }
        auto* body = new wxBoxSizer(wxVERTICAL);
        body->Add(grid);
        body->Add(check(this, ID_ALL, "Check All(&A)", "全て(&A)"), 0, wxALL, 3);
        // Flips the flag and copies it to all 15 pens, overwriting single ticks. flip does not
        // touch the flag, so the flag alone does not tell whether every pen is ticked.
        on_click(ID_ALL, [this] {
            g_strip_selection.all = !g_strip_selection.all;
            for (uint8_t& pen : g_strip_selection.pens)
                pen = uint8_t(g_strip_selection.all);
            show();
        });
        finish(body);
        show();
        // Looks at the pens themselves, not at Check All: 15 boxes ticked one by one also give 16,
        // while one unticked pen leaves selection at 0 and the pens array carries the choice.
        on_ok([] {
            bool every = true;
            for (uint8_t pen : g_strip_selection.pens)
                every = every && pen;
            if (every)
                g_strip_selection.selection = 16;
            return true;
        });
    }

private:
    enum { ID_ALL = 1024 };

    // Shared by a pen's check box and its swatch, so both act on the same stored value.
    void flip(int p)
    {
        g_strip_selection.pens[p] = !g_strip_selection.pens[p];
        show();
    }

    void show()
    {
        for (int p = 0; p < 15; p++)
            set_checked(k_entries[E_PEN1 + p].button, g_strip_selection.pens[p] != 0);
        set_checked(ID_ALL, g_strip_selection.all != 0);
    }
};

// The dialog lives on the stack for its modal run only; what it chose stays in the globals.
int colors_dialog(int, wxWindow* parent)
{
    ColorsDialog d(parent);
    return d.run();
}

int strip_dialog(int, wxWindow* parent)
{
    StripDialog d(parent);
    return d.run();
}

// Returns 1 after a cancelled dialog too; only OK redraws the view and plays the sound.
int colors_command(int, intptr_t)
{
    if (gui_dialog_open(218, nullptr) == 1)
        dlg_view_changed(true);
    return 1;
}

// 32820 from the menu; a quiet run's pen comes with the command and needs no dialog.
int strip_command(int, intptr_t arg)
{
    // Leaves before any dialog opens, as nobody may be there to answer it in a quiet run.
    if (g_batch_quiet)
        return 0;
    (void)arg;
    const WorkModel* w = &g_works[g_cur_work];
    // Checked before the dialog opens, so the user is not asked for pens when there is no work to
    // strip.
    if (!g_work_defined || w->nx <= 0)
        return GUI_CMD_NOT_DONE;
    if (gui_dialog_open(219, nullptr) != 1)
        return GUI_CMD_NOT_DONE;
    // Made after the dialog has closed and ended by leaving the function, so the busy cursor
    // covers the stripping and the redraw.
    wxBusyCursor wait;
    cmd_work_strip_pens(g_strip_selection.selection, g_strip_selection.pens);
    dlg_view_changed(false);
    return GUI_CMD_DONE;
}

// The initialiser exists for its calls: they run during static initialisation and make the dialogs
// and commands known by number. The sum itself is not used, and as the order of its operands is
// unspecified, no registration may rely on another.
const int registered = gui_dialog_register(218, colors_dialog) +
                       gui_dialog_register(219, strip_dialog) +
                       gui_cmd_register(ID_COLORS, colors_command) +
                       gui_cmd_register(ID_WORK_PEN, strip_command);

}  // namespace

// Initialised with a constant address, so it is set before any dynamic initialisation runs.
// ColorsDialog calls the chooser only through this pointer.
int (*g_dlg_choose_colour)(wxWindow* parent, uint32_t* colour) = choose_with_toolkit;
