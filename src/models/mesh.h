// Surface mesh of a work: turns the tri-dexel model into triangles. The STL save
// (models/stl_write.h) writes them, list mode fills an in-memory triangle list, and the work
// display blocks (view/work_gl.h) draw the same polygons block by block through a sink.
//
// The surface is built cell by cell. A cell is the cube between two neighbouring grid
// coordinates on each axis; its twelve edges are pieces of dexel lines (four X, four Y, four Z
// lines), each read as an edge record (state 0..11 below, with the crossings). On each of the
// six faces the boundary is walked round: material begins or ends at the crossings inside the
// edges and at a corner where one edge holds material next to it and the other does not. The
// face's trace joins each place where material ends to the next where it begins (exact
// crossing positions, so a slanted cut gives slanted polygons, not steps). A face's trace
// depends only on the records of its four edges, which are the same in every cell sharing
// them, so the two cells of a face trace it alike; and every crossing of a cell lies on two of
// its faces, so the traces of a cell join, by exact point equality, into closed loops. The
// loops are cut into triangles as fans. This holds whether or not the three line families agree
// (a tool face lying exactly on a grid plane takes the lines in that plane and leaves the lines
// across it ending on it): the surface is closed for any lines.
//
// The six outer faces of the grid are covered by large rectangles over the face cells whose
// four edges in the face plane lie wholly in material; a face cell that is not covered adds,
// from its cell, the face's own polygon (the parts of its edges in material closed by the
// trace). Rectangles meet the cell polygons beside them at their vertices (T-junctions), so an
// edge is shared once those are split. Where a cut grazed an outer face (material of no thickness
// along an edge of a face cell) the surface runs in the face's plane against the face's polygon:
// there the two are joined and split again along chords, so that no piece of the one lies on the
// other turned over (a fin whose edges four triangles would share).
//
// Edge states, one interval [s, e] against the edge [lo, hi]:
//   0 no material          1 edge inside material     2 s = lo, e > hi      3 s < lo, e = hi
//   4 s = lo, e = hi       5 lo < s < hi, e > hi      6 lo < s < hi, e = hi 7 s < lo, lo < e < hi
//   8 s = lo, lo < e < hi  9 lo < s < e < hi         10 touches lo only    11 touches hi only
// Several intervals collapse to the first entry and the last exit (gaps inside are ignored); a
// single point of material inside the edge counts as none.
//
// Vertices are in the work frame until mesh_xform_vertex takes them into the machine frame with
// the work's placement (points and normals alike).
#pragma once

#include <cstdint>
#include <vector>

struct WorkModel;
struct StlExport;

// One polygon of the surface, counter-clockwise seen from outside (the side its unit normal, the
// area-weighted mean of a loop that is not quite planar, points to); a colour byte per point.
struct MeshPolygon {
    int count;
    const double (*points)[3];
    const uint8_t* colours;
    double normal[3];
    bool outer;  // a rectangle of an outer grid face (its normal is the face's axis)
};

// Receives the polygons of a walk.
using MeshPolygonSink = void (*)(void* ctx, const MeshPolygon& polygon);

// Grid indices of a walk: cells lo[a] .. hi[a] - 1 on each axis (hi[a] <= n[a] - 1).
struct MeshRegion {
    int32_t lo[3], hi[3];
};

// Triangle list of list mode: 9 floats (three vertices) and 3 colour bytes per triangle.
struct MeshList {
    std::vector<float> triangles;
    std::vector<uint8_t> colours;
};

// Modes of mesh_build, from its in/out mode word.
enum { MESH_MODE_LIST = 0, MESH_MODE_COUNT = 1, MESH_MODE_COUNT_RAW = 2, MESH_MODE_STL = 3 };
enum { MESH_WORD_STL = -200, MESH_WORD_COUNT_RAW = -100 };

// Edge record: state 0..11, 0..2 values ascending along the edge's axis with colour bytes.
struct MeshEdge {
    int state;
    int count;
    double v[2];
    uint8_t c[2];
};

// First and last end of every line of a family (0 X, 1 Y, 2 Z) with their colour bytes; an
// empty line gets first = the last grid coordinate and last = the first one, so it never lies
// on an outer face.
struct MeshExtents {
    std::vector<double> first, last;
    std::vector<uint8_t> first_c, last_c;
};

// Cell segments: two points, their colour bytes and the group label (0..5 a cell face plane,
// 10..15 a segment across face label - 10).
struct MeshSegment {
    double p[2][3];
    uint8_t c[2];
    int group;
};

// Building

// Walks the work (or, with region_flag 1, the cells inside the box region[6] = min x, y, z,
// max x, y, z of the work frame; the outer faces are then still covered over the whole grid)
// and hands every triangle to the STL writer (mode word -200, `stl`), appends it to `list`
// (mode word >= 0) or only counts it (other negative words). On return the mode word holds the
// number of triangles produced in list and STL modes and is unchanged otherwise. Returns 1, or
// 0 when the list cannot grow or the STL writer fails.
int mesh_build(const WorkModel* work, int* mode_word, MeshList* list, StlExport* stl,
               int region_flag, const double region[6]);

// The region of the whole work; the region of a box (min x, y, z, max x, y, z).
MeshRegion mesh_whole_region(const WorkModel* work);
MeshRegion mesh_box_region(const WorkModel* work, const double box[6]);

// Whether every line of the three families holds exactly one interval from the lowest to the
// highest grid coordinate of its axis.
bool mesh_is_full_box(const WorkModel* work);

// Hands every polygon to sink: the outer-face rectangles over the face cells of `outer` and the
// cell polygons of `cells` (whose face cells on the grid's faces must lie in `outer`). A loop
// that did not close would be skipped and counted in *open_loops (when given). `extents` (three
// families, from mesh_line_extents) spares recomputing them for each of many walks; null
// computes them. With `by_colour` an outer rectangle holds face cells of one colour byte only
// (the bytes of the lines ending on the face), as the display draws them; the STL ignores
// colour. Returns the number of cells with material on some edge.
int64_t mesh_walk(const WorkModel* work, const MeshRegion& outer, const MeshRegion& cells,
                  MeshPolygonSink sink, void* ctx, int64_t* open_loops = nullptr,
                  const MeshExtents* extents = nullptr, bool by_colour = false);

// Triangles of a polygon as a fan from its first point: (p0, pk, pk+1). Returns the count
// written to out (polygon.count - 2 triangles of three point indices).
int mesh_polygon_triangles(const MeshPolygon& polygon, int (*out)[3]);

// Takes a work-frame point (is_normal 0) or direction (1) into the machine frame.
void mesh_xform_vertex(const WorkModel* work, int is_normal, const double in[3], double out[3]);

// Cell routines

void mesh_line_extents(const WorkModel* work, int family, MeshExtents* out);
// Edge record of a line with one interval [interval[0], interval[1]] against [lo, hi].
MeshEdge mesh_ray_interval_end(const double interval[2], const uint8_t colours[2], double lo, double hi);
// Edge record of a line with `count` ends.
MeshEdge mesh_ray_interval_ends(int32_t count, const double* depths, const uint8_t* colours, double lo,
                                double hi);
// Appends the segments of face f (0: x = x0, 1: x = x1, 2: y = y0, 3: y = y1, 4: z = z0,
// 5: z = z1) of the cell with corner coordinates lo[3], hi[3] and edge records edges[axis][a][b]
// (a, b the offsets, 0 low or 1 high, on the other two axes in ascending order: X edges y, z;
// Y edges x, z; Z edges x, y): the traces of the surface across the face (group f + 10) and,
// when the face lies on the grid's outer face (`outer`) and no rectangle covers it (flags[f]
// clear, flags as low and high side per axis), the parts of its edges in material (group f).
void mesh_cell_face_polygons(int face, const double lo[3], const double hi[3], const bool flags[6], bool outer,
                             const MeshEdge edges[3][2][2], std::vector<MeshSegment>* segments);
