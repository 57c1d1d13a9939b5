// Editors that follow the run through their own remote interface: gvim, steered through a Vim
// server of this program's ("VELMOR", unless the editor option names another with
// --servername), and emacsclient, steered through the Emacs server it reaches (the user's own,
// or the one the option names with -s or -f). Each is told its file by the file's full disk
// name and answers on its standard output; a call that gets no answer within a moment is
// given up, so a hung editor never holds the program.
//
// Opening, bringing forward and closing run on the GUI thread and wait for the editor's
// answer. Moving to a line may come from any thread (the run's worker steps the editor at
// every line it reads): the line is handed to a thread of this module that sends only the
// newest one, so a run never waits for the editor and a slow editor skips lines rather than
// lagging behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The kinds of g_editor_kind these editors take (1-3 are the window-message editors); the NC
// editor's program is recognised by the end of its name (editor_recognise).
enum {
    EDITOR_KIND_GVIM = 4,
    EDITOR_KIND_EMACS = 5,
};

// The editor option that opens the file at the line, which the default option "%1" becomes.
const char* editor_remote_line_option(int32_t kind);
// The arguments that start the editor (program, option arguments): for gvim this program's
// server name goes before them when they name none.
std::vector<std::string> editor_remote_open_args(int32_t kind, std::vector<std::string> args);
// The client's program and the server arguments of the open arguments: the command every later
// call to the same editor starts with.
std::vector<std::string> editor_remote_client(int32_t kind, const std::vector<std::string>& args);

// True when the editor answers that it holds file (a full disk name) in a buffer.
bool editor_remote_holds(int32_t kind, const std::vector<std::string>& client,
                         const std::string& file);

// From now on the editor follows: lines go to it. opened_here: the file was not open in it
// before this program opened it, so the file's buffer is this program's to close.
void editor_remote_follow(int32_t kind, const std::vector<std::string>& client,
                          const std::string& file, bool opened_here);
// True while an editor follows.
bool editor_remote_following();
// The followed editor shows line (1 at least) of its file; the newest line of several waiting
// wins. Any thread.
void editor_remote_goto(int32_t line);
// Brings the followed editor's window with the file to the front; false (and the editor is
// forgotten) when it no longer holds the file.
bool editor_remote_bring_forward();
// Stops following. close: the file's buffer is closed when this program opened it and it holds
// no unsaved edits; the editor itself, its other files and its server stay.
void editor_remote_forget(bool close);
