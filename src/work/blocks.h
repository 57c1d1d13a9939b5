// Display blocks of a work: the grid is divided into fewer than 1,000 blocks of cells so that
// the view rebuilds only the display lists of blocks that a cut touched. Sizing and the
// grid-to-block maps live here; the marking loops belong to the cutting code and the piece
// removal; the view reads and clears `block_changed`.
//
// Block (i, j, k) along X, Y, Z has the number i + blocks_x*(j + blocks_y*k). For grid
// coordinate i along X, xgrid_block_lo[i] is the block index of the cell below it and
// xgrid_block_hi[i] of the cell above it (they differ only on a border between two blocks).
#pragma once

#include "work/work.h"

// Sizes the blocks starting from the given cells per block (all three axes grow together until
// fewer than 1,000 blocks remain), then allocates and fills the block arrays (the previous
// ones are released). Returns false, with no block arrays, when the grid has fewer than 2
// coordinates on an axis or an allocation fails.
bool work_setup_display_blocks(WorkModel* work, int32_t start_x, int32_t start_y, int32_t start_z);

// Releases the block arrays and nulls them.
void work_free_display_blocks(WorkModel* work);

// Marks every block of the work changed: the whole picture is rebuilt (a change of the whole
// work, its colours or how it is drawn).
void work_mark_all_blocks(WorkModel* work);

// Marks every block touching grid coordinates (i, j, k); indices outside the grid are clamped.
void work_mark_block_at(WorkModel* work, int32_t i, int32_t j, int32_t k);

// Changed-block marking for the removed pieces of one line: `removed` holds n ascending depths
// along the family's line axis; the block ranges along the line's in-plane axes a and b are
// given (X lines: a = Y, b = Z; Y lines: a = Z, b = X; Z lines: a = X, b = Y). Every block in
// the three ranges is marked. Depths outside the grid mark the blocks at its edge.
void work_mark_blocks_x(WorkModel* work, int32_t a_block_lo, int32_t a_block_hi,
                        int32_t b_block_lo, int32_t b_block_hi, const double* removed, int32_t n);
void work_mark_blocks_y(WorkModel* work, int32_t a_block_lo, int32_t a_block_hi,
                        int32_t b_block_lo, int32_t b_block_hi, const double* removed, int32_t n);
void work_mark_blocks_z(WorkModel* work, int32_t a_block_lo, int32_t a_block_hi,
                        int32_t b_block_lo, int32_t b_block_hi, const double* removed, int32_t n);
