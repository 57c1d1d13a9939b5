/*
 * Holds the findings of a cutting step and the block record, with the one routine that resets the
 * step's part. The cutting code and the checks write plain globals, so alarm_clear_flags has to
 * run before a step starts; otherwise findings of the step before would still stand.
 */
#include "work/alarm_flags.h"

#include "work/cut_touch.h"

#include <cstring>

ChkCutFlags g_chk_cut_flags;
int32_t g_chk_cut_done = 0;
int32_t g_chk_cut_deep = 0;

int32_t g_chk_pair_flags[CHECK_PAIR_COUNT] = {};
// These names are references into g_chk_pair_flags, not separate ints. A check that raises one
// name also sets the array element, and zeroing the array resets the names with it.
int32_t& g_chk_tool_vice = g_chk_pair_flags[PAIR_TOOL_VICE];
int32_t& g_chk_tool_table2 = g_chk_pair_flags[PAIR_TOOL_TABLE2];
int32_t& g_chk_tool_table1 = g_chk_pair_flags[PAIR_TOOL_TABLE1];
int32_t& g_chk_tool_table = g_chk_pair_flags[PAIR_TOOL_TABLE];
int32_t& g_chk_tool_basic = g_chk_pair_flags[PAIR_TOOL_BASIC];
int32_t& g_chk_arbor_vice = g_chk_pair_flags[PAIR_ARBOR_VICE];
int32_t& g_chk_arbor_table2 = g_chk_pair_flags[PAIR_ARBOR_TABLE2];
int32_t& g_chk_arbor_table1 = g_chk_pair_flags[PAIR_ARBOR_TABLE1];
int32_t& g_chk_arbor_table = g_chk_pair_flags[PAIR_ARBOR_TABLE];
int32_t& g_chk_arbor_basic = g_chk_pair_flags[PAIR_ARBOR_BASIC];
int32_t& g_chk_head2_work = g_chk_pair_flags[PAIR_HEAD2_WORK];
int32_t& g_chk_head2_vice = g_chk_pair_flags[PAIR_HEAD2_VICE];
int32_t& g_chk_head2_table = g_chk_pair_flags[PAIR_HEAD2_TABLE];
int32_t& g_chk_head2_basic = g_chk_pair_flags[PAIR_HEAD2_BASIC];
int32_t& g_chk_head1_work = g_chk_pair_flags[PAIR_HEAD1_WORK];
int32_t& g_chk_head1_vice = g_chk_pair_flags[PAIR_HEAD1_VICE];
int32_t& g_chk_head1_table1 = g_chk_pair_flags[PAIR_HEAD1_TABLE1];
int32_t& g_chk_head1_table = g_chk_pair_flags[PAIR_HEAD1_TABLE];
int32_t& g_chk_head1_basic = g_chk_pair_flags[PAIR_HEAD1_BASIC];
int32_t& g_chk_head_work = g_chk_pair_flags[PAIR_HEAD_WORK];
int32_t& g_chk_head_vice = g_chk_pair_flags[PAIR_HEAD_VICE];
int32_t& g_chk_head_table2 = g_chk_pair_flags[PAIR_HEAD_TABLE2];
int32_t& g_chk_head_table1 = g_chk_pair_flags[PAIR_HEAD_TABLE1];
int32_t& g_chk_head_table = g_chk_pair_flags[PAIR_HEAD_TABLE];
int32_t& g_chk_head_basic = g_chk_pair_flags[PAIR_HEAD_BASIC];

// Read by the same CheckPair index as g_chk_pair_flags, so the entries must stay in that enum's
// order. The largest code, 45, gives block slot 52, the last of the 53.
const int g_chk_pair_codes[CHECK_PAIR_COUNT] = {
    11, 12, 13, 14, 17,          // tool vs VICE, TABLE2, TABLE1, TABLE, BASIC
    18, 19, 20, 21, 24,          // arbor
    25, 26, 27, 30,              // HEAD2 vs WORK, VICE, TABLE, BASIC
    31, 32, 33, 34, 37,          // HEAD1 vs WORK, VICE, TABLE1, TABLE, BASIC
    38, 39, 40, 41, 42, 45,      // HEAD vs WORK, VICE, TABLE2, TABLE1, TABLE, BASIC
};

int32_t g_chk_struct_code = 0;
int32_t g_chk_tool_code = 0;
int32_t g_chk_report_code = 0;
int32_t g_chk_taper_code = 0;

int32_t g_sim_pose_saved = 0;

uint8_t g_alarm_block_flags[ALARM_BLOCK_SLOTS] = {};
char g_alarm_block_text[ALARM_BLOCK_TEXT_SIZE] = {};

void alarm_clear_flags()
{
    // Value-initialisation zeroes the whole struct, so a field added to ChkCutFlags is reset here
    // without a further line.
    g_chk_cut_flags = ChkCutFlags{};
    g_chk_cut_done = 0;
    g_chk_cut_deep = 0;
    std::memset(g_chk_pair_flags, 0, sizeof g_chk_pair_flags);
    g_chk_struct_code = 0;
    g_chk_tool_code = 0;
    work_touch_clear();
}
