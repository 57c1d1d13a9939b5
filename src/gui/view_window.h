// The 3D view window: the OpenGL canvas child of the main window ("Picture"), its rendering
// context, mouse and key navigation, and the redraws that the run asks for (with the video frame
// when a recording is active). GUI thread only.
#pragma once

class wxWindow;

// Creates the view as a child of parent (the main window's client area) and its GL context.
wxWindow* gui_view_create(wxWindow* parent);
// Redraws the view now and, when a run records video, adds the frame.
void gui_view_redraw();
// Stops the view's own motion (continuous spin, wheel zoom, rotary-table animation).
void gui_view_stop_motion();
// Releases the GL context: the shut-down calls it after the tool profiles are freed.
void gui_view_destroy_context();
