// The per-line cut of the ordinary recipes (BALL, FLAT, VERTICAL and the recipe of the other
// analytic types) specialised for speed: the parts' axis terms are built once per pose and
// view and their row terms once per row (work/tool_parts_eval.h), no call is made per line, a
// line of two values is edited in place by a dedicated edit, and changed display blocks are
// collected per row span into a worker's own marks. It gives the lines, sums and marks of the
// plain per-line cut of work/dexel_cut.h to the bit; it reads the pose's record instead of the
// cut state's globals, so the poses of a batch can be cut by it. Lines it has no shortcut for
// (more values, two ranges) go through the plain machinery.
#pragma once

#include "work/cut_bounds.h"
#include "work/cut_check.h"
#include "work/cut_job.h"
#include "work/dexel_cut.h"
#include "work/row_extents.h"
#include "work/sweep.h"
#include "work/tool_parts_eval.h"

#include <cstdint>

// A worker's changed display blocks: one byte per block of the work.
struct CutMarks {
    uint8_t* local;
    bool any;
};

// The plan of one view of one pose.
struct FastView {
    int32_t recipe;             // FAST_BALL, FAST_FLAT or FAST_GENERAL
    bool vertical;              // VERTICAL: a single interval marks ends in the core
    int32_t bottom;             // general recipe: which bottom part (FAST_BOTTOM_*)
    bool torus, side, neck;     // general recipe: corner, side; every recipe: neck
    bool upper_shank;           // the upper body is the open shank
    bool upper;                 // the upper body is there at all
    double upper_r, upper_len;  // its radius and (cylinder) length
    double ball_qt, corner_qt;  // dexel_touch_sq of the ball's and the TAPERBALL's radius
    PartAxis tip, p1, p2, p3, p4, p5;
    // Colours of new ends: on feed moves the pen, with the mark beyond the flute reach unless
    // the move belongs to a canned cycle; else the caller's colours.
    bool feed, flute_marks;
    uint8_t pen;
    uint8_t caller_colours[2];
    double plane_line;          // the plane's component along the line
    bool length_check;          // the length check is on (work/cut_check.h)
    bool chip_check;            // a VERTICAL tool's chip check is on
    CheckTerms check;           // the pose's terms of both
    double flute_reach;
    double flute_shift;         // the plane's value at the pose a swept step leaves, less at its pose
    // The step's sweep (work/sweep.h): the move along the lines (SWEEP_ALONG) or the swept
    // parts (SWEEP_ACROSS).
    int32_t sweep;
    double along;
    SweptTool* swept;           // the caller's, for SWEEP_ACROSS
    double pitch, inv_pitch, grid_origin;
    int32_t last_line;          // last grid index along the line
    int64_t mark_stride[3];     // block number steps along a, b and the line
    const int32_t* line_lo;     // the line axis' grid-to-block maps
    const int32_t* line_hi;
    const RowExtent* extents;   // where the family's rows hold material; null: not known
};

enum { FAST_BALL = 1, FAST_FLAT = 2, FAST_GENERAL = 3, FAST_SWEPT = 4 };
enum {
    FAST_BOTTOM_NONE = 0,
    FAST_BOTTOM_OVAL,
    FAST_BOTTOM_CONE,
    FAST_BOTTOM_CORE,
    FAST_BOTTOM_SPHERE
};

// Whether the current tool's poses can be cut by the specialised cut.
bool dexel_fast_applies();

// The plan of view v of the pose, but for `extents`, which the caller finds once for the poses
// of a job (finding them may take the cutting threads; a plan may be made on one of them).
// `swept` holds the swept parts of a view whose lines cross the step's move.
void dexel_fast_plan(const PoseCut& pose, int32_t v, FastView* out, SweptTool* swept);

// Cuts row j of the pose's view v within the bound, as dexel_cut_row does.
void dexel_fast_row(const FastView& fv, const PoseCut& pose, DexelView* v, const RowBound& rb,
                    int32_t j, CutSums* sums, CutMarks* marks);
