// Work offset: grows the material of a work by a distance r (r > 0) or shrinks it (r < 0) and
// leaves the result in a second work, the source staying unchanged. Growing is by a ball
// (Normal), vertically only (Z) or by a horizontal disc (Horizon); shrinking always removes a
// ball of radius |r| around every boundary value. Every source line drives changes in the
// destination lines of its own family and of the two crossing families through the kernels
// below; the finishing passes are in work/work_offset_trim.h. The clamped variant builds the
// comparison model of the difference painting from the product model.
//
// Notation: a line of family F (axis t) lies at (i, j), i along F's first in-plane axis u and
// j along its second v, in line-index order (Z lines: u = X, v = Y; X lines: u = Y, v = Z;
// Y lines: u = Z, v = X). The u family of F runs along u, the v family along v. For r > 0 the
// destination grid has n = ceil(|r|/p) more coordinates at each end of every axis (margin
// m = n): source index i is destination index i + m. For r <= 0 (and the clamped variant) the
// grids are equal and m = 0. Every destination line a kernel writes is stored with colour 0
// and id 0 on all its ends.
//
// The kernels only add (union) or only remove (difference) intervals, so their result does not
// depend on the order in which source lines are taken: rows of source lines run on the pool's
// threads, each destination line being read, changed and stored under its own lock.
#pragma once

#include "work/work.h"

#include <cstdint>

enum { OFFSET_NORMAL = 1, OFFSET_Z = 2, OFFSET_HORIZON = 3 };

// Results of the offsets.
enum {
    OFFSET_DONE = 1,
    OFFSET_NOTHING = 0,        // r = 0: no destination was made
    OFFSET_STOPPED = -3,       // stopped by the user; the destination is incomplete
    OFFSET_NO_MEMORY = -20,    // a destination line could not be stored (it kept its values)
};

// "1 Normal, 2 Z, 3 Horizon" of the offset dialog (any value but 1 and 2 acts as Horizon).
extern int32_t g_offset_mode;

// Copies every line of the three families (values, colours, ids) to the destination line
// whose two grid indices are each larger by m.
bool work_copy_into_larger(const WorkModel* source, int32_t m, WorkModel* destination);
// Runs the kernels for r and mode, then the finishing passes. n = ceil(|r|/p); the destination
// holds the copy of the source (work_copy_into_larger with m = n for r > 0, 0 otherwise).
int32_t work_offset(const WorkModel* source, int32_t n, int32_t mode, double r,
                    WorkModel* destination);
// The offset command after its progress has been started (label "Offset", total 3 times the
// source's line count): sizes the destination (an empty record) from the source's grid, pitch,
// placement and undo slots, allocates it, copies and offsets. OFFSET_DONE, OFFSET_NOTHING,
// OFFSET_STOPPED or OFFSET_NO_MEMORY (destination freed), WORK_OUT_OF_RANGE when the grown grid
// would reach beyond the range of stocks (work_stock_in_range), or the negative code of
// work_alloc (nothing held). The shell shows "Memory over!" for the memory codes.
int32_t work_offset_make(const WorkModel* source, double r, int32_t mode,
                         WorkModel* destination);
// The cells n a margin r reaches on a grid of the pitch: ceil(|r| / pitch), taken in double and
// clamped to 0 .. limit before it becomes an integer. A margin wider than the grid (limit: its
// largest count) reaches no farther than the grid; one that is no number reaches no cell.
int32_t work_offset_cells(double r, double pitch, int32_t limit);
// The comparison model of the difference painting: destination holds a copy of the product
// model on the same grid (work_copy_into_larger with m = 0); r > 0 grows it by a ball with
// every written line clamped to the grid range widened by 0.1, r <= 0 shrinks it as
// work_offset does; work_close_small_gaps ends it.
int32_t work_offset_for_difference(const WorkModel* source, int32_t n, double r,
                                   WorkModel* destination);

// The kernels (source family F given by its axis: 0 X lines, 1 Y lines, 2 Z lines). false
// when stopped by the user. Whatever n and r they are given, they touch only the destination's
// lines and levels: positions and levels are clamped to its grid before they become indices, and
// a source value that is no number reaches nowhere.
bool offset_shrink_same(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst);
bool offset_shrink_cross_u(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst);
bool offset_shrink_cross_v(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst);
bool offset_ball_same(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst);
bool offset_ball_cross_u(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst);
bool offset_ball_cross_v(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst);
bool offset_clamped_same(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst);
bool offset_clamped_cross_u(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst);
bool offset_clamped_cross_v(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst);
bool offset_z_same(const WorkModel* src, int32_t n, double r, WorkModel* dst);
bool offset_z_copy(const WorkModel* src, int32_t family, int32_t n, double r, WorkModel* dst);
bool offset_horizon_same_z(const WorkModel* src, int32_t n, double r, WorkModel* dst);
bool offset_horizon_z_cross(const WorkModel* src, int32_t to_family, int32_t n, double r,
                            WorkModel* dst);
bool offset_horizon_same_side(const WorkModel* src, int32_t family, int32_t n, double r,
                              WorkModel* dst);
bool offset_horizon_side_cross(const WorkModel* src, int32_t family, int32_t n, double r,
                               WorkModel* dst);
