/*
 * Keeps the tilt, the I/J/K sum and the surface normals that tool-vector compensation carries from
 * block to block, all in globals. A block first moves the last end tilt into the start tilt, then
 * its words set a new end tilt or add to the sum, and the block end turns the result into a normal
 * and its change. The order matters, because the block end reads what the words left behind. The
 * sum outlives a block until a run reset or an incremental word under compensation state 2 clears
 * it.
 */
#include "nc/nc_comp3d.h"

#include "defs/ctl.h"
#include "defs/nc_modal.h"
#include "kin/kin_interp.h"
#include "nc/nc_state.h"
#include "nc/nc_words.h"

int g_3d_comp_on = 0;
int g_ijk_tool_axis = 0;
int g_3d_vec_state = 0;
double g_3d_inc_sum[3] = {};
double g_3d_alt_centre[3] = {};
double g_3d_normal_prev[3] = {};
double g_3d_normal[3] = {};
double g_3d_normal_delta[3] = {};
double g_tcp_saved_axis[3] = {};

namespace {

constexpr double k_deg = 3.141592653589793 / 180.0;

bool nonzero(const double v[3]) { return v[0] != 0.0 || v[1] != 0.0 || v[2] != 0.0; }

// The tilt angle (degrees in the program) and side of the value at the cursor; false when
// the word has no number.
bool set_tilt(int* cur, const char* t, int side)
{
    double v = 0.0;
    nc_read_value(cur, t, &v);
    if (nc_value_was_empty())
        return false;
    // A word without a number returns before this, so the tilt of the block before stays in force.
    g_tilt_angle_end = v * k_deg;
    g_tilt_side = side;
    return true;
}

}  // namespace

void nc_comp3d_reset()
{
    g_tilt_angle_start = g_tilt_angle_end = g_tilt_angle_cur = 0.0;
    g_tilt_side = 0;
    g_3d_vec_state = 0;
    for (int i = 0; i < 3; i++) {
        g_3d_inc_sum[i] = g_3d_alt_centre[i] = 0.0;
        g_3d_normal_prev[i] = g_3d_normal[i] = g_3d_normal_delta[i] = 0.0;
        g_tcp_saved_axis[i] = 0.0;
    }
}

void nc_comp3d_block_start()
{
    // The end angle is not cleared, so a block without a tilt word has equal start and end angles.
    g_tilt_angle_start = g_tilt_angle_end;
    // Like I J K, a centre not written in the block is 0, never the last block's.
    for (double& c : g_3d_alt_centre)
        c = 0.0;
}

void nc_comp3d_cancel(int side_was)
{
    if (!g_3d_comp_on)
        return;
    // The start angle is left alone, so the block still holds the change from the old tilt to
    // zero.
    g_tilt_angle_end = 0.0;
    g_tilt_side = side_was == 1 ? 2 : 0;
    g_3d_vec_state = 0;
}

void nc_comp3d_angle_word(int* cur, const char* t)
{
    (*cur)++;
    if (set_tilt(cur, t, 1))
        g_3d_vec_state = 2;
}

bool nc_comp3d_q_word(int* cur, const char* t)
{
    int side = 0;
    int skip = 0;
    switch (t[*cur + 1]) {
    case 'R': side = 1; skip = 1; break;
    case 'L': side = -1; skip = 1; break;
    case 'B': side = 2; skip = 1; break;
    case 'F': skip = 1; break;
    default: break;
    }
    // A peck depth is no tilt: read as one it would lean the tool by that many degrees and
    // drill without pecking.
    if (!skip && g_cycle_code != 80)
        return false;
    *cur += 1 + skip;
    // The result is ignored: a Q word without a number is still consumed. "QL12" moves the cursor
    // past both letters and stores side -1 and 12 degrees in radians.
    set_tilt(cur, t, side);
    return true;
}

bool nc_comp3d_feeds_sum(int i)
{
    if (i == 2)
        return g_3d_comp_on != 0;
    const char c = g_ctl_inc_chars[5 + i];
    return g_inc_chars_set && c != 0 && c != ' ';
}

double nc_comp3d_inc_word(int i, double v)
{
    if (g_3d_comp_on)
        g_3d_vec_state = 1;
    // Words of 2 and then 3 return 2 and then 5.
    const double out = g_3d_inc_sum[i] + v;
    g_3d_inc_sum[i] += v;
    if (g_3d_comp_on && g_comp_state == 2) {
        g_3d_inc_sum[i] = 0.0;
        return 0.0;
    }
    return out;
}

void nc_comp3d_block_end()
{
    if (g_tcp_mode != 2)
        return;
    if (!g_ijk_tool_axis && g_tilt_angle_end == 0.0 && g_tilt_angle_start == 0.0)
        return;
    bool moved = false;
    for (int i = 0; i < 5; i++)
        moved = moved || g_axis_moved[i];
    if (!moved) {
        if (g_3d_vec_state == 1)
            for (int i = 0; i < 3; i++)
                g_ijk[i] = g_3d_inc_sum[i];
        return;
    }
    const double* n = g_tcp_saved_axis;
    // On arcs g_ijk is passed over, so the normal comes from the sum or the saved axis.
    if (g_motion_mode <= 1 && nonzero(g_ijk))
        n = g_ijk;
    else if (g_3d_vec_state == 1 && nonzero(g_3d_inc_sum))
        n = g_3d_inc_sum;
    for (int i = 0; i < 3; i++) {
        g_3d_normal_prev[i] = g_3d_normal[i];
        g_3d_normal[i] = n[i];
        g_3d_normal_delta[i] = g_3d_normal[i] - g_3d_normal_prev[i];
    }
}

bool nc_comp3d_vector_given() { return nonzero(g_3d_normal_delta); }
