// Check flags of the current step that the cutting code and the structure checks raise and the
// simulation turns into alarms ("Arbor interfered.", "Cut in an invalid part of tool length.",
// "TOOLvsVICE interfered.", ...), and the block record of the findings kept for the reports.
//
// The step flags are cleared together by alarm_clear_flags before every cutting step; cutting
// (work/) raises g_chk_cut_flags and g_chk_cut_done, the structure and arbor checks (sim/chk_*)
// raise the pair flags and the structure codes. The block record lives from the first recorded
// step of a block until the block is reported (sim/rep_files.h) or the user continues. All of it
// is written by the thread that runs the step (the run's worker) and read by the window only
// after the worker has ended or while it waits in the redraw handshake. Cutting is the lowest
// layer that raises them, so they live with the work model; the alarm policy (sim/alarm.h)
// turns them into alarms.
#pragma once

#include <cstdint>

#include "defs/settings.h"   // CheckPair, CHECK_PAIR_COUNT

struct ChkCutFlags {
    int32_t arbor;
    int32_t taper;
    int32_t over_length;
    int32_t over_chip;
    int32_t attachment;
    int32_t too_heavy;
};

extern ChkCutFlags g_chk_cut_flags;
// 1 when the cutting step removed material.
extern int32_t g_chk_cut_done;
// 1 when the step removed material deeper than the crash depth inside what removed it, for a
// step that asked (g_cut_deep_check, work/cut_deep.h).
extern int32_t g_chk_cut_deep;

// One flag per structure pair, indexed by CheckPair (defs/settings.h). The names below are
// the same ints, for the checks that raise one pair.
extern int32_t g_chk_pair_flags[CHECK_PAIR_COUNT];
extern int32_t& g_chk_tool_vice;
extern int32_t& g_chk_tool_table2;
extern int32_t& g_chk_tool_table1;
extern int32_t& g_chk_tool_table;
extern int32_t& g_chk_tool_basic;
extern int32_t& g_chk_arbor_vice;
extern int32_t& g_chk_arbor_table2;
extern int32_t& g_chk_arbor_table1;
extern int32_t& g_chk_arbor_table;
extern int32_t& g_chk_arbor_basic;
extern int32_t& g_chk_head2_work;
extern int32_t& g_chk_head2_vice;
extern int32_t& g_chk_head2_table;
extern int32_t& g_chk_head2_basic;
extern int32_t& g_chk_head1_work;
extern int32_t& g_chk_head1_vice;
extern int32_t& g_chk_head1_table1;
extern int32_t& g_chk_head1_table;
extern int32_t& g_chk_head1_basic;
extern int32_t& g_chk_head_work;
extern int32_t& g_chk_head_vice;
extern int32_t& g_chk_head_table2;
extern int32_t& g_chk_head_table1;
extern int32_t& g_chk_head_table;
extern int32_t& g_chk_head_basic;

// Alarm code of each pair (11 .. 45); its block-record slot is the code + 7.
extern const int g_chk_pair_codes[CHECK_PAIR_COUNT];

// Structure codes of the in-move checks (tens: head model, units: partner), cleared with the
// flags; the measurement report's pair codes (kept per tool line, cleared by the report line).
extern int32_t g_chk_struct_code;
extern int32_t g_chk_tool_code;
extern int32_t g_chk_report_code;
extern int32_t g_chk_taper_code;

// The step's pose was saved as the alarm pose for a finding (cleared at run start).
extern int32_t g_sim_pose_saved;

// The block record. Slots: 0 RAPID(G00), 1 ARBOR, 2 OVER LENGTH, 3 OVER CHIP, 4 TAPER,
// 5 TOO FAST, 6 ATTACHMENT, 7 SPINDLE, 8 LOW SPINDLE, 9 OVER SPINDLE, 10-17 unused, a pair at
// its alarm code + 7. The count (g_alarm_block_count) is kept with the interpreter's run state
// (nc/nc_state.h): 0 nothing, 1 recorded and not reported, 2 reported, the run pauses.
enum {
    ALARM_SLOT_RAPID = 0,
    ALARM_SLOT_ARBOR = 1,
    ALARM_SLOT_OVER_LENGTH = 2,
    ALARM_SLOT_OVER_CHIP = 3,
    ALARM_SLOT_TAPER = 4,
    ALARM_SLOT_TOO_FAST = 5,
    ALARM_SLOT_ATTACHMENT = 6,
    ALARM_SLOT_SPINDLE = 7,
    ALARM_SLOT_LOW_SPINDLE = 8,
    ALARM_SLOT_OVER_SPINDLE = 9,
    ALARM_BLOCK_SLOTS = 53,
    ALARM_BLOCK_TEXT_SIZE = 64,
};
extern uint8_t g_alarm_block_flags[ALARM_BLOCK_SLOTS];
extern char g_alarm_block_text[ALARM_BLOCK_TEXT_SIZE];

// Clears the step flags and the structure codes (not the report codes or the block record), and
// forgets where the step's tool met the material (work/cut_touch.h).
void alarm_clear_flags();
