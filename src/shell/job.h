// The outcome of an unattended job, which the batch program turns into its exit status, and the
// request to end the program that "end the program" commands raise instead of destroying a
// window under a running sequence.
//
// A failure here means the job could not be carried out as asked: input missing or unreadable,
// a failed load, save or image, a command that is not available here. Findings and alarms of a
// run are not failures: they are the job's result, in the reports and the run log.
#pragma once

#include <atomic>
#include <string>

#include "defs/settings.h"

extern std::atomic<int> g_job_failed;       // count of failures reported
extern std::atomic<int> g_exit_requested;   // the program is to end after the current command

// Reports text (cp932) as a message line with caption (stderr and the run log) and counts a
// failure. The caption is the reason (unless it is the program's title) and text what it
// concerns: the window shows the reason below the text as well (ui_alarm_box).
void job_fail(const char* text, const char* caption);
// The same for a file refused: the text names the file ("bad.zev - Data Destroyed!"), as every
// refusal of a file does; a null file leaves the text alone.
void job_fail_file(const char* file, const char* text, const char* caption);
// The note for a command whose only road here would be a dialog.
void job_needs_window(int id);

// The unattended form of a handler's failure: the run log gets name as a log line followed by
// tail (which ends with its own newline), stderr the same text; counts a failure.
void job_log_failure(const char* name, const char* tail);

// A named file that could not be read: the caption of its kind (and of a name that is no regular
// file, or of one whose path is longer than 255 bytes), and the text naming it as given with the
// places it was looked for ("absent.ctl (looked for: /a/absent.ctl, /b/absent.ctl)").
const char* job_unread_caption(const UnreadFile& file);
std::string job_unread_text(const UnreadFile& file);
// Says such a file with that caption and text and counts a failure. A definition file said so is
// not said again, without its name, by the check of changed definition files when the window is
// activated.
void job_fail_unread(const UnreadFile& file);

// The job of the command line only converts stock files: no NC program and no script, so it
// reads no definition.
bool job_is_conversion();
// Before a command-line job runs (in either program): says every settings, colour or definition
// file that was named and cannot be read, with the caption of its kind and the name with the places
// looked for. Each is a failure of the job, which then cuts and writes nothing; for a conversion a
// tool table, controller or machine file is only said. Returns the failures counted.
int job_say_unread_files(bool conversion);
