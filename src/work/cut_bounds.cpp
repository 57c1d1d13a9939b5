#include "work/cut_bounds.h"

#include "defs/tool_select.h"
#include "work/cut_state.h"
#include "work/dexel.h"
#include "work/sweep.h"

#include <algorithm>
#include <cmath>

RowBound dexel_row_bound(const DexelView* v, double radius, bool whole)
{
    RowBound rb{};
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    if (whole || t.type == TOOL_TTHROW || t.type == TOOL_RADIUS || t.type == TOOL_STL ||
        t.corner_radius < 0.0f)
        return rb;
    double r = std::max({radius, g_cur_tool_radius, (double)t.diameter / 2.0, st.neck_r,
                         st.body_r, st.cut_r, st.corner_high_rho,
                         st.corner_low_rho + st.corner_r, st.oval_a});
    if (!std::isfinite(r))
        return rb;
    // A margin for rounding; in general the ray starts one radius below the tip and below
    // the corner centre's depth.
    r = r * (1.0 + 1e-9) + v->pitch * 1e-9;
    const double* u = v->axis_v;
    double below = r + std::fabs(st.corner_centre_z);
    for (int k = 0; k < 3; k++)
        rb.half[k] = r;
    // Ball, flat and VERTICAL tools: every part lies in the cylinder of radius r about the
    // axis from the lowest part's height up, whose shadow across a unit axis is narrower
    // (a vertical tool's X and Y lines below the tip are not visited).
    const double unit = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const bool simple = t.type == TOOL_BALL || t.type == TOOL_FLAT || t.type == TOOL_VERTICAL;
    if (simple && std::fabs(unit - 1.0) <= 1e-12) {
        auto height = [&](const double P[3]) {
            return (P[0] - v->p_tip[0]) * u[0] + (P[1] - v->p_tip[1]) * u[1] +
                   (P[2] - v->p_tip[2]) * u[2];
        };
        double h0 = t.type == TOOL_BALL ? height(v->p_1) - radius
                                        : std::min(0.0, (double)t.flute_length);
        if (st.has_neck)
            h0 = std::min(h0, height(v->p_5));
        if (std::isfinite(h0)) {
            below = -(h0 - 1e-9 * (1.0 + r + std::fabs(h0)));
            for (int k = 0; k < 3; k++)
                rb.half[k] = r * std::sqrt(std::max(0.0, 1.0 - u[k] * u[k])) + 1e-9 * (1.0 + r);
        }
    }
    // A swept cut: the ray from the midpoint of the move, its shadow widened by half the move
    // on each axis, holds the ray at every point of the move; on an arc, widened by how far the
    // arc bulges beyond the move's chord.
    const double pad = v->sweep == SWEEP_ARC ? v->arc.pad : 0.0;
    for (int k = 0; k < 3; k++) {
        rb.start[k] = v->p_tip[k] - u[k] * below - v->sweep_d[k] / 2.0;
        rb.half[k] += std::fabs(v->sweep_d[k]) / 2.0 + pad;
    }
    rb.on = true;
    return rb;
}

bool dexel_row_range(const DexelView* v, const RowBound& rb, double y, int32_t* i_lo,
                     int32_t* i_hi, RowReach* reach)
{
    *i_lo = v->box_a_lo;
    *i_hi = v->box_a_hi;
    if (!rb.on)
        return true;
    const double* A = v->axis_v;
    const double* T = rb.start;
    const double Ra = rb.half[0], Rb = rb.half[1];
    double t_lo = 0.0, t_hi = INFINITY;
    if (A[1] == 0.0) {
        if (std::fabs(y - T[1]) > Rb)
            return false;
    } else {
        double t0 = (y - T[1] - Rb) / A[1], t1 = (y - T[1] + Rb) / A[1];
        if (t0 > t1)
            std::swap(t0, t1);
        if (t1 < 0.0)
            return false;
        t_lo = std::max(0.0, t0);
        t_hi = t1;
    }
    reach->t_lo = t_lo;
    reach->t_hi = t_hi;
    double a_lo, a_hi;
    if (A[0] == 0.0) {
        a_lo = T[0] - Ra;
        a_hi = T[0] + Ra;
    } else if (A[0] > 0.0) {
        a_lo = T[0] + A[0] * t_lo - Ra;
        a_hi = std::isinf(t_hi) ? INFINITY : T[0] + A[0] * t_hi + Ra;
    } else {
        a_lo = std::isinf(t_hi) ? -INFINITY : T[0] + A[0] * t_hi - Ra;
        a_hi = T[0] + A[0] * t_lo + Ra;
    }
    const double g0 = v->coord_a[0], p = v->pitch;
    const double l = std::floor((a_lo - g0) / p), h = std::ceil((a_hi - g0) / p);
    if (!(l <= (double)v->box_a_hi) || !(h >= (double)v->box_a_lo))
        return std::isnan(l) || std::isnan(h);
    if (l > (double)v->box_a_lo)
        *i_lo = (int32_t)l;
    if (h < (double)v->box_a_hi)
        *i_hi = (int32_t)h;
    return true;
}

bool dexel_row_per_line(const DexelView* v, const RowBound& rb, const RowReach& reach)
{
    // Only worth testing when the reach along the lines can be bounded.
    return rb.on && (v->axis_v[0] != 0.0 || !std::isinf(reach.t_hi));
}
