// The command road of the window and the commands that only the window serves: every menu
// item, accelerator, key, panel click, dropped file and automation request arrives here as a
// command identifier, goes to the window's own handler when one is registered (gui_cmd.h) and
// else to the shared dispatcher; afterwards the window follows the state the command left.
#include "gui/frame.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"

#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/util.h"
#include "defs/view_hooks.h"
#include "ext/editor.h"
#include "ext/opener.h"
#include "ext/script_state.h"
#include "gui/frame_post.h"
#include "gui/gui_panel.h"
#include "gui/view_window.h"
#include "nc/nc_reader.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_state.h"
#include "shell/job.h"
#include "sim/path_run.h"
#include "sim/run_control.h"
#include "view/view_nav.h"
#include "view/work_gl.h"
#include "work/work.h"

#include <wx/menu.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

int (*g_gui_open_file)(int kind, char* path) = nullptr;
int g_gui_open_documents = 1;

namespace {

// Commands that came while the busy pump ran, in their order.
std::vector<std::pair<int, intptr_t>> s_held;

bool work_exists()
{
    return g_work_defined && g_works[g_cur_work].nx > 0;
}

void open_help(const char* path)
{
    if (g_gui_open_documents)
        opener_show(OPENER_HELP, path);
}

int ask_file(int kind, char* path)
{
    return g_gui_open_file ? g_gui_open_file(kind, path) : 0;
}

// A file chosen in the dialog goes to the shared handler as a script's name does.
int with_path(int id, intptr_t arg, char* target, size_t size, const char* path)
{
    std::snprintf(target, size, "%s", path);
    g_auto_path_given = 1;
    const int rc = cmd_dispatch(id, arg);
    g_auto_path_given = 0;
    return rc == CMD_DONE ? GUI_CMD_DONE : GUI_CMD_NOT_DONE;
}

// NC selection from the menu: the NC dialog gives the path. A cancelled dialog selects nothing
// and leaves what the program selected before on the screen.
int nc_select(int id, intptr_t arg)
{
    if (g_auto_select_nc || g_auto_path_given)
        return GUI_CMD_PASS;
    char path[256] = "";
    if (!ask_file(-1, path))
        return GUI_CMD_NOT_DONE;
    return with_path(id, arg, g_nc_path, RUN_PATH_SIZE, path);
}

int definition_file(int id, intptr_t arg)
{
    if (g_auto_path_given)
        return GUI_CMD_PASS;
    const int kind = id == ID_LOAD_TTL ? 0 : id == ID_LOAD_CTL ? 1 : 4;
    char* target = id == ID_LOAD_TTL ? g_ttl_path : id == ID_LOAD_CTL ? g_ctl_path : g_mtl_path;
    char path[256] = "";
    if (ask_file(kind, path))
        return with_path(id, arg, target, SETTINGS_PATH_SIZE, path);
    if (id == ID_LOAD_TTL)
        ui_refresh(UI_WINDOW);
    return GUI_CMD_NOT_DONE;
}

int exit_program(int, intptr_t)
{
    frame_request_close();
    return 1;
}

// Help: the help pages; Home Page: the README that comes beside the program, next to them.
int help(int id, intptr_t)
{
    char home[UTIL_PATH_SIZE];
    open_help(id == ID_HELP ? g_help_path : util_path_join(g_prog_dir, "README.md", home));
    return 1;
}

// At the line that cut the point picked last, else at the run's line.
int editor(int, intptr_t)
{
    if (g_nc_selected > 0 && g_reader_plugin < 0)
        editor_open_nc(gui_view_picked_nc_line());
    return 1;
}

int sound(int, intptr_t)
{
    if (g_sound_on) {
        ui_stop_sound();
        g_sound_on = 0;
    } else {
        g_sound_on = 1;
        ui_sounds_load();
        ui_play_sound("toolchg.wav", 0);
    }
    return 1;
}

// Display switches of the view: each flips its option and redraws the view.
int display(int id, intptr_t)
{
    wxBusyCursor wait;
    switch (id) {
    case ID_AXES:
        g_settings.basic_axis = !g_settings.basic_axis;
        g_origin_axes_redraw = 1;
        break;
    case ID_PERSPECTIVE:
        g_view_perspective = !g_view_perspective;
        g_view_changed = 1;
        break;
    case ID_WORK_STYLE:
        g_work_display_style = (g_work_display_style + 1) % 6;
        if (work_exists()) {
            WorkModel& w = g_works[g_cur_work];
            for (int b = 0; b < w.block_count; b++)
                w.block_changed[b] = 1;
            if (g_undo_redraw_marks && w.cur_slot < g_undo_count)
                g_undo_redraw_marks[w.cur_slot] = 1;
        }
        break;
    case ID_OPTIMIZE_DRAWING:
        g_settings.optimize_drawing = !g_settings.optimize_drawing;
        break;
    }
    gui_view_redraw();
    return 1;
}

// 32789 paint everything, 32790 strip the paint: with the brush's and the spatula's sounds
// while the work is shown painted or bare, and the sound of the finished job after it.
int paint(int id, intptr_t arg)
{
    if (g_batch_quiet)
        return GUI_CMD_PASS;
    if (!work_exists())
        return GUI_CMD_NOT_DONE;
    wxBusyCursor wait;
    if (cmd_dispatch(id, arg) != CMD_DONE)
        return GUI_CMD_NOT_DONE;
    const bool painting = id == ID_WORK_PAINT;
    if (!painting)
        ui_play_sound("hera1.wav", 1);
    if (g_work_defined == 1)
        ui_play_sound(painting ? "hake.wav" : "hera2.wav", 1);
    gui_view_redraw();
    if (g_sound_on) {
        ui_stop_sound();
        wxMilliSleep(200);
        ui_play_sound(painting ? "kanoku.wav" : "heraoku.wav", 0);
    }
    return GUI_CMD_DONE;
}

// 32777, 32778: a path switched with the Shift key held leaves its rapid moves out.
int path_display(int id, intptr_t arg)
{
    g_path_hide_rapids = wxGetKeyState(WXK_SHIFT) ? 1 : 0;
    wxBusyCursor wait;
    const int rc = cmd_dispatch(id, arg);
    gui_view_redraw();
    return rc == CMD_DONE ? GUI_CMD_DONE : GUI_CMD_NOT_DONE;
}

// 32883 is the key "T" of the main window, which hands it to the view.
int key_t(int, intptr_t)
{
    frame_send_key_to_view('T');
    return 1;
}

int no_action(int, intptr_t)
{
    return 1;
}

const int s_registered = gui_cmd_register(ID_EXIT, exit_program) +
                         gui_cmd_register(ID_HELP, help) + gui_cmd_register(ID_WEB_PAGE, help) +
                         gui_cmd_register(ID_EDITOR, editor) + gui_cmd_register(ID_SOUND, sound) +
                         gui_cmd_register(ID_AXES, display) +
                         gui_cmd_register(ID_PERSPECTIVE, display) +
                         gui_cmd_register(ID_WORK_STYLE, display) +
                         gui_cmd_register(ID_OPTIMIZE_DRAWING, display) +
                         gui_cmd_register(ID_POST_T, key_t) +
                         gui_cmd_register(ID_WORK_PAINT, paint) +
                         gui_cmd_register(ID_WORK_PEEL, paint) +
                         gui_cmd_register(ID_PATH, path_display) +
                         gui_cmd_register(ID_PATH_NOROT, path_display) +
                         gui_cmd_register(ID_NC_SELECT, nc_select) +
                         gui_cmd_register(ID_NC_SELECT_FIT, nc_select) +
                         gui_cmd_register(ID_LOAD_TTL, definition_file) +
                         gui_cmd_register(ID_LOAD_CTL, definition_file) +
                         gui_cmd_register(ID_LOAD_MTL, definition_file) +
                         gui_cmd_register(32951, no_action) + gui_cmd_register(32952, no_action) +
                         gui_cmd_register(32953, no_action);

// A completed command that changed a definition or the work confirms it with "workset.wav";
// a new tool table with the tool change's sound, painting and stripping with their own.
const char* confirmation_sound(int id)
{
    switch (id) {
    case ID_LOAD_TTL:
        return "toolchg.wav";
    case ID_NC_SELECT: case ID_NC_SELECT_FIT: case ID_NC_CHECK:
    case ID_WORK_PAINT: case ID_WORK_PEEL:
        return nullptr;
    default:
        return cmd_locked_during_run(id) ? "workset.wav" : nullptr;
    }
}

// What a completed command leaves for the window beyond the state it follows anyway: the
// facets of a new work, the cells it changed, its sound.
void after_command(int id, int rc, int32_t works_made_before)
{
    if (rc != CMD_DONE)
        return;
    if (id == ID_NC_SELECT || id == ID_NC_SELECT_FIT) {
        gui_panel_draw_group(PANE_NC_LINE);
        if (g_settings.select_open && !g_batch_quiet)
            frame_command(ID_EDITOR, 0);
    }
    if (id >= ID_STOP_NONE && id <= ID_STOP_DEFINED)
        gui_panel_draw_group(PANE_STOP_MODE);
    const bool new_work = g_works_made != works_made_before && !g_batch_quiet;
    if (new_work) {
        ui_status_text(lang_text("Generating Facets", "描画データ作成中"));
        gui_view_redraw();
    }
    if (const char* sound = new_work ? "workset.wav" : confirmation_sound(id))
        ui_play_sound(sound, 0);
    if (new_work)
        ui_status_text("Ready");
    if (cmd_locked_during_run(id) || id == ID_LOAD_TTL)
        ui_refresh(UI_TOOL_PANE | UI_PANEL);
}

}  // namespace

void frame_follow_state()
{
    ui_update_caption();
    ui_update_status_bar();
    wxMenuBar* menu = g_main_frame ? g_main_frame->GetMenuBar() : nullptr;
    if (!menu)
        return;
    menu_update_checks(menu);
    if (g_run_mode.load() == 0 && !frame_run_busy()) {
        menu_enable_items(menu, work_exists() ? 0 : 1);
        if (g_nc_selected > 0)
            menu_enable_nc_items(menu);
    }
}

int frame_command(int id, intptr_t arg)
{
    (void)s_registered;
    // A command that reaches the window while the busy pump of a long command hands on its
    // events waits for that command to end: two commands never work on the state at once.
    if (frame_busy_pumping()) {
        s_held.emplace_back(id, arg);
        return CMD_REFUSED;
    }
    // The run lock: the menus grey these during a run; keys, panel clicks and scripts that
    // send them meanwhile are refused the same way, with a line in the run log.
    if (g_run_mode.load() > 0 && cmd_locked_during_run(id)) {
        char msg[96];
        std::snprintf(msg, sizeof msg,
                      lang_text("command %d refused: a run is active",
                                "コマンド %d は実行中のため受け付けません"),
                      id);
        log_entry(msg);
        return CMD_REFUSED;
    }
    const int32_t works_made_before = g_works_made;
    int rc;
    if (const int served = gui_cmd_run(id, arg))
        rc = served == GUI_CMD_NOT_DONE ? CMD_FAILED : CMD_DONE;
    else if (cmd_needs_window(id))
        rc = CMD_REFUSED;   // its pane is not part of the window yet: nothing happens
    else
        rc = cmd_dispatch(id, arg);
    after_command(id, rc, works_made_before);
    frame_follow_state();
    if (g_exit_requested.load())
        frame_request_close();
    return rc;
}

void frame_command_release_held()
{
    std::vector<std::pair<int, intptr_t>> held;
    held.swap(s_held);
    for (const auto& c : held)
        gui_post([c] { frame_command(c.first, c.second); });
}

int gui_frame_command(int id, intptr_t arg)
{
    return frame_command(id, arg);
}
