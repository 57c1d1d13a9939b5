/*
 * Checks the storage side of a work: how many bytes a grid takes, which grids are refused, how the
 * grid is split into blocks, and how a placement is cleaned, moved and applied to points. The
 * storage and block tests set the sizes by hand and go through work_init_grid and then work_alloc,
 * while the placement tests start from a finished box. The last test needs no work at all and
 * drives the machine globals instead.
 */
#include "work_fixture.h"

#include "defs/mach.h"
#include "nc/nc_state.h"
#include "work/blocks.h"
#include "geom/geom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// Sizes and pitch are set before work_init_grid, which derives the grid from them, and work_alloc
// comes last because it needs that result and the slot count. Returns the code of work_alloc: 1 on
// success, otherwise the reason for the refusal.
int32_t alloc_grid(WorkModel* w, int32_t nx, int32_t ny, int32_t nz, int32_t slots)
{
    w->nx = nx;
    w->ny = ny;
    w->nz = nz;
    w->pitch = 1.0;
    w->grid_min[0] = w->grid_min[1] = w->grid_min[2] = 0.0;
    w->slot_count = slots;
    work_init_grid(w);
    return work_alloc(w);
}

} // namespace

TEST(WorkStore, MemorySizeOfThreeCubedGrid)
{
    ScopedWork w;
    ASSERT_EQ(alloc_grid(w.get(), 3, 3, 3, 1), 1);
    // 27 lines of 108 bytes (a 4-byte count and 8 places of 13 bytes) make 2916, the nine
    // coordinates as doubles make 72, and the remaining 174 bytes are a fixed part of the slot.
    EXPECT_EQ(work_memory_size(w.get()), 3162);

    // A line of 10 values adds 13 bytes per value.
    double v[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    uint8_t c[10] = {};
    int32_t id[10] = {};
    ASSERT_TRUE(dexel_put_ray(4, 8, w->z_counts, w->z_depths, w->z_colours, w->z_ids, v, c, id, 10));
    // All ten values are added, not just the two beyond the stride of 8: a long line is stored
    // whole in its own block, while its 8 places in the row still count.
    EXPECT_EQ(work_memory_size(w.get()), 3162 + 130);

    // Two slots double everything but the coordinate tables.
    ScopedWork two;
    ASSERT_EQ(alloc_grid(two.get(), 3, 3, 3, 2), 1);
    EXPECT_EQ(work_memory_size(two.get()), 2 * (3162 - 72) + 72);

    // A work that was never set up has no arrays, and asking for its size must still work.
    WorkModel empty{};
    EXPECT_EQ(work_memory_size(&empty), 0);
}

TEST(WorkStore, AllocationStartsEmptyAndSlotCountBelowOneActsAsOne)
{
    for (int32_t slots : {1, 0, -3}) {
        ScopedWork w;
        ASSERT_EQ(alloc_grid(w.get(), 2, 2, 2, slots), 1);
        EXPECT_EQ(w->z_line_count, 4);
        EXPECT_EQ(w->x_line_count, 4);
        EXPECT_EQ(w->y_line_count, 4);
        EXPECT_EQ(w->block_count, 1);
        EXPECT_EQ(w->cur_slot, 0);
        EXPECT_EQ(w->top_slot, 0);
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(w->z_counts[k], 0);
            EXPECT_EQ(w->x_counts[k], 0);
            EXPECT_EQ(w->y_counts[k], 0);
        }
        // The size of exactly one slot: 12 lines of 108 bytes are 1296, the six coordinates 48 and
        // the fixed part 174, together 1518. Slot counts 0 and -3 must therefore give the same
        // total as 1.
        EXPECT_EQ(work_memory_size(w.get()), 120 + 6 + 48 + 48 + 3 * 4 * 108);
        EXPECT_EQ(w->coord_x[1], 1.0);
    }
}

// The arrays are checked one by one because no work_free follows here: a refusal has to leave
// every one of these pointers null, even when it comes from the second or third family.
TEST(WorkStore, RefusedGridsHoldNoArrays)
{
    struct Case {
        int32_t nx, ny, nz;
        int32_t code;
    };
    // Each of the first three grids overflows in one family only, so the code tells which one
    // failed. 20000 * 20000 lines of 8 values are 3.2e9, above the signed 32-bit limit of
    // 2147483647. The last grid is refused because one axis has a single coordinate and so no
    // cell.
    const Case cases[] = {
        {20000, 20000, 2, -1},    // Z lines * stride does not fit 32 bits
        {2, 20000, 20000, -5},    // X lines
        {20000, 2, 20000, -9},    // Y lines
        {70000, 70000, 2, -1},    // the line count itself does not fit
        {1, 5, 5, WORK_ALLOC_BAD_GRID},
    };
    for (const Case& c : cases) {
        WorkModel w{};
        EXPECT_EQ(alloc_grid(&w, c.nx, c.ny, c.nz, 2), c.code) << c.nx << "x" << c.ny << "x" << c.nz;
        EXPECT_EQ(w.slot_z_counts, nullptr);
        EXPECT_EQ(w.z_counts, nullptr);
        EXPECT_EQ(w.coord_x, nullptr);
        EXPECT_EQ(w.block_changed, nullptr);
        EXPECT_EQ(w.xgrid_block_lo, nullptr);
    }
}

// An element within about 1e-4 of 1 or -1 snaps to it, and the other two of its triple become 0,
// as 0.3 does beside 0.99995. In {1, 1, 1} the first one wins. Only the triple is affected: the
// 0.3 below -1.00009 stays. The last three numbers are the origin, where each value snaps alone,
// so 5 survives next to 0.99995.
TEST(WorkStore, CleanPlacement)
{
    struct Case {
        double in[12];
        double out[12];
    };
    const Case cases[] = {
        {{0.99995, 0.3, 0, -0.3, 0.99995, 1e-10, 0, -1e-10, 1, 5, -1e-10, 0.99995},
         {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 0, 1}},
        {{0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, -0.99999, 10.5, 0, 0},
         {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, -1, 10.5, 0, 0}},
        {{0.5, -1.00009, 0.2, 1, 1, 1, 0.3, 0.3, 0.3, 0, 0, 0},
         {0, -1, 0, 1, 0, 0, 0.3, 0.3, 0.3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        double out[12];
        work_clean_placement(c.in, out);
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(out[i], c.out[i]) << i;
    }
}

TEST(WorkStore, MovePlacementAndLocalPoints)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 10, 10, 10, 1), 1);
    EXPECT_EQ(w->placed, 0);
    const double there[3] = {10, 0, 0}, back[3] = {-10, 0, 0};
    work_move(w.get(), there);
    EXPECT_EQ(w->placed, 1);
    EXPECT_EQ(w->mat_min[0], 10.0);
    EXPECT_EQ(w->mat_max[0], 20.0);
    double p[3] = {13, 4, 5};
    work_point_to_local(w.get(), p);
    EXPECT_EQ(p[0], 3.0);
    EXPECT_EQ(p[1], 4.0);
    work_move(w.get(), back);
    // The flag follows the placement itself, not the fact that a move took place: moving there and
    // back clears it again.
    EXPECT_EQ(w->placed, 0);
    EXPECT_EQ(w->mat_min[0], 0.0);

    int32_t rotated = -1;
    work_query_placement(w.get(), &rotated);
    EXPECT_EQ(rotated, 0);

    // A work turned a quarter about Z and shifted: local and world agree through the
    // stored-transposed convention.
    ScopedWork r;
    r->slot_count = 1;
    const double corners[6] = {0, 0, 0, 10, 20, 5};
    // Three numbers for each local axis, then the origin: local X points along world +Y, local Y
    // along world -X, and the work is shifted by 100 in X. Local (10, 0, 0) thus lands on (100,
    // 10, 0), and the way back must return it.
    const double place[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 0, 0};
    ASSERT_EQ(work_create_box(r.get(), corners, place, 1.0), 1);
    EXPECT_EQ(r->placed, 1);
    work_query_placement(r.get(), &rotated);
    EXPECT_EQ(rotated, 1);
    const double local[3] = {10, 0, 0};
    double world[3];
    double placement[12];
    for (int i = 0; i < 9; i++)
        placement[i] = r->orient[i];
    for (int i = 0; i < 3; i++)
        placement[9 + i] = r->origin[i];
    geom_mat34_mul_point(placement, local, world);
    EXPECT_EQ(world[0], 100.0);
    EXPECT_EQ(world[1], 10.0);
    work_point_to_local(r.get(), world);
    EXPECT_EQ(world[0], 10.0);
    EXPECT_EQ(world[1], 0.0);
    EXPECT_EQ(world[2], 0.0);
}

TEST(WorkBlocks, Sizing)
{
    struct Case {
        int32_t n;
        int32_t count, cells, last_cells;
    };
    // n coordinates span n - 1 cells. For 101, blocks of 12 cells give nine per axis, the last
    // with 100 - 96 = 4 cells, and 9 * 9 * 9 = 729. Blocks do not go below 5 cells unless the axis
    // itself is shorter, as with 3 and 2.
    const Case cases[] = {
        {51, 729, 6, 2}, // 5 cells would give exactly 1,000 blocks
        {11, 8, 5, 5},
        {3, 1, 2, 2},
        {2, 1, 1, 1},
        {101, 729, 12, 4},
    };
    for (const Case& c : cases) {
        ScopedWork w;
        ASSERT_EQ(alloc_grid(w.get(), c.n, c.n, c.n, 1), 1);
        EXPECT_EQ(w->block_count, c.count) << c.n;
        EXPECT_EQ(w->block_cells_x, c.cells) << c.n;
        EXPECT_EQ(w->last_block_cells_x, c.last_cells) << c.n;
        EXPECT_EQ(w->last_block_cells_z, c.last_cells) << c.n;
        // Each undo slot has 1000 places in block_tris, so the block count must stay below that.
        EXPECT_LT(w->block_count, 1000);
    }

    ScopedWork w;
    ASSERT_EQ(alloc_grid(w.get(), 11, 11, 11, 1), 1);
    // Coordinate 5 is the border between cells 0 to 4 and 5 to 9, so it belongs to both blocks and
    // lo and hi differ. Coordinate 10 is the outer end and has only the last block.
    EXPECT_EQ(w->xgrid_block_lo[5], 0);
    EXPECT_EQ(w->xgrid_block_hi[5], 1);
    EXPECT_EQ(w->xgrid_block_lo[10], 1);
    EXPECT_EQ(w->xgrid_block_hi[10], 1);
    EXPECT_EQ(w->ygrid_block_lo[4], 0);
    EXPECT_EQ(w->ygrid_block_hi[4], 0);
    EXPECT_EQ(w->zgrid_block_lo[0], 0);


    ScopedWork one;
    one->nx = 51;
    one->ny = 30;
    one->nz = 12;
    one->pitch = 1;
    one->slot_count = 1;
    // The normal set-up would split 50 cells into several blocks. This one keeps a single block,
    // so even the last coordinate maps to block 0.
    work_init_grid_one_block(one.get());
    ASSERT_EQ(work_alloc(one.get()), 1);
    EXPECT_EQ(one->block_count, 1);
    EXPECT_EQ(one->xgrid_block_hi[50], 0);
}

TEST(WorkStore, RotaryTableAngleSet)
{
    // These globals are shared by the whole test process. The loop uses EXPECT, which does not
    // return on failure, so the restore at the end is still reached.
    const int saved_type = g_rot_type;
    double saved_pos[5];
    std::copy(g_mach_pos, g_mach_pos + 5, saved_pos);
    struct Case {
        int type;
        double r1, r2;
        int32_t want;
    };
    // Type 2 looks at both angles, type 3 only at the second, and types 0 and 1 at neither. A
    // negative angle counts as set.
    const Case cases[] = {
        {2, 0, 0, 0}, {2, 15, 0, 1}, {2, 0, -90, 1}, {3, 15, 0, 0}, {3, 0, 30, 1},
        {1, 10, 10, 0}, {0, 10, 10, 0},
    };
    for (const Case& c : cases) {
        g_rot_type = c.type;
        g_mach_pos[3] = c.r1;
        g_mach_pos[4] = c.r2;
        int32_t set = -1;
        work_rotary_is_set(&set);
        EXPECT_EQ(set, c.want) << c.type << " " << c.r1 << " " << c.r2;
    }
    g_rot_type = saved_type;
    std::copy(saved_pos, saved_pos + 5, g_mach_pos);
}
