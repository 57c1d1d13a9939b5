/*
 * Evaluates the B-spline held in g_nurbs: basis functions give a rational point, points give chord
 * lengths, and a length gives the step count of a span. Only nc_nurbs_valid and
 * nc_nurbs_curve_length check the curve; the span functions index the buffers directly, so they
 * need a valid curve and a span from nc_nurbs_first_span to nc_nurbs_last_span. Order and knots
 * travel as arguments, while control points and weights come from g_nurbs itself.
 */
#include "nc/nc_nurbs.h"

#include <algorithm>
#include <cmath>

#include "defs/lang.h"
#include "nc/nc_state.h"
#include "nc/nc_step.h"

NcNurbs g_nurbs{0, 4, 0, 0, {}, {}, {}, {}, {}};

void nc_nurbs_alloc()
{
    // The buffers get their full size at once so that the reader can store by index; the counts,
    // not the vector sizes, tell how much is in use.
    g_nurbs.x.assign(NC_NURBS_POINTS_MAX, 0.0);
    g_nurbs.y.assign(NC_NURBS_POINTS_MAX, 0.0);
    g_nurbs.z.assign(NC_NURBS_POINTS_MAX, 0.0);
    g_nurbs.weights.assign(NC_NURBS_POINTS_MAX, 1.0);
    g_nurbs.knots.assign(NC_NURBS_KNOTS_MAX, 0.0);
    g_nurbs.allocated = 1;
}

void nc_nurbs_free()
{
    for (std::vector<double>* v : {&g_nurbs.x, &g_nurbs.y, &g_nurbs.z, &g_nurbs.weights, &g_nurbs.knots}) {
        // clear() alone keeps the capacity; shrink_to_fit() asks for the memory to be given back.
        v->clear();
        v->shrink_to_fit();
    }
    g_nurbs.allocated = 0;
    g_nurbs.point_count = g_nurbs.knot_count = 0;
}

bool nc_nurbs_valid()
{
    const NcNurbs& c = g_nurbs;
    if (!c.allocated)
        return false;
    if (c.order < 2 || c.order > NC_NURBS_ORDER_MAX) {
        nc_warn(lang_text("B-spline of order %d (2 to %d)",
                          "B スプラインの階数 %d (2 から %d)"), c.order, NC_NURBS_ORDER_MAX);
        return false;
    }
    if (c.point_count < c.order || c.point_count > NC_NURBS_POINTS_MAX) {
        nc_warn(lang_text("B-spline of order %d with %d control points",
                          "階数 %d の B スプラインに制御点 %d 個"), c.order, c.point_count);
        return false;
    }
    if (c.knot_count != c.point_count + c.order || c.knot_count > NC_NURBS_KNOTS_MAX) {
        nc_warn(lang_text("B-spline with %d knots for %d control points of order %d",
                          "ノット %d 個の B スプラインに制御点 %d 個、階数 %d"),
                c.knot_count, c.point_count, c.order);
        return false;
    }
    // Equal neighbours pass, as repeated knots are legal. The negated comparison also refuses a
    // NaN knot.
    for (int i = 1; i < c.knot_count; i++)
        if (!(c.knots[static_cast<size_t>(i)] >= c.knots[static_cast<size_t>(i - 1)])) {
            nc_warn(lang_text("B-spline knots decrease at knot %d",
                              "B スプラインのノットが %d 番目で減少しています"), i + 1);
            return false;
        }
    return true;
}

void nc_nurbs_basis(int order, int, const double* knots, int span, double t, double* out)
{
    int k = order;
    // n[j] is the function of point span - k + 1 + j at the current order; n[k] stays 0.
    double n[NC_NURBS_ORDER_MAX + 1] = {};
    // At order 1 only the function of the span itself is 1. With order 2, knots 0 0 1 1, span 1
    // and t = 0.25 the loop below gives n[0] = 0.75 and n[1] = 0.25.
    n[k - 1] = 1.0;
    int first = span - k + 1;
    for (int m = 2; m <= k; m++) {
        // j must rise: n[j + 1] still has to hold its value of order m - 1 when n[j] is
        // overwritten.
        for (int j = k - m; j < k; j++) {
            int b = first + j;
            double left = 0.0, right = 0.0;
            double d1 = knots[b + m - 1] - knots[b];
            double d2 = knots[b + m] - knots[b + 1];
            // Repeated knots make a zero denominator; that term counts as 0 by convention.
            if (d1 != 0.0)
                left = (t - knots[b]) / d1 * n[j];
            if (d2 != 0.0)
                right = (knots[b + m] - t) / d2 * n[j + 1];
            n[j] = left + right;
        }
    }
    for (int j = 0; j < k; j++)
        out[j] = n[j];
}

void nc_nurbs_eval_point(int order, int point_count, const double* knots, int span, double t, double out[3])
{
    double basis[NC_NURBS_ORDER_MAX];
    nc_nurbs_basis(order, point_count, knots, span, t, basis);
    double sum[3] = {0.0, 0.0, 0.0}, den = 0.0;
    int first = span - order + 1;
    for (int j = 0; j < order; j++) {
        size_t p = static_cast<size_t>(first + j);
        double nw = basis[j] * g_nurbs.weights[p];
        sum[0] += nw * g_nurbs.x[p];
        sum[1] += nw * g_nurbs.y[p];
        sum[2] += nw * g_nurbs.z[p];
        den += nw;
    }
    for (int i = 0; i < 3; i++)
        out[i] = den != 0.0 ? sum[i] / den : 0.0;
}

double nc_nurbs_span_length(int span)
{
    const NcNurbs& c = g_nurbs;
    const double* u = c.knots.data();
    double a = u[span], b = u[span + 1];
    double prev[3], p[3], len = 0.0;
    nc_nurbs_eval_point(c.order, c.point_count, u, span, a, prev);
    for (int s = 1; s <= 10; s++) {
        // The last chord ends on the knot itself, free of the rounding in a + s * (b - a) / 10.
        double t = s == 10 ? b : a + s * (b - a) / 10.0;
        nc_nurbs_eval_point(c.order, c.point_count, u, span, t, p);
        double dx = p[0] - prev[0], dy = p[1] - prev[1], dz = p[2] - prev[2];
        len += std::sqrt(dx * dx + dy * dy + dz * dz);
        for (int i = 0; i < 3; i++)
            prev[i] = p[i];
    }
    return len;
}

double nc_nurbs_curve_length()
{
    if (!nc_nurbs_valid())
        return 0.0;
    double len = 0.0;
    // Only these spans have a full set of k basis functions, so the knots outside them add no
    // length.
    for (int i = g_nurbs.order - 1; i <= g_nurbs.point_count - 1; i++)
        if (g_nurbs.knots[static_cast<size_t>(i) + 1] > g_nurbs.knots[static_cast<size_t>(i)])
            len += nc_nurbs_span_length(i);
    return len;
}

int nc_nurbs_first_span() { return g_nurbs.order - 1; }

int nc_nurbs_last_span() { return g_nurbs.point_count - 1; }

int nc_nurbs_span_steps(int span, double pitch)
{
    const double* u = g_nurbs.knots.data();
    if (!(u[span + 1] > u[span]))
        return 0;
    return nc_move_step_count(nc_nurbs_span_length(span), pitch);
}

void nc_nurbs_step_point(int span, double s, int n, double out[3])
{
    const double* u = g_nurbs.knots.data();
    // The end knot is taken as stored, so adjoining spans meet at the same parameter; this case
    // also avoids dividing by an n of 0 when s is 0.
    double t = s == n ? u[span + 1] : u[span] + s * (u[span + 1] - u[span]) / n;
    nc_nurbs_eval_point(g_nurbs.order, g_nurbs.point_count, u, span, t, out);
}
