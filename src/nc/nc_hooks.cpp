/*
 * Fills the lower layers' function pointers with interpreter services, among them a reset that
 * drops the program index and clears the sub-program levels.
 */
#include "nc/nc_hooks.h"

#include "defs/cfg_hooks.h"
#include "kin/kin_chain.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_index.h"
#include "nc/nc_post.h"
#include "nc/nc_state.h"
#include "view/fixed_gl.h"

namespace {

// The text goes in as an argument, so a percent sign in it is not read as a format.
void warn(const char* text) { nc_warn("%s", text); }

void free_subprog_index()
{
    nc_index_forget();
    g_subprog_depth = 0;
    for (int i = 0; i < NC_SUBPROG_LEVELS; ++i) {
        g_subprog_line_no[i] = 0;
        g_subprog_read_pos[i] = 0;
        g_subprog_names[i][0] = 0;
    }
}

}  // namespace

void nc_attach_hooks()
{
    g_cfg_nc_auto_length_offset = nc_auto_length_offset;
    g_cfg_nc_free_subprog_index = free_subprog_index;
    g_kin_warn = warn;
    g_fixed_rotation_axes = nc_rotation_axes;
}
