// The run log: "velmor.log" in the log folder, a text file that only grows.
//
// One entry is one line: the local date and time "2024/03/05 09:07:03", the cp932 full-width colon
// (bytes 0x81 0x46), the entry's text, then whatever the writer adds and the newline. Writers open
// the log, start the line with log_write_line, add to it with log_append and close it; the
// simulation's alarm reports and the script runner keep it open across many lines. Writing while
// the log is closed (or could not be opened) does nothing.
//
// A line that is written in pieces (a run's NC path, later its alarm) is kept in memory until its
// newline and then written whole, so that an entry of another thread never lands inside it.
#pragma once

#include <cstdio>

// The open run log, or null.
extern FILE* g_run_log;
// The folder of the run log (empty: the current folder).
extern char g_dir_log[256];

void log_open();
// Starts a line: the stamp and text, with no newline.
void log_write_line(const char* text);
// Adds text to the line under way; each newline in it completes the line, which is then written.
void log_append(const char* text);
// Closing the outermost writer writes what is left of an unfinished line as it stands.
void log_close();

// A whole entry (stamp, text, newline): written into the open log, or the log is opened and closed
// around it. Safe on any thread; the platform layer's notes and headless messages come here.
void log_entry(const char* text);

// A finding in the data a job reads (an NC word passed over, a tool the table lacks): an entry,
// and, when nobody watches a window (g_batch_quiet), a line on stderr as well, where such a job
// shows its alarms, so that it is not lost with a log that cannot be written. The same text of
// the same program is said there once: the data check before a run reads the program too.
void log_data_message(const char* text);

// A log that cannot be opened or stops taking lines (a folder of that name, a link loop, a folder
// without rights, a full disk) is said once per name on stderr when nobody watches a window; the
// window shows no box for it. One that is no regular file is said as every such output is
// (util_say_not_regular_output).
