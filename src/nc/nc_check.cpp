#include "nc/nc_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_select.h"
#include "kin/kin_chain.h"
#include "kin/kin_interp.h"
#include "kin/kin_stroke.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_block.h"
#include "nc/nc_comp.h"
#include "nc/nc_fetch.h"
#include "nc/nc_nurbs.h"
#include "nc/nc_post.h"
#include "nc/nc_reader.h"
#include "nc/nc_state.h"
#include "nc/nc_step.h"
#include "nc/nc_time.h"
#include "plat/enc.h"
#include "work/loop_hooks.h"
#include "geom/roots.h"

NcCheckMinMax g_check_minmax;
double g_check_max_feed = -9999999.0;
double g_check_max_cut_feed = -9999999.0;
double g_check_min_feed = 9999999.0;
double g_check_max_spindle = -9999999.0;
uint8_t g_check_h_used[1000];
uint8_t g_check_d_used[1000];
int32_t g_check_line_count = 0;
int32_t g_check_stopped = 0;

namespace {

constexpr double k_seed = 9999999.0;

void seed(NcCheckBox& b)
{
    for (int i = 0; i < 3; i++) {
        b.max[i] = -k_seed;
        b.min[i] = k_seed;
    }
}

void enter(NcCheckBox& b, const double p[3])
{
    for (int i = 0; i < 3; i++) {
        b.max[i] = std::max(b.max[i], p[i]);
        b.min[i] = std::min(b.min[i], p[i]);
    }
}

// One point of a move into the boxes, in both modes: the sizing of a program of rapid moves
// alone reads the box of every move.
void enter_point(const double prog[3], const double mach[3], bool feed)
{
    enter(g_check_minmax.prog_all, prog);
    enter(g_check_minmax.mach_all, mach);
    if (feed) {
        enter(g_check_minmax.prog_feed, prog);
        enter(g_check_minmax.mach_feed, mach);
    }
}

double threshold() { return g_check_switches.rapid_feed_threshold; }

// As the run changes tools: a number the table lacks, within it or beyond it, is "no tool", whose
// shape the check must not take from the tool before it.
void select_tool(int n)
{
    g_cur_tool_no = n;
    tool_select(n, g_work_pitch);
}

// The pending T tool becomes current (or is only pre-selected) by the ATC mode.
void handle_tool()
{
    if (g_next_tool_no < 0 || g_atc_move_legs > 0 || !(g_block_t_seen || g_mcode == 6))
        return;
    int mode = g_machine_def.atc_type;
    bool m6 = g_mcode == 6;
    bool auto_length = false;
    int next;
    if (mode == 3 && m6 && g_block_t_seen) {
        next = g_ready_tool_no;
        g_ready_tool_no = g_next_tool_no;
    } else if (mode != 1 && !m6) {
        // Only the NC text pre-selects: a reader's tool codes are changes.
        if (!nc_reader_active())
            g_ready_tool_no = g_next_tool_no;
        return;
    } else {
        next = g_next_tool_no;
        g_ready_tool_no = next;
        g_next_tool_no = -1;
        auto_length = g_is_heidenhain || g_is_siemens;
    }
    select_tool(next);
    // As in the runs: the length offset is that of the tool now current.
    if (auto_length)
        nc_auto_length_offset();
    if (g_check_mode != 1)
        return;
    double t = g_machine_def.tool_change_time;
    g_path_totals.time_rapid += t;
    g_path_totals.time_g00 += t;
    NcPathTotals& p = g_path_totals;
    int k = std::clamp(p.proc_count - 1, 0, NC_PROCESS_TABLE - 1);
    if (p.proc_times[k] > 0.0 && p.proc_count < NC_PROCESS_TABLE)
        p.proc_count++;
    p.proc_tools[std::clamp(p.proc_count - 1, 0, NC_PROCESS_TABLE - 1)] = g_cur_tool_no;
    p.proc_times[std::clamp(p.proc_count - 1, 0, NC_PROCESS_TABLE - 1)] += t;
}

double s_rot_radius[2];

// Length of a rapid over the five axes, rotary deltas weighted by their radii.
double rapid_length(double d[5], const double k[2])
{
    for (int i = 0; i < 5; i++)
        d[i] = g_nc_target[i] - g_nc_prev[i];
    for (int j = 0; j < 2; j++)
        if (g_rot_shortest[j])
            d[3 + j] = kin_rotary_delta(g_nc_prev[3 + j], g_nc_target[3 + j]);
    double r1 = d[3] * k[0], r2 = d[4] * k[1];
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + r1 * r1 + r2 * r2);
}

void book_rapid(const double k[2])
{
    nc_add_move_time();
    double d[5];
    double len = rapid_length(d, k);
    if (len == 0.0)
        return;
    g_path_totals.len_g00 += len;
    g_path_totals.len_rapid += len;
    int axis = 0;
    for (int i = 1; i < 3; i++)
        if (std::fabs(d[i]) > std::fabs(d[axis]))
            axis = i;
    double t = nc_move_time_accel(std::fabs(d[axis]), 0.0, g_machine_def.rapid[axis] / 60.0, 0.0,
                                  g_machine_def.rapid_acceleration[axis]);
    g_path_totals.time_rapid += t;
    g_path_totals.time_g00 += t;
    nc_book_process_time(t);
}

// Feeds the move into the path statistics; false when it has no length.
bool book_feed_move()
{
    double zero[3] = {0.0, 0.0, 0.0};
    if (g_motion_mode == 1) {
        double d[3];
        for (int i = 0; i < 3; i++)
            d[i] = g_nc_target[i] - g_nc_prev[i];
        double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len == 0.0)
            return false;
        nc_path_stats(len, d, d);
    } else if (g_motion_mode == 132) {
        double len = nc_nurbs_curve_length();
        if (!(len > 0.0))
            return false;
        nc_path_stats(len, zero, zero);
    } else {
        double rise = g_nc_target[g_plane_axis3] - g_nc_prev[g_plane_axis3];
        double len = std::sqrt(rise * rise + g_arc_length * g_arc_length);
        if (len <= 0.0)
            return false;
        nc_path_stats(len, zero, zero);
    }
    if (g_feed > 0.0) {
        g_check_max_feed = std::max(g_check_max_feed, g_feed);
        if (g_feed < threshold())
            g_check_max_cut_feed = std::max(g_check_max_cut_feed, g_feed);
        g_check_min_feed = std::min(g_check_min_feed, g_feed);
    }
    return true;
}

bool moved()
{
    for (int i = 0; i < 5; i++)
        if (g_nc_prev[i] != g_nc_target[i])
            return true;
    if (g_motion_mode == 132)
        return nc_nurbs_curve_length() > 0.0;
    return (g_motion_mode == 2 || g_motion_mode == 3) && g_arc_length > 0.0;
}

// A point given on the tool's path (arc bounds, B-spline points) with the term its length
// axis takes to become a tool point.
void enter_program_point(const double p[3], double length_term, bool feed)
{
    int la = g_len_axis >= 0 && g_len_axis < 3 ? g_len_axis : 2;
    double prog[3], mach[3];
    for (int i = 0; i < 3; i++)
        prog[i] = p[i];
    prog[la] += length_term;
    for (int i = 0; i < 3; i++)
        mach[i] = prog[i] + g_work_offset[i];
    enter_point(prog, mach, feed);
}

// Every point of the curve at the move pitch, as the runs step it.
void enter_spline_points(bool feed)
{
    double pitch = g_move_pitch;
    if (!(pitch > 0.0))
        pitch = 1.0;
    // The points are turned and mirrored but carry no length offset: the arbor shift comes off
    // and, under length compensation, the offset goes on.
    const double term = -g_cur_arbor_shift + (g_len_comp_dir != 0 ? g_len_offset : 0.0);
    double p[3];
    bool start = true;
    for (int span = nc_nurbs_first_span(); span <= nc_nurbs_last_span(); span++) {
        int n = nc_nurbs_span_steps(span, pitch);
        for (int i = start && n > 0 ? 0 : 1; i <= n; i++) {
            nc_nurbs_step_point(span, i, n, p);
            enter_program_point(p, term, feed);
        }
        start = start && n == 0;
    }
}

void enter_boxes()
{
    bool arc = (g_motion_mode == 2 || g_motion_mode == 3) && g_arc_length > 0.0;
    bool feed = g_motion_mode >= 1 && g_feed < threshold();
    if (g_motion_mode == 132) {
        enter_spline_points(feed);
        return;
    }
    if (arc) {
        // Boxed where the tool runs it, as the lines are: the commanded arc, turned by a
        // rotation and mirrored with its direction, carrying the length offset already.
        const int a = g_plane_axis1, b = g_plane_axis2, n = g_plane_axis3;
        const double* c = g_arc_centre_cmd;
        double start[3], end[3], lo[3], hi[3];
        for (int ax : {a, b}) {
            start[ax] = c[ax] + g_arc_radius * g_arc_start_dir[ax];
            end[ax] = c[ax] + g_arc_end_radius * g_arc_end_dir[ax];
        }
        start[n] = g_nc_cmd_prev[n];
        end[n] = g_nc_cmd_pos[n];
        geom_arc_bounds(a, b, n, g_motion_mode, start, end, c, g_arc_radius, g_arc_angle, lo, hi);
        double r = g_cur_tool.diameter * 0.5;
        for (int ax : {a, b}) {
            lo[ax] -= r;
            hi[ax] += r;
        }
        enter_program_point(lo, -g_cur_arbor_shift, feed);
        enter_program_point(hi, -g_cur_arbor_shift, feed);
        return;
    }
    double prog[3], mach[3];
    for (int i = 0; i < 3; i++) {
        mach[i] = g_tool_tip[i];
        prog[i] = g_tool_tip[i] - g_work_offset[i];
    }
    enter_point(prog, mach, feed);
}

// Mode-1 bookings of one move; still: the tool does not move (no length, no time).
void book_move(const double k[2], bool still)
{
    if (g_dwell_block) {
        nc_add_move_time();
        if (g_motion_mode != 0) {
            g_path_totals.time_g01 += g_dwell;
            g_path_totals.time_feed += g_dwell;
        } else {
            g_path_totals.time_g00 += g_dwell;
            g_path_totals.time_rapid += g_dwell;
        }
        nc_book_process_time(g_dwell);
        return;
    }
    if (g_h_code > 0 && g_h_code < 1000)
        g_check_h_used[g_h_code] = 1;
    if (g_d_code > 0 && g_d_code < 1000)
        g_check_d_used[g_d_code] = 1;
    if (g_tool_used && g_block_tool_no >= 0 && g_block_tool_no <= g_max_tool && g_block_t_seen)
        g_tool_used[g_block_tool_no] = 1;
    if (still)
        return;
    if (g_motion_mode == 0)
        book_rapid(k);
    else if (g_motion_mode <= 3 || g_motion_mode == 132)
        book_feed_move();
    bool dwell_cycle = g_cycle_code == 76 || g_cycle_code == 82 || g_cycle_code == 88 || g_cycle_code == 89;
    if (g_motion_mode == 1 && dwell_cycle && g_nc_target[2] < g_nc_prev[2]) {
        g_path_totals.time_g01 += g_dwell;
        g_path_totals.time_feed += g_dwell;
        nc_book_process_time(g_dwell);
    }
}

void check_loop()
{
    double prev_radius[2] = {1.0, 1.0};
    while (g_nc_eof < 2) {
        // A program can run for hours (sub-programs repeated within each other): every block
        // answers a stop request.
        if (work_loop_stop_requested()) {
            g_check_stopped = 1;
            break;
        }
        work_loop_pump();
        nc_step();
        if (g_nc_end > 0)
            break;
        if (g_check_mode == 1)
            g_check_max_spindle = std::max(g_check_max_spindle, static_cast<double>(g_spindle_speed));
        if (!g_in_data || g_eor_block)
            continue;
        // The call that ends the legs to the tool-change position hands out no move and
        // changes the tool: the tool is handled before the test for a move.
        handle_tool();
        // A call that handed out nothing must not count the previous move again.
        if (!g_nc_move_ready)
            continue;
        if (g_gcode_special == 92)
            continue;
        const bool cancelling = g_rot_state == 3;
        nc_post_block();
        // As in the runs: the rotation centre of a defining block is no move.
        if (nc_block_defines_rotation())
            continue;
        if (g_motion_mode == 132)
            nc_mirror_points();
        work_loop_prog_update(0);
        // Cancelling a rotation takes the program position back into the unrotated frame;
        // where the commanded position stays, the tool does not move.
        bool still = cancelling;
        for (int i = 0; i < 5 && still; i++)
            still = g_prog_pos[i] == g_nc_cmd_pos[i];
        for (int i = 0; i < 5; i++)
            g_prog_pos[i] = g_nc_cmd_pos[i];
        kin_to_machine();
        kin_rotary_radii(g_mach_pos, s_rot_radius);
        double k[2];
        for (int j = 0; j < 2; j++) {
            k[j] = (prev_radius[j] + s_rot_radius[j]) * M_PI / 360.0;
            prev_radius[j] = s_rot_radius[j];
        }
        if (g_nc_end > 0)
            break;
        if (g_check_mode == 1)
            book_move(k, still);
        if (!g_dwell_block && !still && moved())
            enter_boxes();
        // A curve is one move: the next block without a motion code is no curve again.
        if (g_motion_mode == 132)
            g_motion_mode = 0;
    }
}

}  // namespace

void nc_data_check()
{
    g_check_running = 1;
    g_check_stopped = 0;
    double saved_pos[5], saved_offset[5];
    std::memcpy(saved_pos, g_prog_pos, sizeof saved_pos);
    std::memcpy(saved_offset, g_work_offset, sizeof saved_offset);
    int saved_tool = g_cur_tool_no, saved_ready = g_ready_tool_no;
    seed(g_check_minmax.prog_all);
    seed(g_check_minmax.prog_feed);
    seed(g_check_minmax.mach_all);
    seed(g_check_minmax.mach_feed);
    if (g_check_mode == 1)
        work_loop_prog_begin(0, 0, g_nc_path, 1.0, "Check Data", enc_sjis("データチェック"));
    else
        work_loop_prog_begin(0, 0, g_nc_path, 1.0, "Check Min-Max", enc_sjis("最大最小チェック"));
    if (g_check_mode == 1) {
        nc_time_reset(g_cur_tool_no);
        g_check_max_feed = g_check_max_cut_feed = g_check_max_spindle = -k_seed;
        g_check_min_feed = k_seed;
        std::memset(g_check_h_used, 0, sizeof g_check_h_used);
        std::memset(g_check_d_used, 0, sizeof g_check_d_used);
        std::memset(g_g_usage, 0, sizeof g_g_usage);
        std::memset(g_m_usage, 0, sizeof g_m_usage);
        if (g_tool_used && g_max_tool >= 0)
            std::memset(g_tool_used, 0, static_cast<size_t>(g_max_tool) + 1);
    }
    const std::string path = g_nc_path;
    const bool reader = nc_reader_active();
    bool opened = reader || nc_open_input(path.c_str());
    nc_reset();
    // The reader's tool and start point replace what the reset gave.
    if (reader)
        nc_reader_open();
    if (!opened)
        nc_warn(lang_text("NC file %s cannot be opened", "NC ファイル %s が開けません"), path.c_str());
    else
        check_loop();
    if (g_nc_end == 0 && !g_in_data && !g_check_stopped)
        g_nc_end = 3;
    nc_input_close();
    // A tool the program's comments defined stays current after the check.
    if (!(g_comment_tool_current && g_cur_tool_no == 0)) {
        if (saved_tool != g_cur_tool_no)
            select_tool(saved_tool);
        g_ready_tool_no = saved_ready;
    }
    if (g_check_mode == 1)
        nc_add_move_time();
    if (g_nurbs.allocated)
        nc_nurbs_free();
    g_check_line_count = g_line_no;
    // The reset after the check must not lose its outcome: the stop code, the line it stopped
    // at and the column and character of a code-check finding, which the alarm texts name.
    const int end = g_nc_end, column = g_code_check_column, line = g_line_no;
    const char character = g_code_check_char;
    nc_reset();
    g_nc_end = end;
    if (end > 0)
        g_line_no = line;
    g_code_check_column = column;
    g_code_check_char = character;
    std::memcpy(g_prog_pos, saved_pos, sizeof saved_pos);
    std::memcpy(g_work_offset, saved_offset, sizeof saved_offset);
    work_loop_prog_end();
    nc_show_alarm_file();
    g_check_running = 0;
}
