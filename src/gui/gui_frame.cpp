// Placeholder until the main window exists.
#include "gui/gui_frame.h"

#include "gui/view_window.h"

wxWindow* gui_main_window()
{
    return nullptr;
}

void gui_frame_update_caption() {}

void gui_frame_update_status() {}

void gui_frame_redraw_view()
{
    gui_view_redraw();
}

void gui_frame_play_sound(const char*) {}
