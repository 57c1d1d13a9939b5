// B-spline (NURBS) curves of point-list moves (motion code 132): the curve buffers
// g_nurbs with the order, knot vector, control points and weights, the reader of a
// point-list block (G6.2, G126) that fills them from the block and the lines after it,
// and their evaluation (Cox-de Boor basis, rational points, span and curve lengths,
// the steps of a span at the move pitch). The runs cut and draw a curve span by span;
// the data check adds its length to the path statistics.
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
// knot count = points + order <= 1,010, knots non-decreasing. Otherwise the reason is
// reported.
bool nc_nurbs_valid();

// ---- Point-list blocks ----------------------------------------------------------------
// Letter of the knot words: "K" for G6.2, "Q" for the other point-list G codes (G126).
extern char g_point_list_letter;
// Reads a point-list block from the cursor of text (the rest of the block's line) and the
// lines after it, fetched with nc_fetch_block: one control point per line (the axis
// words, the knot letter, R the weight, 1.0 when not written; P the order on the first
// line only, 4 when not given; F the feed), then, from the first line without a
// coordinate and without a weight, one knot per line up to points + order knots. The
// target becomes the last control point and the move's start its end (the runs draw the
// curve itself). A malformed curve (order, point or knot count beyond the buffers, a
// knot that decreases, a weight of 0 or less, too few points, knot lines missing at the
// end of the data or of a sub-program) is reported naming the line, its remaining lines
// are passed over and false is returned: the block is then no move. A line that cannot
// belong to the curve is held (g_run_halted) and read again as the next block.
bool nc_read_point_list(const char* text, int* cur);

// Evaluation; span i runs from knots[i] to knots[i + 1], k - 1 <= i <= n - 1.
// The k non-zero basis functions of span i at t (out[j] belongs to point i - k + 1 + j).
void nc_nurbs_basis(int order, int point_count, const double* knots, int span, double t, double* out);
// The curve point at t in span i (rational form).
void nc_nurbs_eval_point(int order, int point_count, const double* knots, int span, double t, double out[3]);
// Length of span i of g_nurbs: ten chords.
double nc_nurbs_span_length(int span);
// Length of g_nurbs: the sum of its non-empty spans.
double nc_nurbs_curve_length();

// Steps of the runs: spans k - 1 ... n - 1 of g_nurbs; a span of an empty knot interval
// has 0 steps, any other nc_move_step_count(span length, pitch) (nc/nc_step.h).
int nc_nurbs_first_span();
int nc_nurbs_last_span();
int nc_nurbs_span_steps(int span, double pitch);
// Point of step s of n of a span (parameter start + s x range / n, the span end exactly
// at s = n; s may lie between two steps).
void nc_nurbs_step_point(int span, double s, int n, double out[3]);
