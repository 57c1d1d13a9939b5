// Reload of changed definition files: when the main window becomes active, each loaded
// tool table, arbor list, controller and machine definition whose last-write time
// differs from the time remembered at its reading is read again, together with what
// depends on it, after a message to the user; a file that could not be opened at its
// last reading is reported once. Files are handled in the order tool table, arbor list,
// controller, machine, so a changed machine definition re-reads the controller
// definition and the tool table after it.
//
// The readers remember the times through cfg_file_time; the controller write-back stores
// the time of its own rewrite so that it does not count as a change.
#pragma once

#include <cstdint>

// 1 a check may run, 2 a check is running (a second activation starts none).
extern int g_reload_state;

// The last-write time of a file, as the readers remember it. False (and *t unchanged)
// when the file is missing.
bool cfg_file_time(const char* path, int64_t* t);

// Runs one check; the main window calls it on activation while g_reload_state is 1.
void cfg_reload_changed_files();

// The start-up reading order: settings (which size the tool table), tool table,
// controller, machine, and the tool table once more now that the controller and the
// machine are known.
void cfg_read_definitions();
