/*
 * Lets a reader plug-in stand in for NC text: the hooks in g_nc_reader open, count and close the
 * input, and nc_plugin_block turns the move in g_plugin_move into the interpreter's state. That
 * move must be filled before the call. Target and motion are set first, then the rotaries, the
 * plane and the feed, and the arc last because it is computed from the target and the plane. Two
 * formatters turn a move into display text without touching any state.
 */
#include "nc/nc_reader.h"

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/tool_select.h"
#include "kin/kin_axes.h"
#include "kin/kin_chain.h"
#include "kin/kin_solve.h"
#include "nc/nc_block.h"
#include "nc/nc_fetch.h"
#include "nc/nc_post.h"
#include "nc/nc_state.h"

#include <cstdio>

NcReaderHooks g_nc_reader = {};
PluginMove g_plugin_move = {};
int g_plugin_blocks = 0;
int32_t g_reader_plugin = -1;

// The hook pointers are tested before selected is called, so an empty hook table simply means no
// reader.
bool nc_reader_active() { return g_nc_reader.selected && g_nc_reader.move && g_nc_reader.selected(); }

bool nc_reader_total_blocks(const char* file, int32_t* total)
{
    return nc_reader_active() && g_nc_reader.total_blocks && g_nc_reader.total_blocks(file, total);
}

void nc_reader_open()
{
    g_plugin_blocks = 0;
    if (nc_reader_active() && g_nc_reader.open)
        g_nc_reader.open();
}

void nc_input_close()
{
    nc_close_input();
    if (nc_reader_active() && g_nc_reader.close)
        g_nc_reader.close();
}

namespace {

void set_rotaries(const double out[2])
{
    for (int j = 0; j < 2; j++)
        g_nc_target[3 + j] = g_nc_last_abs[3 + j] = out[j];
}

bool zero_vector(const double v[3]) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; }

// A reader giving I J K tool vectors gives tool-tip positions under tool-centre-point control.
void take_ijk_axis(const PluginMove& m)
{
    // g_ijk takes even a zero vector, but then the tool axis, the rotaries and the control mode
    // stay as they were.
    for (int i = 0; i < 3; i++)
        g_ijk[i] = m.axis[i];
    if (zero_vector(g_ijk))
        return;
    for (int i = 0; i < 3; i++)
        g_tool_axis[i] = g_ijk[i];
    double ref[2] = {g_mach_pos[3], g_mach_pos[4]};
    double out[2];
    // The vectors switch tool-axis-vector control on: the solutions start afresh, as at G43.5.
    if (g_tcp_mode != 2)
        g_rot_solution_count = 0;
    kin_solve_rotary(g_tool_axis, ref, g_rot_range_set, g_rot_range[0], g_rot_range[1], out);
    set_rotaries(out);
    // Set only after the solution count was handled, since that test needs the previous mode.
    g_tcp_mode = 2;
    nc_views_touched(NC_VIEW_STATUS);
    g_len_comp_dir = 1;
    const double len = kin_tool_len();
    g_len_offset = len;
    if (static_cast<double>(g_cur_arbor_shift) != len)
        g_cur_arbor_shift = static_cast<float>(len);
}

// Needs the new target, the previous point and the plane axes in place. The start vector runs from
// the centre to the previous point within the plane, its component along the third axis staying 0:
// in the XY plane, start (10, 5) and centre (0, 5) give (10, 0, 0). Travel along the third axis
// goes into g_arc_helix.
void plugin_arc(const PluginMove& m)
{
    const int a = g_plane_axis1, b = g_plane_axis2, n = g_plane_axis3;
    for (int i = 0; i < 3; i++)
        g_arc_centre[i] = m.arc[i];
    g_arc_helix = g_nc_target[n] - g_nc_prev[n];
    double sv[3] = {0.0, 0.0, 0.0};
    sv[a] = g_nc_prev[a] - g_arc_centre[a];
    sv[b] = g_nc_prev[b] - g_arc_centre[b];
    nc_arc_sweep(sv);
}

}  // namespace

void nc_plugin_block()
{
    const PluginMove& m = g_plugin_move;
    // Motion 1007 changes to tool 7. The block ends here, so the move's target, plane and feed are
    // not taken.
    if (m.motion >= 1000) {
        // The reader has settled when the tool changes: the change is a change in every ATC
        // mode, not a pre-selection waiting for an M6 that never comes.
        g_block_tool_no = m.motion - 1000;
        g_next_tool_no = g_block_tool_no;
        g_mcode = 6;
        return;
    }
    if (m.motion < 0 || m.motion > 3) {
        nc_warn(lang_text("reader plug-in motion code %d is no move; the block moves nothing",
                          "読み込みプラグインの動作コード %d は移動ではないので、このブロックは移動しません"),
                m.motion);
        return;
    }
    for (int i = 0; i < 3; i++)
        g_nc_target[i] = g_nc_last_abs[i] = m.move[i];
    g_motion_mode = m.motion;
    // An I J K vector takes precedence over the triple behind X, Y, Z in move. An all-zero triple
    // gives no direction, and the rotaries keep their values.
    if (m.gives_ijk) {
        take_ijk_axis(m);
    } else if (!zero_vector(m.move + 3)) {
        double out[2];
        kin_solve_rotary_nc(m.move + 3, out);
        set_rotaries(out);
    }
    // g_plane has to be set before nc_set_plane, and both before plugin_arc, which indexes its
    // vectors by the plane's axes.
    if (m.plane == 17 || m.plane == 18 || m.plane == 19) {
        g_plane = m.plane;
        nc_set_plane();
    } else {
        nc_warn(lang_text("reader plug-in plane code %d is not 17, 18 or 19; the plane stays",
                          "読み込みプラグインの平面コード %d は 17、18、19 のどれでもないので平面はそのままです"),
                m.plane);
    }
    g_feed = g_modal_feed = m.feed;
    if (m.gives_arcs && (m.motion == 2 || m.motion == 3))
        plugin_arc(m);
}

void nc_reader_move_text(const PluginMove& m, char* out, size_t size)
{
    const double* p = m.move;
    const double* v = m.axis;
    if (m.motion == 0) {
        if (m.gives_ijk)
            std::snprintf(out, size, "RAPID:%9.3f,%9.3f,%9.3f IJK:%.3f,%.3f,%.3f", p[0], p[1], p[2],
                          v[0], v[1], v[2]);
        else
            std::snprintf(out, size, "RAPID:%9.3f,%9.3f,%9.3f", p[0], p[1], p[2]);
        return;
    }
    if (m.motion == 1 && m.gives_ijk) {
        std::snprintf(out, size, "LINE:%9.3f,%9.3f,%9.3f IJK:%.3f,%.3f,%.3f FEED=%9.3f", p[0], p[1],
                      p[2], v[0], v[1], v[2], m.feed);
        return;
    }
    const char* kind = m.motion == 1 ? "LINE" : m.motion == 2 ? "ARC(CW)" : m.motion == 3 ? "ARC(CCW)" : "OTHER";
    std::snprintf(out, size, "%s:%9.3f,%9.3f,%9.3f , FEED=%9.3f", kind, p[0], p[1], p[2], m.feed);
}

void nc_reader_picked_text(const PluginMove& m, char* out, size_t size)
{
    // The names are padded to nine characters so that the coordinates line up from one move to the
    // next.
    const char* kind = m.motion == 0   ? "RAPID    "
                       : m.motion == 1 ? "LINE     "
                       : m.motion == 2 ? "ARC(CW)  "
                       : m.motion == 3 ? "ARC(CCW) "
                                       : "OTHER    ";
    std::snprintf(out, size, "%s%9.3f,%9.3f,%9.3f", kind, m.move[0], m.move[1], m.move[2]);
}
