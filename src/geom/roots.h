// Closed-form roots of real polynomials of degree 2, 3 and 4, every root returned as a complex
// number in a fixed slot order, and the bounding box of a circular arc move. The quartic serves
// the torus part of the tool solid and the tool profiles; the arc box serves the NC data check.
//
// A root is real for every caller only when its imaginary part is exactly 0 (-0.0 counts as 0):
// a tiny non-zero imaginary part left by rounding makes it complex.
#pragma once

struct GeomComplex {
    double re;
    double im;
};

// Real part sqrt((m + x)/2); imaginary part +sqrt((m - x)/2) when y > 0, else negative
// (so a negative real input gives a root with a negative imaginary part).
GeomComplex geom_complex_sqrt(GeomComplex z);

// a x^2 + b x + c: the larger real root first. With a = 0 only roots[0] is written.
void geom_solve_quadratic(double a, double b, double c, GeomComplex roots[2]);
// a x^3 + b x^2 + c x + d; with three real roots roots[0] is the largest.
void geom_solve_cubic(double a, double b, double c, double d, GeomComplex roots[3]);
// a x^4 + b x^3 + c x^2 + d x + e by Ferrari's method; of the two sign pairings the one whose
// first real root has the smaller residual is kept.
void geom_solve_quartic(double a, double b, double c, double d, double e, GeomComplex roots[4]);

// The real roots of a x^4 + b x^3 + c x^2 + d x + e (a != 0), ascending, each where the
// polynomial changes sign, found by bracketing between the extrema and refined to the last
// bits: no rounding turns a real root complex. A root of even multiplicity (a tangency) has no
// sign change and is not returned. Returns the count.
int geom_quartic_real_roots(double a, double b, double c, double d, double e, double out[4]);

// Box of a circular arc (motion mode 2 clockwise, else counter-clockwise in the plane of axis1
// and axis2; radius at the start; 0 < sweep <= 2 pi) written into min and max at the three axis
// indices. The tool radius is not added.
void geom_arc_bounds(int axis1, int axis2, int normal_axis, int motion_mode, const double start[3],
                     const double end[3], const double centre[3], double radius, double sweep,
                     double min[3], double max[3]);
