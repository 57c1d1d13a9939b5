// The look-ahead of the cutter-radius compensation: the start-up, running and cancelling
// moves, the move history with its restores, the depth queue of normal-axis moves and
// the radius-offset alarm list.
#include "nc/nc_comp.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/util.h"
#include "nc/nc_block.h"
#include "nc/nc_check.h"
#include "nc/nc_fetch.h"
#include "nc/nc_post.h"
#include "nc/nc_words.h"

NcMoveRecord g_move_history[2];
int g_move_history_count = 0;
NcOffsetElement g_comp_element;
int g_comp_corner = 0;
int g_corner_arc_req = 0;
char g_alarm_dir[256] = "";
void (*g_nc_open_alarm_file)(const char* path) = nullptr;

namespace {

// A normal-axis move met during the look-ahead, handed out after the element before it.
struct DepthEntry {
    double value;
    int motion;
    double feed;
    int line_no;
};
std::vector<DepthEntry> s_depth;

// A change of the auxiliary pair met during the look-ahead on a wire machine while it cuts.
struct AuxEntry {
    double pair[2];
    double inc[2];
    int line_no;
};
std::vector<AuxEntry> s_aux;
// The pair before the block the look-ahead interpreted last.
double s_pair_before[2];

// After compensation ended at once, the next block is interpreted from the programmed
// position but starts where the tool stands.
int s_tool_pos_pending = 0;
double s_prog_target[5];
double s_tool_pos[5];

int s_alarm_open_failed = 0;

// The tool codes of a block the run acts on after the step: a T word (with its tool number)
// and M6.
struct ToolCodes {
    bool t_seen;
    int tool_no;
    bool m6;
};
// Those in force for the run at the end of this step, and those of blocks the look-ahead
// passed over, which follow the move this step hands out.
ToolCodes s_codes_now{};
ToolCodes s_codes_next{};

void add_block_codes(ToolCodes& c)
{
    if (g_block_t_seen) {
        c.t_seen = true;
        c.tool_no = g_block_tool_no;
    }
    if (g_mcode == 6)
        c.m6 = true;
}

void show_codes(const ToolCodes& c)
{
    g_block_t_seen = c.t_seen ? 1 : 0;
    if (c.t_seen)
        g_block_tool_no = c.tool_no;
    if (c.m6)
        g_mcode = 6;
    else if (g_mcode == 6)
        g_mcode = -1;
}

bool is_arc(int motion) { return motion == 2 || motion == 3; }

void current_from(const NcMoveRecord& r, bool offset_ends)
{
    g_motion_mode = r.motion;
    g_block_line_no = r.line_no;
    g_feed = r.feed;
    g_cut_on = r.cut;
    for (int i = 0; i < 3; i++)
        g_arc_centre[i] = r.centre[i];
    const NcOffsetElement& e = r.elem;
    for (int i = 0; i < 5; i++) {
        g_nc_prev[i] = offset_ends ? e.start[i] : r.start[i];
        g_nc_target[i] = offset_ends ? e.end[i] : r.target[i];
    }
    for (int i = 0; i < 3; i++) {
        g_arc_start_dir[i] = offset_ends ? e.start_dir[i] : r.start_dir[i];
        g_arc_end_dir[i] = offset_ends ? e.end_dir[i] : r.end_dir[i];
    }
    g_arc_radius = offset_ends ? e.r_start : r.radius;
    g_arc_end_radius = offset_ends ? e.r_end : r.end_radius;
    g_arc_angle = offset_ends ? e.angle : r.angle;
    g_arc_length = offset_ends ? e.length : r.length;
    g_arc_helix = g_nc_target[g_plane_axis3] - g_nc_prev[g_plane_axis3];
    // The pair goes with its block: a move handed out after the look-ahead carries its own
    // block's pair, not the one of the blocks read beyond it.
    if (g_tcp_mode == 2 || g_wire_type)
        for (int i = 0; i < 2; i++) {
            g_aux_pair[i] = r.aux_pair[i];
            g_aux_pair_inc[i] = r.aux_inc[i];
        }
    if (!is_arc(r.motion)) {
        g_arc_angle = 0.0;
        g_arc_length = 0.0;
    } else {
        g_was_arc = 1;
    }
}

// Unit radius vector and radius of an arc element at a plane point.
void radius_at(const NcMoveRecord& r, const double p[3], double dir[3], double* radius)
{
    int a = g_plane_axis1, b = g_plane_axis2;
    double va = p[a] - r.centre[a], vb = p[b] - r.centre[b];
    double len = std::sqrt(va * va + vb * vb);
    *radius = len;
    if (len > 0.0) {
        dir[a] = va / len;
        dir[b] = vb / len;
    }
}

bool same_rounded(const double p[5], const double q[5])
{
    int a = g_plane_axis1, b = g_plane_axis2;
    return nc_round_increment(p[a]) == nc_round_increment(q[a]) && nc_round_increment(p[b]) == nc_round_increment(q[b]);
}

// ---- Depth queue and point list ----------------------------------------------------------

// Queues the normal-axis move of a block that does not move in the plane; false when
// the queue is full (reported).
bool queue_depth()
{
    int n = g_plane_axis3;
    if (g_nc_target[n] == g_nc_prev[n])
        return true;
    if (static_cast<int>(s_depth.size()) >= NC_COMP_DEPTH_MAX) {
        nc_warn(lang_text("more than %d moves along the tool axis in a row under radius compensation; compensation ends",
                          "径補正中に工具軸方向の移動が %d 回を超えて続いたので径補正を終えます"),
                NC_COMP_DEPTH_MAX);
        return false;
    }
    s_depth.push_back(DepthEntry{g_nc_target[n], g_motion_mode, g_feed, nc_current_line_no()});
    g_comp_depth_count = static_cast<int>(s_depth.size());
    return true;
}

// Queues the change of the auxiliary pair of a block that does not move in the plane; false
// when the queue is full (reported).
bool queue_aux()
{
    if (g_aux_pair[0] == s_pair_before[0] && g_aux_pair[1] == s_pair_before[1])
        return true;
    if (static_cast<int>(s_aux.size()) >= NC_COMP_DEPTH_MAX) {
        nc_warn(lang_text("more than %d changes of the auxiliary pair in a row under radius compensation; compensation ends",
                          "径補正中に補助軸の組の変更が %d 回を超えて続いたので径補正を終えます"),
                NC_COMP_DEPTH_MAX);
        return false;
    }
    s_aux.push_back(AuxEntry{{g_aux_pair[0], g_aux_pair[1]}, {g_aux_pair_inc[0], g_aux_pair_inc[1]},
                             nc_current_line_no()});
    g_comp_aux_count = static_cast<int>(s_aux.size());
    return true;
}

void queue_point(int code, const double p[3], int line_no)
{
    if (!nc_point_list_reserve(g_cycle_points + 1)) {
        nc_warn(lang_text("out of memory for the corner of the radius compensation",
                          "径補正のコーナーを作るメモリが足りません"));
        return;
    }
    int k = g_cycle_points++;
    g_cycle_codes[k] = code;
    g_cycle_values[k] = p[g_plane_axis3];
    for (int i = 0; i < 3; i++)
        g_cycle_xyz[k][i] = p[i];
    g_point_list_source = 1;
    g_cycle_line_no = line_no;
}

// Moves the saved blocks into a newly selected work offset, keeping their machine points.
void shift_saved(const double d[5])
{
    for (int k = 0; k < 2; k++) {
        NcMoveRecord& r = g_move_history[k];
        for (int i = 0; i < 5; i++) {
            r.start[i] += d[i];
            r.target[i] += d[i];
            r.elem.start[i] += d[i];
            r.elem.end[i] += d[i];
        }
        for (int i = 0; i < 3; i++)
            r.centre[i] += d[i];
    }
    for (DepthEntry& e : s_depth)
        e.value += d[g_plane_axis3];
}

// ---- Radius-offset alarm list ------------------------------------------------------------

void record_interference()
{
    if (!g_check_radius_offset || g_check_running)
        return;
    g_offset_alarm = 1;
    if (g_radius_check_list == 0)
        return;
    if (!g_alarm_file) {
        if (s_alarm_open_failed)
            return;
        const std::string path = util_path_join_text(g_alarm_dir, "alarm.txt");
        g_alarm_file = util_open_output_file(0, path.c_str(), g_alarm_dir, 1);
        if (!g_alarm_file) {
            s_alarm_open_failed = 1;
            return;
        }
        std::fputs("<<< ALARM INFORMATION >>>\n--------------", g_alarm_file);
    }
    std::fprintf(g_alarm_file, "\nINTERFERENCE IN RADIUS(%.3f) OFFSET\n", g_radius_offset);
    std::fprintf(g_alarm_file, "%d:%s", g_line_no, g_block_text);
    std::fflush(g_alarm_file);
}

// ---- Look-ahead ----------------------------------------------------------------------------

// Fetches and interprets the next block; false when the input ended (an EOR line of the
// main program ends it too) or a stop code was set.
bool read_ahead(bool restore_first)
{
    for (;;) {
        if (g_nc_end > 0 || g_nc_eof >= 1)
            return false;
        if (!nc_fetch_block())
            continue;
        if (nc_is_eor_line()) {
            if (g_subprog_depth > 0)
                continue;
            g_nc_eof = 1;
            g_incremental = 0;
            return false;
        }
        if (restore_first)
            nc_restore_snapshot1();
        int index_before = g_work_offset_index;
        double offset_before[5];
        std::memcpy(offset_before, g_work_offset, sizeof offset_before);
        s_pair_before[0] = g_aux_pair[0];
        s_pair_before[1] = g_aux_pair[1];
        g_mcode = -1;
        nc_exec_block(g_block_text);
        add_block_codes(s_codes_next);
        show_codes(s_codes_now);
        if (g_work_offset_index != index_before) {
            double d[5];
            for (int i = 0; i < 5; i++)
                d[i] = offset_before[i] - g_work_offset[i];
            shift_saved(d);
        }
        return g_nc_end == 0;
    }
}

enum Ahead { AHEAD_PLANE, AHEAD_END, AHEAD_STOP };

// A cancelling block under "ONLY G40" = "RESET" ends compensation at once.
bool cancels_at_once() { return g_comp_state == 2 && g_g40_mode == 2; }

// Reads ahead to the next block that moves in the plane, queueing the normal-axis moves
// on the way; in_hand: the block just interpreted is the first one looked at. AHEAD_END: the
// input ended, the queue is full, or a cancelling block ends compensation at once.
Ahead look_ahead(bool restore_first, bool in_hand = false)
{
    bool first = restore_first;
    for (;;) {
        if (!in_hand && !read_ahead(first))
            return g_nc_end > 0 ? AHEAD_STOP : AHEAD_END;
        first = in_hand = false;
        if (nc_moves_in_plane())
            return AHEAD_PLANE;
        // A wire machine that cuts keeps its normal axis: what changes is the pair.
        if (!(g_wire_type && g_wire_cut_state ? queue_aux() : queue_depth()))
            return AHEAD_END;
        if (cancels_at_once())
            return AHEAD_END;
    }
}

// On a wire machine the start-up move also starts the taper of its block.
void start_taper(const NcMoveRecord& r)
{
    if (!g_wire_type || r.taper_angle == 0.0)
        return;
    g_move_taper_start = 0.0;
    g_move_taper_end = r.taper_angle;
    g_move_taper_side = g_comp_side == 1 ? 1 : 2;
}

void end_history()
{
    g_comp_state = 0;
    g_move_history_count = 0;
    g_corner_arc_req = 0;
}

// Compensation ends without a cancelling move: the newer element goes out to its offset
// end, and the next block starts from there.
bool end_at_once()
{
    for (int i = 0; i < 5; i++)
        s_prog_target[i] = g_nc_target[i];
    nc_restore_snapshot2();
    end_history();
    s_tool_pos_pending = 1;
    return true;
}

// Trims the older element's end and the newer element's start to their meeting point.
void trim_to(const NcSegHit& hit)
{
    NcMoveRecord& o = g_move_history[0];
    NcMoveRecord& nw = g_move_history[1];
    for (int i = 0; i < 3; i++) {
        o.elem.end[i] = hit.p[i];
        nw.elem.start[i] = hit.p2[i];
    }
    if (is_arc(o.motion)) {
        o.elem.angle *= hit.t1;
        o.elem.length *= hit.t1;
        radius_at(o, o.elem.end, o.elem.end_dir, &o.elem.r_end);
    }
    if (is_arc(nw.motion)) {
        nw.elem.angle *= 1.0 - hit.t2;
        nw.elem.length *= 1.0 - hit.t2;
        radius_at(nw, nw.elem.start, nw.elem.start_dir, &nw.elem.r_start);
    }
}

// The corner between the older and the newer element; the older move is then handed out.
void fill_corner()
{
    NcMoveRecord& o = g_move_history[0];
    NcMoveRecord& nw = g_move_history[1];
    int n = g_plane_axis3;
    nc_corner_side_test();
    if (g_comp_corner) {
        int code = g_radius_offset > 0.0 ? 2 : 3;
        if (nw.corner_arc) {
            for (int i = 0; i < 3; i++)
                g_cycle_arc_centre[i] = o.target[i];
            queue_point(code, nw.elem.start, o.line_no);
        } else {
            double pts[3][3];
            int count = nc_corner_points(code, o.elem.end, nw.elem.start, o.target, std::fabs(g_radius_offset), pts);
            int line_code = o.motion == 0 && nw.motion == 0 ? 0 : 1;
            for (int k = 0; k < count; k++) {
                if (k < count - 1 && !s_depth.empty())
                    pts[k][n] = s_depth.back().value;
                queue_point(line_code, pts[k], o.line_no);
            }
        }
        return;
    }
    if (same_rounded(o.elem.end, nw.elem.start))
        return;
    NcSegHit hit = nc_seg_intersect(o, nw);
    if (hit.count == 1 && hit.status == 0) {
        trim_to(hit);
        return;
    }
    int line_code = o.motion == 0 && nw.motion == 0 ? 0 : 1;
    queue_point(line_code, nw.elem.start, o.line_no);
    int a = g_plane_axis1, b = g_plane_axis2;
    if (std::fabs(o.elem.end[a] - nw.elem.start[a]) > 0.01 || std::fabs(o.elem.end[b] - nw.elem.start[b]) > 0.01)
        record_interference();
}

// The cancelling move: from the last offset point to the programmed end.
bool cancel()
{
    nc_restore_snapshot2();
    end_history();
    bool moved = is_arc(g_motion_mode) ? g_arc_length > 0.0 : false;
    for (int i = 0; i < 5 && !moved; i++)
        moved = g_nc_prev[i] != g_nc_target[i];
    g_nc_moved = moved ? 1 : 0;
    return moved;
}

// The next entry of a look-ahead queue; false when it is empty. The queue is emptied when its
// last entry is taken.
template <typename Entry>
bool take_next(std::vector<Entry>& queue, int& index, int& count, Entry* out)
{
    if (index >= static_cast<int>(queue.size()))
        return false;
    *out = queue[static_cast<size_t>(index++)];
    if (index >= static_cast<int>(queue.size())) {
        queue.clear();
        index = count = 0;
    }
    return true;
}

// A queued move starts where the last move ended and carries its block's line number.
void start_queued_move(int line_no)
{
    for (int i = 0; i < 5; i++)
        g_nc_prev[i] = g_nc_target[i];
    g_block_line_no = line_no;
    g_arc_angle = g_arc_length = 0.0;
    g_nc_moved = 1;
}

}  // namespace

// ---- Move history ------------------------------------------------------------------------

void nc_move_history_push()
{
    if (g_move_history_count >= 1)
        g_move_history[0] = g_move_history[1];
    NcMoveRecord& r = g_move_history[1];
    r.line_no = nc_current_line_no();
    r.motion = g_motion_mode;
    for (int i = 0; i < 5; i++) {
        r.start[i] = g_nc_prev[i];
        r.target[i] = g_nc_target[i];
    }
    for (int i = 0; i < 3; i++) {
        r.centre[i] = g_arc_centre[i];
        r.start_dir[i] = g_arc_start_dir[i];
        r.end_dir[i] = g_arc_end_dir[i];
    }
    r.radius = g_arc_radius;
    r.end_radius = g_arc_end_radius;
    r.angle = g_arc_angle;
    r.length = g_arc_length;
    r.feed = g_feed;
    r.cut = g_cut_on;
    r.corner_arc = g_corner_arc_req;
    for (int i = 0; i < 2; i++) {
        r.aux_pair[i] = g_aux_pair[i];
        r.aux_inc[i] = g_aux_pair_inc[i];
    }
    r.taper_angle = g_wire_taper_angle;
    r.elem = g_comp_element;
    g_corner_arc_req = 0;
    if (g_move_history_count < 2)
        g_move_history_count++;
}

void nc_restore_snapshot1() { current_from(g_move_history[1], false); }
void nc_restore_snapshot2() { current_from(g_move_history[1], true); }
void nc_restore_snapshot3() { current_from(g_move_history[0], true); }

// ---- Step-driver entries -------------------------------------------------------------------

bool nc_comp_running() { return g_comp_state != 0 && g_move_history_count >= 1; }

bool nc_moves_in_plane()
{
    if (is_arc(g_motion_mode) && (g_ijk_given || g_arc_form == 2))
        return g_arc_length > 0.0;
    int a = g_plane_axis1, b = g_plane_axis2;
    return g_nc_prev[a] != g_nc_target[a] || g_nc_prev[b] != g_nc_target[b];
}

bool nc_skip_still_blocks()
{
    for (;;) {
        if (!read_ahead(false))
            return false;
        bool still = g_nc_prev[0] == g_nc_target[0] && g_nc_prev[1] == g_nc_target[1] &&
                     g_nc_prev[2] == g_nc_target[2];
        if (!still || g_motion_mode >= 2 || cancels_at_once())
            return true;
    }
}

bool nc_comp_startup()
{
    // The start-up block's own tool codes go with its move.
    add_block_codes(s_codes_now);
    g_move_history_count = 0;
    nc_offset_block_ends(0);
    if (g_nc_end > 0)
        return false;
    nc_move_history_push();
    // Blocks that do not move at all lie between the start-up block and what follows it.
    Ahead r = nc_skip_still_blocks() ? look_ahead(false, true) : g_nc_end > 0 ? AHEAD_STOP : AHEAD_END;
    if (r == AHEAD_STOP)
        return false;
    if (r == AHEAD_END) {
        // The start-up block alone goes out, to its offset end: it still starts the taper.
        end_at_once();
        start_taper(g_move_history[1]);
        return true;
    }
    int mode = g_comp_state == 2 ? 2 : 1;
    nc_offset_block_ends(mode);
    if (g_nc_end > 0)
        return false;
    nc_move_history_push();
    if (mode == 1) {
        // The start-up move ends where the offset path begins.
        NcMoveRecord& o = g_move_history[0];
        const NcMoveRecord& nw = g_move_history[1];
        int a = g_plane_axis1, b = g_plane_axis2;
        o.elem.end[a] = nw.elem.start[a];
        o.elem.end[b] = nw.elem.start[b];
        if (is_arc(o.motion))
            radius_at(o, o.elem.end, o.elem.end_dir, &o.elem.r_end);
    }
    nc_restore_snapshot3();
    start_taper(g_move_history[0]);
    return true;
}

bool nc_comp_step()
{
    if (g_comp_state == 2)
        return cancel();
    Ahead r = look_ahead(true);
    if (r == AHEAD_STOP)
        return false;
    if (r == AHEAD_END)
        return end_at_once();
    int mode = g_comp_state == 2 ? 2 : 1;
    nc_offset_block_ends(mode);
    if (g_nc_end > 0)
        return false;
    nc_move_history_push();
    if (mode == 1)
        fill_corner();
    nc_restore_snapshot3();
    return true;
}

bool nc_comp_serve_depth()
{
    DepthEntry e;
    if (!take_next(s_depth, g_comp_depth_index, g_comp_depth_count, &e))
        return false;
    start_queued_move(e.line_no);
    g_nc_target[g_plane_axis3] = e.value;
    g_motion_mode = is_arc(e.motion) ? 1 : e.motion;
    g_feed = e.feed;
    return true;
}

bool nc_comp_serve_aux()
{
    AuxEntry e;
    if (!take_next(s_aux, g_comp_aux_index, g_comp_aux_count, &e))
        return false;
    start_queued_move(e.line_no);
    for (int i = 0; i < 2; i++) {
        g_aux_pair[i] = e.pair[i];
        g_aux_pair_inc[i] = e.inc[i];
    }
    return true;
}

void nc_comp_refresh_aux_pair()
{
    if (g_tcp_mode != 2 || g_move_history_count < 1)
        return;
    for (int i = 0; i < 2; i++) {
        g_aux_pair[i] = g_move_history[1].aux_pair[i];
        g_aux_pair_inc[i] = g_move_history[1].aux_inc[i];
    }
}

void nc_comp_before_block()
{
    if (!s_tool_pos_pending)
        return;
    for (int i = 0; i < 5; i++) {
        s_tool_pos[i] = g_nc_target[i];
        g_nc_target[i] = s_prog_target[i];
    }
}

void nc_comp_after_block()
{
    if (!s_tool_pos_pending)
        return;
    s_tool_pos_pending = 0;
    for (int i = 0; i < 5; i++)
        g_nc_prev[i] = s_tool_pos[i];
    if (is_arc(g_motion_mode) && g_arc_angle > 0.0)
        nc_arc_from_centre();
}

void nc_comp_tool_codes_begin()
{
    s_codes_now = s_codes_next;
    s_codes_next = ToolCodes{};
    if (s_codes_now.t_seen || s_codes_now.m6)
        show_codes(s_codes_now);
}

void nc_comp_reset()
{
    s_codes_now = s_codes_next = ToolCodes{};
    s_depth.clear();
    g_comp_depth_count = g_comp_depth_index = 0;
    s_aux.clear();
    g_comp_aux_count = g_comp_aux_index = 0;
    g_move_history_count = 0;
    g_comp_corner = 0;
    g_corner_arc_req = 0;
    s_tool_pos_pending = 0;
    s_alarm_open_failed = 0;
    g_comp_element = NcOffsetElement{};
}

bool nc_show_alarm_file()
{
    g_offset_alarm = 0;
    if (!g_alarm_file)
        return !s_alarm_open_failed;
    const bool written = util_close_output_file(g_alarm_file, 1);
    g_alarm_file = nullptr;
    if (written && g_radius_check_list == 2 && g_nc_open_alarm_file)
        g_nc_open_alarm_file(util_path_join_text(g_alarm_dir, "alarm.txt").c_str());
    return written;
}
