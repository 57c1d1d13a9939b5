// Files that the definitions name and a job cannot do without: the STL models of the machine's
// parts and of IMPORT tools, the DXF outlines of IMPORT-TOOL tools and the arbor lists of the
// tool table. A reader that cannot use one
// (missing, unreadable, no regular file, or damaged: empty, cut short, not a model or an outline,
// a value that is not a number or lies out of range) goes on without it, as its rules say, and notes it here;
// what read the definitions says the notes afterwards (the batch program's start, the definition
// commands, the window's start and reloads), and the batch program ends a job that has a note
// before it cuts or writes anything, so that it never cuts with a vice, a holder or a tool quietly
// missing. The readers themselves show no message.
//
// A definition file itself (tool table, controller, machine, colours) that is not empty and holds
// no line its reader knows is noted the same way as a warning: an empty file is a valid "all
// defaults" file, one of words the reader does not know is most likely the wrong file, but the job
// goes on with the defaults, as the reader's rules say.
//
// A line of the tool table or of an arbor list that holds a size below zero or a number out of
// range is refused as a damaged file is, with the file and the line; a pitch of the settings file
// that its reader replaced is said as a warning.
#pragma once

#include <atomic>
#include <string>

// How many notes were taken since the start (a file read twice counts twice; it is said once).
extern std::atomic<int> g_refusal_count;

// Notes the file the definitions name as `given`, which the reader opened (or tried) as `path`.
// Why it is refused is taken from the file as it stands: a path longer than a path can be (which
// is never opened), no regular file, missing or unreadable, else damaged.
void refusal_note(const char* given, const char* path);
// Notes the definition file `given` (opened as `path`) that holds nothing its reader knows: a
// warning, which g_refusal_count does not count.
void refusal_note_holds_nothing(const char* given, const char* path);
// Notes line line_no (from 1) of the definition file read as `path`, which holds a value the
// file cannot mean: a size below zero, or a number beyond the range of numbers (which the field
// readers saturate). Counted as a refusal: the job would cut with a tool or holder of another
// size.
void refusal_note_value(const char* path, int line_no);
// Notes a pitch of the settings file that its reader replaced by another (text: the file, the
// key, the value and what is used instead): a warning, which g_refusal_count does not count.
void refusal_note_pitch(const std::string& text);
// Whether a reader that saw these lines warns: some line not blank, none it knew. A line is given
// with the number of bytes read (plat_read_line's length): a NUL byte ends the text a reader
// parses, and a line that begins with one is no blank line but one the reader does not know.
struct RefusalLines {
    bool content = false;
    bool known = false;
    void line(const char* text, int length, bool is_known);
    bool holds_nothing() const { return content && !known; }
};
// Says every note not yet said, one message each in the language of the texts in use: the
// caption tells why ("Data Destroyed!", "The file does not exist or cannot be read!", "The file is
// not a regular file.", "The path is longer than 255 bytes.", "The file holds nothing this
// program reads: its defaults are used.", "The file holds a size below zero or a number out of
// range.", "The settings hold a pitch that cannot be used: another is used."), the text names
// the file as given and where it was looked for, the file and the line of the value, or the pitch
// replaced. Headless on stderr and in the run log.
void refusal_say();
