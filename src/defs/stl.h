// STL reading: type detection, facet counting, reading into a facet array (plain and
// turned by the machine's angle head), building the facet records and sorting facets
// with their records by decreasing maximum z. Every STL user shares these rules: the
// machine part models, the tool and holder models, the stock and target readers.
//
// Types (StlType): 0 none (missing, empty or not recognised), 2 ASCII, 3 binary
// little-endian, 4 binary with every 32-bit field stored byte-swapped. A binary file is an
// 80-byte header, a u32 facet count at offset 80 and 50 bytes per facet (normal and three
// vertices as floats, a u16 attribute).
//
// The caller sizes the facet array with stl_count_facets; the readers never write more
// facets than that count, and they return the number actually read so that a truncated
// or malformed file is refused rather than half-used (defs/refusal.h notes such a model). The sort order matters: the
// interference checks stop at the first hit, so facets with equal keys keep the order
// the selection sort and the stretch merge give them.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/stl_facet.h"

using StlType = int;
constexpr StlType STL_NONE = 0;
constexpr StlType STL_ASCII = 2;
constexpr StlType STL_BINARY = 3;
constexpr StlType STL_BINARY_SWAPPED = 4;

// Detection and counting.
StlType stl_get_type(const char* path);
int stl_count_facets(StlType type, const char* path);

// Reading. Every vertex gets offset added; min and max receive the box of the stored
// vertices (seeded +1e11 / -1e11). At most count facets are stored. The result is the
// number of facets read: count for a sound file, less (or -1 when the file cannot be
// opened) for a truncated or malformed one, 0 for an ASCII file that ends before its
// "endsolid"; 0 for type 0.
int stl_read_facets(StlType type, int count, const char* path, const double offset[3],
                    double min[3], double max[3], StlFacet* facets);
// The same, with every normal and vertex also turned by the machine's angle head
// (when it is active) before the box is taken.
int stl_read_facets_placed(StlType type, int count, const char* path, const double offset[3],
                           double min[3], double max[3], StlFacet* facets);
// A whole model, as every role takes one (stock, basic model, tool and holder, machine part): its
// type, its facet count and every facet into facets (resized to the count), offset added and,
// when placed, turned as stl_read_facets_placed turns them, with the box of their vertices. The
// number of facets; 0 (facets emptied) for a file that is missing, no STL, holds no facet, is cut
// short or malformed or holds a value that is not finite, so that no role takes a file another
// refuses; -1 when the facets could not be held.
int stl_read_model(const char* path, const double offset[3], bool placed, std::vector<StlFacet>* facets,
                   double min[3], double max[3]);

// Model values reach as far as a program's positions, 99999.9999 from the origin: a vertex at or
// beyond this is damaged data, as it is in a stock. The stock and the basic model judge their
// range after the read settings' scale and mirror (a file in microns is read scaled down); tool
// and machine models as read, offset added.
constexpr double STL_COORD_RANGE = 100000.0;
// Whether every vertex of the n facets lies within STL_COORD_RANGE (a value that is not finite
// does not).
bool stl_facets_in_range(const StlFacet* facets, int n);

// Widens the box min/max to hold the three vertices of tri (9 values).
void stl_widen_box(const double* tri, double min[3], double max[3]);

// Facet records and sorting.
void stl_make_facet_records(int count, const StlFacet* facets, StlFacetRec* records);
// Sorts facets and records together by decreasing maximum z; large models in stretches
// of at least 5,000 facets merged back in order.
void stl_sort_facets(int count, StlFacet* facets, StlFacetRec* records);
// Selection sort of one stretch; equal keys are gathered behind the first found.
void stl_sort_chunk(int count, StlFacet* facets, StlFacetRec* records);

// Reverses the byte order of n 32-bit values in place (also used by the STL writers).
void stl_swap32(uint32_t* values, int n);

// Drawing part model files straight from the file (the machine part display lists).
// A facet as the drawing takes it: the normal as the file stores it (binary: its floats, never
// computed or snapped; ASCII: the parsed numbers) and the three vertices in mm with offset added
// and, while the part rotation of defs/mach_model.h is on, turned about its centre. Binary
// coordinates below 1e-14 in size read 0.
struct StlDrawnFacet {
    int32_t binary;
    float normal_f[3];
    double normal_d[3];
    double tri[9];
};
using StlDrawnSink = void (*)(const StlDrawnFacet& facet, void* context);
// Hands every facet of the file to sink in file order (an ASCII facet at its "endloop" line with
// three vertices); the first malformed facet or non-finite number ends the file. Calls the busy
// pump after every ASCII line. Returns the facets handed over.
int stl_read_drawn(StlType type, const char* path, const double offset[3], StlDrawnSink sink,
                   void* context);

// The part rotation (g_part_rotation): v turned about the rotation's axis by its angle, the
// axis index used returned (0 X, 1 Y, 2 Z); a point turned about the rotation's centre.
int stl_rotate_axis(double v[3]);
void stl_rotate_about_centre(double point[3]);

// A direction of the oriented cast: a zero vector leaves out as it is; a vector with one zero
// component whose other two are equal or opposite becomes 0 there and +-1 in the other two by
// their signs (not normalised); any other vector becomes its unit vector.
void stl_direction_snap(const double v[3], double out[3]);
