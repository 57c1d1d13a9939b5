// What the other windows ask of the main window (gui_frame.h).
#include "gui/gui_frame.h"

#include "gui/frame.h"
#include "gui/view_window.h"
#include "plat/ui.h"

#include <wx/dialog.h>

wxWindow* gui_main_window()
{
    return g_main_frame;
}

wxWindow* gui_dialog_owner()
{
    // Dialogs opened from a dialog are made after it: the last modal one shown is the innermost.
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it) {
        auto* d = dynamic_cast<wxDialog*>(*it);
        if (d && d->IsModal() && d->IsShown() && !d->IsBeingDeleted())
            return d;
    }
    return g_main_frame;
}

void gui_frame_update_caption()
{
    ui_update_caption();
}

void gui_frame_update_status()
{
    ui_update_status_bar();
}

void gui_frame_redraw_view()
{
    gui_view_redraw();
}

void gui_frame_play_sound(const char* wav_name)
{
    ui_play_sound(wav_name, 0);
}

void gui_frame_run_block_stop()
{
    frame_run_block_stop();
}

void gui_frame_run_resume()
{
    ui_run_resume();
}

void gui_frame_run_stop_request()
{
    frame_run_stop_request();
}

wxMenu* gui_frame_popup_menu()
{
    return g_main_frame ? g_main_frame->popup : nullptr;
}
