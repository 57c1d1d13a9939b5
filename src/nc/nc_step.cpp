#include "nc/nc_step.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/run_state.h"
#include "nc/nc_block.h"
#include "nc/nc_check.h"
#include "nc/nc_comp.h"
#include "nc/nc_cycle.h"
#include "nc/nc_dialect.h"
#include "nc/nc_fetch.h"
#include "nc/nc_post.h"
#include "nc/nc_rapid.h"
#include "nc/nc_reader.h"
#include "nc/nc_routines.h"
#include "nc/nc_state.h"

static void hand_out() { g_nc_move_ready = 1; }

int nc_step_count(double length, double pitch)
{
    const double steps = std::ceil(length / pitch);
    if (!(steps >= 1.0))
        return 1;
    if (steps > NC_STEPS_MAX) {
        nc_warn(lang_text("a move of %.10g mm needs %.10g steps of %.10g mm: stepped in %d steps",
                          "%.10g mm の移動には %.10g 個の %.10g mm のステップが要るので、%d ステップで動かします"),
                length, steps, pitch, NC_STEPS_MAX);
        return NC_STEPS_MAX;
    }
    return static_cast<int>(steps);
}

static unsigned s_budget_block = 0;   // serials start at 1
static int s_budget_left = 0;
static bool s_budget_told = false;

int nc_move_step_count(double length, double pitch)
{
    const unsigned block = nc_block_serial();
    if (block != s_budget_block) {
        s_budget_block = block;
        s_budget_left = NC_STEPS_MAX;
        s_budget_told = false;
    }
    int n = nc_step_count(length, pitch);
    if (n > s_budget_left) {
        if (!s_budget_told)
            nc_warn(lang_text("the moves of the block need more than %d steps: its further moves are stepped in one step each",
                              "このブロックの移動は %d ステップを超えるので、残りの移動はそれぞれ1ステップで動かします"),
                    NC_STEPS_MAX);
        s_budget_told = true;
        n = std::max(s_budget_left, 1);
        s_budget_left = 0;
        return n;
    }
    s_budget_left -= n;
    return n;
}

// The next point-list entry becomes the move.
static void serve_point_list()
{
    int k = g_cycle_point_index++;
    bool cycle = g_point_list_source == 0;
    for (int i = 0; i < 5; i++)
        g_nc_prev[i] = g_nc_target[i];
    g_motion_mode = g_cycle_codes[k];
    g_nc_moved = 1;
    g_block_line_no = g_cycle_line_no;
    if (cycle)
        g_cycle_entry = k + 1;
    for (int i = 0; i < 3; i++)
        g_nc_target[i] = g_cycle_xyz[k][i];
    int n = g_plane_axis3;
    if (g_motion_mode == 0 && g_cycle_code != 80 && cycle) {
        bool rises = g_nc_target[n] > g_nc_prev[n];
        bool falls = g_nc_target[n] < g_nc_prev[n];
        g_cycle_retract = (rises || (falls && k >= 2)) ? 1 : 0;
        g_cycle_move_flag = g_cycle_retract;
    }
    if (g_motion_mode == 2 || g_motion_mode == 3) {
        for (int i = 0; i < 3; i++)
            g_arc_centre[i] = g_cycle_arc_centre[i];
        nc_arc_from_centre();
    }
    if (g_cycle_point_index >= g_cycle_points) {
        g_cycle_points = 0;
        g_cycle_point_index = 0;
        nc_comp_refresh_aux_pair();
        // The program position after the cycle is where it ended.
        if (cycle)
            for (int i = 0; i < 3; i++)
                g_nc_last_abs[i] = g_nc_target[i];
    }
    hand_out();
}

static int s_rapid_mode = 0;   // split mode of the queued rapid

// The next point of a split rapid becomes the move.
static void serve_rapid()
{
    for (int i = 0; i < 5; i++)
        g_nc_prev[i] = g_nc_target[i];
    g_motion_mode = 0;
    g_nc_moved = 1;
    int k = g_rapid_index++;
    if (s_rapid_mode == 2)
        nc_rapid_split_point(g_rapid_count, k + 1, g_nc_target);
    else
        for (int i = 0; i < 5; i++)
            g_nc_target[i] = g_rapid_queue[k][i];
    if (g_rapid_index >= g_rapid_count)
        g_rapid_count = g_rapid_index = 0;
    hand_out();
}

// Splits the rapid from g_nc_prev to g_nc_target by the controller's rapid path mode; true
// when it was split (the first point is then handed out).
static bool split_current_rapid()
{
    g_rapid_count = g_rapid_index = 0;
    nc_rapid_split(g_g00_mode, g_nc_prev, g_nc_target, &g_rapid_count, g_rapid_queue);
    if (g_rapid_count == 0)
        return false;
    s_rapid_mode = g_g00_mode;
    for (int i = 0; i < 5; i++)
        g_nc_target[i] = g_nc_prev[i];
    serve_rapid();
    // An end of the data in this block waits for the queued points.
    if (g_nc_eof == 2 && g_rapid_count > 0)
        g_nc_eof = 1;
    return true;
}

// A plain rapid of the block is split only with no canned cycle modal and no offset in force.
static bool split_rapid()
{
    if (g_motion_mode != 0 || g_cycle_code != 80 || g_check_running)
        return false;
    if (g_comp_state != 0 && g_radius_offset != 0.0)
        return false;
    return split_current_rapid();
}

// Heidenhain cycles: the levels from the Q parameters of the cycle definition (200 and
// above), or from the initial level (the G-code cycles). The tool returns to the second
// set-up clearance, but never below the set-up clearance it drilled from.
static void heidenhain_levels(NcCycleArgs* a)
{
    a->levels_given = 1;
    a->return_mode = 1;
    if (a->code < 200) {
        a->r = a->initial;
        a->bottom = a->initial - g_cycle_r + g_cycle_hole;
        a->return_level = a->peck_base = a->initial;
        return;
    }
    const double* q = g_heid_q_params;
    double surface = q[203];
    a->r = surface + q[200];
    a->bottom = surface + q[201];
    a->peck = q[202];
    a->peck_base = surface;
    a->peck_d = a->peck_return = q[200];
    double second = surface + q[204];
    bool down = a->bottom < a->r;
    a->return_level = (down ? second > a->r : second < a->r) ? second : a->r;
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
    a.osp_level = g_osp_return_level;
    a.axis1 = g_plane_axis1;
    a.axis2 = g_plane_axis2;
    a.peck_d = g_peck_d;
    a.peck_return = g_peck_return;
    a.single_feed = g_run_mode >= 2 ? 1 : 0;
    if (g_product == 11)
        heidenhain_levels(&a);
    if (!cyc_levels_within(&a, NC_POSITION_RANGE)) {
        nc_stop_out_of_range(lang_text("a level of the canned cycle", "固定サイクルの高さ"));
        return false;
    }
    if ((a.code == 73 || a.code == 83) && a.peck <= 0.0)
        nc_warn(lang_text("G%d with a peck Q of 0 or less drills in one feed",
                          "G%d の切込み量 Q が0以下なので1回の送りで穴をあけます"), a.code);
    int count = 0;
    if (!cyc_expand(0, &a, NC_CYCLE_POINT_MAX, &count, nullptr, nullptr, nullptr))
        nc_warn(lang_text("canned cycle cut short at %d moves",
                          "固定サイクルを %d 回の移動で打ち切りました"), count);
    int need = std::min(count + 10, NC_CYCLE_POINT_MAX);
    if (count > g_cycle_point_cap && !nc_point_list_reserve(need)) {
        nc_warn(lang_text("out of memory for the canned cycle", "固定サイクルのメモリが足りません"));
        return false;
    }
    int cap = std::min(g_cycle_point_cap, NC_CYCLE_POINT_MAX);
    cyc_expand(1, &a, cap, &count, g_cycle_codes, g_cycle_values, g_cycle_xyz);
    // Repeated holes step on from the block's hole and can leave the range the block kept.
    for (int k = 0; k < count; k++)
        for (int i = 0; i < 3; i++)
            if (!nc_in_position_range(g_cycle_xyz[k][i])) {
                char what[48];
                std::snprintf(what, sizeof what, lang_text("move %d of the canned cycle",
                                                           "固定サイクルの %d 番目の移動"), k + 1);
                nc_stop_out_of_range(what);
                return false;
            }
    // The cycle block stays out of the radius compensation's move history: a G41/G42 after it
    // would take a saved block for a running offset path, skip its start-up and send the tool
    // back towards the hole. The history holds only the blocks of an offset path.
    if (g_cycle_call_no_move)
        count = 0;
    g_cycle_points = count;
    g_cycle_point_index = 0;
    g_point_list_source = 0;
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

// A compensated move was (or was not) handed out; the input's end waits for the queues.
static void step_compensated(bool moved)
{
    if (!moved)
        return;
    g_nc_moved = 1;
    hand_out();
    if (g_nc_eof == 2)
        g_nc_eof = 1;
}

void nc_step()
{
    g_nc_move_ready = 0;
    if (g_mirror_motion_saved >= 0) {
        g_motion_mode = g_mirror_motion_saved;
        g_mirror_motion_saved = -1;
    }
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
    g_move_taper_start = g_move_taper_end = 0.0;
    g_move_taper_side = 0;
    nc_comp_tool_codes_begin();
    // The flags of a reference move in progress carry over to its second leg.
    for (int i = 0; i < 5; i++) {
        g_axis_moved[i] = 0;
        if (g_pos_input_mode != 1) {
            g_ref_axes[i] = 0;
            g_mach_axes[i] = 0;
        }
    }

    if (g_rapid_count > 0) {
        serve_rapid();
        return;
    }
    if (nc_comp_serve_depth() || nc_comp_serve_aux()) {
        hand_out();
        return;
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
    if (nc_comp_running() && g_nc_end == 0) {
        step_compensated(nc_comp_step());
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

    if (nc_reader_active()) {
        // No EOR rule: the reader's moves carry no record marks.
    } else if (!g_in_data) {
        if (nc_is_eor_line()) {
            g_in_data = 1;
            g_eor_block = 1;
        }
        return;
    } else if (nc_is_eor_line()) {
        if (g_subprog_depth > 0)
            g_eor_block = 1;
        else
            end_data();
        return;
    }

    nc_comp_before_block();
    nc_exec_block(g_block_text);
    nc_comp_after_block();
    g_block_line_no = nc_current_line_no();
    if (g_nc_end > 0)
        return;
    if (g_comp_state == 2 && !nc_comp_running())
        g_comp_state = 0;   // G40 before any compensated move
    if (g_comp_state == 1 && !nc_comp_running() && !block_calls_cycle() && g_ref_move_kind == 0 &&
        nc_moves_in_plane()) {
        step_compensated(nc_comp_startup());
        return;
    }

    if (block_calls_cycle()) {
        if (expand_cycle()) {
            serve_point_list();
            // The approach to the first hole takes the machine's rapid path like any rapid.
            if (g_motion_mode == 0 && !g_check_running)
                split_current_rapid();
        }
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
    if (split_rapid())
        return;
    hand_out();
}
