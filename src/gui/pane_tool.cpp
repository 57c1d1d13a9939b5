// The tool display pane's window: its layout, its painting from the looks of the tools, and what
// the mouse, the wheel, the arrow buttons and the three buttons do with the magazine.
#include "gui/pane_tool.h"

#include "defs/atl.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "defs/ttl.h"
#include "defs/cmdline_state.h"
#include "ext/editor.h"
#include "ext/plugin_state.h"
#include "ext/script_state.h"
#include "gui/dlg_common.h"
#include "gui/dlg_file.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "gui/panel_cell.h"
#include "kin/kin_chain.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "shell/cmd.h"
#include "defs/lang.h"
#include "defs/shell_state.h"
#include "defs/run_state.h"
#include "defs/refusal.h"
#include "work/cut_step.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <map>

int32_t g_tool_pane_enlarged = 0;
int32_t g_pane_ready_drawn = -1;

namespace {

enum { ID_FIRST = 1016, ID_EDITOR = 1015, ID_CHANGE = 1017 };
constexpr int CLIENT_W = 640, CLIENT_H = 200;
enum { TIMER_ARROW = 5, TIMER_KEYS };

bool plugin_tool()
{
    return g_plugin_tool_flag != 0;
}

bool run_active()
{
    return g_run_mode.load() > 0;
}

int32_t wrap(int32_t n)
{
    const int32_t top = std::max<int32_t>(g_magazine_top, 1);
    while (n < 1)
        n += top;
    while (n > top)
        n -= top;
    return n;
}

bool tool_defined(int32_t n)
{
    return tool_number_valid(n) && g_tools[n].defined;
}

class ToolPane : public wxDialog {
public:
    explicit ToolPane(wxWindow* parent)
        : wxDialog(parent, wxID_ANY, wxString::FromUTF8("工具表示"), wxDefaultPosition,
                   wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
          m_timer(this, TIMER_ARROW), m_keys_timer(this, TIMER_KEYS)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetClientSize(CLIENT_W, CLIENT_H);
        m_font = parent ? parent->GetFont() : GetFont();
        m_font.SetPixelSize(wxSize(0, font_height()));
        SetFont(m_font);
        g_tool_pane_zoom = 0;
        g_tool_pane_enlarged = 0;
        m_buttons[0] = new wxButton(this, ID_FIRST, dlg_tr("1-st", "先頭"));
        m_buttons[1] = new wxButton(this, ID_EDITOR, dlg_tr("Editor", "編集"));
        m_buttons[2] = new wxButton(this, ID_CHANGE, dlg_tr("Change", "変更"));
        layout();
        Bind(wxEVT_PAINT, &ToolPane::on_paint, this);
        Bind(wxEVT_LEFT_DOWN, &ToolPane::on_left_down, this);
        // The double click that enlarges the pane belongs to its free area (the dimension
        // column), where a single click does nothing, so its first click never turns the
        // magazine or steps the picture's zoom. Elsewhere the second click is one more click.
        Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
            if (clicks_act_at(e.GetPosition()))
                on_left_down(e);
            else
                toggle_enlarged();
        });
        // A click made the pane the active window: the keys go back to the main window, as
        // after the double click, once no second click can follow (handing them over between
        // the two clicks of a double click races the window manager's own activation).
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) {
            release_arrow();
            const int dclick = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
            m_keys_timer.StartOnce((dclick > 0 ? dclick : 400) + 100);
        });
        Bind(wxEVT_TIMER, [](wxTimerEvent&) { gui_frame_take_keys(); }, TIMER_KEYS);
        Bind(wxEVT_MOTION, &ToolPane::on_motion, this);
        Bind(wxEVT_MOUSEWHEEL, &ToolPane::on_wheel, this);
        Bind(wxEVT_TIMER, &ToolPane::on_timer, this, TIMER_ARROW);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { first_pot(); }, ID_FIRST);
        Bind(wxEVT_BUTTON, [](wxCommandEvent&) { open_editor(); }, ID_EDITOR);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { change_table(); }, ID_CHANGE);
        // The close box closes the pane as its menu item does, and unchecks the item.
        Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent&) { gui_frame_command(ID_TOOL_PANE, 0); });
    }
    ~ToolPane() override;

    // Geometry, client pixels.
    wxRect picture;
    wxRect pots[11];
    wxRect arrows[2];   // ">>", "<<"
    double scale = 1.0;
    int hold = 0;       // the arrow held: +1 ">>", -1 "<<"

    // keep_looks: the other tools were looked at in this state already (a turn of the magazine).
    void repaint(bool keep_looks = false)
    {
        m_keep_looks = keep_looks;
        Refresh(false);
        Update();
    }

    // Enlarged, the pane ends at right (screen pixels, the column after it): the edge it had
    // docked, or the command menu's left edge when the menu came later. It is twice its docked
    // size, or less when the room from the screen's left edge to there is less, so it never
    // reaches over the menu; it stands on the main window's bottom edge above the status bar,
    // where the docked panes stand.
    void fit_enlarged(int right)
    {
        const int d = wxDisplay::GetFromWindow(this);
        const wxRect screen = wxDisplay(d == wxNOT_FOUND ? 0u : unsigned(d)).GetClientArea();
        const int frame = m_normal.width - CLIENT_W;
        const int room = std::min(screen.GetRight() + 1, right) - screen.x - frame;
        const double fit = std::clamp(double(room) / CLIENT_W, 1.0, 2.0);
        if (fit != scale) {
            scale = fit;
            m_large_font = m_font;
            m_large_font.SetPixelSize(wxSize(0, int(font_height() * scale) - 1));
            set_fonts(m_large_font);
            SetClientSize(int(CLIENT_W * scale), int(CLIENT_H * scale));
            layout();
            repaint();
        }
        const wxRect dock = gui_frame_dock_area();
        const int bottom = dock.IsEmpty() ? m_normal.GetBottom() + 1 : dock.GetBottom() + 1;
        const wxSize size = GetSize();
        Move(std::max(screen.x, right - size.x), std::max(screen.y, bottom - size.y));
    }

private:
    void layout()
    {
        const wxSize c = GetClientSize();
        const int R = c.x, B = c.y;
        picture = wxRect(wxPoint(5, 5), wxPoint((2 * B) / 3 - 5 - 1, B - 5 - 1));
        const int s = R / 11 + 1;
        auto column = [&](int j) { return R - s - 3 - j * s; };
        for (int j = 0; j < 5; j++) {
            pots[j] = wxRect(wxPoint(column(j), 5), wxPoint(column(j) + s - 2 - 1, B / 2 - B / 12 - 1));
            pots[10 - j] = wxRect(wxPoint(column(j), B / 2 + B / 12), wxPoint(column(j) + s - 2 - 1, B - 5 - 1));
        }
        const int h = pots[4].height;
        pots[5] = wxRect(pots[4].x - s, B / 2 - h / 2, s - 2, h);
        const int top = pots[4].GetBottom() + 1 + 3, bottom = pots[6].y - 2;
        arrows[0] = wxRect(wxPoint(pots[3].x + 4, top), wxPoint(pots[3].GetRight() - 4, bottom - 1));
        arrows[1] = wxRect(wxPoint(pots[4].x + 4, top), wxPoint(pots[4].GetRight() - 4, bottom - 1));
        // The three buttons under pots 2, 1 and 0, in the arrows' row.
        for (int k = 0; k < 3; k++) {
            const wxRect& pot = pots[2 - k];
            m_buttons[k]->SetSize(pot.x + 3, top - 1, pot.width - 3, bottom - top + 2);
        }
    }

    // The look of tool n: the current tool's own, the others' as last taken (or taken now while
    // no run is active).
    const ToolLook* look_at(int32_t n)
    {
        auto it = m_looks.find(n);
        if (it != m_looks.end())
            return &it->second;
        if (run_active() || !tool_defined(n))
            return nullptr;
        const int32_t cur = g_cur_tool_no;
        work_tool_list_begin();
        tool_select_for_look(n, 0.0);
        g_cur_tool_no = n;
        ToolLook t = pane_look_current();
        g_cur_tool_no = cur;
        tool_select(cur, g_work_pitch);
        g_tool_redraw = 0;
        work_tool_list_end();
        return &(m_looks[n] = std::move(t));
    }

    void on_paint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
        if (g_batch_quiet)
            return;
        dc.SetFont(g_tool_pane_enlarged ? m_large_font : m_font);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        // A paint while no run is active takes every look anew, unless only the magazine turned.
        if (!run_active() && !m_keep_looks)
            m_looks.clear();
        m_keep_looks = false;
        work_tool_list_begin();
        m_current = pane_look_current();
        work_tool_list_end();

        dc.SetBrush(*wxBLACK_BRUSH);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawRectangle(picture);
        pane_draw_tool(dc, picture, m_current, g_tool_pane_zoom, scale, plugin_tool());
        SetTitle(wxString::FromUTF8(ui_show_tool_description(dc, picture, m_current, scale, plugin_tool())));
        draw_pots(dc);
        draw_chain(dc);
        panel_cell_draw(dc, arrows[0], "\t>>\t", hold == 1 ? PANE_SUNKEN : PANE_RAISED);
        panel_cell_draw(dc, arrows[1], "\t<<\t", hold == -1 ? PANE_SUNKEN : PANE_RAISED);
    }

    void draw_pots(wxDC& dc)
    {
        const int row = int(15 * scale + 0.5);
        if (plugin_tool()) {
            dc.SetBrush(*wxGREY_BRUSH);
            dc.SetPen(*wxTRANSPARENT_PEN);
            for (const wxRect& p : pots)
                dc.DrawRectangle(p);
            dc.SetTextForeground(*wxRED);
            dc.DrawLabel("TMP", wxRect(pots[5]).Deflate(0, row), wxALIGN_CENTRE);
            return;
        }
        for (int i = 0; i < 11; i++) {
            const wxRect& p = pots[i];
            dc.SetBrush(*wxBLACK_BRUSH);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(p);
            const int32_t n = pane_pot_tool(i);
            const bool current = n == g_cur_tool_no;
            const ToolLook* t = current ? nullptr : look_at(n);
            if (current && tool_defined(n)) {
                dc.SetBrush(*wxGREY_BRUSH);
                dc.DrawRectangle(p);
            }
            if (t)
                pane_draw_tool(dc, p, *t, 0, scale, false);
            else
                pane_draw_number(dc, p, n, scale);
            dc.SetTextForeground(*wxRED);
            const wxRect label = label_band(dc, p);
            if (current && tool_defined(n)) {
                dc.DrawLabel(dlg_tr("Used", "使用中"), label, wxALIGN_CENTRE);
            } else if (i == 5) {
                // A little below the middle, as far as the band leaves room.
                wxRect lower = label;
                lower.Offset(0, std::clamp((label.height - dc.GetCharHeight()) / 2, 0, 10));
                dc.DrawLabel(dlg_tr("Ready", "待機中"), lower, wxALIGN_CENTRE);
                g_pane_ready_drawn = n;
            }
        }
    }

    // Where a pot's "Used" or "Ready" goes: between the diameter and length at its top and its
    // number at the bottom, within the pot less one description row at each end.
    wxRect label_band(wxDC& dc, const wxRect& p) const
    {
        const int text = pane_text_row(dc, scale), row = int(15 * scale + 0.5);
        const int top = std::max(p.y + 3 + 2 * text, p.y + row);
        const int bottom = std::min(p.GetBottom() + 1 - text, p.GetBottom() + 1 - row);
        return wxRect(p.x, top, p.width, std::max(bottom - top, 0));
    }

    static int font_height()
    {
        return g_panel_font_height > 0 ? g_panel_font_height : 13;
    }

    // The chain's turn around the ready pot.
    void draw_chain(wxDC& dc)
    {
        const wxRect& p5 = pots[5];
        const int cx = p5.x + p5.width / 2, X = pots[4].x;
        const int ro = X - (cx - 4), ri = X - (cx + 4);
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        const int top = p5.y, bottom = p5.GetBottom() + 1;
        dc.DrawArc(X, top - ro, cx - 4, top, X, top);
        dc.DrawArc(X, top - ri, cx + 4, top, X, top);
        dc.DrawArc(cx - 4, bottom, X, bottom + ro, X, bottom);
        dc.DrawArc(cx + 4, bottom, X, bottom + ri, X, bottom);
    }

    void turn(int32_t step, int pause_ms)
    {
        pane_set_ready_pot(pane_ready_pot() + step);
        repaint(true);
        if (pause_ms > 0)
            wxMilliSleep(pause_ms);
    }

    void on_left_down(wxMouseEvent& e)
    {
        if (run_active() || plugin_tool())
            return;
        const wxPoint at = e.GetPosition();
        if (picture.Contains(at)) {
            g_tool_pane_zoom = (g_tool_pane_zoom + 1) % 3;
            repaint();
            return;
        }
        if (pots[5].Contains(at)) {
            change_tool();
            return;
        }
        for (int i = 0; i < 5; i++)
            if (pots[i].Contains(at)) {
                for (int k = 0; k < 5 - i; k++)
                    turn(-1, 100);
                return;
            }
        for (int i = 6; i < 11; i++)
            if (pots[i].Contains(at)) {
                for (int k = 0; k < i - 5; k++)
                    turn(+1, 100);
                return;
            }
        for (int a = 0; a < 2; a++)
            if (arrows[a].Contains(at)) {
                hold = a == 0 ? 1 : -1;
                m_ticks = 0;
                turn(hold, 0);
                m_timer.Start(10);
                return;
            }
    }

    bool clicks_act_at(const wxPoint& at) const
    {
        if (picture.Contains(at) || arrows[0].Contains(at) || arrows[1].Contains(at))
            return true;
        return std::any_of(std::begin(pots), std::end(pots),
                           [&at](const wxRect& pot) { return pot.Contains(at); });
    }

    // The ready tool goes into the spindle.
    void change_tool()
    {
        const int32_t ready = pane_ready_pot();
        if (g_run_halted || ready == g_cur_tool_no || !tool_defined(ready))
            return;
        g_cur_tool_no = ready;
        tool_select(ready, g_work_pitch);
        gui_frame_play_sound("toolchg.wav");
        g_tool_redraw = 1;
        kin_to_machine();
        repaint();
        gui_frame_redraw_view();
    }

    void release_arrow()
    {
        if (!hold)
            return;
        m_timer.Stop();
        hold = 0;
        repaint();
    }

    void on_motion(wxMouseEvent& e)
    {
        if (hold && !run_active() && !plugin_tool() &&
            !arrows[hold == 1 ? 0 : 1].Contains(e.GetPosition()))
            release_arrow();
    }

    void on_timer(wxTimerEvent&)
    {
        if (!hold)
            return;
        m_ticks++;
        if (m_ticks <= 5) {
            if (m_ticks == 5)
                m_timer.Start(50);
            return;
        }
        if (m_ticks > 1000)
            m_ticks = 200;
        turn(hold, 0);
    }

    void on_wheel(wxMouseEvent& e)
    {
        if (run_active() || plugin_tool())
            return;
        const int delta = e.GetWheelRotation();
        if (delta == 0)
            return;
        const int steps = std::abs(delta) > 120 ? delta / 120 : (delta > 0 ? 1 : -1);
        turn(steps, 0);
    }

    // The magazine and the table belong to the worker while a run is active: its tool change
    // reads the ready tool, and a new table would free the tools it cuts with.
    void first_pot()
    {
        if (run_active() || plugin_tool())
            return;
        const int32_t ready = pane_ready_pot();
        if (ready < 2)
            return;
        const int32_t step = g_magazine_top - ready < ready ? 1 : -1;
        while (pane_ready_pot() != 1)
            turn(step, 50);
        pane_set_ready_pot(1);
    }

    static void open_editor()
    {
        if (plugin_tool())
            return;
        if (g_atl_state == 1)
            editor_run(g_editor_paths.ttl_editor, g_atl_path);
        editor_run(g_editor_paths.ttl_editor, g_ttl_path);
    }

    void change_table()
    {
        if (run_active())
            return;
        char name[DLG_PATH_SIZE];
        std::snprintf(name, sizeof name, "%s", g_ttl_path);
        if (dlg_open_file(this, DLG_OPEN_TTL, g_dir_ttl, name) != 1)
            return;
        std::snprintf(g_ttl_path, sizeof g_ttl_path, "%s", name);
        ttl_read();
        refusal_say();
        gui_frame_update_caption();
        gui_frame_play_sound("toolchg.wav");
        repaint();
    }

    void toggle_enlarged()
    {
        if (run_active())
            return;
        if (!g_tool_pane_enlarged) {
            m_normal = GetRect();
            g_tool_pane_enlarged = 1;
            fit_enlarged(m_normal.GetRight() + 1);
        } else {
            scale = 1.0;
            g_tool_pane_enlarged = 0;
            set_fonts(m_font);
            SetClientSize(CLIENT_W, CLIENT_H);
            gui_frame_set_pane(GUI_PANE_TOOL, this);
            layout();
        }
        if (g_tool_pane_enlarged)
            WarpPointer(GetClientSize().x / 2, 10);
        repaint();
        // The double click made the pane the active window: the menus' and the view's keys go
        // back to the main window, as they stay with it when the panes come up.
        gui_frame_take_keys();
    }

    void set_fonts(const wxFont& font)
    {
        SetFont(font);
        for (wxButton* b : m_buttons)
            b->SetFont(font);
    }

    wxTimer m_timer, m_keys_timer;
    wxButton* m_buttons[3] = {};
    wxFont m_font, m_large_font;
    wxRect m_normal;
    int m_ticks = 0;
    bool m_keep_looks = false;
    ToolLook m_current;
    std::map<int32_t, ToolLook> m_looks;
};

ToolPane* s_pane = nullptr;

ToolPane::~ToolPane()
{
    // The window goes some time after the command closed it; a new pane may exist by then.
    if (s_pane == this) {
        s_pane = nullptr;
        gui_frame_set_pane(GUI_PANE_TOOL, nullptr);
    }
}

// 32816: shows the pane docked at the lower right of the main window, or closes it.
int pane_command(int, intptr_t)
{
    if (s_pane) {
        gui_frame_set_pane(GUI_PANE_TOOL, nullptr);
        s_pane->Destroy();
        s_pane = nullptr;
        g_tool_pane_shown = 0;
        return 1;
    }
    s_pane = new ToolPane(gui_main_window());
    g_tool_pane_shown = 1;
    gui_frame_set_pane(GUI_PANE_TOOL, s_pane);
    gui_frame_show_pane(s_pane);
    return 1;
}

int pane_dialog(int, wxWindow*)
{
    if (!s_pane)
        pane_command(ID_TOOL_PANE, 0);
    return 1;
}

const int registered = gui_cmd_register(ID_TOOL_PANE, pane_command) +
                       gui_dialog_register(214, pane_dialog);

}  // namespace

int32_t pane_ready_pot()
{
    const int32_t top = std::max<int32_t>(g_magazine_top, 1);
    for (int32_t n : {g_ready_tool_no, g_next_tool_no, g_cur_tool_no})
        if (n >= 1 && n <= top)
            return n;
    return 1;
}

int32_t pane_pot_tool(int i)
{
    return wrap(pane_ready_pot() - 5 + i);
}

void pane_set_ready_pot(int32_t n)
{
    n = wrap(n);
    g_ready_tool_no = n;
    g_next_tool_no = n;
}

wxWindow* pane_tool_window()
{
    return s_pane;
}

void pane_tool_fit_enlarged(int right)
{
    if (s_pane && g_tool_pane_enlarged)
        s_pane->fit_enlarged(right);
}
