/*
 * Measures a work's material from its dexel lines. The two extent functions share bounds(), which
 * carries the first and last depth of the lines of three families into the world frame, and on
 * into display coordinates if asked, and grows one box around them. work_removed_volume compares
 * the current undo slot with the one before it, family by family, and keeps the result of the
 * family in which the most lines changed.
 */
#include "work/bounds.h"

#include "kin/kin_display.h"
#include "work/dexel.h"
#include "geom/geom.h"

#include <cstring>

double g_removed_volume = 0.0;

namespace {

void widen(const double p[3], double min[3], double max[3])
{
    for (int a = 0; a < 3; a++) {
        if (p[a] < min[a])
            min[a] = p[a];
        if (p[a] > max[a])
            max[a] = p[a];
    }
}

void bounds(const WorkModel* w, bool display, double min[3], double max[3])
{
    // Starting from an inverted box lets the first point set both ends. A work without lines
    // returns it unchanged, so min above max means no material.
    for (int a = 0; a < 3; a++) {
        min[a] = 1e12;
        max[a] = -1e12;
    }
    if (w->nx <= 0)
        return;
    double place[12];
    std::memcpy(place, w->orient, sizeof w->orient);
    std::memcpy(place + 9, w->origin, sizeof w->origin);
    auto add = [&](double x, double y, double z) {
        const double p[3] = {x, y, z};
        double world[3];
        geom_mat34_mul_point(place, p, world);
        if (display) {
            double shown[3];
            kin_work_to_display(world, shown);
            widen(shown, min, max);
        } else {
            widen(world, min, max);
        }
    };
    // Three families are walked because a line's depths give the surface along its own axis, while
    // across it the line sits on a grid coordinate. Z lines, for instance, give the fine Z extent,
    // but X and Y just to the grid.
    for (int32_t y = 0; y < w->ny; y++)
        for (int32_t x = 0; x < w->nx; x++) {
            const int32_t k = y * w->nx + x;
            const int32_t n = w->z_counts[k];
            if (n <= 0)
                continue;
            const double* d = dexel_line_depths(k, w->stride_z, w->z_counts, w->z_depths);
            add(w->coord_x[x], w->coord_y[y], d[0]);
            add(w->coord_x[x], w->coord_y[y], d[n - 1]);
        }
    for (int32_t z = 0; z < w->nz; z++)
        for (int32_t y = 0; y < w->ny; y++) {
            const int32_t k = z * w->ny + y;
            const int32_t n = w->x_counts[k];
            if (n <= 0)
                continue;
            const double* d = dexel_line_depths(k, w->stride_x, w->x_counts, w->x_depths);
            add(d[0], w->coord_y[y], w->coord_z[z]);
            add(d[n - 1], w->coord_y[y], w->coord_z[z]);
        }
    for (int32_t x = 0; x < w->nx; x++)
        for (int32_t z = 0; z < w->nz; z++) {
            const int32_t k = x * w->nz + z;
            const int32_t n = w->y_counts[k];
            if (n <= 0)
                continue;
            const double* d = dexel_line_depths(k, w->stride_y, w->y_counts, w->y_depths);
            add(w->coord_x[x], d[0], w->coord_z[z]);
            add(w->coord_x[x], d[n - 1], w->coord_z[z]);
        }
}

// Depths come in pairs, the start and end of a piece: {0, 10, 15, 20} gives 10 + 5 = 15. An
// unpaired last value is ignored.
double material_length(int32_t k, int32_t stride, const int32_t* counts, const double* depths)
{
    const int32_t n = counts[k];
    if (n <= 0)
        return 0.0;
    const double* d = dexel_line_depths(k, stride, counts, depths);
    double len = 0.0;
    for (int32_t j = 0; j + 1 < n; j += 2)
        len += d[j + 1] - d[j];
    return len;
}

} // namespace

void work_material_bounds(const WorkModel* work, double min[3], double max[3])
{
    bounds(work, false, min, max);
}

void work_material_bounds_display(const WorkModel* work, double min[3], double max[3])
{
    bounds(work, true, min, max);
}

void work_volume_diff_family(int32_t stride, int32_t inner, int32_t outer, double cell_area,
                             const int32_t* prev_counts, const double* prev_depths,
                             const int32_t* cur_counts, const double* cur_depths,
                             int32_t* out_differing, double* out_volume)
{
    int32_t differing = 0;
    double volume = 0.0;
    for (int32_t o = 0; o < outer; o++)
        for (int32_t i = 0; i < inner; i++) {
            const int32_t k = o * inner + i;
            const double lp = material_length(k, stride, prev_counts, prev_depths);
            const double lc = material_length(k, stride, cur_counts, cur_depths);
            // Total lengths are compared, exactly, so a piece that moved without changing length
            // does not count: {0, 10} against {5, 15} is no difference.
            if (lc == lp)
                continue;
            // Lines stand on grid coordinates, so a line on the border represents half a cell and
            // one on a corner a quarter. With cell_area 0.25, a line cut from 20 to 15 adds -1.25
            // inside the grid and -0.3125 at a corner.
            double w = cell_area;
            if (o == 0 || o == outer - 1)
                w *= 0.5;
            if (i == 0 || i == inner - 1)
                w *= 0.5;
            differing++;
            volume += (lc - lp) * w;
        }
    *out_differing = differing;
    *out_volume = volume;
}

void work_removed_volume()
{
    // Reset first, so that the early returns below leave 0 and not the result of an earlier call.
    g_removed_volume = 0.0;
    if (!g_work_defined)
        return;
    const WorkModel* w = &g_works[g_cur_work];
    if (w->nx <= 0)
        return;
    // The slots form a ring: before slot 0 comes top_slot.
    int32_t p = w->cur_slot - 1;
    if (p < 0)
        p = w->top_slot;
    const int32_t c = w->cur_slot;
    // The work's own pitch: a loaded stock keeps the pitch it was saved with, which need not
    // be the pitch of the settings.
    const double area = w->pitch_sq;
    int32_t diff_x, diff_y, diff_z;
    double vol_x, vol_y, vol_z;
    work_volume_diff_family(w->stride_x, w->ny, w->nz, area, w->slot_x_counts[p],
                            w->slot_x_depths[p], w->slot_x_counts[c], w->slot_x_depths[c], &diff_x,
                            &vol_x);
    work_volume_diff_family(w->stride_y, w->nz, w->nx, area, w->slot_y_counts[p],
                            w->slot_y_depths[p], w->slot_y_counts[c], w->slot_y_depths[c], &diff_y,
                            &vol_y);
    work_volume_diff_family(w->stride_z, w->nx, w->ny, area, w->slot_z_counts[p],
                            w->slot_z_depths[p], w->slot_z_counts[c], w->slot_z_depths[c], &diff_z,
                            &vol_z);
    // Each family measures the same change by itself, so the three volumes are alternatives and
    // must not be added. The one with the most changed lines samples the change most densely.
    if (diff_z >= diff_x && diff_z >= diff_y)
        g_removed_volume = vol_z;
    else if (diff_x >= diff_y)
        g_removed_volume = vol_x;
    else
        g_removed_volume = vol_y;
}
