/*
 * Copies the live offset tables into flat float arrays, hands them to the plug-in's entry and, for
 * a GET only, copies them back. The arrays are a staging copy, so the live tables change only
 * after the plug-in has reported success, and the controller definition is written after that.
 * Both exchanges ask their own can-function first and return 0 without calling the plug-in when it
 * says no.
 */
#include "shell/pane_sync.h"

#include "defs/ctl.h"
#include "ext/plugin_state.h"

#include <algorithm>
#include <vector>

namespace {

// The plug-in's view of the tables: geometry then wear of D and of H, the work offsets by
// entry and axis.
struct SyncTables {
    // Both d and h hold geometry from 0 and wear from CTL_OFFSET_ENTRIES on; work keeps five axes
    // per entry, so entry 2, axis 3 is element 13.
    std::vector<float> d = std::vector<float>(2 * CTL_OFFSET_ENTRIES);
    std::vector<float> h = std::vector<float>(2 * CTL_OFFSET_ENTRIES);
    std::vector<float> work = std::vector<float>(CTL_WORK_OFFSETS * 5);
};

SyncTables live_tables()
{
    SyncTables t;
    std::copy_n(g_rad_offsets, CTL_OFFSET_ENTRIES, t.d.begin());
    std::copy_n(g_rad_wear, CTL_OFFSET_ENTRIES, t.d.begin() + CTL_OFFSET_ENTRIES);
    std::copy_n(g_len_offsets, CTL_OFFSET_ENTRIES, t.h.begin());
    std::copy_n(g_len_wear, CTL_OFFSET_ENTRIES, t.h.begin() + CTL_OFFSET_ENTRIES);
    for (int e = 0; e < CTL_WORK_OFFSETS; ++e)
        for (int a = 0; a < 5; ++a)
            t.work[size_t(e * 5 + a)] = float(g_work_offsets[e][a]);
    return t;
}

bool accepted()
{
    return g_plugin_sync.handle && g_sync_flag == 1;
}

}  // namespace

int pane_sync_can_get()
{
    return accepted() && g_plugin_sync.get;
}

int pane_sync_can_put()
{
    return accepted() && g_plugin_sync.put;
}

int pane_sync_get()
{
    if (!pane_sync_can_get())
        return 0;
    // Starting from the live values, entries the plug-in leaves alone come back as they were, the
    // work offsets rounded to float.
    SyncTables t = live_tables();
    int32_t ok = 0;
    g_plugin_sync.get(t.d.data(), t.h.data(), t.work.data(), &ok);
    // Whatever a failed exchange wrote stays with it: the simulation keeps the offsets it had.
    if (!ok)
        return 0;
    std::copy_n(t.d.begin(), CTL_OFFSET_ENTRIES, g_rad_offsets);
    std::copy_n(t.d.begin() + CTL_OFFSET_ENTRIES, CTL_OFFSET_ENTRIES, g_rad_wear);
    std::copy_n(t.h.begin(), CTL_OFFSET_ENTRIES, g_len_offsets);
    std::copy_n(t.h.begin() + CTL_OFFSET_ENTRIES, CTL_OFFSET_ENTRIES, g_len_wear);
    for (int e = 0; e < CTL_WORK_OFFSETS; ++e)
        for (int a = 0; a < 5; ++a)
            g_work_offsets[e][a] = t.work[size_t(e * 5 + a)];
    ctl_write_tool_offsets(0);
    ctl_write_tool_offsets(1);
    ctl_write_work_offsets();
    ctl_apply_work_offset();
    return 1;
}

int pane_sync_put()
{
    if (!pane_sync_can_put())
        return 0;
    SyncTables t = live_tables();
    int32_t ok = 0;
    g_plugin_sync.put(t.d.data(), t.h.data(), t.work.data(), &ok);
    return ok ? 1 : 0;
}
