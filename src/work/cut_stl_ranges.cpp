// The tool ranges of an STL tool step, line by line: the mesh's crossings paired, the prisms a
// sweep adds, and their merge and subtraction (work/cut_stl.h).
#include "work/cut_stl.h"

#include "defs/tool_select.h"
#include "geom/geom.h"
#include "geom/tri.h"
#include "work/cut_touch.h"
#include "work/dexel.h"
#include "work/dexel_cut.h"
#include "work/line_set.h"

#include <algorithm>
#include <cmath>

namespace {

// Kept between steps: once the first steps have run a step allocates nothing.
std::vector<StlTie> g_ties[3];
std::vector<StlRange> g_ranges[3];
std::vector<double> g_values;           // one line's crossings
std::vector<double> g_shift_ranges[4];  // one line's merged ranges per shift
std::vector<double> g_half[2];          // ... per shift along a
std::vector<double> g_kept;             // ... kept
std::vector<int64_t> g_starts;          // ranges ordered by line: where each line's start
std::vector<StlRange> g_ordered;

// The box [lo, hi] widened by the same box moved by `shift` lines, within 0..n-1.
void widen(int32_t* lo, int32_t* hi, double shift, int32_t n)
{
    const double l = std::floor(*lo + std::min(0.0, shift));
    const double h = std::ceil(*hi + std::max(0.0, shift));
    *lo = (int32_t)std::clamp(l, 0.0, (double)(n - 1));
    *hi = (int32_t)std::clamp(h, 0.0, (double)(n - 1));
}

// Narrows lo..hi to the grid lines coord0 + i * pitch within [mn, mx]; false when none is left.
bool lines_within(double coord0, double pitch, double mn, double mx, int32_t* lo, int32_t* hi)
{
    const double l = std::max(std::ceil((mn - coord0) / pitch), (double)*lo);
    const double h = std::min(std::floor((mx - coord0) / pitch), (double)*hi);
    if (!(l <= h))
        return false;
    *lo = (int32_t)l;
    *hi = (int32_t)h;
    return true;
}

void add_pairs(int32_t n, double* v, int64_t line, uint8_t shifts, std::vector<StlRange>* out)
{
    n = dexel_pair_values(n, v);
    if (n == 3) {
        out->push_back({line, v[0], v[2], shifts});
        return;
    }
    for (int32_t p = 0; p + 1 < n; p += 2)
        out->push_back({line, v[p], v[p + 1], shifts});
}

// ---- Prisms --------------------------------------------------------------------------------

// One face plane of a prism: the prism lies where m.x + c <= 0.
struct PrismPlane {
    double m[3];
    double c;
    double norm;    // |m|
};
struct Prism {
    PrismPlane planes[5];
};

// A cap: the facet's own plane, as the mesh's cast computes it (so that the cap and the mesh
// give a line the same depth), turned to face `outward`.
void cap_plane(const double tri[9], const double outward[3], PrismPlane* pl)
{
    double plane[4];
    geom_triangle_plane(tri, plane);
    const double s = vec_dot(plane, outward) > 0.0 ? 1.0 : -1.0;
    for (int i = 0; i < 3; i++)
        pl->m[i] = s * plane[i];
    pl->c = s * plane[3];
    pl->norm = 1.0;
}

bool lex_less(const double* p, const double* q)
{
    return std::lexicographical_compare(p, p + 3, q, q + 3);
}

// The prism the facet sweeps back along d; false unless the facet's normal by its vertex order
// points along d (one parallel to d sweeps no volume). In a mesh turned outwards these facets
// face the motion; in one turned inwards they face away from it, and their prisms run back
// from where the solid enters each line to where it entered before: with the two poses they
// make the same swept solid.
bool make_prism(const double cur[9], const double prev[9], const double d[3], Prism* pr)
{
    double e1[3], e2[3], n[3];
    vec_sub(cur + 3, cur, e1);
    vec_sub(cur + 6, cur, e2);
    vec_cross(e1, e2, n);
    if (!(vec_dot(n, d) > 1e-12 * vec_length(n) * vec_length(d)))
        return false;
    const double back[3] = {-n[0], -n[1], -n[2]};
    cap_plane(cur, n, &pr->planes[0]);
    cap_plane(prev, back, &pr->planes[1]);
    for (int e = 0; e < 3; e++) {
        // The side through edge e and d, turned away from the third vertex by the vertex
        // order. Two facets share the edge in opposite directions: the plane is computed from
        // the edge's lower end so that theirs are exact opposites.
        const double* vi = cur + 3 * e;
        const double* vj = cur + 3 * ((e + 1) % 3);
        double edge[3];
        vec_sub(vj, vi, edge);
        PrismPlane& pl = pr->planes[2 + e];
        vec_cross(edge, d, pl.m);
        const double* p = lex_less(vi, vj) ? vi : vj;
        pl.c = -(pl.m[0] * p[0] + pl.m[1] * p[1] + pl.m[2] * p[2]);
        pl.norm = vec_length(pl.m);
    }
    return true;
}

// The range of the line at (qa, qb) of family (k, a, b) inside the prism and the shifts that
// meet it; false when none.
bool clip_line(const Prism& pr, int32_t k, int32_t a, int32_t b, double qa, double qb,
               StlRange* out)
{
    double q[3];
    q[a] = qa;
    q[b] = qb;
    q[k] = 0.0;
    double lo = -INFINITY, hi = INFINITY;
    uint8_t shifts = STL_SHIFTS_ALL;
    for (const PrismPlane& pl : pr.planes) {
        const double value = pl.m[0] * q[0] + pl.m[1] * q[1] + pl.m[2] * q[2] + pl.c;
        if (pl.m[k] != 0.0) {
            const double t = -value / pl.m[k];
            if (pl.m[k] > 0.0)
                hi = std::min(hi, t);
            else
                lo = std::max(lo, t);
        } else if (std::fabs(value) <= DEXEL_TOUCH * pl.norm) {
            shifts &= dexel_inner_shifts(pl.m[a], pl.m[b]);
        } else if (!(value < 0.0)) {
            return false;
        }
    }
    if (shifts == 0 || !(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return false;
    out->lo = lo;
    out->hi = hi;
    out->shifts = shifts;
    return true;
}

// The span along a of the prism's footprint (the projection of its six corners' hull) on the
// rows within DEXEL_TOUCH of b = y: every edge of the hull is a facet edge at either pose or
// the path of a corner, and every such segment lies within the hull.
bool footprint_row(const double pa[6], const double pb[6], double y, double* amin, double* amax)
{
    static const int seg[9][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5},
                                  {5, 3}, {0, 3}, {1, 4}, {2, 5}};
    const double y0 = y - DEXEL_TOUCH, y1 = y + DEXEL_TOUCH;
    double lo = INFINITY, hi = -INFINITY;
    for (const auto& s : seg) {
        const double a0 = pa[s[0]], a1 = pa[s[1]], b0 = pb[s[0]], b1 = pb[s[1]];
        if (std::max(b0, b1) < y0 || std::min(b0, b1) > y1)
            continue;
        double u0 = 0.0, u1 = 1.0;
        if (b0 != b1) {
            u0 = (y0 - b0) / (b1 - b0);
            u1 = (y1 - b0) / (b1 - b0);
            if (u0 > u1)
                std::swap(u0, u1);
            u0 = std::max(u0, 0.0);
            u1 = std::min(u1, 1.0);
        }
        for (double u : {u0, u1}) {
            const double x = a0 + u * (a1 - a0);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    *amin = lo;
    *amax = hi;
    return lo <= hi;
}

// The ranges of one prism on the lines of one family's box that hold material and lie within
// DEXEL_TOUCH of its footprint.
void prism_ranges(const Prism& pr, const double cur[9], const double prev[9], StlFamily* fam)
{
    const DexelView* v = fam->view;
    const int32_t k = v->line_axis, a = v->axis_a, b = v->axis_b;
    double pa[6], pb[6];
    for (int c = 0; c < 3; c++) {
        pa[c] = cur[3 * c + a];
        pb[c] = cur[3 * c + b];
        pa[3 + c] = prev[3 * c + a];
        pb[3 + c] = prev[3 * c + b];
    }
    int32_t j_lo = fam->b_lo, j_hi = fam->b_hi;
    if (!lines_within(v->coord_b[0], v->pitch, *std::min_element(pb, pb + 6) - DEXEL_TOUCH,
                      *std::max_element(pb, pb + 6) + DEXEL_TOUCH, &j_lo, &j_hi))
        return;
    for (int32_t j = j_lo; j <= j_hi; j++) {
        double amin, amax;
        if (!footprint_row(pa, pb, v->coord_b[j], &amin, &amax))
            continue;
        int32_t i_lo = fam->a_lo, i_hi = fam->a_hi;
        if (!lines_within(v->coord_a[0], v->pitch, amin - DEXEL_TOUCH, amax + DEXEL_TOUCH, &i_lo,
                          &i_hi))
            continue;
        for (int32_t i = i_lo; i <= i_hi; i++) {
            const int64_t line = (int64_t)j * v->n_a + i;
            StlRange r{line, 0.0, 0.0, 0};
            if (v->counts[line] >= 2 && clip_line(pr, k, a, b, v->coord_a[i], v->coord_b[j], &r))
                fam->ranges->push_back(r);
        }
    }
}

// ---- Merging ------------------------------------------------------------------------------

// The union of the ranges (sorted by their lower ends) that meet one of `shifts`, as value
// pairs; ranges closer than DEXEL_TOUCH are joined.
void unite(const StlRange* r, size_t n, uint8_t shifts, std::vector<double>* out)
{
    out->clear();
    for (size_t i = 0; i < n; i++) {
        if (!(r[i].shifts & shifts))
            continue;
        if (!out->empty() && r[i].lo <= out->back() + DEXEL_TOUCH)
            out->back() = std::max(out->back(), r[i].hi);
        else
            out->insert(out->end(), {r[i].lo, r[i].hi});
    }
}

void intersect(const std::vector<double>& x, const std::vector<double>& y,
               std::vector<double>* out)
{
    out->clear();
    size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        const double lo = std::max(x[i], y[j]), hi = std::min(x[i + 1], y[j + 1]);
        if (lo < hi)
            out->insert(out->end(), {lo, hi});
        if (x[i + 1] < y[j + 1])
            i += 2;
        else
            j += 2;
    }
}

// The union of sorted disjoint range lists.
void unite_lists(const std::vector<double>& x, const std::vector<double>& y,
                 std::vector<double>* out)
{
    out->clear();
    size_t i = 0, j = 0;
    while (i < x.size() || j < y.size()) {
        const bool take_x = j >= y.size() || (i < x.size() && x[i] <= y[j]);
        const double lo = take_x ? x[i] : y[j], hi = take_x ? x[i + 1] : y[j + 1];
        (take_x ? i : j) += 2;
        if (!out->empty() && lo <= out->back() + DEXEL_TOUCH)
            out->back() = std::max(out->back(), hi);
        else
            out->insert(out->end(), {lo, hi});
    }
}

// What the two shifts along one axis give together: both must be inside where both moved
// lines stay on the grid, the one that stays decides on the grid's outermost line, and with
// no line on either side either will do.
void combine(const std::vector<double>& minus, const std::vector<double>& plus, bool has_minus,
             bool has_plus, std::vector<double>* out)
{
    if (has_minus && has_plus)
        intersect(minus, plus, out);
    else if (has_minus)
        *out = minus;
    else if (has_plus)
        *out = plus;
    else
        unite_lists(minus, plus, out);
}

// The ranges to cut from line (i, j) of the view: r[0..n) are its ranges, in any order.
void resolve(StlRange* r, size_t n, const DexelView* v, int32_t i, int32_t j,
             std::vector<double>* out)
{
    // A line has a few ranges: sorted in place by their lower ends.
    for (size_t x = 1; x < n; x++)
        for (size_t y = x; y > 0 && r[y].lo < r[y - 1].lo; y--)
            std::swap(r[y], r[y - 1]);
    if (std::all_of(r, r + n, [](const StlRange& x) { return x.shifts == STL_SHIFTS_ALL; })) {
        unite(r, n, STL_SHIFTS_ALL, out);
        return;
    }
    for (int32_t s = 0; s < 4; s++)
        unite(r, n, (uint8_t)(1u << s), &g_shift_ranges[s]);
    const bool below_b = j > 0, above_b = j < v->last_b;
    const int32_t minus_b_minus_a = dexel_shift_of(-1, -1), plus_b_minus_a = dexel_shift_of(-1, 1);
    const int32_t minus_b_plus_a = dexel_shift_of(1, -1), plus_b_plus_a = dexel_shift_of(1, 1);
    combine(g_shift_ranges[minus_b_minus_a], g_shift_ranges[plus_b_minus_a], below_b, above_b,
            &g_half[0]);
    combine(g_shift_ranges[minus_b_plus_a], g_shift_ranges[plus_b_plus_a], below_b, above_b,
            &g_half[1]);
    combine(g_half[0], g_half[1], i > 0, i < v->last_a, out);
}

// Orders the family's ranges by line, keeping the order of each line's ranges. The pairing
// alone gives them in order; a sweep's second pose and prisms add runs of their own, sorted
// here by counting over the family's box, which holds every line of a range.
void order_by_line(StlFamily* fam)
{
    std::vector<StlRange>& r = *fam->ranges;
    if (std::is_sorted(r.begin(), r.end(),
                       [](const StlRange& x, const StlRange& y) { return x.line < y.line; }))
        return;
    const int64_t n_a = fam->view->n_a, a_lo = fam->a_lo, b_lo = fam->b_lo;
    const int64_t width = fam->a_hi - a_lo + 1;
    auto cell = [&](int64_t line) { return (line / n_a - b_lo) * width + line % n_a - a_lo; };
    g_starts.assign((size_t)(width * (fam->b_hi - b_lo + 1)) + 1, 0);
    for (const StlRange& x : r)
        g_starts[(size_t)cell(x.line) + 1]++;
    for (size_t c = 1; c < g_starts.size(); c++)
        g_starts[c] += g_starts[c - 1];
    g_ordered.resize(r.size());
    for (const StlRange& x : r)
        g_ordered[(size_t)g_starts[(size_t)cell(x.line)]++] = x;
    r.swap(g_ordered);
}

} // namespace

void dexel_stl_families(const double* sweep, StlFamily fams[3])
{
    const DexelLineSet& set = g_dexel_scratch;
    int32_t* counts[3] = {set.x_counts, set.y_counts, set.z_counts};
    double* depths[3] = {set.x_depths, set.y_depths, set.z_depths};
    for (int f = 0; f < 3; f++) {
        DexelView* v = &g_dexel_views[f];
        StlFamily& fam = fams[f];
        fam.view = v;
        fam.a_lo = v->box_a_lo;
        fam.a_hi = v->box_a_hi;
        fam.b_lo = v->box_b_lo;
        fam.b_hi = v->box_b_hi;
        fam.scratch_counts = counts[f];
        fam.scratch_depths = depths[f];
        fam.filled_first = INT64_MAX;
        fam.filled_last = -1;
        fam.ties = &g_ties[f];
        fam.ranges = &g_ranges[f];
        g_ties[f].clear();
        g_ranges[f].clear();
        if (sweep && fam.a_lo <= fam.a_hi && fam.b_lo <= fam.b_hi) {
            widen(&fam.a_lo, &fam.a_hi, -sweep[v->axis_a] / v->pitch, v->n_a);
            widen(&fam.b_lo, &fam.b_hi, -sweep[v->axis_b] / v->pitch, v->n_b);
        }
    }
}

void dexel_stl_pair_lines(StlFamily* fam)
{
    std::vector<StlTie>& ties = *fam->ties;
    std::sort(ties.begin(), ties.end(),
              [](const StlTie& x, const StlTie& y) { return x.line < y.line; });
    const DexelView* v = fam->view;
    size_t t = 0;
    for (int32_t j = fam->b_lo; j <= fam->b_hi; j++) {
        for (int32_t i = fam->a_lo; i <= fam->a_hi; i++) {
            const int64_t k = (int64_t)j * v->n_a + i;
            while (t < ties.size() && ties[t].line < k)
                t++;
            size_t end = t;
            while (end < ties.size() && ties[end].line == k)
                end++;
            const int32_t n = fam->scratch_counts[k];
            if (v->counts[k] < 1 || n + (int64_t)(end - t) < 2) {
                t = end;
                continue;
            }
            const double* crossings =
                dexel_line_set_values(v->stride, n, fam->scratch_depths + k * v->stride);
            g_values.resize((size_t)n + (end - t));
            if (t == end) {
                std::copy(crossings, crossings + n, g_values.begin());
                add_pairs(n, g_values.data(), k, STL_SHIFTS_ALL, fam->ranges);
            } else {
                for (int32_t s = 0; s < 4; s++) {
                    std::copy(crossings, crossings + n, g_values.begin());
                    int32_t m = n;
                    for (size_t x = t; x < end; x++)
                        if (ties[x].shifts & (1u << s))
                            g_values[m++] = ties[x].depth;
                    add_pairs(m, g_values.data(), k, (uint8_t)(1u << s), fam->ranges);
                }
            }
            t = end;
        }
    }
}

void dexel_stl_add_prisms(const std::vector<double>& placed, const double d[3], StlFamily fams[3])
{
    for (size_t f = 0; f < placed.size(); f += 9) {
        const double* cur = &placed[f];
        double prev[9];
        for (int c = 0; c < 9; c++)
            prev[c] = cur[c] + -d[c % 3];
        Prism pr;
        if (!make_prism(cur, prev, d, &pr))
            continue;
        for (int v = 0; v < 3; v++)
            prism_ranges(pr, cur, prev, &fams[v]);
    }
}

bool dexel_stl_cut_ranges(StlFamily* fam, const DeepTool* deep)
{
    order_by_line(fam);
    std::vector<StlRange>& r = *fam->ranges;
    DexelView* v = fam->view;
    CutSums sums{&v->removed_volume, nullptr, 0, 0, 0, work_touch_sink(), deep};
    CutRowState row{-1, -1, -1, 0, 0.0, 0.0};
    for (size_t g = 0; g < r.size();) {
        size_t end = g + 1;
        while (end < r.size() && r[end].line == r[g].line)
            end++;
        const int64_t k = r[g].line;
        if (v->counts[k] >= 1) {
            const int32_t i = (int32_t)(k % v->n_a), j = (int32_t)(k / v->n_a);
            resolve(&r[g], end - g, v, i, j, &g_kept);
            CutLine line{v, i, j, k, v->coord_a[i], v->coord_b[j],
                         dexel_view_line_weight(v, i, j), 0.0, &row, &sums, nullptr};
            for (size_t p = 0; p + 1 < g_kept.size() && v->counts[k] > 0; p += 2) {
                const double* removed;
                dexel_cut_line_interval(&line, g_kept[p], g_kept[p + 1], g_cut_end_colours,
                                        &removed);
            }
        }
        g = end;
    }
    v->removed_ends += (int32_t)sums.ends;
    r.clear();
    return sums.deep;
}
