// The program's command line: which settings, definition, NC, stock and script files a run uses,
// and the dash options that become the requests of ext/script_state.h. Read once at start-up,
// after the plug-ins are loaded and before the settings file; the automation sequence
// (script/script.h) then carries the requests out.
//
// Options start with '-' only: on this system '/' starts an absolute file name.
#pragma once

#include <string>
#include <vector>

// Parses the command line text (tokens separated by blanks or tabs, file names may be quoted) and
// fills the requests and paths. Problems (an unknown or malformed option, a token or path too
// long, a refused stock definition or pen) are reported through ui_message_box and counted.
void script_parse_command_line(const char* text);
// The command line text of the program's arguments: arguments holding blanks or tabs are quoted.
std::string script_join_args(const std::vector<std::string>& args);
// Number of problems the last script_parse_command_line reported.
extern int g_cmdline_errors;
// The requests of the last line that did not fit together and were withdrawn, each as a line
// naming the request and why ("-O out.zev: not written: ..."). The window shows what it will
// do; the batch program says these and fails the job.
extern std::vector<std::string> g_cmdline_withdrawn;
// Says each withdrawn request as a problem of the command line (ui_message_box), for the window,
// which then does what remains.
void script_say_withdrawn();

// Parsers shared with the script keywords. `cur` points into a line and is advanced past what was
// read.
// A stock (kind 1) or basic-model (kind 2) argument with its suffixes and items; target holds 256
// bytes. False when the name does not fit.
bool script_parse_work_arg(const char** cur, char* target, int kind);
// The save argument: name, then W/M, b/b2 items; target holds 256 bytes. Sets g_auto_save_work
// and g_save_coord_letter. False when the name does not fit.
bool script_parse_save_arg(const char** cur, char* target);
// A difference argument into g_diff_request: [+|-]margin H|N [P|pen][K][,offset]. Returns 1 when
// text follows the parsed part, 0 when not, -1 when the H or N letter is missing,
// DIFF_ARG_NOT_FINITE (g_diff_request unchanged) when the margin or the offset is no finite number
// ("nan", "inf", "1e400"); the text saying so, to which the caller adds the argument, is
// script_diff_not_finite_text.
enum { DIFF_ARG_NOT_FINITE = -2 };
int script_parse_diff_arg(const char* text);
const char* script_diff_not_finite_text();
// Puts the mirror and scale items of the last work arguments (MX, MY, MZ, S...) into the STL
// read settings (g_stl_read_options) and clears them; called before an STL file is read as a
// stock or basic model, when the controller's scale factors that "S" alone takes are known.
void script_apply_stl_read_items();
// The file title of g_basic_model_path, at most 64 characters, into g_basic_model_title.
void script_keep_basic_model_title();
