// Stock files (".ZEV"): the program's own binary image of one work -- placement, grid and the
// three dexel line families with every boundary's depth, colour byte and NC line id -- so that
// a saved work reloads exactly as it was cut, painted and placed. The save and load commands,
// the command line, scripts and the run's tool-change snapshots call these; `zev_write` also
// routes a name ending ".STL" to the STL writer (models/stl_write.h).
//
// File layout (little-endian, no padding). It is exchanged with other installations, so it
// cannot change:
//
//   offset  size  field
//   0       12    "V1.0M", "V1.0W" or "V1.0N", then seven blanks
//   12      96    placement: orientation (nine doubles, row order), origin x, y, z
//   108     12    nx, ny, nz (signed 32-bit)
//   120     8     pitch
//   128     24    grid minimum corner x, y, z
//   152     ...   Z lines (nx*ny), Y lines (nz*nx), X lines (ny*nz), each family in line order;
//                 a line is a signed 32-bit count n, then (n > 0) n doubles, n colour bytes and
//                 n 32-bit ids.
//
// An older form has 12 bytes that do not start with "V1.0" and no placement block (counts at
// offset 12); only `zev_load_file` reads it, with the identity placement.
//
// Placement letters: M machine coordinates (relocate off, the work's own placement); N relocate
// on with a zero origin and no rotation (own placement); W relocate on otherwise (placement
// relative to the given origin, turned by the given matrix when rotate is on).
#pragma once

#include <cstdint>
#include <cstdio>

struct WorkModel;

// Results of the readers besides 1 (success) and the negative codes of work_alloc. ZEV_STOPPED:
// a stop request (the work loops' hook) ended the reading of a stock file's lines.
enum { ZEV_DAMAGED = -20, ZEV_STOPPED = -21 };

// Results of zev_write.
enum { ZEV_WRITE_OK = 1, ZEV_WRITE_FAILED = 0, ZEV_WRITE_NOT_A_STOCK_NAME = -1 };

// Writing

// Writes the work as a ".ZEV" stock file or, for a name ending ".STL", as STL (stl_mode 0
// ASCII, 1 binary, 2 byte-swapped binary) with relocate, rotate, matrix and origin as the export
// transform. The suffix is compared on the last four characters without regard to case; any
// other name writes nothing and returns ZEV_WRITE_NOT_A_STOCK_NAME. The file is written under a
// temporary name beside the target and renamed over it only when complete, so a failed save
// (ZEV_WRITE_FAILED) leaves an existing file as it was. A stock file whose placement, as it
// would be stored, the readers would refuse (beyond the range, or an orientation that cannot be
// inverted) is not written: ZEV_WRITE_FAILED.
int zev_write(const WorkModel* work, const char* path, int stl_mode, int relocate, int rotate,
              const double matrix[9], const double origin[3]);

// Writes one family's line records. False on a write error.
bool zev_write_rays(FILE* f, int32_t capacity, int32_t line_count, const int32_t* counts,
                    const double* depths, const uint8_t* colours, const int32_t* ids);

// The letter and the twelve placement doubles that zev_write stores for a save with these
// arguments.
char zev_placement_letter(const WorkModel* work, int relocate, int rotate, const double matrix[9],
                          const double origin[3], double placement[12]);

// Reading

// The kind of a stock file from its fifth byte: 1 'M', 2 'W', 3 'N', 0 anything else (also a
// file that cannot be read).
int zev_get_file_kind(const char* path);

// Reads one family's line records from f (whose whole size is file_size) into the family's
// arrays: the material bounds of its axis from the stored values (seeded +-99999999999.0), the
// first and last values clamped to the grid's lowest and highest coordinate, and the open flags
// set where a line stops short of them. False for a short read or a damaged record (a count that
// is negative, odd or larger than the rest of the file; values not finite or not ascending).
bool zev_read_rays(FILE* f, int64_t file_size, int32_t capacity, int32_t line_count, int32_t* counts,
                   double* depths, uint8_t* colours, int32_t* ids, double grid_high,
                   double* material_max, char* high_open, double grid_low, double* material_min,
                   char* low_open);

// Reads a file with a placement letter into `work` (which must hold no arrays: freed and nx 0).
// place != 0 combines the stored placement with the current work placement. 1 on success;
// ZEV_DAMAGED for a missing, short or damaged file (grid counts below 2, a pitch or placement
// that is not a finite number, an orientation that cannot be inverted (models/place.h), line
// counts that are negative, odd or larger than the file, bytes after the last line);
// WORK_OUT_OF_RANGE for a stored placement reaching WORK_COORD_RANGE, or a stock, as it would be
// held, that work_stock_in_range refuses, as a box that far is refused; or the failure code of
// work_alloc. On failure nx is 0 and the work holds nothing.
int zev_read_placed(WorkModel* work, const char* path, int place);

// The general loader: ".ZEV" with or without the "V1.0" header (placement cleaned), ".DMF" and
// ".STL" stocks where their readers exist. `placement`, `pitch` and `direction` apply to height
// field and STL stocks only. Any other suffix: ZEV_DAMAGED. A stock of any kind reaching
// beyond the range of stocks (work_stock_in_range): WORK_OUT_OF_RANGE.
int zev_load_file(WorkModel* work, const char* path, const double placement[12], double pitch,
                  int direction);
// zev_load_file with the identity placement.
int zev_load_file_identity(WorkModel* work, const char* path, double pitch, int direction);

// The finishing steps every stock reader shares, on a work whose grid, lines, orientation and
// origin are in place: upper index fields, cleared range field and value, inverse orientation,
// negated origin and the placed state (work_update_placed).
void zev_finish_read(WorkModel* work);

// Loads a stock file into the current entry of the table of works (g_works[g_cur_work]),
// replacing what it held; kind 1..3 files through zev_read_placed with place 0 for 'M' and 1
// otherwise, the rest through zev_load_file_identity. Sets g_work_defined by the result. The
// result is that of the reader.
int zev_load_current_work(const char* path, double pitch, int direction);

// Placed box

// Replaces the box (work frame) by the axis-aligned world box of its eight corners under the
// work's placement.
void work_placed_box(const WorkModel* work, double min_corner[3], double max_corner[3]);
