// The panel area of the main window: a backing bitmap of the client area that the information
// panel draws into on the GUI thread, from requests any thread may make.
#include "gui/frame.h"
#include "gui/gui_panel.h"

#include "defs/cmdline_state.h"
#include "defs/panel_cells.h"
#include "gui/frame_post.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// A module installed in place of the information panel (a test's recorder), or null.
const GuiPanelOps* s_installed = nullptr;

const GuiPanelOps& ops()
{
    return s_installed ? *s_installed : panel_info_ops();
}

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
                ops().draw_group(dc, r.group);
            else
                ops().draw_cell(dc, r.cell, r.text.c_str(), r.style);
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

void gui_panel_install(const GuiPanelOps* ops)
{
    s_installed = ops;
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
    ops().mouse(event);
}

void frame_panel_reset()
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_queue.clear();
    s_backing = wxNullBitmap;
}
