// The keys of the view: editors and help, run steering, the zoom box, backup and undo, the view
// presets and the centring keys, the display states, the picture to the clipboard or a file, and
// the piece search.
#include "gui/view_canvas.h"

#include "gui/gui_frame.h"
#include "gui/pane_cmd_menu.h"
#include "gui/view_window.h"

#include "defs/atl.h"
#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/ini_write.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/view_hooks.h"
#include "ext/editor.h"
#include "ext/script_state.h"
#include "kin/kin_axes.h"
#include "kin/kin_chain.h"
#include "kin/kin_pose.h"
#include "kin/kin_rotary.h"
#include "nc/nc_state.h"
#include "plat/enc.h"
#include "plat/path.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"
#include "shell/pane_hooks.h"
#include "shell/run_window.h"
#include "sim/run_control.h"
#include "view/fixed_gl.h"
#include "view/view_input.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "view/work_gl.h"
#include "work/work.h"

#include <wx/stdpaths.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

const char* g_gui_self_program = nullptr;

namespace {

WorkModel* current_work()
{
    WorkModel* w = &g_works[g_cur_work];
    return g_work_defined && w->nx > 0 ? w : nullptr;
}

// A command for the main window's road, as a menu choice would give it.
void post_command(int id)
{
    wxWindow* target = gui_main_window();
    if (!target && g_view_wnd)
        target = wxGetTopLevelParent(g_view_wnd);
    if (!target)
        return;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(target);
    wxPostEvent(target, event);
}

// The main window is shown (not minimised) and not steered by a quiet batch run.
bool window_in_front()
{
    auto* top = wxDynamicCast(wxGetTopLevelParent(g_view_wnd), wxTopLevelWindow);
    return !g_batch_quiet && top && top->IsShown() && !top->IsIconized();
}

void open_with_desktop(const std::string& path)
{
    if (g_run_open_result)
        g_run_open_result(path.c_str());
}

// The help pages: the same file as the Help menu's.
void open_help()
{
    open_with_desktop(g_help_path);
}

// The file the window writes its settings into: the program folder's own file is edited in the
// user's copy, which the next start reads.
void edit_settings()
{
    ui_message_box(view_text("Please reboot VELMOR for reflection of setting after edit",
                        "編集後、設定を反映するにはVELMORを再起動して下さい。"),
                   view_text("Editing INI-FILE", "初期設定ファイルの編集"));
    const char* path = ini_path_for_write();
    editor_run(g_editor_paths.ini_editor, path ? path : g_ini_path);
}

// The report template of the current folder, else the program's.
void edit_template()
{
    std::string path = (wxGetCwd() + "/verify_form.def").utf8_string();
    if (!wxFileExists(wxString::FromUTF8(path)))
        path = plat_program_dir() + "/verify_form.def";
    editor_run(g_editor_paths.def_editor, path.c_str());
}

// A second window of the program, in the start folder, with the "ExecSelf" options on the
// current NC program.
void start_second_instance()
{
    const std::string self = g_gui_self_program ? std::string(g_gui_self_program)
                                                : wxStandardPaths::Get().GetExecutablePath().utf8_string();
    const std::vector<std::string> args =
        editor_self_args(self.c_str(), g_nc_selected > 0 ? g_nc_path : nullptr);
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    wxExecuteEnv env;
    env.cwd = wxString::FromUTF8(plat_disk_name(g_start_dir));
    if (wxExecute(argv.data(), wxEXEC_ASYNC, nullptr, &env) <= 0)
        log_entry((self + lang_text(": the second window cannot be started",
                                    ": 二つ目のウィンドウを起動できません")).c_str());
}

void step_redraw_count(int delta)
{
    std::atomic<int>* every = g_run_mode == 1 ? &g_real_step_every : g_run_mode == 2 ? &g_skip_line_every : nullptr;
    if (!every)
        return;
    const int v = every->load() + delta;
    if (v >= 1)
        every->store(v);
    gui_frame_update_caption();
}

void step_run_mode(bool shift)
{
    const int m = g_run_mode.load();
    if (!shift && (m == 1 || m == 2))
        g_run_mode = m + 1;
    else if (shift && (m == 2 || m == 3))
        g_run_mode = m - 1;
    gui_frame_update_caption();
}

// The abort key of the settings ("ESCAPE KEY"): Esc, Break or Pause.
bool is_abort_key(int key)
{
    switch (g_settings.abort_key) {
    case 3: return key == WXK_CANCEL;
    case 19: return key == WXK_PAUSE;
    default: return key == WXK_ESCAPE;
    }
}

// The main window's stop road: it also starts its run timer again when the run is paused, so
// that the run's end is seen.
void request_stop()
{
    if (g_run_mode.load() > 0 && !g_no_window_updates.load())
        gui_frame_run_stop_request();
}

void backup_work()
{
    if (g_undo_count < 2 || !current_work())
        return;
    view_status_text(view_text("Backup(C-Key=UNDO)", "バックアップ中(C-Key=UNDO)"));
    cmd_view_key('B');
    g_gl_points_list = gl_points_list_name(g_cur_work);
    gui_view_redraw();
    view_status_text("");
}

void undo_work()
{
    WorkModel* w = current_work();
    if (!w || g_run_mode.load() > 0 || w->top_slot <= 0)
        return;
    cmd_view_key('C');
    g_piece_select = 0;
    g_gl_points_list = gl_points_list_name(g_cur_work);
    gui_view_redraw();
    pane_draw_work_extents();
}

// The positions of the alarm move and the current ones change places (J).
void swap_alarm_move()
{
    SimMoveRecord& r = g_sim_move_record;
    for (int i = 0; i < 5; ++i) {
        std::swap(g_prog_pos[i], r.prog[i]);
        std::swap(g_mach_pos[i], r.mach[i]);
        std::swap(g_work_offset[i], r.work_offset[i]);
    }
    for (int i = 0; i < 3; ++i) {
        std::swap(g_tool_tip[i], r.tip[i]);
        std::swap(g_tool_axis[i], r.axis[i]);
    }
}

// After the positions changed places: the rotary angles' sines and cosines, the position cells.
void positions_swapped()
{
    kin_sincos_deg(g_mach_pos[3], kin_axis_sign(1), &g_rot_trig[1], &g_rot_trig[0]);
    kin_sincos_deg(g_mach_pos[4], kin_axis_sign(2), &g_rot_trig[3], &g_rot_trig[2]);
    pane_draw_positions(1);
}

void toggle_follow_table()
{
    const MachineModels& mm = g_machine_models;
    const bool parts = mm.names[MACH_SLOT_TABLE_X][0] || mm.names[MACH_SLOT_TABLE_Y][0] ||
                       mm.names[MACH_SLOT_TABLE_Z][0];
    if (!parts && g_machine_def.table_move_count == 0)
        return;
    g_view_follow_table = !g_view_follow_table;
    view_set_rotation_centre();
    gui_frame_update_status();
}

void toggle_follow_rotary()
{
    if (g_rot_type == 1)
        return;
    g_view_follow_rotary = !g_view_follow_rotary;
    view_set_rotation_centre();
    gui_frame_update_status();
}

void step_display(int key)
{
    if (key == 'A' && !current_work())
        return;
    if (key == '^' && g_target_work.nx <= 0 && g_basic_model_path[0] && current_work()) {
        g_auto_path_given = 1;
        cmd_dispatch(ID_BASIC_MODEL, 0);
        g_target_redraw = 1;
    }
    view_step_display(key);
}

int preset_key(int key)
{
    if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9)
        return '0' + (key - WXK_NUMPAD0);
    return key >= '0' && key <= '9' ? key : 0;
}

// Keys up to H only act; from B on they also change the view (return 1).
int view_key_action(int key, bool ctrl, bool shift)
{
    ViewCanvas* v = g_view_wnd;
    if (is_abort_key(key)) {
        request_stop();
        return 0;
    }
    if (const int preset = preset_key(key)) {
        if (!view_preset_applies(preset))
            return 0;
        // The command menu's buttons leave the centre where it is: the pointer is on them.
        if (!g_script_running.load() && !g_key_from_cmd_menu)
            v->pick_at_cursor(1, g_view_centre);
        view_preset(preset, shift);
        return 1;
    }
    switch (key) {
    case 'Z':
        view_zoom_box_begin();
        view_refresh_windows(0);
        v->show_cursor(250);
        return 0;
    case WXK_F1:
        if (ctrl && !g_batch_quiet)
            edit_settings();
        else if (!ctrl)
            open_help();
        return 0;
    case WXK_F2:
        if (ctrl) {
            edit_template();
        } else {
            if (g_atl_state == 1)
                editor_run(g_editor_paths.ttl_editor, g_atl_path);
            editor_run(g_editor_paths.ttl_editor, g_ttl_path);
        }
        return 0;
    case WXK_F3:
        if (!ctrl)
            editor_run(g_editor_paths.ctl_editor, g_ctl_path);
        else if (g_script_pending && g_script_path[0] && !g_script_running.load())
            editor_run(g_editor_paths.program, g_script_path);
        return 0;
    case WXK_F4:
        editor_run(g_editor_paths.mtl_editor, g_mtl_path);
        return 0;
    case WXK_F5:
    case WXK_F6:
    case WXK_F7:
        if (g_nc_selected)
            post_command(ID_RUN_RESULT + (key - WXK_F5));
        return 0;
    case WXK_RIGHT:
    case WXK_LEFT:
        step_redraw_count(key == WXK_RIGHT ? 1 : -1);
        return 0;
    case WXK_TAB:
        if (g_nc_selected)
            step_run_mode(shift);
        return 0;
    case 'G':
        if (g_run_halted)
            gui_frame_run_resume();
        return 0;
    case 'E':
        post_command(ID_EDITOR);
        return 0;
    case 'H':
        post_command(ID_WORK_STYLE);
        return 0;
    case 'X':
        start_second_instance();
        return 0;
    case 'B':
        backup_work();
        return 1;
    case 'C':
        if (ctrl) {
            if (window_in_front())
                view_copy_to_clipboard();
        } else {
            undo_work();
        }
        return 1;
    case 'F':
        view_set_rotation_centre();
        g_view_zoom = g_view_home_zoom;
        return 1;
    case 'R':
        g_view_azimuth = g_view_home_azimuth;
        g_view_tilt = g_view_home_tilt;
        view_update_angle_trig();
        g_view_rotated = 1;
        view_set_rotation_centre();
        g_view_zoom = g_view_home_zoom;
        return 1;
    case 'D':
    case 'U':
        view_tilt_step(key == 'D' ? 1 : -1);
        return 1;
    case 'W':
    case 'S':
        if (!g_key_from_cmd_menu)
            v->pick_at_cursor(1, g_view_centre);
        if (key == 'W')
            g_view_zoom *= g_zoom_rate;
        else if (g_zoom_rate != 0.0)
            g_view_zoom /= g_zoom_rate;
        return 1;
    case 'M':
        v->pick_at_cursor(1, g_view_centre);
        return 1;
    case '[':
        toggle_follow_table();
        return 1;
    case ']':
        toggle_follow_rotary();
        return 1;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        view_piece_search(shift);
        return 1;
    case 'I':
        if (g_tool_display != 0) {
            gui_frame_swap_saved_positions();
            positions_swapped();
        }
        return 1;
    case 'J':
        if (g_tool_display != 0 && g_sim_move_record.tool_no >= 0) {
            swap_alarm_move();
            positions_swapped();
        }
        return 1;
    case 'T':
    case 'Q':
    case 'A':
    case '^':
        step_display(key);
        return 1;
    case '@':
        g_view_perspective = !g_view_perspective;
        gui_frame_update_status();
        ui_refresh(UI_MENU);
        gui_view_clear();
        return 1;
    case 'P':
        if (ctrl) {
            if (window_in_front())
                view_save_png();
        } else if (g_undo_redraw_marks && current_work() && g_works[g_cur_work].cur_slot < g_undo_count) {
            g_undo_redraw_marks[g_works[g_cur_work].cur_slot] = 1;
        }
        return 1;
    default:
        return -1;
    }
}

} // namespace

void view_key_down(int key, bool ctrl, bool shift)
{
    ViewCanvas* v = g_view_wnd;
    if (!v || g_view_zoom_box)
        return;
    if (key == WXK_CONTROL) {
        if (g_mouse_mode == VIEW_MODE_PANEL)
            return;
        g_view_ctrl_held = 1;
        if (g_view_dragging && g_mouse_mode == VIEW_MODE_ROTATE) {
            g_mouse_mode = 12;
            v->show_cursor(view_mode_cursor(12));
        }
        if (g_run_mode.load() == 0)
            return;
    }
    if (g_view_dragging || g_view_keys_held)
        return;
    if (!v->HasFocus())
        v->SetFocus();
    if (key < 128 && std::isalpha(key))
        key = std::toupper(key);
    int changed;
    {
        ViewWorkGuard guard;
        changed = view_key_action(key, ctrl, shift);
    }
    if (changed < 0) {
        g_view_changed = 0;
        return;
    }
    if (changed == 0)
        return;
    g_view_changed = 1;
    view_repaint_unless_running();
    view_status_text("");
}

void view_key_up(int key)
{
    ViewCanvas* v = g_view_wnd;
    if (!v || key != WXK_CONTROL)
        return;
    g_view_ctrl_held = 0;
    if (g_view_dragging && g_mouse_mode == 12) {
        g_mouse_mode = VIEW_MODE_ROTATE;
        v->show_cursor(247);
    } else if (!g_view_dragging && g_mouse_mode > 10 && g_mouse_mode != VIEW_MODE_PANEL) {
        g_mouse_mode = VIEW_MODE_ROTATE;
    }
}

// Keys come as key codes (the main window hands its keys over the same way). A digit with Shift
// other than 7 waits for the character the keyboard layout makes of it ('@' on some layouts).
void ViewCanvas::on_key_down(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    if (gui_frame_key_opens_menu(event)) {
        event.Skip();
        return;
    }
    if (code >= '0' && code <= '9' && event.ShiftDown() && code != '7') {
        event.Skip();
        return;
    }
    view_key_down(code, event.ControlDown(), event.ShiftDown());
}

void ViewCanvas::on_char(wxKeyEvent& event)
{
    if (gui_frame_key_opens_menu(event)) {
        event.Skip();
        return;
    }
    const int c = (int)event.GetUnicodeKey();
    if (c > ' ' && c < 127 && !std::isalnum(c))
        view_key_down(c, event.ControlDown(), event.ShiftDown());
}

void ViewCanvas::on_key_up(wxKeyEvent& event)
{
    view_key_up(event.GetKeyCode());
    event.Skip();
}
