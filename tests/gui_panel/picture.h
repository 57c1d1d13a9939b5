// What the display shows of a window, read from the X server over a connection of its own (the
// virtual display has no window manager and no compositor, so the screen holds exactly what
// the windows drew), for pictures a person looks at.
#pragma once

#include "gui_env.h"

#include <wx/image.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

inline wxImage window_picture(wxWindow* window)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    window->Update();
    gui_pump(200);
    const wxRect r(window->GetScreenPosition(), window->GetClientSize());
    wxImage image(r.width, r.height);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return image;
    XImage* x = XGetImage(display, DefaultRootWindow(display), r.x, r.y, unsigned(r.width),
                          unsigned(r.height), AllPlanes, ZPixmap);
    if (x) {
        for (int y = 0; y < r.height; y++)
            for (int col = 0; col < r.width; col++) {
                const unsigned long p = XGetPixel(x, col, y);
                image.SetRGB(col, y, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
            }
        XDestroyImage(x);
    }
    XCloseDisplay(display);
    return image;
}
