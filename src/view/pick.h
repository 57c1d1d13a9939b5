// Picking points on the work: a click picks the point of the work's surface under the cursor
// without GL selection. Every boundary of the dexel lines is projected to the window with the
// transform the frame uses; boundaries near the click are candidates, and the front-most one
// nearest to the cursor wins. The picked point keeps the NC line number its boundary carries.
// With Shift (or without a work) the pick snaps to the vertices of the vice models instead.
//
// Pure arithmetic over the work and the view state (view/view_nav.h); the view window and the
// navigation call it on the GUI thread.
#pragma once

#include <cstdint>

enum { PICK_MAX_CANDIDATES = 10000, PICK_MAX_VICE_CANDIDATES = 100 };

struct PickCandidate {
    double point[3];    // mm, the frame of the table at rest
    double depth;       // towards the viewer, larger = nearer
    double screen;      // pixel distance from the click / g_view_scale x g_view_zoom
    int32_t line_no;    // NC line of the boundary (work candidates)
    int32_t cell[5];    // family (2 Z, 0 X, 1 Y), two in-plane grid indices, line, boundary
};

extern double g_pick_point[3];
extern int32_t g_picked_line_no;
// Axis filters X, Y, Z: a candidate must keep the previous pick's coordinate on a set axis.
extern int g_pick_axis_filter[3];

// Projection

// Where a point fixed on the table is shown now (rotary table turns, table shift), in mm.
void pick_table_point_to_scene(const double in[3], double out[3]);
// Window pixels (x right, y down) and depth of a scene point (mm).
void pick_project_to_window(const double p[3], double* depth, double screen[2]);

// Candidates

// The pick radius in pixels for a work of the given grid counts.
double pick_radius(int32_t nx, int32_t ny, int32_t nz);
// Work candidates around a client point, at most `capacity`; returns the count and the largest
// depth (-99,999,999.0 when none).
int pick_collect_candidates(int x, int y, PickCandidate* out, int capacity, double* largest);
// Vertices of the vice models within 20 pixels of a client point.
int pick_collect_vice_vertices(int x, int y, PickCandidate* out, int capacity, double* largest);
// The candidate with the smallest sqrt(screen^2 + (largest - depth)^2), skipping those the set
// axis filters reject (filter null: none); -1 when none is left.
int pick_choose(const PickCandidate* c, int count, double largest, const int* filter);

// Picking

// Picks at a client point: 0 nothing, 1 a point (or the same one again). vices: take the vice
// vertices (mouse mode 1 with Shift and a vice named, or no work). A new point is stored with
// its line number and list 28 is asked for.
int view_pick_driver(int x, int y, int vices);
// The nearest work candidate without filters: 1 with its point and cell reference, else 0.
int pick_nearest(int x, int y, double out[3], int32_t cell[5]);
