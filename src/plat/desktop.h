// The desktop's text editor: the editor that the settings' default editor program "notepad"
// starts. It is the program the desktop opens plain text with (the handler of "text/plain" that
// "xdg-mime query default text/plain" names, started by its desktop entry's Exec line), else
// the program $VISUAL names when that is a graphical one. A terminal editor (an entry with
// Terminal=true, a $VISUAL such as vi or nano) is never taken: the window program has no
// terminal to show it in. "xdg-open" is no road to it: a file ending in ".nc" opens the NetCDF
// viewer there.
#pragma once

#include <string>
#include <vector>

// The argument vector that opens files in the desktop's text editor: the editor's own
// arguments with the files where its Exec line takes them (after them when it names no place).
// False when the desktop names no graphical text editor.
bool plat_text_editor_argv(const std::vector<std::string>& files, std::vector<std::string>* argv);

// The argument vector of a desktop entry's Exec line for files: %f and %u take the first file,
// %F and %U all of them, each as an argument of its own; the other field codes (%i, %c, %k and
// the deprecated ones) are left out and "%%" is a percent sign. A line that takes no file gets
// the files after its arguments.
std::vector<std::string> plat_desktop_exec_argv(const char* exec,
                                                const std::vector<std::string>& files);
// True when a $VISUAL command (its program and arguments) names a terminal editor.
bool plat_is_terminal_editor(const char* command);
