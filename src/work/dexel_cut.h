// The tool solid along dexel lines: removes the current tool, placed at the pose that the cut
// at a pose wrote into the cut state and the views, from the lines of one dexel view, row by
// row. The solid is never meshed; per tool type a recipe of analytic parts (work/tool_parts.h)
// gives, line by line, the one or two depth intervals the tool occupies, and each interval is
// subtracted at once. This is the plain per-line cut: every recipe, reading the cut state's
// globals. The cut of a pose (work/cut_job.h) spreads the rows over threads and takes the
// specialised per-line cut of work/cut_fast.h where that applies.
//
// The second half of this header is the per-line machinery the special recipes
// (work/cut_recipe.h), the STL tool and the specialised cut share.
#pragma once

#include "work/cut_bounds.h"
#include "work/cut_check.h"
#include "work/dexel_view.h"

#include <cmath>
#include <cstdint>
#include <vector>

// Running totals of the lines the cutter was evaluated on (lines holding material inside the
// index box that the row and line bounds could not rule out) and of the lines it changed;
// read by benchmarks and diagnostics.
extern int64_t g_cut_lines_tested;
extern int64_t g_cut_lines_changed;

// ---- Per-line machinery shared with the special recipes ---------------------------------

// What the rows of one task add to the view: volume addends in cutting order (or, on a
// sequential cut, straight into the view) and removed ends.
struct CutTouch;
struct DeepTool;
struct CutSums {
    double* direct;             // the view's removed_volume, or null when logging
    std::vector<double>* log;   // addends in order when direct is null
    int64_t ends;
    int64_t tested, changed;    // lines evaluated and lines changed
    CutTouch* touch = nullptr;  // where the removed pieces' extreme points go (work/cut_touch.h)
    // The smaller tool the lines' removed pieces are tested against (work/cut_deep.h), null when
    // the cut does not ask; `deep` once a line lost material it holds.
    const DeepTool* deep_tool = nullptr;
    bool deep = false;
    CutCheck check{};           // the length and chip checks' findings on the lines
};

// Per-row part states: -1 not met yet on this row, 0 met the previous line, 1 passed.
struct CutRowState {
    int32_t upper, neck, lower;
    // A swept ball's answer on the row's lines above both its centres, where that answer is the
    // same on all of them (SweptTool::shank_rows_same): 0 not yet, 1 nothing, 2 [shank_lo,
    // shank_hi].
    int32_t shank_memo;
    double shank_lo, shank_hi;
};

// The line being cut.
struct CutLine {
    DexelView* view;
    int32_t i, j;               // indices along a and b
    int64_t k;                  // index in the family arrays
    double x, y;                // coord_a[i], coord_b[j]
    double weight;
    double d2_p1;               // squared in-plane offset from the line to p_1
    CutRowState* row;
    CutSums* sums;
    const int32_t* end_ids;     // ids of the new ends; null: g_cut_end_ids
};

// Cuts the lines of row j of the view (within the bound) with the current tool; adds the
// removed volume and ends to the sums. `swept`: the tool's swept parts on a view whose lines
// cross the step's move (work/sweep.h); null: the pose's recipe, stretched along the lines of a
// view the move runs along.
struct SweptTool;
void dexel_cut_row(DexelView* v, const RowBound& rb, int32_t j, CutSums* sums,
                   const SweptTool* swept);

// Range list of one line: n = 0, 2, 4 or 6 depths, intervals in ascending order.
struct CutRanges {
    int32_t n;
    double v[6];
};

// Options of cutting a range list.
enum {
    CUT_NO_LENGTH_CHECK = 1,    // the RADIUS lower shank skips the length check
    CUT_CORE_ENDS = 2,          // VERTICAL: a single interval marks ends inside the core
};

// Subtracts [lo, hi] from the line with the given end colours (ids g_cut_end_ids): in the
// line's own slots while a split still fits them, else through a working copy stored back
// when something was removed. Counts the removed ends, marks the display blocks; returns the
// number of removed values and points *removed at them (owned by the thread).
int32_t dexel_cut_line_interval(CutLine* line, double lo, double hi, const uint8_t colours[2],
                                const double** removed);

// Cuts the intervals of the list in order, stretched along the lines of a view the step's move
// runs along; returns the number of values removed (all intervals), and leaves the removed
// pieces of the last interval in *last_removed (owned by the thread). Stops early when the line
// becomes empty.
int32_t dexel_cut_line_ranges(CutLine* line, const CutRanges& list, int32_t options,
                              const double** last_removed, int32_t* last_removed_n);

// Runs a part under its row state: returns the part's count, 0 when the state says passed.
template <class Part>
int32_t dexel_row_part(int32_t* state, Part part)
{
    if (*state == 1)
        return 0;
    const int32_t n = part();
    if (n == 2)
        *state = 0;
    else if (*state == 0)
        *state = 1;
    return n;
}

// Hull: widens the list (its first and last depth) by the first and last of n depths; parts
// take part with a count of 2 (a torus also with 3 or 4: a line nearly tangent to the tube
// where it crosses it can lose one of a double pair of roots, and the tube's extent along it
// still lies in the hull). An empty list takes the part's range.
inline void dexel_hull(CutRanges* list, int32_t n, const double* depths, bool torus)
{
    if (!(n == 2 || (torus && (n == 3 || n == 4))))
        return;
    const double lo = depths[0], hi = depths[n - 1];
    if (list->n == 0) {
        list->v[0] = lo;
        list->v[1] = hi;
        list->n = 2;
        return;
    }
    if (lo < list->v[0])
        list->v[0] = lo;
    if (hi > list->v[list->n - 1])
        list->v[list->n - 1] = hi;
}

// Sphere about the view's p_1 with squared radius q: an interval when the line enters it by
// more than DEXEL_TOUCH.
int32_t dexel_sphere_p1(const CutLine* line, double q, double out[2]);
// The same for a line at squared in-plane offset dd from a centre at depth `centre`; qt is
// dexel_touch_sq of the radius: a line that passes farther only touches.
inline int32_t dexel_sphere(double centre, double dd, double q, double qt, double out[2])
{
    if (!(dd < qt))
        return 0;
    const double h = std::sqrt(q - dd);
    out[0] = centre - h;
    out[1] = centre + h;
    return 2;
}

// Length of the upper body and whether the upper body is the open shank.
bool dexel_upper_is_shank();
double dexel_upper_length();
// Whether a FLAT or VERTICAL tool has its cutter, a cylinder of dexel_upper_length() from the
// tip: a cutter wider than the body takes the length data's height, and is none where that is 0.
bool dexel_flat_has_cutter();
