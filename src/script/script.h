// Command scripts (".MAC") and the automation sequence of the command line. Both drive the
// program only through cmd_dispatch (shell/cmd.h), setting the requests of ext/script_state.h
// just before a command and clearing them after it, as a user's menu choice would, and wait for
// runs to end before the next line.
//
// Script lines are at most 511 characters; a longer line, and one that holds a NUL byte, is
// refused whole. Keywords are matched in a fixed order as case-insensitive prefixes; a line that
// matches none is said with its number (a failure of the job) and passed over; "#" starts a
// comment. After a run that ended on an alarm or a stop, the next line must be CONTINUE, or the
// script ends there. A stop request ends a SLEEP at once, asks a program started by EXEC to end,
// and ends the script at its next line.
#pragma once

#include "sim/run_control.h"

#include <cstdint>
#include <cstdio>

// How the last script ended.
enum ScriptEnd {
    SCRIPT_END_EOF = 0,        // end of the file (the program stays open, unless batch)
    SCRIPT_END_EXIT = 1,       // EXIT
    SCRIPT_END_HOLD = 2,       // a line other than CONTINUE after an alarm or a stop
    SCRIPT_END_NOT_OPENED = 3, // the script file could not be opened
    SCRIPT_END_STOPPED = 4,    // a stop request (signal) between runs
    SCRIPT_END_LOAD = 5,       // the stock given with the script did not load
};
extern int g_script_end;

// How a script reaches the program. The batch program runs each command on the script's own
// thread; the window hands it to its GUI thread and waits until the handler has returned, so
// that the requests set before a command and cleared after it frame exactly that handler.
struct ScriptRoad {
    // A command with its argument; cmd_dispatch's result (shell/cmd.h).
    int (*send)(int id, intptr_t arg);
    // A key, as its virtual-key code (upper-case letters, F1-F9 = 0x70-0x78), to the main window
    // or, to_view, to the 3D view.
    void (*key)(int vk, int to_view);
    // Waits until the run the last command started has ended and its end has been handled.
    RunOutcome (*wait_run)();
    // Runs fn(ctx) where the program's state may be changed and returns when it has.
    void (*call)(void (*fn)(void*), void* ctx);
    // MINIMIZE_WINDOW, MAXIMIZE_WINDOW, RESTORE_WINDOW (1, 2, 3).
    void (*window)(int what);
};
// The batch program's road until a front end sets another.
extern ScriptRoad g_script_road;
// The automation sequence (a script when one was given, else the command line's requests).
int script_thread();
// Runs g_script_path.
int script_run();
// Runs the script lines of an open file (script_run after it opened the file).
void script_run_file(FILE* f);

// The next argument of a script line at cur (the column after the keyword): it must begin with
// a blank or tab; quoted to the next quote, else the rest of the line; at most 255 characters,
// directory macros expanded into out (256 bytes). Returns the position after it, or null when
// there is none or it does not fit (reported).
const char* script_next_arg(const char* cur, char* out);
// Copies in to out (out_size bytes) replacing $(ncdir...) by the NC folder and $(workdir...) by
// the stock folder; any other $(name) expands to nothing. False when the result does not fit.
bool script_expand_dir_macro(const char* in, char* out, int out_size);
// Reads the four check letters after blanks into the check settings.
void script_parse_check_mode(const char* text);

