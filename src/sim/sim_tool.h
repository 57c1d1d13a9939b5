// Tool changes inside a run, the measurement report and the work snapshots per tool stretch.
//
// The worker (sim/sim_worker.cpp) calls sim_tool_change after a block that named a tool or
// asked for M6; the change follows the machine's ATC mode (1: any T word changes, 3: T prepares
// and M6 changes, other modes: M6 changes). At each change the finished stretch's report line
// is written and, when the NC program asked for it ("SAVE WORK AT EACH PROCESS"), the work is
// saved as "<base>_<stretch>_T<tool>.ZEV" if that stretch removed material. The window side
// opens the measurement report at run start and closes it at the end.
#pragma once

#include <cstdio>
#include <string>

#include "sim/sim_measure.h"

// The tool-change move (comb holders): the current move is the change, from g_prev_tool_no.
// 1: the next move is the change; 2: the move handed to the stepper is it (cleared after it).
extern int g_tool_shift_pending;
extern int g_prev_tool_no;
// Makes the move about to be stepped the tool-change move when one is pending: a rapid whose
// start X, Y, Z move by the new tool's offset in the comb holder minus the old tool's.
void sim_tool_shift_move();
// The measurement report of the run, or null, and its path.
extern FILE* g_report_file;
extern std::string g_report_path;
// At least one interpolation step was made since the last report line.
extern int g_tool_stepped;
// The measured maxima: 0 protrusion length, 1 Lu, 2 Lt, 3 height, 4 tip width, 5 centre
// height, 6 gauge length, 7 kept for the holder passes.
enum { MEASURE_VALUES = 8 };
extern double g_measure_max[MEASURE_VALUES];

// 1 when a measurement mode is on ("ARBOR CHECK", "HEIGHT CHECK" or "CHIP-W CHECK" at OUTPUT).
int sim_measure_mode_on();
// The measurement report's file name for the current settings (before the folder is joined).
const char* sim_measure_report_name();
// Opens the report at run start (folder g_dir_length) and writes the NC path line; false when
// the run asks for a report and it cannot be opened (said with its name: "Write protect", or a
// path longer than 255 bytes).
bool sim_open_measure_report();
// The report line of the current tool (only after a step was made with it).
void rep_put_tool_length_info();
// Closes the report, which reaches its file only now, whole: MEASURE_REPORT_NONE when none was
// open, _WRITTEN, or _FAILED when it could not be written (said, with its name; the file keeps
// what it held).
enum { MEASURE_REPORT_NONE, MEASURE_REPORT_WRITTEN, MEASURE_REPORT_FAILED };
int sim_close_measure_report();

struct ToolDef;
// The display name of a tool's kind in the current language (the tool pane and the tool-length
// report): the tool table's own name text when it gave one, "No Tool" for an undefined tool.
// out holds at least 64 bytes.
void ui_tool_kind_name(const ToolDef* tool, char* out);

// The tool change of the block just interpreted.
void sim_tool_change();
// Forgets which missing tools the run log has named (each is named once per run).
void sim_tool_run_start();
// The snapshot of the finished stretch, at a tool change and once at the end of the run.
void sim_write_snapshot();
// Marks the current stretch as having removed material.
void sim_mark_stretch_cut();
