// The work: the stock being machined, held as a tri-dexel model. Three families of parallel
// lines on one cubic grid; each line holds the sorted depths at which material begins and
// ends. This module holds the `WorkModel` record, the table of works and the operations that
// size, allocate, select, measure, move and free a work. Line storage and interval editing are
// in work/dexel.h, the undo ring in work/undo.h, the display blocks in work/blocks.h, box and
// cylinder creation in work/create.h.
//
// Grid and families (every module uses this numbering):
//
//   family   runs along  lies on  line index of grid point  values are
//   Z lines  Z           X-Y      y*nx + x                  Z coordinates
//   X lines  X           Y-Z      z*ny + y                  X coordinates
//   Y lines  Y           Z-X      x*nz + z                  Y coordinates
//
// A line holds an even count of ascending values; values 0-1, 2-3, ... are closed material
// intervals. Each value carries a colour byte and an NC-line id (see work/dexel.h).
//
// Undo slots: the family arrays, material corners and face flags exist once per undo slot;
// the `z_counts` ... `face_flags` fields are views of the current slot, set by
// `work_undo_select`. After any slot change the dexel views must be set up again.
//
// Sizes: all counts are 32-bit as in the stored files, but every size and offset is computed
// in 64 bits, and a grid whose line count times the stride does not fit 32 bits is refused by
// `work_alloc` through its failure codes.
//
// A record must start zeroed (`WorkModel w{}` or a static): the allocators release what the
// record already holds before they replace it.
#pragma once

#include <atomic>
#include <cstdint>

enum {
    WORK_MAX = 20,          // works in g_works
    WORK_STRIDE = 8,        // inline values per line
    WORK_BLOCK_ROW = 1000,  // entries of a block_tris row; block_count stays below it
};

// Failure codes of work_alloc beyond the slot-array codes -1..-12 and the coordinate
// table codes -10001..-10003.
enum {
    WORK_ALLOC_BAD_GRID = -10004,   // fewer than 2 grid coordinates on an axis
    WORK_ALLOC_NO_BLOCKS = -10005,  // the display blocks could not be set up
    WORK_ALLOC_TOO_LARGE = -10006,  // the grid would pass g_work_size_limit
};

// Stocks reach as far as a program's positions, 99999.9999 from the origin, and no further: a box
// or cylinder, or an STL stock, with a coordinate at or beyond this is refused with
// WORK_OUT_OF_RANGE before its grid is sized. Far beyond, a grid of billions of coordinates
// would be sized before anything judged it.
constexpr double WORK_COORD_RANGE = 100000.0;
enum { WORK_OUT_OF_RANGE = -10007 };
// Whether each of the n values lies within WORK_COORD_RANGE (a value that is not finite does not).
bool work_coords_in_range(const double* v, int n);
// Whether the stock whose grid (counts nx, ny, nz, pitch, grid_min) and placement (orient,
// origin) stand in work lies within the range: every placement value, the pitch, and the grid on
// every axis but for the pitch by which a grid may pass its material at either end. The one judge
// of every stock made, read, moved, turned or grown, before its grid is held: the stock readers
// refuse what it refuses, so that no stock is held that its own stock file would not bring back.
struct WorkModel;
bool work_stock_in_range(const WorkModel* work);

// The most bytes a grid may commit the program to (work_alloc_size): 16 GiB. A stray vertex
// far from an STL stock, or a typing slip in a stock's corners, would otherwise make a grid of
// tens of gigabytes that the system hands out and the first cut then runs out of. A constant,
// so that a job is refused or run alike on every machine; tests lower it.
constexpr int64_t WORK_SIZE_LIMIT = int64_t(16) << 30;
extern int64_t g_work_size_limit;

struct WorkModel {
    double orient[9];               // placement rotation, applied transposed (geom/geom.h)
    double origin[3];               // placement translation: world = orient^T p + origin
    int32_t stride_x, stride_y, stride_z;  // inline capacity, always WORK_STRIDE
    int32_t nx, ny, nz;             // grid coordinates per axis; nx = 0: no work
    double pitch;
    double grid_min[3];             // coordinate of grid index 0, work frame
    int32_t z_line_count, x_line_count, y_line_count;  // nx*ny, ny*nz, nz*nx (-1: too many)
    int32_t last_x, last_y, last_z; // nx-1, ny-1, nz-1
    double pitch_sq;                // volume weight of one line
    int32_t range_last[3];
    int32_t range_flag;
    double range_value;
    double* coord_z;                // grid_min.z + k*pitch, computed once
    double* coord_y;
    double* coord_x;

    // Families of the current undo slot.
    int32_t* z_counts;
    double* z_depths;
    uint8_t* z_colours;
    int32_t* z_ids;
    int32_t* x_counts;
    double* x_depths;
    uint8_t* x_colours;
    int32_t* x_ids;
    int32_t* y_counts;
    double* y_depths;
    uint8_t* y_colours;
    int32_t* y_ids;

    double inv_orient[9];
    double neg_origin[3];
    int32_t placed;                 // 0 only for identity orient and zero origin
    double* mat_max;                // current slot's material corners (3 doubles each)
    double* mat_min;
    uint8_t* face_flags;            // current slot: X-low, X-high, Y-low, Y-high, Z-low, Z-high

    int32_t slot_count;             // undo slots; below 1 acts as 1
    int32_t cur_slot;
    int32_t top_slot;               // highest slot that ever held a state

    // Slot tables: one pointer per slot each.
    int32_t** slot_z_counts;
    int32_t** slot_y_counts;
    int32_t** slot_x_counts;
    double** slot_z_depths;
    double** slot_y_depths;
    double** slot_x_depths;
    uint8_t** slot_z_colours;
    uint8_t** slot_y_colours;
    uint8_t** slot_x_colours;
    int32_t** slot_z_ids;
    int32_t** slot_y_ids;
    int32_t** slot_x_ids;
    double** slot_mat_max;
    double** slot_mat_min;
    uint8_t** slot_face_flags;

    // Display blocks (work/blocks.h). block_changed is set by the cutting thread(s) and
    // cleared by the view: one atomic byte per block.
    std::atomic<uint8_t>* block_changed;
    int32_t* block_tris;            // max(slot_count,1) rows of WORK_BLOCK_ROW entries
    int32_t block_count;
    int32_t blocks_x, blocks_y, blocks_z;
    int32_t blocks_last_x, blocks_last_y, blocks_last_z;
    int32_t block_cells_x, block_cells_y, block_cells_z;
    int32_t last_block_cells_x, last_block_cells_y, last_block_cells_z;
    int32_t* xgrid_block_lo;
    int32_t* xgrid_block_hi;
    int32_t* ygrid_block_lo;
    int32_t* ygrid_block_hi;
    int32_t* zgrid_block_lo;
    int32_t* zgrid_block_hi;
};

// The works of the program: the menu commands, the simulation and the display act on
// g_works[g_cur_work]. g_work_defined is 1 while that work exists; cutting and the checks skip
// the work while it is 0. The target and comparison models are records of their own.
extern WorkModel g_works[WORK_MAX];
extern int32_t g_cur_work;
extern int32_t g_work_defined;
extern WorkModel g_target_work;
extern WorkModel g_diff_work;

// Grid set-up and allocation. A creator sets nx/ny/nz, pitch, grid_min and the placement,
// calls work_init_grid, sets slot_count and calls work_alloc, then writes the lines.
void work_init_grid(WorkModel* work);
void work_init_grid_one_block(WorkModel* work);
// 1, or a negative code: -1..-12 the slot array that failed, -10001..-10003 a coordinate
// table, WORK_ALLOC_*. On failure the record holds no arrays (display blocks included).
int32_t work_alloc(WorkModel* work);
// Bytes that the grid set up in `work` commits the program to: the lines of every undo slot and
// the coordinate tables; for any work but the target and comparison models also the STL
// tool's line set and the margin grid (5 more cells on every side, one slot) that a target
// model of the work takes. work_alloc refuses a grid above g_work_size_limit with
// WORK_ALLOC_TOO_LARGE, and one whose line values do not fit 32-bit indices with the code of the
// first such family's array; work_init_grid lays out no display blocks for either.
int64_t work_alloc_size(const WorkModel* work);
void work_undo_select(WorkModel* work);

// Release. work_free releases everything the work owns and nulls those pointers; the caller
// then sets nx to 0.
void work_free(WorkModel* work);
void work_free_lines(int32_t stride, int32_t line_count, int32_t* counts, double* depths,
                     uint8_t* colours, int32_t* ids);

// Placement.
void work_point_to_local(const WorkModel* work, double p[3]);
void work_move(WorkModel* work, const double v[3]);
void work_clean_placement(const double in[12], double out[12]);
// Sets placed from orient and origin (exact comparisons).
void work_update_placed(WorkModel* work);
void work_query_placement(const WorkModel* work, int32_t* rotated);
// 1 when the machine's rotary table stands at a non-zero angle (TABLE: either rotary axis;
// MIX: the second), else 0.
void work_rotary_is_set(int32_t* rotary_set);

// Bytes held by the lines of the work (display blocks not counted).
int64_t work_memory_size(const WorkModel* work);
