// The tool ranges of an STL tool step, line by line: the mesh's crossings paired, merged and
// subtracted (work/cut_stl.h).
#include "work/cut_stl.h"

#include "defs/tool_select.h"
#include "work/dexel.h"
#include "work/dexel_cut.h"
#include "work/line_set.h"

#include <algorithm>

namespace {

// Kept between steps: once the first steps have run a step allocates nothing.
std::vector<StlTie> g_ties[3];
std::vector<StlRange> g_ranges[3];
std::vector<double> g_values;           // one line's crossings
std::vector<double> g_shift_ranges[4];  // one line's merged ranges per shift
std::vector<double> g_half[2];          // ... per shift along a
std::vector<double> g_kept;             // ... kept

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
    std::sort(r, r + n, [](const StlRange& x, const StlRange& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : x.shifts < y.shifts;
    });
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

} // namespace

void dexel_stl_families(StlFamily fams[3])
{
    const DexelLineSet& set = g_dexel_scratch;
    int32_t* counts[3] = {set.x_counts, set.y_counts, set.z_counts};
    double* depths[3] = {set.x_depths, set.y_depths, set.z_depths};
    for (int f = 0; f < 3; f++) {
        DexelView* v = &g_dexel_views[f];
        StlFamily& fam = fams[f];
        fam = {v, v->box_a_lo, v->box_a_hi, v->box_b_lo, v->box_b_hi, counts[f], depths[f],
               &g_ties[f], &g_ranges[f]};
        g_ties[f].clear();
        g_ranges[f].clear();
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

void dexel_stl_cut_ranges(StlFamily* fam)
{
    std::vector<StlRange>& r = *fam->ranges;
    DexelView* v = fam->view;
    CutSums sums{&v->removed_volume, nullptr, 0, 0, 0};
    CutRowState row{-1, -1, -1};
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
}
