/*
 * Flood-fills connected material from one picked segment, then deletes either what it reached or
 * the rest. The search takes a segment, marks it 2 and, at the grid points inside it, looks at the
 * lines of the other two families crossing there; an unmarked segment found on them gets 1 and is
 * pushed. Marks are addressed by line and segment number, so the work must not change between
 * work_piece_clear_marks and work_piece_extract. Clearing must precede the search, because the
 * mark and count buffers are allocated uninitialised.
 */
#include "work/pieces.h"

#include "work/blocks.h"
#include "work/dexel.h"
#include "work/loop_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One family seen through the piece search: line (i, j) has index j*n_i + i and runs along
// `axis` over the coordinates coord_line[0 .. n_line-1].
struct Family {
    int32_t stride;
    int32_t* counts;
    double* depths;
    uint8_t* colours;
    int32_t* ids;
    int32_t n_i, n_j;
    int32_t axis;
    const double* coord_line;
    int32_t n_line;
};

// The in-plane axes follow the line's own axis cyclically, so i of an X line is y and j is z. With
// ny = 10, the X line at y = 3, z = 2 has index 2*10 + 3 = 23.
Family family(const WorkModel* w, int32_t f)
{
    switch (f) {
    case PIECE_FAMILY_X:
        return {w->stride_x, w->x_counts, w->x_depths, w->x_colours, w->x_ids, w->ny, w->nz, 0,
                w->coord_x, w->nx};
    case PIECE_FAMILY_Y:
        return {w->stride_y, w->y_counts, w->y_depths, w->y_colours, w->y_ids, w->nz, w->nx, 1,
                w->coord_y, w->ny};
    default:
        return {w->stride_z, w->z_counts, w->z_depths, w->z_colours, w->z_ids, w->nx, w->ny, 2,
                w->coord_z, w->nz};
    }
}

int32_t line_count(const WorkModel* w, int32_t f)
{
    return f == PIECE_FAMILY_X ? w->x_line_count
                               : f == PIECE_FAMILY_Y ? w->y_line_count : w->z_line_count;
}

// The grid coordinates k0 .. k1 inside a segment, computed in doubles and cut to 0 .. last,
// so that material lying outside the grid (loaded stocks) neither indexes outside the line
// nor gains a neighbour at the grid end it does not reach (k0 > k1: no grid coordinate).
void grid_span(double low, double high, int32_t last, int32_t* k0, int32_t* k1)
{
    // The cut comes before the conversion to int32_t, which could not hold a far-out value. With
    // last = 9, a span of -2 to 3 becomes 0 to 3, and 12 to 15 becomes empty.
    const double lo = std::max(low, 0.0);
    const double hi = std::min(high, (double)last);
    if (!(lo <= hi)) {
        *k0 = 1;
        *k1 = 0;
        return;
    }
    *k0 = (int32_t)lo;
    *k1 = (int32_t)hi;
}

// Pushes a still unmarked segment of line (gi, gj) of family g, chosen by the coordinate v. The
// remaining count is a quick exit for lines whose segments have all been reached, sparing the
// depth lookup.
void visit(const WorkModel* w, PieceBuffers* buf, int32_t g, int32_t gi, int32_t gj, double v)
{
    const Family fam = family(w, g);
    const int32_t line = gj * fam.n_i + gi;
    if (buf->remaining[g][line] <= 0)
        return;
    const int32_t count = fam.counts[line];
    const double* d = dexel_line_depths(line, fam.stride, fam.counts, fam.depths);
    int32_t seg = -1;
    if (count == 2) {
        seg = 0;
    } else {
        // The early break relies on rising depths, and both ends count as inside. For depths 0, 2,
        // 5, 9 the value 5 gives segment 1, while 3 stops at the start 5 and finds nothing.
        for (int32_t s = 0; 2 * s + 1 < count; s++) {
            if (d[2 * s] > v)
                break;
            if (d[2 * s + 1] >= v) {
                seg = s;
                break;
            }
        }
    }
    if (seg < 0)
        return;
    uint8_t* mark = &buf->marks[g][(int64_t)line * buf->max_segments[g] + seg];
    if (*mark != 0 || buf->stack_top >= buf->stack_size)
        return;
    *mark = 1;
    // Lowered together with setting the mark, so the count stays equal to the line's segments with
    // mark 0.
    buf->remaining[g][line]--;
    buf->stack[buf->stack_top++] = {g, gi, gj, line, seg};
}

} // namespace

int64_t work_piece_segment_stats(const WorkModel* work, int32_t* mx, int32_t* my, int32_t* mz)
{
    int32_t* out[3] = {mx, my, mz};
    int64_t total = 0;
    for (int32_t f = 0; f < 3; f++) {
        const Family fam = family(work, f);
        int32_t most = 0;
        const int32_t lines = line_count(work, f);
        for (int32_t k = 0; k < lines; k++) {
            const int32_t segs = fam.counts[k] / 2;
            if (segs > most)
                most = segs;
            total += segs;
        }
        *out[f] = most;
    }
    return total;
}

bool work_piece_alloc(const WorkModel* work, int32_t mx, int32_t my, int32_t mz,
                      int64_t stack_entries, PieceBuffers* buf)
{
    std::memset(buf, 0, sizeof *buf);
    const int32_t most[3] = {mx, my, mz};
    bool ok = stack_entries >= 0;
    for (int32_t f = 0; f < 3 && ok; f++) {
        buf->max_segments[f] = most[f] > 0 ? most[f] : 0;
        const size_t lines = (size_t)std::max(line_count(work, f), 0);
        buf->marks[f] = (uint8_t*)std::malloc(lines * (size_t)buf->max_segments[f] + 1);
        buf->remaining[f] = (int32_t*)std::malloc((lines + 1) * sizeof(int32_t));
        ok = buf->marks[f] && buf->remaining[f];
    }
    if (ok) {
        buf->stack = (PieceEntry*)std::malloc(((size_t)stack_entries + 1) * sizeof(PieceEntry));
        buf->stack_size = stack_entries;
        ok = buf->stack != nullptr;
    }
    if (!ok)
        work_piece_free(buf);
    return ok;
}

void work_piece_set_start(PieceBuffers* buf, int32_t family, int32_t i, int32_t j,
                          int32_t segment)
{
    if (buf->stack_size < 1)
        return;
    // The line index is left at -1; work_piece_search computes it after checking i and j.
    buf->stack[0] = {family, i, j, -1, segment};
    buf->stack_top = 1;
}

void work_piece_clear_marks(const WorkModel* work, PieceBuffers* buf)
{
    for (int32_t f = 0; f < 3; f++) {
        const Family fam = family(work, f);
        const int32_t lines = line_count(work, f);
        for (int32_t k = 0; k < lines; k++)
            buf->remaining[f][k] = fam.counts[k] / 2;
        std::memset(buf->marks[f], 0, (size_t)lines * (size_t)buf->max_segments[f]);
    }
}

void work_piece_expand(const WorkModel* w, PieceBuffers* buf, const PieceEntry& e)
{
    const Family fam = family(w, e.family);
    const double* d = dexel_line_depths(e.line, fam.stride, fam.counts, fam.depths);
    const double s = d[2 * e.segment], end = d[2 * e.segment + 1];
    const double g0 = fam.coord_line[0];
    const int32_t last = fam.n_line - 1;
    const double p = w->pitch;
    int32_t k0, k1;
    // The first grid index from the segment's start and the last up to its end. With g0 = 0 and
    // pitch 0.5, a segment from 1.2 to 2.6 gives ceil(2.4) = 3 to trunc(5.2) = 5, the coordinates
    // 1.5, 2.0 and 2.5. An end exactly on the first or last coordinate skips the division, whose
    // rounding could lose that grid point.
    grid_span(s == fam.coord_line[0] ? 0.0 : std::ceil((s - g0) / p),
              end == fam.coord_line[last] ? (double)last : std::trunc((end - g0) / p), last, &k0,
              &k1);
    // One fixed index joins k to name the crossing line; the other gives the coordinate at which
    // that line is crossed.
    for (int32_t k = k0; k <= k1; k++) {
        switch (e.family) {
        case PIECE_FAMILY_X:  // B: Z line (x=k, y=i); C: Y line (z=j, x=k)
            visit(w, buf, PIECE_FAMILY_Z, k, e.i, w->coord_z[e.j]);
            visit(w, buf, PIECE_FAMILY_Y, e.j, k, w->coord_y[e.i]);
            break;
        case PIECE_FAMILY_Y:  // B: X line (y=k, z=i); C: Z line (x=j, y=k)
            visit(w, buf, PIECE_FAMILY_X, k, e.i, w->coord_x[e.j]);
            visit(w, buf, PIECE_FAMILY_Z, e.j, k, w->coord_z[e.i]);
            break;
        default:              // B: Y line (z=k, x=i); C: X line (y=j, z=k)
            visit(w, buf, PIECE_FAMILY_Y, k, e.i, w->coord_y[e.j]);
            visit(w, buf, PIECE_FAMILY_X, e.j, k, w->coord_x[e.i]);
            break;
        }
    }
}

int32_t work_piece_unmarked_left(const WorkModel* work, const PieceBuffers* buf)
{
    for (int32_t f = 0; f < 3; f++) {
        const Family fam = family(work, f);
        const int32_t lines = line_count(work, f);
        for (int32_t k = 0; k < lines; k++)
            for (int32_t s = 0; 2 * s + 1 < fam.counts[k]; s++)
                if (buf->marks[f][(int64_t)k * buf->max_segments[f] + s] == 0)
                    return 1;
    }
    return 0;
}

// Works depth-first, taking the segment pushed last. Only the start entry needs checking, since
// visit builds the others from grid indices. After PIECE_STOPPED, segments of the piece may still
// carry mark 0 or 1, so the marks do not describe a whole piece.
int32_t work_piece_search(const WorkModel* work, PieceBuffers* buf)
{
    if (buf->stack_top < 1 || work->nx <= 0)
        return PIECE_BAD_START;
    PieceEntry cur = buf->stack[0];
    if (cur.family < 0 || cur.family > 2)
        return PIECE_BAD_START;
    const Family fam = family(work, cur.family);
    if (cur.i < 0 || cur.i >= fam.n_i || cur.j < 0 || cur.j >= fam.n_j)
        return PIECE_BAD_START;
    cur.line = cur.j * fam.n_i + cur.i;
    // The buffers' own limit is checked too, because a segment beyond it would index into another
    // line's marks.
    if (cur.segment < 0 || 2 * cur.segment + 1 >= fam.counts[cur.line] ||
        cur.segment >= buf->max_segments[cur.family])
        return PIECE_BAD_START;
    // The start did not pass through visit, so its share of the remaining count is taken off here.
    buf->remaining[cur.family][cur.line]--;
    buf->stack_top = 0;
    for (;;) {
        buf->marks[cur.family][(int64_t)cur.line * buf->max_segments[cur.family] + cur.segment] = 2;
        work_piece_expand(work, buf, cur);
        work_loop_prog_inc();
        work_loop_prog_update(0);
        if (work_loop_stop_requested())
            return PIECE_STOPPED;
        work_loop_pump();
        if (buf->stack_top == 0)
            return work_piece_unmarked_left(work, buf) ? PIECE_FOUND : PIECE_WHOLE;
        cur = buf->stack[--buf->stack_top];
    }
}

bool work_piece_extract(WorkModel* work, int32_t mode, const PieceBuffers* buf)
{
    // After a finished search no mark is 1, so 0 and 2 divide the material between them.
    const uint8_t doomed = mode == 1 ? 2 : 0;
    const int32_t* lo_map[3] = {work->xgrid_block_lo, work->ygrid_block_lo, work->zgrid_block_lo};
    const int32_t* hi_map[3] = {work->xgrid_block_hi, work->ygrid_block_hi, work->zgrid_block_hi};
    bool ok = true;
    std::vector<double> d;
    std::vector<uint8_t> c;
    std::vector<int32_t> id;
    for (int32_t f = 0; f < 3; f++) {
        const Family fam = family(work, f);
        // Same cyclic order as in family(): i runs along a_axis and j along b_axis. For a Y line
        // (axis 1) these are z and x.
        const int32_t a_axis = (fam.axis + 1) % 3, b_axis = (fam.axis + 2) % 3;
        for (int32_t j = 0; j < fam.n_j; j++)
            for (int32_t i = 0; i < fam.n_i; i++) {
                const int32_t k = j * fam.n_i + i;
                const int32_t count = fam.counts[k];
                if (count <= 0)
                    continue;
                const uint8_t* marks = buf->marks[f] + (int64_t)k * buf->max_segments[f];
                bool any = false;
                for (int32_t s = 0; 2 * s + 1 < count && !any; s++)
                    any = marks[s] == doomed;
                if (!any)
                    continue;
                d.resize((size_t)count);
                c.resize((size_t)count);
                id.resize((size_t)count);
                int32_t n = 0;
                dexel_get_ray(k, fam.stride, fam.counts, fam.depths, fam.colours, fam.ids,
                              d.data(), c.data(), id.data(), &n);
                int32_t kept = 0;
                for (int32_t s = 0; 2 * s + 1 < n; s++) {
                    if (marks[s] == doomed) {
                        const double span[2] = {d[2 * s], d[2 * s + 1]};
                        const int32_t alo = lo_map[a_axis][i], ahi = hi_map[a_axis][i];
                        const int32_t blo = lo_map[b_axis][j], bhi = hi_map[b_axis][j];
                        if (f == PIECE_FAMILY_X)
                            work_mark_blocks_x(work, alo, ahi, blo, bhi, span, 2);
                        else if (f == PIECE_FAMILY_Y)
                            work_mark_blocks_y(work, alo, ahi, blo, bhi, span, 2);
                        else
                            work_mark_blocks_z(work, alo, ahi, blo, bhi, span, 2);
                        continue;
                    }
                    // Compacts in place: kept never passes 2s, so no value is overwritten before
                    // it is read. Dropping segment 1 of 0, 1, 4, 5, 8, 9 leaves 0, 1, 8, 9 and
                    // kept = 4.
                    for (int32_t v = 2 * s; v <= 2 * s + 1; v++) {
                        d[kept] = d[v];
                        c[kept] = c[v];
                        id[kept] = id[v];
                        kept++;
                    }
                }
                // The store stands before the && so that an earlier failure does not keep later
                // lines from being stored. A line that lost all its segments is stored with kept =
                // 0.
                ok = dexel_put_ray(k, fam.stride, fam.counts, fam.depths, fam.colours, fam.ids,
                                   d.data(), c.data(), id.data(), kept) && ok;
            }
    }
    return ok;
}

// Also works on a half-allocated set, whose absent buffers are null, and clears the record so that
// a second call frees nothing.
void work_piece_free(PieceBuffers* buf)
{
    for (int32_t f = 0; f < 3; f++) {
        std::free(buf->marks[f]);
        std::free(buf->remaining[f]);
    }
    std::free(buf->stack);
    std::memset(buf, 0, sizeof *buf);
}
