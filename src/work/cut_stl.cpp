#include "work/cut_stl.h"

#include "defs/mach.h"
#include "defs/nc_modal.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "geom/stl_facet.h"
#include "geom/tri.h"
#include "kin/kin_rotary.h"
#include "work/alarm_flags.h"
#include "work/cut_deep.h"
#include "work/cut_state.h"
#include "work/dexel.h"
#include "work/dexel_view.h"
#include "work/line_set.h"
#include "work/work_enable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The facets of the current step in the work's own frame, nine doubles each; kept between
// steps so that a step allocates nothing once the first has run.
std::vector<double> g_placed;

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

// The mesh at the machine position, in the work's own frame.
void place_facets(WorkModel* w, const ToolModel& model)
{
    g_placed.resize((size_t)model.count * 9);
    for (int32_t f = 0; f < model.count; f++) {
        double* tri = g_placed.data() + (size_t)f * 9;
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
    }
}

// Casts one facet onto the lines i_lo..i_hi, j_lo..j_hi of a family that hold material: a
// crossing away from the facet's edges goes into the scratch line set, one on an edge or a
// vertex (a line on the solid's surface, or between two facets) into the family's ties with
// the shifts that cross it. plane: computed on first need (all zeros until then).
void dexel_cast_triangle(const double tri[9], double plane[4], StlFamily* fam, int32_t i_lo,
                         int32_t i_hi, int32_t j_lo, int32_t j_hi)
{
    const DexelView* v = fam->view;
    const int32_t k = v->line_axis, a = v->axis_a, b = v->axis_b;
    StlTriangle2d flat;
    bool prepared = false;
    for (int32_t j = j_lo; j <= j_hi; j++) {
        for (int32_t i = i_lo; i <= i_hi; i++) {
            const int64_t line = (int64_t)j * v->n_a + i;
            if (v->counts[line] < 2)
                continue;
            if (plane[0] == 0.0 && plane[1] == 0.0 && plane[2] == 0.0)
                geom_triangle_plane(tri, plane);
            if (!prepared) {
                if (plane[k] == 0.0 || !dexel_triangle_prepare(tri, a, b, &flat))
                    return;  // parallel to the lines: no crossing on any of them
                prepared = true;
            }
            int32_t vertex;
            const uint8_t shifts = dexel_triangle_shifts(flat, v->coord_a[i], v->coord_b[j], &vertex);
            if (shifts == 0)
                continue;
            double q[3];
            q[a] = v->coord_a[i];
            q[b] = v->coord_b[j];
            q[k] = 0.0;
            double depth = -(plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3]) / plane[k];
            if (shifts == STL_SHIFTS_ALL) {
                dexel_line_append(v->stride, &fam->scratch_counts[line],
                                  fam->scratch_depths + line * v->stride, depth);
                fam->filled_first = std::min(fam->filled_first, line);
                fam->filled_last = std::max(fam->filled_last, line);
                continue;
            }
            if (vertex >= 0) {
                depth = tri[3 * vertex + k];
            } else {
                const double lo = std::min({tri[k], tri[3 + k], tri[6 + k]});
                const double hi = std::max({tri[k], tri[3 + k], tri[6 + k]});
                depth = std::clamp(depth, lo, hi);
            }
            fam->ties->push_back({line, depth, shifts});
        }
    }
}

// Casts the mesh, moved by `offset` when given, onto the three families.
void cast_mesh(const WorkModel* w, const double* offset, StlFamily fams[3])
{
    const double* coords[3] = {w->coord_x, w->coord_y, w->coord_z};
    const int32_t lasts[3] = {w->last_x, w->last_y, w->last_z};
    const size_t count = g_placed.size() / 9;
    for (size_t f = 0; f < count; f++) {
        double tri[9];
        std::copy(g_placed.data() + f * 9, g_placed.data() + f * 9 + 9, tri);
        if (offset)
            for (int c = 0; c < 9; c++)
                tri[c] += offset[c % 3];
        double mn[3], mx[3], plane[4] = {0.0, 0.0, 0.0, 0.0};
        geom_triangle_bounds(nullptr, tri, mn, mx);
        // Lines within DEXEL_TOUCH beyond the facet may lie on its edges.
        int32_t lo[3], hi[3];
        bool cov[3];
        for (int c = 0; c < 3; c++)
            cov[c] = covered(coords[c], lasts[c], w->pitch, mn[c] - DEXEL_TOUCH,
                             mx[c] + DEXEL_TOUCH, &lo[c], &hi[c]);
        for (int v = 0; v < 3; v++) {
            StlFamily& fam = fams[v];
            const int32_t a = fam.view->axis_a, b = fam.view->axis_b;
            if (cov[a] && cov[b])
                dexel_cast_triangle(tri, plane, &fam, lo[a], hi[a], lo[b], hi[b]);
        }
    }
}

// The tool ranges of the mesh on the lines of each family's box, from the crossings the cast
// left in the scratch line set and the ties; then the lines filled and the ties are emptied.
void pair_mesh(StlFamily fams[3])
{
    for (int v = 0; v < 3; v++) {
        StlFamily& fam = fams[v];
        dexel_stl_pair_lines(&fam);
        dexel_clear_line_set_lines(v, fam.filled_first, fam.filled_last);
        fam.filled_first = INT64_MAX;
        fam.filled_last = -1;
        fam.ties->clear();
    }
}

} // namespace

uint8_t dexel_inner_shifts(double ma, double mb)
{
    uint8_t bits = 0;
    for (int32_t s = 0; s < 4; s++) {
        const double sa = (s & 1) ? 1.0 : -1.0, sb = (s & 2) ? 1.0 : -1.0;
        double value = ma * sa + mb * sb;
        if (value == 0.0)
            value = mb * sb;
        if (value < 0.0)
            bits |= (uint8_t)(1u << s);
    }
    return bits;
}

bool dexel_triangle_prepare(const double tri[9], int32_t a, int32_t b, StlTriangle2d* t)
{
    const double A[3] = {tri[a], tri[3 + a], tri[6 + a]};
    const double B[3] = {tri[b], tri[3 + b], tri[6 + b]};
    const double area = (A[1] - A[0]) * (B[2] - B[0]) - (B[1] - B[0]) * (A[2] - A[0]);
    if (area == 0.0 || std::isnan(area))
        return false;
    for (int e = 0; e < 3; e++) {
        const int v = e, w = (e + 1) % 3;
        const bool forward = A[v] < A[w] || (A[v] == A[w] && B[v] < B[w]);
        const int p = forward ? v : w, q = forward ? w : v;
        t->pa[e] = A[p];
        t->pb[e] = B[p];
        t->ea[e] = A[q] - A[p];
        t->eb[e] = B[q] - B[p];
        t->tol[e] = DEXEL_TOUCH * std::hypot(t->ea[e], t->eb[e]);
        t->side[e] = (area > 0.0) == forward ? 1.0 : -1.0;
    }
    return true;
}

uint8_t dexel_triangle_shifts(const StlTriangle2d& t, double qa, double qb, int32_t* vertex)
{
    uint8_t shifts = STL_SHIFTS_ALL;
    int32_t on = 0;
    for (int e = 0; e < 3; e++) {
        const double c = t.ea[e] * (qb - t.pb[e]) - t.eb[e] * (qa - t.pa[e]);
        if (std::fabs(c) <= t.tol[e]) {
            // On the edge's line: the facet lies where side * cross > 0, so its outward
            // normal in the plane is side * (eb, -ea).
            shifts &= dexel_inner_shifts(t.side[e] * t.eb[e], -t.side[e] * t.ea[e]);
            on |= 1 << e;
        } else if (!(t.side[e] * c > 0.0)) {
            return 0;
        }
    }
    *vertex = -1;
    for (int v = 0; v < 3 && shifts; v++)
        if ((on & (1 << v)) && (on & (1 << ((v + 2) % 3))))
            *vertex = v;
    return shifts;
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

int32_t dexel_pair_values(int32_t n, double* v)
{
    if (n < 2)
        return 0;
    dexel_sort_values(n, v);
    if (n == 2)
        return v[0] == v[1] ? 0 : 2;
    if (v[0] == v[1]) {
        std::memmove(v, v + 1, (size_t)(n - 1) * sizeof(double));
        n--;
    }
    if (n >= 2 && v[n - 1] == v[n - 2])
        n--;
    if (n % 2 == 1)
        dexel_collapse_equal(&n, v);
    return n < 2 ? 0 : n;
}

const double* work_stl_placed(size_t* count)
{
    *count = g_placed.size() / 9;
    return g_placed.data();
}

void work_cut_by_polytool(const double* sweep)
{
    const ToolModel& model = g_tool_model;
    if (model.count <= 0 || !model.facets || !g_work_defined || g_work_ignore > 0)
        return;
    WorkModel* w = g_dexel_views[0].work;
    if (!w || w->nx == 0)
        return;
    // A set made for another shape would be read and written outside its lines.
    if (!dexel_line_set_fits(w) && !dexel_alloc_line_set(w))
        return;  // no memory for the crossings: nothing is cut
    double d[3] = {0.0, 0.0, 0.0};
    if (sweep && std::isfinite(sweep[0]) && std::isfinite(sweep[1]) && std::isfinite(sweep[2]))
        std::copy(sweep, sweep + 3, d);
    const bool swept = d[0] != 0.0 || d[1] != 0.0 || d[2] != 0.0;
    place_facets(w, model);
    StlFamily fams[3];
    dexel_stl_families(swept ? d : nullptr, fams);
    cast_mesh(w, nullptr, fams);
    pair_mesh(fams);
    if (swept) {
        const double back[3] = {-d[0], -d[1], -d[2]};
        cast_mesh(w, back, fams);
        pair_mesh(fams);
        dexel_stl_add_prisms(g_placed, d, fams);
    }
    for (int v = 0; v < 3; v++) {
        DeepTool deep;
        if (g_cut_deep_check)
            work_deep_mesh(*fams[v].view, g_placed.data(), g_placed.size() / 9, swept ? d : nullptr,
                           &deep);
        if (dexel_stl_cut_ranges(&fams[v], g_cut_deep_check ? &deep : nullptr))
            g_chk_cut_deep = 1;
    }
}
