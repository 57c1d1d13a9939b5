// Surface mesh of a work: turns the tri-dexel model into a closed, outward-facing polygon
// surface. The STL save (models/stl_write.h) writes it, list mode fills an in-memory triangle
// list, and the work display blocks (view/work_gl.h) draw the same polygons block by block.
//
// The surface is the boundary of the material that the Z lines hold, each Z line standing for
// the column of its grid point: the column covers the half pitch around the line on both X and
// Y, clipped to the grid box, so that the columns tile the grid's rectangle exactly:
//
//      xs[0]=x0   xs[1]      xs[2]          xs[nx]=x(nx-1)
//        |  col 0  |  col 1   |   ...   |  col nx-1 |
//            x0         x1                  x(nx-1)          (grid coordinates)
//
// Every interval [a, b] of a line gives a bottom cap at a and a top cap at b; where two
// neighbouring columns differ, a vertical wall stands between them over the heights where only
// one holds material (also at the grid box's sides). Walls carry, on their vertical sides, every
// interval end of the columns that meet at that corner, and caps merged on the grid's lowest and
// highest face carry every column corner on their border; so no vertex of one polygon lies inside
// the edge of another, and every edge of the surface is used equally often in both directions.
// The enclosed volume is the sum over the Z lines of interval length times the column's area.
//
// A work that is an untouched box (every line of all three families one interval from the
// lowest to the highest grid coordinate) gives its six faces as 12 triangles.
//
// Vertices are in the work frame until mesh_xform_vertex takes them into the machine frame with
// the work's placement (points and normals alike).
#pragma once

#include <cstdint>
#include <vector>

struct WorkModel;

// One planar convex polygon of the surface, counter-clockwise seen from outside (the side its
// unit normal points to), with the colour byte of the boundary that made it.
struct MeshPolygon {
    int count;
    const double (*points)[3];
    double normal[3];
    uint8_t colour;
};

// Receives the polygons of a walk.
using MeshPolygonSink = void (*)(void* ctx, const MeshPolygon& polygon);

// The part of a work to walk: Z lines (columns) i0..i1 x j0..j1, and the heights z_lo..z_hi
// (polygons are cut to that slab; walls are split at its ends).
struct MeshRegion {
    int32_t i0, i1, j0, j1;
    double z_lo, z_hi;
};

// Triangle list of list mode: 9 floats (three vertices) and 3 colour bytes per triangle.
struct MeshList {
    std::vector<float> triangles;
    std::vector<uint8_t> colours;
};

// Modes of mesh_build, from its in/out mode word.
enum { MESH_MODE_LIST = 0, MESH_MODE_COUNT = 1, MESH_MODE_COUNT_RAW = 2, MESH_MODE_STL = 3 };
enum { MESH_WORD_STL = -200, MESH_WORD_COUNT_RAW = -100 };

struct StlExport;

// Building

// Walks the work (or, with region_flag 1, the box region[6] = min x, y, z, max x, y, z of the
// work frame) and hands every triangle to the STL writer (mode word -200, `stl`), appends it to
// `list` (mode word >= 0) or only counts it (other negative words). On return the mode word
// holds the number of triangles produced in list and STL modes and is unchanged otherwise.
// Returns 1, or 0 when the list cannot grow or the STL writer fails.
int mesh_build(const WorkModel* work, int* mode_word, MeshList* list, StlExport* stl,
               int region_flag, const double region[6]);

// The region of the whole work.
MeshRegion mesh_whole_region(const WorkModel* work);
// The region of a box of the work frame (min x, y, z, max x, y, z).
MeshRegion mesh_box_region(const WorkModel* work, const double box[6]);

// Whether every line of the three families holds exactly one interval from the lowest to the
// highest grid coordinate of its axis.
bool mesh_is_full_box(const WorkModel* work);

// Hands every polygon of the region to sink; the outer caps on the grid's lowest and highest
// face are merged into rectangles. An untouched box gives its six faces when the region is the
// whole work.
void mesh_walk(const WorkModel* work, const MeshRegion& region, MeshPolygonSink sink, void* ctx);

// Triangles of a polygon: its two triangles when it has four corners, else a fan from its
// centre, so that vertices on its edges give no degenerate triangle. Returns the count written
// to out (at most polygon.count triangles of three points).
int mesh_polygon_triangles(const MeshPolygon& polygon, double (*out)[3][3]);

// Takes a work-frame point (is_normal 0) or direction (1) into the machine frame.
void mesh_xform_vertex(const WorkModel* work, int is_normal, const double in[3], double out[3]);
