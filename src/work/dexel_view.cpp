/*
 * Points the three global views at one work's grids and line arrays, and gives the area each line
 * stands for. The views borrow those arrays and own none of them. The line weight reads the pitch
 * and last indices that the setup stored, so the setup has to run first.
 */
#include "work/dexel_view.h"

DexelView g_dexel_views[3];

void dexel_setup_views(WorkModel* work)
{
    struct Axis {
        int32_t n;
        double* coord;
        int32_t* lo;
        int32_t* hi;
    };
    const Axis axes[3] = {
        {work->nx, work->coord_x, work->xgrid_block_lo, work->xgrid_block_hi},
        {work->ny, work->coord_y, work->ygrid_block_lo, work->ygrid_block_hi},
        {work->nz, work->coord_z, work->zgrid_block_lo, work->zgrid_block_hi},
    };
    for (int32_t v = 0; v < 3; v++) {
        DexelView& view = g_dexel_views[v];
        // The axes follow cyclically: for v = 1 the lines run along Y, a is 2 (Z) and b is 0 (X).
        const int32_t a = (v + 1) % 3, b = (v + 2) % 3;
        view.work = work;
        view.axis_a = a;
        view.axis_b = b;
        view.line_axis = v;
        view.n_a = axes[a].n;
        view.n_b = axes[b].n;
        view.last_a = axes[a].n - 1;
        view.last_b = axes[b].n - 1;
        view.n_line = axes[v].n;
        view.pitch = work->pitch;
        view.coord_a = axes[a].coord;
        view.coord_b = axes[b].coord;
        view.coord_line = axes[v].coord;
        view.block_lo_a = axes[a].lo;
        view.block_hi_a = axes[a].hi;
        view.block_lo_b = axes[b].lo;
        view.block_hi_b = axes[b].hi;
        // The pose alone until a cut says otherwise.
        view.sweep = 0;
        // Of the per-cut fields only the move is cleared; index box, tool points and removed sums
        // keep their values.
        view.sweep_d[0] = view.sweep_d[1] = view.sweep_d[2] = 0.0;
        if (v == DEXEL_VIEW_X) {
            view.stride = work->stride_x;
            view.counts = work->x_counts;
            view.depths = work->x_depths;
            view.colours = work->x_colours;
            view.ids = work->x_ids;
        } else if (v == DEXEL_VIEW_Y) {
            view.stride = work->stride_y;
            view.counts = work->y_counts;
            view.depths = work->y_depths;
            view.colours = work->y_colours;
            view.ids = work->y_ids;
        } else {
            view.stride = work->stride_z;
            view.counts = work->z_counts;
            view.depths = work->z_depths;
            view.colours = work->z_colours;
            view.ids = work->z_ids;
        }
    }
}

double dexel_view_line_weight(const DexelView* view, int32_t i, int32_t j)
{
    // An outer line stands for half a cell, a corner line for a quarter: at pitch 0.5 the weights
    // are 0.25, 0.125 and 0.0625.
    double w = view->pitch * view->pitch;
    if (i == 0 || i == view->last_a)
        w /= 2.0;
    if (j == 0 || j == view->last_b)
        w /= 2.0;
    return w;
}
