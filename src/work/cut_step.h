// The cutting step of gang layouts: tools mounted together ("LAYOUT1" lines of the tool table)
// move with the current tool. The step cuts the current tool at the current pose and the other
// layout tools at theirs: tools at the current tool's offsets cut at the same pose, tools at
// other offsets at the position shifted by the offset difference, and what those hit is
// recorded per tool and raised as ATTACHMENT or tool interference. The simulation calls it
// instead of the cut at a pose when the current tool belongs to a layout (or no tool is
// current and several tools have a layout line); the main window and the control-point
// dialog call it too.
//
// While a step runs it switches the current tool, so the step (and a run's tool change) and the
// view's rebuild of the tool display list exclude each other: the view brackets its rebuild with
// work_tool_list_begin / work_tool_list_end, and each side waits, in 10 ms sleeps, while the
// other holds the tool.
#pragma once

#include "defs/tool.h"

#include <atomic>
#include <cstdint>

// Result of a layout tool's last cut, per tool number (read by the alarm texts).
struct LayoutToolResult {
    int32_t code;               // 0 none, 5 removed material, 6 VICE, 7 TABLE, 8 TABLE1, 9 TABLE2
    int32_t arbor_flag, taper_flag, length_flag, chip_flag;
    int32_t vice_flag, table_flag, table1_flag, table2_flag;
    int32_t tool_change;        // g_tool_change_active at the time
    int32_t line_no;            // g_line_no at the time
    double mach_pos[5];         // g_mach_pos at the time
};

extern LayoutToolResult g_layout_results[TOOL_LAYOUT_MAX + 1];
extern int32_t g_layout_same_pos;    // another layout tool has the current tool's offsets
extern int32_t g_layout_alarm_code;  // last non-zero code of the step
extern double g_layout_pos[5];       // machine position of the layout tool being cut
extern double g_layout_tip[3];
extern double g_layout_axis[3];

// 1 while the view rebuilds the tool display list / while a cutting step runs. Set only
// through the functions below.
extern std::atomic<int> g_cut_busy;
extern std::atomic<int> g_cut_step_active;

// The check of the cutter against the fixed machine parts (vice, tables, basic model) at a
// machine position and its tool tip: raises the tool pair flags. A layout tool is checked where
// it stands, not where the current tool does. Set by sim_attach_hooks; null: no check.
extern void (*g_cut_step_arbor_check)(const double pos[5], const double tip[3]);

// One cutting step of the current tool and its layout tools at the current position, each
// swept from where it stood at the program position from_prog (null: each tool at its pose
// alone); `from` is the current tool's pose there (work/cut_pose.h). A step whose path bends
// gives the current tool's via_n poses `via` on the way and the arc its tip runs on (null: none),
// as work_cut_path takes them: every layout tool follows the same path, its place beside the
// current tool carried along.
struct CutFrom;
struct CutArc;
void work_cut_step(const CutFrom* from = nullptr, const double* from_prog = nullptr,
                   const CutFrom* via = nullptr, int32_t via_n = 0, const CutArc* arc = nullptr);

// The view's side of the exclusion.
void work_tool_list_begin();
void work_tool_list_end();
// A tool change of a run holds the tool the same way as a cutting step, so that the view never
// copies a tool that is only half selected.
void work_tool_change_begin();
void work_tool_change_end();
