#include "work/cut_reach.h"

#include "work/dexel.h"
#include "work/dexel_view.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether any line of the view holds material inside the box [lo, hi] (work frame).
bool view_holds(const DexelView& v, const double lo[3], const double hi[3])
{
    const WorkModel* w = v.work;
    auto lines = [&](int32_t axis, int32_t n, int32_t* first, int32_t* last) {
        const double a = std::ceil((lo[axis] - w->grid_min[axis]) / w->pitch);
        const double b = std::floor((hi[axis] - w->grid_min[axis]) / w->pitch);
        if (!(a <= b) || b < 0.0 || a > n - 1)
            return false;
        *first = (int32_t)std::max(a, 0.0);
        *last = (int32_t)std::min(b, (double)(n - 1));
        return true;
    };
    int32_t a0, a1, b0, b1;
    if (!lines(v.axis_a, v.n_a, &a0, &a1) || !lines(v.axis_b, v.n_b, &b0, &b1))
        return false;
    const double l = lo[v.line_axis], h = hi[v.line_axis];
    for (int32_t j = b0; j <= b1; j++)
        for (int32_t i = a0; i <= a1; i++) {
            const int32_t k = j * v.n_a + i;
            const int32_t c = v.counts[k];
            if (c == 0)
                continue;
            const double* d = dexel_line_depths(k, v.stride, v.counts, v.depths);
            for (int32_t m = 0; m + 1 < c && d[m] <= h; m += 2)
                if (d[m + 1] >= l)
                    return true;
        }
    return false;
}

// The farthest any point of the work's grid lies from the point p.
double farthest_in_grid(const WorkModel* w, const double p[3])
{
    const int32_t n[3] = {w->nx, w->ny, w->nz};
    double sq = 0.0;
    for (int k = 0; k < 3; k++) {
        const double lo = w->grid_min[k], hi = lo + (n[k] - 1) * w->pitch;
        const double d = std::max(std::fabs(p[k] - lo), std::fabs(p[k] - hi));
        sq += d * d;
    }
    return std::sqrt(sq);
}

// The largest radius of the tool between heights ha and hb up its axis.
double radius_over(const TurnProfile& tool, double ha, double hb)
{
    double r = 0.0, below = 0.0, most = 0.0;
    for (int32_t i = 0; i < tool.count; i++) {
        most = std::max(most, tool.radius[i]);
        if (hb >= below && ha <= tool.height[i])
            r = std::max(r, tool.radius[i]);
        below = tool.height[i];
    }
    return hb > below ? most : r;
}

} // namespace

double work_turn_material_reach(const WorkModel* work, const double t0[3], const double u0[3],
                                const double t1[3], const double u1[3], const TurnProfile& tool,
                                double stray)
{
    const double widest = radius_over(tool, 0.0, HUGE_VAL);
    // Beyond this height from the tip no point of the tool is in the grid at any pose between:
    // the tips between lie on the segment that joins them.
    const double whole = std::max(farthest_in_grid(work, t0), farthest_in_grid(work, t1)) + widest;
    const double chord = std::hypot(u1[0] - u0[0], u1[1] - u0[1], u1[2] - u0[2]);
    // The axis between the poses runs along the normalised blend of the two: a point at height h
    // lies within the box of its two end places grown by h (1 / cos(half turn) - 1).
    const double half_cos = std::sqrt(std::max(0.0, 1.0 - 0.25 * chord * chord));
    if (!(half_cos >= 0.5) || !std::isfinite(whole) || !std::isfinite(stray))
        return std::isfinite(whole) ? whole : HUGE_VAL;
    const double sag = 1.0 / half_cos - 1.0;
    // Whether what the tool's stretch from height ha to hb sweeps comes near material.
    auto holds = [&](double ha, double hb) {
        const double r = radius_over(tool, ha, hb);
        const double pad = r + hb * sag + stray * (hb + r) + work->pitch * 1e-6;
        double lo[3], hi[3];
        for (int k = 0; k < 3; k++) {
            const double c[4] = {t0[k] + ha * u0[k], t0[k] + hb * u0[k], t1[k] + ha * u1[k],
                                 t1[k] + hb * u1[k]};
            lo[k] = *std::min_element(c, c + 4) - pad;
            hi[k] = *std::max_element(c, c + 4) + pad;
        }
        for (const DexelView& v : g_dexel_views)
            if (view_holds(v, lo, hi))
                return true;
        return false;
    };
    // Stretches of the axis: short ones keep each box close to the tool; a limited number keeps
    // a long reach through a fine grid quick.
    constexpr int32_t STRETCHES_MOST = 4096;
    double len = std::max({2.0 * widest, 8.0 * work->pitch, 2.0});
    int32_t count = (int32_t)std::ceil(whole / len);
    if (count > STRETCHES_MOST) {
        count = STRETCHES_MOST;
        len = whole / count;
    }
    // From the top down: the stretches above the work's material are quickly left, and the
    // first that meets it holds the reach, which halving it then finds closely.
    constexpr double FINE = 0.05;
    for (int32_t s = count - 1; s >= 0; s--) {
        double ha = s * len, hb = std::min((s + 1) * len, whole);
        if (!holds(ha, hb))
            continue;
        while (hb - ha > FINE) {
            const double mid = 0.5 * (ha + hb);
            if (holds(mid, hb))
                ha = mid;
            else
                hb = mid;
        }
        return hb;
    }
    return -1.0;
}
