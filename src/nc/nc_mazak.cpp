// The Mazak tool-length vector of a B-axis head: G43/G44/G49 recompute it from the machine's
// B angle, P1 lets the length run along the tilted tool, a B word turns it with the axis, and
// a run starts with it taken off the program position. Lathe-type machines and the
// first-axis diameter option share the B-word rule.
#include "defs/ctl.h"
#include "kin/kin_chain.h"
#include "nc/nc_dialect.h"
#include "nc/nc_state.h"
#include "nc/nc_words.h"

static bool b_axis_vector() { return g_auto_tool_offset && g_rot_letters[0] == 'B'; }

void nc_mazak_length_tail()
{
    if (!g_is_mazak)
        return;
    g_mazak_len_vec = 0;
    if (b_axis_vector())
        kin_tool_length_vector(g_mach_pos[3]);
}

bool nc_mazak_p_word(NcBlockCursor* b, int* cur)
{
    if (!g_is_mazak || !(g_block_len_comp || g_block_t_seen))
        return false;
    int k = *cur + 1, p = 0;
    nc_read_word_int(&k, b->text, &p);
    if (nc_value_was_empty() || p != 1)
        return false;
    *cur = k;
    g_mazak_len_vec = 1;
    if (b_axis_vector())
        kin_tool_length_vector(g_work_offset[3] + g_nc_target[3]);
    return true;
}

void nc_mazak_rotary_word(int axis, double angle)
{
    if (axis == 3 && (g_is_mazak || g_diameter_option) && b_axis_vector())
        kin_tool_length_vector(angle);
}

void nc_mazak_reset_vector()
{
    if (!(g_is_mazak || g_lathe_type) || !b_axis_vector())
        return;
    kin_tool_length_vector(g_mach_pos[3]);
    // The run starts where the tool is: its tip lies the vector short of the program position.
    for (int i = 0; i < 3; i += 2) {
        g_nc_target[i] -= g_tool_len_vector[i];
        g_nc_prev[i] = g_nc_last_abs[i] = g_nc_target[i];
    }
}
