// B-spline (NURBS) curves of point-list moves (motion code 132): the curve buffers
// g_nurbs with the order, knot vector, control points and weights, and their evaluation
// (Cox-de Boor basis, rational points, span and curve lengths). The runs cut and draw a
// curve span by span; the data check adds its length to the path statistics.
#pragma once

#include <vector>

constexpr int NC_NURBS_ORDER_MAX = 16;
constexpr int NC_NURBS_POINTS_MAX = 1000;
constexpr int NC_NURBS_KNOTS_MAX = 1010;

struct NcNurbs {
    int allocated;
    int order;            // k = degree + 1 (4 when the block gives none)
    int point_count;      // n
    int knot_count;       // n + k
    std::vector<double> x, y, z, weights;
    std::vector<double> knots;
};
extern NcNurbs g_nurbs;

// Buffers: 1,000 points and weights, 1,010 knots.
void nc_nurbs_alloc();
void nc_nurbs_free();
// True when the curve can be evaluated: 2 <= order <= 16, order <= points <= 1,000,
// knot count = points + order, knots non-decreasing. Otherwise the reason is reported.
bool nc_nurbs_valid();

// Evaluation; span i runs from knots[i] to knots[i + 1], k - 1 <= i <= n - 1.
// The k non-zero basis functions of span i at t (out[j] belongs to point i - k + 1 + j).
void nc_nurbs_basis(int order, int point_count, const double* knots, int span, double t, double* out);
// The curve point at t in span i (rational form).
void nc_nurbs_eval_point(int order, int point_count, const double* knots, int span, double t, double out[3]);
// Length of span i of g_nurbs: ten chords.
double nc_nurbs_span_length(int span);
// Length of g_nurbs: the sum of its non-empty spans.
double nc_nurbs_curve_length();
