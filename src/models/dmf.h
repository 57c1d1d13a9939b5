// Height-field stock files (".DMF"): a rectangular grid of column heights over a common base,
// read (never written) into a work whose Z lines each hold one interval [base, height] and
// whose X and Y lines the work model derives from them. The ".DMF" branch of the stock loader
// (models/zev.h) calls it; the loader then runs the finishing steps every stock reader shares.
//
// File layout (little-endian, no padding); the fields marked "skipped" carry nothing the
// reader uses:
//
//   offset  size       field
//   0       16         header (skipped)
//   16      96         d0..d11: grid minimum x, y = d9, d10 when d0..d8 is exactly the identity,
//                      else d3, d7
//   112     4, 4       nx, ny (signed 32-bit)
//   120     4          third count (skipped)
//   124     8          pitch
//   132     8          skipped
//   140     8          scale: 0 heights are 32-bit floats; else signed 32-bit integers x scale
//   148     4          k: blocks after the heights: 0, 1 colour bytes, 2 and more also ids
//   152     4          single: 0 one height per cell (ny rows of nx), else one value for all
//   156     4*cells    heights (cells = nx*ny, or 1 when single is set)
//   ...     cells      colour bytes (k >= 1)
//   ...     4*cells    ids (k >= 2)
//   ...     8          two 32-bit values (skipped)
//   ...     4          base, in the form of the heights
//
// Heights and the base are taken in single precision (an integer v becomes the float nearest
// to v * scale), the same value for the grid's lowest coordinate and the lines' bottoms, so
// that the bottom face lies exactly on the grid.
#pragma once

struct WorkModel;

// Reads the height field into `work` (which must hold nothing: freed, nx 0, slot_count set),
// placed by `placement` (cleaned), or by the current work placement in work coordinates.
// 1 on success, with the material corners in the work frame and every open-side flag set
// except Z low; ZEV_DAMAGED (models/zev.h) for a missing, short or damaged file (nx or ny
// below 2, a pitch or scale that is not a usable number, heights that are not finite, a
// grid too large for 32-bit counts, bytes after the base); WORK_OUT_OF_RANGE for a field or a
// placement beyond the range of stocks (work_stock_in_range); or the negative code of
// work_alloc. On failure nx is 0 and the work holds nothing.
int dmf_read(WorkModel* work, const char* path, const double placement[12]);
