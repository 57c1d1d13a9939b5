/*
 * Helpers of a run: deciding whether to stop at a block, stepping through tool-change and
 * reference moves, writing work offsets through the rotary axes, and turning orientation angles
 * into a tool axis. The moves are not executed here; they are set up in g_nc_prev, g_nc_target and
 * a few counters. nc_tool_change_check arms the route, and each nc_ref_point_return call then
 * takes one leg until the counters are cleared. A reference move needs its first leg before its
 * second, because the second clears g_ref_move_kind.
 */
#include "nc/nc_routines.h"

#include <cstring>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "kin/kin_display.h"
#include "kin/kin_pose.h"
#include "nc/nc_reader.h"
#include "nc/nc_state.h"
#include "nc/nc_text.h"

std::atomic<int> g_run_block_stop_req{0};
std::atomic<int> g_run_pause_state{0};

static bool block_has_stop_string(const char* block)
{
    for (int i = 0; i < g_stop_token_count && i < CTL_STOP_TOKENS; i++) {
        // The stored text is copied by its length and terminated here for strstr; the extra byte
        // holds the terminator when the length is at its limit.
        char tok[CTL_STOP_TOKEN_SIZE + 1];
        int len = g_stop_token_len[i];
        if (len <= 0)
            continue;
        if (len > CTL_STOP_TOKEN_SIZE)
            len = CTL_STOP_TOKEN_SIZE;
        std::memcpy(tok, g_stop_token_text[i], static_cast<size_t>(len));
        tok[len] = 0;
        if (std::strstr(block, tok))
            return true;
    }
    return false;
}

int nc_stop_here(const char* block)
{
    // Both flags are taken, so one request stops once.
    int requested = g_run_block_stop_req.exchange(0);
    int paused = g_run_pause_state.exchange(0);
    if (requested || paused)
        return 1;
    if (g_stop_mode == 3)
        return 1;
    // A reader plug-in hands over moves, not the text the stop strings and M words are in.
    if (g_reader_plugin >= 0)
        return 0;
    if (g_stop_mode == 4)
        return block_has_stop_string(block) ? 1 : 0;
    if (g_stop_mode != 1 && g_stop_mode != 2)
        return 0;
    if (!std::strstr(block, g_stop_mode == 1 ? "M0" : "M"))
        return 0;
    // Each M word that counts overwrites last, so the final one decides: M06 gives 6 and runs on,
    // M00 gives 0 and stops, M01 gives 1 and stops only in mode 2. -1 means none was found.
    int last = -1;
    for (const char* p = block; *p; p++) {
        if (*p == '(') {
            nc_comment_directive(p + 1);
            nc_comment_tool(block);
            const char* close = std::strchr(p, ')');
            if (!close)
                break;
            // Jumping to the closing bracket keeps an M inside a comment from counting as an M
            // word.
            p = close;
        } else if (*p == ';' && (g_is_siemens || g_is_heidenhain)) {
            nc_comment_directive(p + 1);
            break;
        } else if (*p == 'M') {
            char next = p[1];
            if (g_product == 11 && !(next == '0' || (g_stop_mode == 2 && next == '1')))
                continue;
            if (next < '0' || next > '9')
                continue;
            // Digits are taken only while last is below 100000, so it stays under 1000000 and
            // cannot overflow.
            last = 0;
            for (const char* q = p + 1; *q >= '0' && *q <= '9' && last < 100000; q++)
                last = last * 10 + (*q - '0');
        }
    }
    return (last == 0 || (g_stop_mode == 2 && last == 1)) ? 1 : 0;
}

void nc_tool_change_check()
{
    // Type 1 changes as soon as the next tool differs from the current one; the other types wait
    // for M6. In type 3, an M6 block that also carries a tool number compares the ready tool
    // instead of the next one.
    int mode = g_machine_def.atc_type;
    int compared;
    bool counts;
    if (mode == 3) {
        counts = g_mcode == 6;
        compared = g_block_tool_no >= 0 ? g_ready_tool_no : g_next_tool_no;
    } else if (mode == 1) {
        counts = true;
        compared = g_next_tool_no;
    } else {
        counts = g_mcode == 6;
        compared = g_next_tool_no;
    }
    if (counts && compared != g_cur_tool_no && g_machine_def.tool_change_position_given) {
        int legs = g_machine_def.tool_change_route.step_count;
        g_atc_move_legs = legs < 0 ? 0 : (legs > MACH_ROUTE_STEPS ? MACH_ROUTE_STEPS : legs);
        g_atc_move_leg = 0;
        g_tcp_mode = 0;
        // Target and previous point both start from the commanded Z, so the first leg begins at
        // the height actually reached and not at the programmed one.
        g_nc_target[2] = g_nc_cmd_pos[2];
        g_nc_prev[2] = g_nc_cmd_pos[2];
        return;
    }
    g_atc_move_legs = 0;
    g_atc_move_leg = 0;
}

// Takes one leg per call. Only the axes flagged in the route step move; the others hold their
// target. g_nc_moved stays 0 if the leg changes no coordinate, and the call after the last leg
// just clears the counters.
void nc_ref_point_return()
{
    g_motion_mode = 0;
    for (int i = 0; i < 5; i++)
        g_nc_prev[i] = g_nc_target[i];
    g_nc_moved = 0;
    if (g_atc_move_leg < g_atc_move_legs) {
        const int* flags = g_machine_def.tool_change_route.steps[g_atc_move_leg];
        for (int i = 0; i < 5; i++) {
            if (!flags[i])
                continue;
            // The change position is a machine position, while the target is relative to the work
            // offset: 0 with an offset of -300 gives 300.
            double v = g_machine_def.tool_change_position[i] - g_work_offset[i];
            if (v != g_nc_target[i])
                g_nc_moved = 1;
            g_nc_target[i] = v;
        }
        g_atc_move_leg++;
        return;
    }
    g_atc_move_legs = 0;
    g_atc_move_leg = 0;
}

void nc_ref_move_first_leg()
{
    g_motion_mode = 0;
    g_pos_input_mode = 1;
    // Kind 2 picks its axes from g_mach_axes, any other kind from g_ref_axes; the intermediate
    // values come from g_ref_values either way.
    const int* flags = g_ref_move_kind == 2 ? g_mach_axes : g_ref_axes;
    for (int i = 0; i < 5; i++)
        if (flags[i]) {
            g_nc_target[i] = g_ref_values[i];
            // The post-block transform adds the tool-length vector: the tool reaches the
            // intermediate point itself.
            if (g_auto_tool_offset && i < 3)
                g_nc_target[i] -= g_tool_len_vector[i];
            g_nc_last_abs[i] = g_nc_target[i];
        }
}

void nc_ref_move_second_leg()
{
    g_motion_mode = 0;
    for (int i = 0; i < 5; i++)
        g_nc_prev[i] = g_nc_target[i];
    if (g_ref_move_kind == 2) {
        g_pos_input_mode = 0;
        g_ref_move_kind = 0;
        for (int i = 0; i < 5; i++)
            if (g_mach_axes[i]) {
                g_nc_target[i] = g_mach_values[i];
                g_nc_last_abs[i] = g_nc_target[i];
            }
        return;
    }
    int idx = g_ref_point_index;
    bool defined = idx >= 0 && idx < 4 && g_ref_point_set[idx];
    // Without a defined reference point, the flagged axes go back to where the run started.
    if (!defined) {
        g_pos_input_mode = 0;
        g_ref_move_kind = 0;
        for (int i = 0; i < 5; i++)
            if (g_ref_axes[i]) {
                g_nc_target[i] = g_run_start_pos[i];
                // The post-block transform adds the length offset again, so it is taken off here:
                // start 200 with offset 50 gives target 150.
                if (i == g_len_axis && g_len_comp_dir != 0 && g_tcp_mode == 0)
                    g_nc_target[i] -= g_len_offset;
                g_nc_last_abs[i] = g_nc_target[i];
            }
        return;
    }
    g_pos_input_mode = 2;
    g_ref_move_kind = 0;
    for (int i = 0; i < 5; i++)
        if (g_ref_axes[i]) {
            g_mach_pos[i] = g_ref_points[idx][i];
            g_nc_target[i] = g_ref_points[idx][i] - g_work_offset[i];
            g_nc_last_abs[i] = g_nc_target[i];
        }
}

void nc_set_rotary_wrap(int on)
{
    for (int j = 0; j < 2; j++) {
        if (g_rot_shortest_fixed[j])
            continue;
        // Only an axis whose range spans at least a full turn is switched: 0 to 360 qualifies,
        // -120 to 120 keeps its setting.
        if (g_rot_range[j][1] - g_rot_range[j][0] >= 360.0)
            g_rot_shortest[j] = on ? 1 : 0;
    }
}

// ---- Work-offset entries written through the rotary axes ------------------------------------

// Turns a machine point about rotary axis j (1 or 2) by deg: axis 1 about the table
// position, axis 2 about the table offset from it.
static void turn_about_rotary(int j, double p[3], double deg)
{
    static const double origin[3] = {0.0, 0.0, 0.0};
    if (deg == 0.0)
        return;
    double s, c;
    kin_sincos_deg(deg, 1, &s, &c);
    const double* tp = g_machine_def.table_position;
    // Relative to the table position, axis 1 passes through the origin and axis 2 through
    // table_offset.
    double d[3] = {p[0] - tp[0], p[1] - tp[1], p[2] - tp[2]};
    kin_turn_pair_about(j, d, j == 1 ? origin : g_machine_def.table_offset, c, s);
    for (int i = 0; i < 3; i++)
        p[i] = d[i] + tp[i];
}

// Maps a code to its index in g_work_offsets: 1 to 48 give 7 to 54, and 55 to 59 give 2 to 6. Any
// other code gives -1, which the caller must reject before indexing.
static int entry_of_code(int n)
{
    if (n >= 1 && n <= 48)
        return n + 6;
    if (n >= 55 && n <= 59)
        return n - 53;
    return -1;
}

void nc_set_work_offset(const double pos[5], int n)
{
    int e = entry_of_code(n);
    int sel = g_work_offset_index;
    if (e < 0 || sel < 0 || sel >= NC_WORK_OFFSET_ENTRIES) {
        nc_warn(lang_text("G8110 W%d: no such work offset", "G8110 W%d: そのワーク座標系はありません"), n);
        return;
    }
    double p[3];
    for (int i = 0; i < 3; i++)
        p[i] = pos[i] + g_work_offsets[sel][i];
    // The order matters, since turns about different axes do not commute. Axis 1 is taken back to
    // zero before the turn about axis 2, then turned on by its present angle plus pos[3]: at 30
    // with pos[3] = 10 it turns by -30, then by 40.
    turn_about_rotary(1, p, -g_mach_pos[3]);
    turn_about_rotary(2, p, -pos[4]);
    turn_about_rotary(1, p, g_mach_pos[3] + pos[3]);
    for (int i = 0; i < 3; i++)
        g_work_offsets[e][i] = p[i];
    g_work_offsets[e][3] = g_work_offsets[sel][3];
    g_work_offsets[e][4] = g_work_offsets[sel][4];
    g_offset_changed = 1;
}

void nc_copy_work_offset_rotated(int source, double x, double y, double z, double a, double b, int target)
{
    int from = source - 53, to = target - 53;
    if (from < 1 || from >= NC_WORK_OFFSET_ENTRIES || to < 1 || to >= NC_WORK_OFFSET_ENTRIES) {
        nc_warn(lang_text("G68.2 M%d Q%d: no such work offset",
                          "G68.2 M%d Q%d: そのワーク座標系はありません"), source, target);
        return;
    }
    const double* s = g_work_offsets[from];
    // The point is a copy, and the target is written only after the source has been read, so both
    // codes may name the same entry.
    double p[3] = {s[0] + x, s[1] + y, s[2] + z};
    turn_about_rotary(1, p, s[3]);
    turn_about_rotary(2, p, b);
    turn_about_rotary(1, p, a);
    double r1 = s[3], r2 = s[4];
    for (int i = 0; i < 3; i++)
        g_work_offsets[to][i] = p[i];
    g_work_offsets[to][3] = r1;
    g_work_offsets[to][4] = r2;
    g_offset_changed = 1;
}

// ---- Tool axis of an orientation ------------------------------------------------------------

void nc_tool_axis_from_orientation(const double angles[3], double axis[3])
{
    struct Turn { int angle; int k, p0, p1; };
    static const Turn about_x = {0, 0, 1, 2}, about_y = {0, 1, 2, 0}, about_z = {0, 2, 0, 1};
    Turn turns[3];
    int count;
    // The listed turns are applied in order about the fixed axes: kind 1 turns about X by
    // angles[2], then Y by angles[1], then Z by angles[0]. An unknown kind leaves axis untouched.
    switch (g_orient_kind) {
    case 0:
        turns[0] = about_x; turns[0].angle = 1;
        turns[1] = about_z; turns[1].angle = 0;
        count = 2;
        break;
    case 1:
        turns[0] = about_x; turns[0].angle = 2;
        turns[1] = about_y; turns[1].angle = 1;
        turns[2] = about_z; turns[2].angle = 0;
        count = 3;
        break;
    case 2:
        turns[0] = about_y; turns[0].angle = 1;
        turns[1] = about_x; turns[1].angle = 0;
        count = 2;
        break;
    default:
        return;
    }
    // With all angles 0 the tool axis is +Z. Z comes last in the lists that have it, because a
    // turn about Z would not move this starting vector.
    double v[3] = {0.0, 0.0, 1.0};
    for (int i = 0; i < count; i++) {
        double s, c;
        kin_sincos_deg(angles[turns[i].angle], 1, &s, &c);
        kin_rotate_about_axis(v, v, c, s, turns[i].k, turns[i].p0, turns[i].p1);
    }
    for (int i = 0; i < 3; i++)
        axis[i] = v[i];
}
