#include "nc/nc_step.h"

#include <algorithm>

#include "defs/ctl.h"
#include "nc/nc_block.h"
#include "nc/nc_cycle.h"
#include "nc/nc_fetch.h"
#include "nc/nc_routines.h"
#include "nc/nc_state.h"
#include "sim/run_state.h"

static void hand_out() { g_nc_move_ready = 1; }

// The next point-list entry becomes the move.
static void serve_point_list()
{
    int k = g_cycle_point_index++;
    for (int i = 0; i < 5; i++)
        g_nc_prev[i] = g_nc_target[i];
    g_motion_mode = g_cycle_codes[k];
    g_nc_moved = 1;
    g_block_line_no = g_cycle_line_no;
    g_cycle_entry = k + 1;
    for (int i = 0; i < 3; i++)
        g_nc_target[i] = g_cycle_xyz[k][i];
    int n = g_plane_axis3;
    if (g_motion_mode == 0 && g_cycle_code != 80) {
        bool rises = g_nc_target[n] > g_nc_prev[n];
        bool falls = g_nc_target[n] < g_nc_prev[n];
        g_cycle_retract = (rises || (falls && k >= 2)) ? 1 : 0;
        g_cycle_move_flag = g_cycle_retract;
    }
    if (g_cycle_point_index >= g_cycle_points) {
        g_cycle_points = 0;
        g_cycle_point_index = 0;
        // The program position after the cycle is where it ended.
        for (int i = 0; i < 3; i++)
            g_nc_last_abs[i] = g_nc_target[i];
    }
    hand_out();
}

static bool block_calls_cycle()
{
    return g_cycle_code != 80 && (g_cycle_start || g_axis_word_seen);
}

// Expands the modal cycle for this block into the point list; false when it gave none.
static bool expand_cycle()
{
    NcCycleArgs a{};
    a.code = g_cycle_code;
    for (int i = 0; i < 3; i++) {
        a.start[i] = g_nc_prev[i];
        a.hole[i] = g_nc_target[i];
    }
    a.bottom = g_cycle_hole;
    a.r = g_cycle_r;
    a.peck = g_cycle_q;
    a.dwell = g_dwell;
    a.repeat = g_cycle_repeat;
    a.incremental = g_incremental;
    a.return_mode = g_cycle_return;
    a.initial = g_cycle_initial;
    a.osp_level = g_cycle_initial;
    a.axis1 = g_plane_axis1;
    a.axis2 = g_plane_axis2;
    a.peck_d = g_peck_d;
    a.peck_return = g_peck_return;
    a.single_feed = g_run_mode >= 2 ? 1 : 0;
    if ((a.code == 73 || a.code == 83) && a.peck <= 0.0)
        nc_warn("G%d with a peck Q of 0 or less drills in one feed", a.code);
    int count = 0;
    cyc_expand(0, &a, NC_CYCLE_POINT_MAX, &count, nullptr, nullptr, nullptr);
    if (count >= NC_CYCLE_POINT_MAX)
        nc_warn("canned cycle cut short at %d moves", NC_CYCLE_POINT_MAX);
    int need = std::min(count + 10, NC_CYCLE_POINT_MAX);
    if (count > g_cycle_point_cap && !nc_point_list_reserve(need)) {
        nc_warn("out of memory for the canned cycle");
        return false;
    }
    int cap = std::min(g_cycle_point_cap, NC_CYCLE_POINT_MAX);
    cyc_expand(1, &a, cap, &count, g_cycle_codes, g_cycle_values, g_cycle_xyz);
    g_cycle_points = count;
    g_cycle_point_index = 0;
    g_cycle_line_no = g_block_line_no;
    if (count == 0) {
        for (int i = 0; i < 3; i++)
            g_nc_target[i] = g_nc_prev[i];
        return false;
    }
    // The cycle starts from where the tool is, not from the hole.
    for (int i = 0; i < 3; i++)
        g_nc_target[i] = g_nc_prev[i];
    return true;
}

static bool is_eor_line()
{
    if (g_eor_char == 0 || g_eor_char == ' ')
        return false;
    return g_block_text[0] == g_eor_char || (g_block_text[0] == ' ' && g_block_text[1] == g_eor_char);
}

// The input is done: eof 2 once nothing is queued (the short-way wrap ends with it).
static void finish_input()
{
    g_nc_eof = 2;
    if (g_product == 11)
        nc_set_rotary_wrap(0);
}

static void end_data()
{
    g_nc_eof = 1;
    g_incremental = 0;
    if (g_cycle_points == 0)
        finish_input();
}

void nc_step()
{
    g_nc_move_ready = 0;
    if (g_atc_move_legs >= 1) {
        nc_ref_point_return();
        if (g_atc_move_legs >= 1)
            hand_out();
        return;
    }
    if (g_pos_input_mode == 2)
        g_pos_input_mode = 0;
    g_arc_angle = 0.0;
    g_arc_length = 0.0;
    g_cycle_retract = 0;
    g_cycle_move_flag = 0;
    g_cycle_entry = 0;
    g_eor_block = 0;
    g_spindle_speed = 0;
    g_block_tool_no = 0;
    g_gcode_special = 0;
    g_nc_moved = 0;
    g_mcode = -1;
    g_cycle_repeat = 1;
    // The flags of a reference move in progress carry over to its second leg.
    for (int i = 0; i < 5; i++) {
        g_axis_moved[i] = 0;
        if (g_pos_input_mode != 1) {
            g_ref_axes[i] = 0;
            g_mach_axes[i] = 0;
        }
    }

    if (g_cycle_points > 0) {
        serve_point_list();
        return;
    }
    if (g_pos_input_mode == 1) {
        nc_ref_move_second_leg();
        g_nc_moved = 1;
        hand_out();
        return;
    }
    if (g_nc_eof == 1) {
        finish_input();
        return;
    }
    if (g_nc_eof >= 2 || g_nc_end > 0)
        return;
    if (!nc_fetch_block())
        return;

    if (!g_in_data) {
        if (is_eor_line()) {
            g_in_data = 1;
            g_eor_block = 1;
        }
        return;
    }
    if (is_eor_line()) {
        if (g_subprog_depth > 0)
            g_eor_block = 1;
        else
            end_data();
        return;
    }

    nc_exec_block(g_block_text);
    g_block_line_no = nc_current_line_no();
    if (g_nc_end > 0)
        return;

    if (block_calls_cycle()) {
        if (expand_cycle())
            serve_point_list();
        return;
    }
    if (g_ref_move_kind == 1 || g_ref_move_kind == 2) {
        for (int i = 0; i < 5; i++)
            g_nc_prev[i] = g_nc_target[i];
        nc_ref_move_first_leg();
        g_nc_moved = 1;
        hand_out();
        return;
    }
    if (g_gcode_special == 92 || g_gcode_special == 8110)
        return;
    hand_out();
}
