// Command scripts (".MAC") and the automation sequence of the command line. Both drive the
// program only through cmd_dispatch (shell/cmd.h), setting the requests of ext/script_state.h
// just before a command and clearing them after it, as a user's menu choice would, and wait for
// runs to end before the next line.
//
// Script lines are at most 511 characters; a longer line is refused whole. Keywords are matched
// in a fixed order as case-insensitive prefixes; a line that matches none is ignored; "#" starts
// a comment. After a run that ended on an alarm or a stop, the next line must be CONTINUE, or the
// script ends there.
#pragma once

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

