// What the display shows of a window, read from the X server over a connection of its own (the
// virtual display has no window manager and no compositor, so the screen holds exactly what
// the windows drew), for pictures a person looks at.
#pragma once

#include "gui_env.h"

#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/window.h>

#include <filesystem>
#include <string>


inline wxImage window_picture(wxWindow* window)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    window->Update();
    gui_pump(200);
    const wxRect r(window->GetScreenPosition(), window->GetClientSize());
    return gui_read_screen(r);
}

// Saves what the display shows of a window as name.png under the build folder's gui_pan_shots,
// for a person to look at.
inline void save_window_picture(wxWindow* window, const std::string& name)
{
    const wxImage image = window_picture(window);
    const std::filesystem::path file = gui_shots_dir("gui_pan_shots") / (name + ".png");
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG)) << file;
}
