// The windowed program's life: start-up in its fixed order on the GUI thread (language,
// system, plug-ins, command line, definitions, sounds, the automation thread held back), the
// main window, and the shut-down after the message loop. The toolkit is started first
// (wxEntryStart) by the caller.
#pragma once

#include <string>
#include <vector>

// Everything before the main window; args are the command line's words.
void gui_app_start_up(const std::vector<std::string>& args);
// Creates and shows the main window with the show command given to the program (1 normal,
// 3 maximised); false when it cannot be created.
bool gui_app_create_window(int show_command);
// Frees what the start-up made after the main window is gone; returns the process exit code
// (0, or -1 after a stopped run when the command line asked for it, or 2 when the command line's
// job was refused).
int gui_app_shut_down();
// The command line's job was refused at start-up: a file it names cannot be read (said then).
// Nothing of it runs, and nothing is written, the settings file at the close included.
bool gui_app_job_refused();
