#include "sim/sim_measure.h"

#include <algorithm>
#include <cstring>

#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "kin/kin_axes.h"
#include "kin/kin_chain.h"
#include "kin/kin_rotary.h"
#include "nc/nc_state.h"
#include "sim/chk_arbor.h"
#include "sim/chk_head.h"
#include "sim/sim_tool.h"
#include "work/alarm_flags.h"
#include "work/cut_check.h"
#include "work/cut_shank.h"
#include "work/cut_state.h"

namespace {

enum { MEASURE_LENGTH = 0, MEASURE_LU = 1, MEASURE_LT = 2, MEASURE_GAUGE = 6 };

bool any_pair_on(CheckPair first, CheckPair last)
{
    for (int p = first; p <= last; p++)
        if (g_check_switches.pair[p] >= 1)
            return true;
    return false;
}

bool has_neck_stages(uint32_t kind) { return kind == TOOL_LEN_2 || kind == TOOL_LEN_3; }

// The Lu loop applies: a LENGTH2/LENGTH3 tool whose shank rings lie between its cutter and its
// top, with an arbor pair switched on (the shank is checked with the holder's pairs).
bool neck_loop_applies()
{
    return has_neck_stages(g_cur_tool_length.kind) && g_profile_neck_index > 0 &&
           g_profile_neck_index < g_profile_tool_count - 1 && any_pair_on(PAIR_ARBOR_VICE, PAIR_ARBOR_BASIC);
}

// The base pose of the step with the tool d longer: the tip stays, so the machine stands d
// further back along the tool axis. The shift is the inverse chain's answer for the tip moved
// along the axis, added to the base pose, so a pose whose tip the chain put elsewhere (a
// three-axis machine, a length offset) is shifted alike. origin is the moved tip: the point the
// checks pose the tool's rings from.
void lengthened_pose(const double base[5], double d, double pos[5], double origin[3])
{
    const double angles[2] = {base[3], base[4]};
    double moved[3], m0[3], m1[3];
    for (int i = 0; i < 3; i++)
        moved[i] = g_tool_tip[i] + d * g_tool_axis[i];
    kin_rotate_pos(g_tool_tip, angles, m0);
    kin_rotate_pos(moved, angles, m1);
    for (int i = 0; i < 3; i++) {
        pos[i] = base[i] + (m1[i] - m0[i]);
        origin[i] = moved[i];
    }
    pos[3] = base[3];
    pos[4] = base[4];
}

// One try of a holder part lengthened by d: the partner code of the first hit, 0 when clear.
int part_hit(int first_ring, int ring_end, const ToolProfileBox& box, const double base[5], double d)
{
    double pos[5], origin[3];
    lengthened_pose(base, d, pos, origin);
    chk_arbor_interference_move(first_ring, ring_end, box.min, box.max, box.corners, pos, origin);
    return g_chk_tool_code;
}

// One try of the heads with the tool d longer: the structure code of the first hit, 0 when clear.
int heads_hit(const double base[5], double d)
{
    double pos[5], origin[3];
    lengthened_pose(base, d, pos, origin);
    if (any_pair_on(PAIR_HEAD2_WORK, PAIR_HEAD2_BASIC)) {
        chk_head2_interference_move(pos);
        if (g_chk_struct_code > 0)
            return g_chk_struct_code;
    }
    if (any_pair_on(PAIR_HEAD1_WORK, PAIR_HEAD1_BASIC)) {
        chk_head1_interference_move(pos);
        if (g_chk_struct_code > 0)
            return g_chk_struct_code;
    }
    if (any_pair_on(PAIR_HEAD_WORK, PAIR_HEAD_BASIC)) {
        chk_head_interference_move(pos);
        if (g_chk_struct_code > 0)
            return g_chk_struct_code;
    }
    return 0;
}

// The cutter against the fixed parts, raising its pair flags as in any step. The shank of a
// LENGTH2/LENGTH3 tool is lengthened by the Lu loop, so the cutter then ends at the neck.
void check_cutter()
{
    if (!any_pair_on(PAIR_TOOL_VICE, PAIR_TOOL_BASIC) || g_profile_tool_count <= 0)
        return;
    int end = g_profile_tool_count;
    if (neck_loop_applies())
        end = g_profile_neck_index + 1;
    const ToolProfileBox& b = g_profile_tool_box;
    chk_arbor_interference(0, end, b.min, b.max, b.corners, g_tool_tip);
}

// Lu: the neck under the shank lengthened until the shank clears; the protrusion follows.
void neck_loop(const double base[5])
{
    if (!neck_loop_applies())
        return;
    const double stored_lu = g_cur_tool_length.value[1];
    const double rest = g_cur_tool_length.value[0] - stored_lu;
    double lu = std::max({stored_lu, g_measure_max[MEASURE_LU], g_need_shank_length});
    while (rest + lu < SIM_MEASURE_LIMIT) {
        int code = part_hit(g_profile_neck_index, g_profile_tool_count, g_profile_shank_box, base,
                            lu - stored_lu);
        if (code <= 0)
            break;
        g_chk_taper_code = code;
        lu += SIM_MEASURE_STEP;
    }
    g_measure_max[MEASURE_LU] = std::max(g_measure_max[MEASURE_LU], lu);
    g_measure_max[MEASURE_LENGTH] = std::max(g_measure_max[MEASURE_LENGTH], rest + lu);
}

// The protrusion lengthened until the holder clears, then the gauge length until the heads
// clear. Both need a holder: without one the protrusion has no meaning.
void holder_and_head_loops(const double base[5])
{
    if (!g_cur_arbor.present)
        return;
    const double stored = g_cur_tool_length.value[0];
    double length = std::max({stored, g_measure_max[MEASURE_LENGTH], g_need_arbor_length});
    if (any_pair_on(PAIR_ARBOR_VICE, PAIR_ARBOR_BASIC) && g_profile_count > g_profile_tool_count &&
        g_profile_tool_count > 0) {
        while (length < SIM_MEASURE_LIMIT) {
            int code = part_hit(g_profile_tool_count - 1, g_profile_count, g_profile_arbor_box, base,
                                length - stored);
            if (code <= 0)
                break;
            g_chk_report_code = code;
            length += SIM_MEASURE_STEP;
        }
    }
    double gauge = std::max(g_measure_max[MEASURE_GAUGE], g_tool_arbor_base + length);
    length = gauge - g_tool_arbor_base;
    if (any_pair_on(PAIR_HEAD2_WORK, PAIR_HEAD_BASIC)) {
        while (length < SIM_MEASURE_LIMIT) {
            int code = heads_hit(base, gauge - kin_tool_len());
            if (code <= 0)
                break;
            g_chk_report_code = code;
            gauge += SIM_MEASURE_STEP;
            length = gauge - g_tool_arbor_base;
        }
    }
    g_measure_max[MEASURE_LENGTH] = std::max(g_measure_max[MEASURE_LENGTH], length);
    g_measure_max[MEASURE_GAUGE] = std::max(g_measure_max[MEASURE_GAUGE], gauge);
}

}  // namespace

int sim_length_measuring()
{
    const CheckSwitches& c = g_check_switches;
    return g_run_mode > 0 && c.len_check_all == 1 && c.arbor_check_mode == 1;
}

void sim_measure_step()
{
    check_cutter();
    double base[5];
    for (int i = 0; i < 5; i++)
        base[i] = g_mach_pos[i];
    // Even a tool that touches nothing needs its stored lengths.
    g_measure_max[MEASURE_LENGTH] = std::max<double>(g_measure_max[MEASURE_LENGTH], g_cur_tool_length.value[0]);
    neck_loop(base);
    holder_and_head_loops(base);
    // The in-move checks leave their codes; the step's findings are the flags alone.
    g_chk_tool_code = 0;
    g_chk_struct_code = 0;
}

double sim_measured_length() { return std::max(g_measure_max[MEASURE_LENGTH], g_need_arbor_length); }

double sim_measured_lu() { return std::max(g_measure_max[MEASURE_LU], g_need_shank_length); }

double sim_measured_lt()
{
    // The cut marks a neck that no length fits with -1.
    if (g_need_neck_length < 0.0)
        return g_need_neck_length;
    return std::max(g_measure_max[MEASURE_LT], g_need_neck_length);
}

void sim_measure_clear()
{
    std::memset(g_measure_max, 0, sizeof g_measure_max);
    g_need_height = 0.0;
    g_need_chip_width = 0.0;
    g_need_radius_height = 0.0;
    g_need_shank_length = 0.0;
    g_need_neck_length = 0.0;
    g_need_arbor_length = 0.0;
    g_need_total_length = 0.0;
}
