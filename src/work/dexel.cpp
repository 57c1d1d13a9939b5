/*
 * Stores dexel lines as ascending start and end depths, in pairs, with a colour and an id beside
 * each depth. Line k owns s slots from k * s on in three parallel arrays. While its count is at
 * most s the slots hold the values; above that they hold the addresses of heap blocks, so the
 * count alone tells how to read them and must change together with them. The put, get and clone
 * functions deal with that split, while the interval editors work in place on bare value arrays
 * and know nothing of strides or blocks.
 */
#include "work/dexel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// An address takes one depth slot, two id slots or eight colour slots, so a line that moves to the
// heap needs a stride of at least 8, or its colour address would run into the next line's slots.
static_assert(sizeof(void*) == 8, "line slots hold 64-bit addresses");

namespace {

// Either the heap blocks of a long line or, from inline_slots, a view of the line's own slots.
// Only the heap form may be freed, and only through depths, where the allocation starts.
struct Blocks {
    double* depths;
    uint8_t* colours;
    int32_t* ids;
};

// memmove that accepts null pointers for an empty copy (callers may pass empty buffers).
void move_bytes(void* to, const void* from, size_t bytes)
{
    if (bytes > 0)
        std::memmove(to, from, bytes);
}

// Valid only while the line's count is above the stride; otherwise the bytes read are depths,
// colours and ids, not addresses. They are copied bytewise because a colour slot need not be
// aligned for a pointer.
Blocks read_blocks(int64_t base, const double* depths, const uint8_t* colours, const int32_t* ids)
{
    Blocks b;
    std::memcpy(&b.depths, depths + base, sizeof(void*));
    std::memcpy(&b.colours, colours + base, sizeof(void*));
    std::memcpy(&b.ids, ids + base, sizeof(void*));
    return b;
}

void store_blocks(int64_t base, double* depths, uint8_t* colours, int32_t* ids, const Blocks& b)
{
    std::memcpy(depths + base, &b.depths, sizeof(void*));
    std::memcpy(colours + base, &b.colours, sizeof(void*));
    std::memcpy(ids + base, &b.ids, sizeof(void*));
}

// One allocation for the three blocks of a line: depths, then ids, then colours.
bool alloc_blocks(int32_t count, Blocks* b)
{
    // Widest element first keeps every block aligned without padding: for 10 values the depths
    // take bytes 0 to 79, the ids 80 to 119 and the colours 120 to 129.
    const size_t n = (size_t)count;
    char* mem = (char*)std::malloc(n * (sizeof(double) + sizeof(int32_t) + 1));
    if (!mem)
        return false;
    b->depths = (double*)mem;
    b->ids = (int32_t*)(mem + n * sizeof(double));
    b->colours = (uint8_t*)(mem + n * (sizeof(double) + sizeof(int32_t)));
    return true;
}

// Source and target may overlap, since the copy goes through memmove; the callers below rely on
// this when a line is rewritten from its own storage.
void copy_values(const Blocks& to, const double* d, const uint8_t* c, const int32_t* i, int32_t n)
{
    if (n <= 0)
        return;
    move_bytes(to.depths, d, (size_t)n * sizeof(double));
    move_bytes(to.colours, c, (size_t)n);
    move_bytes(to.ids, i, (size_t)n * sizeof(int32_t));
}

Blocks inline_slots(int64_t base, double* depths, uint8_t* colours, int32_t* ids)
{
    return {depths + base, colours + base, ids + base};
}

// What an editor does beyond the values: stamp new ends (tool: end tables; plain: 0) and,
// for the tool, list removed pieces and sum the volume.
struct CutContext {
    // Null here also means that ids is not touched, so the two are given or left out together.
    uint8_t* colours;   // null: values only
    int32_t* ids;
    bool tool;
    // Low marks the new end at a, where the material below the cut stops; high marks the new end
    // at b, where the material above it starts again.
    uint8_t low_colour, high_colour;
    int32_t low_id, high_id;
    double pitch, grid_origin, weight;
    // Added to and never reset here, unlike removed_count, which starts from 0 at every cut.
    double* volume;
    double* removed;
    int32_t* removed_count;
};

// Appends one pair to the removed list. A cut lists at most one pair for each pair of the line, so
// room for as many values as the line had is enough.
void removed_piece(const CutContext& cx, double lo, double hi, double length)
{
    if (!cx.tool)
        return;
    cx.removed[*cx.removed_count] = lo;
    cx.removed[*cx.removed_count + 1] = hi;
    *cx.removed_count += 2;
    *cx.volume += length * cx.weight;
}

void stamp(const CutContext& cx, int32_t at, bool high)
{
    if (!cx.colours)
        return;
    cx.colours[at] = high ? cx.high_colour : cx.low_colour;
    cx.ids[at] = high ? cx.high_id : cx.low_id;
}

// Moves a depth along with its colour and id, so that the three arrays stay in step.
void move_value(const CutContext& cx, double* d, int32_t from, int32_t to)
{
    d[to] = d[from];
    if (cx.colours) {
        cx.colours[to] = cx.colours[from];
        cx.ids[to] = cx.ids[from];
    }
}

// Takes a to b out of the line in place. Untouched, trimmed and swallowed pairs are handled by
// compacting towards the front; a cut strictly inside one pair splits it and grows the line by
// two, so the arrays need room for two more values. Example: 0-10, 20-30 cut by 5 to 25 leaves
// 0-5, 25-30, with 5-10 and 20-25 listed as removed for the tool.
void cut_interval(const CutContext& cx, double* d, int32_t* count, double a, double b)
{
    if (cx.tool)
        *cx.removed_count = 0;
    const int32_t n = *count;
    // Less than one pair is no material, so a stray single value is dropped as well.
    if (n < 2) {
        *count = 0;
        return;
    }
    // Write position of the compaction. It never passes i, so no pair is overwritten before it has
    // been read.
    int32_t kept = 0;
    int32_t inside = -1;
    for (int32_t i = 0; i + 1 < n; i += 2) {
        const double s = d[i], e = d[i + 1];
        // The plain test keeps pairs that only touch the interval: 0-5 cut by 5 to 8 stays as it
        // is. For the tool, dexel_range_cuts decides instead.
        if (cx.tool ? !dexel_range_cuts(s, e, a, b) : (e <= a || s >= b)) {
            move_value(cx, d, i, kept);
            move_value(cx, d, i + 1, kept + 1);
            kept += 2;
        } else if (a <= s && e <= b) {
            removed_piece(cx, s, e, e - s);
        } else if (s >= a) { // and e > b: trimmed from below
            removed_piece(cx, s, b, b - s);
            d[kept] = b;
            stamp(cx, kept, true);
            move_value(cx, d, i + 1, kept + 1);
            kept += 2;
        } else if (e <= b) { // s < a: trimmed from above
            removed_piece(cx, a, e, e - a);
            move_value(cx, d, i, kept);
            d[kept + 1] = a;
            stamp(cx, kept + 1, false);
            kept += 2;
        } else { // s < a and b < e: no earlier pair was touched, so kept == i
            // Nothing has been moved or counted yet, so the split below can still work with the
            // original n and indices.
            inside = i;
            break;
        }
    }
    if (inside < 0) {
        *count = kept;
        return;
    }

    const int32_t i = inside;
    const double s = d[i], e = d[i + 1];
    if (cx.tool) {
        const double p = cx.pitch, g0 = cx.grid_origin;
        // Cell numbers relative to the grid: ia is the cell boundary at or below a, ib the one at
        // or above b (for depths from the origin upwards). With pitch 1 and origin 0, a cut from
        // 5.2 to 5.6 gives ia = 5 and ib = 6, one cell.
        const double ia = std::trunc((a - g0) / p);
        const double ib = std::trunc(std::ceil((b - g0) / p));
        if (b - a < p && ia + 1.0 == ib) {
            // a and b in one cell: leave no sliver smaller than the cell.
            if (std::trunc((e - g0) / p) == ia) {
                // The rest above the cut ends in the same cell and goes too: 0-5.8 cut by 5.2 to
                // 5.6 becomes 0-5.2, with 5.2-5.8 listed as removed. The pair is shortened instead
                // of split, so the count stays.
                d[i + 1] = a;
                stamp(cx, i + 1, false);
                cx.removed[0] = a;
                cx.removed[1] = e;
                *cx.removed_count = 2;
                *cx.volume += (b - a) * cx.weight;
                return;
            }
            if (std::trunc(std::ceil((s - g0) / p)) == ib) {
                // The mirrored case, reached only when the upper rest is kept: 5.1-9 cut by 5.2 to
                // 5.6 becomes 5.6-9, with 5.1-5.6 listed as removed.
                d[i] = b;
                stamp(cx, i, true);
                cx.removed[0] = s;
                cx.removed[1] = b;
                *cx.removed_count = 2;
                *cx.volume += (b - a) * cx.weight;
                return;
            }
        }
    }
    // Shifts from the top down so that no value is overwritten before it has moved. The old end e
    // goes to i + 3 with its colour and id: 0-10 cut by 3 to 5 becomes 0-3, 5-10.
    for (int32_t j = n - 1; j > i; j--)
        move_value(cx, d, j, j + 2);
    d[i + 1] = a;
    stamp(cx, i + 1, false);
    d[i + 2] = b;
    stamp(cx, i + 2, true);
    *count = n + 2;
    removed_piece(cx, a, b, b - a);
}

} // namespace

// Copies nothing: the result points into the slots or the heap blocks and goes stale once the line
// is stored anew or its blocks are freed.
DexelLine dexel_line(int32_t k, int32_t s, const int32_t* counts, double* depths,
                     uint8_t* colours, int32_t* ids)
{
    // Widened before multiplying, since line number times stride can exceed 32 bits on a large
    // grid.
    const int64_t base = (int64_t)k * s;
    const int32_t c = counts[k];
    if (c > s) {
        Blocks b = read_blocks(base, depths, colours, ids);
        return {c, b.depths, b.colours, b.ids};
    }
    return {c, depths + base, colours + base, ids + base};
}

const double* dexel_line_depths(int32_t k, int32_t s, const int32_t* counts, const double* depths)
{
    const int64_t base = (int64_t)k * s;
    if (counts[k] > s) {
        const double* block;
        std::memcpy(&block, depths + base, sizeof(void*));
        return block;
    }
    return depths + base;
}

// Does not look at the count: the caller must know that the line is on the heap, or a depth would
// be freed as an address. One free releases ids and colours too. The slots keep the old address,
// so they must be rewritten before the line is read again.
void dexel_free_blocks(int32_t k, int32_t s, double* depths)
{
    void* block;
    std::memcpy(&block, depths + (int64_t)k * s, sizeof(void*));
    std::free(block);
}

// The copy is on the heap even when the source is inline. Its owner either releases it with
// dexel_free_clone or hands it to a line with dexel_set_blocks. On failure *copy is left
// unchanged.
bool dexel_clone_blocks(const DexelLine& src, DexelLine* copy)
{
    Blocks b;
    if (!alloc_blocks(src.count, &b))
        return false;
    copy_values(b, src.depths, src.colours, src.ids, src.count);
    *copy = {src.count, b.depths, b.colours, b.ids};
    return true;
}

// Stores the addresses only. The caller sets the count, which must be above the stride, and deals
// with blocks the line held before. The line then owns the blocks, so they must share one
// allocation starting at depths, as a clone's do.
void dexel_set_blocks(int32_t k, int32_t s, double* depths, uint8_t* colours, int32_t* ids,
                      const DexelLine& blocks)
{
    store_blocks((int64_t)k * s, depths, colours, ids, {blocks.depths, blocks.colours, blocks.ids});
}

void dexel_free_clone(const DexelLine& copy)
{
    std::free(copy.depths);
}

// Replaces the whole line, moving it between slots and heap as the new count requires. The new
// values may come from the line's own storage, which fixes the order of the steps in each branch.
// When memory runs out it returns false with the old values and count intact; a negative count
// stores an empty line.
bool dexel_put_ray(int32_t k, int32_t s, int32_t* counts, double* depths, uint8_t* colours,
                   int32_t* ids, const double* new_depths, const uint8_t* new_colours,
                   const int32_t* new_ids, int32_t new_count)
{
    const int64_t base = (int64_t)k * s;
    const int32_t old = counts[k];
    const int32_t c = std::max(new_count, 0);
    if (old > s && c > s) {
        Blocks cur = read_blocks(base, depths, colours, ids);
        if (c == old) {
            copy_values(cur, new_depths, new_colours, new_ids, c);
        } else {
            Blocks fresh;
            if (!alloc_blocks(c, &fresh))
                return false;
            // Copied before the old blocks are freed, as the source may lie in them.
            copy_values(fresh, new_depths, new_colours, new_ids, c);
            std::free(cur.depths);
            store_blocks(base, depths, colours, ids, fresh);
        }
    } else if (old > s) {
        // Back inline; the new values may live in the old blocks, so free them last.
        Blocks cur = read_blocks(base, depths, colours, ids);
        // The addresses were read into cur first, because this copy overwrites the slots that held
        // them.
        copy_values(inline_slots(base, depths, colours, ids), new_depths, new_colours, new_ids, c);
        std::free(cur.depths);
    } else if (c <= s) {
        copy_values(inline_slots(base, depths, colours, ids), new_depths, new_colours, new_ids, c);
    } else {
        Blocks fresh;
        if (!alloc_blocks(c, &fresh))
            return false;
        // Copied before store_blocks, which writes addresses over the inline values that may be
        // the source.
        copy_values(fresh, new_depths, new_colours, new_ids, c);
        store_blocks(base, depths, colours, ids, fresh);
    }
    counts[k] = c;
    return true;
}

bool dexel_put_ray_dir(WorkModel* work, int32_t direction, int32_t i, int32_t j,
                       const double* new_depths, const uint8_t* new_colours,
                       const int32_t* new_ids, int32_t new_count)
{
    if (direction == 2)
        return dexel_put_ray(j * work->nx + i, work->stride_z, work->z_counts, work->z_depths,
                             work->z_colours, work->z_ids, new_depths, new_colours, new_ids,
                             new_count);
    if (direction == 1)
        return dexel_put_ray(j * work->nz + i, work->stride_y, work->y_counts, work->y_depths,
                             work->y_colours, work->y_ids, new_depths, new_colours, new_ids,
                             new_count);
    return dexel_put_ray(j * work->ny + i, work->stride_x, work->x_counts, work->x_depths,
                         work->x_colours, work->x_ids, new_depths, new_colours, new_ids, new_count);
}

// Recolours a line without changing its length, so new_colours must hold counts[k] values. The
// colour slots carry their own block address, which is why the depths are not needed here.
void dexel_put_ray_colours(int32_t k, int32_t s, const int32_t* counts, uint8_t* colours,
                           const uint8_t* new_colours)
{
    const int64_t base = (int64_t)k * s;
    const int32_t c = counts[k];
    uint8_t* to = colours + base;
    if (c > s)
        std::memcpy(&to, colours + base, sizeof(void*));
    move_bytes(to, new_colours, (size_t)c);
}

// The output buffers must hold counts[k] values, which can be more than the stride.
void dexel_get_ray(int32_t k, int32_t s, const int32_t* counts, const double* depths,
                   const uint8_t* colours, const int32_t* ids, double* out_depths,
                   uint8_t* out_colours, int32_t* out_ids, int32_t* out_count)
{
    // The casts only satisfy dexel_line's signature; nothing is written through the pointers.
    DexelLine l = dexel_line(k, s, counts, (double*)depths, (uint8_t*)colours, (int32_t*)ids);
    move_bytes(out_depths, l.depths, (size_t)l.count * sizeof(double));
    move_bytes(out_colours, l.colours, (size_t)l.count);
    move_bytes(out_ids, l.ids, (size_t)l.count * sizeof(int32_t));
    *out_count = l.count;
}

// Returns no count, so the caller has to take the length from counts[k].
void dexel_get_ray_colours(int32_t k, int32_t s, const int32_t* counts, const uint8_t* colours,
                           uint8_t* out_colours)
{
    const int64_t base = (int64_t)k * s;
    const int32_t c = counts[k];
    const uint8_t* from = colours + base;
    if (c > s)
        std::memcpy(&from, colours + base, sizeof(void*));
    move_bytes(out_colours, from, (size_t)c);
}

void dexel_get_ray_depths(int32_t k, int32_t s, const int32_t* counts, const double* depths,
                          double* out_depths, int32_t* out_count)
{
    const int32_t c = counts[k];
    move_bytes(out_depths, dexel_line_depths(k, s, counts, depths), (size_t)c * sizeof(double));
    *out_count = c;
}

void dexel_get_ray_depths_ids(int32_t k, int32_t s, const int32_t* counts, const double* depths,
                              const int32_t* ids, double* out_depths, int32_t* out_ids,
                              int32_t* out_count)
{
    const int64_t base = (int64_t)k * s;
    const int32_t c = counts[k];
    const int32_t* from = ids + base;
    if (c > s)
        std::memcpy(&from, ids + base, sizeof(void*));
    move_bytes(out_depths, dexel_line_depths(k, s, counts, depths), (size_t)c * sizeof(double));
    move_bytes(out_ids, from, (size_t)c * sizeof(int32_t));
    *out_count = c;
}

void dexel_get_ray_depths_colours(int32_t k, int32_t s, const int32_t* counts,
                                  const double* depths, const uint8_t* colours,
                                  double* out_depths, uint8_t* out_colours, int32_t* out_count)
{
    const int32_t c = counts[k];
    move_bytes(out_depths, dexel_line_depths(k, s, counts, depths), (size_t)c * sizeof(double));
    dexel_get_ray_colours(k, s, counts, colours, out_colours);
    *out_count = c;
}

// Element 0 of end_colours and end_ids goes to a new end at a, element 1 to one at b.
void dexel_cut_interval_tool(double* depths, uint8_t* colours, int32_t* ids, int32_t* count,
                             double pitch, double grid_origin, double weight, double* volume,
                             double* removed, int32_t* removed_count, double a, double b,
                             const uint8_t end_colours[2], const int32_t end_ids[2])
{
    CutContext cx{colours, ids, true, end_colours[0], end_colours[1], end_ids[0], end_ids[1],
                  pitch, grid_origin, weight, volume, removed, removed_count};
    cut_interval(cx, depths, count, a, b);
}

void dexel_cut_interval_plain(double* depths, uint8_t* colours, int32_t* ids, int32_t* count,
                              double a, double b)
{
    // The null volume and removed pointers are never followed, as every use of them depends on the
    // tool flag.
    CutContext cx{colours, ids, false, 0, 0, 0, 0, 0.0, 0.0, 0.0, nullptr, nullptr, nullptr};
    cut_interval(cx, depths, count, a, b);
}

void dexel_cut_interval_depths(double* depths, int32_t* count, double a, double b)
{
    CutContext cx{nullptr, nullptr, false, 0, 0, 0, 0, 0.0, 0.0, 0.0, nullptr, nullptr, nullptr};
    cut_interval(cx, depths, count, a, b);
}

// Joins a to b with the material already there. Ranges that merely touch merge, so 10-20 with 2 to
// 10 added becomes 2-20. The depths must be whole pairs in ascending order, with room for two more
// values.
void dexel_add_interval_depths(double* depths, int32_t* count, double a, double b)
{
    if (a >= b)
        return;
    double* d = depths;
    const int32_t n = *count;
    if (n < 2) {
        d[0] = a;
        d[1] = b;
        *count = 2;
        return;
    }
    // A single pair is settled without the working copy: the new range goes before it, after it or
    // is merged into it.
    if (n == 2) {
        const double s = d[0], e = d[1];
        if (s > b) {
            d[0] = a;
            d[1] = b;
            d[2] = s;
            d[3] = e;
            *count = 4;
        } else if (a > e) {
            d[2] = a;
            d[3] = b;
            *count = 4;
        } else {
            d[0] = std::min(s, a);
            d[1] = std::max(e, b);
        }
        return;
    }
    // Wholly before the first pair: everything shifts up by two, with memmove because the ranges
    // overlap.
    if (d[0] > b) {
        move_bytes(d + 2, d, (size_t)n * sizeof(double));
        d[0] = a;
        d[1] = b;
        *count = n + 2;
        return;
    }
    if (a > d[n - 1]) {
        d[n] = a;
        d[n + 1] = b;
        *count = n + 2;
        return;
    }
    // Rebuild from a working copy (grown as needed; lines have no fixed length limit).
    thread_local std::vector<double> copy;
    // The output can grow ahead of the reading position when a pair is inserted, so the old values
    // are read from the copy.
    copy.assign(d, d + n);
    int32_t out = 0;
    int32_t i = 0;
    while (i < n && copy[i + 1] < a) {
        d[out++] = copy[i];
        d[out++] = copy[i + 1];
        i += 2;
    }
    // The new range fits into a gap: 0-2, 8-9 with 4 to 5 added becomes 0-2, 4-5, 8-9.
    if (i < n && copy[i] > b) {
        d[out++] = a;
        d[out++] = b;
    } else if (i < n) {
        double lo = std::min(copy[i], a);
        double hi = std::max(copy[i + 1], b);
        i += 2;
        // Each pair taken in can push hi further, so the test uses the current hi. For 0-2, 5-7,
        // 9-12 with 6 to 9 added, lo is 5 and hi 9; the pair 9-12 touches it, and the result is
        // 0-2, 5-12.
        while (i < n && copy[i] <= hi) {
            hi = std::max(hi, copy[i + 1]);
            i += 2;
        }
        d[out++] = lo;
        d[out++] = hi;
    }
    while (i < n) {
        d[out++] = copy[i];
        d[out++] = copy[i + 1];
        i += 2;
    }
    *count = out;
}
