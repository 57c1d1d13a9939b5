/*
 * Divides a work's grid into display blocks and records which of them a change has touched. Setup
 * picks the block size, allocates the arrays and fills two maps per axis from grid coordinate to
 * block index; the marking functions turn depths or grid points into block ranges through those
 * maps and set flags in block_changed. Setup therefore has to succeed before a line or point is
 * marked, whereas work_mark_all_blocks tolerates a work without blocks. The flags are atomic
 * because threads may mark at the same time.
 */
#include "work/blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Rounds up for positive input, so a partial block at the end still counts: 25 cells at 10 per
// block give (25 + 9) / 10 = 3.
int32_t ceil_div(int32_t a, int32_t b)
{
    return (a + b - 1) / b;
}

// With 10 cells per block and 3 blocks, coordinate 15 maps to block 1 both ways, while 10 lies on
// a border and gets lo 0, hi 1. Coordinate 30 would compute to block 3, which does not exist, so
// it is held at block 2.
void fill_grid_map(int32_t n, int32_t cells, int32_t blocks, int32_t* lo, int32_t* hi)
{
    for (int32_t i = 0; i < n; i++) {
        int32_t q = i / cells;
        if (q == 0) {
            lo[i] = hi[i] = 0;
        } else if (q >= blocks) {
            lo[i] = hi[i] = blocks - 1;
        } else if (q * cells == i) {
            lo[i] = q - 1;
            hi[i] = q;
        } else {
            lo[i] = hi[i] = q;
        }
    }
}

int32_t last_cells(int32_t total, int32_t cells, int32_t blocks)
{
    return blocks * cells != total ? total - (blocks - 1) * cells : cells;
}

} // namespace

// The pointers must be null or owned by the work on entry. Nulling them makes a second call
// harmless; setup calls this first and again when an allocation fails. block_changed comes from
// new[], the others from malloc or calloc, hence the two ways of release.
void work_free_display_blocks(WorkModel* work)
{
    int32_t** maps[6] = {&work->xgrid_block_lo, &work->xgrid_block_hi, &work->ygrid_block_lo,
                         &work->ygrid_block_hi, &work->zgrid_block_lo, &work->zgrid_block_hi};
    for (int32_t** m : maps) {
        std::free(*m);
        *m = nullptr;
    }
    delete[] work->block_changed;
    work->block_changed = nullptr;
    std::free(work->block_tris);
    work->block_tris = nullptr;
    work->block_count = 0;
}

bool work_setup_display_blocks(WorkModel* work, int32_t start_x, int32_t start_y, int32_t start_z)
{
    work_free_display_blocks(work);
    const int32_t cx_total = work->last_x, cy_total = work->last_y, cz_total = work->last_z;
    // A grid without a cell on some axis cannot be divided (and would divide by zero).
    if (cx_total < 1 || cy_total < 1 || cz_total < 1)
        return false;

    int32_t sx = std::max(start_x, 1), sy = std::max(start_y, 1), sz = std::max(start_z, 1);
    int32_t cx, cy, cz, bx, by, bz;
    // With a limit of 1,000, 200 cells per axis and a start of 10 give 20 blocks per axis, 8,000
    // in total. Size 22 still gives 10 per axis, and exactly 1,000 is refused; 23 gives 9 per
    // axis, 729 blocks, and the loop stops. It must end, because sizes capped at the grid leave
    // one block.
    for (;;) {
        cx = std::min(sx, cx_total);
        cy = std::min(sy, cy_total);
        cz = std::min(sz, cz_total);
        bx = ceil_div(cx_total, cx);
        by = ceil_div(cy_total, cy);
        bz = ceil_div(cz_total, cz);
        if ((int64_t)bx * by * bz < WORK_BLOCK_ROW)
            break;
        sx = cx + 1;
        sy = cy + 1;
        sz = cz + 1;
    }
    work->block_cells_x = cx;
    work->block_cells_y = cy;
    work->block_cells_z = cz;
    work->blocks_x = bx;
    work->blocks_y = by;
    work->blocks_z = bz;
    work->blocks_last_x = bx - 1;
    work->blocks_last_y = by - 1;
    work->blocks_last_z = bz - 1;
    work->block_count = bx * by * bz;
    work->last_block_cells_x = last_cells(cx_total, cx, bx);
    work->last_block_cells_y = last_cells(cy_total, cy, by);
    work->last_block_cells_z = last_cells(cz_total, cz, bz);

    const int64_t rows = std::max(work->slot_count, 1);
    work->block_changed = new (std::nothrow) std::atomic<uint8_t>[work->block_count]();
    work->block_tris = (int32_t*)std::calloc((size_t)(rows * WORK_BLOCK_ROW), sizeof(int32_t));
    const int32_t n[3] = {work->nx, work->ny, work->nz};
    int32_t** maps[6] = {&work->xgrid_block_lo, &work->xgrid_block_hi, &work->ygrid_block_lo,
                         &work->ygrid_block_hi, &work->zgrid_block_lo, &work->zgrid_block_hi};
    bool ok = work->block_changed && work->block_tris;
    for (int m = 0; m < 6; m++) {
        *maps[m] = (int32_t*)std::malloc((size_t)n[m / 2] * sizeof(int32_t));
        ok = ok && *maps[m];
    }
    if (!ok) {
        work_free_display_blocks(work);
        return false;
    }
    fill_grid_map(work->nx, cx, bx, work->xgrid_block_lo, work->xgrid_block_hi);
    fill_grid_map(work->ny, cy, by, work->ygrid_block_lo, work->ygrid_block_hi);
    fill_grid_map(work->nz, cz, bz, work->zgrid_block_lo, work->zgrid_block_hi);
    return true;
}

namespace {

// Grid cell of a depth along one axis, clamped to the grid.
int32_t cell_of(double v, double grid_min, double pitch, int32_t last)
{
    // The negated test below sends NaN to cell 0 along with negative values, and the upper bound
    // is compared in double so that a huge value is not cast to int32_t.
    const double c = std::trunc((v - grid_min) / pitch);
    if (!(c >= 0.0))
        return 0;
    return c >= (double)last ? last : (int32_t)c;
}

// Marks blocks over the ranges along X, Y and Z (ranges[axis] = {lo, hi}).
void mark_ranges(WorkModel* work, const int32_t ranges[3][2])
{
    for (int32_t bz = ranges[2][0]; bz <= ranges[2][1]; bz++)
        for (int32_t by = ranges[1][0]; by <= ranges[1][1]; by++)
            for (int32_t bx = ranges[0][0]; bx <= ranges[0][1]; bx++) {
                // Threads cutting lines of one block would otherwise all write the same cache
                // line: read first, write only what is not marked yet.
                auto& flag = work->block_changed[bx + work->blocks_x * (by + work->blocks_y * bz)];
                if (!flag.load(std::memory_order_relaxed))
                    flag.store(1, std::memory_order_relaxed);
            }
}

// removed must be ascending, because just its first and last values are read: blocks between them
// are marked too, even where material stays. The low end takes the lo map and the high end the hi
// map, so a first depth in cell 10, with 10 cells per block, also marks block 0 below the border.
void mark_line(WorkModel* work, int line_axis, int32_t a_lo, int32_t a_hi, int32_t b_lo,
               int32_t b_hi, const double* removed, int32_t n)
{
    if (n < 1)
        return;
    const int32_t last[3] = {work->last_x, work->last_y, work->last_z};
    const int32_t* lo_map[3] = {work->xgrid_block_lo, work->ygrid_block_lo, work->zgrid_block_lo};
    const int32_t* hi_map[3] = {work->xgrid_block_hi, work->ygrid_block_hi, work->zgrid_block_hi};
    const int k = line_axis;
    const double g = work->grid_min[k];
    int32_t ranges[3][2];
    ranges[k][0] = lo_map[k][cell_of(removed[0], g, work->pitch, last[k])];
    ranges[k][1] = hi_map[k][cell_of(removed[n - 1], g, work->pitch, last[k])];
    ranges[(k + 1) % 3][0] = a_lo;
    ranges[(k + 1) % 3][1] = a_hi;
    ranges[(k + 2) % 3][0] = b_lo;
    ranges[(k + 2) % 3][1] = b_hi;
    mark_ranges(work, ranges);
}

} // namespace

// A grid point on a block border along all three axes touches eight blocks; the lo and hi maps
// then give a range of two on each axis.
void work_mark_block_at(WorkModel* work, int32_t i, int32_t j, int32_t k)
{
    i = std::clamp(i, 0, work->last_x);
    j = std::clamp(j, 0, work->last_y);
    k = std::clamp(k, 0, work->last_z);
    const int32_t ranges[3][2] = {{work->xgrid_block_lo[i], work->xgrid_block_hi[i]},
                                  {work->ygrid_block_lo[j], work->ygrid_block_hi[j]},
                                  {work->zgrid_block_lo[k], work->zgrid_block_hi[k]}};
    mark_ranges(work, ranges);
}

void work_mark_blocks_x(WorkModel* work, int32_t a_block_lo, int32_t a_block_hi,
                        int32_t b_block_lo, int32_t b_block_hi, const double* removed, int32_t n)
{
    mark_line(work, 0, a_block_lo, a_block_hi, b_block_lo, b_block_hi, removed, n);
}

void work_mark_blocks_y(WorkModel* work, int32_t a_block_lo, int32_t a_block_hi,
                        int32_t b_block_lo, int32_t b_block_hi, const double* removed, int32_t n)
{
    mark_line(work, 1, a_block_lo, a_block_hi, b_block_lo, b_block_hi, removed, n);
}

void work_mark_blocks_z(WorkModel* work, int32_t a_block_lo, int32_t a_block_hi,
                        int32_t b_block_lo, int32_t b_block_hi, const double* removed, int32_t n)
{
    mark_line(work, 2, a_block_lo, a_block_hi, b_block_lo, b_block_hi, removed, n);
}

void work_mark_all_blocks(WorkModel* work)
{
    if (!work->block_changed)
        return;
    for (int32_t b = 0; b < work->block_count; ++b)
        work->block_changed[b].store(1);
}
