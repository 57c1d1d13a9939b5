// What the other windows of the program (view, panes, dialogs) ask of the main window. GUI
// thread only; from other threads post to the GUI thread first.
#pragma once

#include <cstdint>

class wxKeyEvent;
class wxRect;
class wxWindow;
class wxMenu;

// The main window: owner of every dialog and message box (null before it is created).
wxWindow* gui_main_window();
// What a message box or dialog that names no owner belongs to, so that it stands above it: the
// innermost modal dialog open (a box beneath it could not be reached), else the main window.
wxWindow* gui_dialog_owner();
// Caption and the status bar's parts recomputed from the current state.
void gui_frame_update_caption();
void gui_frame_update_status();
// The 3D view repainted (display lists already marked by the caller).
void gui_frame_redraw_view();
// Plays a sound file of the "wav" folder by name (for example "toolchg.wav") when sounds are on.
void gui_frame_play_sound(const char* wav_name);

// A command as the menus give it: the window's handler or the shared dispatcher, with the
// window following the state afterwards (caption, status bar, menus). Returns cmd_dispatch's
// result (shell/cmd.h).
int gui_frame_command(int id, intptr_t arg);
// The run's controls as the panel's STOP/GO and ESC cells use them while a run is active: stop
// before the next block, continue from a held block, the stop request (as the abort key).
void gui_frame_run_block_stop();
void gui_frame_run_resume();
void gui_frame_run_stop_request();
// Runs fn now when no run is active, else once when the run has ended: what a window does that
// the worker must not see half done (a new pitch, which selects the tool again).
void gui_frame_after_run(void (*fn)());
// The current positions (program, machine, work offset, tool tip, tool axis) and those a stopped
// run left (or the start's, before any) change places: the view's I key.
void gui_frame_swap_saved_positions();
// Keys that belong to the menu bar, as the system gives them to the menus: Alt with a letter
// opens the menu of that mnemonic, F10 the first menu. The windows' key handlers pass them on.
bool gui_frame_key_opens_menu(const wxKeyEvent& e);
// The mouse-mode popup menu (items 257, 250 and 254 with their pictures), shown by the view.
wxMenu* gui_frame_popup_menu();

// The docked panes beside the main window register themselves when they are made or shown
// again, and with null when they go: the frame shows a pane in its docked place (at the lower
// right of the window, above the status bar), places them after a size change or a move of the
// window (as the resize settings say: g_settings.panes_follow_resize, panes_follow_move) and
// refreshes them with the window.
enum { GUI_PANE_TOOL = 0, GUI_PANE_CMD_MENU = 1 };
void gui_frame_set_pane(int which, wxWindow* pane);
// Where the panes dock, in screen pixels: the main window's client area, which ends where the
// status bar begins; empty before the window is on the screen.
wxRect gui_frame_dock_area();
// Shows a pane without taking the keyboard from the main window (a window manager would give a
// new window the focus): the menus' and the view's keys keep working at once.
void gui_frame_show_pane(wxWindow* pane);
// The main window takes the keyboard back from a pane that a click made the active window.
void gui_frame_take_keys();

// The open-file dialogs of the menu commands: kind -1 the NC program (32771, 32772), 0 the tool
// table (32781), 1 the controller (32782), 4 the machine definition (32783). The file-dialog
// module sets it at start-up (without it nothing is chosen). Returns 1 with the
// chosen path in path (256 bytes, cp932) when the dialog was confirmed.
extern int (*g_gui_open_file)(int kind, char* path);
// 0 keeps documents (reports, help, the home page) from being opened with the desktop's
// programs; tests set it.
extern int g_gui_open_documents;
