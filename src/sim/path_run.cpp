/*
 * Steps the NC interpreter through a whole program and records the tool tip's positions as drawing
 * primitives. The run works on the same globals as a simulation, so they are saved first and put
 * back on each way out after that. For each block the loop reads, changes the tool if one is due,
 * and lets PathRun prepare, route and subdivide the move. Positions are advanced even where
 * nothing is drawn, because the next move starts from them. Vertices go into one shared array, and
 * each primitive refers to its own stretch of it.
 */
#include "sim/path_run.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "defs/colors.h"
#include "defs/ctl.h"
#include "defs/reload.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_select.h"
#include "kin/kin_chain.h"
#include "kin/kin_interp.h"
#include "kin/kin_stroke.h"
#include "nc/nc_fetch.h"
#include "nc/nc_nurbs.h"
#include "nc/nc_post.h"
#include "nc/nc_reader.h"
#include "nc/nc_state.h"
#include "nc/nc_step.h"
#include "nc/nc_text.h"
#include "nc/nc_time.h"
#include "plat/enc.h"
#include "sim/prog.h"
#include "sim/run_control.h"
#include "sim/sim_move.h"
#include "sim/sim_prep.h"
#include "sim/sim_tool.h"
#include "view/path_gl.h"
#include "work/loop_hooks.h"
#include "view/view_nav.h"

int32_t g_path_hide_rapids = 0;
int32_t g_path_points_shown = 0;

namespace {

// Everything the run changes that a later simulation run or the window relies on.
struct PathSaved {
    ToolDef tool;
    ToolLength length;
    ArborDef arbor;
    ToolOptFeed optf;
    float arbor_shift;
    int32_t tool_no, next_tool_no, ready_tool_no, prev_tool_no, tool_shift_pending;
    int offset_index;
    double work_offset[5];
    double work_offsets[CTL_WORK_OFFSETS][5];
    double prog[5], mach[5], run_start[5];
    int save_each_proc;
    NcPathTotals totals;
    int move_state;
};

// Must run before the drawing clears or changes any of these globals; restore_state is its
// counterpart, and a global added to one belongs in the other too.
void save_state(PathSaved* s)
{
    s->tool = g_cur_tool;
    s->length = g_cur_tool_length;
    s->arbor = g_cur_arbor;
    s->optf = g_cur_tool_optf;
    s->arbor_shift = g_cur_arbor_shift;
    s->tool_no = g_cur_tool_no;
    s->next_tool_no = g_next_tool_no;
    s->ready_tool_no = g_ready_tool_no;
    s->prev_tool_no = g_prev_tool_no;
    s->tool_shift_pending = g_tool_shift_pending;
    s->offset_index = g_work_offset_index;
    std::memcpy(s->work_offset, g_work_offset, sizeof s->work_offset);
    // G10 blocks write the offset table: the drawing must not leave their values behind.
    std::memcpy(s->work_offsets, g_work_offsets, sizeof s->work_offsets);
    std::memcpy(s->prog, g_prog_pos, sizeof s->prog);
    std::memcpy(s->mach, g_mach_pos, sizeof s->mach);
    std::memcpy(s->run_start, g_run_start_pos, sizeof s->run_start);
    s->save_each_proc = g_save_work_each_proc;
    s->totals = g_path_totals;
    s->move_state = g_sim_move_state;
}

// The order matters. The plain copies come first, then the tool is selected again by its restored
// number, then the interpreter and the move preparation are reset. What the reset clears is
// written after it, and the kinematics run last, on the final positions, tool and offsets.
void restore_state(const PathSaved& s)
{
    g_cur_tool = s.tool;
    g_cur_tool_length = s.length;
    g_cur_arbor = s.arbor;
    g_cur_tool_optf = s.optf;
    g_cur_arbor_shift = s.arbor_shift;
    g_cur_tool_no = s.tool_no;
    g_prev_tool_no = s.prev_tool_no;
    g_tool_shift_pending = s.tool_shift_pending;
    std::memcpy(g_work_offset, s.work_offset, sizeof s.work_offset);
    std::memcpy(g_work_offsets, s.work_offsets, sizeof s.work_offsets);
    std::memcpy(g_prog_pos, s.prog, sizeof s.prog);
    std::memcpy(g_mach_pos, s.mach, sizeof s.mach);
    std::memcpy(g_run_start_pos, s.run_start, sizeof s.run_start);
    g_save_work_each_proc = s.save_each_proc;
    g_path_totals = s.totals;
    g_sim_move_state = s.move_state;
    tool_select(s.tool_no, g_work_pitch);
    g_work_offset_index = s.offset_index;
    nc_reset();
    sim_prep_reset_run();
    // The reset forgets the called and the prepared tool; the window shows the ones from before.
    g_next_tool_no = s.next_tool_no;
    g_ready_tool_no = s.ready_tool_no;
    kin_to_machine();
}

bool is_arc() { return g_motion_mode == 2 || g_motion_mode == 3; }

// A zero, negative or NaN pitch fails the comparison and becomes 1.0, so the step counts are
// worked out with a positive pitch.
double move_pitch()
{
    const double pitch = g_move_pitch;
    return pitch > 0.0 ? pitch : 1.0;
}

void colour_floats(uint32_t c, float out[3])
{
    out[0] = (float)color_red(c) / 255.0f;
    out[1] = (float)color_green(c) / 255.0f;
    out[2] = (float)color_blue(c) / 255.0f;
}

// Turns moves into primitives. mach_start_ carries the machine position from one move to the next,
// so start() has to be called once before the first move() and again whenever the position has
// changed.
class PathRun {
public:
    PathRun(int norot, PathDrawing* out) : norot_(norot), out_(out) {}

    void start()
    {
        for (int i = 0; i < 5; i++)
            mach_start_[i] = g_mach_pos[i];
    }

    // One elementary move of the interpreter, prepared as the worker prepares it.
    void move()
    {
        const int prep = sim_move_prepare();
        // Only SIM_PREP_STEP leaves a move to draw. After SIM_PREP_RESYNC the machine position is
        // read again, since the remembered start no longer holds.
        if (prep != SIM_PREP_STEP) {
            if (prep == SIM_PREP_RESYNC)
                start();
            return;
        }
        // Splines branch off before the routing: their points come from the knot spans, not from a
        // from/to pair.
        if (g_motion_mode == 132) {
            spline();
            return;
        }

        double from[5], to[5], delta[5];
        bool mach_move;
        if (!sim_move_route(from, to, delta, &mach_move))
            return;
        bool rapid = g_motion_mode == 0;
        // Ignored rapids are not stepped at all. That differs from g_path_hide_rapids below, where
        // the move is still stepped and only its vertices are left out.
        if (rapid && g_settings.ignore_g00) {
            jump(to);
            return;
        }

        double mach_end[5], mach_delta[5], tip[3], axis[3];
        // Beginning at the start position means that an axis the end calculation does not write
        // counts as unmoved.
        for (int i = 0; i < 5; i++)
            mach_end[i] = mach_start_[i];
        if (mach_move) {
            if (!sim_machine_move_end(mach_start_, mach_end, mach_delta))
                return;
        } else {
            kin_path_point2(to, mach_end, tip, axis);
        }
        // The rotary radii are taken at both ends of the move, and the length that decides the
        // step count is worked out with them.
        double r0[2], r1[2];
        kin_rotary_radii(mach_start_, r0);
        kin_rotary_radii(mach_end, r1);
        const double* d = mach_move ? mach_delta : delta;
        double len = sim_move_length(d, mach_move, r0, r1);
        if (!sim_move_stepped(len, mach_move)) {
            jump(to);
            return;
        }
        // A rotary change or g_cyl_on can bend the tip's path, so such a move does not qualify as
        // a single segment here. For a machine move the rotary change is read from mach_delta.
        bool straight = g_motion_mode < 2 && d[3] == 0.0 && d[4] == 0.0 && !g_cyl_on;
        // A straight move is one segment whatever its length: only subdivided moves count steps.
        const int n = straight || (norot_ && !is_arc()) ? 1 : nc_move_step_count(len, move_pitch());

        // Inside a sub-program the line comes from the interpreter's current line, otherwise from
        // the block, so that a primitive can be traced to its source line.
        int line = g_subprog_depth > 0 ? nc_current_line_no() : g_block_line_no;
        bool drawn = !(rapid && g_path_hide_rapids) && pen_shown();
        if (drawn) {
            // The point is a primitive of its own and has to be complete before the strip begins,
            // because vertex() adds to the newest primitive.
            if (g_path_points_shown) {
                float c[3];
                colour_floats(g_colors.construction, c);
                begin(PATH_PRIM_POINTS, false, rapid, line, c);
                vertex(g_tool_tip);
            }
            float c[3];
            path_colour(c);
            begin(PATH_PRIM_STRIP, rapid, rapid, line, c);
            vertex(g_tool_tip);
        }
        int first_step = straight ? n : 1;
        // The steps interpolate from the start of the move, not from the step before. The loop
        // overwrites g_mach_pos and g_tool_tip, hence the copies of both.
        double mach_from[5];
        for (int i = 0; i < 5; i++)
            mach_from[i] = mach_start_[i];
        const double tip_from[3] = {g_tool_tip[0], g_tool_tip[1], g_tool_tip[2]};
        if (!mach_move)
            sim_tool_axis_move(from, to, mach_from, axis, n);
        // A move of n = 4 steps gives a strip of five vertices: the start point from above and one
        // for each step. Undrawn moves run the same loop to bring the positions forward.
        for (int i = first_step; i <= n; i++) {
            if (mach_move) {
                sim_machine_step(mach_from, mach_end, mach_delta, tip_from, i, n, g_mach_pos);
            } else {
                double pos[5];
                sim_step_position(from, to, delta, i, n, pos);
                for (int k = 0; k < 5; k++)
                    g_prog_pos[k] = pos[k];
            }
            kin_to_machine();
            if (drawn)
                vertex(g_tool_tip);
        }
        sim_prep_plane_turn_done();
        start();
    }

private:
    // A B-spline move: one strip from the start point through every step of its non-empty
    // knot spans, ceil(span length / pitch) steps each.
    void spline()
    {
        // The block's target is kept aside and put back after the spans, so the code that follows
        // finds the end point the block gave.
        double target[5];
        for (int i = 0; i < 5; i++)
            target[i] = g_nc_target[i];
        int line = g_subprog_depth > 0 ? nc_current_line_no() : g_block_line_no;
        bool drawn = pen_shown();
        if (drawn) {
            float c[3];
            path_colour(c);
            begin(PATH_PRIM_STRIP, false, false, line, c);
            vertex(g_tool_tip);
        }
        for (int span = nc_nurbs_first_span(); span <= nc_nurbs_last_span(); span++) {
            int n = nc_nurbs_span_steps(span, move_pitch());
            for (int i = 1; i <= n; i++) {
                sim_spline_position(span, i, n);
                kin_to_machine();
                if (drawn)
                    vertex(g_tool_tip);
            }
            // A stop is looked at between spans. The vertices so far stay in the strip, and the
            // loop in sim_draw_path sees the same flag and ends the run.
            if (g_run_stop_req)
                break;
        }
        for (int i = 0; i < 5; i++)
            g_nc_target[i] = target[i];
        // Left at 132, the mode would send the next move into spline() again unless its block set
        // another one.
        g_motion_mode = 0;
        start();
    }

    // The move is passed over; the positions still advance to its end.
    void jump(const double to[5])
    {
        // No primitive is begun, so the path shows a gap here; the next strip starts at the tip
        // position reached by this jump.
        for (int i = 0; i < 5; i++)
            g_prog_pos[i] = to[i];
        kin_to_machine();
        start();
    }

    // With pen colours a move of a tool whose pen is switched off draws nothing.
    bool pen_shown() const
    {
        if (norot_ || g_settings.top_path_color_mode != 0)
            return true;
        // A pen number outside the table hides the move, so the check also guards the index into
        // pen_shown.
        int pen = g_cur_tool_pen;
        return pen >= 0 && pen < COLOR_PEN_COUNT && g_colors.pen_shown[pen];
    }

    void path_colour(float out[3]) const
    {
        // The run without rotary interpolation has its own colour and ignores the pens. Otherwise
        // mode 0 takes the tool's pen colour, and other modes keep the single path colour.
        uint32_t c = g_colors.top_path;
        if (norot_)
            c = g_colors.top_path2;
        else if (g_settings.top_path_color_mode == 0)
            c = g_colors.pen[g_cur_tool_pen >= 0 && g_cur_tool_pen < COLOR_PEN_COUNT ? g_cur_tool_pen : 0];
        colour_floats(c, out);
    }

    void begin(PathPrimKind kind, bool stippled, bool rapid, int line, const float colour[3])
    {
        PathPrim p{};
        p.kind = kind;
        p.stippled = stippled;
        p.rapid = rapid;
        p.line_no = line;
        std::memcpy(p.colour, colour, sizeof p.colour);
        // Counted in vertices, not doubles: with 12 values stored the primitive starts at vertex
        // 4. Its count begins at zero and grows in vertex().
        p.first = static_cast<uint32_t>(out_->vertices.size() / 3);
        out_->prims.push_back(p);
    }

    void vertex(const double tip[3])
    {
        // Converts to display units, so a tip at 10 with a scale of 0.5 is stored as 20. A scale
        // of zero is taken as 1 to avoid the division by zero. Requires a begin() beforehand.
        double scale = g_view_scale != 0.0 ? g_view_scale : 1.0;
        for (int k = 0; k < 3; k++)
            out_->vertices.push_back(tip[k] / scale);
        out_->prims.back().count++;
    }

    int norot_;
    // Not owned; the caller's drawing must outlive the run.
    PathDrawing* out_;
    double mach_start_[5] = {};
};

int draw_path_for_view(int norot, PathDrawing* out) { return sim_draw_path(norot, out); }

}  // namespace

int sim_draw_path(int norot, PathDrawing* out)
{
    // The worker owns the interpreter and the current tool while a run is active.
    if (g_run_mode > 0 || g_sim_running.load(std::memory_order_acquire))
        return PATH_RUN_REFUSED;
    *out = PathDrawing{};
    out->points_shown = g_path_points_shown;

    PathSaved saved;
    save_state(&saved);
    // A stop request left over from an ended run must not end the drawing at once.
    g_run_stop_req = 0;
    // The drawing takes the tool changes of a run, but never writes stock snapshots.
    g_save_work_each_proc = 0;

    const std::string path = g_nc_path;
    const bool reader = nc_reader_active();
    // An active reader supplies the blocks itself, so no file is opened for it. A failed open
    // still has to restore the saved state before returning.
    if (!reader && !nc_open_input(path.c_str())) {
        out->end = PATH_RUN_NO_INPUT;
        restore_state(saved);
        return out->end;
    }
    cfg_file_time(path.c_str(), &out->source_time);
    prog_begin_for_nc(path.c_str(), "Draw Path", enc_sjis("パス表示"));
    nc_reset();
    sim_prep_reset_run();
    // The reader's tool and start point replace what the reset gave.
    if (reader)
        nc_reader_open();
    // Brings the pose in line with the reset or the reader's start point before run.start() reads
    // the machine position.
    kin_to_machine();
    PathRun run(norot, out);
    run.start();

    // This result stands if the loop runs out of input; a stop code or a stop request replaces it.
    out->end = PATH_RUN_END_OF_DATA;
    ProgNcCount counted{};
    while (g_nc_eof < 2) {
        nc_step();
        prog_add_nc_read(&counted);
        // Tested before the move, so the block that carries the end code is not drawn.
        if (g_nc_end > 0) {
            out->end = PATH_RUN_STOP_CODE;
            out->stop_code = g_nc_end;
            break;
        }
        if (!g_in_data || g_eor_block)
            continue;
        // The change comes before the move, so a block with both is drawn with the new tool. It
        // takes a called tool number, a T word or M code 6 in the block, and no tool-change legs
        // still outstanding.
        if (g_next_tool_no >= 0 && (g_block_t_seen || g_mcode == 6) && g_atc_move_legs == 0)
            sim_tool_change();
        run.move();
        prog_update(0);
        // On the window's thread no key arrives while it draws: the loops' hook asks for it.
        if (g_run_stop_req || work_loop_stop_requested()) {
            out->end = PATH_RUN_STOPPED;
            break;
        }
    }
    nc_input_close();
    // Cleared again so that the request that ended this drawing does not carry over into the next
    // run.
    g_run_stop_req = 0;
    if (g_nurbs.allocated)
        nc_nurbs_free();
    restore_state(saved);
    prog_end();
    return out->end;
}

void sim_attach_path_to_view() { g_view_path_run = draw_path_for_view; }
