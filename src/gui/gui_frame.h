// What the other windows of the program (view, panes, dialogs) ask of the main window. GUI
// thread only; from other threads post to the GUI thread first.
#pragma once

class wxWindow;

// The main window: owner of every dialog and message box (null before it is created).
wxWindow* gui_main_window();
// Caption and the status bar's parts recomputed from the current state.
void gui_frame_update_caption();
void gui_frame_update_status();
// The 3D view repainted (display lists already marked by the caller).
void gui_frame_redraw_view();
// Plays a sound file of the "wav" folder by name (for example "toolchg.wav") when sounds are on.
void gui_frame_play_sound(const char* wav_name);
