// Dexel views: the three line families of the current work presented in one axis order
// (in-plane axis a, in-plane axis b, line axis), so that the per-line cutting code is written
// once for all families. g_dexel_views holds the views of the X, Y and Z lines, in this order.
//
//   view     axis_a  axis_b  line_axis  coord_a, coord_b, coord_line   block maps a / b
//   X lines  1 (Y)   2 (Z)   0          coord_y, coord_z, coord_x      Y / Z
//   Y lines  2 (Z)   0 (X)   1          coord_z, coord_x, coord_y      Z / X
//   Z lines  0 (X)   1 (Y)   2          coord_x, coord_y, coord_z      X / Y
//
// Line (i along a, j along b) has index j*n_a + i in the family arrays. The family arrays are
// pointers into the current undo slot: set the views up again whenever the current work or its
// current slot changes. Each view carries its own sums, so the three views can be cut on three
// threads.
#pragma once

#include "work/work.h"

#include <cstdint>

// A step whose tip turns on a circular arc about an axis along one of the view's axes, the
// tool's axis along it too (work/sweep.h: SWEEP_ARC), in view order.
struct DexelArc {
    int32_t axis;               // the view axis the arc turns about: 0 a, 1 b, 2 the lines' own
    double c[3];                // its centre
    // Unit directions from the centre to the tip at the pose left and at the pose, in the arc's
    // plane: the other two view axes, in order.
    double e_left[2], e_pose[2];
    double rho;                 // the tip's distance from the centre
    double pad;                 // how far the arc bulges beyond its chord
};

struct DexelView {
    WorkModel* work;
    int32_t axis_a, axis_b;
    int32_t line_axis;
    int32_t n_a, n_b;
    int32_t last_a, last_b;
    int32_t n_line;
    double pitch;
    double* coord_a;
    double* coord_b;
    double* coord_line;
    int32_t stride;
    int32_t* counts;
    double* depths;
    uint8_t* colours;
    int32_t* ids;
    int32_t* block_lo_a;
    int32_t* block_hi_a;
    int32_t* block_lo_b;
    int32_t* block_hi_b;
    int32_t box_a_lo, box_a_hi, box_b_lo, box_b_hi;  // tool index box, inclusive
    int32_t section;            // shank stage or arbor section of the holder passes
    double p_tip[3];            // tool tip and section points in view order
    double p_1[3], p_2[3], p_3[3], p_4[3], p_5[3];
    double axis_v[3];
    // The step's move from the pose it leaves (work/sweep.h), in view order, and how the view's
    // lines take it (SWEEP_NONE: the pose alone).
    double sweep_d[3];
    int32_t sweep;
    bool sweep_left_cut;        // the pose left is the last pose this tool cut in this work
    DexelArc arc;               // SWEEP_ARC: the arc the tip turns on
    double removed_volume;      // removed length x line weight, for the part being applied
    int32_t removed_ends;       // removed interval ends (two per removed piece)
};

enum { DEXEL_VIEW_X = 0, DEXEL_VIEW_Y = 1, DEXEL_VIEW_Z = 2 };

extern DexelView g_dexel_views[3];

void dexel_setup_views(WorkModel* work);

// Volume weight of line (i, j): pitch^2, halved on the first or last index of a and again of b.
double dexel_view_line_weight(const DexelView* view, int32_t i, int32_t j);
