#include "sim/sim_move.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <thread>

#include "defs/cfg_hooks.h"
#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_select.h"
#include "kin/kin_chain.h"
#include "kin/kin_interp.h"
#include "kin/kin_pose.h"
#include "kin/kin_rotary.h"
#include "kin/kin_axes.h"
#include "kin/kin_solve.h"
#include "kin/kin_stroke.h"
#include "nc/nc_comp3d.h"
#include "nc/nc_nurbs.h"
#include "nc/nc_post.h"
#include "nc/nc_reader.h"
#include "nc/nc_state.h"
#include "nc/nc_step.h"
#include "plat/ui.h"
#include "sim/alarm.h"
#include "sim/chk_step.h"
#include "sim/rep_files.h"
#include "sim/run_control.h"
#include "sim/sim_curve.h"
#include "sim/sim_prep.h"
#include "sim/sim_tool.h"
#include "sim/sim_travel.h"
#include "work/alarm_flags.h"
#include "work/cut_pose.h"
#include "work/cut_shank.h"
#include "work/dexel_cut_pool.h"
#include "work/holder_probe.h"
#include "work/cut_state.h"
#include "work/cut_step.h"
#include "work/cut_touch.h"
#include "work/work.h"

int g_stroke_axis = -1;
int g_cut_too_heavy_latch = 0;
int g_rapid_check_armed = 0;
double g_move_radii_start[2] = {1.0, 1.0};
double g_move_radii_end[2] = {1.0, 1.0};

namespace {

constexpr double k_pi = 3.14159265358979323846;

// Machine position at the start of the next move.
double s_mach_start[5] = {};
// The current move turns the tool axis as a vector (tool-centre mode 2): its direction for the
// tilt frame and the rotary angles of the last step, the reference of the next solution.
bool s_axis_stepped = false;
// Program position at the start of the current step: the alarm pose keeps it.
double s_step_start[5] = {};
// The tool's pose at the start of the current step: the step cuts what the tool sweeps from
// there to the step's pose.
CutFrom s_from = {};

// The move under way bends (an arc, a B-spline, a turn of a rotary axis): each step is cut
// through poses on its path (sim/sim_curve.h), found by s_pose_at.
bool s_bends = false;
SimPoseAt s_pose_at;
CutFrom s_via[SIM_CURVE_MOST];
int s_via_n = 0;
// The step's tip runs on a circular arc that the cut sweeps along (work_cut_arc_applies).
CutArc s_arc;
bool s_arc_ok = false;

void remember_from()
{
    for (int k = 0; k < 3; k++) {
        s_from.tip[k] = g_tool_tip[k];
        s_from.axis[k] = g_tool_axis[k];
    }
    for (int k = 0; k < 5; k++) {
        s_step_start[k] = g_prog_pos[k];
        s_from.mach[k] = g_mach_pos[k];
    }
}
double s_axis_path_dir[3] = {};
double s_axis_ref[2] = {};

bool is_arc() { return g_motion_mode == 2 || g_motion_mode == 3; }

// What positioning a step changes, so that a step that turns out over its stroke can be taken
// back and left to the step loop.
struct StepState {
    double prog[5], mach[5], mach_copy[5], nc_target[5], nc_cmd[5], nc_cmd_prev[5],
        step_start[5];
    double tip[3], axis[3], rot_trig[4];
    double axis_ref[2], tilt_cur;
    uint8_t colours[2];
    int32_t ids[2];
};

void save_step(StepState* s)
{
    for (int k = 0; k < 5; k++) {
        s->prog[k] = g_prog_pos[k];
        s->step_start[k] = s_step_start[k];
        s->mach[k] = g_mach_pos[k];
        s->mach_copy[k] = g_mach_pos_copy[k];
        s->nc_target[k] = g_nc_target[k];
        s->nc_cmd[k] = g_nc_cmd_pos[k];
        s->nc_cmd_prev[k] = g_nc_cmd_prev[k];
    }
    s->axis_ref[0] = s_axis_ref[0];
    s->axis_ref[1] = s_axis_ref[1];
    s->tilt_cur = g_tilt_angle_cur;
    for (int k = 0; k < 3; k++) {
        s->tip[k] = g_tool_tip[k];
        s->axis[k] = g_tool_axis[k];
    }
    for (int k = 0; k < 4; k++)
        s->rot_trig[k] = g_rot_trig[k];
    for (int k = 0; k < 2; k++) {
        s->colours[k] = g_cut_end_colours[k];
        s->ids[k] = g_cut_end_ids[k];
    }
}

void restore_step(const StepState& s)
{
    for (int k = 0; k < 5; k++) {
        g_prog_pos[k] = s.prog[k];
        s_step_start[k] = s.step_start[k];
        g_mach_pos[k] = s.mach[k];
        g_mach_pos_copy[k] = s.mach_copy[k];
        g_nc_target[k] = s.nc_target[k];
        g_nc_cmd_pos[k] = s.nc_cmd[k];
        g_nc_cmd_prev[k] = s.nc_cmd_prev[k];
    }
    s_axis_ref[0] = s.axis_ref[0];
    s_axis_ref[1] = s.axis_ref[1];
    g_tilt_angle_cur = s.tilt_cur;
    for (int k = 0; k < 3; k++) {
        g_tool_tip[k] = s.tip[k];
        g_tool_axis[k] = s.axis[k];
    }
    for (int k = 0; k < 4; k++)
        g_rot_trig[k] = s.rot_trig[k];
    for (int k = 0; k < 2; k++) {
        g_cut_end_colours[k] = s.colours[k];
        g_cut_end_ids[k] = s.ids[k];
    }
}

// The pose of fractional step i as `place` positions it, every global left as it was.
CutFrom pose_placed(double i, const std::function<void(double)>& place)
{
    StepState before;
    save_step(&before);
    place(i);
    kin_to_machine();
    CutFrom p;
    for (int k = 0; k < 3; k++) {
        p.tip[k] = g_tool_tip[k];
        p.axis[k] = g_tool_axis[k];
    }
    for (int k = 0; k < 5; k++)
        p.mach[k] = g_mach_pos[k];
    restore_step(before);
    return p;
}

// Whether the tool is cut through the gang-layout step instead of at its pose alone.
bool tool_cuts_stepwise()
{
    int t = g_cur_tool_no;
    if (t >= 1 && t <= TOOL_LAYOUT_MAX)
        return g_layout_member[t] != 0;
    return t == 0 && g_layout_count > 1;
}

// The poses inside step i (positioned, through the kinematics) of a move that bends, or the
// arc the step's tip runs on when the cut sweeps it along that (and neither a holder pass nor a
// gang layout's tool needs the poses).
void find_via(int i)
{
    s_via_n = 0;
    s_arc_ok = false;
    if (!s_bends)
        return;
    CutFrom at;
    for (int k = 0; k < 3; k++) {
        at.tip[k] = g_tool_tip[k];
        at.axis[k] = g_tool_axis[k];
    }
    for (int k = 0; k < 5; k++)
        at.mach[k] = g_mach_pos[k];
    CutFrom q[3];
    for (int k = 0; k < 3; k++)
        q[k] = s_pose_at(i - 1.0 + (k + 1) / 4.0);
    WorkModel* work = &g_works[g_cur_work];
    s_arc_ok = sim_curve_arc(s_from, q, at, &s_arc) &&
               work_cut_arc_applies(work, s_from, s_arc, at.tip, at.axis);
    // The tools of a gang layout follow the step's path through the same poses.
    if (s_arc_ok && !work_cut_holder_passes_run() && !tool_cuts_stepwise())
        return;
    const double reach = std::max(0.0, (double)g_cur_tool_length.value[0]);
    s_via_n = sim_curve_poses(i - 1.0, (double)i, s_from, at, q, reach, s_pose_at, s_via);
}

// Saves the alarm pose with the position where its step began; `cut`: the step was cut, and
// the pose keeps where its tool met the material.
void save_pose(bool cut)
{
    kin_save_pos_state(cut ? work_touch_marks() : AlarmMarks{});
    for (int i = 0; i < 5; i++)
        g_sim_move_record.prev[i] = s_step_start[i];
}

// G53.1 and G53.6: the tool axis follows the tilted plane, stepped in machine axes.
bool tool_axis_code() { return g_gcode_special == 531 || g_gcode_special == 536; }

// The pitch of the move under way: read once as the move starts, so that a pitch the window
// sets meanwhile applies from the next move and never changes a move's steps half-way.
double s_pitch = 1.0;

double read_move_pitch()
{
    const double pitch = g_move_pitch;
    return pitch > 0.0 ? pitch : 1.0;
}

// Whether the judgement of a step of the current move may find something: a rapid into the
// material, a structure pair, the spindle, the cutting limit, the flags of the holder passes and
// of the length and chip checks, a gang layout's tools. Only such a step keeps where its tool
// met the material (work/cut_touch.h), and no such step is cut in a batch. The length and chip
// checks that only measure find nothing (but a RADIUS tool's, which raises OVER CHIP where its
// measuring shank met material): the largest values a batch's lines need are the same whatever
// steps they are cut with.
bool step_may_find()
{
    const CheckSwitches& c = g_check_switches;
    if (g_rapid_check_armed || tool_cuts_stepwise() || c.arbor_check_mode >= 3 ||
        c.cut_length_mode >= 2 || c.cut_chip_mode >= 2 ||
        (c.cut_chip_mode == 1 && g_cur_tool.type == TOOL_RADIUS))
        return true;
    for (int p = 0; p < CHECK_PAIR_COUNT; p++)
        if (c.pair[p] >= 1)
            return true;
    if (c.spindle_check >= 1 && (alarm_spindle_stopped() || alarm_spindle_out_of_range()))
        return true;
    if (tool_number_valid(g_cur_tool_no)) {
        const ToolLimit& lim = g_tool_limits[g_cur_tool_no];
        if ((lim.mode == 1 || lim.mode == 2) && lim.limit[0] > 0.0f)
            return true;
    }
    return false;
}

char rotary_letter(int j)
{
    char c = g_rot_letters[j];
    return c ? c : (j == 0 ? 'A' : 'B');
}

// The cut attributes of the new interval ends of this step.
void set_cut_attributes()
{
    uint8_t colour = g_cut_pen_code;
    if (g_motion_mode == 0 && !g_cycle_retract)
        colour |= 1;
    g_cut_end_colours[0] = g_cut_end_colours[1] = colour;
    // Inside a sub-program the line is the sub-program's, negated so that a pick tells the two
    // apart.
    int id = g_subprog_depth > 0 ? -nc_current_line_no() : g_block_line_no;
    g_cut_end_ids[0] = g_cut_end_ids[1] = id;
}

// Jumps to the end of a move that is not stepped. No step redraws the window on the way, so
// the position cells are redrawn here, or a run halted before the next block would show the
// tool where the jump began.
void jump_to(const double end[5])
{
    sim_move_flush();
    for (int i = 0; i < 5; i++)
        g_prog_pos[i] = end[i];
    g_chk_cut_done = 0;
    g_sim_move_state = g_motion_mode == 0 ? 0 : 2;
    kin_to_machine();
    for (int i = 0; i < 5; i++)
        s_mach_start[i] = g_mach_pos[i];
    if (!g_exit_when_done)
        ui_panel_draw_group(PANE_POSITIONS_ALL);
}

// Rotary axis (0 or 1) about which the work spins, -1 when none does: a lathe table of the
// machine, or the program's spinning code.
int spinning_axis()
{
    const bool spin1 = g_lathe_flags[0] || g_machine_def.table_type == 4;
    const bool spin2 = g_lathe_flags[1] || g_machine_def.table2_type == 4;
    if (!spin1 && !spin2)
        return -1;
    if (g_rot_type == 3)
        return 1;
    return spin1 ? 0 : 1;
}

// Whether the tool stands on the spinning axis, along it, at both ends of the step: every
// angle then places it alike.
bool spin_keeps_tool(int a)
{
    const double* ends[2] = {s_from.mach, g_mach_pos};
    for (const double* end : ends) {
        double m[5], t0[3], u0[3], t1[3], u1[3];
        std::copy(end, end + 5, m);
        kin_tool_pose(m, t0, u0);
        m[3 + a] += 90.0;
        kin_tool_pose(m, t1, u1);
        for (int k = 0; k < 3; k++)
            if (std::fabs(t1[k] - t0[k]) > 1e-9 || std::fabs(u1[k] - u0[k]) > 1e-12)
                return false;
    }
    return true;
}

// Angles a turn of spinning work is cut at, at most.
constexpr int SPIN_POSES_MOST = 4096;

// The angles a step on spinning work is cut at: so many that the ribs the tool leaves between
// two neighbouring angles stay within SIM_CURVE_TOLERANCE of the turned surface. Where the tool's
// side of radius R passes at radius rho from the spinning axis, two copies of it an angle d apart
// leave a rib of rho d^2 / 8 (1 + rho / R) (the chord's sag, and the side curving away from the
// surface between them); the tool's far side turns at the largest radius. Never fewer than the
// move pitch gives.
int spinning_poses(int a)
{
    if (spin_keeps_tool(a))
        return 1;
    double radii[2], from_radii[2];
    kin_rotary_radii(g_mach_pos, radii);
    kin_rotary_radii(s_from.mach, from_radii);
    const double side = std::max(g_cur_tool_radius, 0.01);
    const double rho = std::max(radii[a], from_radii[a]) + side;
    const double angle = std::sqrt(8.0 * SIM_CURVE_TOLERANCE / (rho * (1.0 + rho / side)));
    const double want = std::ceil(2.0 * k_pi / angle);
    const int by_pitch = nc_step_count(2.0 * radii[a] * k_pi, s_pitch);
    if (!std::isfinite(want))
        return by_pitch;
    return std::max(by_pitch, (int)std::min(want, (double)SPIN_POSES_MOST));
}

// The step at spinning angle `angle`: the pose it leaves into *from, its own into tip and axis.
void spin_pose(int a, double angle, CutFrom* from, double tip[3], double axis[3])
{
    double mach[5];
    std::copy(g_mach_pos, g_mach_pos + 5, mach);
    *from = s_from;
    mach[3 + a] = from->mach[3 + a] = angle;
    kin_tool_pose(mach, tip, axis);
    kin_tool_pose(from->mach, from->tip, from->axis);
}

// The turned solid of the step, cut whole where the tool stands along the spinning axis at both
// ends (work_cut_spin); false where it does not.
bool cut_turned(int a, bool* holder_clear)
{
    CutFrom from, half_from;
    double tip[3], axis[3], half_tip[3], half_axis[3];
    spin_pose(a, 90.0, &half_from, half_tip, half_axis);
    spin_pose(a, 0.0, &from, tip, axis);
    for (int k = 0; k < 3; k++)
        if (std::fabs(half_axis[k] - axis[k]) > 1e-12 ||
            std::fabs(half_from.axis[k] - from.axis[k]) > 1e-12)
            return false;
    // Half a turn takes the tip to the far side of the spinning axis: midway lies the axis.
    spin_pose(a, 180.0, &half_from, half_tip, half_axis);
    double centre[3];
    for (int k = 0; k < 3; k++)
        centre[k] = (tip[k] + half_tip[k]) / 2.0;
    g_step_volume = 0.0;
    return work_cut_spin(&g_works[g_cur_work], from, tip, axis, centre, holder_clear);
}

// A step on spinning work cuts a whole turn of the spinning axis at the step's point: the turned
// solid where it can be cut whole, else each angle swept from the same angle where the step
// began. The holder passes run at every angle.
void cut_spinning_turn(int a)
{
    const int k = spinning_poses(a);
    bool holder_clear = false;
    const bool turned = cut_turned(a, &holder_clear);
    double volume = turned ? g_step_volume : 0.0;
    int32_t cut = turned ? g_chk_cut_done : 0;
    if (turned && (holder_clear || !work_cut_holder_passes_run())) {
        g_chk_cut_done = cut;
        return;
    }
    for (int j = 0; j < k; j++) {
        CutFrom from;
        double tip[3], axis[3];
        spin_pose(a, j * 360.0 / k, &from, tip, axis);
        g_step_volume = 0.0;
        if (turned) {
            work_cut_holder_at(&g_works[g_cur_work], work_cut_pose_step(from, tip, axis));
        } else {
            work_cut_swept(&g_works[g_cur_work], &from, tip, axis);
        }
        volume += g_step_volume;
        cut = cut || g_chk_cut_done;
    }
    g_step_volume = volume;
    g_chk_cut_done = cut;
}

// The cut at the current pose and the structure checks of the step.
void cut_step()
{
    int spin = spinning_axis();
    if (spin >= 0) {
        cut_spinning_turn(spin);
    } else if (tool_cuts_stepwise()) {
        work_cut_step(&s_from, s_step_start, s_via, s_via_n, s_arc_ok ? &s_arc : nullptr);
    } else {
        work_cut_path(&g_works[g_cur_work], s_from, s_via, s_via_n, s_arc_ok ? &s_arc : nullptr,
                      g_tool_tip, g_tool_axis);
        // The tool-length measurement replaces the structure checks.
        if (sim_length_measuring())
            sim_measure_step();
        else
            chk_run_structure_checks();
    }
    if (g_chk_cut_done && !g_cycle_retract)
        sim_mark_stretch_cut();
}

// The cutting-limit check of a feed step that cut at tip, with the machine at mach. B-spline
// steps only stop (modes 1 and 2) and keep no alarm pose.
void check_cut_limit(double step_len, bool spline, const double tip[3], const double mach[5])
{
    if (g_motion_mode == 0 || !g_chk_cut_done || step_len <= 0.0 || !tool_number_valid(g_cur_tool_no))
        return;
    const ToolLimit& lim = g_tool_limits[g_cur_tool_no];
    if (lim.mode == 0 || !(lim.limit[0] > 0.0f))
        return;
    double rate = g_step_volume / step_len;
    if (lim.mode != 1 && lim.mode != 11)
        rate = rate * g_feed / 60.0;
    if (!(rate > lim.limit[0]))
        return;
    if (lim.mode == 1 || lim.mode == 2) {
        g_chk_cut_flags.too_heavy = 1;
        g_cut_too_heavy_latch = 1;
        if (!spline)
            save_pose(true);
        g_sim_pose_saved = 1;
    } else if ((lim.mode == 11 || lim.mode == 12) && !spline) {
        rep_open_limit_log(g_cur_tool_no);
        rep_write_limit_line(tip, mach, rate);
    }
}

bool cut_flag_raised()
{
    const ChkCutFlags& f = g_chk_cut_flags;
    return f.arbor || f.taper || f.over_length || f.over_chip || f.attachment || f.too_heavy;
}

// Writes the step line of an alarm step and records the step; true when the run must end.
bool judge_alarm_step(int i, int n)
{
    if (!g_interf2_file)
        rep_open_interference2();
    if (g_interf2_wanted && g_interf2_file) {
        rep_write_interference2_line();
        std::fprintf(g_interf2_file, "%d/%d:X%fY%fZ%f%c%f%c%f\n", i, n, g_tool_tip[0], g_tool_tip[1],
                     g_tool_tip[2], rotary_letter(0), g_mach_pos[3], rotary_letter(1), g_mach_pos[4]);
    }
    return alarm_record_block() == 1;
}

// The step state of the cut just made, the alarm pose saved with a finding (unless the step
// is a B-spline's); true when the judgement ends the run.
bool judge_step(int i, int n, bool rapid, bool spline)
{
    bool cut = g_chk_cut_done != 0;
    bool spindle = g_check_switches.spindle_check >= 1 && alarm_cut_counts() &&
                   (alarm_spindle_stopped() || alarm_spindle_out_of_range());
    // A rapid is a crash where it entered material deeper than the crash depth (work/cut_deep.h).
    bool finding = (g_chk_cut_deep && g_rapid_check_armed) || spindle || cut_flag_raised() ||
                   alarm_any_flag();
    if (finding) {
        g_sim_pose_saved = 1;
        if (!spline)
            save_pose(true);
    }
    int state;
    if (!cut)
        state = alarm_any_flag() ? 4 : (rapid ? 0 : 2);
    else
        state = finding ? 4 : 1;
    g_sim_move_state = state;
    if (state == 4 && judge_alarm_step(i, n)) {
        g_run_end_req = 1;
        return true;
    }
    g_run_end_req = 0;
    return false;
}

// The stroke check of the pose just computed; true when an axis is over its stroke.
bool over_stroke()
{
    int over = kin_check_stroke(g_mach_pos);
    if (over < 0)
        return false;
    g_stroke_axis = over;
    save_pose(false);
    g_sim_pose_saved = 1;
    g_run_end_req = 1;
    return true;
}

// The block-end handshake and the interference lines of a block that recorded findings. A
// radius-offset alarm raises the handshake too, so that the window sees it in every run mode
// and halts before the next block when the controller asks to stop on it. An unattended run
// raises no handshake, so nothing holds the worker until the window's poll has seen the
// block's record, which the next block clears: the worker asks for the halt itself.
void block_end()
{
    bool findings = g_alarm_block_count == 1;
    if (findings)
        rep_write_interference();
    if (g_alarm_log_only)
        return;
    if (findings || g_offset_alarm)
        sim_redraw_handshake();
    if (g_exit_when_done && (findings || (g_offset_alarm && g_radius_check_stop)))
        g_run_block_stop_req = 1;
}

// Step i of n at the position just set: machine axes, stroke, cut, cutting limit and the
// judgement of the step. True when the run ends here. A B-spline step (motion 132) cuts at its
// pose without the structure checks, writes no limit-log line and keeps no alarm pose.
bool cut_and_judge(int i, int n, bool rapid, double step_len)
{
    sim_move_flush();
    const bool spline = g_motion_mode == 132;
    set_cut_attributes();
    kin_to_machine();
    if (over_stroke())
        return true;
    g_cut_deep_check = g_rapid_check_armed != 0;
    find_via(i);
    g_step_volume = 0.0;
    alarm_clear_flags();
    work_touch_keep(step_may_find());
    if (spline) {
        work_cut_path(&g_works[g_cur_work], s_from, s_via, s_via_n, s_arc_ok ? &s_arc : nullptr,
                      g_tool_tip, g_tool_axis);
        if (g_chk_cut_done)
            sim_mark_stretch_cut();
    } else {
        cut_step();
    }
    g_cut_deep_check = false;
    g_tool_stepped = 1;
    check_cut_limit(step_len, spline, g_tool_tip, g_mach_pos);
    return judge_step(i, n, rapid, spline);
}

// Rotary targets are wrapped into the rotary strokes the machine gives; the interpreter's
// copies follow, so that the next block counts from where the axis went.
void wrap_rotary_targets()
{
    if (g_machine_def.stroke_set_count < 1)
        return;
    const StrokeSet& s = g_machine_def.stroke_sets[0];
    for (int j = 0; j < 2; j++) {
        if (!s.given[3 + j])
            continue;
        const double m = g_nc_cmd_pos[3 + j] + g_work_offset[3 + j] + g_rot_angle_offset[j];
        double w = m;
        kin_wrap_angle(&w, s.range[3 + j][0], s.range[3 + j][1]);
        const double shift = w - m;
        if (shift == 0.0 || !std::isfinite(shift))
            continue;
        g_nc_cmd_pos[3 + j] += shift;
        g_nc_target[3 + j] += shift;
        g_nc_last_abs[3 + j] += shift;
    }
}

// Point at fraction t of an arc about its centre, the radius going linearly from the start
// radius to the end radius.
void arc_step_point(const double start[5], const double end[5], double t, double out[5])
{
    int a = g_plane_axis1, b = g_plane_axis2;
    const double* c = g_arc_centre_cmd;
    // A reversed plane has already swapped G2 and G3 in the interpreter.
    double dir = g_motion_mode == 3 ? 1.0 : -1.0;
    if (g_rot_state == 2) {
        // Under a rotation the arc's plane is turned: the point goes round the turned normal
        // from the turned start direction.
        const double* u = g_arc_start_dir;
        const double* w = g_arc_normal_cmd;
        const double v[3] = {w[1] * u[2] - w[2] * u[1], w[2] * u[0] - w[0] * u[2], w[0] * u[1] - w[1] * u[0]};
        double e[3];
        for (int k = 0; k < 3; k++)
            e[k] = end[k] - c[k];
        const double along = e[0] * w[0] + e[1] * w[1] + e[2] * w[2];
        double r1 = 0.0;
        for (int k = 0; k < 3; k++)
            r1 += (e[k] - along * w[k]) * (e[k] - along * w[k]);
        const double r = g_arc_radius + (std::sqrt(r1) - g_arc_radius) * t;
        const double ang = dir * g_arc_angle * t;
        kin_point_along(c, u, v, w, r, std::cos(ang), std::sin(ang), along * t, out);
        return;
    }
    double r0 = std::hypot(start[a] - c[a], start[b] - c[b]);
    double r1 = std::hypot(end[a] - c[a], end[b] - c[b]);
    double a0 = std::atan2(start[b] - c[b], start[a] - c[a]);
    double ang = a0 + dir * g_arc_angle * t;
    double r = r0 + (r1 - r0) * t;
    out[a] = c[a] + r * std::cos(ang);
    out[b] = c[b] + r * std::sin(ang);
}

// The rotary angles of step i from the interpolated tool axis.
void tool_axis_step(double i, int n, double out[5])
{
    const double tilt_step = (g_tilt_angle_end - g_tilt_angle_start) / n;
    double frame[3] = {s_axis_path_dir[0], s_axis_path_dir[1], s_axis_path_dir[2]};
    double axis[3];
    kin_step_point(out, tilt_step, i, frame, axis);
    const StrokeSet& s = g_machine_def.stroke_sets[0];
    const int on[2] = {s.given[3], s.given[4]};
    double angles[2];
    kin_solve_rotary(axis, s_axis_ref, on, s.range[3], s.range[4], angles);
    for (int j = 0; j < 2; j++) {
        s_axis_ref[j] = angles[j];
        const double v = g_rot_reverse[j] ? -angles[j] : angles[j];
        out[3 + j] = v - g_work_offset[3 + j] - g_rot_angle_offset[j];
    }
}

}  // namespace

int sim_cut_here()
{
    g_cut_end_colours[0] = g_cut_end_colours[1] = uint8_t(g_cut_pen_code | 1);
    kin_to_machine();
    if (g_machine_def.stroke_set_count > 0) {
        const int over = kin_check_stroke(g_mach_pos);
        if (over >= 0) {
            g_stroke_axis = over;
            kin_save_pos_state();
            return SIM_HERE_OVER_STROKE;
        }
    }
    g_step_volume = 0.0;
    alarm_clear_flags();
    // Whatever the pose touches is a finding.
    work_touch_keep(true);
    if (tool_cuts_stepwise()) {
        work_cut_step();
    } else {
        work_cut_at_pose(&g_works[g_cur_work], g_tool_tip, g_tool_axis);
        chk_run_structure_checks();
    }
    return g_chk_cut_done || alarm_any_flag() ? SIM_HERE_FINDING : SIM_HERE_CLEAR;
}

namespace {

// Steps cut together when the run allows: enough that the cutting threads get hundreds of
// poses between two waits; a stop request is seen as the steps are positioned.
constexpr int BATCH_STEPS = 256;
// Poses they may take (the steps of a move that bends are cut through several).
constexpr int BATCH_POSES = 1024;


// Whether the steps of the current move can be cut in batches: nothing a step's judgement
// does may end the run or read the work, and the cut is the plain cut at the pose. Then every
// step is judged cut or not cut, without a finding.
bool steps_batchable()
{
    if (dexel_pool_cores() < 2 || !g_cut_on || !g_work_defined || g_motion_mode == 132 ||
        spinning_axis() >= 0 || sim_length_measuring() || step_may_find())
        return false;
    return work_cut_batchable();
}

// Whether the steps of the current move may wait for their cut beyond the move's end: not when
// their judgement writes lines of the limit log, which name the move's block, nor when the
// moves to come may change the tool outside a tool change (the NC comment tool module, a
// reader that hands over its own tools), since the steps are cut with the current tool.
bool steps_wait_past_move()
{
    if ((g_nc_comment_tools && g_nc_comment_tool_hook) || nc_reader_active())
        return false;
    if (!tool_number_valid(g_cur_tool_no))
        return true;
    const ToolLimit& lim = g_tool_limits[g_cur_tool_no];
    return !((lim.mode == 11 || lim.mode == 12) && lim.limit[0] > 0.0f);
}

// The redraw of an attended run after step i of n.
bool redraw_due(int i, int n)
{
    int every = g_real_step_every > 0 ? g_real_step_every.load() : 1;
    return (g_run_mode == 1 || g_move_shown_real || g_sim_view_dirty) &&
           (i == n || every == 1 || i % every == 0);
}

// Steps positioned, their cuts recorded, waiting to be cut together: of the current move and,
// where nothing between them reads the work or the steps' judgement, of the moves before it.
// The judgement of such a step finds nothing (steps_batchable), so it needs only what the
// step's move gave it.
struct WaitingStep {
    double mach[5];
    double step_len;
    bool rapid;
    bool retract;           // g_cycle_retract
    int first, poses;       // its poses in s_wait_steps: one, or the parts of a step that bends
};
PoseStep s_wait_steps[BATCH_POSES];
PoseCut s_wait_poses[BATCH_POSES];
int s_wait_pose_count = 0;
WaitingStep s_waiting[BATCH_STEPS];
int s_wait_count = 0;

// Whether a step from `from` through the poses `via` to `to` turns the tool anywhere.
bool path_turns(const CutFrom& from, const CutFrom* via, int n, const double to[3])
{
    for (int j = 0; j <= n; j++) {
        const double* a = j == 0 ? from.axis : via[j - 1].axis;
        const double* b = j == n ? to : via[j].axis;
        if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2])
            return true;
    }
    return false;
}

// Positions step i, records its cut and what its judgement needs; false, with the state taken
// back, when the step is over its stroke or turns the tool (the step loop takes it alone).
template <typename Position>
bool wait_step(int i, Position position, bool rapid, double step_len)
{
    StepState before;
    save_step(&before);
    position(i);
    set_cut_attributes();
    kin_to_machine();
    if (kin_check_stroke(g_mach_pos) >= 0) {
        restore_step(before);
        return false;
    }
    find_via(i);
    // A step that turns the tool is cut alone, in sub-steps; so is one whose cutter the cut
    // sweeps along its arc and whose holder passes follow poses on it.
    if (path_turns(s_from, s_via, s_via_n, g_tool_axis) ||
        (s_arc_ok && work_cut_holder_passes_run())) {
        restore_step(before);
        return false;
    }
    if (s_wait_pose_count + s_via_n + 1 > BATCH_POSES)
        sim_move_flush();
    WaitingStep& w = s_waiting[s_wait_count];
    for (int k = 0; k < 5; k++)
        w.mach[k] = g_mach_pos[k];
    w.step_len = step_len;
    w.rapid = rapid;
    w.retract = g_cycle_retract != 0;
    w.first = s_wait_pose_count;
    w.poses = 0;
    for (int j = 0; j <= s_via_n; j++) {
        PoseStep& s = s_wait_steps[w.first + j];
        s = work_cut_pose_step(j == 0 ? s_from : s_via[j - 1],
                               j < s_via_n ? s_via[j].tip : g_tool_tip,
                               j < s_via_n ? s_via[j].axis : g_tool_axis);
        s.on_arc = s_arc_ok && s_via_n == 0;
        s.arc = s_arc;
        if (!work_cut_record(&g_works[g_cur_work], s, &s_wait_poses[w.first + j])) {
            restore_step(before);
            return false;
        }
        w.poses++;
    }
    s_wait_pose_count += w.poses;
    s_wait_count++;
    return true;
}

// The judgement of a step cut in a batch, as judge_step makes it for a step without a finding.
void judge_waiting(const WaitingStep& w)
{
    alarm_clear_flags();
    double volume = 0.0;
    int32_t done = 0;
    for (int j = 0; j < w.poses; j++) {
        volume += s_wait_steps[w.first + j].step_volume;
        done = done || s_wait_steps[w.first + j].cut_done;
    }
    g_step_volume = volume;
    g_chk_cut_done = done;
    if (g_chk_cut_done && !w.retract)
        sim_mark_stretch_cut();
    g_tool_stepped = 1;
    check_cut_limit(w.step_len, false, s_wait_steps[w.first + w.poses - 1].tip, w.mach);
    g_sim_move_state = g_chk_cut_done ? 1 : (w.rapid ? 0 : 2);
    g_run_end_req = 0;
}

int spline_move()
{
    g_move_shown_real = 0;
    g_run_halted = 0;
    g_rapid_check_armed = g_check_switches.interference >= 1 && g_feed >= g_check_switches.rapid_feed_threshold;
    double target[5];
    for (int i = 0; i < 5; i++)
        target[i] = g_nc_target[i];
    int last = nc_nurbs_first_span() - 1;
    for (int span = nc_nurbs_first_span(); span <= nc_nurbs_last_span(); span++)
        if (g_nurbs.knots[static_cast<size_t>(span) + 1] > g_nurbs.knots[static_cast<size_t>(span)])
            last = span;
    bool run_ends = false;
    kin_to_machine();
    for (int span = nc_nurbs_first_span(); span <= last && !run_ends; span++) {
        int n = nc_nurbs_span_steps(span, s_pitch);
        if (n == 0)
            continue;
        double step_len = nc_nurbs_span_length(span) / n;
        // A step with a finding is judged as a line's step is and the span goes on unless the
        // judgement ends the run: giving up the rest of the span at a recorded finding would
        // leave material standing along the curve.
        s_bends = true;
        s_pose_at = [span, n](double i) {
            return pose_placed(i, [&](double at) { sim_spline_position(span, at, n); });
        };
        for (int i = 1; i <= n; i++) {
            remember_from();
            sim_spline_position(span, i, n);
            const bool ends = cut_and_judge(i, n, false, step_len);
            // No handshake redraws the cells inside the curve's block: each step does.
            if (!g_exit_when_done)
                cfg_call(g_nc_panel_refresh);
            if (ends || g_run_stop_req) {
                run_ends = true;
                break;
            }
        }
        if (!run_ends && g_stop_mode == 2 && span != last)
            sim_redraw_handshake();
    }
    s_bends = false;
    s_pose_at = nullptr;
    for (int i = 0; i < 5; i++) {
        g_nc_target[i] = target[i];
        s_mach_start[i] = g_mach_pos[i];
    }
    g_motion_mode = 0;
    if (run_ends)
        return SIM_MOVE_END_RUN;
    if (g_stop_mode == 3)
        sim_redraw_handshake();
    block_end();
    return g_cut_too_heavy_latch ? SIM_MOVE_END_AT_BLOCK : SIM_MOVE_GO_ON;
}

}  // namespace

void sim_spline_position(int span, double i, int n)
{
    double p[3];
    nc_nurbs_step_point(span, i, n, p);
    for (int k = 0; k < 3; k++)
        g_nc_target[k] = p[k];
    nc_post_block();
    for (int k = 0; k < 5; k++)
        g_prog_pos[k] = g_nc_cmd_pos[k];
}

bool sim_move_route(double start[5], double end[5], double delta[5], bool* mach_move)
{
    wrap_rotary_targets();
    for (int i = 0; i < 5; i++) {
        start[i] = g_prog_pos[i];
        end[i] = g_nc_cmd_pos[i];
        delta[i] = end[i] - start[i];
    }
    for (int j = 0; j < 2; j++)
        if (g_rot_shortest[j])
            delta[3 + j] = kin_rotary_delta(start[3 + j], end[3 + j]);
    *mach_move = g_block_mach_coord || g_pos_input_mode == 2 || tool_axis_code();
    // A change of the compensation normal turns the tool even where no axis moves.
    bool moves = *mach_move || nc_comp3d_vector_given();
    for (int i = 0; i < 5; i++)
        moves = moves || delta[i] != 0.0;
    return is_arc() ? g_arc_angle > 0.0 : moves;
}

// The tool-length vector a machine-coordinate block took off its target (automatic tool
// offset): the machine axis goes to the value the block gave.
static double mach_block_vector(int axis)
{
    return g_block_mach_coord && g_auto_tool_offset && (axis == 0 || axis == 2) ? g_tool_len_vector[axis] : 0.0;
}

bool sim_machine_move_end(const double mach_start[5], double mach_end[5], double mach_delta[5])
{
    bool any = false;
    if (tool_axis_code()) {
        // The rotary axes turn to the plane; G53.6 keeps the tool tip where it is. A plane
        // that turned them as it was defined gives its own end, and turns whatever the start.
        any = sim_prep_plane_turn_end(mach_end);
        if (!any) {
            double angles[2];
            sim_plane_angles(angles);
            for (int i = 0; i < 5; i++)
                mach_end[i] = i < 3 ? mach_start[i] : angles[i - 3];
            if (g_gcode_special == 536)
                kin_rotate_pos(g_tool_tip, angles, mach_end);
        }
        for (int i = 0; i < 5; i++) {
            mach_delta[i] = mach_end[i] - mach_start[i];
            any = any || mach_delta[i] != 0.0;
        }
        return any;
    }
    for (int i = 0; i < 5; i++) {
        if (g_pos_input_mode == 2)
            mach_end[i] = g_ref_axes[i] ? g_mach_pos[i] : mach_start[i];
        else if (!g_axis_moved[i])
            mach_end[i] = mach_start[i];
        else
            mach_end[i] = g_nc_target[i] + g_work_offset[i] + mach_block_vector(i);
        mach_delta[i] = mach_end[i] - mach_start[i];
        any = any || mach_delta[i] != 0.0;
    }
    return any;
}

void sim_machine_step(const double start[5], const double end[5], const double delta[5], const double tip[3],
                      double i, int n, double out[5])
{
    for (int k = 0; k < 5; k++)
        out[k] = i == n ? end[k] : start[k] + delta[k] * i / n;
    if (g_gcode_special == 536 && i < n) {
        const double angles[2] = {out[3], out[4]};
        kin_rotate_pos(tip, angles, out);
    }
}

bool sim_move_stepped(double len, bool mach_move)
{
    return len >= g_unit_tolerance || mach_move || g_tilt_plane_on == 1 || g_tilt_plane_tool_axis ||
           nc_comp3d_vector_given();
}

double sim_move_length(const double d[5], bool mach_move, const double r0[2], const double r1[2])
{
    if (is_arc() && !mach_move)
        return std::sqrt(g_arc_length * g_arc_length + g_arc_helix * g_arc_helix);
    const double k1 = (r0[0] + r1[0]) * k_pi / 360.0;
    const double k2 = (r0[1] + r1[1]) * k_pi / 360.0;
    const double q1 = d[3] * k1, q2 = d[4] * k2;
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + q1 * q1 + q2 * q2);
}

void sim_step_position(const double start[5], const double end[5], const double delta[5], double i,
                       int n, double out[5])
{
    if (i == n) {
        for (int k = 0; k < 5; k++)
            out[k] = end[k];
        return;
    }
    double t = i / n;
    for (int k = 0; k < 5; k++)
        out[k] = start[k] + delta[k] * t;
    if (g_motion_mode == 2 || g_motion_mode == 3)
        arc_step_point(start, end, t, out);
    if (s_axis_stepped)
        tool_axis_step(i, n, out);
}

bool sim_tool_axis_move(const double start[5], const double end[5], const double mach_start[5],
                        const double axis_end[3], int n)
{
    s_axis_stepped = false;
    if (g_tcp_mode != 2 || !kin_five_axes() || n < 1)
        return false;
    double tip[3], axis0[3];
    kin_tool_pose(mach_start, tip, axis0);
    const bool turns = axis0[0] != axis_end[0] || axis0[1] != axis_end[1] || axis0[2] != axis_end[2];
    if (!turns && g_tilt_angle_start == 0.0 && g_tilt_angle_end == 0.0)
        return false;
    for (int k = 0; k < 3; k++) {
        g_step_axis_start[k] = axis0[k];
        g_step_axis_delta[k] = (axis_end[k] - axis0[k]) / n;
        g_step_arc_centre[k] = g_arc_centre_cmd[k];
        s_axis_path_dir[k] = end[k] - start[k];
    }
    s_axis_ref[0] = mach_start[3];
    s_axis_ref[1] = mach_start[4];
    s_axis_stepped = true;
    return true;
}

void sim_redraw_handshake()
{
    if (g_exit_when_done)
        return;
    // The window shows the work: every step positioned so far is cut first.
    sim_move_flush();
    g_sim_redraw_req.store(1, std::memory_order_release);
    while (g_sim_redraw_req.load(std::memory_order_acquire)) {
        if (g_run_stop_req) {
            g_sim_redraw_req = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void sim_move_flush()
{
    // The steps whose holder passes may find something are cut alone (work/holder_probe.h).
    WorkModel* work = &g_works[g_cur_work];
    const bool holder = work_cut_holder_passes_run();
    for (int q = 0; q < s_wait_count;) {
        const int first = s_waiting[q].first;
        const int poses = s_wait_pose_count - first;
        const int meets = holder ? first + work_holder_first_meeting(work, s_wait_steps + first, poses)
                                 : s_wait_pose_count;
        int alone = q;
        while (alone < s_wait_count && s_waiting[alone].first + s_waiting[alone].poses <= meets)
            alone++;
        const int together = s_wait_count > alone ? s_waiting[alone].first : s_wait_pose_count;
        work_cut_recorded(s_wait_poses + first, s_wait_steps + first, together - first);
        for (; q < alone; q++)
            judge_waiting(s_waiting[q]);
        if (q == s_wait_count)
            break;
        const WaitingStep& w = s_waiting[q];
        for (int j = w.first; j < w.first + w.poses; j++) {
            work_cut_recorded(s_wait_poses + j, s_wait_steps + j, 1);
            work_cut_holder_at(work, s_wait_steps[j]);
        }
        judge_waiting(w);
        q++;
    }
    s_wait_count = 0;
    s_wait_pose_count = 0;
}

void sim_move_reset_run()
{
    for (int j = 0; j < 2; j++)
        g_move_radii_start[j] = g_move_radii_end[j] = 1.0;
    g_stroke_axis = -1;
    g_cut_too_heavy_latch = 0;
    g_rapid_check_armed = 0;
    g_sim_pose_saved = 0;
    for (int i = 0; i < 5; i++)
        s_mach_start[i] = g_mach_pos[i];
}

int sim_move()
{
    const int prep = sim_move_prepare();
    if (prep != SIM_PREP_STEP) {
        if (prep == SIM_PREP_RESYNC)
            for (int i = 0; i < 5; i++)
                s_mach_start[i] = g_mach_pos[i];
        return SIM_MOVE_GO_ON;
    }
    s_pitch = read_move_pitch();
    if (g_motion_mode == 132)
        return spline_move();

    double start[5], end[5], delta[5];
    bool mach_move;
    if (!sim_move_route(start, end, delta, &mach_move))
        return SIM_MOVE_GO_ON;

    if (g_atc_move_legs == 0) {
        for (int j = 0; j < 2; j++) {
            if (g_rot_locked[j] && delta[3 + j] != 0.0) {
                sim_move_flush();
                g_nc_end = 8 + j;
                g_run_end_req = 1;
                return SIM_MOVE_END_RUN;
            }
        }
    }

    bool rapid = g_motion_mode == 0;
    g_rapid_check_armed =
        g_check_switches.interference >= 1 && (rapid || g_feed >= g_check_switches.rapid_feed_threshold);
    g_move_shown_real = (g_rotary_real_cut && (delta[3] != 0.0 || delta[4] != 0.0)) ||
                        (g_rapid_real_cut && rapid && g_cycle_code == 80);

    if (rapid && g_settings.ignore_g00) {
        jump_to(end);
        return SIM_MOVE_GO_ON;
    }

    // Moves given in machine axes (G53, the legs of a reference return) step the machine axes.
    double mach_end[5], tip_end[3], axis_end[3], mach_delta[5];
    if (mach_move) {
        if (!sim_machine_move_end(s_mach_start, mach_end, mach_delta))
            return SIM_MOVE_GO_ON;
    } else {
        kin_path_point2(end, mach_end, tip_end, axis_end);
    }
    kin_rotary_radii(s_mach_start, g_move_radii_start);
    kin_rotary_radii(mach_end, g_move_radii_end);
    const double* d = mach_move ? mach_delta : delta;
    double len = sim_move_length(d, mach_move, g_move_radii_start, g_move_radii_end);
    // A turn moves the rest of the tool farther than its tip, a turn about the tip nothing but
    // the rest: the move is stepped and divided by the tool's own travel, and its steps' lengths
    // stay those of the tip's path, which the cutting limit's rate is taken along.
    const SimToolTravel travel = sim_move_tool_travel(d, mach_move, s_mach_start, mach_end);
    if (!sim_move_stepped(travel.any, mach_move)) {
        jump_to(end);
        return SIM_MOVE_GO_ON;
    }
    const int n = nc_move_step_count(travel.axis, s_pitch);
    double step_len = len / n;
    double mach_start[5];
    for (int i = 0; i < 5; i++)
        mach_start[i] = s_mach_start[i];
    const double tip_start[3] = {g_tool_tip[0], g_tool_tip[1], g_tool_tip[2]};
    if (!mach_move)
        sim_tool_axis_move(start, end, mach_start, axis_end, n);

    auto place = [&](double i) {
        if (mach_move) {
            sim_machine_step(mach_start, mach_end, mach_delta, tip_start, i, n, g_mach_pos);
        } else {
            double pos[5];
            sim_step_position(start, end, delta, i, n, pos);
            for (int k = 0; k < 5; k++)
                g_prog_pos[k] = pos[k];
        }
    };
    auto position = [&](int i) {
        remember_from();
        place(i);
    };
    // The tip runs on an arc, or a rotary axis turns it about its centre: the steps bend.
    s_bends = (!mach_move && is_arc()) || d[3] != 0.0 || d[4] != 0.0;
    s_pose_at = [&](double i) { return pose_placed(i, place); };
    // What follows the judgement of step i; true when the run ends.
    auto after_step = [&](int i) {
        if (redraw_due(i, n)) {
            sim_redraw_handshake();
            g_sim_view_dirty = 0;
        }
        return g_run_stop_req != 0;
    };
    bool run_ends = false;
    const bool batched = steps_batchable();
    // The tool where the move begins, as the steps' own kinematics place it: a tool change or a
    // layout shift since the last step may have left the pose of another tool.
    kin_to_machine();
    for (int i = 1; i <= n && !run_ends; i++) {
        if (batched && wait_step(i, position, rapid, step_len)) {
            if (s_wait_count == BATCH_STEPS)
                sim_move_flush();
            run_ends = after_step(i);
            continue;
        }
        position(i);
        run_ends = cut_and_judge(i, n, rapid, step_len) || after_step(i);
    }
    if (run_ends || !steps_wait_past_move())
        sim_move_flush();

    s_bends = false;
    s_pose_at = nullptr;
    if (!run_ends)
        sim_prep_plane_turn_done();
    for (int i = 0; i < 5; i++)
        s_mach_start[i] = g_mach_pos[i];
    if (run_ends)
        return SIM_MOVE_END_RUN;

    int line = nc_current_line_no();
    if (g_run_mode == 2 && !g_move_shown_real && line - g_skip_last_line >= g_skip_line_every) {
        sim_redraw_handshake();
        g_skip_last_line = line;
    }
    block_end();
    return g_cut_too_heavy_latch ? SIM_MOVE_END_AT_BLOCK : SIM_MOVE_GO_ON;
}
