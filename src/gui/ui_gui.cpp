// The user-facing services of the core on the window: topmost message boxes and questions
// owned by the main window, and the window's refresh of what the core changed. Safe on any
// thread: the toolkit is reached on the GUI thread only. In an unattended batch run, and for
// the other threads once the window is closing, nobody answers, so messages go to stderr and
// the run log as in the batch program.
#include "plat/ui.h"

#include "defs/cmdline_state.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "gui/frame.h"
#include "gui/frame_post.h"
#include "gui/gui_frame.h"
#include "gui/gui_panel.h"
#include "gui/view_window.h"
#include "plat/enc.h"

#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/menu.h>

#include <atomic>
#include <cstdio>
#include <string>

const char* const g_ui_app_title = "VELMOR5000";

namespace {

wxString wx_text(const char* cp932)
{
    return wxString::FromUTF8(enc_to_utf8(cp932 ? cp932 : ""));
}

void note(const char* text, const char* caption, const char* answer)
{
    std::string line = std::string(caption ? caption : "") + ": " + (text ? text : "") + answer;
    for (char& c : line) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    std::fprintf(stderr, "%s\n", enc_to_utf8(line.c_str()).c_str());
    log_entry(line.c_str());
}

int show_box(const char* text, const char* caption, long buttons)
{
    int answer = wxID_CANCEL;
    gui_run_wait([&] {
        wxGenericMessageDialog box(gui_dialog_owner(), wx_text(text), wx_text(caption),
                                   buttons | wxSTAY_ON_TOP | wxCENTRE);
        answer = box.ShowModal();
    });
    return answer;
}

std::atomic<int> s_pending{0};

void refresh_now()
{
    const int parts = s_pending.exchange(0);
    if (!g_main_frame)
        return;
    if (parts & UI_VIEW_MOTION)
        gui_view_stop_motion();
    if (parts & UI_CAPTION)
        ui_update_caption();
    if (parts & UI_STATUS_BAR)
        ui_update_status_bar();
    if ((parts & UI_MENU) && g_main_frame->GetMenuBar())
        menu_update_checks(g_main_frame->GetMenuBar());
    if (parts & (UI_PANEL | UI_WINDOW))
        gui_panel_draw_group(PANE_INFO);
    if (parts & (UI_VIEW | UI_WINDOW))
        gui_view_redraw();
    if (parts & UI_TOOL_PANE)
        frame_refresh_panes();
}

// Nobody answers: an unattended batch run, or a thread that ends after the person closed the
// window (a script the close stopped). The window's own messages while it closes, a settings
// file it cannot write among them, are still shown.
bool unattended()
{
    return g_batch_quiet || (frame_closing() && !gui_on_gui_thread());
}

}  // namespace

void ui_message_box(const char* text, const char* caption)
{
    if (unattended()) {
        note(text, caption, "");
        return;
    }
    show_box(text, caption, wxOK);
}

void ui_alarm_box(const char* body, const char* alarm)
{
    if (unattended()) {
        note(body, alarm, "");
        return;
    }
    const std::string text = std::string(body ? body : "") + "\n\n" + (alarm ? alarm : "");
    show_box(text.c_str(), alarm, wxOK);
}

int ui_ask_yes_no(const char* text, const char* caption)
{
    if (unattended()) {
        note(text, caption, lang_text(" -> No", " -> いいえ"));
        return 0;
    }
    return show_box(text, caption, wxYES_NO) == wxID_YES;
}

void ui_refresh(int parts)
{
    if (s_pending.fetch_or(parts) == 0)
        gui_post(refresh_now);
}

void ui_status_text(const char* text)
{
    // Shown at once on the GUI thread, so that it stands while the command it tells of works.
    if (gui_on_gui_thread()) {
        frame_status_text(0, text);
        return;
    }
    const std::string kept = text ? text : "";
    gui_post([kept] { frame_status_text(0, kept.c_str()); });
}

void ui_panel_draw_group(int group)
{
    gui_panel_draw_group(group);
}

void ui_panel_draw_cell(int cell, const char* text, int style)
{
    gui_panel_draw_cell(cell, text, style);
}
