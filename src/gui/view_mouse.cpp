// The mouse in the view: navigation drags (rotate, zoom with Ctrl, pan with the right button),
// continuous spin after a quick release, the wheel, the zoom box, the clicks of the mouse tools,
// the mouse-tool popup and the control-basis-point dialog near the view's origin.
#include "gui/view_canvas.h"

#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "gui/view_window.h"

#include "view/pick.h"
#include "view/view_input.h"
#include "view/view_nav.h"

#include <wx/menu.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <set>

namespace {

// A right click this close to the view's origin (x + y, pixels) shows the control basis point.
constexpr int BASIS_CORNER = 20;

bool navigation_mode(int mode)
{
    return mode >= VIEW_MODE_ROTATE && mode <= 13;
}

// Dialog 225 is modeless and opened by the dialogs' table; the view takes the window it made so
// that it can place it at the pointer and close it when the button comes up.
wxWindow* open_basis_dialog(wxWindow* owner)
{
    std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    if (gui_dialog_open(225, owner) < 0)
        return nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (!before.count(w) && !w->IsBeingDeleted()) {
            w->Move(wxGetMousePosition());
            w->Show();
            return w;
        }
    return nullptr;
}

void close_basis_dialog(ViewCanvas* v)
{
    if (v->basis_dialog)
        v->basis_dialog->Destroy();
    v->basis_dialog = nullptr;
}

} // namespace

void ViewCanvas::on_left_down(wxMouseEvent& event)
{
    if (g_view_zoom_box) {
        zoom_box_mouse(event);
        return;
    }
    if (basis_dialog) {
        close_basis_dialog(this);
        return;
    }
    if (g_view_popup_open) {
        g_view_popup_open = 0;
        return;
    }
    SetFocus();
    if (!HasCapture())
        CaptureMouse();
    const int x = event.GetX(), y = event.GetY();
    // A click stops the continuous spin.
    spin_timer.Stop();
    g_view_motion = 0;
    if (!navigation_mode(g_mouse_mode)) {
        tool_click(x, y, event.ShiftDown());
        return;
    }
    if (g_view_rbutton_held && event.RightIsDown()) {
        if (g_mouse_move_switch == 1)
            g_mouse_mode = 13;
    } else if (g_view_ctrl_held && event.ControlDown()) {
        g_mouse_mode = 12;
    } else if (g_mouse_move_switch == 1) {
        g_mouse_mode = VIEW_MODE_ROTATE;
    }
    g_view_drag_anchor[0] = x;
    g_view_drag_anchor[1] = y;
    g_view_dragging = 1;
    show_cursor(view_mode_cursor(g_mouse_mode));
}

void ViewCanvas::on_motion(wxMouseEvent& event)
{
    const int x = event.GetX(), y = event.GetY();
    if (g_view_zoom_box) {
        zoom_box_mouse(event);
        return;
    }
    if (!g_view_dragging) {
        if (!g_view_wheel_active)
            view_focus_under_pointer();
        return;
    }
    const bool ctrl = event.ControlDown();
    if (!event.LeftIsDown()) {
        g_mouse_mode = VIEW_MODE_ROTATE;
    } else if (event.RightIsDown() && g_view_rbutton_held) {
        if (g_mouse_move_switch == 1)
            g_mouse_mode = 13;
    } else if (ctrl) {
        if (g_mouse_mode == VIEW_MODE_ROTATE || g_mouse_move_switch == 1)
            g_mouse_mode = 12;
    } else if (g_mouse_mode == 12 || g_mouse_move_switch == 1) {
        g_mouse_mode = VIEW_MODE_ROTATE;
    }
    view_mouse_drag(g_mouse_mode, x, y, view_tick_now());
    redraw_now();
    show_cursor(view_mode_cursor(g_mouse_mode));
}

void ViewCanvas::on_left_up(wxMouseEvent& event)
{
    if (g_view_zoom_box) {
        zoom_box_mouse(event);
        return;
    }
    if (HasCapture())
        ReleaseMouse();
    if (!g_view_dragging) {
        tool_release();
        return;
    }
    const uint32_t tick = view_tick_now();
    g_view_dragging = 0;
    g_mouse_mode = VIEW_MODE_ROTATE;
    if (view_spin_starts(tick)) {
        g_view_motion = 1;
        spin_timer.Start(10);
    }
    show_rest_cursor();
}

void ViewCanvas::on_capture_lost(wxMouseCaptureLostEvent&)
{
    g_view_dragging = 0;
    if (navigation_mode(g_mouse_mode))
        g_mouse_mode = VIEW_MODE_ROTATE;
    show_rest_cursor();
}

bool gui_view_toggle_piece_select()
{
    if (g_piece_select <= 0)
        return false;
    g_piece_select = g_piece_select == 1 ? 2 : 1;
    if (g_view_wnd)
        g_view_wnd->show_rest_cursor();
    return true;
}

void ViewCanvas::on_right_down(wxMouseEvent& event)
{
    if (g_view_zoom_box || gui_view_toggle_piece_select())
        return;
    g_view_rbutton_held = 1;
    if (g_view_dragging) {
        if (g_mouse_mode >= VIEW_MODE_ROTATE && g_mouse_move_switch == 1) {
            g_mouse_mode = 13;
            show_cursor(view_mode_cursor(g_mouse_mode));
        }
        return;
    }
    right_down_without_drag(event.GetX(), event.GetY());
}

void ViewCanvas::right_down_without_drag(int x, int y)
{
    close_basis_dialog(this);
    if (x + y <= BASIS_CORNER) {
        basis_dialog = open_basis_dialog(wxGetTopLevelParent(this));
        return;
    }
    g_view_tool_flag = 0;
    wxMenu* popup = gui_frame_popup_menu();
    if (!popup)
        return;
    g_view_popup_open = 1;
    PopupMenu(popup, x, y);
}

void ViewCanvas::on_right_up(wxMouseEvent&)
{
    if (g_view_zoom_box)
        return;
    g_view_rbutton_held = 0;
    close_basis_dialog(this);
    if (!g_view_dragging) {
        if (g_mouse_mode > 10 && g_mouse_mode != VIEW_MODE_PANEL && g_mouse_move_switch == 1)
            g_mouse_mode = VIEW_MODE_ROTATE;
    } else if (g_view_ctrl_held) {
        g_mouse_mode = 12;
    } else if (g_mouse_move_switch == 1) {
        g_mouse_mode = VIEW_MODE_ROTATE;
    }
    if (g_view_dragging)
        show_cursor(view_mode_cursor(g_mouse_mode));
}

void ViewCanvas::on_wheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
        return;
    gui_view_wheel(event.GetWheelRotation());
}

// The zoom box: the press sets the first corner, moves draw the box, the release zooms when the
// box is larger than 4 x 4 pixels.
void ViewCanvas::zoom_box_mouse(wxMouseEvent& event)
{
    const wxSize s = GetClientSize();
    const int x = event.GetX(), y = event.GetY();
    if (event.GetEventType() == wxEVT_LEFT_DOWN || event.GetEventType() == wxEVT_LEFT_DCLICK) {
        view_zoom_box_press(x, y);
        if (!HasCapture())
            CaptureMouse();
    } else if (event.GetEventType() == wxEVT_MOTION) {
        if (!g_view_zoom_box_corner)
            return;
        show_cursor(view_zoom_box_track(x, y, s.x, s.y));
        redraw_now();
    } else if (event.GetEventType() == wxEVT_LEFT_UP && g_view_zoom_box_corner) {
        ViewWorkGuard guard;
        if (!view_zoom_box_release(x, y, s.x, s.y))
            return;
        if (HasCapture())
            ReleaseMouse();
        view_refresh_windows(1);
        show_rest_cursor();
        SetFocus();
        redraw_now();
    }
}

// Mouse tools

void ViewCanvas::tool_click(int x, int y, bool shift)
{
    ViewWorkGuard guard;
    switch (g_mouse_mode) {
    case VIEW_MODE_MEASURE:
        view_tool_measure(x, y, shift);
        break;
    case VIEW_MODE_NC_LINE:
        view_tool_nc_line(x, y);
        break;
    case VIEW_MODE_PIECE_1:
        g_piece_select = 1;
        show_rest_cursor();
        break;
    case VIEW_MODE_PIECE_2:
        g_piece_select = 2;
        show_rest_cursor();
        if (view_pick_driver(x, y, 0))
            redraw_now();
        break;
    case VIEW_MODE_MARK:
        g_view_tool_flag = 1;
        break;
    case VIEW_MODE_PANEL:
        g_view_keys_held = 1;
        show_cursor(257);
        break;
    default:
        break;
    }
}

// The release of a tool click: piece selection ends, the last measured point loses its mark,
// a marking click sounds.
void ViewCanvas::tool_release()
{
    g_piece_select = 0;
    if (g_measure_count > 0)
        g_measure_marks[g_measure_count - 1] = 0;
    if (g_view_tool_flag)
        gui_frame_play_sound("pi.wav");
    g_view_tool_flag = 0;
    g_view_keys_held = 0;
    show_rest_cursor();
}
