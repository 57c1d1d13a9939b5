#include "sim/chk_step.h"

#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "kin/kin_chain.h"
#include "nc/nc_text.h"
#include "sim/chk_arbor.h"
#include "sim/chk_head.h"
#include "sim/sim_move.h"
#include "work/cut_step.h"

namespace {

bool any_on(CheckPair first, CheckPair last)
{
    for (int p = first; p <= last; p++)
        if (g_check_switches.pair[p] >= 1)
            return true;
    return false;
}

// The layout tools of a cutting step stand apart from the machine position of the run: the
// in-move form takes their own. The cutter is never measured, so it only raises flags.
void cutter_at(const double pos[5], const double tip[3])
{
    chk_arbor_interference_move(0, g_profile_tool_count, g_profile_tool_box.min,
                                g_profile_tool_box.max, g_profile_tool_box.corners, pos, tip);
}

}  // namespace

void sim_attach_hooks()
{
    g_cut_step_arbor_check = cutter_at;
    g_nc_process_restart_hook = sim_move_flush;
}

void chk_run_structure_checks()
{
    // The cutter is the tool part of the profile; the arbor starts at the cutter's top ring.
    if (any_on(PAIR_TOOL_VICE, PAIR_TOOL_BASIC))
        chk_arbor_interference(0, g_profile_tool_count, g_profile_tool_box.min,
                               g_profile_tool_box.max, g_profile_tool_box.corners, g_tool_tip);
    if (any_on(PAIR_ARBOR_VICE, PAIR_ARBOR_BASIC) && g_profile_count > g_profile_tool_count &&
        g_profile_tool_count > 0)
        chk_arbor_interference(g_profile_tool_count - 1, g_profile_count,
                               g_profile_arbor_box.min, g_profile_arbor_box.max,
                               g_profile_arbor_box.corners, g_tool_tip);
    if (any_on(PAIR_HEAD2_WORK, PAIR_HEAD2_BASIC))
        chk_head2_interference();
    if (any_on(PAIR_HEAD1_WORK, PAIR_HEAD1_BASIC))
        chk_head1_interference();
    if (any_on(PAIR_HEAD_WORK, PAIR_HEAD_BASIC))
        chk_head_interference();
}
