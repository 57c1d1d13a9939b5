// The 3D view window: the OpenGL canvas child of the main window ("Picture"), its rendering
// context, mouse and key navigation, and the redraws that the run asks for (with the video frame
// when a recording is active). GUI thread only.
//
// The view applies its settings ("TOOL DISPLAY", "ANGLE-A", "MOVE SWITCH" ...) when it is
// created, so create it after the settings are read. It registers the mouse-mode commands (248
// to 257 and 261) in the window's command table. Commands that change a work tell the view
// through view/work_gl.h; display toggles of the main window change the view's state and then
// call gui_view_redraw.
#pragma once

class wxWindow;

// Creates the view as a child of parent (the main window's client area) and its GL context (none
// in a quiet batch run).
wxWindow* gui_view_create(wxWindow* parent);
// Redraws the view now and, when a run records video, adds the frame.
void gui_view_redraw();
// Stops the view's own motion: the continuous spin (ui_stop_view_motion), a wheel zoom and the
// rotary-table animation.
void gui_view_stop_motion();
// Releases the GL context: the shut-down calls it after the tool profiles are freed.
void gui_view_destroy_context();

// Clears the view to the background colour and sets its projection again (ui_view_clear), after
// a change of size or of the perspective.
void gui_view_clear();
// The side panes beside the view (either may be null): the zoom box hides them while the user
// draws over the whole view, and the tool pane takes the keys while the pointer rests in it. The
// main window hands over the panes that register with it.
void gui_view_set_side_panes(wxWindow* command_menu, wxWindow* tool_pane);
// The line of the NC file that cut the point picked last, at which the editor opens; 0 when
// there is none: no point, material that no line made, or a line of another file's
// sub-program.
int gui_view_picked_nc_line();
// The wheel over the main window (its wheel rotation), handed to the view.
void gui_view_wheel(int rotation);
// The right button, on the view or on the main window, switches a piece selection of mouse
// modes 8 and 9 between the piece that goes and the piece that stays; false when none is under
// way.
bool gui_view_toggle_piece_select();

// The program that X in the view starts as a second window, with the "ExecSelf" options; null
// for this program's own file. Tests, whose own file is the test program, name the window's.
extern const char* g_gui_self_program;

// Picks the work point under the mouse pointer when it lies inside the view (edges included):
// 1 with the point in display units in out; else with pan_fallback out moves by the
// displacement of the pointer from the view's centre; 0.
int view_pick_at_cursor(int pan_fallback, double out[3]);
