// Facet records of STL models: the facet as read (normal and three vertices) and its prepared
// record (plane class, plane, bounds) used by the casts and the interference checks. The STL
// reader fills them; triangle geometry reads them.
#pragma once

#include <cstdint>

// Twelve doubles: normal x, y, z, then vertex 1, 2, 3 (x, y, z each); `tri` is the nine vertex
// doubles that the triangle helpers take.
struct StlFacet {
    double normal[3];
    double tri[9];
};

// Plane class: 0 the three vertices have equal x; 1 equal y (and not equal x); 2 equal z
// (and neither of the others); 3 general. Equality is exact.
struct StlFacetRec {
    uint32_t plane_class;
    double plane[4]; // unit normal a, b, c and distance d
    double min[3];
    double max[3];
};
