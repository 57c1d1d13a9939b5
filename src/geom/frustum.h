// Frustums of cones about an axis (a cylinder is one of slope 0, a cone from its point one of
// radius 0 at its lower end), and zones whose side is an arc bulging outwards (of a sphere, a
// torus or a spheroid): whether a segment or a triangle meets one. The structure checks hold a
// tool's and its holder's solid of revolution as a stack of them, a zone for each arc of the
// outline, so that a ball's or a corner's own surface is met rather than the chords between the
// outline's points.
//
// Both are closed. A frustum's points lie at heights h0..h1 along its axis, within r0 + k (h - h0)
// of it. Callers that must not take a touch for a meeting hand over the solid made smaller by
// their tolerance (geom_frustum_shrink, geom_zone_shrink).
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

// A zone's points lie at heights h0..h1 along its axis, within rc + ra sqrt(1 - ((h - hc)/ha)^2)
// of it: up to the arc of the ellipse with half-axes ra across and ha along the axis (a circle
// when they are equal) about the point rc from the axis at height hc, on the arc's side away
// from the axis. rc >= 0, ra > 0, ha > 0 and hc - ha <= h0 <= h1 <= hc + ha: the zone is
// convex, the points within ra of a disc of radius rc, the height scaled by ra/ha.
struct GeomZone {
    double c[3];        // the axis point at height 0
    double a[3];        // the unit axis
    double h0, h1;      // the heights it spans, h0 <= h1
    double hc, rc;      // the arc's centre: its height and its distance from the axis
    double ra, ha;      // the arc's half-axes across and along the axis
    double box_min[3], box_max[3];  // its bounds (geom_zone_bound)
};

// Sets the bounds from the other fields.
void geom_zone_bound(GeomZone* z);

// The zone less e all round: its arc comes in by e, its ends by e; false when nothing is left.
bool geom_zone_shrink(GeomZone* z, double e);

// Whether the segment p0-p1 (ends included) has a point in the zone.
bool geom_zone_meets_segment(const GeomZone& z, const double p0[3], const double p1[3]);

// Whether the triangle (nine doubles, faces and edges) has a point in the zone.
bool geom_zone_meets_triangle(const GeomZone& z, const double tri[9]);
