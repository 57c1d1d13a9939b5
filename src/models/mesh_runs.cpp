#include "models/mesh_runs.h"

#include "work/work.h"

#include <algorithm>
#include <cmath>

namespace {

// The cells [*first, *last] of an axis of n grid coordinates c whose closed span [c[i], c[i+1]]
// meets [a, b]; false when none does. The pitch gives a first guess that the coordinates
// correct, so a value on a grid coordinate belongs to the cells on both sides of it.
bool cells_meeting(const double* c, int32_t n, double pitch, double a, double b, int32_t* first, int32_t* last)
{
    if (std::isnan(a) || std::isnan(b)) {
        *first = 0, *last = n - 2;
        return true;
    }
    if (a > c[n - 1] || b < c[0])
        return false;
    auto guess = [&](double v) {
        return (int32_t)std::clamp(std::floor((v - c[0]) / pitch), 0.0, n - 2.0);
    };
    int32_t f = guess(a);
    while (f > 0 && c[f] >= a)
        --f;
    while (f < n - 2 && c[f + 1] < a)
        ++f;
    int32_t l = guess(b);
    while (l < n - 2 && c[l + 1] <= b)
        ++l;
    while (l > 0 && c[l] > b)
        --l;
    *first = f, *last = l;
    return f <= l;
}

// The boundary values of a line.
struct Values {
    int32_t count;
    const double* v;
};

Values line_of(int32_t k, int32_t stride, const int32_t* counts, const double* depths)
{
    if (counts[k] <= 0)
        return Values{0, nullptr};
    return Values{counts[k], dexel_line_depths(k, stride, counts, depths)};
}

// Calls mark(a, b) for each stretch [a, b] that holds a boundary value of line `before` or of
// line `at`, or along which one of them holds material and the other not. Every value is taken
// once, whatever the values hold.
template <typename Mark>
void lines_differ(const Values& before, const Values& at, double end, Mark mark)
{
    int32_t ia = 0, ib = 0;
    bool in_a = false, in_b = false, open = false;
    double start = 0;
    while (ia < before.count || ib < at.count) {
        const bool from_a = ib >= at.count || (ia < before.count && before.v[ia] <= at.v[ib]);
        const double v = from_a ? before.v[ia++] : at.v[ib++];
        (from_a ? in_a : in_b) ^= true;
        for (; ia < before.count && before.v[ia] == v; ++ia)
            in_a = !in_a;
        for (; ib < at.count && at.v[ib] == v; ++ib)
            in_b = !in_b;
        if (!open)
            start = v, open = true;
        if (in_a == in_b) {
            mark(start, v);
            open = false;
        }
    }
    // A line of an odd count holds material up to the end of the grid.
    if (open)
        mark(start, end);
}

// One family's lines in sets along X (a Y layer, a Z row), marked against the cells of the
// family's axis: bucket b * cells + (cell - base) holds the positions x whose line differs from
// the one at x - 1 about that cell. Only the cells [keep_lo, keep_hi] are kept: the others
// belong to rows on an outer face of the grid, which are walked whole.
struct FamilyMarks {
    int32_t stride;
    const int32_t* counts;
    const double* depths;
    const double* coords;
    int32_t n;          // grid coordinates along the family's axis
    int32_t base, cells;
    int32_t keep_lo, keep_hi;
};

// Marks of the sets whose `skip` is false, sorted by bucket with the positions ascending in each:
// counted in a first pass and stored in a second, so that no more memory than the marks' own is
// taken.
template <typename LineIndex, typename Skip>
void build_family(const FamilyMarks& f, double pitch, int32_t sets, int32_t x_lo, int32_t x_hi, LineIndex line_index,
                  Skip skip, std::vector<int64_t>* start, std::vector<int32_t>* pos)
{
    start->assign((size_t)sets * (size_t)f.cells + 1, 0);
    auto each_mark = [&](auto take) {
        for (int32_t b = 0; b < sets && f.keep_lo <= f.keep_hi; ++b) {
            if (skip(b))
                continue;
            Values prev = line_of(line_index(b, x_lo), f.stride, f.counts, f.depths);
            for (int32_t x = x_lo + 1; x <= x_hi; ++x) {
                const Values cur = line_of(line_index(b, x), f.stride, f.counts, f.depths);
                lines_differ(prev, cur, f.coords[f.n - 1], [&](double a, double e) {
                    int32_t first, last;
                    if (!cells_meeting(f.coords, f.n, pitch, a, e, &first, &last))
                        return;
                    for (int32_t c = std::max(first, f.keep_lo); c <= std::min(last, f.keep_hi); ++c)
                        take((size_t)b * (size_t)f.cells + (size_t)(c - f.base), x);
                });
                prev = cur;
            }
        }
    };
    each_mark([&](size_t bucket, int32_t) { ++(*start)[bucket + 1]; });
    for (size_t b = 1; b < start->size(); ++b)
        (*start)[b] += (*start)[b - 1];
    pos->resize((size_t)start->back());
    std::vector<int64_t> fill(start->begin(), start->end() - 1);
    each_mark([&](size_t bucket, int32_t x) { (*pos)[(size_t)fill[bucket]++] = x; });
}

bool on_face_row(const WorkModel* w, int32_t j, int32_t k)
{
    return j == 0 || j == w->ny - 2 || k == 0 || k == w->nz - 2;
}

} // namespace

void mesh_runs_build(const WorkModel* w, const MeshRegion& r, MeshRuns* runs)
{
    runs->region = r;
    runs->rows = r.hi[1] - r.lo[1];
    runs->layers = r.hi[2] - r.lo[2];
    // Y lines of the layers lo z .. hi z against the rows; a layer on a Z face of the grid
    // serves rows on that face only.
    const FamilyMarks y{w->stride_y, w->y_counts, w->y_depths, w->coord_y, w->ny,
                        r.lo[1], runs->rows, std::max(r.lo[1], 1), std::min(r.hi[1] - 1, w->ny - 3)};
    build_family(
        y, w->pitch, r.hi[2] - r.lo[2] + 1, r.lo[0], r.hi[0],
        [&](int32_t b, int32_t x) { return x * w->nz + r.lo[2] + b; },
        [&](int32_t b) { return r.lo[2] + b == 0 || r.lo[2] + b == w->nz - 1; }, &runs->y_start, &runs->y_pos);
    // Z lines of the rows lo y .. hi y against the layers.
    const FamilyMarks z{w->stride_z, w->z_counts, w->z_depths, w->coord_z, w->nz,
                        r.lo[2], runs->layers, std::max(r.lo[2], 1), std::min(r.hi[2] - 1, w->nz - 3)};
    build_family(
        z, w->pitch, r.hi[1] - r.lo[1] + 1, r.lo[0], r.hi[0],
        [&](int32_t b, int32_t x) { return (r.lo[1] + b) * w->nx + x; },
        [&](int32_t b) { return r.lo[1] + b == 0 || r.lo[1] + b == w->ny - 1; }, &runs->z_start, &runs->z_pos);
}

void mesh_runs_cells(const MeshRuns& runs, const WorkModel* w, int32_t j, int32_t k, const DexelLine xl[2][2],
                     std::vector<int32_t>* cells)
{
    const MeshRegion& r = runs.region;
    const int32_t i0 = r.lo[0], ni = r.hi[0] - r.lo[0];
    cells->clear();
    if (on_face_row(w, j, k)) {
        for (int32_t q = 0; q < ni; ++q)
            cells->push_back(q);
        return;
    }
    auto add = [&](int32_t first, int32_t last) {
        for (int32_t q = std::max(first - i0, 0); q <= std::min(last - i0, ni - 1); ++q)
            cells->push_back(q);
    };
    add(i0, i0);
    add(0, 0);
    add(w->nx - 2, w->nx - 2);
    // A boundary value of an X line changes the records of the cells about it and of the cell
    // after those.
    for (int p = 0; p < 2; ++p)
        for (int d = 0; d < 2; ++d)
            for (int32_t v = 0; v < xl[p][d].count; ++v) {
                int32_t first, last;
                const double x = xl[p][d].depths[v];
                if (cells_meeting(w->coord_x, w->nx, w->pitch, x, x, &first, &last))
                    add(first, last + 1);
            }
    // A marked position x is an edge of the cells x - 1 and x.
    auto add_marks = [&](const std::vector<int64_t>& start, const std::vector<int32_t>& pos, int64_t b) {
        for (int64_t m = start[(size_t)b]; m < start[(size_t)b + 1]; ++m)
            add(pos[(size_t)m] - 1, pos[(size_t)m]);
    };
    for (int d = 0; d < 2; ++d) {
        add_marks(runs.y_start, runs.y_pos, (int64_t)(k + d - r.lo[2]) * runs.rows + (j - r.lo[1]));
        add_marks(runs.z_start, runs.z_pos, (int64_t)(j + d - r.lo[1]) * runs.layers + (k - r.lo[2]));
    }
    std::sort(cells->begin(), cells->end());
    cells->erase(std::unique(cells->begin(), cells->end()), cells->end());
}
