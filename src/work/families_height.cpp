/*
 * Rebuilds two line families from the third by treating the third as a height field. One height is
 * taken from each source line, then each row and column of that grid is cut at every level, and
 * the stretches with material become the intervals of a line in another family. The top and bottom
 * variants differ in which side of the height counts as material. Both mark a missing source line
 * with an infinite height, which the crossing code relies on.
 */
#include "work/families_height.h"

#include "work/dexel.h"
#include "work/loop_hooks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Where the level crosses between two neighbouring heights; an infinite neighbour (no
// material) puts the crossing on the finite side's coordinate.
double crossing(double c0, double c1, double h0, double h1, double pitch, double level)
{
    // Interpolating with an infinity would give no usable coordinate. Callers pass heights on
    // opposite sides of the level, so at most one is infinite and the divisor below is not zero.
    if (std::isinf(h0))
        return c1;
    if (std::isinf(h1))
        return c0;
    // Assumes neighbours one pitch apart: heights 2 and 6 at level 3, from coordinate 10 with
    // pitch 1, cross at 10.25.
    return c0 + pitch * (level - h0) / (h1 - h0);
}

void extremes(const double* h, int32_t stride, int32_t n, double* lowest, double* highest)
{
    // The start values also settle a column without any material: for tops the highest stays at
    // -9999999999.9, for bottoms the lowest stays at 9999999999.9, so ordinary levels find it
    // empty.
    double lo = 9999999999.9, hi = -9999999999.9;
    for (int32_t i = 0; i < n; i++) {
        const double v = h[(int64_t)i * stride];
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    *lowest = lo;
    *highest = hi;
}

} // namespace

// Material lies where the height reaches the level or exceeds it. Entries and exits alternate
// along the column, so the count is even and each pair is an interval; heights 1, 3, 3, 1 at
// coordinates 0 to 3 and level 2 give 0.5 and 2.5. The output needs room for n + 1 values.
void dexel_cross_heights_top(const double* heights, int32_t stride, int32_t n, double lowest,
                             double highest, double pitch, double level, const double* coords,
                             double* out, int32_t* out_count)
{
    int32_t m = 0;
    if (n < 1 || level > highest) {
        *out_count = 0;
        return;
    }
    if (lowest > level) {
        out[0] = coords[0];
        out[1] = coords[n - 1];
        *out_count = 2;
        return;
    }
    auto h = [&](int32_t i) { return heights[(int64_t)i * stride]; };
    if (h(0) >= level)
        out[m++] = coords[0];
    // A height equal to the level counts as inside and yields its exact coordinate without
    // rounding; a lone one gives a pair of zero length.
    for (int32_t i = 0; i + 1 < n; i++) {
        const double h0 = h(i), h1 = h(i + 1);
        if (h0 < level && level <= h1)
            out[m++] = h1 == level ? coords[i + 1]
                                   : crossing(coords[i], coords[i + 1], h0, h1, pitch, level);
        else if (h0 >= level && level > h1)
            out[m++] = h0 == level ? coords[i]
                                   : crossing(coords[i], coords[i + 1], h0, h1, pitch, level);
    }
    if (h(n - 1) >= level)
        out[m++] = coords[n - 1];
    *out_count = m;
}

// The mirror case: material lies where the height is at or below the level, so the two early exits
// swap and every comparison turns round.
void dexel_cross_heights_bottom(const double* heights, int32_t stride, int32_t n, double lowest,
                                double highest, double pitch, double level, const double* coords,
                                double* out, int32_t* out_count)
{
    int32_t m = 0;
    if (n < 1 || lowest > level) {
        *out_count = 0;
        return;
    }
    if (level > highest) {
        out[0] = coords[0];
        out[1] = coords[n - 1];
        *out_count = 2;
        return;
    }
    auto h = [&](int32_t i) { return heights[(int64_t)i * stride]; };
    if (h(0) <= level)
        out[m++] = coords[0];
    for (int32_t i = 0; i + 1 < n; i++) {
        const double h0 = h(i), h1 = h(i + 1);
        if (h0 > level && level >= h1)
            out[m++] = h1 == level ? coords[i + 1]
                                   : crossing(coords[i], coords[i + 1], h0, h1, pitch, level);
        else if (h0 <= level && level < h1)
            out[m++] = h0 == level ? coords[i]
                                   : crossing(coords[i], coords[i + 1], h0, h1, pitch, level);
    }
    if (h(n - 1) <= level)
        out[m++] = coords[n - 1];
    *out_count = m;
}

bool dexel_build_row(int32_t code_a, int32_t code_b, int32_t stride, int32_t na, int32_t nb,
                     int32_t nl, double pitch, const double* coord_a, const double* coord_b,
                     const double* levels, const int32_t* source_counts,
                     const double* source_depths, WorkModel* work, int32_t mode)
{
    if (na < 1 || nb < 1 || nl < 1)
        return true;
    const bool tops = mode > 0;
    // A line without an interval is material at no level.
    const double none = tops ? -std::numeric_limits<double>::infinity()
                             : std::numeric_limits<double>::infinity();
    std::vector<double> heights;
    heights.resize((size_t)na * (size_t)nb);
    for (int64_t k = 0; k < (int64_t)na * nb; k++) {
        const int32_t c = source_counts[k];
        const double* d = dexel_line_depths((int32_t)k, stride, source_counts, source_depths);
        // Only the first interval counts: its end for tops, its start for bottoms. Later intervals
        // of the line do not reach the new families.
        heights[(size_t)k] = c >= 2 ? (tops ? d[1] : d[0]) : none;
    }
    auto cross = tops ? dexel_cross_heights_top : dexel_cross_heights_bottom;
    std::atomic<bool> ok{true};
    // One sweep: `columns` columns of n heights each; column c starts at first(c) with the
    // given stride and is stored as line (store_i(c, l), store_j(c, l)) of family `code`.
    auto sweep = [&](int32_t columns, int32_t n, int64_t col_step, int32_t h_stride,
                     const double* coords, int32_t code, bool level_first) {
        // Column c starts at heights[c * col_step]. Each task takes every tasks-th column, so no
        // two tasks store the same line.
        const int32_t tasks = std::min<int32_t>(columns, 64);
        work_loop_parallel(tasks, [&](int32_t t) {
            // The buffers belong to one task, and colours and ids stay zero for every new end.
            std::vector<double> out((size_t)n + 2);
            std::vector<uint8_t> colours((size_t)n + 2, 0);
            std::vector<int32_t> ids((size_t)n + 2, 0);
            for (int32_t c = t; c < columns; c += tasks) {
                const double* h = heights.data() + c * col_step;
                double lowest, highest;
                // Found once per column, so that levels wholly above or below it skip the walk
                // over its heights.
                extremes(h, h_stride, n, &lowest, &highest);
                for (int32_t l = 0; l < nl; l++) {
                    int32_t m = 0;
                    cross(h, h_stride, n, lowest, highest, pitch, levels[l], coords, out.data(), &m);
                    const bool stored =
                        level_first ? dexel_put_ray_dir(work, code, l, c, out.data(),
                                                        colours.data(), ids.data(), m)
                                    : dexel_put_ray_dir(work, code, c, l, out.data(),
                                                        colours.data(), ids.data(), m);
                    // A failed store does not stop the sweep; the remaining lines are still
                    // written and the result is false.
                    if (!stored)
                        ok = false;
                }
            }
        });
    };
    // Columns along ib (fixed ia) build family b at (l, ia); rows along ia build family a at
    // (ib, l).
    sweep(na, nb, 1, na, coord_b, code_b, true);
    sweep(nb, na, na, 1, coord_a, code_a, false);
    return ok;
}

// Reads the Z lines and writes the X lines (code 0) and Y lines (code 1), with the Z coordinates
// as levels. A positive mode uses tops, any other bottoms.
bool dexel_fill_from_x_rays(WorkModel* work, int32_t mode)
{
    return dexel_build_row(0, 1, work->stride_z, work->nx, work->ny, work->nz, work->pitch,
                           work->coord_x, work->coord_y, work->coord_z, work->z_counts,
                           work->z_depths, work, mode);
}
