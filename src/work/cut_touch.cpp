#include "work/cut_touch.h"

#include "defs/tool_select.h"
#include "work/cut_pose.h"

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

void work_touch_frame_begin(const double tip[3], const double axis[3])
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
    for (int32_t v = 0; v < 3; v++) {
        work_cut_to_view_order(tip, v, f.tip[v]);
        work_cut_to_view_order(u, v, f.axis[v]);
    }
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
