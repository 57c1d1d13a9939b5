#include "work/cut_stl.h"

#include "defs/mach.h"
#include "defs/nc_modal.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "geom/stl_facet.h"
#include "kin/kin_rotary.h"
#include "work/cut_state.h"
#include "work/dexel.h"
#include "work/dexel_cut.h"
#include "geom/tri.h"
#include "work/work_enable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

double* block_of(double* slots)
{
    double* block;
    std::memcpy(&block, slots, sizeof block);
    return block;
}

// Index range of the grid coordinates coord[0..last] within [mn, mx]; false when none.
bool covered(const double* coord, int32_t last, double pitch, double mn, double mx, int32_t* lo,
             int32_t* hi)
{
    if (!(coord[0] <= mx && mn <= coord[last]))
        return false;
    const double l = std::max(0.0, std::ceil((mn - coord[0]) / pitch));
    const double h = std::min((double)last, std::trunc((mx - coord[0]) / pitch));
    if (l > h)
        return false;
    *lo = (int32_t)l;
    *hi = (int32_t)h;
    return true;
}

void spindle_to_work(const double p[3], double out[3])
{
    if (g_rot_type == 1)
        kin_spindle_to_work_head(g_mach_pos, p, out);
    else if (g_rot_type == 2)
        kin_spindle_to_work_table(g_mach_pos, p, out);
    else
        kin_spindle_to_work_mix(g_mach_pos, p, out);
}

} // namespace

int32_t geom_point_in_triangle_2d(const double tri[9], const double q[3], int32_t k, int32_t a,
                                  int32_t b)
{
    (void)k;
    for (int32_t v = 0; v < 3; v++)
        if (tri[3 * v + a] == q[a] && tri[3 * v + b] == q[b])
            return v + 1;
    double e[3][2];
    for (int32_t v = 0; v < 3; v++) {
        const double da = tri[3 * v + a] - q[a], db = tri[3 * v + b] - q[b];
        const double len = std::sqrt(da * da + db * db);
        e[v][0] = da / len;
        e[v][1] = db / len;
    }
    auto dot = [&](int32_t u, int32_t w) {
        return std::clamp(e[u][0] * e[w][0] + e[u][1] * e[w][1], -1.0, 1.0);
    };
    auto turn = [&](int32_t u, int32_t w) { return e[u][0] * e[w][1] - e[u][1] * e[w][0]; };
    const double c12 = dot(0, 1);
    if (c12 == -1.0)
        return 4;
    const double c23 = dot(1, 2);
    if (c23 == -1.0)
        return 5;
    const double c13 = dot(0, 2);
    const double alpha = std::acos(c12);
    double beta = std::acos(c23);
    double gamma = std::acos(c13);
    const double s = turn(0, 1);
    if (s == 0.0)
        return 0;
    if (turn(1, 2) * s < 0.0)
        beta = -beta;
    if (turn(2, 0) * s < 0.0)
        gamma = -gamma;
    return std::fabs(alpha + beta + gamma) > 6.0 ? 7 : 0;
}

int32_t dexel_cast_triangle(const double tri[9], double plane[4], int32_t k, int32_t a, int32_t b,
                            int32_t i_lo, int32_t i_hi, int32_t j_lo, int32_t j_hi, int32_t n_a,
                            const double* coord_a, const double* coord_b, int32_t stride,
                            const int32_t* work_counts, int32_t* scratch_counts,
                            double* scratch_depths)
{
    for (int32_t j = j_lo; j <= j_hi; j++) {
        for (int32_t i = i_lo; i <= i_hi; i++) {
            const int64_t line = (int64_t)j * n_a + i;
            if (work_counts[line] < 2)
                continue;
            if (plane[0] == 0.0 && plane[1] == 0.0 && plane[2] == 0.0)
                geom_triangle_plane(tri, plane);
            if (plane[k] == 0.0)
                return 0;  // parallel to the lines: no crossing on any of them
            double q[3];
            q[a] = coord_a[i];
            q[b] = coord_b[j];
            q[k] = 0.0;
            double depth = -(plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3]) / plane[k];
            q[k] = depth;
            const int32_t code = geom_point_in_triangle_2d(tri, q, k, a, b);
            if (code == 0)
                continue;
            if (code <= 3)
                depth = tri[3 * (code - 1) + k];
            dexel_line_append(stride, &scratch_counts[line], scratch_depths + line * stride, depth);
        }
    }
    return 0;
}

void dexel_sort_values(int32_t n, double* values)
{
    if (n == 2) {
        if (values[0] > values[1])
            std::swap(values[0], values[1]);
        return;
    }
    for (int32_t i = 0; i + 1 < n; i++) {
        int32_t m = i;
        for (int32_t j = i + 1; j < n; j++)
            if (values[j] < values[m])
                m = j;
        if (m != i)
            std::swap(values[i], values[m]);
    }
}

void dexel_collapse_equal(int32_t* n, double* values)
{
    if (*n < 2) {
        *n = 0;
        return;
    }
    int32_t kept = 1;
    for (int32_t i = 1; i < *n; i++)
        if (values[i] != values[kept - 1])
            values[kept++] = values[i];
    *n = kept >= 2 ? kept : 0;
}

void dexel_pair_crossings(int32_t line_count, int32_t stride, const int32_t* work_counts,
                          const double* work_depths, int32_t* scratch_counts,
                          double* scratch_depths)
{
    for (int32_t line = 0; line < line_count; line++) {
        const int32_t old = scratch_counts[line];
        if (old < 2 || work_counts[line] < 2)
            continue;
        double* slots = scratch_depths + (int64_t)line * stride;
        const double* mat = dexel_line_depths(line, stride, work_counts, work_depths);
        const double first = mat[0], last = mat[work_counts[line] - 1];
        if (old == 2) {
            dexel_sort_values(2, slots);
            if (slots[0] > last || slots[1] < first || slots[0] == slots[1])
                scratch_counts[line] = 0;
            continue;
        }
        double* v = old > stride ? block_of(slots) : slots;
        int32_t n = old;
        dexel_sort_values(n, v);
        if (v[0] > last || v[n - 1] < first) {
            n = 0;
        } else {
            if (v[0] == v[1]) {
                std::memmove(v, v + 1, (size_t)(n - 1) * sizeof(double));
                n--;
            }
            if (n >= 2 && v[n - 1] == v[n - 2])
                n--;
            if (n % 2 == 1)
                dexel_collapse_equal(&n, v);
            if (n < 2)
                n = 0;
        }
        if (old > stride && n <= stride) {
            // Back into the line's own slots; the block goes.
            double* block = v;
            std::memmove(slots, block, (size_t)n * sizeof(double));
            std::free(block);
        }
        scratch_counts[line] = n;
    }
}

void dexel_cut_range(DexelView* view, const int32_t* scratch_counts, double* scratch_depths)
{
    DexelView* v = view;
    if (v->box_a_lo > v->box_a_hi || v->box_b_lo > v->box_b_hi)
        return;
    CutSums sums{&v->removed_volume, nullptr, 0, 0, 0};
    CutRowState row{-1, -1, -1};
    for (int32_t j = v->box_b_lo; j <= v->box_b_hi; j++) {
        for (int32_t i = v->box_a_lo; i <= v->box_a_hi; i++) {
            const int64_t k = (int64_t)j * v->n_a + i;
            int32_t tn = scratch_counts[k];
            if (v->counts[k] < 1 || tn < 2)
                continue;
            const double* tv = dexel_line_set_values(v->stride, tn, scratch_depths + k * v->stride);
            double three[2];
            if (tn == 3) {
                three[0] = tv[0];
                three[1] = tv[2];
                tv = three;
                tn = 2;
            }
            CutLine line{v, i, j, k, v->coord_a[i], v->coord_b[j],
                         dexel_view_line_weight(v, i, j), 0.0, &row, &sums, nullptr};
            for (int32_t p = 0; p + 1 < tn; p += 2) {
                const int32_t c = v->counts[k];
                if (c == 0)
                    break;
                const double* mat = dexel_line_depths((int32_t)k, v->stride, v->counts, v->depths);
                if (mat[0] > tv[p + 1])
                    continue;
                if (tv[p] > mat[c - 1])
                    break;
                const double* removed;
                dexel_cut_line_interval(&line, tv[p], tv[p + 1], g_cut_end_colours, &removed);
            }
        }
    }
    v->removed_ends += (int32_t)sums.ends;
}

int32_t work_cut_by_polytool()
{
    const ToolModel& model = g_tool_model;
    if (model.count <= 0 || !model.facets || !g_work_defined || g_work_ignore > 0)
        return 0;
    WorkModel* w = g_dexel_views[0].work;
    if (!w || w->nx == 0)
        return 0;
    // A set made for another shape would be read and written outside its lines.
    if (!dexel_line_set_fits(w) && !dexel_alloc_line_set(w))
        return 0;  // no memory for the crossings: nothing is cut
    const DexelLineSet& set = g_dexel_scratch;
    const double* coords[3] = {w->coord_x, w->coord_y, w->coord_z};
    const int32_t lasts[3] = {w->last_x, w->last_y, w->last_z};
    struct Family {
        int32_t k, a, b;
        const int32_t* counts;
        int32_t* s_counts;
        double* s_depths;
        int32_t stride, n_a;
    };
    const Family fams[3] = {
        {0, 1, 2, w->x_counts, set.x_counts, set.x_depths, w->stride_x, w->ny},
        {1, 2, 0, w->y_counts, set.y_counts, set.y_depths, w->stride_y, w->nz},
        {2, 0, 1, w->z_counts, set.z_counts, set.z_depths, w->stride_z, w->nx},
    };
    for (int32_t f = 0; f < model.count; f++) {
        double tri[9];
        for (int v = 0; v < 3; v++) {
            double p[3];
            const double* src = model.facets[f].tri + 3 * v;
            if (g_table_turn_angle == 0.0)
                std::copy(src, src + 3, p);
            else
                kin_rotate_table_angle(src, p);
            p[2] -= g_tool_gauge_length;
            spindle_to_work(p, tri + 3 * v);
            work_point_to_local(w, tri + 3 * v);
        }
        double mn[3], mx[3], plane[4] = {0.0, 0.0, 0.0, 0.0};
        geom_triangle_bounds(nullptr, tri, mn, mx);
        int32_t lo[3], hi[3];
        bool cov[3];
        for (int k = 0; k < 3; k++)
            cov[k] = covered(coords[k], lasts[k], w->pitch, mn[k], mx[k], &lo[k], &hi[k]);
        for (const Family& fam : fams) {
            if (!cov[fam.a] || !cov[fam.b])
                continue;
            dexel_cast_triangle(tri, plane, fam.k, fam.a, fam.b, lo[fam.a], hi[fam.a], lo[fam.b],
                                hi[fam.b], fam.n_a, coords[fam.a], coords[fam.b], fam.stride,
                                fam.counts, fam.s_counts, fam.s_depths);
        }
    }
    dexel_pair_crossings(w->x_line_count, w->stride_x, w->x_counts, w->x_depths, set.x_counts,
                         set.x_depths);
    dexel_pair_crossings(w->y_line_count, w->stride_y, w->y_counts, w->y_depths, set.y_counts,
                         set.y_depths);
    dexel_pair_crossings(w->z_line_count, w->stride_z, w->z_counts, w->z_depths, set.z_counts,
                         set.z_depths);
    dexel_cut_range(&g_dexel_views[DEXEL_VIEW_X], set.x_counts, set.x_depths);
    dexel_cut_range(&g_dexel_views[DEXEL_VIEW_Y], set.y_counts, set.y_depths);
    dexel_cut_range(&g_dexel_views[DEXEL_VIEW_Z], set.z_counts, set.z_depths);
    dexel_clear_line_set();
    return 0;
}
