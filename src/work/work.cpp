/*
 * Owns the memory of a work: it judges a grid's size, allocates the slots with their line arrays
 * and coordinate tables, points the views at the current slot and releases everything again. Grid
 * set-up comes first, because work_alloc relies on the line counts, strides and display blocks it
 * leaves behind. The slot tables own the arrays, while the plain fields such as z_counts are
 * borrowed pointers that work_undo_select refreshes from cur_slot. Further functions check
 * coordinate ranges, keep the placement of the work consistent and report its memory use.
 */
#include "work/work.h"

#include "defs/mach.h"
#include "defs/nc_modal.h"
#include "work/blocks.h"
#include "work/dexel.h"
#include "geom/geom.h"
#include "geom/tri.h"
#include "plat/pages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

WorkModel g_works[WORK_MAX];
int32_t g_cur_work = 0;
int32_t g_work_defined = 0;
// work_alloc_size recognises this work and g_diff_work by address and leaves out the extra memory
// it reckons for other works.
WorkModel g_target_work;
WorkModel g_diff_work;
int64_t g_work_size_limit = WORK_SIZE_LIMIT;

namespace {

// A slot_count of zero or less counts as one slot, so there is always a slot 0 for the current
// state.
int32_t slots_of(const WorkModel* work)
{
    return std::max(work->slot_count, 1);
}

// A line count that fits 32 bits, or -1.
int32_t line_count_of(int32_t a, int32_t b)
{
    // The product is formed in 64 bits: 50000 x 50000 is 2,500,000,000, which passes INT32_MAX and
    // gives -1. unfit_family_code later turns that -1 into a refusal.
    int64_t n = (int64_t)a * b;
    return n >= 0 && n <= INT32_MAX ? (int32_t)n : -1;
}

void init_grid_common(WorkModel* work)
{
    work->last_x = work->nx - 1;
    work->last_y = work->ny - 1;
    work->last_z = work->nz - 1;
    work->pitch_sq = work->pitch * work->pitch;
    work->stride_x = work->stride_y = work->stride_z = WORK_STRIDE;
    work->z_line_count = line_count_of(work->nx, work->ny);
    work->x_line_count = line_count_of(work->ny, work->nz);
    work->y_line_count = line_count_of(work->nz, work->nx);
}

// The fifteen slot tables, in their order.
struct SlotTables {
    // Holds the addresses of the table fields, not the tables, so that a loop can both allocate
    // into the fields and reset them to null.
    void*** table[15];
};

SlotTables slot_tables(WorkModel* work)
{
    return {{(void***)&work->slot_z_counts, (void***)&work->slot_y_counts,
             (void***)&work->slot_x_counts, (void***)&work->slot_z_depths,
             (void***)&work->slot_y_depths, (void***)&work->slot_x_depths,
             (void***)&work->slot_z_colours, (void***)&work->slot_y_colours,
             (void***)&work->slot_x_colours, (void***)&work->slot_z_ids,
             (void***)&work->slot_y_ids, (void***)&work->slot_x_ids,
             (void***)&work->slot_mat_max, (void***)&work->slot_mat_min,
             (void***)&work->slot_face_flags}};
}

void free_slot_tables(WorkModel* work)
{
    SlotTables t = slot_tables(work);
    // The null left in slot_z_counts is what makes a repeated work_free skip the per-slot release.
    for (void*** table : t.table) {
        std::free(*table);
        *table = nullptr;
    }
}

// One family's four arrays in one slot, with their failure codes.
struct FamilyAlloc {
    int32_t line_count;
    int32_t stride;
    int32_t** counts;
    double** depths;
    uint8_t** colours;
    int32_t** ids;
    // The Z family starts at -1, X at -5 and Y at -9, so a failed depths array of X reports -6.
    // The last code of Y, -12, is also used for the bounds and face flags of a slot.
    int32_t code;   // code of the counts array; depths code-1, colours code-2, ids code-3
};

// Allocates one family whose values fit 32-bit indices (work_alloc has judged the grid);
// returns 0 or the failure code. Sizes in 64 bits. Each array starts on a cache-line boundary
// (with the stride of 8 every line's depth slots then fill exactly one 64-byte line, and its
// ids half of one), a large one on a huge page where the kernel gives them.
int32_t alloc_family(const FamilyAlloc& f, int32_t s)
{
    const size_t lines = (size_t)f.line_count;
    const size_t values = lines * (size_t)f.stride;
    f.counts[s] = (int32_t*)plat_pages_alloc(lines * sizeof(int32_t));
    if (!f.counts[s])
        return f.code;
    // The counts must start at zero because a count above the stride marks an overflow line, whose
    // depth slots are then read as block addresses.
    std::memset(f.counts[s], 0, lines * sizeof(int32_t));
    f.depths[s] = (double*)plat_pages_alloc(values * sizeof(double));
    if (!f.depths[s])
        return f.code - 1;
    f.colours[s] = (uint8_t*)plat_pages_alloc(values);
    if (!f.colours[s])
        return f.code - 2;
    f.ids[s] = (int32_t*)plat_pages_alloc(values * sizeof(int32_t));
    if (!f.ids[s])
        return f.code - 3;
    return 0;
}

// Releases one slot: with its overflow blocks when the slot held a state.
void free_slot(WorkModel* work, int32_t s, bool held_state)
{
    struct Fam {
        int32_t stride, lines;
        int32_t** counts;
        double** depths;
        uint8_t** colours;
        int32_t** ids;
    };
    const Fam fams[3] = {
        {work->stride_x, work->x_line_count, work->slot_x_counts, work->slot_x_depths,
         work->slot_x_colours, work->slot_x_ids},
        {work->stride_y, work->y_line_count, work->slot_y_counts, work->slot_y_depths,
         work->slot_y_colours, work->slot_y_ids},
        {work->stride_z, work->z_line_count, work->slot_z_counts, work->slot_z_depths,
         work->slot_z_colours, work->slot_z_ids},
    };
    for (const Fam& f : fams) {
        if (!f.counts)
            continue;
        if (held_state && f.counts[s] && f.depths[s] && f.colours[s] && f.ids[s]) {
            work_free_lines(f.stride, f.lines, f.counts[s], f.depths[s], f.colours[s], f.ids[s]);
        } else {
            plat_pages_free(f.counts[s]);
            plat_pages_free(f.depths[s]);
            plat_pages_free(f.colours[s]);
            plat_pages_free(f.ids[s]);
        }
        f.counts[s] = nullptr;
        f.depths[s] = nullptr;
        f.colours[s] = nullptr;
        f.ids[s] = nullptr;
    }
    if (work->slot_mat_max) {
        std::free(work->slot_mat_max[s]);
        work->slot_mat_max[s] = nullptr;
    }
    if (work->slot_mat_min) {
        std::free(work->slot_mat_min[s]);
        work->slot_mat_min[s] = nullptr;
    }
    if (work->slot_face_flags) {
        std::free(work->slot_face_flags[s]);
        work->slot_face_flags[s] = nullptr;
    }
}

// Drops the borrowed pointers without releasing anything, as the slots own the arrays.
void clear_views(WorkModel* work)
{
    work->z_counts = work->x_counts = work->y_counts = nullptr;
    work->z_depths = work->x_depths = work->y_depths = nullptr;
    work->z_colours = work->x_colours = work->y_colours = nullptr;
    work->z_ids = work->x_ids = work->y_ids = nullptr;
    work->mat_max = work->mat_min = nullptr;
    work->face_flags = nullptr;
}

void free_coords(WorkModel* work)
{
    std::free(work->coord_x);
    std::free(work->coord_y);
    std::free(work->coord_z);
    work->coord_x = work->coord_y = work->coord_z = nullptr;
}

// Each coordinate is computed from its index, so rounding errors do not add up along the axis:
// pitch 0.5 and min -2 give -0.5 at k = 3. Returns null when the memory is not there, and the
// caller owns the table.
double* coord_table(int32_t n, double pitch, double min)
{
    double* t = (double*)std::malloc((size_t)n * sizeof(double));
    if (t)
        for (int32_t k = 0; k < n; k++)
            t[k] = k * pitch + min;
    return t;
}

} // namespace

bool work_coords_in_range(const double* v, int n)
{
    // Written as a negated "less than" so that a NaN, which fails every comparison, is refused as
    // well.
    for (int i = 0; i < n; i++)
        if (!(std::fabs(v[i]) < WORK_COORD_RANGE))
            return false;
    return true;
}

bool work_stock_in_range(const WorkModel* work)
{
    if (!work_coords_in_range(work->orient, 9) || !work_coords_in_range(work->origin, 3) ||
        !work_coords_in_range(&work->pitch, 1))
        return false;
    const int32_t counts[3] = {work->nx, work->ny, work->nz};
    for (int i = 0; i < 3; i++) {
        // The range is tested at index 1 and index n - 2, the second and the last but one
        // coordinate of the axis. With 10 coordinates that is grid_min + pitch and grid_min + 8 *
        // pitch; the outermost two may lie beyond the range.
        const double first = work->grid_min[i] + work->pitch;
        const double last = work->grid_min[i] + (counts[i] - 2.0) * work->pitch;
        if (!(first > -WORK_COORD_RANGE) || !(last < WORK_COORD_RANGE))
            return false;
    }
    return true;
}

namespace {

// The failure code of the first family (Z, X, Y) whose values do not fit 32-bit indices, 0 when
// all fit.
int32_t unfit_family_code(const WorkModel* work)
{
    const int32_t lines[3] = {work->z_line_count, work->x_line_count, work->y_line_count};
    const int32_t codes[3] = {-1, -5, -9};
    // The limit is on values, not lines: with a stride of 8, 268,435,455 lines still fit
    // (2,147,483,640 values) and one more line does not.
    for (int f = 0; f < 3; f++)
        if (lines[f] < 0 || (int64_t)lines[f] * WORK_STRIDE > INT32_MAX)
            return codes[f];
    return 0;
}

// Whether work_alloc refuses the grid for its size.
bool grid_too_large(const WorkModel* work)
{
    return unfit_family_code(work) != 0 || work_alloc_size(work) > g_work_size_limit;
}

// The display blocks of a grid that will be made: their maps run over every coordinate of each
// axis, which for a grid of billions would take seconds and gigabytes before work_alloc refused it.
void setup_blocks(WorkModel* work, int32_t start_x, int32_t start_y, int32_t start_z)
{
    if (grid_too_large(work))
        work_free_display_blocks(work);
    else
        work_setup_display_blocks(work, start_x, start_y, start_z);
}

} // namespace

void work_init_grid(WorkModel* work)
{
    // The line counts must be set before setup_blocks, which judges the grid by them.
    init_grid_common(work);
    setup_blocks(work, 5, 5, 5);
}

void work_init_grid_one_block(WorkModel* work)
{
    init_grid_common(work);
    setup_blocks(work, work->nx, work->ny, work->nz);
}

int64_t work_alloc_size(const WorkModel* work)
{
    // In doubles: a grid of 32-bit counts can pass what 64 bits hold.
    auto lines = [](double x, double y, double z) { return x * y + y * z + z * x; };
    // A line takes 4 bytes for its count and 13 for each value: 8 for the depth, 1 for the colour
    // and 4 for the id. With a stride of 8 that is 108 bytes.
    const double stride = WORK_STRIDE, per_line = 4.0 + 13.0 * stride;
    const double n[3] = {(double)work->nx, (double)work->ny, (double)work->nz};
    double size = slots_of(work) * lines(n[0], n[1], n[2]) * per_line + 8.0 * (n[0] + n[1] + n[2]);
    // Other works are also charged for one more set of counts and depths, and for a single-slot
    // grid with 10 more coordinates on each axis. A 100 x 100 x 100 grid with one slot and a
    // stride of 8 needs 3,242,400 bytes by itself and is reckoned at 9,205,440 with these
    // additions.
    if (work != &g_target_work && work != &g_diff_work) {
        size += lines(n[0], n[1], n[2]) * (4.0 + 8.0 * stride);
        size += lines(n[0] + 10, n[1] + 10, n[2] + 10) * per_line + 8.0 * (n[0] + n[1] + n[2] + 30);
    }
    // 9e18 lies just below the largest 64-bit integer. Converting a larger double would be
    // undefined, so such a size becomes INT64_MAX.
    return size < 9e18 ? (int64_t)size : INT64_MAX;
}

// Returns 1, or a code that tells which step failed. Each failing path releases the display
// blocks, so the grid must be set up again before another try.
int32_t work_alloc(WorkModel* work)
{
    if (work->nx < 2 || work->ny < 2 || work->nz < 2) {
        work_free_display_blocks(work);
        return WORK_ALLOC_BAD_GRID;
    }
    // Tested before block_changed, because setup_blocks makes no display blocks for such a grid:
    // the caller then gets the size code and not WORK_ALLOC_NO_BLOCKS.
    if (grid_too_large(work)) {
        work_free_display_blocks(work);
        const int32_t unfit = unfit_family_code(work);
        return unfit != 0 ? unfit : WORK_ALLOC_TOO_LARGE;
    }
    if (!work->block_changed) {
        work_free_display_blocks(work);
        return WORK_ALLOC_NO_BLOCKS;
    }
    const int32_t slots = slots_of(work);
    // Creators may set slot_count after the grid set-up: size the per-slot block rows now.
    std::free(work->block_tris);
    work->block_tris = (int32_t*)std::calloc((size_t)slots * WORK_BLOCK_ROW, sizeof(int32_t));
    if (!work->block_tris) {
        work_free_display_blocks(work);
        return WORK_ALLOC_NO_BLOCKS;
    }
    work->cur_slot = 0;
    work->top_slot = 0;
    clear_views(work);

    // The table pointers are overwritten here, so slots from an earlier allocation must have been
    // released with work_free beforehand. The zeroed entries let the clean-up below run over all
    // slots, including those that were never reached.
    SlotTables t = slot_tables(work);
    for (void*** table : t.table)
        *table = (void**)std::calloc((size_t)slots, sizeof(void*));
    // A separate loop, so that every table field holds either a fresh table or null before
    // free_slot_tables hands them all to free.
    for (void*** table : t.table) {
        if (!*table) {
            free_slot_tables(work);
            work_free_display_blocks(work);
            return -1;
        }
    }

    int32_t code = 0;
    for (int32_t s = 0; s < slots && code == 0; s++) {
        const FamilyAlloc fams[3] = {
            {work->z_line_count, work->stride_z, work->slot_z_counts, work->slot_z_depths,
             work->slot_z_colours, work->slot_z_ids, -1},
            {work->x_line_count, work->stride_x, work->slot_x_counts, work->slot_x_depths,
             work->slot_x_colours, work->slot_x_ids, -5},
            {work->y_line_count, work->stride_y, work->slot_y_counts, work->slot_y_depths,
             work->slot_y_colours, work->slot_y_ids, -9},
        };
        // The first failure sticks: once code is set, the remaining families are skipped and their
        // entries stay null.
        for (const FamilyAlloc& f : fams)
            if (code == 0)
                code = alloc_family(f, s);
        if (code != 0)
            break;
        work->slot_mat_max[s] = (double*)std::calloc(3, sizeof(double));
        work->slot_mat_min[s] = (double*)std::calloc(3, sizeof(double));
        work->slot_face_flags[s] = (uint8_t*)std::calloc(6, 1);
        if (!work->slot_mat_max[s] || !work->slot_mat_min[s] || !work->slot_face_flags[s])
            code = -12;
    }
    if (code == 0) {
        work->coord_z = coord_table(work->nz, work->pitch, work->grid_min[2]);
        if (!work->coord_z)
            code = -10001;
    }
    if (code == 0) {
        work->coord_y = coord_table(work->ny, work->pitch, work->grid_min[1]);
        if (!work->coord_y)
            code = -10002;
    }
    if (code == 0) {
        work->coord_x = coord_table(work->nx, work->pitch, work->grid_min[0]);
        if (!work->coord_x)
            code = -10003;
    }
    if (code != 0) {
        // No slot has held a state yet: counts are zero, so no overflow blocks exist.
        for (int32_t s = 0; s < slots; s++)
            free_slot(work, s, false);
        free_slot_tables(work);
        free_coords(work);
        work_free_display_blocks(work);
        return code;
    }
    // cur_slot is 0 here, so the views start on the first slot, whose lines are all empty.
    work_undo_select(work);
    return 1;
}

// Must follow every change of cur_slot, otherwise the views go on reading and writing the former
// slot. Nothing is copied: a write through a view changes the slot itself.
void work_undo_select(WorkModel* work)
{
    const int32_t s = work->cur_slot;
    work->z_counts = work->slot_z_counts[s];
    work->z_depths = work->slot_z_depths[s];
    work->z_colours = work->slot_z_colours[s];
    work->z_ids = work->slot_z_ids[s];
    work->x_counts = work->slot_x_counts[s];
    work->x_depths = work->slot_x_depths[s];
    work->x_colours = work->slot_x_colours[s];
    work->x_ids = work->slot_x_ids[s];
    work->y_counts = work->slot_y_counts[s];
    work->y_depths = work->slot_y_depths[s];
    work->y_colours = work->slot_y_colours[s];
    work->y_ids = work->slot_y_ids[s];
    work->mat_max = work->slot_mat_max[s];
    work->mat_min = work->slot_mat_min[s];
    work->face_flags = work->slot_face_flags[s];
}

void work_free_lines(int32_t stride, int32_t line_count, int32_t* counts, double* depths,
                     uint8_t* colours, int32_t* ids)
{
    // The blocks go first, as their addresses are found through the depth array that is released
    // below.
    for (int32_t k = 0; k < line_count; k++)
        if (counts[k] > stride)
            dexel_free_blocks(k, stride, depths);
    plat_pages_free(counts);
    plat_pages_free(depths);
    plat_pages_free(colours);
    plat_pages_free(ids);
}

// Uses slot_count, the strides and the line counts to find what to release, so it must run before
// a new grid set-up changes them.
void work_free(WorkModel* work)
{
    work_free_display_blocks(work);
    free_coords(work);
    if (work->slot_z_counts) {
        const int32_t slots = slots_of(work);
        // Slots above top_slot have never held a state, so their lines need no search for overflow
        // blocks.
        for (int32_t s = 0; s < slots; s++)
            free_slot(work, s, s <= work->top_slot);
    }
    free_slot_tables(work);
    clear_views(work);
}

void work_point_to_local(const WorkModel* work, double p[3])
{
    if (!work->placed)
        return;
    double q[3];
    // The translation is undone before the rotation. With the origin at (10, 0, 0), the point (12,
    // 0, 0) first becomes (2, 0, 0) and is then turned by inv_orient. The result goes through q,
    // so p is not overwritten while it is being read.
    vec_add(p, work->neg_origin, q);
    geom_mat3_mul_vec(work->inv_orient, q, p);
}

// Sets the flag that lets work_point_to_local skip its arithmetic, so it has to be called after a
// change of origin or orient. The comparison is exact: an origin component of 1e-12 already counts
// as placed.
void work_update_placed(WorkModel* work)
{
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool plain = work->origin[0] == 0.0 && work->origin[1] == 0.0 && work->origin[2] == 0.0;
    for (int i = 0; i < 9 && plain; i++)
        plain = work->orient[i] == identity[i];
    work->placed = plain ? 0 : 1;
}

void work_move(WorkModel* work, const double v[3])
{
    for (int i = 0; i < 3; i++) {
        work->origin[i] += v[i];
        // neg_origin is kept as the opposite of origin, since work_point_to_local adds it instead
        // of subtracting origin.
        work->neg_origin[i] -= v[i];
        // The bounds are views into a slot and are null until work_alloc has selected one.
        if (work->mat_min)
            work->mat_min[i] += v[i];
        if (work->mat_max)
            work->mat_max[i] += v[i];
    }
    work_update_placed(work);
}

// Takes three rows of a rotation followed by three more numbers, which are only snapped. Values
// within 1e-9 of zero become 0 and those within 1e-4 of 1 or -1 become exactly that. The work is
// done in r, so in and out may be the same array.
void work_clean_placement(const double in[12], double out[12])
{
    double r[12];
    for (int i = 0; i < 12; i++) {
        double v = in[i];
        if (std::fabs(v) < 1e-9)
            v = 0.0;
        else if (std::fabs(v + 1.0) <= 1e-4)
            v = -1.0;
        else if (std::fabs(v - 1.0) <= 1e-4)
            v = 1.0;
        r[i] = v;
    }
    for (int row = 0; row < 3; row++) {
        double* m = r + 3 * row;
        for (int c = 0; c < 3; c++) {
            // In a row of unit length a 1 or -1 leaves nothing for the other two, so they are
            // cleared: (0.99995, 0.005, 0) ends as (1, 0, 0). The first such entry wins, because
            // it clears the others before the loop reaches them.
            if (m[c] == 1.0 || m[c] == -1.0) {
                m[(c + 1) % 3] = 0.0;
                m[(c + 2) % 3] = 0.0;
            }
        }
    }
    std::memcpy(out, r, sizeof r);
}

void work_query_placement(const WorkModel* work, int32_t* rotated)
{
    *rotated = geom_orientation_code(work->orient) != 1 ? 1 : 0;
}

// Type 2 looks at positions 3 and 4, type 3 at position 4 alone, and any other type reports 0. The
// test is for exactly zero, so the smallest offset counts as set.
void work_rotary_is_set(int32_t* rotary_set)
{
    if (g_rot_type == 2)
        *rotary_set = g_mach_pos[3] != 0.0 || g_mach_pos[4] != 0.0 ? 1 : 0;
    else if (g_rot_type == 3)
        *rotary_set = g_mach_pos[4] != 0.0 ? 1 : 0;
    else
        *rotary_set = 0;
}

int64_t work_memory_size(const WorkModel* work)
{
    if (work->nx == 0)
        return 0;
    const int64_t slots = slots_of(work);
    // Per slot: fifteen table pointers of 8 bytes make 120, the face flags 6, and the two bounds
    // of three doubles 48. The coordinate tables are counted once, as all slots share them.
    int64_t size = slots * 120 + slots * 6 + slots * 48 +
                   8 * ((int64_t)work->nx + work->ny + work->nz);
    struct Fam {
        int32_t stride, lines;
        int32_t* const* counts;
    };
    const Fam fams[3] = {{work->stride_z, work->z_line_count, work->slot_z_counts},
                         {work->stride_x, work->x_line_count, work->slot_x_counts},
                         {work->stride_y, work->y_line_count, work->slot_y_counts}};
    for (int64_t s = 0; s < slots; s++) {
        for (const Fam& f : fams) {
            size += (int64_t)f.lines * (4 + 13 * (int64_t)f.stride);
            // Without allocated counts the slot is reckoned as if no line overflowed.
            if (!f.counts || !f.counts[s])
                continue;
            for (int32_t k = 0; k < f.lines; k++)
                if (f.counts[s][k] > f.stride)
                    size += 13 * (int64_t)f.counts[s][k];
        }
    }
    return size;
}
