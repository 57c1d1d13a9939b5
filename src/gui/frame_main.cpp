// The main window: its creation, layout, painting, activation, keys, wheel, timers, close and
// destruction. Menu commands go to frame_command; the run's timers to frame_run.cpp.
#include "gui/frame.h"
#include "gui/gui_app.h"
#include "gui/gui_cmd.h"
#include "gui/plugin_menu.h"
#include "gui/gui_frame.h"
#include "gui/gui_panel.h"

#include "defs/cmdline_state.h"
#include "defs/ini_write.h"
#include "defs/lang.h"
#include "defs/panel_cells.h"
#include "defs/reload.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/shell_state.h"
#include "defs/refusal.h"
#include "defs/tool_profile.h"
#include "defs/view_hooks.h"
#include "ext/editor.h"
#include "ext/plugin.h"
#include "ext/plugin_state.h"
#include "ext/script_state.h"
#include "gui/frame_post.h"
#include "gui/pane_tool.h"
#include "gui/view_window.h"
#include "kin/kin_chain.h"
#include "kin/kin_display.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "shell/cmd.h"
#include "shell/cmd_state.h"
#include "shell/job.h"
#include "shell/run_window.h"
#include "sim/prog.h"
#include "sim/run_control.h"
#include "view/view_input.h"
#include "view/view_nav.h"
#include "work/loop_hooks.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toplevel.h>

#include <atomic>
#include <chrono>

MainFrame* g_main_frame = nullptr;

namespace {

enum { TIMER_CLOSE = 9001 };

wxWindow* s_panes[2] = {};
// Where each pane was docked last: a pane still there is docked again when the window manager's
// frame changes its size.
wxPoint s_docked_at[2];
int s_menu_width = 0;  // the command menu's, once it was shown
bool s_panes_opened = false;
bool s_resize_pending = false;
std::chrono::steady_clock::time_point s_last_size;
wxSize s_previous_view_size;
// Read by the script threads' message boxes.
std::atomic<bool> s_closing{false};
bool s_automation_started = false;
wxRect s_normal_rect;
wxTimer* s_close_timer = nullptr;
// The window's size as created, set again once the window manager has told its decoration.
wxSize s_created_size;
bool s_size_settled = false;

// The panel's column and the NC-line strip leave the rest of the client area to the view.
wxRect view_rect(const wxSize& client)
{
    const int left = g_panel_cells[2].right > 0 ? g_panel_cells[2].right : 140;
    const int top = g_panel_cells[0].bottom > 0 ? g_panel_cells[0].bottom : 15;
    return wxRect(left, top, std::max(1, client.GetWidth() - left),
                  std::max(1, client.GetHeight() - top));
}

// A pane comes up without taking the keyboard from the main window (a window manager would
// give a new window the focus): the menus' and the view's keys keep working.
void show_pane(wxWindow* pane)
{
    if (auto* window = wxDynamicCast(pane, wxTopLevelWindow))
        window->ShowWithoutActivating();
    else
        pane->Show();
}

// The docked panes at the lower right of the client area, above the status bar, the tool pane
// to the left of the command menu's place, shown or not; their sizes include the window
// manager's frame, their title bars among it. Both are placed whichever of them changed: the
// tool pane docks by the command menu's width, which is known only once the menu was shown, so
// a tool pane opened first moves over when the menu comes, enlarged or not.
void place_panes(bool repaint)
{
    if (g_no_menu)
        return;
    // Before the window is on the screen the first paint places the panes.
    const wxRect area = gui_frame_dock_area();
    if (area.IsEmpty())
        return;
    wxWindow* menu_pane = g_cmd_menu_shown ? s_panes[GUI_PANE_CMD_MENU] : nullptr;
    wxWindow* tool_pane = g_tool_pane_shown ? s_panes[GUI_PANE_TOOL] : nullptr;
    // The menu's width counts once the window manager has framed it: shown again, it tells its
    // size without the frame until then.
    if (menu_pane && (menu_pane->IsShownOnScreen() || s_menu_width == 0))
        s_menu_width = menu_pane->GetSize().GetWidth();
    const struct {
        wxWindow* pane;
        int which;
        int right;
    } places[] = {{menu_pane, GUI_PANE_CMD_MENU, area.GetRight() + 1},
                  {tool_pane, GUI_PANE_TOOL, area.GetRight() + 1 - s_menu_width}};
    for (const auto& p : places) {
        if (!p.pane)
            continue;
        if (p.which == GUI_PANE_TOOL && g_tool_pane_enlarged) {
            pane_tool_fit_enlarged(p.right);
            continue;
        }
        const wxSize sz = p.pane->GetSize();
        p.pane->Move(p.right - sz.GetWidth(), area.GetBottom() + 1 - sz.GetHeight());
        s_docked_at[p.which] = p.pane->GetPosition();
        show_pane(p.pane);
        if (repaint)
            p.pane->Refresh();
    }
}

// The panes the settings show from the start, once the window is on the screen: made earlier,
// they would come up behind it.
void open_start_panes()
{
    if (g_batch_quiet || g_no_menu)
        return;
    if (g_cmd_menu_shown)
        gui_cmd_run(ID_COMMAND_MENU, 0);
    if (g_tool_pane_shown)
        gui_cmd_run(ID_TOOL_PANE, 0);
}

// A window shown before its decoration is known comes up larger by the decoration: it gets the
// size it was created with back, once.
void settle_size(const wxSize& size)
{
    if (s_size_settled || !g_main_frame->IsShownOnScreen() || size == s_created_size)
        return;
    s_size_settled = true;
    // Not from inside the toolkit's layout that sent the size.
    g_main_frame->CallAfter([] {
        if (g_main_frame && !g_main_frame->IsMaximized() && !g_main_frame->IsIconized())
            g_main_frame->SetSize(s_created_size);
    });
}

void on_size()
{
    if (!g_main_frame || !g_main_frame->client || !g_main_frame->created)
        return;
    if (g_batch_quiet) {
        frame_automation_resume();
        return;
    }
    frame_layout();
    if (g_main_frame->IsIconized()) {
        g_no_window_updates = 1;
        return;
    }
    const wxSize view = view_rect(g_main_frame->client->GetClientSize()).GetSize();
    if (view != s_previous_view_size) {
        s_last_size = std::chrono::steady_clock::now();
        if (!s_resize_pending) {
            s_resize_pending = true;
            g_main_frame->resize_timer.Start(50);
        }
    }
    s_previous_view_size = view;
    frame_status_layout();
    if (g_no_window_updates.load()) {
        g_no_window_updates = 0;
        g_view_changed = 1;
    }
    if (g_run_mode.load() > 0) {
        if (g_subprog_depth == 0)
            prog_update_if_active(1);
        else
            prog_update_inner(1);
    }
    if (!g_main_frame->IsMaximized())
        s_normal_rect = g_main_frame->GetRect();
}

void on_resize_timer()
{
    using namespace std::chrono;
    if (steady_clock::now() - s_last_size <= milliseconds(350))
        return;
    wxBusyCursor wait;
    g_main_frame->resize_timer.Stop();
    s_resize_pending = false;
    g_view_changed = 1;
    g_main_frame->client->Refresh();
    g_main_frame->client->Update();
    gui_view_redraw();
}

void on_client_paint()
{
    frame_panel_paint(g_main_frame->client);
    if (g_main_frame->IsIconized()) {
        g_no_window_updates = 1;
        return;
    }
    if (!g_batch_quiet)
        g_no_window_updates = 0;
    // An exposed view is painted again; a panel update beside it leaves it alone.
    if (g_main_frame->view &&
        g_main_frame->client->GetUpdateRegion().Contains(g_main_frame->view->GetRect()) != wxOutRegion)
        g_main_frame->view->Refresh(false);
    if (!s_resize_pending) {
        ui_update_caption();
        ui_update_status_bar();
    }
    if (g_run_mode.load() == 0 && !frame_run_busy())
        prog_end();
    else
        prog_restore_status_text();
    frame_reload_changed_files(false);
    if (!s_panes_opened && g_main_frame->created) {
        s_panes_opened = true;
        open_start_panes();
    }
    if (!s_automation_started && g_main_frame->created) {
        s_automation_started = true;
        frame_automation_resume();
    }
}

// A command as its menu item gives it, carried out once the key that asked for it is handled.
void post_menu_command(int id)
{
    wxCommandEvent event(wxEVT_MENU, menu_wx_id(id));
    event.SetEventObject(g_main_frame);
    wxPostEvent(g_main_frame, event);
}

void reload_after_run()
{
    frame_reload_changed_files(false);
}

int wx_key_of(int abort_key)
{
    return abort_key == 3 ? WXK_CANCEL : abort_key == 19 ? WXK_PAUSE : WXK_ESCAPE;
}

void destroy_steps()
{
    if (!g_batch_quiet && !gui_app_job_refused()) {
        WindowPlacement p = {};
        p.minimised = g_main_frame->IsIconized() ? 1 : 0;
        p.show = g_main_frame->IsMaximized() ? 3 : 1;
        const wxRect r = s_normal_rect.IsEmpty() ? g_main_frame->GetRect() : s_normal_rect;
        p.left = r.GetLeft();
        p.top = r.GetTop();
        p.right = r.GetRight() + 1;
        p.bottom = r.GetBottom() + 1;
        p.screens = int32_t(wxDisplay::GetCount());
        ini_write_settings(&p);
        tool_profile_free();
    }
    if (g_settings.close_end && g_editor_follow)
        editor_exit(g_editor_kind);
    gui_view_destroy_context();
    plugin_free_all();
}

// The window goes once nothing of the program runs any more: a run, a command pumping the
// window's events, a script. Each was asked to stop; the close timer comes back until they have
// ended. A thread that still ran would use what the shut-down frees.
void close_when_idle()
{
    if (!g_main_frame || frame_busy_pumping())
        return;
    if (g_run_mode.load() > 0 || frame_run_busy()) {
        // A run that a script's line started after the close asked for the stop.
        frame_run_stop_request();
        return;
    }
    if (frame_automation_running() || frame_drop_script_running())
        return;
    // Answered: the next window of this process starts without it.
    g_run_stop_req = 0;
    s_close_timer->Stop();
    g_main_frame->run_timer.Stop();
    g_main_frame->blink_timer.Stop();
    g_main_frame->resize_timer.Stop();
    frame_automation_join();
    frame_drop_script_join();
    destroy_steps();
    frame_panel_reset();
    MainFrame* frame = g_main_frame;
    g_main_frame = nullptr;
    frame->Destroy();
}

}  // namespace

MainFrame::MainFrame(const wxPoint& pos, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, wxEmptyString, pos, size),
      blink_timer(this, FRAME_TIMER_BLINK),
      resize_timer(this, FRAME_TIMER_RESIZE),
      run_timer(this, FRAME_TIMER_RUN)
{
}

MainFrame::~MainFrame()
{
    delete popup;
    if (g_main_frame == this)
        g_main_frame = nullptr;
}

// The program's icon: a cut block with a tool above it.
static wxIcon program_icon()
{
    wxBitmap bmp(32, 32);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(wxBrush(wxColour(40, 60, 110)));
        dc.Clear();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(200, 200, 210)));
        dc.DrawRectangle(4, 18, 24, 10);
        dc.SetBrush(wxBrush(wxColour(40, 60, 110)));
        dc.DrawRectangle(12, 18, 8, 4);
        dc.SetBrush(wxBrush(wxColour(240, 170, 40)));
        dc.DrawRectangle(14, 4, 4, 16);
    }
    wxIcon icon;
    icon.CopyFromBitmap(bmp);
    return icon;
}

bool frame_placement_fits(int sw, int sh, int left, int top, int width, int height)
{
    return sw >= left && sw >= width && sh >= top && sh >= height && width >= 1 &&
           height >= 1 && left + width > 0 && top + height >= 1;
}

MainFrame* frame_create(int show_command)
{
    const bool use_stored = g_settings.save_display == 1 || g_cmd_window_given;
    const int left = g_cmd_window_given ? g_cmd_window_rect[0] : g_settings.window_x;
    const int top = g_cmd_window_given ? g_cmd_window_rect[1] : g_settings.window_y;
    const int width = g_cmd_window_given ? g_cmd_window_rect[2] : g_settings.window_wide;
    const int height = g_cmd_window_given ? g_cmd_window_rect[3] : g_settings.window_height;
    bool invalid = false;
    if (use_stored && wxDisplay::GetCount() == 1) {
        const wxRect screen = wxDisplay(0u).GetGeometry();
        invalid = !frame_placement_fits(screen.GetWidth(), screen.GetHeight(), left, top, width,
                                        height);
    }
    const bool stored = use_stored && !invalid;
    auto* frame = new MainFrame(stored ? wxPoint(left, top) : wxDefaultPosition,
                                stored ? wxSize(width, height) : wxSize(1024, 768));
    g_main_frame = frame;
    frame->SetIcon(program_icon());
    s_automation_started = false;
    s_panes_opened = false;
    s_menu_width = 0;
    s_closing = false;
    s_resize_pending = false;
    s_previous_view_size = wxSize();

    // Menus, the plug-ins' own items, the check marks.
    if (!g_no_menu) {
        wxMenuBar* menu = menu_build();
        menu_translate(menu);
        frame->SetMenuBar(menu);
    }
    plugin_init_all(g_english_ui);
    if (frame->GetMenuBar()) {
        gui_plugin_menu_insert(frame->GetMenuBar());
        menu_update_checks(frame->GetMenuBar());
    }
    wxAcceleratorEntry keys[] = {wxAcceleratorEntry(wxACCEL_ALT, '?', 104),
                                 wxAcceleratorEntry(wxACCEL_ALT, '/', 104)};
    frame->SetAcceleratorTable(wxAcceleratorTable(2, keys));

    // The client area: the panel's cells, drawn with the panel font, and the view.
    frame->client = new wxWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE);
    frame->client->SetBackgroundStyle(wxBG_STYLE_PAINT);
    const int font_height = g_panel_font_height > 0 ? g_panel_font_height : 13;
    frame->client->SetFont(wxFont(wxFontInfo(wxSize(0, font_height))));
    if (!g_batch_quiet) {
        g_work_busy_pump = ui_busy_pump;
        frame->popup = menu_build_popup();
        frame_status_create();
    } else {
        // An unattended run shows its progress in the caption of its minimised window.
        g_prog_caption_sink = [](const char* text) {
            const wxString caption = wxString::FromUTF8(enc_to_utf8(text));
            gui_post([caption] {
                if (g_main_frame)
                    g_main_frame->SetTitle(caption);
            });
        };
    }
    g_reload_state = 1;

    // The start position: the control point, in program coordinates.
    if (g_settings.control_point_machine || g_cmd_start_machine)
        kin_sub_work_offset(g_prog_pos, g_prog_pos);
    if (g_tcp_mode > 0)
        for (int i = 0; i < 3; i++)
            g_tool_tip[i] = g_prog_pos[i];
    for (int i = 0; i < 5; i++)
        g_run_start_pos[i] = g_prog_pos[i];
    kin_to_machine();
    frame_run_keep_start_positions();
    kin_axis_code_origin();
    view_set_rotation_centre();

    frame->view = gui_view_create(frame->client);
    frame_drop_attach(frame->client);
    if (frame->view)
        frame_drop_attach(frame->view);
    frame_run_attach();
    s_close_timer = new wxTimer(frame, TIMER_CLOSE);

    frame->Bind(wxEVT_MENU, [](wxCommandEvent& e) {
        if (!g_main_frame)
            return;
        // A simulation plug-in's item runs the program's command of its number.
        const int slot = menu_plugin_slot(e.GetId());
        frame_command(slot >= 0 ? PLUGIN_SIM_MENU_ID + slot : menu_command_id(e.GetId()), 0);
    });
    frame->Bind(wxEVT_MENU_OPEN, [](wxMenuEvent&) { gui_view_stop_motion(); });
    frame->Bind(wxEVT_SIZE, [](wxSizeEvent& e) {
        e.Skip();
        if (g_main_frame)
            settle_size(e.GetSize());
        on_size();
        frame_reload_changed_files(true);
    });
    frame->Bind(wxEVT_MOVE, [](wxMoveEvent& e) {
        e.Skip();
        if (!g_main_frame || g_main_frame->IsIconized())
            return;
        if (!g_main_frame->IsMaximized())
            s_normal_rect = g_main_frame->GetRect();
        if (g_settings.panes_follow_move)
            place_panes(false);
        frame_reload_changed_files(true);
    });
    frame->Bind(wxEVT_ICONIZE, [](wxIconizeEvent& e) {
        e.Skip();
        if (e.IsIconized())
            g_no_window_updates = 1;
    });
    frame->Bind(wxEVT_ACTIVATE, [](wxActivateEvent& e) {
        e.Skip();
        if (e.GetActive())
            frame_reload_changed_files(true);
    });
    frame->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& e) {
        if (e.CanVeto())
            e.Veto();
        frame_request_close();
    });
    frame->Bind(wxEVT_TIMER, [](wxTimerEvent& e) {
        if (!g_main_frame)
            return;
        switch (e.GetId()) {
        case FRAME_TIMER_RUN:
            frame_run_timer_tick();
            break;
        case FRAME_TIMER_BLINK:
            frame_blink_timer_tick();
            break;
        case FRAME_TIMER_RESIZE:
            on_resize_timer();
            break;
        case TIMER_CLOSE:
            close_when_idle();
            break;
        }
    });
    wxWindow* client = frame->client;
    client->Bind(wxEVT_PAINT, [](wxPaintEvent& e) {
        if (g_main_frame)
            on_client_paint();
        else
            wxPaintDC(wxStaticCast(e.GetEventObject(), wxWindow));
    });
    client->Bind(wxEVT_SIZE, [](wxSizeEvent& e) {
        e.Skip();
        frame_layout();
        // The panes dock to the client area as laid out, which follows the window's size.
        if (g_settings.panes_follow_resize)
            place_panes(true);
    });
    client->Bind(wxEVT_LEFT_DOWN, [](wxMouseEvent& e) {
        e.Skip();
        frame_panel_mouse(e);
    });
    client->Bind(wxEVT_LEFT_UP, [](wxMouseEvent& e) {
        e.Skip();
        frame_panel_mouse(e);
    });
    client->Bind(wxEVT_MOTION, [](wxMouseEvent& e) {
        e.Skip();
        frame_panel_mouse(e);
    });
    client->Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent& e) {
        e.Skip();
        gui_view_toggle_piece_select();
    });
    client->Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent& e) {
        if (g_main_frame && g_main_frame->view)
            g_main_frame->view->GetEventHandler()->ProcessEvent(e);
    });
    client->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& e) {
        if (gui_frame_key_opens_menu(e))
            e.Skip();
        else if (g_main_frame)
            frame_key_down(e.GetKeyCode(), e.ShiftDown(), e.ControlDown());
    });
    client->Bind(wxEVT_KEY_UP, [](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_CONTROL && g_main_frame && g_main_frame->view)
            g_main_frame->view->GetEventHandler()->ProcessEvent(e);
    });

    frame->created = true;
    // Shown without a client size, the toolkit would wait for the window manager to tell the
    // decoration's size and meanwhile lay the window out a few pixels small (its warnings on
    // stderr at every start); with one it shows the window at once.
    s_created_size = frame->GetSize();
    s_size_settled = false;
    frame->SetClientSize(frame->GetClientSize());
    if (g_batch_quiet) {
        frame->Show();
        frame->Iconize(true);
    } else {
        const int show = stored ? g_settings.window_show : show_command;
        frame->Show();
        if (show == 3)
            frame->Maximize(true);
        else if (show == 2 || show == 6 || show == 7)
            frame->Iconize(true);
    }
    frame_layout();
    frame->client->SetFocus();
    frame_follow_state();
    return frame;
}

void frame_layout()
{
    if (!g_main_frame || !g_main_frame->client)
        return;
    const wxSize client = g_main_frame->client->GetClientSize();
    g_panel_cells[1].right = client.GetWidth();
    g_panel_cells[2].bottom = client.GetHeight();
    g_panel_cells[3].bottom = client.GetHeight() - 1;
    if (!g_batch_quiet)
        frame_panel_resize(client.GetWidth(), client.GetHeight());
    if (g_main_frame->view) {
        g_main_frame->view->SetSize(view_rect(client));
        g_main_frame->view->Show();
    }
}

int frame_abort_wx_key()
{
    return wx_key_of(g_settings.abort_key);
}

void frame_key_down(int key, bool shift, bool ctrl)
{
    // The zoom box and a drag of the view own the keys while they last (the abort key excepted
    // for a drag).
    if (!g_main_frame || g_view_zoom_box)
        return;
    if (ctrl)
        frame_send_key_to_view(WXK_CONTROL);
    if (key == wx_key_of(g_settings.abort_key) && g_run_mode.load() > 0 &&
        !g_no_window_updates.load()) {
        frame_run_stop_request();
        return;
    }
    if (g_view_dragging)
        return;
    g_main_frame->client->SetFocus();
    const bool nc = g_nc_selected > 0;
    const int mode = g_run_mode.load();
    switch (key) {
    case WXK_F5:
        if (nc)
            frame_command(ID_RUN_RESULT, 0);
        return;
    case WXK_F6:
        if (nc)
            frame_command(ID_PATH, 0);
        return;
    case WXK_F7:
        if (nc)
            frame_command(ID_PATH_NOROT, 0);
        return;
    case WXK_F8:
    case WXK_F9:
        // The keys of the simulation plug-ins' items, while their slots are filled.
        if (nc && g_plugin_sim[key - WXK_F8].handle)
            post_menu_command(PLUGIN_SIM_MENU_ID + (key - WXK_F8));
        return;
    case WXK_RIGHT:
        if (mode == 1)
            g_real_step_every++;
        else if (mode == 2)
            g_skip_line_every++;
        ui_update_caption();
        return;
    case WXK_LEFT:
        if (mode == 1 && g_real_step_every.load() > 1)
            g_real_step_every--;
        else if (mode == 2 && g_skip_line_every.load() > 1)
            g_skip_line_every--;
        ui_update_caption();
        return;
    case WXK_TAB:
        if (!nc)
            return;
        if (!shift && (mode == 1 || mode == 2))
            g_run_mode = mode + 1;
        else if (shift && (mode == 2 || mode == 3))
            g_run_mode = mode - 1;
        ui_update_caption();
        return;
    case 'G':
        if (g_run_halted)
            ui_run_resume();
        return;
    default:
        break;
    }
    if (key >= '0' && key < WXK_START)
        frame_send_key_to_view(key);
}

bool gui_frame_key_opens_menu(const wxKeyEvent& e)
{
    return e.GetKeyCode() == WXK_F10 || (e.AltDown() && !e.ControlDown());
}

void frame_send_key_to_view(int key)
{
    if (!g_main_frame || !g_main_frame->view)
        return;
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetEventObject(g_main_frame->view);
    g_main_frame->view->GetEventHandler()->ProcessEvent(event);
}

void frame_reload_changed_files(bool on_activation)
{
    if (g_reload_state != 1 || !g_main_frame || !g_main_frame->created)
        return;
    if (on_activation && g_auto_path_given)
        return;
    // A reload frees the tool table, the tool models and the machine the worker cuts with: the
    // check waits for the run's end.
    if (g_run_mode.load() > 0 || frame_run_busy()) {
        frame_after_run(reload_after_run);
        return;
    }
    cfg_reload_changed_files();
    refusal_say();
}

void frame_request_close()
{
    if (!g_main_frame || s_closing)
        return;
    // A close the job itself asked for (its EXIT, its end) waits for it to end on its own; a
    // close from the person stops what runs.
    const bool asked_by_the_job = g_exit_requested.exchange(1) != 0;
    s_closing = true;
    if (!asked_by_the_job) {
        if (g_run_mode.load() > 0)
            frame_run_stop_request();
        else if (frame_run_busy() || frame_busy_pumping() || frame_automation_running() ||
                 frame_drop_script_running())
            run_request_stop();
    }
    s_close_timer->Start(20);
    close_when_idle();
}

bool frame_closing()
{
    return s_closing;
}

void frame_automation_end()
{
    frame_request_close();
}

void gui_frame_set_pane(int which, wxWindow* pane)
{
    if (which != GUI_PANE_TOOL && which != GUI_PANE_CMD_MENU)
        return;
    const bool new_pane = s_panes[which] != pane;
    s_panes[which] = pane;
    gui_view_set_side_panes(s_panes[GUI_PANE_CMD_MENU], s_panes[GUI_PANE_TOOL]);
    if (!pane)
        return;
    place_panes(true);
    if (!new_pane)
        return;
    // A pane still where it was docked docks again at its new size (the window manager's frame
    // came); the tool pane follows every change of the command menu's width.
    pane->Bind(wxEVT_SIZE, [which](wxSizeEvent& e) {
        e.Skip();
        wxWindow* p = s_panes[which];
        if (p && p == e.GetEventObject() &&
            (p->GetPosition() == s_docked_at[which] || which == GUI_PANE_CMD_MENU))
            place_panes(false);
    });
}

wxRect gui_frame_dock_area()
{
    if (!g_main_frame || !g_main_frame->client || !g_main_frame->IsShownOnScreen())
        return wxRect();
    // The client area is laid out before the toolkit gives it a window of its own: it has no
    // screen position to dock to yet.
    if (!g_main_frame->client->GTKGetDrawingWindow())
        return wxRect();
    return g_main_frame->client->GetScreenRect();
}

void gui_frame_show_pane(wxWindow* pane)
{
    show_pane(pane);
    if (g_main_frame && g_main_frame->client)
        g_main_frame->client->SetFocus();
}

void gui_frame_take_keys()
{
    if (!g_main_frame)
        return;
    // A window manager moves the keyboard only with the active window; the panes, owned by the
    // main window, stay above it.
    g_main_frame->Raise();
    if (g_main_frame->client)
        g_main_frame->client->SetFocus();
}

void frame_refresh_panes()
{
    for (wxWindow* pane : s_panes) {
        if (pane)
            pane->Refresh();
    }
}
