/*
 * Holds the shared check flags, all zero at program start.
 */
#include "sim/alarm_flags.h"

ChkCutFlags g_chk_cut_flags;
int32_t g_chk_cut_done = 0;
