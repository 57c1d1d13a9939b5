// The view window's life: the canvas and its context, paint and size, the timers, the redraws of
// the run with their video frames, and the read-back of the picture.
#include "gui/view_window.h"

#include "gui/gui_cmd.h"
#include "gui/view_canvas.h"

#include "defs/cmdline_state.h"
#include "defs/colors.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "plat/gl_offscreen.h"
#include "shell/pane_hooks.h"
#include "sim/run_control.h"
#include "sim/video.h"
#include "view/view_input.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "view/work_gl.h"
#include "work/work.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/utils.h>
#include <wx/statusbr.h>

#include <chrono>

ViewCanvas* g_view_wnd = nullptr;

namespace {

enum { TIMER_SPIN = 2, TIMER_WHEEL = 4, TIMER_ANIM = 7 };

// The side panes, and those the view hid.
wxWeakRef<wxWindow> s_panes[2];
bool s_pane_hidden[2] = {false, false};

bool window_read(unsigned format, uint8_t* buf)
{
    return g_view_wnd && g_view_wnd->read_pixels(format, buf);
}

// Mouse modes come from the popup and from the main window's menus; the view keeps the mode.
// Choosing a tool starts a new list of measured points unless Ctrl is held: the panel shows
// neither the points nor the results of the list before.
int choose_mouse_mode(int id, intptr_t)
{
    g_mouse_mode = view_mode_of_command(id);
    g_view_popup_open = 0;
    g_piece_select = 0;
    if (id != 257 && id != 261) {
        if (!wxGetKeyState(WXK_CONTROL))
            view_measure_new_list();
        pane_draw_measured_point();
        pane_draw_measure();
    }
    if (g_view_wnd)
        g_view_wnd->show_rest_cursor();
    return 1;
}

const int reg_modes = [] {
    for (int id : {248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 261})
        gui_cmd_register(id, choose_mouse_mode);
    return 1;
}();

} // namespace

ViewWorkGuard::ViewWorkGuard() : outer_(g_view_work_busy)
{
    g_view_work_busy = g_sim_running.load() && !g_sim_redraw_req.load() && !g_run_paused.load();
}

ViewWorkGuard::~ViewWorkGuard() { g_view_work_busy = outer_; }

uint32_t view_tick_now()
{
    using namespace std::chrono;
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ViewCanvas::ViewCanvas(wxWindow* parent, const wxGLAttributes& attributes, bool double_buffered_)
    : wxGLCanvas(parent, attributes, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS, "Picture"),
      double_buffered(double_buffered_), spin_timer(this, TIMER_SPIN), wheel_timer(this, TIMER_WHEEL),
      anim_timer(this, TIMER_ANIM)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ViewCanvas::on_paint, this);
    Bind(wxEVT_SIZE, &ViewCanvas::on_size, this);
    Bind(wxEVT_TIMER, &ViewCanvas::on_timer, this);
    Bind(wxEVT_SET_FOCUS, &ViewCanvas::on_focus, this);
    Bind(wxEVT_LEFT_DOWN, &ViewCanvas::on_left_down, this);
    Bind(wxEVT_LEFT_DCLICK, &ViewCanvas::on_left_down, this);
    Bind(wxEVT_LEFT_UP, &ViewCanvas::on_left_up, this);
    Bind(wxEVT_MOTION, &ViewCanvas::on_motion, this);
    Bind(wxEVT_RIGHT_DOWN, &ViewCanvas::on_right_down, this);
    Bind(wxEVT_RIGHT_DCLICK, &ViewCanvas::on_right_down, this);
    Bind(wxEVT_RIGHT_UP, &ViewCanvas::on_right_up, this);
    Bind(wxEVT_MOUSEWHEEL, &ViewCanvas::on_wheel, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ViewCanvas::on_capture_lost, this);
    Bind(wxEVT_KEY_DOWN, &ViewCanvas::on_key_down, this);
    Bind(wxEVT_KEY_UP, &ViewCanvas::on_key_up, this);
    Bind(wxEVT_CHAR, &ViewCanvas::on_char, this);
}

ViewCanvas::~ViewCanvas()
{
    if (basis_dialog)
        basis_dialog->Destroy();
    delete context;
    context = nullptr;
    if (g_view_wnd == this) {
        g_view_wnd = nullptr;
        g_view_window_read = nullptr;
        view_work_lists_forget();
    }
}

bool ViewCanvas::make_current()
{
    if (!context || !IsShownOnScreen())
        return false;
    if (!SetCurrent(*context))
        return false;
    if (!names_reserved)
        names_reserved = gl_reserve_list_names();
    return names_reserved;
}

void ViewCanvas::draw_frame()
{
    drawing = true;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view_set_projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ViewWorkGuard guard;
    // Drawn while the worker cuts, the work shows as it stood at the last redraw: the worker
    // gives the view a redraw of its own at its next step.
    if (g_view_work_busy)
        g_sim_view_dirty = 1;
    const MachineDef& m = g_machine_def;
    g_view_spun_axis = view_spun_axis(m.table_type, m.table2_type, g_lathe_flags[0], g_lathe_flags[1]);
    g_view_tool_spin = g_spindle_angle;
    uint32_t* ids = view_work_list_ids(g_cur_work);
    WorkModel* w = g_work_defined && ids ? &g_works[g_cur_work] : nullptr;
    view_render_scene(w, g_cur_work, w ? ids : nullptr);
    drawing = false;
}

void ViewCanvas::redraw_now()
{
    if (drawing) {
        CallAfter([this] { Refresh(false); });
        return;
    }
    if (!make_current()) {
        Refresh(false);
        return;
    }
    draw_frame();
    // The frame is read from the buffer it was just drawn into, before it is shown: what a
    // swapped or covered window holds on the screen is not to be relied on.
    back_fresh = true;
    avi_add_frame();
    back_fresh = false;
    SwapBuffers();
    glFinish();
    g_view_changed = 0;
    update_anim_timer();
}

bool ViewCanvas::read_pixels(unsigned format, uint8_t* buf)
{
    if (drawing || !make_current())
        return false;
    // Without a back buffer the frame is drawn on the screen itself, where a pane or another
    // program's window over the view would be read with it: it is drawn once more off the
    // screen for the reading.
    if (!double_buffered && gl_read_drawn_frame(g_readback_size.width, g_readback_size.height,
                                                [this] { draw_frame(); }, format, buf, g_readback_size.stride))
        return true;
    if (!back_fresh)
        draw_frame();
    glReadBuffer(double_buffered ? GL_BACK : GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, g_readback_size.width, g_readback_size.height, format, GL_UNSIGNED_BYTE, buf);
    return glGetError() == GL_NO_ERROR;
}

void ViewCanvas::on_paint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (drawing) {
        CallAfter([this] { Refresh(false); });
        return;
    }
    if (!make_current())
        return;
    draw_frame();
    SwapBuffers();
    glFinish();
    g_no_window_updates = 0;
    g_view_changed = 0;
    update_anim_timer();
}

void ViewCanvas::on_size(wxSizeEvent& event)
{
    const wxSize s = GetClientSize();
    view_set_readback_size(s.x, s.y);
    g_view_aspect = s.y > 0 ? (double)s.x / s.y : 1.0;
    gui_view_clear();
    event.Skip();
}

// Timer 7 runs while a real-cut run turns a spinning table (and goes on after the run's end
// while the machine still spins its work).
void ViewCanvas::update_anim_timer()
{
    const bool running = anim_timer.IsRunning();
    const MachineDef& m = g_machine_def;
    const int spins = view_spun_axis(m.table_type, m.table2_type, g_lathe_flags[0], g_lathe_flags[1]) != 0;
    const int wanted = view_spin_anim_wanted(running, g_run_mode.load(), spins);
    if (wanted && !running)
        anim_timer.Start(10);
    else if (!wanted && running)
        anim_timer.Stop();
}

void ViewCanvas::on_timer(wxTimerEvent& event)
{
    switch (event.GetId()) {
    case TIMER_SPIN:
        view_spin_tick();
        redraw_now();
        break;
    case TIMER_WHEEL:
        if (view_wheel_timer(view_tick_now())) {
            wheel_timer.Stop();
            redraw_now();
        }
        break;
    case TIMER_ANIM:
        view_spin_anim_tick();
        break;
    default:
        break;
    }
}

void ViewCanvas::on_focus(wxFocusEvent& event)
{
    g_view_focus_seen = 1;
    event.Skip();
}

void ViewCanvas::show_cursor(int id)
{
    SetCursor(view_cursor(id));
}

void ViewCanvas::show_rest_cursor()
{
    if (g_view_motion)
        show_cursor(g_mouse_mode == VIEW_MODE_ROTATE ? 238 : 258);
    else if (g_view_zoom_box)
        show_cursor(250);
    else
        show_cursor(g_mouse_mode >= VIEW_MODE_ROTATE && g_mouse_mode <= 13 ? 0 : view_mode_cursor(g_mouse_mode));
}

int ViewCanvas::pick_at_cursor(int pan_fallback, double out[3])
{
    const wxPoint p = ScreenToClient(wxGetMousePosition());
    const wxSize s = GetClientSize();
    if (p.x < 0 || p.y < 0 || p.x > s.x || p.y > s.y)
        return 0;
    return view_pick_point(p.x, p.y, pan_fallback, out);
}

// The view's interface

wxWindow* gui_view_create(wxWindow* parent)
{
    view_apply_settings();
    // "OPENGL BUFFER" = "NOT SPECIFIED" asks for a single buffer; any other text for two.
    const bool double_buffered = g_settings.opengl_buffer != 1;
    wxGLAttributes attributes;
    for (int depth : {32, 24, 16}) {
        attributes.Reset();
        attributes.PlatformDefaults().RGBA().MinRGBA(8, 8, 8, 0).Depth(depth);
        if (double_buffered)
            attributes.DoubleBuffer();
        attributes.EndList();
        if (wxGLCanvas::IsDisplaySupported(attributes))
            break;
    }
    auto* canvas = new ViewCanvas(parent, attributes, double_buffered);
    // A quiet batch run draws nothing: its view has no context.
    if (!g_batch_quiet)
        canvas->context = new wxGLContext(canvas);
    g_view_wnd = canvas;
    g_view_window_read = window_read;
    canvas->show_rest_cursor();
    return canvas;
}

void gui_view_redraw()
{
    if (g_view_wnd)
        g_view_wnd->redraw_now();
}

void gui_view_stop_motion()
{
    ViewCanvas* v = g_view_wnd;
    if (!v)
        return;
    v->spin_timer.Stop();
    g_view_motion = 0;
    if (v->wheel_timer.IsRunning()) {
        v->wheel_timer.Stop();
        g_view_wheel_active = 0;
        g_view_changed = 1;
    }
    if (v->anim_timer.IsRunning())
        v->anim_timer.Stop();
    g_spin_anim_step = 0;
    v->show_rest_cursor();
}

void gui_view_destroy_context()
{
    ViewCanvas* v = g_view_wnd;
    if (!v || !v->context)
        return;
    gui_view_stop_motion();
    delete v->context;
    v->context = nullptr;
    v->names_reserved = false;
    view_work_lists_forget();
    g_view_window_read = nullptr;
}

void gui_view_clear()
{
    ViewCanvas* v = g_view_wnd;
    if (!v || !v->make_current())
        return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, g_readback_size.width, g_readback_size.height);
    float bg[4];
    view_colour_rgba(g_colors.background, 1.0f, bg);
    glClearColor(bg[0], bg[1], bg[2], bg[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view_set_projection();
    glMatrixMode(GL_MODELVIEW);
}

void gui_view_set_side_panes(wxWindow* command_menu, wxWindow* tool_pane)
{
    s_panes[0] = command_menu;
    s_panes[1] = tool_pane;
    s_pane_hidden[0] = s_pane_hidden[1] = false;
}

void view_focus_under_pointer()
{
    ViewCanvas* v = g_view_wnd;
    if (!v)
        return;
    // The tool pane takes the keys while the pointer rests strictly inside it.
    wxWindow* pane = s_panes[1];
    if (pane && pane->IsShown()) {
        const wxRect r = pane->GetScreenRect();
        const wxPoint m = wxGetMousePosition();
        if (m.x > r.GetLeft() && m.x < r.GetRight() && m.y > r.GetTop() && m.y < r.GetBottom()) {
            if (!pane->HasFocus())
                pane->SetFocus();
            return;
        }
    }
    if (!v->HasFocus())
        v->SetFocus();
}

void view_refresh_windows(int show)
{
    for (int k = 0; k < 2; ++k) {
        wxWindow* pane = s_panes[k];
        if (!pane)
            continue;
        if (!show && pane->IsShown()) {
            pane->Hide();
            s_pane_hidden[k] = true;
        } else if (show && s_pane_hidden[k]) {
            pane->Show();
            pane->Refresh();
            s_pane_hidden[k] = false;
        }
    }
    if (!show && g_view_wnd)
        g_view_wnd->redraw_now();
}

void gui_view_wheel(int rotation)
{
    ViewCanvas* v = g_view_wnd;
    if (!v)
        return;
    // The picture follows when the wheel has come to rest (timer 4).
    if (view_wheel(rotation, view_tick_now()))
        v->wheel_timer.Start(25);
}

int view_pick_at_cursor(int pan_fallback, double out[3])
{
    return g_view_wnd ? g_view_wnd->pick_at_cursor(pan_fallback, out) : 0;
}

const char* view_text(const char* english, const char* japanese_utf8)
{
    return lang_text(english, japanese_utf8);
}

void view_status_text(const char* cp932)
{
    auto* frame = wxDynamicCast(wxGetTopLevelParent(g_view_wnd), wxFrame);
    if (frame && frame->GetStatusBar())
        frame->SetStatusText(wxString::FromUTF8(enc_to_utf8(cp932)), 0);
}

void view_repaint_unless_running()
{
    if (g_run_mode.load() == 0 || g_run_halted)
        gui_view_redraw();
    else
        g_sim_view_dirty = 1;
}
