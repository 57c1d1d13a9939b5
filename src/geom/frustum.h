// Frustums of cones about an axis (a cylinder is one of slope 0, a cone from its point one of
// radius 0 at its lower end): whether a segment or a triangle meets one. The structure checks
// hold a tool's and its holder's solid of revolution as a stack of them.
//
// A frustum is closed: its points lie at heights h0..h1 along its axis, within r0 + k (h - h0)
// of it. Callers that must not take a touch for a meeting hand over the frustum made smaller by
// their tolerance (geom_frustum_shrink).
#pragma once

struct GeomFrustum {
    double c[3];        // the axis point at height 0
    double a[3];        // the unit axis
    double h0, h1;      // the heights it spans, h0 <= h1
    double r0, k;       // its radius at h0, and its growth per unit of height
    double box_min[3], box_max[3];  // its bounds (geom_frustum_bound)
};

// Sets the bounds from the other fields.
void geom_frustum_bound(GeomFrustum* f);

// The frustum less e all round its side (square to it) and at both ends; false when nothing is
// left. A side that would shrink past the axis ends where its radius does.
bool geom_frustum_shrink(GeomFrustum* f, double e);

// Whether the segment p0-p1 (ends included) has a point in the frustum.
bool geom_frustum_meets_segment(const GeomFrustum& f, const double p0[3], const double p1[3]);

// Whether the triangle (nine doubles, faces and edges) has a point in the frustum.
bool geom_frustum_meets_triangle(const GeomFrustum& f, const double tri[9]);
