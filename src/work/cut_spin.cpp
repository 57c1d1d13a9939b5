#include "work/cut_spin.h"

#include "work/cut_check.h"
#include "work/cut_deep.h"
#include "work/cut_state.h"
#include "work/dexel.h"
#include "work/dexel_cut.h"
#include "work/dexel_view.h"

#include <algorithm>
#include <cmath>

namespace {

// How far the open shank's section runs up its axis, as the cut's boxes take it (mm).
constexpr double SHANK_TOP = 10000.0;

// A part's own section: a convex polygon of up to four corners (a, h), widened by rad.
struct Section {
    int32_t n;
    double a[4], h[4];
    double rad;
};

// Widths linear in height from w0 at y0 to w1 at y1, taken from height `from` up and where they
// are not below zero.
bool trapezoid(double w0, double w1, double y0, double y1, double from, Section* s)
{
    if (!(y1 > y0))
        return false;
    auto width = [&](double y) { return w0 + (w1 - w0) * (y - y0) / (y1 - y0); };
    if (from > y0) {
        w0 = width(from);
        y0 = from;
    }
    if (!(y1 > y0) || (w0 < 0.0 && w1 < 0.0))
        return false;
    if (w0 < 0.0) {
        y0 += (y1 - y0) * -w0 / (w1 - w0);
        w0 = 0.0;
    } else if (w1 < 0.0) {
        y1 = y0 + (y1 - y0) * w0 / (w0 - w1);
        w1 = 0.0;
    }
    *s = Section{4, {-w0, w0, w1, -w1}, {y0, y0, y1, y1}, 0.0};
    return y1 > y0;
}

// The section of part p less `shrink` square to its side, a flat base raised by `lift`: 1, 0
// when nothing is left, -1 for a part with no straight section.
int32_t section(const SweepProfilePart& p, double shrink, double lift, Section* s)
{
    switch (p.kind) {
    case SWEEP_CYLINDER:
        return trapezoid(p.r - shrink, p.r - shrink, p.h0, p.h0 + p.len, p.h0 + lift, s);
    case SWEEP_SHANK:
        return trapezoid(p.r - shrink, p.r - shrink, p.h0, p.h0 + SHANK_TOP, p.h0 + lift, s);
    case SWEEP_CONE:
    case SWEEP_CONE_NARROW: {
        const double side = shrink * std::sqrt(1.0 + p.k * p.k);
        return trapezoid(p.r - side, p.r + p.k * p.len - side, p.h0, p.h0 + p.len, p.h0 + lift,
                         s);
    }
    case SWEEP_SPHERE: {
        // About its centre at h0; q holds the squared radius.
        const double r = std::sqrt(p.q) - shrink;
        *s = Section{1, {0.0}, {p.h0}, r};
        return r > 0.0;
    }
    case SWEEP_TORUS: {
        // The tube about its centre circle and the core within it, as the recipe's hull takes
        // the lower body.
        const double r = p.k - shrink;
        *s = Section{2, {-p.r, p.r}, {p.h0 + p.k, p.h0 + p.k}, r};
        return r > 0.0;
    }
    default:
        return -1;
    }
}

// The section swept from (a0, h0) to (a1, h1): its corners at both ends, its edges at both ends
// and the paths of its corners between them.
void sweep_section(const Section& s, double a0, double h0, double a1, double h1, SpinShape* out)
{
    out->segs = out->pts = 0;
    out->rad = s.rad;
    const double da = a1 - a0, dh = h1 - h0;
    const bool moves = da != 0.0 || dh != 0.0;
    auto seg = [&](double xa, double ya, double xb, double yb) {
        double* g = out->seg[out->segs++];
        g[0] = xa;
        g[1] = ya;
        g[2] = xb;
        g[3] = yb;
    };
    const int32_t edges = s.n == 4 ? 4 : s.n == 2 ? 1 : 0;
    for (int32_t i = 0; i < edges; i++) {
        const int32_t j = (i + 1) % s.n;
        seg(s.a[i] + a0, s.h[i] + h0, s.a[j] + a0, s.h[j] + h0);
        if (moves)
            seg(s.a[i] + a1, s.h[i] + h1, s.a[j] + a1, s.h[j] + h1);
    }
    for (int32_t i = 0; i < s.n; i++) {
        if (moves)
            seg(s.a[i] + a0, s.h[i] + h0, s.a[i] + a1, s.h[i] + h1);
        if (s.rad > 0.0) {
            out->pt[out->pts][0] = s.a[i] + a0;
            out->pt[out->pts++][1] = s.h[i] + h0;
            if (moves) {
                out->pt[out->pts][0] = s.a[i] + a1;
                out->pt[out->pts++][1] = s.h[i] + h1;
            }
        }
    }
    out->a_lo = std::min(a0, a1) + *std::min_element(s.a, s.a + s.n) - s.rad;
    out->a_hi = std::max(a0, a1) + *std::max_element(s.a, s.a + s.n) + s.rad;
}

// Where the line on which coordinate `fixed` (0: a, 1: h) equals c meets the shape: the range
// of the other coordinate, the hull of the pieces that bound it.
bool slice(const SpinShape& s, int32_t fixed, double c, double* lo, double* hi)
{
    const int32_t u = fixed, v = 1 - fixed;
    double l = INFINITY, h = -INFINITY;
    auto add = [&](double x) {
        l = std::min(l, x);
        h = std::max(h, x);
    };
    auto cross = [&](const double p[2], const double q[2]) {
        const double pu = p[u] - c, qu = q[u] - c;
        if (pu * qu > 0.0)
            return;
        if (pu == qu) {
            add(p[v]);
            add(q[v]);
            return;
        }
        add(p[v] + (q[v] - p[v]) * (pu / (pu - qu)));
    };
    const double r = s.rad;
    for (int32_t i = 0; i < s.segs; i++) {
        const double* g = s.seg[i];
        if (r == 0.0) {
            cross(g, g + 2);
            continue;
        }
        // The segment moved by the radius to both of its sides; its ends are among the points.
        double nx = g[1] - g[3], ny = g[2] - g[0];
        const double len = std::hypot(nx, ny);
        if (!(len > 0.0))
            continue;
        nx *= r / len;
        ny *= r / len;
        const double p1[2] = {g[0] + nx, g[1] + ny}, q1[2] = {g[2] + nx, g[3] + ny};
        const double p2[2] = {g[0] - nx, g[1] - ny}, q2[2] = {g[2] - nx, g[3] - ny};
        cross(p1, q1);
        cross(p2, q2);
    }
    for (int32_t i = 0; i < s.pts && r > 0.0; i++) {
        const double d = c - s.pt[i][u];
        if (d * d <= r * r) {
            const double w = std::sqrt(r * r - d * d);
            add(s.pt[i][v] - w);
            add(s.pt[i][v] + w);
        }
    }
    *lo = l;
    *hi = h;
    return l <= h;
}

// Sorts the pairs of a list by their starts and joins those that overlap; returns the count.
int32_t merge(double* v, int32_t n)
{
    for (int32_t i = 2; i < n; i += 2)
        for (int32_t j = i; j >= 2 && v[j] < v[j - 2]; j -= 2) {
            std::swap(v[j], v[j - 2]);
            std::swap(v[j + 1], v[j - 1]);
        }
    int32_t m = 0;
    for (int32_t i = 0; i < n; i += 2) {
        if (m > 0 && v[i] <= v[m - 1]) {
            v[m - 1] = std::max(v[m - 1], v[i + 1]);
            continue;
        }
        v[m++] = v[i];
        v[m++] = v[i + 1];
    }
    return m;
}

} // namespace

bool work_spin_plan(const ToolOutline& o, double a0, double h0, double a1, double h1,
                    SpinPlan* out)
{
    out->n = 0;
    out->reach = 0.0;
    out->h_lo = INFINITY;
    out->h_hi = -INFINITY;
    // The smaller tools raise the tool's end face: the flat bases lowest of all.
    double lowest = INFINITY;
    for (int32_t i = 0; i < o.n; i++) {
        const SweepProfilePart& p = o.parts[i];
        const double r = p.kind == SWEEP_SPHERE ? std::sqrt(p.q) : 0.0;
        lowest = std::min(lowest, p.h0 - r);
    }
    for (int32_t i = 0; i < o.n; i++) {
        const SweepProfilePart& p = o.parts[i];
        const bool base = p.kind != SWEEP_SPHERE && p.kind != SWEEP_TORUS && p.h0 <= lowest;
        Section whole, inner, deep;
        const int32_t w = section(p, 0.0, 0.0, &whole);
        if (w < 0)
            return false;
        if (w == 0)
            continue;
        const int32_t n = out->n;
        sweep_section(whole, a0, h0, a1, h1, &out->whole[n]);
        // A part that nothing of is left of inside DEXEL_TOUCH only touches: it meets no line.
        if (section(p, DEXEL_TOUCH, base ? DEXEL_TOUCH : 0.0, &inner) != 1)
            continue;
        sweep_section(inner, a0, h0, a1, h1, &out->inner[n]);
        const bool has_deep =
            section(p, WORK_CRASH_DEPTH, base ? WORK_CRASH_DEPTH : 0.0, &deep) == 1;
        if (has_deep) {
            sweep_section(deep, a0, h0, a1, h1, &out->deep[n]);
        } else {
            out->deep[n] = SpinShape{};
            out->deep[n].a_lo = INFINITY;
            out->deep[n].a_hi = -INFINITY;
        }
        const SpinShape& s = out->whole[n];
        out->reach = std::max({out->reach, -s.a_lo, s.a_hi});
        for (int32_t k = 0; k < whole.n; k++) {
            out->h_lo = std::min(out->h_lo, std::min(h0, h1) + whole.h[k] - whole.rad);
            out->h_hi = std::max(out->h_hi, std::max(h0, h1) + whole.h[k] + whole.rad);
        }
        out->n++;
    }
    return true;
}

int32_t work_spin_along(const SpinPlan& p, const SpinShape* shapes, const SpinShape* test,
                        double rho, double out[24])
{
    int32_t n = 0;
    for (int32_t i = 0; i < p.n; i++)
        for (int32_t side = 0; side < (rho == 0.0 ? 1 : 2); side++) {
            const double a = side == 0 ? rho : -rho;
            double lo, hi;
            if (a < test[i].a_lo || a > test[i].a_hi || !slice(test[i], 0, a, &lo, &hi) ||
                !slice(shapes[i], 0, a, &out[n], &out[n + 1]))
                continue;
            n += 2;
        }
    return merge(out, n);
}

int32_t work_spin_rings(const SpinPlan& p, const SpinShape* shapes, const SpinShape* test,
                        double h, SpinRing rings[6])
{
    // The distances from the axis of a signed range across it.
    auto distances = [](double lo, double hi, double* in, double* out) {
        *out = std::max(std::fabs(lo), std::fabs(hi));
        *in = lo <= 0.0 && hi >= 0.0 ? 0.0 : std::min(std::fabs(lo), std::fabs(hi));
    };
    int32_t n = 0;
    for (int32_t i = 0; i < p.n; i++) {
        double tl, th, lo, hi, unused;
        if (!slice(test[i], 1, h, &tl, &th) || !slice(shapes[i], 1, h, &lo, &hi))
            continue;
        SpinRing& r = rings[n++];
        distances(lo, hi, &r.in, &r.out);
        distances(tl, th, &unused, &r.test_out);
    }
    return n;
}

int32_t work_spin_ring_line(const SpinRing* rings, int32_t n, double c, double out[24])
{
    const double cc = c * c;
    int32_t m = 0;
    for (int32_t i = 0; i < n; i++) {
        const SpinRing& r = rings[i];
        if (!(std::fabs(c) < r.test_out))
            continue;
        const double e_out = std::sqrt(std::max(0.0, r.out * r.out - cc));
        if (r.in > std::fabs(c)) {
            const double e_in = std::sqrt(r.in * r.in - cc);
            out[m++] = -e_out;
            out[m++] = -e_in;
            out[m++] = e_in;
            out[m++] = e_out;
        } else {
            out[m++] = -e_out;
            out[m++] = e_out;
        }
    }
    return merge(out, m);
}

namespace {

// The grid lines of a view along one of its in-plane axes whose coordinates lie in [lo, hi].
bool line_range(const double* coord, int32_t last, double pitch, double lo, double hi,
                int32_t* i0, int32_t* i1)
{
    const double a = std::ceil((lo - coord[0]) / pitch), b = std::floor((hi - coord[0]) / pitch);
    if (!(a <= b) || b < 0.0 || a > (double)last)
        return false;
    *i0 = (int32_t)std::max(a, 0.0);
    *i1 = (int32_t)std::min(b, (double)last);
    return true;
}

// Whether the pieces a line lost meet the values of a list (ascending pairs).
bool meets(const double* removed, int32_t n, const double* list, int32_t m)
{
    for (int32_t r = 0; r + 1 < n; r += 2)
        for (int32_t k = 0; k + 1 < m; k += 2)
            if (std::fmax(removed[r], list[k]) < std::fmin(removed[r + 1], list[k + 1]))
                return true;
    return false;
}

} // namespace

bool work_spin_cut(const SpinPlan& p, int32_t k, double sign, const double centre[3], bool deep)
{
    bool deep_found = false;
    for (int32_t v = 0; v < 3; v++) {
        DexelView& view = g_dexel_views[v];
        view.removed_volume = 0.0;
        view.removed_ends = 0;
        view.sweep = SWEEP_NONE;
        const int32_t axes[3] = {view.axis_a, view.axis_b, view.line_axis};
        double lo[3], hi[3];
        for (int c = 0; c < 3; c++) {
            if (axes[c] == k) {
                const double e0 = centre[k] + sign * p.h_lo, e1 = centre[k] + sign * p.h_hi;
                lo[c] = std::min(e0, e1);
                hi[c] = std::max(e0, e1);
            } else {
                lo[c] = centre[axes[c]] - p.reach;
                hi[c] = centre[axes[c]] + p.reach;
            }
        }
        int32_t a0, a1, b0, b1;
        if (!line_range(view.coord_a, view.last_a, view.pitch, lo[0], hi[0], &a0, &a1) ||
            !line_range(view.coord_b, view.last_b, view.pitch, lo[1], hi[1], &b0, &b1))
            continue;
        const bool along = view.line_axis == k;
        const double oa = centre[view.axis_a], ob = centre[view.axis_b];
        const double ol = centre[view.line_axis];
        CutSums sums{&view.removed_volume, nullptr, 0, 0, 0};
        CutRowState row{-1, -1, -1, 0, 0.0, 0.0};
        SpinRing rings[6];
        int32_t ring_n = 0;
        for (int32_t j = b0; j <= b1; j++) {
            const double y = view.coord_b[j];
            if (!along && view.axis_b == k)
                ring_n = work_spin_rings(p, p.whole, p.inner, sign * (y - centre[k]), rings);
            for (int32_t i = a0; i <= a1; i++) {
                const int64_t line_k = (int64_t)j * view.n_a + i;
                if (view.counts[line_k] == 0)
                    continue;
                const double x = view.coord_a[i];
                // The solid on the line, as depths along it; and the smaller tool's, asked for
                // only once the line lost something.
                auto solid = [&](const SpinShape* shapes, const SpinShape* test, double* out) {
                    if (along) {
                        const int32_t m =
                            work_spin_along(p, shapes, test, std::hypot(x - oa, y - ob), out);
                        for (int32_t r = 0; r < m; r++)
                            out[r] = centre[k] + sign * out[r];
                        if (sign < 0.0)
                            std::reverse(out, out + m);
                        return m;
                    }
                    SpinRing own[6];
                    const SpinRing* rs = rings;
                    int32_t rn = ring_n;
                    double c = x - oa;
                    if (view.axis_a == k) {
                        rn = work_spin_rings(p, shapes, test, sign * (x - centre[k]), own);
                        rs = own;
                        c = y - ob;
                    } else if (shapes != p.whole) {
                        rn = work_spin_rings(p, shapes, test, sign * (y - centre[k]), own);
                        rs = own;
                    }
                    const int32_t m = work_spin_ring_line(rs, rn, c, out);
                    for (int32_t r = 0; r < m; r++)
                        out[r] += ol;
                    return m;
                };
                double list[24];
                const int32_t n = solid(p.whole, p.inner, list);
                if (n == 0)
                    continue;
                CutLine line;
                line.view = &view;
                line.i = i;
                line.j = j;
                line.k = line_k;
                line.x = x;
                line.y = y;
                line.weight = dexel_view_line_weight(&view, i, j);
                line.d2_p1 = 0.0;
                line.row = &row;
                line.sums = &sums;
                line.end_ids = nullptr;
                g_cut_line_value = g_cut_plane[view.axis_a] * x + g_cut_plane[view.axis_b] * y +
                                   g_cut_plane[3];
                const int64_t ends = sums.ends;
                for (int32_t r = 0; r + 1 < n; r += 2) {
                    const CutRanges range{2, {list[r], list[r + 1]}};
                    const double* removed;
                    int32_t removed_n;
                    dexel_cut_line_ranges(&line, range, 0, &removed, &removed_n);
                    if (deep && !deep_found && removed_n > 0) {
                        double inside[24];
                        const int32_t m = solid(p.deep, p.deep, inside);
                        deep_found = meets(removed, removed_n, inside, m);
                    }
                    if (view.counts[line_k] == 0)
                        break;
                }
                sums.tested++;
                sums.changed += sums.ends != ends;
            }
        }
        view.removed_ends = (int32_t)sums.ends;
        work_check_take(sums.check);
        g_cut_lines_tested += sums.tested;
        g_cut_lines_changed += sums.changed;
    }
    return deep_found;
}
