/*
 * Turns a client point into a press code and a code into one axis move. Odd codes are minus and
 * even ones plus, so the press and the repeat differ only in distance; both end in move_and_cut,
 * which writes g_prog_pos before cutting there.
 */
#include "shell/pane_jog.h"

#include "defs/ctl.h"
#include "nc/nc_state.h"
#include "shell/pane_info.h"
#include "defs/panel_cells.h"
#include "sim/sim_move.h"

namespace {

// The axis moved by amount (mm or degrees), kept on the grid of the least increment.
int move_and_cut(int code, double amount)
{
    const int axis = (code - 1) / 2;
    const double moved = g_prog_pos[axis] + amount;
    // The sum is snapped, not the amount, so an axis that starts off the grid lands on it.
    g_prog_pos[axis] = double(geom_to_grid_units(moved)) / g_least_increment;
    g_motion_mode = 0;
    return sim_cut_here();
}

double direction(int code)
{
    return code % 2 == 0 ? 1.0 : -1.0;
}

}  // namespace

int pane_jog_column(int x)
{
    return x >= g_panel_cells[17].left && x < g_panel_cells[22].right;
}

int pane_jog_code_at(int x, int y)
{
    if (!pane_jog_column(x))
        return 0;
    for (int k = 0; k < pane_axis_rows(); ++k) {
        const PanelCell& plus = g_panel_cells[17 + k];
        if (y > plus.top && y < plus.bottom)
            return x >= plus.right ? 2 * k + 1 : 2 * k + 2;
    }
    return 0;
}

int pane_jog_press(int code)
{
    const int axis = (code - 1) / 2;
    const double d = direction(code);
    return move_and_cut(code, axis < 3 ? d / g_least_increment : d);
}

int pane_jog_repeat(int code, double* step)
{
    // From 1.0 the steps run 1.5, 2.25, 3.375 and move 1, 2, 3 increments; growth ends near
    // 1477.9, the first value past 1000.
    if (*step < 1000.0)
        *step *= 1.5;
    const int increment = int(*step) * (code % 2 == 0 ? 1 : -1);
    return move_and_cut(code, double(increment) / g_least_increment);
}
