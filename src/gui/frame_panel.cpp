// The panel area of the main window: a backing bitmap of the client area that the installed
// panel module draws into on the GUI thread, from requests any thread may make, and the
// frame's own minimal panel (the left column's frame, the NC line and the stop-mode cells with
// STOP/GO and ESC) until the panel module installs itself.
#include "gui/frame.h"
#include "gui/gui_panel.h"

#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/panel_cells.h"
#include "defs/run_state.h"
#include "gui/frame_post.h"
#include "gui/panel_cell.h"
#include "nc/nc_state.h"
#include "plat/path.h"
#include "shell/cmd_state.h"
#include "sim/run_control.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

void draw_cell(wxDC& dc, int cell, const char* cp932, int style)
{
    panel_cell_draw(dc, panel_cell_rect(cell), cp932, style);
}

// Cells 0 and 1: the label and the file, or the line the run shows.
void draw_nc_line(wxDC& dc)
{
    const bool shows_line = g_run_mode.load() > 0 || g_shown_line_no > 0;
    char label[64];
    std::string value;
    if (!g_nc_selected) {
        std::snprintf(label, sizeof label, "%s", lang_text("\tNcdata\t", "\tNCﾃﾞｰﾀ\t"));
        value = lang_text("- Not Selected -", "- 未選択 -");
    } else if (shows_line) {
        int line = 0;
        char block[RUN_SHOWN_TEXT_SIZE];
        run_copy_shown_line(&line, block);
        std::snprintf(label, sizeof label, "\t\t%d:", line);
        value = block;
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
    } else {
        std::snprintf(label, sizeof label, "%s", lang_text("\tNcdata\t", "\tNCﾃﾞｰﾀ\t"));
        const char* sep = plat_last_separator(g_nc_path);
        value = sep ? sep + 1 : g_nc_path;
    }
    draw_cell(dc, 0, label, PANE_SUNKEN);
    draw_cell(dc, 1, value.c_str(), PANE_SUNKEN);
}

// Cells 6-11: the stop modes, and STOP/GO with ESC by the run's state.
void draw_stop_mode(wxDC& dc)
{
    const int mode = g_stop_mode;
    draw_cell(dc, 6, "\tM01", mode == 2 ? PANE_SUNKEN : PANE_RAISED);
    draw_cell(dc, 7, lang_text("\tSingle", "\tｼﾝｸﾞﾙ"), mode == 3 ? PANE_SUNKEN : PANE_RAISED);
    draw_cell(dc, 8, lang_text("\tDefine", "\t指定"), mode == 4 ? PANE_SUNKEN : PANE_RAISED);
    draw_cell(dc, 9, lang_text("\tNone", "\tﾉﾝｽﾄｯﾌﾟ"), mode == 0 ? PANE_SUNKEN : PANE_RAISED);
    if (g_run_mode.load() > 0 && g_run_halted) {
        const bool on = g_run_stop_blink.load() != 0;
        draw_cell(dc, 10, on ? "\tGO" : "\t", PANE_RAISED);
        draw_cell(dc, 11, on ? "\tESC" : "\t", PANE_RAISED);
    } else {
        const int style = g_run_mode.load() > 0 ? PANE_RAISED : PANE_SUNKEN;
        draw_cell(dc, 10, "\tSTOP", style);
        draw_cell(dc, 11, "\tESC", style);
    }
}

void draw_group(wxDC& dc, int group)
{
    switch (group) {
    case PANE_INFO:
        draw_cell(dc, 2, "", PANE_RAISED);
        draw_stop_mode(dc);
        draw_nc_line(dc);
        break;
    case PANE_NC_LINE:
        draw_nc_line(dc);
        break;
    case PANE_STOP_MODE:
        draw_stop_mode(dc);
        break;
    default:
        break;
    }
}

bool inside(int cell, int x, int y)
{
    const PanelCell& c = g_panel_cells[cell];
    return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
}

int mouse(const wxMouseEvent& event)
{
    if (!event.LeftDown() || g_run_mode.load() == 0)
        return 0;
    const int x = event.GetX(), y = event.GetY();
    if (inside(10, x, y)) {
        if (g_run_halted)
            ui_run_resume();
        else
            frame_run_block_stop();
        return 1;
    }
    if (inside(11, x, y)) {
        frame_run_stop_request();
        return 1;
    }
    return 0;
}

const GuiPanelOps s_frame_panel = {draw_group, draw_cell, mouse};
const GuiPanelOps* s_ops = &s_frame_panel;

struct Request {
    int group;          // -1: a cell
    int cell;
    std::string text;
    int style;
};

std::mutex s_lock;
std::vector<Request> s_queue;
bool s_posted = false;
wxBitmap s_backing;

void paint_requests(const std::vector<Request>& todo)
{
    if (!g_main_frame || !g_main_frame->client || !s_backing.IsOk() || g_batch_quiet)
        return;
    {
        wxMemoryDC dc(s_backing);
        dc.SetFont(g_main_frame->client->GetFont());
        for (const Request& r : todo) {
            if (r.group >= 0)
                s_ops->draw_group(dc, r.group);
            else
                s_ops->draw_cell(dc, r.cell, r.text.c_str(), r.style);
        }
    }
    // Only the panel's column and strip: the view beside them keeps its picture.
    const wxSize size = g_main_frame->client->GetClientSize();
    const int column = g_panel_cells[2].right, strip = g_panel_cells[0].bottom;
    g_main_frame->client->RefreshRect(wxRect(0, 0, column, size.GetHeight()), false);
    g_main_frame->client->RefreshRect(wxRect(column, 0, size.GetWidth() - column, strip), false);
}

void flush()
{
    std::vector<Request> todo;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        todo.swap(s_queue);
        s_posted = false;
    }
    paint_requests(todo);
}

void enqueue(Request r)
{
    // On the GUI thread the panel is drawn and shown before the call returns, as a window's
    // device context would draw it: the view's blink of a picked line sleeps between its
    // states, and a queued request would show only the last of them. Waiting requests of
    // other threads go first, so the cells keep the order they were asked in.
    if (gui_on_gui_thread()) {
        flush();
        paint_requests({std::move(r)});
        if (g_main_frame && g_main_frame->client && !g_batch_quiet)
            g_main_frame->client->Update();
        return;
    }
    std::lock_guard<std::mutex> guard(s_lock);
    // A group is drawn from the state at paint time, so one waiting request serves them all: a
    // fast run asks for the NC line after every block.
    if (r.group >= 0)
        for (const Request& waiting : s_queue)
            if (waiting.group == r.group)
                return;
    s_queue.push_back(std::move(r));
    if (!s_posted) {
        s_posted = true;
        gui_post(flush);
    }
}

}  // namespace

int gui_panel_install(const GuiPanelOps* ops)
{
    s_ops = ops ? ops : &s_frame_panel;
    return 1;
}

void gui_panel_draw_group(int group)
{
    enqueue(Request{group, -1, "", 0});
}

void gui_panel_draw_cell(int cell, const char* cp932, int style)
{
    enqueue(Request{-1, cell, cp932 ? cp932 : "", style});
}

void frame_panel_resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    s_backing = wxBitmap(width, height);
    {
        wxMemoryDC dc(s_backing);
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.Clear();
    }
    paint_requests({Request{PANE_INFO, -1, "", 0}});
}

void frame_panel_paint(wxWindow* client)
{
    wxPaintDC dc(client);
    if (s_backing.IsOk() && !g_batch_quiet)
        dc.DrawBitmap(s_backing, 0, 0);
}

void frame_panel_mouse(const wxMouseEvent& event)
{
    s_ops->mouse(event);
}

void frame_panel_reset()
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_queue.clear();
    s_backing = wxNullBitmap;
}
