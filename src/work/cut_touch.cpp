#include "work/cut_touch.h"

#include "defs/tool_select.h"
#include "geom/tri.h"
#include "work/cut_pose.h"
#include "work/cut_stl.h"
#include "work/dexel.h"
#include "work/dexel_view.h"

#include <algorithm>
#include <cmath>

TouchFrame g_touch_frame = {};

namespace {

// The step's points, and the tool whose step it is. Written by the thread that cuts the step
// (and by the callers of a cut's workers once they are done).
CutTouch g_step_touch = {};
int32_t g_step_tool = -1;
bool g_keep = true;

bool lower(int64_t level, double r2, double h, int64_t at_level, double at_r2, double at_h)
{
    if (level != at_level)
        return level < at_level;
    return r2 > at_r2 || (r2 == at_r2 && h < at_h);
}

bool higher(int64_t level, double r2, double h, int64_t at_level, double at_r2, double at_h)
{
    if (level != at_level)
        return level > at_level;
    return r2 > at_r2 || (r2 == at_r2 && h > at_h);
}

// A point beyond a gate cannot be the lowest or the highest: its level lies past the one kept
// (conservatively: the gates stand a whole level inside, so rounding cannot matter).
void take_low(CutTouch* t, int64_t level, double h, double r2)
{
    t->low_level = level;
    t->low_h = h;
    t->low_r2 = r2;
    t->low_gate = (double)(level + 1) * 1e-6;
}

void take_high(CutTouch* t, int64_t level, double h, double r2)
{
    t->high_level = level;
    t->high_h = h;
    t->high_r2 = r2;
    t->high_gate = (double)(level - 1) * 1e-6;
}

} // namespace

void work_touch_point(CutTouch* t, double h, double r2)
{
    // Beyond any work (or not a number): no point.
    if (!(h > -1e9 && h < 1e9))
        return;
    const double s = h * 1e6;
    const int64_t level = (int64_t)(s < 0.0 ? s - 0.5 : s + 0.5);
    if (!(r2 > 0.0))
        r2 = 0.0;
    if (!t->any) {
        t->any = true;
        take_low(t, level, h, r2);
        take_high(t, level, h, r2);
        return;
    }
    if (lower(level, r2, h, t->low_level, t->low_r2, t->low_h))
        take_low(t, level, h, r2);
    if (higher(level, r2, h, t->high_level, t->high_r2, t->high_h))
        take_high(t, level, h, r2);
}

void work_touch_clear()
{
    g_step_touch = CutTouch{};
    g_step_tool = g_cur_tool_no;
}

void work_touch_keep(bool keep)
{
    g_keep = keep;
}

void work_touch_frame_begin(const double tip[3], const double axis[3], const double* move)
{
    TouchFrame& f = g_touch_frame;
    f.on = g_keep && g_cur_tool_no == g_step_tool;
    if (!f.on)
        return;
    const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    double u[3] = {0.0, 0.0, 1.0};
    if (len > 0.0)
        for (int k = 0; k < 3; k++)
            u[k] = axis[k] / len;
    const double zero[3] = {0.0, 0.0, 0.0};
    const double* d = move ? move : zero;
    f.outline.n = 0;
    f.moves = d[0] != 0.0 || d[1] != 0.0 || d[2] != 0.0;
    f.rise = f.moves ? d[0] * u[0] + d[1] * u[1] + d[2] * u[2] : 0.0;
    for (int32_t v = 0; v < 3; v++) {
        work_cut_to_view_order(tip, v, f.tip[v]);
        work_cut_to_view_order(u, v, f.axis[v]);
        work_cut_to_view_order(d, v, f.move[v]);
    }
}

namespace {

// Whether the tool at its pose holds the point at offset p from the tip of view v's frame, axis
// u; a point on its surface counts. An imported tool by its mesh, as its last cut placed it.
bool outline_holds(int32_t v, const double p[3], const double u[3])
{
    if (g_cur_tool.type == TOOL_STL) {
        size_t count;
        const double* facets = work_stl_placed(&count);
        const DexelView& view = g_dexel_views[v];
        const double* tip = g_touch_frame.tip[v];
        double q[3];
        q[view.axis_a] = tip[0] + p[0];
        q[view.axis_b] = tip[1] + p[1];
        q[view.line_axis] = tip[2] + p[2];
        // Inside (4 pi) or on a face (2 pi): where a step's removed piece ends.
        return geom_mesh_winding(facets, count, q) > 4.71238898038469;
    }
    const double h = p[0] * u[0] + p[1] * u[1] + p[2] * u[2];
    const double r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2] - h * h;
    double r, rt;
    sweep_outline_at(g_touch_frame.outline, h, &r, &rt);
    return r > 0.0 && r2 <= (r + DEXEL_TOUCH) * (r + DEXEL_TOUCH);
}

} // namespace

void work_touch_outline(const ToolOutline& o)
{
    g_touch_frame.outline = o;
}

void work_touch_point_met(CutTouch* t, int32_t v, const double p[3], double into)
{
    if (g_touch_frame.outline.n == 0 && g_cur_tool.type != TOOL_STL) {
        const double h = p[0] * g_touch_frame.axis[v][0] + p[1] * g_touch_frame.axis[v][1] +
                         p[2] * g_touch_frame.axis[v][2];
        work_touch_point(t, h, p[0] * p[0] + p[1] * p[1] + p[2] * p[2] - h * h);
        return;
    }
    const double* u = g_touch_frame.axis[v];
    const double* d = g_touch_frame.move[v];
    // The pose a fraction g of the move back from the cut's holds the point at p + g d; the
    // tool reached it at the largest such g. The end of a removed piece lies on the surface of
    // what removed it: it is tested a hair into the piece.
    const double nudge[3] = {0.0, 0.0, into * 1e-7};
    auto at = [&](double g, double q[3]) {
        for (int k = 0; k < 3; k++)
            q[k] = p[k] + g * d[k] + nudge[k];
    };
    double q[3];
    double g = 0.0;
    at(1.0, q);
    if (outline_holds(v, q, u)) {
        g = 1.0;
    } else {
        constexpr int SAMPLES = 32;
        int k = SAMPLES - 1;
        for (; k >= 0; k--) {
            at((double)k / SAMPLES, q);
            if (outline_holds(v, q, u))
                break;
        }
        if (k >= 0) {
            double lo = (double)k / SAMPLES, hi = (double)(k + 1) / SAMPLES;
            for (int i = 0; i < 30; i++) {
                const double mid = 0.5 * (lo + hi);
                at(mid, q);
                (outline_holds(v, q, u) ? lo : hi) = mid;
            }
            g = lo;
        } else if (g_touch_frame.outline.n > 0) {
            // A point the tool only grazed between two samples: where it came nearest.
            double best = INFINITY;
            for (int j = 0; j <= 4 * SAMPLES; j++) {
                const double gj = (double)j / (4 * SAMPLES);
                at(gj, q);
                const double h = q[0] * u[0] + q[1] * u[1] + q[2] * u[2];
                double r, rt;
                sweep_outline_at(g_touch_frame.outline, h, &r, &rt);
                const double out = std::sqrt(std::max(0.0, q[0] * q[0] + q[1] * q[1] + q[2] * q[2] - h * h)) - r;
                if (r > 0.0 && out < best) {
                    best = out;
                    g = gj;
                }
            }
        }
    }
    for (int k = 0; k < 3; k++)
        q[k] = p[k] + g * d[k];
    const double h = q[0] * u[0] + q[1] * u[1] + q[2] * u[2];
    work_touch_point(t, h, q[0] * q[0] + q[1] * q[1] + q[2] * q[2] - h * h);
}

void work_touch_frame_end()
{
    g_touch_frame.on = false;
}

CutTouch* work_touch_sink()
{
    return g_touch_frame.on ? &g_step_touch : nullptr;
}

void work_touch_merge(const CutTouch& t)
{
    CutTouch& s = g_step_touch;
    if (!t.any)
        return;
    if (!s.any) {
        s = t;
        return;
    }
    if (lower(t.low_level, t.low_r2, t.low_h, s.low_level, s.low_r2, s.low_h))
        take_low(&s, t.low_level, t.low_h, t.low_r2);
    if (higher(t.high_level, t.high_r2, t.high_h, s.high_level, s.high_r2, s.high_h))
        take_high(&s, t.high_level, t.high_h, t.high_r2);
}

AlarmMarks work_touch_marks()
{
    const CutTouch& s = g_step_touch;
    if (!s.any)
        return AlarmMarks{};
    return AlarmMarks{2, {std::sqrt(s.low_r2), std::sqrt(s.high_r2)}, {s.low_h, s.high_h}};
}
