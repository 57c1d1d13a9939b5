/*
 * Adds material to a finished offset in two ways. The fill passes probe two neighbouring lines of
 * one family at every grid coordinate and, where both hold it, bridge the cell between them on a
 * crossing line. The gap passes work along single lines and merge intervals that lie less than
 * about a cell apart. Both read a line into scratch vectors, change it there and store it again; a
 * failed store turns the result false, but the remaining lines are still treated. The fills run
 * serially, since many probes change the same destination line, while gap closing splits the lines
 * among parallel tasks.
 */
#include "work/work_offset_trim.h"

#include "work/dexel.h"
#include "work/loop_hooks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

struct Cell {
    int64_t index;
    bool on_grid;
};

// The grid test is exact, with no tolerance. With g0 = 0 and pitch 0.5, v = 1.25 gives q = 2.5, so
// cell 2 off the grid, and v = 1.5 gives cell 3 on the grid. Truncation goes toward zero, so a
// value less than one pitch below g0 also lands in cell 0.
Cell cell_of(double v, double g0, double pitch)
{
    const double q = (v - g0) / pitch;
    const double t = std::trunc(q);
    return {(int64_t)t, q == t};
}

// Both ends count as inside, so a zero-length interval still holds its own point. A last value
// without a partner is ignored.
bool inside(const double* d, int32_t n, double x)
{
    for (int32_t v = 0; v + 1 < n; v += 2)
        if (d[v] <= x && x <= d[v + 1])
            return true;
    return false;
}

struct Line {
    std::vector<double> d;
    std::vector<uint8_t> c;
    std::vector<int32_t> id;
    int32_t n = 0;
};

// Sizes the buffer from the stored count, with two values to spare, so callers can reuse one
// vector for lines of different lengths.
void read_depths(int32_t k, int32_t stride, const int32_t* counts, const double* depths,
                 std::vector<double>* out, int32_t* n)
{
    out->resize((size_t)std::max(counts[k], 0) + 2);
    dexel_get_ray_depths(k, stride, counts, depths, out->data(), n);
}

// Adds [a, b] to line k, keeping its colour bytes and ids position by position (new positions
// get 0).
bool add_cell(int32_t k, int32_t stride, int32_t* counts, double* depths, uint8_t* colours,
              int32_t* ids, double a, double b, Line* line)
{
    // One added interval lengthens the line by at most two values, hence the two spare places.
    // Colours and ids are zeroed over the whole room because the vectors still hold the previous
    // line.
    const size_t room = (size_t)std::max(counts[k], 0) + 2;
    line->d.resize(room);
    line->c.assign(room, 0);
    line->id.assign(room, 0);
    dexel_get_ray(k, stride, counts, depths, colours, ids, line->d.data(), line->c.data(),
                  line->id.data(), &line->n);
    // Only the depths move here. If [1, 2] goes in front of a stored [5, 6], the two old colours
    // then stand on 1 and 2, and 5 and 6 get 0.
    dexel_add_interval_depths(line->d.data(), &line->n, a, b);
    return dexel_put_ray(k, stride, counts, depths, colours, ids, line->d.data(), line->c.data(),
                         line->id.data(), line->n);
}

// Both gap passes on line k of one family; stores it when its count changed.
bool close_line(int32_t k, int32_t stride, int32_t* counts, double* depths, uint8_t* colours,
                int32_t* ids, double pitch, const double* coords, std::vector<double>* a,
                std::vector<double>* b, std::vector<uint8_t>* zc, std::vector<int32_t>* zid)
{
    // The passes go from a to b and back to a, so the result ends in a. Neither pass gives out
    // more values than it takes in, so b needs no more room than a.
    int32_t n = 0, n1 = 0, n2 = 0;
    read_depths(k, stride, counts, depths, a, &n);
    b->resize(a->size());
    dexel_close_degenerate_gaps(a->data(), n, pitch, coords, b->data(), &n1);
    dexel_close_cell_gaps(b->data(), n1, pitch, coords, a->data(), &n2);
    // Every join drops two values, so an equal count means that nothing was joined. Returning here
    // leaves the line with its colours and ids.
    if (n2 == n)
        return true;
    // The zero buffers only grow and are shared by the lines of a task. The extra element keeps
    // them non-empty when n2 is 0.
    if (zc->size() < (size_t)n2 + 1) {
        zc->assign((size_t)n2 + 1, 0);
        zid->assign((size_t)n2 + 1, 0);
    }
    return dexel_put_ray(k, stride, counts, depths, colours, ids, a->data(), zc->data(),
                         zid->data(), n2);
}

} // namespace

namespace {

// Copies the intervals of d, joining an interval to the one before it where close(cell of the
// previous end, cell of this start, previous interval empty, this interval empty) says so.
template <typename Close>
void close_gaps(const double* d, int32_t n, double pitch, const double* coords, double* out,
                int32_t* out_count, Close close)
{
    if (n == 2) {
        out[0] = d[0];
        out[1] = d[1];
        *out_count = 2;
        return;
    }
    if (n < 4) {
        *out_count = 0;
        return;
    }
    const double g0 = coords[0];
    int32_t m = 0;
    out[m++] = d[0];
    out[m++] = d[1];
    for (int32_t v = 2; v + 1 < n; v += 2) {
        const double s = d[v], e = d[v + 1];
        const Cell ce = cell_of(out[m - 1], g0, pitch);
        const Cell cs = cell_of(s, g0, pitch);
        // Emptiness is judged on the interval as joined so far. With pitch 1 and g0 = 0, the
        // degenerate rule turns 1,1,2,2,3,5 into 1,2,3,5: the first gap closes beside an empty
        // interval, but [1, 2] is no longer empty when 3 is reached.
        if (close(ce, cs, out[m - 1] == out[m - 2], s == e)) {
            out[m - 1] = e;
        } else {
            out[m++] = s;
            out[m++] = e;
        }
    }
    *out_count = m;
}

} // namespace

void dexel_close_degenerate_gaps(const double* d, int32_t n, double pitch, const double* coords,
                                 double* out, int32_t* out_count)
{
    close_gaps(d, n, pitch, coords, out, out_count,
               [](Cell ce, Cell cs, bool zero_last, bool zero_this) {
                   return ce.on_grid && cs.on_grid && cs.index == ce.index + 1 &&
                          (zero_last || zero_this);
               });
}

// With pitch 1 and g0 = 0, an end at 2.3 joins a start at 2.8 (both in cell 2) or at 3.0 (on the
// grid, 3 = 2 + 1). A start at 3.2 stays apart, because coordinate 3 lies in the gap.
void dexel_close_cell_gaps(const double* d, int32_t n, double pitch, const double* coords,
                           double* out, int32_t* out_count)
{
    close_gaps(d, n, pitch, coords, out, out_count, [](Cell ce, Cell cs, bool, bool) {
        // A start on a grid line lies in the cell after the one it bounds.
        return cs.index == ce.index + (cs.on_grid ? 1 : 0);
    });
}

bool work_offset_fill_z_from_xy(WorkModel* w)
{
    bool ok = true;
    std::vector<double> a, b;
    Line line;
    int32_t na = 0, nb = 0;
    for (int32_t k = 0; k + 1 < w->nz; k++)
        for (int32_t y = 0; y < w->ny; y++) {
            read_depths(k * w->ny + y, w->stride_x, w->x_counts, w->x_depths, &a, &na);
            read_depths((k + 1) * w->ny + y, w->stride_x, w->x_counts, w->x_depths, &b, &nb);
            if (na == 0 || nb == 0)
                continue;
            for (int32_t i = 0; i < w->nx; i++)
                if (inside(a.data(), na, w->coord_x[i]) && inside(b.data(), nb, w->coord_x[i]))
                    ok = add_cell(y * w->nx + i, w->stride_z, w->z_counts, w->z_depths,
                                  w->z_colours, w->z_ids, w->coord_z[k], w->coord_z[k + 1],
                                  &line) && ok;
        }
    for (int32_t k = 0; k + 1 < w->nz; k++)
        for (int32_t x = 0; x < w->nx; x++) {
            read_depths(x * w->nz + k, w->stride_y, w->y_counts, w->y_depths, &a, &na);
            read_depths(x * w->nz + k + 1, w->stride_y, w->y_counts, w->y_depths, &b, &nb);
            if (na == 0 || nb == 0)
                continue;
            for (int32_t j = 0; j < w->ny; j++)
                if (inside(a.data(), na, w->coord_y[j]) && inside(b.data(), nb, w->coord_y[j]))
                    ok = add_cell(j * w->nx + x, w->stride_z, w->z_counts, w->z_depths,
                                  w->z_colours, w->z_ids, w->coord_z[k], w->coord_z[k + 1],
                                  &line) && ok;
        }
    return ok;
}

// The mirror of the fill above: Z lines are only read, so the X cells added first cannot influence
// the Y cells.
bool work_offset_fill_xy_from_z(WorkModel* w)
{
    bool ok = true;
    std::vector<double> a, b;
    Line line;
    int32_t na = 0, nb = 0;
    for (int32_t y = 0; y < w->ny; y++)
        for (int32_t i = 0; i + 1 < w->nx; i++) {
            read_depths(y * w->nx + i, w->stride_z, w->z_counts, w->z_depths, &a, &na);
            read_depths(y * w->nx + i + 1, w->stride_z, w->z_counts, w->z_depths, &b, &nb);
            if (na == 0 || nb == 0)
                continue;
            for (int32_t k = 0; k < w->nz; k++)
                if (inside(a.data(), na, w->coord_z[k]) && inside(b.data(), nb, w->coord_z[k]))
                    ok = add_cell(k * w->ny + y, w->stride_x, w->x_counts, w->x_depths,
                                  w->x_colours, w->x_ids, w->coord_x[i], w->coord_x[i + 1],
                                  &line) && ok;
        }
    for (int32_t x = 0; x < w->nx; x++)
        for (int32_t j = 0; j + 1 < w->ny; j++) {
            read_depths(j * w->nx + x, w->stride_z, w->z_counts, w->z_depths, &a, &na);
            read_depths((j + 1) * w->nx + x, w->stride_z, w->z_counts, w->z_depths, &b, &nb);
            if (na == 0 || nb == 0)
                continue;
            for (int32_t k = 0; k < w->nz; k++)
                if (inside(a.data(), na, w->coord_z[k]) && inside(b.data(), nb, w->coord_z[k]))
                    ok = add_cell(x * w->nz + k, w->stride_y, w->y_counts, w->y_depths,
                                  w->y_colours, w->y_ids, w->coord_y[j], w->coord_y[j + 1],
                                  &line) && ok;
        }
    return ok;
}

bool work_close_small_gaps(WorkModel* w)
{
    struct FamilyPass {
        int32_t stride, lines;
        int32_t* counts;
        double* depths;
        uint8_t* colours;
        int32_t* ids;
        const double* coords;
    };
    const FamilyPass passes[3] = {
        {w->stride_z, w->z_line_count, w->z_counts, w->z_depths, w->z_colours, w->z_ids, w->coord_z},
        {w->stride_x, w->x_line_count, w->x_counts, w->x_depths, w->x_colours, w->x_ids, w->coord_x},
        {w->stride_y, w->y_line_count, w->y_counts, w->y_depths, w->y_colours, w->y_ids, w->coord_y},
    };
    // Tasks on several threads may clear the flag, and none sets it back.
    std::atomic<bool> ok{true};
    for (const FamilyPass& f : passes) {
        // At least one task runs even for a family without lines; its range is then empty.
        const int32_t tasks = std::max<int32_t>(1, std::min<int32_t>(f.lines, 64));
        work_loop_parallel(tasks, [&](int32_t t) {
            std::vector<double> a, b;
            std::vector<uint8_t> zc;
            std::vector<int32_t> zid;
            // Rounded up, so the last tasks may get nothing: 100 lines in 64 tasks give 2 each,
            // and tasks from 50 on start at or past the end.
            const int64_t per = ((int64_t)f.lines + tasks - 1) / tasks;
            const int64_t end = std::min<int64_t>(f.lines, (t + 1) * per);
            for (int64_t k = t * per; k < end; k++)
                if (f.counts[k] > 0 &&
                    !close_line((int32_t)k, f.stride, f.counts, f.depths, f.colours, f.ids,
                                w->pitch, f.coords, &a, &b, &zc, &zid))
                    ok = false;
        });
    }
    return ok;
}
