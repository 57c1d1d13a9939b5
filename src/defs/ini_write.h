// Writing the settings back into the settings file at exit: the window
// placement and the pane switches (section Save), the colours and alphas whose save
// switch is on (section Define) and the default work shapes (section DMEdata). Every
// other key of the file keeps what the user wrote. Called when the main window is
// destroyed, except in an unattended batch run (g_batch_quiet).
#pragma once

#include <cstddef>
#include <cstdint>

// The main window's placement as the window system reports it.
struct WindowPlacement {
    int32_t minimised;                 // 1 when the window is minimised
    int32_t show;                      // show state
    int32_t left, top, right, bottom;  // the normal-position rectangle
    int32_t screens;                   // number of monitors attached now
};

// Writes the settings back; window may be null when there is no main window (the
// placement is then not written, as for a minimised one).
void ini_write_settings(const WindowPlacement* window);

// The settings file that keys are written into (the write-back, the dialogs that keep a key at
// once, the settings editor): g_ini_path, after it has been moved to g_ini_user_path when that
// is set. The user's file starts as a copy of the program folder's: the program reads one
// settings file, so a file of the written keys alone would hide the rest of the settings.
// Null (and a run-log line) when the user's file cannot be made; g_ini_path then stays.
const char* ini_path_for_write();
// Writes one key into that file; false when it could not be written.
bool ini_write_key(const char* section, const char* key, const char* value);

// The value texts of the DMEdata keys, each the exact inverse of its parser, into out of
// size bytes (at most size - 1 characters).
void ini_format_initial_size(char* out, size_t size);
void ini_format_initial_size2(char* out, size_t size);
void ini_format_cylinder(char* out, size_t size);
// One number of those values: "%d" when the value is a 32-bit integer, else "%f" without
// its trailing zeros.
void ini_format_number(double v, char* out, size_t size);
