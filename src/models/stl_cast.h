// STL onto the dexel grid: casts a triangle mesh read from an STL file onto the line families
// of a work, either every crossing of every line (standard mode, closed meshes) or one family
// seen from a reference direction with everything behind the surface filled (direction modes
// +-1 X, +-2 Y, +-3 Z, for meshes that are open or have gaps). The target (basic) model of the
// difference painting is cast onto the grid of the current work enlarged by 5 cells on every
// side; the STL stock loader (models/zev.h) casts onto the stock's own grid.
//
// A pass casts one family: line (i, j) of the family has index j*stride + i, i along the
// in-plane axis a and j along b (Z lines a = X, b = Y; X lines a = Y, b = Z; Y lines a = Z,
// b = X), and its values run along the depth axis. The mesh is read once and cast by every
// pass; each line's crossings are gathered in a buffer grown to fit, however many there are.
#pragma once

#include "defs/stl.h"

#include <cstdint>
#include <vector>

struct WorkModel;

// One casting pass over one family of a work.
struct StlCastPass {
    int32_t a, b, depth;        // axes 0 X, 1 Y, 2 Z
    const double* origin;       // grid minimum corner (3)
    double* max_corner;         // material corners (3 each), updated along the depth axis
    double* min_corner;
    double pitch;
    int32_t stride;             // lines along a
    int32_t last_a, last_b, last_depth;
    int32_t line_count, capacity;
    int32_t* counts;
    double* depths;
    uint8_t* colours;
    int32_t* ids;
};

// The one-time coordinate choice of the command line for the next target import: 0 machine,
// 1 work coordinates, -1 none ("IMPORT COORDINATE" holds).
extern int32_t g_import_coord_choice;

// The box of every vertex of the file after the STL read settings' scale and mirror
// (models/place.h), the box an STL stock's grid is sized from; seeded 9999999 (min) and
// -9999999 (max). The result is the number of facets of the model as stl_read_model reads it:
// 0 for a file that no role takes.
int stl_read_bounds(StlType type, const char* path, double max[3], double min[3]);

// Casting. Standard mode: every crossing of every line, unsorted, each with its crossing flag
// byte (1 / 2 on the facet's smallest / largest a, 4 / 8 on its smallest / largest b). false
// when a line could not be stored.
bool stl_read_to_work_oriented(const std::vector<StlFacet>& facets, const StlCastPass& pass);
// Direction mode, side -1 (lowest crossing up to the far end) or +1 (far end up to the highest
// crossing): one interval per line.
bool stl_read_to_work(const std::vector<StlFacet>& facets, const StlCastPass& pass, int32_t side);
// The pass over a work's family along `depth` (0 X, 1 Y, 2 Z lines).
StlCastPass stl_cast_pass(WorkModel* work, int32_t depth);

// Line clean-up after a cast. direction 2 Z, 1 Y, 0 X lines: a line holding one interval whose
// start lies above its end is emptied.
void dexel_clear_inverted_lines(WorkModel* work, int32_t direction);
// Every end of every line keeps its value and gets colour 0 and id 0.
void dexel_clear_line_attributes(WorkModel* work);

// The target model: `target` (holding nothing or a previous target, which is released) gets
// the work's placement and pitch, the work's grid enlarged by 5 cells on every side, and the
// mesh cast in `mode` (0 standard, +-1..+-3 a direction). 1; ZEV_DAMAGED (models/zev.h) when
// the name does not end ".STL", the file is no usable STL, or the mesh (scaled and mirrored by the
// read settings) reaches WORK_COORD_RANGE; or the negative code of work_alloc. On failure the
// target's nx is 0.
int stl_import_target(WorkModel* target, const char* path, const WorkModel* work, int32_t mode);

// The STL stock branch of the stock loader: placement from "STL MATRIX" over `placement` (or
// the current work placement in work coordinates), grid from the mesh's box and `pitch`, cast
// in the standard mode (direction 0) or from direction +-1, +-2, +-3. 1, ZEV_DAMAGED for a
// file that is no usable STL or a pitch that is not positive, WORK_OUT_OF_RANGE for a mesh
// reaching WORK_COORD_RANGE (work/work.h), or the negative code of work_alloc; on failure nx is
// 0 and the work holds nothing.
int stl_stock_read(WorkModel* work, const char* path, const double placement[12], double pitch,
                   int direction);
