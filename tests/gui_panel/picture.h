// What the display shows of a window, read from the X server over a connection of its own (the
// virtual display has no window manager and no compositor, so the screen holds exactly what
// the windows drew), for pictures a person looks at.
#pragma once

#include "gui_env.h"

#include <wx/image.h>
#include <wx/window.h>


inline wxImage window_picture(wxWindow* window)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    window->Update();
    gui_pump(200);
    const wxRect r(window->GetScreenPosition(), window->GetClientSize());
    return gui_read_screen(r);
}
