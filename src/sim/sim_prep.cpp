#include "sim/sim_prep.h"

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "kin/kin_axes.h"
#include "kin/kin_chain.h"
#include "kin/kin_interp.h"
#include "kin/kin_pose.h"
#include "kin/kin_rotary.h"
#include "kin/kin_solve.h"
#include "nc/nc_block.h"
#include "nc/nc_post.h"
#include "nc/nc_state.h"

namespace {

// The interpolation modes the last prepared move left, to see them switch.
int s_polar_on = 0;
int s_cyl_on = 0;
bool s_axis_cells_changed = false;

// A tilted plane whose tool axis follows it, turning the rotary axes where the machine stands:
// the machine pose the plane gives and the program position of the plane, kept while the turn
// is stepped in machine axes.
struct PlaneTurn {
    bool pending = false;
    double mach_end[5] = {};
    double prog[5] = {}, cmd[5] = {}, target[5] = {};
};
PlaneTurn s_turn;

bool osp_code(int code) { return g_is_osp && g_gcode_special == code; }

bool plane_end_code()
{
    return g_gcode_special == 69 || g_gcode_special == 255 || osp_code(126);
}

bool block_moves()
{
    for (int i = 0; i < 5; i++)
        if (g_nc_cmd_pos[i] != g_prog_pos[i])
            return true;
    return (g_motion_mode == 2 || g_motion_mode == 3) && g_arc_angle > 0.0;
}

// Sets the program position, and the target, commanded and last absolute values of the axes
// the block did not program, to p: the block's own words still count from there.
void take_position(const double p[5], bool all)
{
    double term[5] = {};
    nc_length_term(term);
    for (int i = 0; i < 5; i++) {
        g_prog_pos[i] = p[i];
        if (all || !g_axis_moved[i]) {
            g_nc_cmd_pos[i] = p[i];
            g_nc_target[i] = g_nc_last_abs[i] = p[i] - term[i];
        }
    }
}

// The program position taken back from the machine position: the machine less the work
// offset and the tool-length term, so that the machine stands still.
void resync_from_machine()
{
    double term[5] = {};
    kin_add_length_term(term);
    double p[5];
    for (int i = 0; i < 5; i++)
        p[i] = g_mach_pos[i] - g_work_offset[i] - term[i];
    take_position(p, true);
    kin_to_machine();
}

// The chain runs forwards without polar, cylinder, tilted-plane or tool-centre forms: the
// machine position can be taken back to the program position by the length term alone.
bool plain_chain()
{
    return !g_polar_on && !g_cyl_on && g_tilt_plane_on != 1 && g_tcp_mode == 0 && g_pos_input_mode == 0 &&
           !g_block_mach_coord;
}

void clear_tcp_frame()
{
    static const double identity[4] = {1.0, 0.0, 1.0, 0.0};
    for (int k = 0; k < 4; k++)
        g_tcp_table_trig[k] = identity[k];
    g_rot_angle_offset[0] = g_rot_angle_offset[1] = 0.0;
}

// Tool-centre-point control switched on: table angles go into the frame (both on TABLE,
// the second on MIX) and count 0 in the program; the program position follows from the tool
// tip, so the machine stands still.
void tcp_switch_on()
{
    const double tip[3] = {g_tool_tip[0], g_tool_tip[1], g_tool_tip[2]};
    const double axis[3] = {g_tool_axis[0], g_tool_axis[1], g_tool_axis[2]};
    clear_tcp_frame();
    const int first = g_rot_type == 2 ? 0 : (g_rot_type == 3 ? 1 : 2);
    for (int j = first; j < 2; j++) {
        g_rot_angle_offset[j] = g_mach_pos[3 + j] - g_work_offset[3 + j];
        kin_sincos_deg(g_mach_pos[3 + j], kin_axis_sign(j + 1), &g_tcp_table_trig[2 * j + 1],
                       &g_tcp_table_trig[2 * j]);
        g_prog_pos[3 + j] = 0.0;
    }
    kin_tool_length_shift(tip, axis);
    for (int i = 0; i < 3; i++)
        if (!g_axis_moved[i])
            g_nc_target[i] = g_nc_cmd_pos[i] = g_nc_last_abs[i] = g_prog_pos[i];
    for (int j = first; j < 2; j++) {
        double* v[3] = {&g_nc_target[3 + j], &g_nc_cmd_pos[3 + j], &g_nc_last_abs[3 + j]};
        for (double* x : v)
            *x = g_axis_moved[3 + j] ? *x - g_rot_angle_offset[j] : 0.0;
    }
}

// Polar or cylindrical interpolation switched: the program position changes form so that the
// machine stands still.
void convert_interpolation_form()
{
    double old[5], p[5];
    for (int i = 0; i < 5; i++)
        old[i] = p[i] = g_prog_pos[i];
    const double* v = g_tool_len_vector;
    if (g_polar_on && !s_polar_on) {
        double r = old[0] - (g_auto_tool_offset ? v[0] : 0.0);
        double s, c;
        kin_sincos_deg(old[4] - g_polar_angle_offset, 1, &s, &c);
        p[0] = r * c;
        p[1] = r * s;
        if (g_auto_tool_offset)
            p[2] -= v[2];
    } else if (!g_polar_on && s_polar_on) {
        kin_xy_to_polar(old, 1, p);
    }
    const int normal = g_plane_axis3 >= 0 && g_plane_axis3 < 3 ? g_plane_axis3 : 2;
    const int cyl = g_cyl_axis >= 0 && g_cyl_axis < 3 ? g_cyl_axis : 1;
    if (g_cyl_on && !s_cyl_on && g_cyl_divisor > 0.0) {
        p[normal] = old[0];
        p[cyl] = old[4] * g_cyl_divisor;
    } else if (!g_cyl_on && s_cyl_on && g_cyl_divisor > 0.0) {
        p[0] = old[normal];
        p[1] = 0.0;
        p[4] = old[cyl] / g_cyl_divisor;
    }
    take_position(p, true);
    kin_to_machine();
}

}  // namespace

void sim_plane_angles(double out[2])
{
    if (g_tilt_plane_angle_mode == 2) {
        out[0] = g_tilt_plane_angles[0];
        out[1] = g_tilt_plane_angles[1];
        return;
    }
    const StrokeSet& s = g_machine_def.stroke_sets[0];
    const int on[2] = {s.given[3], s.given[4]};
    const double ref[2] = {g_mach_pos[3], g_mach_pos[4]};
    kin_solve_rotary(g_tilt_plane.axes + 6, ref, on, s.range[3], s.range[4], out);
}

namespace {

// An OSP plane whose tool axis follows it turns the rotary axes: a machine does not jump there,
// so the turn is stepped from mach_start in machine axes, each step cut and judged, and the
// plane's program position comes back after it (sim_prep_plane_turn_done). The plane's pose
// keeps the tool tip where it stood, so the turn keeps it all the way as a G53.6 turn does:
// interpolating the linear axes straight to that pose would swing the tip through points the
// machine never visits. Rapids passed over by "IGNORE G00", the arc and spline modes and the
// chains that do not read the machine axes back (tool-centre-point control, machine-axis input)
// jump as before.
bool plane_turn_stepped(const double mach_start[5])
{
    if (!g_is_osp || !g_tilt_plane_tool_axis || g_tcp_mode != 0 || g_pos_input_mode == 2)
        return false;
    if (g_motion_mode > 1 || (g_motion_mode == 0 && g_settings.ignore_g00))
        return false;
    if (g_mach_pos[3] == mach_start[3] && g_mach_pos[4] == mach_start[4])
        return false;
    s_turn.pending = true;
    for (int i = 0; i < 5; i++) {
        s_turn.mach_end[i] = g_mach_pos[i];
        s_turn.prog[i] = g_prog_pos[i];
        s_turn.cmd[i] = g_nc_cmd_pos[i];
        s_turn.target[i] = g_nc_target[i];
        g_mach_pos[i] = mach_start[i];
    }
    // The block steps in machine axes: the chain reads the program position back from them.
    g_gcode_special = 536;
    kin_to_machine();
    return true;
}

// G68.2 and G254: the program position is taken into the plane where the tool stands. On
// Heidenhain and Siemens controls the rotary axes turn to the plane first and the block's
// move goes on.
int tilted_plane_block()
{
    const bool turns = (g_is_heidenhain || g_is_siemens) && g_tilt_plane_tool_axis;
    const double mach_start[5] = {g_mach_pos[0], g_mach_pos[1], g_mach_pos[2], g_mach_pos[3], g_mach_pos[4]};
    double axis[3];
    if (turns) {
        double angles[2];
        sim_plane_angles(angles);
        g_mach_pos[3] = angles[0];
        g_mach_pos[4] = angles[1];
        kin_tool_pose(g_mach_pos, g_tool_tip, axis);
    } else {
        for (int i = 0; i < 3; i++)
            axis[i] = g_tilt_plane_tool_axis ? g_tilt_plane.axes[6 + i] : g_default_tool_axis[i];
    }
    double tip[3], p[5];
    for (int i = 0; i < 3; i++)
        tip[i] = g_tool_tip[i] + (double)g_cur_arbor_shift * axis[i];
    kin_coord_rotate(tip, p);
    p[3] = g_mach_pos[3] - g_work_offset[3];
    p[4] = g_mach_pos[4] - g_work_offset[4];
    take_position(p, !turns);
    kin_to_machine();
    if (!turns && plane_turn_stepped(mach_start))
        return SIM_PREP_STEP;
    return turns && block_moves() ? SIM_PREP_STEP : SIM_PREP_RESYNC;
}

// Heidenhain with a plane that turns the tool axis: rotary axes the block does not program
// go to the plane's angles.
void heidenhain_plane_targets()
{
    double angles[2];
    sim_plane_angles(angles);
    for (int j = 0; j < 2; j++)
        if (!g_axis_moved[3 + j])
            g_nc_target[3 + j] = g_nc_cmd_pos[3 + j] = angles[j] - g_work_offset[3 + j];
}

}  // namespace

bool sim_prep_plane_turn_end(double mach_end[5])
{
    if (!s_turn.pending)
        return false;
    for (int i = 0; i < 5; i++)
        mach_end[i] = s_turn.mach_end[i];
    return true;
}

void sim_prep_plane_turn_done()
{
    if (!s_turn.pending)
        return;
    s_turn.pending = false;
    g_gcode_special = 682;
    for (int i = 0; i < 5; i++) {
        g_mach_pos[i] = s_turn.mach_end[i];
        g_prog_pos[i] = s_turn.prog[i];
        g_nc_cmd_pos[i] = s_turn.cmd[i];
        g_nc_target[i] = s_turn.target[i];
    }
    kin_to_machine();
}

void sim_prep_reset_run()
{
    s_turn.pending = false;
    clear_tcp_frame();
    s_polar_on = g_polar_on;
    s_cyl_on = g_cyl_on;
}

bool sim_prep_axis_cells_changed() { return s_axis_cells_changed; }

int sim_move_prepare()
{
    s_axis_cells_changed = false;
    s_turn.pending = false;
    if (g_gcode_special == 92) {
        kin_to_machine();
        return SIM_PREP_RESYNC;
    }
    if (!g_nc_move_ready)
        return SIM_PREP_NONE;
    // The post-block transform ends a rotation being cancelled: whether one was in force is
    // asked before.
    const bool rotated = g_rot_state != 0;
    nc_post_block();
    if (nc_block_defines_rotation())
        return SIM_PREP_NONE;

    if (g_tcp_end_state == 1) {
        if (g_tilt_plane_on == 1)
            return SIM_PREP_NONE;
        if (g_gcode_special == 354) {
            g_tcp_end_state = 0;
            if (plain_chain())
                resync_from_machine();
            return SIM_PREP_RESYNC;
        }
        if (!plane_end_code()) {
            if (plain_chain())
                resync_from_machine();
            return SIM_PREP_RESYNC;
        }
        g_tcp_end_state = 0;
    }
    if (plane_end_code() && !rotated && plain_chain()) {
        resync_from_machine();
        s_axis_cells_changed = true;
        return SIM_PREP_RESYNC;
    }
    if (g_tcp_event == 1) {
        g_tcp_event = 0;
        s_axis_cells_changed = true;
        tcp_switch_on();
        kin_to_machine();
        if (!block_moves())
            return SIM_PREP_RESYNC;
    } else if (g_tcp_event == 2) {
        g_tcp_event = 0;
        s_axis_cells_changed = true;
        clear_tcp_frame();
    }
    if (g_polar_on != s_polar_on || g_cyl_on != s_cyl_on) {
        convert_interpolation_form();
        s_polar_on = g_polar_on;
        s_cyl_on = g_cyl_on;
        s_axis_cells_changed = true;
        return SIM_PREP_RESYNC;
    }
    if (g_gcode_special == 682 || g_gcode_special == 254)
        return tilted_plane_block();
    if (g_is_heidenhain && g_tilt_plane_on == 1 && g_tilt_plane_tool_axis && !g_block_mach_coord &&
        block_moves())
        heidenhain_plane_targets();
    return SIM_PREP_STEP;
}
