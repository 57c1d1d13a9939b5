// Dexel line storage and interval editing: the only code that touches the layout of a line
// inside a family's arrays. Every operation on the work reads and writes lines through here.
//
// A family of L lines with stride s (always 8) is four arrays: counts[L] (int32), depths[L*s]
// (double), colours[L*s] (byte), ids[L*s] (int32). Line k owns the s slots from k*s on.
//
//   count <= s   values inline:  depths[k*s + j], colours[k*s + j], ids[k*s + j]
//   count >  s   values in overflow blocks of exactly count entries; their addresses stand in
//                the line's own slots: the depth block's in depths[k*s], the colour block's in
//                colours[k*s .. k*s+7], the id block's in ids[k*s .. k*s+1]
//
// Whether a line is inline follows from its count alone. The three blocks of a line come
// from one allocation (depths first, then ids, then colours) owned by the undo slot; they are
// reallocated only when an overflowing line changes its count.
//
// Values ascend and the count is even: values 2i and 2i+1 are a closed material interval.
// Colour byte: bit 0 mark (painting, cuts by parts of the tool that must not cut, gang-layout
// tools), bits 4-7 pen colour 0-15 of the tool whose cut made the end (0 = the work's own
// colour); freshly cast STL lines carry crossing flags in bits 0-3 until the cross check. Id:
// the NC line number whose cut made the end, 0 for created stock.
//
// The interval editors work on a line the caller copied out into buffers that hold the line
// plus two values (a split adds two), and the caller writes it back with dexel_put_ray.
// None of these routines keeps state: lines of different families, or different lines of one
// family, may be edited on different threads.
#pragma once

#include "work/work.h"

#include <cstdint>

// Read access without copying: pointers to the line's values wherever they are stored.
struct DexelLine {
    int32_t count;
    double* depths;
    uint8_t* colours;
    int32_t* ids;
};
DexelLine dexel_line(int32_t k, int32_t s, const int32_t* counts, double* depths,
                     uint8_t* colours, int32_t* ids);
// Depth values of line k (inline slots or its block).
const double* dexel_line_depths(int32_t k, int32_t s, const int32_t* counts, const double* depths);

// Storing a whole line. Returns false when the overflow blocks cannot be allocated; the line is
// then left as it was.
bool dexel_put_ray(int32_t k, int32_t s, int32_t* counts, double* depths, uint8_t* colours,
                   int32_t* ids, const double* new_depths, const uint8_t* new_colours,
                   const int32_t* new_ids, int32_t new_count);
// direction 2 = Z lines (index j*nx + i), 1 = Y lines (j*nz + i), else X lines (j*ny + i).
bool dexel_put_ray_dir(WorkModel* work, int32_t direction, int32_t i, int32_t j,
                       const double* new_depths, const uint8_t* new_colours,
                       const int32_t* new_ids, int32_t new_count);
void dexel_put_ray_colours(int32_t k, int32_t s, const int32_t* counts, uint8_t* colours,
                           const uint8_t* new_colours);
// Releases the overflow blocks of line k (count > s); the count is the caller's to reset.
void dexel_free_blocks(int32_t k, int32_t s, double* depths);
// Deep copies for the undo ring: fresh overflow blocks holding a copy of a line's values
// (false when out of memory), storing such blocks as line k's, and releasing an unused copy.
bool dexel_clone_blocks(const DexelLine& src, DexelLine* copy);
void dexel_set_blocks(int32_t k, int32_t s, double* depths, uint8_t* colours, int32_t* ids,
                      const DexelLine& blocks);
void dexel_free_clone(const DexelLine& copy);

// Copying a line out; buffers must hold the whole line. Count 0 copies nothing.
void dexel_get_ray(int32_t k, int32_t s, const int32_t* counts, const double* depths,
                   const uint8_t* colours, const int32_t* ids, double* out_depths,
                   uint8_t* out_colours, int32_t* out_ids, int32_t* out_count);
void dexel_get_ray_colours(int32_t k, int32_t s, const int32_t* counts, const uint8_t* colours,
                           uint8_t* out_colours);
void dexel_get_ray_depths(int32_t k, int32_t s, const int32_t* counts, const double* depths,
                          double* out_depths, int32_t* out_count);
void dexel_get_ray_depths_ids(int32_t k, int32_t s, const int32_t* counts, const double* depths,
                              const int32_t* ids, double* out_depths, int32_t* out_ids,
                              int32_t* out_count);
void dexel_get_ray_depths_colours(int32_t k, int32_t s, const int32_t* counts,
                                  const double* depths, const uint8_t* colours,
                                  double* out_depths, uint8_t* out_colours, int32_t* out_count);

// Touching is not cutting: a tool or holder surface that meets material without entering it
// by more than DEXEL_TOUCH (mm) removes nothing, books no piece and so raises no cut, rapid,
// holder or gang finding. Programs put a tool's end face on the stock's top or on a floor it
// cut, or run its side along a wall, all the time, and positions reach the cut through offsets
// and rotations that leave their last bits uncertain. Along a line this rule is
// dexel_range_cuts; a line lying in a tool part's base plane is decided where the parts are
// (work/tool_parts_eval.h); a line at a part's radius already misses it.
constexpr double DEXEL_TOUCH = 1e-9;

// The squared distance from a part's axis or centre within which a line enters a side of
// radius R by more than DEXEL_TOUCH (work/tool_parts_eval.h); -1 when no line can (compare with
// `<`).
inline double dexel_touch_sq(double R)
{
    const double r = R - DEXEL_TOUCH;
    return r > 0.0 ? r * r : -1.0;
}

// Whether the range [a, b] takes anything from the material interval [s, e]: each enters the
// other by more than DEXEL_TOUCH. False for NaN ends.
inline bool dexel_range_cuts(double s, double e, double a, double b)
{
    return e - a > DEXEL_TOUCH && b - s > DEXEL_TOUCH && b - a > DEXEL_TOUCH;
}

// Interval editors.
// Removes the tool interval [a, b] (a < b) with the sliver rule: a tool interval inside one
// grid cell that would leave a sub-cell sliver of material removes the short side instead.
// Material the interval only touches (dexel_range_cuts) stays as it is.
// New ends are stamped with end_colours/end_ids [0] at a and [1] at b. Removed pieces are
// listed as value pairs (removed_count counts values); volume grows by removed length times
// weight ((b - a) times weight in the sliver case). grid_origin is the coordinate of grid index
// 0 along the line's axis.
void dexel_cut_interval_tool(double* depths, uint8_t* colours, int32_t* ids, int32_t* count,
                             double pitch, double grid_origin, double weight, double* volume,
                             double* removed, int32_t* removed_count, double a, double b,
                             const uint8_t end_colours[2], const int32_t end_ids[2]);
// Removes [a, b]; new ends get colour 0 and id 0.
void dexel_cut_interval_plain(double* depths, uint8_t* colours, int32_t* ids, int32_t* count,
                              double a, double b);
// Removes [a, b] from a line of values only.
void dexel_cut_interval_depths(double* depths, int32_t* count, double a, double b);
// Adds the material [a, b] to a line of values only (union; touching intervals join).
void dexel_add_interval_depths(double* depths, int32_t* count, double a, double b);
