// Where along a row of cells the surface mesh's walk must look: the cells whose twelve edge
// records may differ from those of the cell before them. Between two such cells every cell has
// the records of the one before, so a run of cells wholly in material or wholly in air is passed
// over at once and the walk's time grows with the stock's surface, not its volume. Used by the
// mesh walk (models/mesh.cpp) only.
//
// A grid position x of a row's Y or Z edges is marked when the line through x or the line
// through x - 1 has a boundary value on the edge (its ends included), or when the two lines
// disagree somewhere along it: an unmarked position's edge then lies wholly in material or
// wholly in air, as the edge before it does. The marks are kept per row for the lines of the
// rows inside the grid; a row on an outer face of the grid is walked cell by cell.
#pragma once

#include "models/mesh.h"
#include "work/dexel.h"

#include <cstdint>
#include <vector>

// The marked positions of a region's Y and Z lines, row by row: Y lines of layer k against row
// j in y_pos[y_start[b] .. y_start[b + 1]) with b = (k - lo z) * rows + (j - lo y), Z lines of
// row j against layer k in z_pos[z_start[b] ..) with b = (j - lo y) * layers + (k - lo z).
// Positions are X grid indices, ascending per row (repeats allowed).
struct MeshRuns {
    MeshRegion region;
    int32_t rows, layers;  // cell rows along Y and cell layers along Z of the region
    std::vector<int64_t> y_start, z_start;
    std::vector<int32_t> y_pos, z_pos;
};

// The marks of the region's lines. Throws std::bad_alloc when memory is out.
void mesh_runs_build(const WorkModel* work, const MeshRegion& region, MeshRuns* runs);

// The cells of row (j, k) to walk, as offsets from the region's first X cell, ascending: the
// first, those on the X faces of the grid, and those about a mark or a boundary value of the
// row's four X lines `xl` (lines at y j, j + 1 and z k, k + 1); every cell of a row on an outer
// face of the grid. Any other cell has the edge records of the cell before it.
void mesh_runs_cells(const MeshRuns& runs, const WorkModel* work, int32_t j, int32_t k, const DexelLine xl[2][2],
                     std::vector<int32_t>* cells);
