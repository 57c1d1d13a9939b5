// The 3D view window inside the window code: the OpenGL canvas "Picture" with its context and
// timers, shared by the view's files (view_window.cpp: context, paint, size, timers and read-back;
// view_mouse.cpp: mouse navigation, zoom box, mouse tools; view_keys.cpp: the key table;
// view_tools.cpp: measuring, the NC line of a point, the piece search; view_copy.cpp: clipboard
// and image files; view_cursors.cpp: the cursors). The view's state that does not need the
// toolkit lives in view/view_input.h and view/view_nav.h.
//
// GUI thread only.
#pragma once

#include <wx/glcanvas.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdint>


class ViewCanvas : public wxGLCanvas {
public:
    ViewCanvas(wxWindow* parent, const wxGLAttributes& attributes, bool double_buffered);
    ~ViewCanvas() override;

    // Makes the context current on the canvas (reserving the list names the first time); false
    // when there is no context or the canvas is not on the screen.
    bool make_current();
    // Draws the current frame into the buffer that the next swap shows.
    void draw_frame();
    // Draws the frame, adds the video frame of a recording from it, and shows it.
    void redraw_now();
    // The view's read-back: the picture the user sees, bottom row first.
    bool read_pixels(unsigned format, uint8_t* buf);
    // Shows the cursor of a resource number (0: the arrow).
    void show_cursor(int id);
    // The cursor of the mouse mode at rest (the spin cursor while the view spins).
    void show_rest_cursor();
    // The pick under the mouse pointer, as view_pick_point does (1 when a work point was hit).
    int pick_at_cursor(int pan_fallback, double out[3]);

    wxGLContext* context = nullptr;
    bool double_buffered;
    bool names_reserved = false;
    bool back_fresh = false;       // the back buffer holds the frame just drawn, not yet shown
    // A frame is being drawn. The path run inside a frame may draw the panel on this thread, and
    // the toolkit's update of the panel can paint this canvas too: a frame drawn inside a frame
    // leaves the outer one's matrices and lists to chance, so the inner paint waits for its end.
    bool drawing = false;
    wxTimer spin_timer;            // 2: continuous spin after a quick drag, 10 ms
    wxTimer wheel_timer;           // 4: end of a wheel zoom, 25 ms
    wxTimer anim_timer;            // 7: the rotary-table spin animation, 10 ms
    wxWeakRef<wxWindow> basis_dialog;  // dialog 225 while the right button holds it open

private:
    void on_paint(wxPaintEvent& event);
    void on_size(wxSizeEvent& event);
    void on_timer(wxTimerEvent& event);
    void on_focus(wxFocusEvent& event);
    void on_left_down(wxMouseEvent& event);
    void on_left_up(wxMouseEvent& event);
    void on_motion(wxMouseEvent& event);
    void on_right_down(wxMouseEvent& event);
    void on_right_up(wxMouseEvent& event);
    void on_wheel(wxMouseEvent& event);
    void on_capture_lost(wxMouseCaptureLostEvent& event);
    void on_key_down(wxKeyEvent& event);
    void on_key_up(wxKeyEvent& event);
    void on_char(wxKeyEvent& event);

    void update_anim_timer();
    void zoom_box_mouse(wxMouseEvent& event);
    void tool_click(int x, int y, bool shift);
    void tool_release();
    void right_down_without_drag(int x, int y);
};

// The view window; null before gui_view_create and after the window is destroyed.
extern ViewCanvas* g_view_wnd;

// While one event is handled the work counts as busy when the worker may be cutting it (it
// neither waits for a redraw nor holds a block): no pick reads its lines then.
class ViewWorkGuard {
public:
    ViewWorkGuard();
    ~ViewWorkGuard();

private:
    int outer_;
};

// Milliseconds of a steady clock, the tick count the timers compare.
uint32_t view_tick_now();

// Cursors (view_cursors.cpp): the cursor of a resource number, loaded once; the arrow for 0 and
// for numbers without a picture.
const wxCursor& view_cursor(int id);
// The cursor of a mouse mode: the tool's own, 247 for the rotating drag, 243 zoom, 245 pan.
int view_mode_cursor(int mode);

// Keys (view_keys.cpp): the key table of the view; key is a wx key code or the character.
void view_key_down(int key, bool ctrl, bool shift);
void view_key_up(int key);

// Mouse tools (view_tools.cpp). The measuring click's message for the panel ("計測OK" or
// "そこは計測不能です", cp932; "" before the first click).
const char* view_measure_message();
void view_tool_measure(int x, int y, bool shift);
void view_tool_nc_line(int x, int y);
void view_piece_search(bool keep);

// Clipboard and images (view_copy.cpp).
bool view_copy_to_clipboard();
// Writes the picture to "tmp.png", else the first of "tmp1.png" .. "tmp9.png" that can be
// written; returns the name written ("" when none could be).
const char* view_save_png();

// The side panes that can cover the view (the command menu and the tool display): hide (0) the
// shown ones, or show (1) again those hidden here.
void view_refresh_windows(int show);

// A text of the view in the current language (Japanese given as UTF-8, returned as cp932).
const char* view_text(const char* english, const char* japanese_utf8);
// The status text of the main window's status bar (part 0).
void view_status_text(const char* cp932);
// The keys go to the tool pane while the pointer lies inside it, else to the view.
void view_focus_under_pointer();
// Repaints the view at once when no run is active or a run is halted; during a run the worker
// is asked for a redraw at its next step, which shows the change with the stock as it stands.
void view_repaint_unless_running();
