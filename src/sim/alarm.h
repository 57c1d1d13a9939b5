// The stop-or-record policy of the run's checks and the alarms by code.
//
// Per step the worker (sim/sim_move.cpp) clears the flags (alarm_clear_flags), lets cutting and
// the structure checks raise them, asks alarm_any_flag, and for a step judged an alarm step
// calls alarm_record_block, which records the findings whose setting is pause ("STOP") in the
// block record and says whether the run must end now. When a run has ended on a finding the
// window side (shell/run_control.h) picks the code with alarm_pick_code and shows it with
// alarm_show: a message box, or in a run whose alarms go to the run log, "(line) - text"
// continuing the run log's open line (the caller ends the line).
//
// Codes: 1-10 cutting, RAPID and spindle findings; 11-45 structure pairs (15, 16, 22, 23, 28,
// 29, 35, 36, 43, 44 unused); 91 over stroke; 100 + the interpreter's stop code (101-106, 108,
// 109). Texts are cp932.
#pragma once

#include <string>

#include "work/alarm_flags.h"   // alarm_clear_flags

// Step flags.
// 1 when a structure pair flag is raised (the cutting flags are the worker's to test).
int alarm_any_flag();

// Cutting-side facts of the step, as every decision reads them: a work is defined and material
// was removed; the move counts as rapid for the RAPID check (rapid, or feed at or above the
// "RAPID FEEDRATE" threshold); the spindle is stopped; S is outside the allowed range while
// the spindle turns forward.
bool alarm_cut_counts();
bool alarm_move_is_rapid();
bool alarm_move_too_fast();
bool alarm_spindle_stopped();
bool alarm_spindle_out_of_range();

// Policy.
// 1 when a raised finding has its setting at break.
int alarm_must_stop();
// Records the pause-mode findings of the step; 1 = end the run now, 0 = go on.
int alarm_record_block();
// The code of a run that ended on a finding. too_heavy_latched: the cutting limit in a stopping
// mode was exceeded in the last block.
int alarm_pick_code(int too_heavy_latched);
// The code of the last alarm picked in this program's life (0 none).
extern int g_last_alarm_code;

// Texts and showing.
// The alarm text of code in the current language ("" for a code outside the table). for_log
// selects the run-log wording where it differs (codes 1 and 103).
std::string alarm_text(int code, bool for_log);
// Shows the alarm: a message box with body as its text and the alarm text as its caption, or
// with log_only "(%d) - " and the text written to the open run log, without a line end. A code
// outside the table shows nothing.
void alarm_show(int log_only, const char* body, int code);
// The first raised pair as its alarm, else code 1; never log-only.
void alarm_show_interference();
// The gang-layout ("KUSHIHA") form of codes 8 and 11-14: the first layout tool that interfered
// in the last step names itself in the body; shows nothing when none did.
void alarm_tool_change_text(int log_only, const char* body, int code);
// The common tail: the message box, or the log-only line, of a text pair.
void alarm_log_line(int log_only, const char* body, const char* english, const char* japanese);
