/*
 * Defines the shared ignore state, which starts with the work available.
 */
#include "work/work_enable.h"

int32_t g_work_ignore = 0;
