// Inverse chains, the table turn of tool-centre-point mode, the spindle-to-work transforms and
// the saved pose of a finding.
#include "kin/kin_rotary.h"

#include "defs/nc_modal.h"
#include "defs/tool.h"
#include "kin/kin_axes.h"
#include "kin/kin_chain.h"
#include "kin/kin_pose.h"

// Finds the linear machine position for a wanted tool tip, turns points with the table, and
// carries machine-part points and directions into work coordinates. The inverse chains compute
// sines and cosines from the angles passed in. The spindle and direction functions read g_rot_trig
// instead, and the tool-centre-point turns read g_tcp_table_trig, so these must hold the wanted
// angles before a call. Both arrays start as cosine 1 and sine 0, which is no turn. Table turns
// are undone in reverse order with negated sines, while a head vector is built forwards and
// subtracted.
double g_rot_trig[4] = {1.0, 0.0, 1.0, 0.0};
double g_tcp_table_trig[4] = {1.0, 0.0, 1.0, 0.0};
double g_table_turn_angle = 0.0;

// ---- Inverse chains ------------------------------------------------------------------------

// The tip chain of kin_tool_pose run backwards; head_len is the tool length of the head vector
// (HEAD, MIX) and table_len the length added along the tool direction (TABLE).
static void rotate_pos_with(const double tip[3], const double angles[2], double head_len,
                            double table_len, double mach[3]) {
    const MachineDef& m = g_machine_def;
    if (!kin_five_axes()) {
        for (int i = 0; i < 3; i++) mach[i] = tip[i];
        return;
    }
    double s1, c1, s2, c2;
    kin_sincos_deg(angles[0], kin_axis_sign(1), &s1, &c1);
    kin_sincos_deg(angles[1], kin_axis_sign(2), &s2, &c2);
    const double* hp = m.head_position;
    if (g_rot_type == 1) {
        // No inverse turn is needed for a head: the forward chain gives tip = h + head_centre +
        // mach, and h depends on the angles and length but not on mach. So h is built exactly as
        // in kin_tool_pose and taken off.
        double h[3] = {-hp[0], -hp[1], -hp[2] - head_len};
        kin_rotate_rotary(2, h, h, c2, s2);
        for (int i = 0; i < 3; i++) h[i] -= m.head_offset[i];
        kin_rotate_rotary(1, h, h, c1, s1);
        for (int i = 0; i < 3; i++) mach[i] = tip[i] - h[i] - m.head_centre[i];
    } else if (g_rot_type == 2) {
        const double* c1p = m.table_position;
        double e[3];
        for (int i = 0; i < 3; i++) e[i] = tip[i] - c1p[i];
        // The pose turns axis 1 and then axis 2, so axis 2 is undone first. Negating the sine
        // alone reverses a turn, as the cosine is the same for both directions.
        kin_turn_pair_about(2, e, m.table_offset, c2, -s2);
        kin_rotate_rotary(1, e, e, c1, -s1);
        for (int i = 0; i < 3; i++) e[i] += c1p[i];
        // The length returns last because the pose removed it first. With both centres at zero,
        // length 50 and axis 1 at +90 degrees about X, mach (0, 0, 150) gives the tip (0, -100,
        // 0); turned back that is (0, 0, 100), and adding 50 restores 150.
        if (kin_tool_dir_tilted())
            for (int i = 0; i < 3; i++) e[i] += table_len * g_default_tool_axis[i];
        else
            e[2] += table_len;
        for (int i = 0; i < 3; i++) mach[i] = e[i];
    } else {
        double q[3] = {tip[0], tip[1], tip[2]};
        // Only the table turn acts on the tip here; the head vector is then built forwards and
        // subtracted, as on HEAD.
        kin_turn_pair_about(2, q, m.table_position, c2, -s2);
        double h[3] = {-hp[0], -hp[1], -hp[2] - head_len};
        kin_rotate_rotary(1, h, h, c1, s1);
        for (int i = 0; i < 3; i++) mach[i] = q[i] - h[i] - hp[i];
    }
}

void kin_rotate_pos(const double tip[3], const double angles[2], double mach[3]) {
    const double len = kin_tool_len();
    // One length for both layouts makes this the inverse of the tip from kin_tool_pose, provided
    // the tool length has not changed in between.
    rotate_pos_with(tip, angles, len, len, mach);
}

void kin_machine_point(const double tip[3], const double angles[2], double mach[3]) {
    const double len = kin_tool_len();
    // The layouts get different lengths: with tool length 120, g_len_offset 5 and
    // g_cur_arbor_shift 20, HEAD and MIX use 5 and TABLE uses 105.
    rotate_pos_with(tip, angles, g_len_offset, len + g_len_offset - (double)g_cur_arbor_shift,
                    mach);
}

// ---- Table turn of tool-centre-point mode --------------------------------------------------

void kin_rotate_pos_type2(double p[3]) {
    const double* t = g_tcp_table_trig;
    const double* c1p = g_machine_def.table_position;
    if (g_rot_type == 2) {
        double d[3];
        for (int i = 0; i < 3; i++) d[i] = p[i] - c1p[i];
        // Axis 2 turns before axis 1, the order in which rotate_pos_with undoes the pose. Axis 1
        // is plain here and in the way back; the two functions cancel only while they use the same
        // form.
        kin_turn_pair_about(2, d, g_machine_def.table_offset, t[2], t[3]);
        kin_rotate_rotary_plain(1, d, d, t[0], t[1]);
        for (int i = 0; i < 3; i++) p[i] = d[i] + c1p[i];
    } else if (g_rot_type == 3) {
        // On MIX the table carries axis 2 alone, so the first pair of g_tcp_table_trig is not
        // read. HEAD has no table axis and leaves p as it is.
        kin_turn_pair_about(2, p, c1p, t[2], t[3]);
    }
}

void kin_rotate_pos_type2_back(double p[3]) {
    const double* t = g_tcp_table_trig;
    const double* c1p = g_machine_def.table_position;
    if (g_rot_type == 2) {
        double d[3];
        for (int i = 0; i < 3; i++) d[i] = p[i] - c1p[i];
        // Reverse order and negated sines against kin_rotate_pos_type2, so a point sent through
        // both returns to its place within rounding.
        kin_rotate_rotary_plain(1, d, d, t[0], -t[1]);
        kin_turn_pair_about(2, d, g_machine_def.table_offset, t[2], -t[3]);
        for (int i = 0; i < 3; i++) p[i] = d[i] + c1p[i];
    } else if (g_rot_type == 3) {
        kin_turn_pair_about(2, p, c1p, t[2], -t[3]);
    }
}

// ---- Spindle-side and table-side model points in work coordinates --------------------------

void kin_spindle_to_work_head(const double mach[5], const double p[3], double out[3]) {
    const MachineDef& m = g_machine_def;
    const double* t = g_rot_trig;
    double d[3];
    // Same chain as the HEAD tip in kin_tool_pose: p = (0, 0, -length) yields that tip. The angles
    // come from g_rot_trig and not from mach[3] and mach[4], so the two must belong to the same
    // position.
    for (int i = 0; i < 3; i++) d[i] = p[i] - m.head_position[i];
    kin_rotate_rotary(2, d, d, t[2], t[3]);
    for (int i = 0; i < 3; i++) d[i] -= m.head_offset[i];
    kin_rotate_rotary(1, d, d, t[0], t[1]);
    for (int i = 0; i < 3; i++) out[i] = d[i] + m.head_centre[i] + mach[i];
}

void kin_spindle_to_work_mix(const double mach[5], const double p[3], double out[3]) {
    const MachineDef& m = g_machine_def;
    const double* t = g_rot_trig;
    double d[3];
    for (int i = 0; i < 3; i++) d[i] = p[i] - m.head_position[i];
    kin_rotate_rotary(1, d, d, t[0], t[1]);
    for (int i = 0; i < 3; i++) out[i] = d[i] + m.head_position[i] + mach[i];
    // The table turn comes after mach is added, since it moves the whole point about
    // table_position.
    kin_turn_pair_about(2, out, m.table_position, t[2], t[3]);
}

void kin_spindle_to_work_mix2(const double mach[5], const double p[3], double out[3]) {
    const MachineDef& m = g_machine_def;
    const double* t = g_rot_trig;
    // This stops after axis 1. On MIX the result is that of kin_spindle_to_work_mix before its
    // table turn; on the other types the pivot is head_centre, and axis 2 is left out.
    const double* pivot = g_rot_type == 3 ? m.head_position : m.head_centre;
    double d[3];
    for (int i = 0; i < 3; i++) d[i] = p[i] - pivot[i];
    kin_rotate_rotary(1, d, d, t[0], t[1]);
    for (int i = 0; i < 3; i++) out[i] = d[i] + pivot[i] + mach[i];
}

void kin_spindle_to_work_table(const double mach[5], const double p[3], double out[3]) {
    const MachineDef& m = g_machine_def;
    const double* t = g_rot_trig;
    double q[3];
    // The point is first placed in the machine by mach and then turned with the table, as
    // kin_tool_pose does with the tip on TABLE.
    for (int i = 0; i < 3; i++) q[i] = p[i] + mach[i] - m.table_position[i];
    kin_rotate_rotary(1, q, q, t[0], t[1]);
    kin_turn_pair_about(2, q, m.table_offset, t[2], t[3]);
    for (int i = 0; i < 3; i++) out[i] = q[i] + m.table_position[i];
}

// Types without a table axis leave the point where the machine position puts it.
void kin_spindle_to_work_table2(const double mach[5], const double p[3], double out[3]) {
    const MachineDef& m = g_machine_def;
    const double* t = g_rot_trig;
    double q[3];
    for (int i = 0; i < 3; i++) q[i] = p[i] + mach[i];
    if (g_rot_type == 2) {
        for (int i = 0; i < 3; i++) q[i] -= m.table_position[i];
        // On TABLE axis 1 alone is applied, so the result lacks the axis 2 turn that
        // kin_spindle_to_work_table adds.
        kin_rotate_rotary(1, q, q, t[0], t[1]);
        for (int i = 0; i < 3; i++) q[i] += m.table_position[i];
    } else if (g_rot_type == 3) {
        // On MIX the table axis is axis 2, hence the second pair of g_rot_trig.
        kin_turn_pair_about(2, q, m.table_position, t[2], t[3]);
    }
    for (int i = 0; i < 3; i++) out[i] = q[i];
}

// ---- Directions by the current angles ------------------------------------------------------

void kin_rotate_part_a(const double in[3], double out[3]) {
    const double* t = g_rot_trig;
    // Order and forms must match turn_by_type in kin_pose.cpp, or directions would part from the
    // tool axis. Being directions, they take no pivot offsets.
    if (g_rot_type == 1) {
        kin_rotate_rotary(2, in, out, t[2], t[3]);
        kin_rotate_rotary(1, out, out, t[0], t[1]);
    } else {
        kin_rotate_rotary(1, in, out, t[0], t[1]);
        kin_rotate_rotary_plain(2, out, out, t[2], t[3]);
    }
}

void kin_rotate_part_b(const double in[3], double out[3]) {
    kin_rotate_rotary(1, in, out, g_rot_trig[0], g_rot_trig[1]);
}

void kin_rotate_table_angle(const double in[3], double out[3]) {
    const double a = g_table_turn_angle;
    // With no turn the input is copied unchanged, without any arithmetic.
    if (a == 0.0) {
        for (int i = 0; i < 3; i++) out[i] = in[i];
        return;
    }
    double s, c;
    // The sign is fixed at 1, so g_table_turn_angle must already carry its direction: +90 takes
    // (1, 0) to (0, 1).
    kin_sincos_deg(a, 1, &s, &c);
    // Local copies allow in and out to be the same array, as out[1] needs the old X.
    const double x = in[0], y = in[1];
    out[0] = c * x - s * y;
    out[1] = s * x + c * y;
    out[2] = in[2];
}

// ---- Pose of a finding ---------------------------------------------------------------------

void kin_save_pos_state(const AlarmMarks& marks) {
    SimMoveRecord& r = g_sim_move_record;
    sim_record_set_tool(g_cur_tool_no, marks);
    for (int i = 0; i < 5; i++) {
        // Start and end get the same position, so the record describes a standing pose and not a
        // move.
        r.prog[i] = r.prev[i] = g_prog_pos[i];
        r.mach[i] = g_mach_pos[i];
        r.work_offset[i] = g_work_offset[i];
    }
    for (int i = 0; i < 3; i++) {
        // Tip and axis are copied, not computed from g_mach_pos, so the globals must already
        // belong to the same step when this is called.
        r.tip[i] = g_tool_tip[i];
        r.axis[i] = g_tool_axis[i];
    }
}
