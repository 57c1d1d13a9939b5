// The main window's own modules (frame_*.cpp) share this face: the frame window, its children
// and timers, and the functions each module offers the others. Other windows use gui_frame.h;
// the frame's tests include this header too.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdint>
#include <string>
#include <vector>

class wxGauge;
class wxMenu;
class wxMenuBar;

// Timers of the main window by their numbers (timer 1, the jog repeat, is the panel's).
enum { FRAME_TIMER_BLINK = 5, FRAME_TIMER_RESIZE = 6, FRAME_TIMER_RUN = 101 };

class MainFrame : public wxFrame {
public:
    MainFrame(const wxPoint& pos, const wxSize& size);
    ~MainFrame() override;

    wxWindow* client = nullptr;     // the client area: the panel's cells, the view's parent
    wxWindow* view = nullptr;       // the 3D view
    wxGauge* progress[2] = {};      // in status parts 0 and 2
    wxMenu* popup = nullptr;        // the mouse-mode popup menu with its three bitmap items
    wxTimer blink_timer;
    wxTimer resize_timer;
    wxTimer run_timer;
    bool created = false;           // creation complete: the first paint resumes the automation
};

// The main window while it exists.
extern MainFrame* g_main_frame;

// ---- Start-up, creation and shut-down (frame_start.cpp, frame_main.cpp) -------------------
// The stored placement of section "Save" (or the command line's rectangle) checked against the
// only monitor: false when it does not fit the screen of sw x sh pixels.
bool frame_placement_fits(int sw, int sh, int left, int top, int width, int height);
// Creates and shows the main window (the placement, the minimised window of a batch run);
// null when it cannot be created.
MainFrame* frame_create(int show_command);
// Lays the client area out: the view rectangle, the panel's moving edges.
void frame_layout();
// The close of the main window: waits for the run, a long command and the command script to end
// however long that takes, then destroys the window. A close the job did not ask for (the close
// button, Exit (105)) stops them first, the script with what its line waits for (SLEEP, EXEC);
// one it asked for (its EXIT, its end) lets it end on its own, a run stopped all the same.
void frame_request_close();
// The window is closing, or gone: what still ends opens nothing (no file shown by another
// program), and the threads that end ask nothing (their messages go to stderr and the run log).
bool frame_closing();
// The automation thread has ended its sequence and asks the window to close (its WM_USER).
void frame_automation_end();
// The reload of definition files changed on disk, where the window's messages call it. During a
// run the check waits for the run's end (frame_after_run).
void frame_reload_changed_files(bool on_activation);
// A key (its virtual-key code: upper-case letters, digits, F1-F9 = 0x70-0x78) handed to the view
// window as if pressed there, and to the main window's own key table.
void frame_send_key_to_view(int vk);
void frame_key_down(int vk, bool shift, bool ctrl);
// The toolkit's code of the abort key of the settings ("ESCAPE KEY").
int frame_abort_wx_key();
// The docked panes repainted.
void frame_refresh_panes();

// ---- Menus (frame_menu.cpp) -----------------------------------------------------------------
wxMenuBar* menu_build();
wxMenu* menu_build_popup();
// The menu texts from the message file (English), the command-menu labels; closes the file.
void menu_translate(wxMenuBar* menu);
// flag 0 enables, 1 greys the work items.
void menu_enable_items(wxMenuBar* menu, int flag);
void menu_update_checks(wxMenuBar* menu);
// The check marks of the three tool-centre control items for a mode (0, 1, other).
void menu_check_tcp(wxMenuBar* menu, int tcp_mode);
void menu_disable_during_run(wxMenuBar* menu);
void menu_enable_after_run(wxMenuBar* menu);
// The items a selected NC program makes usable (the data check, the editor, runs, paths).
void menu_enable_nc_items(wxMenuBar* menu);
// The identifier of a command in the menus, and back (the toolkit's menus take identifiers
// below 0x7fff).
int menu_wx_id(int id);
int menu_command_id(int wx_id);
// The menu identifier of simulation plug-in slot's item. The plug-ins' numbers 32901 + slot are
// those of the program's Perspective and Rotary-real items: in the menus the plug-ins' items
// take identifiers of their own, so that each item can be found, enabled and chosen apart.
int menu_plugin_wx_id(int slot);
// The slot whose item wx_id is, or -1.
int menu_plugin_slot(int wx_id);

// ---- Commands (frame_cmd.cpp) ----------------------------------------------------------------
// The one road of every command: the window's own handler (gui_cmd_run), else the shared
// dispatcher; refused while its item is greyed for a run. Then the window follows the state.
int frame_command(int id, intptr_t arg);
// Caption, status bar, check marks and greyed work items from the current state.
void frame_follow_state();
// The commands held while the busy pump ran are posted again, to be carried out once the
// command that pumped has ended (the busy pump calls it when it is done).
void frame_command_release_held();

// ---- Run control (frame_run.cpp) -----------------------------------------------------------
// The run's redraw answer installed; the start position kept (the window's creation).
void frame_run_attach();
void frame_run_keep_start_positions();
void frame_run_timer_tick();
void frame_blink_timer_tick();
// Continue from a held block ("G", the GO cell).
void ui_run_resume();
// The stop request (the abort key, the ESC cell): restarts the run timer when paused.
void frame_run_stop_request();
// Stop before the next block (the STOP cell, the stop key).
void frame_run_block_stop();
// A run is active or its end is still being handled.
bool frame_run_busy();
// Runs fn now when no run is active, else once when the run has ended (fn once however often
// it was asked for meanwhile).
void frame_after_run(void (*fn)());
// The modes a block of the running program set (work offset, tool-centre control, tilted plane,
// polar or cylindrical interpolation): parts 5 and 6 of the status bar and the check marks of
// the tool-centre control follow. Any thread: the texts are made from the state of the thread
// that calls it (the interpreter's), the window shows them on its own.
void frame_run_modes_changed();
// The panel's positions after a block changed the work offset or a frame they are shown in. Any
// thread.
void frame_run_positions_changed();
// The failure exit code: -1 after a stopped run when the command line asked for it, else 0.
int frame_exit_code();

// ---- Caption, status bar, progress, busy pump (frame_status.cpp) ----------------------------
void frame_status_create();
// Places the progress bars in their parts and sets the part edges for the width.
void frame_status_layout();
void ui_update_caption();
void ui_update_status_bar();
// A text in a part of the status bar (cp932), flat when flat is set; GUI thread.
void frame_status_text(int part, const char* text, bool flat = false);
std::string frame_status_text_of(int part);
// The busy pump of long loops: repaints and size changes go on, what the user does (menus, keys,
// clicks) waits for the long command to end.
void ui_busy_pump();
// The busy pump is handing on the window's events.
bool frame_busy_pumping();
// The stop request of the long loops on the GUI thread (the data check, the work operations):
// the run's stop request, or the abort key held while the main window is in front (the pump
// hands on no keys, so the key is asked of the display, at most every 50 ms).
int32_t frame_loop_stop_requested();
// The edges of the status bar's ten parts for a client width (part 9 reaches the right edge).
void frame_status_edges(int width, int edges[10]);

// ---- Dropped files (frame_drop.cpp) -------------------------------------------------------
// Carries out the passes of a drop over the names (UTF-8 as the desktop gives them).
void frame_drop_files(const std::vector<std::string>& names);
void frame_drop_attach(wxWindow* window);
// The thread of a dropped command script runs (or has not been joined).
bool frame_drop_script_running();
// Waits for the thread of a dropped script to end: call it once the script was asked to stop.
void frame_drop_script_join();

// ---- Automation (frame_auto.cpp) ------------------------------------------------------------
// Creates the automation thread, held until frame_automation_resume. A refused job (a file it
// names cannot be read, already said) runs nothing: once let go, it only ends the program where
// the job would have ended it when done.
void frame_automation_create(bool refused = false);
void frame_automation_resume();
bool frame_automation_running();
// Waits for the automation thread to end (one still held ends at once without its sequence):
// call it once the script was asked to stop.
void frame_automation_join();
// The job of the command line ended with a failure counted (shell/job.h): a load, save or script
// line it could not carry out. Failures after its end are the person's own.
bool frame_automation_failed();
// The road of scripts in the window: commands and state changes on the GUI thread.
void frame_script_road_install();

// ---- Sounds (frame_sound.cpp) ---------------------------------------------------------------
extern int g_sound_on;
void ui_sounds_load();
void ui_sounds_free();
// How often a sound was asked for while sounds were on (tests: no device is needed).
int frame_sound_requests(const char* name);

// ---- The panel area (frame_panel.cpp) ------------------------------------------------------
// Paints the panel area from the backing bitmap (the client's paint).
void frame_panel_paint(wxWindow* client);
// The backing bitmap follows the client size; everything is drawn again.
void frame_panel_resize(int width, int height);
// A mouse event on the panel area.
void frame_panel_mouse(const class wxMouseEvent& event);
// Drops the panel's pending requests and bitmap (the window is going).
void frame_panel_reset();
