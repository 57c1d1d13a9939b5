// Starting other programs: the script keyword EXEC and the external editors. A program is always
// started with an argument vector, never through a shell, so blanks and shell characters in file
// names and script text stay inside their argument.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Splits a command text into arguments: blanks and tabs separate; a double-quoted part keeps its
// blanks (the quotes are dropped) and may touch other text of the same argument ("a b"c is one
// argument a bc). An unmatched quote runs to the end of the text.
std::vector<std::string> proc_split_args(const char* text);

// Starts argv[0] (searched on PATH when it has no '/') with the program's environment and
// current folder, and waits without limit for it to end. Returns the exit status (0-255), 128 +
// the signal number when it was killed, or -1 when it could not be started (argv empty, the
// program not found or not executable, or the process confined by plat/sandbox.h).
int proc_run_wait(const std::vector<std::string>& argv);
// The same, with the program's standard output collected into out (its standard error stays
// the program's).
int proc_run_output(const std::vector<std::string>& argv, std::string* out);
// The same for a program that must answer at once: its standard error is discarded, and one
// still running after limit_ms milliseconds is killed and -2 returned (out keeps what it wrote).
int proc_run_output_within(const std::vector<std::string>& argv, std::string* out, int limit_ms);

// A command script's EXEC: starts argv as proc_run_wait does, one level deeper than this program
// (proc_exec_depth, handed on in the environment as VELMOR_EXEC_DEPTH), and asks stop() every
// 20 ms while the program runs; once it answers true the program is asked to end (SIGTERM) and
// then waited for.
int proc_run_exec(const std::vector<std::string>& argv, const std::function<bool()>& stop);
// How many command scripts' EXECs this program runs inside: 0 when no EXEC started it.
int proc_exec_depth();

// The file-size limit (ulimit -f): a write beyond it fails as on a full disk (EFBIG), so that a
// save or a report fails with its name said and the old file kept, instead of the signal
// (SIGXFSZ) ending the program with its temporary files left. Programs started from here get the
// signal back.
void proc_writes_fail_at_file_size_limit();

// SIGINT and SIGTERM: the first one calls request, in the signal handler (so it may only store
// to a lock-free atomic); any further one writes message and a line feed to stderr and ends the
// program at once with status 255.
void proc_catch_stop_signals(void (*request)(), const char* message);

// Starts argv like proc_run_wait, without waiting: a thread beside the program waits for it and
// then calls ended, when given, with its exit status (as proc_run_wait gives it) on that thread.
// The process id goes to *pid. False when the program could not be started.
bool proc_start_watched(const std::vector<std::string>& argv, std::function<void(int)> ended,
                        int* pid = nullptr);
// Opens a file with the program the desktop associates with it ("xdg-open") as proc_start_watched
// does; the opener gets the file's disk name (plat_disk_name). ended learns the opener's status,
// not zero when it found no program or the program failed. False when it could not be started.
bool proc_open_with_default(const char* path, std::function<void(int)> ended = {});

// Lowers the calling thread's scheduling priority one step below the program's; a thread that
// inherited a pinned processor (proc_pin_thread) is given back every processor.
void proc_lower_thread_priority();
// Keeps the calling thread on one processor (0-based); false when the system refuses. Threads
// started from it afterwards inherit that processor.
bool proc_pin_thread(int processor);

// True when the program's standard error is a terminal (progress lines are shown only there).
bool proc_stderr_is_terminal();
