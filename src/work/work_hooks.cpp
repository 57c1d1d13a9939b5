/*
 * Installs the hook through which the line set is remade for the current work.
 */
#include "work/work_hooks.h"

#include "defs/cfg_hooks.h"
#include "work/line_set.h"
#include "work/work.h"

namespace {

void remake_line_set()
{
    // The index is checked before g_works is addressed; without a work, null goes on.
    bool work_there = g_work_defined && g_cur_work >= 0 && g_cur_work < WORK_MAX;
    dexel_remake_line_set(work_there ? &g_works[g_cur_work] : nullptr);
}

}  // namespace

void work_attach_hooks()
{
    g_cfg_work_remake_line_set = remake_line_set;
}
