/*
 * Cuts the stock's grid lines with the plane of one triangle and reports the first cut that lies
 * both in material and on the triangle. The triangle's bounding box is turned into index ranges,
 * and one scan then serves the Z, X and Y lines with the axes permuted. Depth ranges reject most
 * of the work before the plane and the facet test are needed. The work is only read.
 */
#include "sim/chk_work.h"

#include <cmath>

#include "geom/stl_point.h"
#include "work/dexel.h"
#include "geom/tri.h"

int chk_triangle_vs_work(const double tri[9], double plane[4], int a, int b, int c, int b_first,
                         int b_last, int c_first, int c_last, int stride, const double* coords_b,
                         const double* coords_c, int capacity, const int32_t* counts,
                         const double* depths)
{
    double t_min = tri[a], t_max = tri[a];
    for (int v = 1; v < 3; v++) {
        t_min = std::fmin(t_min, tri[3 * v + a]);
        t_max = std::fmax(t_max, tri[3 * v + a]);
    }
    if (c_first > c_last)
        return 0;
    for (int ci = c_first; ci <= c_last; ci++) {
        const double pc = coords_c[ci];
        for (int bi = b_first; bi <= b_last; bi++) {
            const int64_t line = (int64_t)ci * stride + bi;
            const int32_t n = counts[line];
            if (n < 2)
                continue;
            const double* d = dexel_line_depths((int32_t)line, capacity, counts, depths);
            // The first and last depth bound the whole line, which relies on depths stored in
            // ascending order.
            if (d[0] > t_max || t_min > d[n - 1])
                continue;
            const double pb = coords_b[bi];
            // Depths pair up as material intervals: four depths give d[0]..d[1] and d[2]..d[3],
            // and the gap between them is empty.
            for (int32_t k = 0; k + 1 < n; k += 2) {
                const double lo = d[k], hi = d[k + 1];
                if (lo > t_max || t_min > hi)
                    continue;
                if (plane[0] == 0.0 && plane[1] == 0.0 && plane[2] == 0.0)
                    geom_triangle_plane(tri, plane);
                // The plane runs parallel to these lines, so there is no single crossing depth and
                // the division below would be by zero.
                if (plane[a] == 0.0)
                    continue;
                // Solves the plane equation for the depth axis: with a = 2 and plane (0, 0, 1, -5)
                // every line is cut at t = 5.
                const double t = -(pb * plane[b] + pc * plane[c] + plane[3]) / plane[a];
                if (t < lo || t > hi)
                    continue;
                double q[3];
                q[a] = t;
                q[b] = pb;
                q[c] = pc;
                if (stl_point_in_facet(tri, q) > 0)
                    return 1;
            }
        }
    }
    return 0;
}

namespace {

// Lines of one axis under [min, max]: from the first grid line at or above min to the last at
// or below max (truncated toward zero), held inside 0 .. last. An empty range has first > last.
void line_range(double min, double max, double c0, double pitch, int32_t last, int* first,
                int* final)
{
    // With c0 = 0 and pitch 0.5, a box from 0.6 to 1.7 gives ceil(1.2) = 2 and trunc(3.4) = 3, the
    // lines at 1.0 and 1.5.
    double f = std::ceil((min - c0) / pitch);
    double l = std::trunc((max - c0) / pitch);
    if (f < 0)
        f = 0;
    if (l > last)
        l = last;
    // Written as a negation so that a NaN also ends as the empty range instead of reaching the
    // casts to int.
    if (!(f <= l)) {
        *first = 1;
        *final = 0;
        return;
    }
    *first = (int)f;
    *final = (int)l;
}

}  // namespace

int chk_triangle_in_work(const WorkModel* work, const double tri[9])
{
    double min[3], max[3];
    geom_triangle_bounds(nullptr, tri, min, max);
    int x0, x1, y0, y1, z0, z1;
    line_range(min[0], max[0], work->coord_x[0], work->pitch, work->last_x, &x0, &x1);
    line_range(min[1], max[1], work->coord_y[0], work->pitch, work->last_y, &y0, &y1);
    line_range(min[2], max[2], work->coord_z[0], work->pitch, work->last_z, &z0, &z1);
    double plane[4] = {0.0, 0.0, 0.0, 0.0};
    if (chk_triangle_vs_work(tri, plane, 2, 0, 1, x0, x1, y0, y1, work->nx, work->coord_x,
                             work->coord_y, work->stride_z, work->z_counts, work->z_depths))
        return 1;
    if (chk_triangle_vs_work(tri, plane, 0, 1, 2, y0, y1, z0, z1, work->ny, work->coord_y,
                             work->coord_z, work->stride_x, work->x_counts, work->x_depths))
        return 2;
    if (chk_triangle_vs_work(tri, plane, 1, 2, 0, z0, z1, x0, x1, work->nz, work->coord_z,
                             work->coord_x, work->stride_y, work->y_counts, work->y_depths))
        return 3;
    return 0;
}
