/*
 * Turns raw ray crossings into lines of paired ends and settles doubtful lines by looking at them
 * from the two other axes. Normalising copies each non-empty line, sorts it, merges equal values,
 * optionally clips it and stores it back. The cross check splits a line of more than two values
 * into segments, asks crossing lines whether each segment is material or gap, and rebuilds the
 * line from the answers. Families are corrected in place one after another, so later ones are
 * judged against lines already corrected.
 */
#include "work/families_rays.h"

#include "work/dexel.h"
#include "work/loop_hooks.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <vector>

int32_t* g_cast_counts_x = nullptr;
int32_t* g_cast_counts_y = nullptr;
int32_t* g_cast_counts_z = nullptr;
int32_t g_cross_redo_x = 0;
int32_t g_cross_redo_y = 0;
int32_t g_cross_redo_z = 0;

namespace {

enum { AXIS_X = 0, AXIS_Y = 1, AXIS_Z = 2 };

struct Family {
    int32_t stride;
    int32_t lines;
    int32_t* counts;
    double* depths;
    uint8_t* colours;
    int32_t* ids;
    const int32_t* cast_counts;
};

Family family(WorkModel* w, int32_t axis)
{
    switch (axis) {
    case AXIS_X:
        return {w->stride_x, w->x_line_count, w->x_counts, w->x_depths, w->x_colours, w->x_ids,
                g_cast_counts_x};
    case AXIS_Y:
        return {w->stride_y, w->y_line_count, w->y_counts, w->y_depths, w->y_colours, w->y_ids,
                g_cast_counts_y};
    default:
        return {w->stride_z, w->z_line_count, w->z_counts, w->z_depths, w->z_colours, w->z_ids,
                g_cast_counts_z};
    }
}

const double* coords_of(const WorkModel* w, int32_t axis)
{
    return axis == AXIS_X ? w->coord_x : axis == AXIS_Y ? w->coord_y : w->coord_z;
}

int32_t grid_size(const WorkModel* w, int32_t axis)
{
    return axis == AXIS_X ? w->nx : axis == AXIS_Y ? w->ny : w->nz;
}

struct LineBuf {
    std::vector<double> d;
    std::vector<uint8_t> c;
    std::vector<int32_t> id;
    int32_t n = 0;

    void read(const Family& f, int32_t k)
    {
        // Two spare entries: dexel_sort_ends writes position 1 even when the line has a single
        // value.
        const size_t room = (size_t)std::max(f.counts[k], 0) + 2;
        if (d.size() < room) {
            d.resize(room);
            c.resize(room);
            id.resize(room);
        }
        dexel_get_ray(k, f.stride, f.counts, f.depths, f.colours, f.ids, d.data(), c.data(),
                      id.data(), &n);
    }
};

bool normalise(WorkModel* w, bool clip)
{
    bool ok = true;
    LineBuf line;
    for (int32_t axis : {AXIS_Z, AXIS_X, AXIS_Y}) {
        const Family f = family(w, axis);
        const double* coords = coords_of(w, axis);
        const double lo = coords[0], hi = coords[grid_size(w, axis) - 1];
        for (int32_t k = 0; k < f.lines; k++) {
            if (f.counts[k] == 0)
                continue;
            line.read(f, k);
            double* d = line.d.data();
            uint8_t* c = line.c.data();
            int32_t* id = line.id.data();
            int32_t n = line.n;
            // Sorting leaves the ids where they are, which works because raw ids are all 0.
            dexel_sort_ends(n, d, c);
            // Merges runs of equal values in place, joining their colour flags and counting the
            // extra copies in the id. Sorted 1 1 4 7 becomes 1 4 7 with ids 1 0 0. Two-value lines
            // are left alone.
            if (n > 2) {
                id[0] = 0;
                int32_t m = 1;
                for (int32_t j = 1; j < n; j++) {
                    if (d[j] == d[m - 1]) {
                        c[m - 1] |= c[j];
                        id[m - 1] += 1;
                    } else {
                        d[m] = d[j];
                        c[m] = c[j];
                        m++;
                    }
                }
                n = m;
            }
            // One or three values cannot be paired, so the first and last are kept as one
            // interval: 1 4 7 becomes 1 7, and a lone 5 becomes 5 5. Longer odd lines stay odd
            // here.
            if (n == 1 || n == 3) {
                d[1] = d[n - 1];
                c[1] = c[n - 1];
                id[1] = id[n - 1];
                n = 2;
            }
            if (clip)
                dexel_clip_ends(&n, d, c, id, lo, hi);
            // The store stands before the && so that one failed line does not keep later ones from
            // being stored.
            ok = dexel_put_ray(k, f.stride, f.counts, f.depths, f.colours, f.ids, d, c, id, n) && ok;
        }
        work_loop_pump();
    }
    return ok;
}

enum Verdict : uint8_t { UNRESOLVED, MATERIAL, GAP };

// A crossing family seen from one line: the crossing line at grid index g along the line's
// axis has index base + g*step, and it is tested at `tested` on its own axis.
struct Crossing {
    Family fam;
    int64_t base, step;
    double tested;
};

struct Choice {
    int32_t line = -1;
    int32_t count = INT_MAX;
    int32_t cast = 0;
};

Choice choose(const Crossing& x, int32_t lo, int32_t hi, int32_t mid)
{
    Choice ch;
    for (int32_t g = lo; g <= hi; g++) {
        const int32_t k = (int32_t)(x.base + g * x.step);
        const int32_t c = x.fam.counts[k];
        if (c % 2 != 0)
            continue;
        if (ch.line < 0 || c < ch.count || (c == ch.count && g < mid)) {
            ch.line = k;
            ch.count = c;
            ch.cast = x.fam.cast_counts ? x.fam.cast_counts[k] : 0;
            if (c == 2 && g > lo)
                break;
        }
    }
    return ch;
}

Verdict decide(const Crossing& x, const Choice& ch)
{
    if (ch.count == 0)
        return GAP;
    const double* d = dexel_line_depths(ch.line, x.fam.stride, x.fam.counts, x.fam.depths);
    for (int32_t v = 0; v + 1 < ch.count; v += 2)
        if (d[v] <= x.tested && x.tested <= d[v + 1])
            return MATERIAL;
    return GAP;
}

// Judges the span between neighbouring values a and b by the grid lines strictly inside it. A
// crossing line with no or one interval decides at once, the first family before the second;
// otherwise fewer values win, then the smaller cast count, then the first family.
Verdict segment_verdict(double a, double b, double g0, double p, int32_t last,
                        const Crossing& first, const Crossing& second)
{
    // Rounding can land on a or b themselves, so the position is recomputed and moved one step
    // inwards. With g0 0, pitch 0.5, a 1.0 and b 2.5, lo goes from 2 to 3 and hi from 5 to 4.
    double lo_d = std::ceil((a - g0) / p);
    if (g0 + lo_d * p <= a)
        lo_d += 1.0;
    double hi_d = std::trunc((b - g0) / p);
    if (g0 + hi_d * p >= b)
        hi_d -= 1.0;
    // Values outside the grid (stocks are not clipped) only look at the lines that exist.
    lo_d = std::max(lo_d, 0.0);
    hi_d = std::min(hi_d, (double)last);
    // No grid line lies inside the span; the negated test also catches NaN.
    if (!(lo_d <= hi_d))
        return UNRESOLVED;
    const int32_t lo = (int32_t)lo_d, hi = (int32_t)hi_d, mid = (lo + hi) / 2;
    const Choice c1 = choose(first, lo, hi, mid);
    if (c1.line >= 0 && (c1.count == 0 || c1.count == 2))
        return decide(first, c1);
    const Choice c2 = choose(second, lo, hi, mid);
    if (c2.line >= 0 && (c2.count == 0 || c2.count == 2))
        return decide(second, c2);
    if (c1.line >= 0 && c2.line >= 0) {
        if (c1.count != c2.count)
            return c1.count < c2.count ? decide(first, c1) : decide(second, c2);
        return c1.cast > c2.cast ? decide(second, c2) : decide(first, c1);
    }
    if (c1.line >= 0)
        return decide(first, c1);
    if (c2.line >= 0)
        return decide(second, c2);
    return UNRESOLVED;
}

// Rebuilds a copied line from the verdicts of its segments; returns the new count.
int32_t rebuild(LineBuf* in, const std::vector<uint8_t>& verdict, LineBuf* out)
{
    const int32_t n = in->n;
    // m is odd while an interval is open and even once it is closed; the cases below rely on this
    // parity. After segment k it is at most k + 2, so the result never outgrows the source line.
    int32_t m = 0;
    auto put = [&](int32_t at, int32_t e) {
        out->d[at] = in->d[e];
        out->c[at] = in->c[e];
        out->id[at] = in->id[e];
    };
    put(m++, 0);
    for (int32_t k = 0; k + 1 < n; k++) {
        const int32_t e = k + 1;
        const bool last = k == n - 2;
        switch (verdict[k]) {
        case MATERIAL:
            // Closes the open interval at e, or moves the end of the last closed one on to e.
            // Three material verdicts over 0 2 5 9 thus give 0 9.
            put(m % 2 ? m++ : m - 1, e);
            break;
        case UNRESOLVED:
            if (!last) {
                if (in->c[e] == 0)
                    put(m++, e);
            } else {
                put(m % 2 ? m++ : m - 1, e);
            }
            break;
        default:  // GAP
            if (last)
                break;
            if (m % 2 == 0) {
                put(m++, e);
            } else if (m == 1 && k >= 1) {
                // Only the first start is held and the gap begins at value k: the interval ends
                // there and the next starts at e.
                put(1, k);
                put(2, e);
                m = 3;
            } else {
                put(m - 1, e);
            }
            break;
        }
    }
    return m;
}

} // namespace

bool dexel_normalise_stl(WorkModel* work)
{
    return normalise(work, true);
}

bool dexel_normalise_all(WorkModel* work)
{
    return normalise(work, false);
}

void dexel_sort_ends(int32_t n, double* values, uint8_t* colours)
{
    if (n == 1) {
        values[1] = values[0];
        colours[1] = colours[0];
        return;
    }
    if (n == 2) {
        if (values[0] > values[1]) {
            std::swap(values[0], values[1]);
            std::swap(colours[0], colours[1]);
        }
        return;
    }
    for (int32_t i = 0; i + 1 < n; i++) {
        int32_t best = i;
        for (int32_t j = i + 1; j < n; j++)
            if (values[j] < values[best])
                best = j;
        if (best != i) {
            std::swap(values[i], values[best]);
            std::swap(colours[i], colours[best]);
        }
    }
}

// Values must ascend, even positions starting material and odd ones ending it; the parity of the
// first value past a limit tells whether the limit cuts an interval or a gap.
void dexel_clip_ends(int32_t* count, double* d, uint8_t* c, int32_t* id, double lo, double hi)
{
    const int32_t n = *count;
    if (n < 1)
        return;
    if (d[0] >= lo && d[n - 1] <= hi)
        return;
    if (d[0] >= hi || d[n - 1] <= lo) {
        *count = 0;
        return;
    }
    int32_t start = 0, end = n - 1;
    if (d[0] < lo) {
        int32_t k = 1;
        while (d[k] < lo)
            k++;
        // With lo 0, the line -3 2 5 8 stops at k = 1, inside an interval, and becomes 0 2 5 8; -3
        // -1 5 8 stops at k = 2, after a gap, and becomes 5 8. An interval that only touches lo is
        // dropped.
        if (d[k] == lo) {
            start = k % 2 == 0 ? k : k + 1;
        } else if (k % 2 == 1) {
            start = k - 1;
            d[start] = lo;
            c[start] = 0;
            id[start] = 0;
        } else {
            start = k;
        }
    }
    if (d[n - 1] > hi) {
        int32_t j = n - 2;
        while (d[j] > hi)
            j--;
        if (d[j] == hi) {
            end = j % 2 == 1 ? j : j - 1;
        } else if (j % 2 == 0) {
            end = j + 1;
            d[end] = hi;
            c[end] = 0;
            id[end] = 0;
        } else {
            end = j;
        }
    }
    // When the whole range lies in a gap, as for -5 -2 10 12 cut to 0..8, start is 2 and end is 1,
    // so nothing is copied and the count becomes 0.
    int32_t m = 0;
    for (int32_t v = start; v <= end; v++, m++) {
        d[m] = d[v];
        c[m] = c[v];
        id[m] = id[v];
    }
    *count = m;
}

int32_t dexel_build_cross_families(WorkModel* w, int32_t pass)
{
    const int32_t redo[3] = {g_cross_redo_x, g_cross_redo_y, g_cross_redo_z};
    int32_t* redo_out[3] = {&g_cross_redo_x, &g_cross_redo_y, &g_cross_redo_z};
    const int32_t n[3] = {w->nx, w->ny, w->nz};
    bool ok = true;
    for (int32_t axis : {AXIS_X, AXIS_Y, AXIS_Z}) {
        if (pass != 0 && !redo[axis])
            continue;
        const Family f = family(w, axis);
        // Line (i, j) of this family: i along u, j along v, index j*n[u] + i.
        const int32_t u = (axis + 1) % 3, v = (axis + 2) % 3;
        const double g0 = w->grid_min[axis];
        std::atomic<bool> odd{false}, stored{true};
        // At most 64 tasks share the rows by stride: with 200 rows, task 3 takes rows 3, 67, 131
        // and 195.
        const int32_t tasks = std::min<int32_t>(n[v], 64);
        work_loop_parallel(tasks, [&](int32_t t) {
            LineBuf in, out;
            std::vector<uint8_t> verdict;
            for (int32_t j = t; j < n[v]; j += tasks)
                for (int32_t i = 0; i < n[u]; i++) {
                    const int32_t k = j * n[u] + i;
                    const int32_t count = f.counts[k];
                    // A line of at most one interval has nothing to split; pass 1 returns only to
                    // odd counts.
                    if (count <= 2 || (pass != 0 && count % 2 == 0))
                        continue;
                    // First and second crossing families (see the module header's table):
                    // X lines: Z at (x, y) tested with z, Y at (z, x) tested with y;
                    // Y lines: Z at (x, y) tested with z, X at (y, z) tested with x;
                    // Z lines: X at (y, z) tested with x, Y at (z, x) tested with y.
                    Crossing first, second;
                    if (axis == AXIS_X) {  // i = y, j = z
                        // A Z line has index y*nx + x, so walking x is step 1 from y*nx; a Y line
                        // has index x*nz + z, so walking x is step nz from z.
                        first = {family(w, AXIS_Z), (int64_t)i * w->nx, 1, w->coord_z[j]};
                        second = {family(w, AXIS_Y), j, w->nz, w->coord_y[i]};
                    } else if (axis == AXIS_Y) {  // i = z, j = x
                        first = {family(w, AXIS_Z), j, w->nx, w->coord_z[i]};
                        second = {family(w, AXIS_X), (int64_t)i * w->ny, 1, w->coord_x[j]};
                    } else {  // i = x, j = y
                        first = {family(w, AXIS_X), j, w->ny, w->coord_x[i]};
                        second = {family(w, AXIS_Y), (int64_t)i * w->nz, 1, w->coord_y[j]};
                    }
                    in.read(f, k);
                    verdict.resize((size_t)in.n);
                    for (int32_t s = 0; s + 1 < in.n; s++)
                        verdict[(size_t)s] = segment_verdict(in.d[s], in.d[s + 1], g0, w->pitch,
                                                             n[axis] - 1, first, second);
                    out.d.resize(in.d.size());
                    out.c.resize(in.d.size());
                    out.id.resize(in.d.size());
                    int32_t m = rebuild(&in, verdict, &out);
                    // An interval was left open. Pass 0 stores the line for another look: 0 2 5 9
                    // judged material, gap, gap leaves 0 2 5, which pass 1 can turn into 0 2. Pass
                    // 1 stores a line still odd as empty.
                    if (m % 2 == 1) {
                        if (pass == 0)
                            odd = true;
                        else
                            m = 0;
                    }
                    if (!dexel_put_ray(k, f.stride, f.counts, f.depths, f.colours, f.ids,
                                       out.d.data(), out.c.data(), out.id.data(), m))
                        stored = false;
                }
        });
        if (odd)
            *redo_out[axis] = 1;
        ok = ok && stored;
        work_loop_pump();
        // Asked between families only, and a stop takes precedence over a failed store.
        if (work_loop_stop_requested())
            return -3;
    }
    return ok ? 1 : -1;
}

void work_make_margin_grid(const WorkModel* source, WorkModel* target, double min_out[3],
                           double max_out[3], int32_t* margin_x, int32_t* margin_y,
                           int32_t* margin_z)
{
    const int32_t margin = 5;
    *margin_x = *margin_y = *margin_z = margin;
    target->slot_count = 1;
    target->stride_x = source->stride_x;
    target->stride_y = source->stride_y;
    target->stride_z = source->stride_z;
    target->nx = source->nx + 2 * margin;
    target->ny = source->ny + 2 * margin;
    target->nz = source->nz + 2 * margin;
    // Multiplies in 64 bits; -1 marks a count too large for 32 bits.
    auto lines = [](int32_t a, int32_t b) {
        const int64_t n = (int64_t)a * b;
        return n > INT32_MAX ? -1 : (int32_t)n;
    };
    target->z_line_count = lines(target->nx, target->ny);
    target->x_line_count = lines(target->ny, target->nz);
    target->y_line_count = lines(target->nz, target->nx);
    target->last_x = target->nx - 1;
    target->last_y = target->ny - 1;
    target->last_z = target->nz - 1;
    const double* first[3] = {source->coord_x, source->coord_y, source->coord_z};
    const int32_t last[3] = {source->last_x, source->last_y, source->last_z};
    // An axis of 101 points from 0 to 50 at pitch 0.5 becomes 111 points from -2.5 to 52.5.
    for (int a = 0; a < 3; a++) {
        target->grid_min[a] = first[a][0] - margin * source->pitch;
        min_out[a] = target->grid_min[a];
        max_out[a] = first[a][last[a]] + margin * source->pitch;
    }
}
