// The report files of a run: the interference report ("interference.txt", one record per NC
// block with findings in pause mode) or instead the per-step report ("interference2.txt",
// switched on by such a file existing in the current folder before the run), the cutting-limit
// log ("limitp.txt" / "limitsp.txt"), the warning file named after the NC program, and the
// structure-pair suffixes of the measurement report. Every file is begun on its first write
// (emptied then), in the current folder, and staged as every report is (util_open_output_file):
// it reaches the disk whole when it is closed. A file that cannot be opened or completed is
// said with its name, once, and counted (rep_unwritten_reports); the run goes on without it.
// The formats are read by users and their tools, so they cannot change.
//
// Written by the worker (sim/sim_move.cpp, sim/sim_tool.cpp) and the rotary-axis solution's
// long-move hook; closed by the run's end logic (shell/run_control.h).
#pragma once

#include <cstdio>
#include <string>

// ---- Interference reports -------------------------------------------------------------
extern FILE* g_interf2_file;        // the run's interference report stream, or null
extern int g_interf2_wanted;        // the per-step report is active
extern int g_interf2_last_line;     // line of the last heading in "interference2.txt"

// The block reference "%d:%s", or "%s:%d:%s" inside a sub-program (the block text keeps its
// line end).
std::string rep_block_ref();
// Opens "interference2.txt" when the step has a pause-mode finding and the file exists.
void rep_open_interference2();
// Heading (when the line changed) and the kind list of one alarm step, then ":".
void rep_write_interference2_line();
// The block record to "interference.txt" (unless the per-step report is active), then the
// block text, the cleared record and the count 2 (the window pauses before the next block).
void rep_write_interference();
// The name of the first recorded kind, with " Collide" / "干渉" unless it stands alone, into
// g_alarm_block_text.
void rep_interference_kind_names();
// End of a run: reports an unreported block, closes the stream (true when it was open and its
// report is written).
bool nc_show_interference_file();

// ---- Cutting-limit log ------------------------------------------------------------------
extern FILE* g_limit_log;
extern int g_limit_log_kind;        // 1 "limitp.txt", 2 "limitsp.txt"
extern int g_limit_log_lines;

// Opens the log for tool n when its limit mode logs (11, 12); nothing otherwise.
void rep_open_limit_log(int tool_no);
// One line over the limit: the block position, the compared value and "(A)\n".
void rep_write_limit_line(const double tip[3], const double mach[5], double value);
// Closes the log; the name of the file to open for the user, or "" when it got no line or could
// not be written.
std::string rep_close_limit_log();

// ---- Warning file -----------------------------------------------------------------------
extern FILE* g_warning_file;
extern std::string g_warning_path;
extern int g_warning_count;

// The warning file's name for an NC path: its extension replaced by "_warning.txt", or that
// appended when the file name has none.
std::string rep_warning_name(const char* nc_path);
void rep_open_warning_file();
// The long rotary move warning (angles before and after, degrees).
void rep_warn_rotary_long_move(double r1_before, double r2_before, double r1_after, double r2_after);
// Closes the file; its name when warnings were written, else "" (also when it could not be
// written).
std::string rep_close_warning_file();

// ---- Measurement report suffixes --------------------------------------------------------
void rep_put_interference_pair();
void rep_put_taper_pair();

// The reports of the run that could not be opened or written (each said with its name): the
// run's job did not give all it was asked for.
int rep_unwritten_reports();
// Forgets every stream and count of a previous run (closing what is still open).
void rep_reset_run();
