// The information panel of the main window: every cell drawn from the current state into the
// frame's backing bitmap (the texts and looks come from shell/pane_info.h), and the panel as a
// row of buttons: commands, display modes, the sync plug-in, the stop modes, the run's STOP/GO
// and ESC, and the jog of the axes, which repeats on a timer while the button is held.
#include "gui/gui_panel.h"

#include "defs/ctl.h"
#include "defs/settings.h"
#include "ext/editor.h"
#include "gui/dlg_common.h"
#include "gui/gui_frame.h"
#include "gui/panel_cell.h"
#include "kin/kin_rotary.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "plat/path.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_state.h"
#include "defs/lang.h"
#include "shell/pane_hooks.h"
#include "shell/pane_info.h"
#include "shell/pane_jog.h"
#include "shell/pane_sync.h"
#include "defs/panel_cells.h"
#include "sim/alarm.h"
#include "sim/run_control.h"
#include "defs/run_state.h"
#include "sim/sim_move.h"
#include "view/pick.h"
#include "view/view_nav.h"
#include "work/cut_touch.h"

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The right and bottom edges are outside, so two cells that share an edge never both claim a
// click.
bool inside(int cell, int x, int y)
{
    const PanelCell& c = g_panel_cells[cell];
    return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

// A number outside the table is ignored, which keeps panel_cell_rect from indexing past its ends.
void draw_cell(wxDC& dc, int cell, const char* cp932, int style)
{
    if (cell >= 0 && cell < PANEL_CELL_COUNT)
        panel_cell_draw(dc, panel_cell_rect(cell), cp932, style);
}

// The fill function only lists cells with text and style; they are painted in list order, so a
// later one covers an earlier one where they overlap.
template <typename Fill>
void draw(wxDC& dc, Fill fill)
{
    PaneCells cells;
    fill(cells);
    for (const PaneCellText& c : cells)
        draw_cell(dc, c.cell, c.text.c_str(), c.style);
}

// Cells 3 and 4: the name plate in the controller's colours.
void draw_name_plate(wxDC& dc)
{
    g_panel_cells[3].bottom = g_panel_cells[2].bottom - 1;
    const wxColour back(g_ctl_name_back_rgb[0], g_ctl_name_back_rgb[1], g_ctl_name_back_rgb[2]);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(panel_cell_rect(3));
    // The length is clamped to the size of the array and passed explicitly, so the name need not
    // end in a zero byte.
    const int len = g_ctl_name_len < 0 ? 0 : g_ctl_name_len > CTL_NAME_SIZE ? CTL_NAME_SIZE : g_ctl_name_len;
    const std::string name(g_ctl_name, size_t(len));
    dc.SetTextForeground(wxColour(g_ctl_name_rgb[0], g_ctl_name_rgb[1], g_ctl_name_rgb[2]));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawLabel(wxString::FromUTF8(enc_to_utf8(name.c_str())), panel_cell_rect(4), wxALIGN_CENTRE);
}

// Cells 0 and 1 after a pick in the view (states 3-6): not cut, no line, the picked line
// blanked, or its number (red in the main program, yellow in a sub-program) and its text.
void draw_picked_line(wxDC& dc, int state)
{
    // Cell 0 is cleared in every state; only state 6 then writes a number over it.
    draw_cell(dc, 0, "", PANE_SUNKEN);
    const char* value = state == 3 ? lang_text("Not Cut", "そこは選択中のNCデータで切削されていません")
                        : state == 4 ? "-"
                        : state == 6 ? g_panel_picked_text
                                     : "";
    draw_cell(dc, 1, value, PANE_SUNKEN);
    if (state != 6)
        return;
    const int32_t id = g_picked_line_no;
    char number[24];
    // The sign only selects the colour: -120 is shown as "120: " in yellow. The negation is done
    // in 64 bits because the lowest 32-bit value has no positive counterpart.
    std::snprintf(number, sizeof number, "%ld: ", long(id < 0 ? -int64_t(id) : id));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(id > 0 ? wxColour(255, 0, 0) : wxColour(255, 255, 0));
    dc.DrawLabel(number, panel_cell_rect(0), wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL);
}

// Cells 0 and 1: the file, or the line the run shows with its sub-program, or a picked line.
void draw_nc_line(wxDC& dc)
{
    const char* label = lang_text("\tNcdata\t", "\tNCﾃﾞｰﾀ\t");
    // The border between the two cells is put back to 220 on each draw, because the sub-program
    // branch below may have moved it. Both edges are set together so that no gap or overlap
    // appears.
    g_panel_cells[0].right = g_panel_cells[1].left = 220;
    const int state = g_panel_nc_state.load();
    if (g_nc_selected && state >= 3 && state <= 6)
        return draw_picked_line(dc, state);
    if (!g_nc_selected) {
        draw_cell(dc, 0, label, PANE_SUNKEN);
        draw_cell(dc, 1, lang_text("- Not Selected -", "- 未選択 -"), PANE_SUNKEN);
        return;
    }
    int line = 0;
    char block[RUN_SHOWN_TEXT_SIZE];
    char sub[RUN_SHOWN_NAME_SIZE];
    // Number, text and sub-program name are fetched in one call into local buffers, and everything
    // below works from these copies.
    run_copy_shown_line(&line, block, sub);
    // With no run and no line to show, the cells give the file name without its folder; a path
    // that has no separator is shown whole.
    if (g_run_mode.load() == 0 && line <= 0) {
        const char* sep = plat_last_separator(g_nc_path);
        draw_cell(dc, 0, label, PANE_SUNKEN);
        draw_cell(dc, 1, sep ? sep + 1 : g_nc_path, PANE_SUNKEN);
        return;
    }
    std::string shown = block;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
        shown.pop_back();
    char head[64];
    if (sub[0]) {
        // The label widens with a long sub-program name.
        const int width = dc.GetTextExtent(wxString::FromUTF8(enc_to_utf8(sub))).GetWidth();
        // A name 100 pixels wide moves the border to 250, while one of 60 would give 210 and so
        // stays at 220.
        g_panel_cells[0].right = g_panel_cells[1].left = std::max(220, width + 150);
        std::snprintf(head, sizeof head, "\t\t%s", sub);
        char number[16];
        // The name takes the place of the line number in cell 0, so the number goes in front of
        // the block, padded to eight places.
        std::snprintf(number, sizeof number, "%8d:", line);
        shown = number + shown;
    } else {
        std::snprintf(head, sizeof head, "\t\t%d:", line);
    }
    draw_cell(dc, 0, head, PANE_SUNKEN);
    draw_cell(dc, 1, shown.c_str(), PANE_SUNKEN);
}

bool s_first_paint_done = false;

// The whole panel, in the order the cells overlap.
void draw_info(wxDC& dc)
{
    // Cell 2 encloses the panel's other buttons, as left_down relies on too, so its fill must come
    // before them or it would wipe them out.
    draw_cell(dc, 2, "", PANE_RAISED);
    draw_name_plate(dc);
    draw(dc, pane_cells_coord_mode);
    draw(dc, pane_cells_jog);
    draw(dc, pane_cells_axis_values);
    draw(dc, [](PaneCells& c) { pane_cells_positions(1, c); });
    draw(dc, pane_cells_buttons);
    draw(dc, pane_cells_stop_mode);
    draw(dc, pane_cells_axis_letters);
    draw(dc, pane_cells_measure_labels);
    draw(dc, pane_cells_measured_point);
    draw(dc, pane_cells_measure);
    draw(dc, pane_cells_work_heading);
    draw(dc, pane_cells_extent_labels);
    draw(dc, pane_cells_work_extents);
    draw_nc_line(dc);
    // The flag is never cleared, so the sound belongs to the first full paint of the process and
    // not to later redraws.
    if (!s_first_paint_done) {
        s_first_paint_done = true;
        ui_play_sound("toolchg.wav", 1);
    }
}

void draw_group(wxDC& dc, int group)
{
    switch (group) {
    case PANE_INFO: draw_info(dc); break;
    case PANE_NC_LINE: draw_nc_line(dc); break;
    case PANE_STOP_MODE: draw(dc, pane_cells_stop_mode); break;
    case PANE_COORD_MODE: draw(dc, pane_cells_coord_mode); break;
    case PANE_AXIS_LETTERS: draw(dc, pane_cells_axis_letters); break;
    case PANE_AXIS_VALUES: draw(dc, pane_cells_axis_values); break;
    case PANE_POSITIONS: draw(dc, [](PaneCells& c) { pane_cells_positions(0, c); }); break;
    case PANE_POSITIONS_ALL: draw(dc, [](PaneCells& c) { pane_cells_positions(1, c); }); break;
    case PANE_EXTENT_LABELS: draw(dc, pane_cells_extent_labels); break;
    case PANE_WORK_EXTENTS: draw(dc, pane_cells_work_extents); break;
    case PANE_MEASURED_POINT: draw(dc, pane_cells_measured_point); break;
    case PANE_MEASURE: draw(dc, pane_cells_measure); break;
    case PANE_WORK_HEADING: draw(dc, pane_cells_work_heading); break;
    default: break;
    }
}

// A command as the menus give it, after the click has been handled.
void post_command(int id)
{
    wxTheApp->CallAfter([id] { gui_frame_command(id, 0); });
}

// A button drawn pressed, its command posted, and the panel's own look given back after it.
void press_and_post(int cell, const char* label, int id)
{
    // The label is used only here, before the call returns, so a caller may pass a local buffer.
    // The cell keeps its pressed look until the command has returned, and the redraw of the whole
    // panel then also shows what the command changed.
    ui_panel_draw_cell(cell, label, PANE_FLAT);
    wxTheApp->CallAfter([id] {
        gui_frame_command(id, 0);
        ui_panel_draw_group(PANE_INFO);
    });
}

// ---- The jog ----------------------------------------------------------------------------

struct Jog : wxTimer {
    void Notify() override;
};
// Made on first use: a timer needs the running toolkit.
Jog& jog_timer()
{
    // Held by pointer and never deleted, so no timer is destroyed among the statics at program
    // exit, when the toolkit may be gone.
    static Jog* timer = new Jog;
    return *timer;
}
int s_code = 0;        // 0 none, -1 cancelled, else the press code
// Handed by address to each repeat, so its value carries over from one tick to the next; every
// left press sets it back to 1.
double s_step = 1.0;
// Set when a move ends over the stroke, it makes a later tick give up; the next jog press clears
// it.
bool s_over_stroke = false;
// The window of the latest mouse event, needed to capture the mouse and to turn screen coordinates
// into panel ones.
wxWindow* s_client = nullptr;

void draw_jog_raised()
{
    PaneCells cells;
    pane_cells_jog(cells);
    for (const PaneCellText& c : cells)
        ui_panel_draw_cell(c.cell, c.text.c_str(), c.style);
}

void draw_jog_pressed(int code)
{
    // Codes come in pairs per row, odd for minus and even for plus: code 1 gives row 0 and cell
    // 22, code 2 row 0 and cell 17, code 5 row 2 and cell 24.
    const int k = (code - 1) / 2;
    if (code % 2 == 0)
        ui_panel_draw_cell(17 + k, "\t+", PANE_FLAT);
    else
        ui_panel_draw_cell(22 + k, "\t-", PANE_FLAT);
}

void alarm_sounds()
{
    ui_play_sound("SystemHand", 1);
    ui_play_sound("pokin.wav", 0);
}

// After a move of the jog: the positions shown, and the repeat armed or the jog ended.
void after_move(int outcome)
{
    ui_panel_draw_group(PANE_POSITIONS_ALL);
    // The code stays positive on this path, so jog_release still redraws the buttons raised when
    // the mouse button comes up.
    if (outcome == SIM_HERE_OVER_STROKE) {
        s_over_stroke = true;
        jog_timer().Stop();
        dlg_work_changed(false);
        alarm_sounds();
        alarm_show(0, g_nc_path, 91);
        return;
    }
    if (outcome == SIM_HERE_CLEAR) {
        gui_frame_redraw_view();
        // After a press the timer is idle, so the first repeat waits 500 ms. Notify arms the timer
        // before it moves, so later repeats find it running and follow after 1 ms.
        jog_timer().StartOnce(jog_timer().IsRunning() ? 1 : 500);
        return;
    }
    // The tool touched the work or a structure: the pose stays for the view and the alarm.
    jog_timer().Stop();
    kin_save_pos_state(work_touch_marks());
    dlg_work_changed(false);
    if (s_client && s_client->HasCapture())
        s_client->ReleaseMouse();
    // With -1 the later release does not raise the buttons a second time; it only puts the code
    // back to 0.
    s_code = -1;
    draw_jog_raised();
    alarm_sounds();
    alarm_show_interference();
}

// One repeat of a held button. The pointer is polled here, so sliding off the pressed button ends
// the jog, and sliding back does not resume it: the timer is not armed again and a new press is
// needed.
void Jog::Notify()
{
    wxPoint p = s_client ? s_client->ScreenToClient(wxGetMousePosition()) : wxPoint(-1, -1);
    if (s_over_stroke || s_code <= 0 || pane_jog_code_at(p.x, p.y) != s_code) {
        s_code = -1;
        draw_jog_raised();
        return;
    }
    // This must come before the move, because after_move takes a running timer as the sign of a
    // repeat and would otherwise wait 500 ms again.
    StartOnce(1);
    after_move(pane_jog_repeat(s_code, &s_step));
}

void jog_press(int x, int y)
{
    const int code = pane_jog_code_at(x, y);
    if (code == 0)
        return;
    // The code and the cleared flag must be in place before the first move, since after_move may
    // arm the timer or change both.
    s_code = code;
    s_over_stroke = false;
    // The release must reach the panel wherever the pointer goes meanwhile.
    if (s_client && !s_client->HasCapture())
        s_client->CaptureMouse();
    draw_jog_pressed(code);
    after_move(pane_jog_press(code));
}

void jog_release()
{
    // Called for every left release, including those of clicks elsewhere, where the code is 0 and
    // nothing is to be undone.
    if (s_code != 0) {
        jog_timer().Stop();
        if (s_code > 0)
            draw_jog_raised();
        s_code = 0;
    }
}

// ---- Clicks -------------------------------------------------------------------------------

void set_stop_mode(int mode)
{
    // Clicking the mode already in force falls back to mode 1: with 3 active, a click on 3 gives
    // 1, a click on 4 gives 4. The command identifiers must therefore run in mode order from
    // ID_STOP_NONE.
    g_stop_mode = g_stop_mode == mode ? 1 : mode;
    post_command(ID_STOP_NONE + g_stop_mode);
}

void toggle_pick_filter(int axis)
{
    // Switching one axis on switches the other two off; switching it off leaves them as they are.
    g_pick_axis_filter[axis] = !g_pick_axis_filter[axis];
    if (g_pick_axis_filter[axis])
        for (int i = 0; i < 3; ++i)
            if (i != axis)
                g_pick_axis_filter[i] = 0;
    ui_panel_draw_group(PANE_AXIS_LETTERS);
    ui_panel_draw_group(PANE_MEASURED_POINT);
}

// The sync button pressed for 100 ms around the exchange.
void sync_button(int cell, const char* label, int (*exchange)())
{
    ui_panel_draw_cell(cell, label, PANE_FLAT);
    exchange();
    // The lambda runs after this function has returned, so it takes a copy of the text and not the
    // caller's pointer. Its wait holds up the GUI thread for the 100 ms.
    const std::string raised = label;
    wxTheApp->CallAfter([cell, raised] {
        wxMilliSleep(100);
        ui_panel_draw_cell(cell, raised.c_str(), PANE_RAISED);
    });
}

// Tests one band from the left of the first cell to the right of the last, so gaps between cells
// count as hits. The height is that of the first cell alone.
bool in_row(int first, int last, int x, int y)
{
    const PanelCell& a = g_panel_cells[first];
    const PanelCell& b = g_panel_cells[last];
    return x >= a.left && x < b.right && y >= a.top && y < a.bottom;
}

// The tests run in order and the first match takes the click, so overlapping areas depend on their
// sequence. Cells 0 and 1 are tried before cell 2, whose test then drops whatever lies outside the
// panel body.
void left_down(int x, int y)
{
    const bool running = g_run_mode.load() != 0;
    s_step = 1.0;
    if (in_row(0, 1, x, y)) {
        post_command(ID_EDITOR);
        return;
    }
    if (!inside(2, x, y))
        return;
    if (inside(4, x, y)) {
        editor_run(g_editor_paths.ctl_editor, g_ctl_path);
        return;
    }
    if (inside(5, x, y)) {
        if (!running) {
            ui_panel_draw_group(PANE_COORD_MODE);
            post_command(ID_CONTROL_POINT);
        }
        return;
    }
    if (inside(12, x, y))
        return press_and_post(12, lang_text("\tD-Code", "\t径補正値"), ID_D_OFFSETS);
    if (inside(13, x, y))
        return press_and_post(13, lang_text("\tH-Code", "\t長補正値"), ID_H_OFFSETS);
    if (inside(14, x, y))
        return press_and_post(14, lang_text("\tWorkpiece", "\tﾜｰｸ座標"), ID_WORK_COORDS);
    for (int i = 0; i < 3; ++i)
        if (inside(27 + i, x, y) || inside(32 + i, x, y)) {
            // Cycles 0, 1, 2 and back to 0; the mode label, the axis values and the positions are
            // redrawn at once to follow it.
            g_coord_disp_mode = (g_coord_disp_mode + 1) % 3;
            ui_panel_draw_group(PANE_COORD_MODE);
            ui_panel_draw_group(PANE_AXIS_VALUES);
            ui_panel_draw_group(PANE_POSITIONS_ALL);
            return;
        }
    for (int i = 0; i < 3; ++i)
        if (inside(39 + i, x, y)) {
            g_measure_in_work = !g_measure_in_work;
            ui_panel_draw_group(PANE_AXIS_LETTERS);
            ui_panel_draw_group(PANE_MEASURED_POINT);
            return;
        }
    for (int i = 0; i < 3; ++i)
        if (inside(52 + i, x, y)) {
            // The click is consumed even with no measured point, so it never reaches the tests
            // below.
            if (g_measure_count >= 1)
                toggle_pick_filter(i);
            return;
        }
    if (inside(15, x, y)) {
        if (pane_sync_can_get())
            sync_button(15, "\tGET", pane_sync_get);
        return;
    }
    if (inside(16, x, y)) {
        if (pane_sync_can_put())
            sync_button(16, "\tPUT", pane_sync_put);
        return;
    }
    // Pairs of cell and stop mode. Mode 1 has no cell of its own and is reached by clicking the
    // active one again.
    const int stop_cells[4][2] = {{9, 0}, {6, 2}, {7, 3}, {8, 4}};
    for (const auto& s : stop_cells)
        if (inside(s[0], x, y))
            return set_stop_mode(s[1]);
    if (inside(10, x, y)) {
        if (running) {
            // One cell serves both ways: a halted run goes on, a moving one is asked to stop at a
            // block. Without a run the click does nothing.
            if (g_run_halted)
                gui_frame_run_resume();
            else
                gui_frame_run_block_stop();
        }
        return;
    }
    if (inside(11, x, y)) {
        if (running)
            gui_frame_run_stop_request();
        return;
    }
    for (int cell = 64; cell <= 69; ++cell)
        if (inside(cell, x, y)) {
            g_extents_in_work = !g_extents_in_work;
            ui_panel_draw_group(PANE_EXTENT_LABELS);
            ui_panel_draw_group(PANE_WORK_EXTENTS);
            return;
        }
    // Cells 64 to 69 have been handled above, so what is left of this band is cell 63 and
    // everything to the right of it, which counts as cell 70.
    if (in_row(63, 70, x, y)) {
        if (running)
            return;
        if (x >= g_panel_cells[63].right) {
            char pitch[258];
            std::snprintf(pitch, sizeof pitch, lang_text("\tPitch:%5.3f\t", "\t精度:%5.3f\t"), g_work_pitch);
            press_and_post(70, pitch, ID_PITCH);
        } else {
            press_and_post(63, lang_text("\tWork\t", "\t被切削材\t"), ID_WORK_TWO_POINTS);
        }
        return;
    }
    // Reached only when no cell above took the click; the jog is refused during a run, as it moves
    // the axes itself.
    if (pane_jog_column(x) && !running)
        jog_press(x, y);
}

int mouse(const wxMouseEvent& event)
{
    // Set before the handlers run, because jog_press captures the mouse through it.
    s_client = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (event.LeftDown()) {
        left_down(event.GetX(), event.GetY());
        return 1;
    }
    if (event.LeftUp()) {
        // The jog is ended first, so its timer is stopped before the capture is given up. Asking
        // HasCapture matters, since releasing a mouse that is not captured is an error in
        // wxWidgets.
        jog_release();
        if (s_client && s_client->HasCapture())
            s_client->ReleaseMouse();
        return 1;
    }
    return 0;
}

}  // namespace

// The rest of the window reaches this panel through these three functions; mouse returns 1 for an
// event it has used and 0 for others.
const GuiPanelOps& panel_info_ops()
{
    static const GuiPanelOps ops = {draw_group, draw_cell, mouse};
    return ops;
}
