// The offset table dialogs of the controller definition: the tool radius (D) or length (H)
// offsets with their wear values (234, commands 32841 and 32842) and the work coordinate systems
// (263, command 32884). Both edit a private copy of the table a page at a time behind a tab
// strip: one set of rows is filled again for each page. OK takes the copy over and, with the
// write-back box on, rewrites the MEMORY lines of the controller definition when a value changed.
#include "defs/ctl.h"
#include "defs/view_hooks.h"
#include "gui/dlg.h"
#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "kin/kin_chain.h"
#include "kin/kin_display.h"
#include "nc/nc_state.h"
#include "shell/cmd.h"
#include "shell/typed_value.h"
#include "view/view_nav.h"

#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <cstring>
#include <vector>

int32_t g_ctl_write_back = 0;
int32_t g_offset_dialog_kind = 0;

namespace {

enum { ID_TABS = 1070, ID_WRITE_BACK = 1131 };

// A strip of tabs with no page of their own: the dialog's rows below it show the chosen page.
wxNotebook* tab_strip(wxWindow* on, const std::vector<wxString>& labels)
{
    auto* tabs = new wxNotebook(on, ID_TABS);
    for (const wxString& l : labels) {
        auto* page = new wxPanel(tabs);
        page->SetMinSize(wxSize(1, 1));
        tabs->AddPage(page, l);
    }
    return tabs;
}

// What both table dialogs share: the tab strip's pages shown one at a time in the same rows, and
// the write-back box.
class TableDialog : public DlgBase {
protected:
    using DlgBase::DlgBase;

    // Ends the layout (body holds the tab strip and the rows) and shows the first page.
    void finish_table(wxSizer* body)
    {
        body->Add(check(this, ID_WRITE_BACK, "Modify CTL-File",
                        "コントローラー定義ファイルに反映"),
                  0, wxALL, 3);
        finish(body);
        set_checked(ID_WRITE_BACK, g_ctl_write_back != 0);
        fill();
        Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
            leave_page();
            m_page = e.GetSelection();
            fill();
        }, ID_TABS);
        on_click(ID_WRITE_BACK, [] { g_ctl_write_back = !g_ctl_write_back; });
        on_ok([this] { return store(); });
    }

    // The rows of page m_page from the private table, and back.
    virtual void fill() = 0;
    virtual void leave_page() = 0;
    virtual bool store() = 0;

    int m_page = 0;
};

// Dialog 234.
enum { ROWS = 20, PAGES = 50, ID_ROW_LABEL = 1071, ID_GEOMETRY = 1091, ID_WEAR = 1111 };

class ToolOffsetDialog : public TableDialog {
public:
    explicit ToolOffsetDialog(wxWindow* parent)
        : TableDialog(parent, g_offset_dialog_kind ? "Setting of H-CODE" : "Setting of D-CODE",
                  g_offset_dialog_kind ? "工具長補正値(H-CODE)設定" : "工具径補正値(D-CODE)設定")
    {
        const bool h = g_offset_dialog_kind != 0;
        m_live_geometry = h ? g_len_offsets : g_rad_offsets;
        m_live_wear = h ? g_len_wear : g_rad_wear;
        m_geometry.assign(m_live_geometry, m_live_geometry + CTL_OFFSET_ENTRIES);
        m_wear.assign(m_live_wear, m_live_wear + CTL_OFFSET_ENTRIES);
        m_has_wear = g_offset_memory_type >= 2;

        std::vector<wxString> labels;
        for (int p = 0; p < PAGES; p++)
            labels.push_back(dlg_fmt_int(p < 5 ? "%02d" : "%d", 20 * p + 1));
        auto* body = new wxBoxSizer(wxVERTICAL);
        body->Add(tab_strip(this, labels), 0, wxEXPAND | wxBOTTOM, 4);
        auto* columns = new wxBoxSizer(wxHORIZONTAL);
        for (int half = 0; half < 2; half++) {
            auto* grid = new wxFlexGridSizer(3, 3, 8);
            grid->AddSpacer(0);
            grid->Add(label(this, 1194 + 2 * half, "Offset", "補正値"), 0, wxALIGN_CENTER);
            grid->Add(label(this, 1195 + 2 * half, "Wear", "摩耗"), 0, wxALIGN_CENTER);
            for (int i = 10 * half; i < 10 * half + 10; i++) {
                grid->Add(new wxStaticText(this, ID_ROW_LABEL + i, "D000"), 0,
                          wxALIGN_CENTER_VERTICAL);
                grid->Add(edit(this, ID_GEOMETRY + i, 10));
                grid->Add(edit(this, ID_WEAR + i, 10));
            }
            columns->Add(grid, 0, half ? wxLEFT : 0, 16);
        }
        body->Add(columns, 0, wxBOTTOM, 4);
        finish_table(body);
    }

private:
    // Number 1000 has no entry, so the last row of the last page stays empty.
    void fill() override
    {
        const char* format = g_offset_dialog_kind ? "H%02d" : "D%02d";
        for (int i = 0; i < ROWS; i++) {
            const int n = 20 * m_page + i + 1;
            const bool exists = n < CTL_OFFSET_ENTRIES;
            set_text(ID_ROW_LABEL + i, exists ? dlg_fmt_int(format, n) : wxString());
            set_text(ID_GEOMETRY + i, exists ? dlg_fmt("%9.3f", m_geometry[n]) : wxString());
            set_text(ID_WEAR + i, exists && m_has_wear ? dlg_fmt("%9.3f", m_wear[n]) : wxString());
            enable(ID_ROW_LABEL + i, exists);
            enable(ID_GEOMETRY + i, exists);
            enable(ID_WEAR + i, exists && m_has_wear);
        }
    }

    void leave_page() override
    {
        for (int i = 0; i < ROWS; i++) {
            const int n = 20 * m_page + i + 1;
            if (n >= CTL_OFFSET_ENTRIES)
                continue;
            m_geometry[n] = float(number(ID_GEOMETRY + i));
            if (m_has_wear)
                m_wear[n] = float(number(ID_WEAR + i));
        }
    }

    bool store() override
    {
        leave_page();
        bool changed = false;
        for (int n = 0; n < CTL_OFFSET_ENTRIES; n++) {
            changed = changed || m_geometry[n] != m_live_geometry[n] ||
                      (m_has_wear && m_wear[n] != m_live_wear[n]);
            m_live_geometry[n] = m_geometry[n];
            if (m_has_wear)
                m_live_wear[n] = m_wear[n];
        }
        if (changed && g_ctl_write_back)
            ctl_write_tool_offsets(g_offset_dialog_kind ? 1 : 0);
        return true;
    }

    float* m_live_geometry;
    float* m_live_wear;
    std::vector<float> m_geometry, m_wear;
    bool m_has_wear;
};

int tool_offset_dialog(int, wxWindow* parent)
{
    ToolOffsetDialog d(parent);
    return d.run();
}

// Dialog 263.
enum {
    WC_ROWS = 10, WC_PAGES = 20, ID_ROW_BUTTON = 1523, ID_SET = 1280, ID_VALUE = 1290,
    ID_HEADING = 1189,
};
// The edits of the common shift ("EXOFS"): X, Y, Z, rotary 1, rotary 2.
const int k_shift_edits[5] = {1340, 1341, 1342, 1343, 1345};

class WorkCoordDialog : public TableDialog {
public:
    explicit WorkCoordDialog(wxWindow* parent)
        : TableDialog(parent, "Setting of Workpiece Coordinate", "ワーク座標系の設定")
    {
        std::memcpy(m_table, g_work_offsets, sizeof m_table);
        m_selected = g_work_offset_index;

        std::vector<wxString> labels;
        for (int p = 0; p < WC_PAGES; p++)
            labels.push_back(dlg_fmt_int("%d", 10 * p + 1));
        auto* body = new wxBoxSizer(wxVERTICAL);
        body->Add(tab_strip(this, labels), 0, wxEXPAND | wxBOTTOM, 4);
        auto* grid = new wxFlexGridSizer(7, 3, 6);
        grid->Add(label(this, 1442, "State", "現在"), 0, wxALIGN_CENTER);
        for (int k = 0; k < 5; k++) {
            const char text[3] = {axis_letter(k), ' ', 0};
            grid->Add(label(this, ID_HEADING + k, text, text), 0, wxALIGN_CENTER);
        }
        grid->Add(label(this, 1441, "Stylus", "計測値"), 0, wxALIGN_CENTER);
        for (int i = 0; i < WC_ROWS; i++) {
            // Row buttons act as radio buttons that can also all be off.
            grid->Add(new wxToggleButton(this, ID_ROW_BUTTON + i, "P000"), 0, wxEXPAND);
            for (int k = 0; k < 5; k++)
                grid->Add(value_edit(ID_VALUE + 5 * i + k));
            grid->Add(button(this, ID_SET + i, "Set", "セット"));
        }
        grid->Add(label(this, 1443, "Workpiece Origin:", "ワーク原点:"), 0,
                  wxALIGN_CENTER_VERTICAL);
        for (int k = 0; k < 5; k++)
            grid->Add(value_edit(k_shift_edits[k]));
        grid->Add(new wxStaticText(this, wxID_ANY, "(EXOFS)"), 0, wxALIGN_CENTER_VERTICAL);
        auto* framed = group(this, 1440, "Workpiece Coordinate", "ワーク座標値", wxVERTICAL);
        framed->Add(grid, 0, wxALL, 3);
        body->Add(framed, 0, wxBOTTOM, 4);
        finish_table(body);
        for (int i = 0; i < WC_ROWS; i++) {
            on_click(ID_SET + i, [this, i] { set_measured(i); });
            on_click(ID_ROW_BUTTON + i, [this, i] { choose_row(i); });
        }
    }

private:
    static char axis_letter(int k)
    {
        if (k < 3)
            return g_char_xyz[k] ? g_char_xyz[k] : char('X' + k);
        const char c = g_rot_letters[k - 3];
        return c && c != ' ' ? c : char('A' + k - 3);
    }

    wxTextCtrl* value_edit(int id)
    {
        wxTextCtrl* e = edit(this, id, 10);
        e->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& ev) {
            evaluate(id);
            ev.Skip();
        });
        return e;
    }

    // Where an edit's value lives in the private table.
    double* slot(int id)
    {
        for (int k = 0; k < 5; k++)
            if (id == k_shift_edits[k])
                return &m_table[0][k];
        const int i = (id - ID_VALUE) / 5, k = (id - ID_VALUE) % 5;
        const int e = 10 * m_page + i + 1;
        return e < CTL_WORK_OFFSETS ? &m_table[e][k] : nullptr;
    }

    // A typed value, possibly one arithmetic step, into the table and shown again.
    void evaluate(int id)
    {
        double v = 0.0;
        ui_eval_typed_value(text(id).utf8_str().data(), &v);
        if (double* s = slot(id))
            *s = v;
        set_number(id, "%10.3f", v);
    }

    void fill() override
    {
        for (int i = 0; i < WC_ROWS; i++) {
            const int e = 10 * m_page + i + 1;
            wxString name;
            if (g_product != 0)
                name = dlg_fmt_int("%d", e);
            else if (m_page == 0 && i < 6)
                name = dlg_fmt_int("G5%d", i + 4);
            else
                name = dlg_fmt_int("P%d", e - 6);
            set_text(ID_ROW_BUTTON + i, name);
            set_checked(ID_ROW_BUTTON + i, e == m_selected);
            enable(ID_SET + i, true);
            for (int k = 0; k < 5; k++)
                set_number(ID_VALUE + 5 * i + k, "%10.3f", m_table[e][k]);
        }
        for (int k = 0; k < 5; k++)
            set_number(k_shift_edits[k], "%10.3f", m_table[0][k]);
    }

    // A page left: its typed values may hold an arithmetic step.
    void leave_page() override { read_back(true); }

    // eval: typed values may hold an arithmetic step (a page change); OK reads plain numbers.
    void read_back(bool eval)
    {
        for (int k = 0; k < 5; k++)
            read_one(k_shift_edits[k], eval);
        for (int i = 0; i < 5 * WC_ROWS; i++)
            read_one(ID_VALUE + i, eval);
    }

    void read_one(int id, bool eval)
    {
        if (eval) {
            evaluate(id);
        } else if (double* s = slot(id)) {
            *s = number(id);
        }
    }

    void set_measured(int row)
    {
        if (g_measure_count <= 0)
            return;
        const double* p = g_measure_points[g_measure_count - 1];
        const int first = ID_VALUE + 5 * row;
        for (int k = 0; k < 3; k++)
            if (wxGetKeyState(wxKeyCode('X' + k))) {
                set_number(first + k, "%10.3f", p[k]);
                return;
            }
        for (int k = 0; k < 3; k++)
            set_number(first + k, "%10.3f", p[k]);
    }

    void choose_row(int row)
    {
        const int e = 10 * m_page + row + 1;
        if (e != m_selected) {
            m_selected = e;
        } else if (g_product != 0) {
            m_selected = 0;
        }
        for (int i = 0; i < WC_ROWS; i++)
            set_checked(ID_ROW_BUTTON + i, 10 * m_page + i + 1 == m_selected);
    }

    bool store() override
    {
        read_back(false);
        bool changed = false;
        for (int e = 0; e < CTL_WORK_OFFSETS; e++)
            for (int k = 0; k < 5; k++)
                changed = changed || m_table[e][k] != g_work_offsets[e][k];
        std::memcpy(g_work_offsets, m_table, sizeof m_table);
        g_work_offset_index = m_selected;
        g_origin_axes_redraw = 1;
        gui_frame_update_status();
        // The machine stays where it is: the program position takes the change of the origin.
        double old[5];
        std::memcpy(old, g_work_offset, sizeof old);
        ctl_apply_work_offset();
        const bool linear = old[0] != g_work_offset[0] || old[1] != g_work_offset[1] ||
                            old[2] != g_work_offset[2];
        if (linear)
            for (int k = 0; k < 5; k++)
                if (k < 3 || old[k] != g_work_offset[k])
                    g_prog_pos[k] += old[k] - g_work_offset[k];
        kin_active_origin_update();
        nc_reset();
        if (changed && g_ctl_write_back)
            ctl_write_work_offsets();
        return true;
    }

    double m_table[CTL_WORK_OFFSETS][5];
    int m_selected;
};

int work_coord_dialog(int, wxWindow* parent)
{
    WorkCoordDialog d(parent);
    return d.run();
}

int tool_offset_command(int id, intptr_t)
{
    g_offset_dialog_kind = id == ID_H_OFFSETS ? 1 : 0;
    gui_dialog_open(234, gui_main_window());
    return 1;
}

int work_coord_command(int, intptr_t)
{
    if (gui_dialog_open(263, gui_main_window()) != 1)
        return 1;
    kin_to_machine();
    gui_frame_redraw_view();
    return 1;
}

const int registered = gui_dialog_register(234, tool_offset_dialog) +
                       gui_dialog_register(263, work_coord_dialog) +
                       gui_cmd_register(ID_D_OFFSETS, tool_offset_command) +
                       gui_cmd_register(ID_H_OFFSETS, tool_offset_command) +
                       gui_cmd_register(ID_WORK_COORDS, work_coord_command);

}  // namespace
