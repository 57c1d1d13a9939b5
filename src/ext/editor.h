// External editors: opening the NC file in the configured editor program at a line, and
// keeping the editor on the line of the run or of a picked point. Programs are started with an
// argument vector, never through a shell: the "EXEC_OPTION" template is split into arguments
// first and "%1" (the NC path) and "%2" (the line) are replaced inside each argument, so a path
// with blanks stays one argument.
//
// "notepad", the settings' default editor, stands for the desktop's text editor here
// (plat/desktop.h); without one nothing is started. Editors get the files' disk names; an
// editor that cannot start, or ends with a failure status, is told of (ext/opener.h).
//
// Two editors follow the run through their own remote interface (ext/editor_remote.h), known by
// the end of the program's name: "gvim" and "emacsclient". They are followed once they answer
// that they hold the file; one that does not answer within ten rounds 100 ms apart is told of
// and not followed. Any other editor follows only through an editor plug-in. The editors of
// kinds 1-3 are recognised by name (the option that opens at the line, the jump macro), but
// they are steered by window messages that no program here answers: no window of theirs is
// looked for and they are never followed. GUI thread only, but for the steps and jumps of a
// run, which its worker sends.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "defs/run_state.h"

// 1 when the editor was found (by the plug-in) or answered: lines are sent. Read by the run's
// worker.
extern std::atomic<int32_t> g_editor_follow;
extern std::atomic<int32_t> g_editor_can_jump;  // 1 when the plug-in has a jump entry or the kind is 1-5
extern int32_t g_editor_macro_cmd;  // menu command that runs the jump macro (kind 1)
extern int32_t g_editor_pid;        // the editor process started for g_editor_nc_path, 0 none
extern char g_editor_nc_path[RUN_PATH_SIZE];

// What the name at the end of an editor program path says about it.
struct EditorRecognition {
    int32_t kind;       // 0-5, or -1 when the kind stays as it was
    bool known;         // one of the six named editors or "notepad"
    const char* macro_program;  // the name the macro file's folder is taken after, or null
};
EditorRecognition editor_recognise(const char* program);

// The arguments that start the editor on path at line: the program, then the option
// template split into arguments with "%1" and "%2" replaced.
std::vector<std::string> editor_build_args(const char* program, const char* option,
                                           const char* path, int32_t line);

// The arguments that start a second window of the program, program being its own file: the
// "ExecSelf" option template split and expanded as the editor's, "%1" the NC program nc_path
// (its full name on the disk) and "%2" the current line. Without a program (null or empty) the
// arguments that would name it are left out.
std::vector<std::string> editor_self_args(const char* program, const char* nc_path);

// Opens g_nc_path in the NC editor, at the line of the last picked point (its magnitude; 0
// when none) or else the interpreter's current line, at least 1. An editor still running for
// the same NC path is not started again; one that follows and still holds it comes forward.
void editor_open_nc(int32_t picked_line);
// Moves the editor to a line (offset: character offset of the line's start).
void editor_jump_to_line(int32_t kind, int32_t line, int32_t offset);
// Line 1 moves the editor to the top, any other line one step on.
void editor_step_line(int32_t kind, int32_t line);
// The editor following a run, called by the interpreter for each line it reads: only while
// the editor was found (g_editor_follow); a jump also needs a way to jump (g_editor_can_jump).
void editor_follow_step(int32_t line);
void editor_follow_jump(int32_t line, int32_t offset);
// Ends the editor through the plug-in, or closes the file's buffer in an editor steered through
// its remote interface when this program opened it there and it holds no unsaved edits (never
// the editor itself); the started process is forgotten, never killed.
void editor_exit(int32_t kind);
// Starts program with file as its one argument; returns the process id, or -1 when it
// could not be started (told).
int32_t editor_run(const char* program, const char* file);

// Writes the jump macro "moveto 0,<line - 1>;" for a kind 1 editor; false when the file
// cannot be written.
bool editor_write_jump_macro(int32_t kind, int32_t line);
// g_editor_macro_cmd from the "EXEC_MACRO_NO" slot.
void editor_set_macro_command();
