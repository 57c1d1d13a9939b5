/*
 * Works out the path of a rapid whose axes finish at different times. nc_rapid_split picks the
 * rule by mode: mode 1 writes corner points into the caller's queue, mode 2 computes a speed
 * profile for each linear axis and leaves it in s_plan. nc_rapid_split_point evaluates that plan,
 * so it needs a preceding mode-2 split that set the count, and that same count as n. There is one
 * plan at a time, and a later mode-2 call can overwrite it even when it ends without a split.
 */
#include "nc/nc_rapid.h"

#include <cmath>

#include "defs/mach.h"
#include "defs/settings.h"
#include "nc/nc_state.h"

namespace {

// Time plan of one axis of a mode-2 split.
struct AxisPlan {
    double dist;     // |end - start|
    double v;        // cruise speed, mm/s
    double a;        // acceleration, mm/s2
    double dc;       // distance at cruise speed
    double t1, t2;   // end of the acceleration, start of the deceleration
    double ramp;     // distance of one ramp
    double T;        // time of the axis
};

struct TimePlan {
    double start[5];
    double end[5];
    AxisPlan axis[3];
    double step_time;
};
TimePlan s_plan;

int axis_count() { return g_axis_count >= 3 && g_axis_count <= 5 ? g_axis_count : 5; }

void split_same_rate(const double start[5], const double end[5], int* count, double queue[3][5])
{
    int axes = axis_count();
    double d[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    int moving = 0;
    for (int i = 0; i < axes; i++) {
        d[i] = std::fabs(end[i] - start[i]);
        if (d[i] != 0.0)
            moving++;
    }
    if (moving <= 1)
        return;
    // Two axes with equal distances at one rate arrive together, so the straight line is already
    // the real path.
    if (moving == 2) {
        double pair[2];
        int k = 0;
        for (int i = 0; i < axes; i++)
            if (d[i] != 0.0)
                pair[k++] = d[i];
        if (pair[0] == pair[1])
            return;
    }
    // The distances are sorted into shortest, middle and longest, and the legs are the differences
    // between them. Distances 10, 30, 20 give s = 10, m = 20, l = 30 and legs 10, 10, 10; from
    // zero the corners are (10, 10, 10), (10, 20, 20) and (10, 30, 20).
    double s = std::fmin(d[0], std::fmin(d[1], d[2]));
    double l = std::fmax(d[0], std::fmax(d[1], d[2]));
    double m = s;
    for (int i = 0; i < 3; i++)
        if (d[i] != s && d[i] != l) {
            m = d[i];
            break;
        }
    const double legs[3] = {s, m - s, l - m};
    double p[5];
    int arrived[5];
    for (int i = 0; i < 5; i++) {
        p[i] = start[i];
        arrived[i] = i >= axes || start[i] == end[i];
    }
    for (double leg : legs) {
        if (leg <= 0.0)
            continue;
        for (int i = 0; i < 3; i++) {
            if (arrived[i])
                continue;
            p[i] += start[i] > end[i] ? -leg : leg;
            // Snapping to the exact end keeps rounding from leaving an axis unfinished and moving
            // again in the next leg.
            if (std::fabs(p[i] - end[i]) < 1e-5) {
                p[i] = end[i];
                arrived[i] = 1;
            }
        }
        // The rotaries have their end value from the first corner on; only X, Y and Z are split.
        for (int i = 0; i < 5; i++)
            queue[*count][i] = i < 3 ? p[i] : end[i];
        (*count)++;
        if (*count >= 3)
            break;
    }
}

bool same_axis_data(int i, int j)
{
    const MachineDef& m = g_machine_def;
    return m.rapid[i] == m.rapid[j] && m.rapid_acceleration[i] == m.rapid_acceleration[j];
}

// The no-split rules of mode 2 for axes that travel equal distances at equal rates.
bool runs_together(const double d[3])
{
    if (d[0] == d[1]) {
        if (d[2] != 0.0)
            return same_axis_data(0, 1) && same_axis_data(1, 2);
        return same_axis_data(0, 1);
    }
    if (d[1] == d[2])
        return same_axis_data(1, 2);
    if (d[2] == d[0])
        return same_axis_data(2, 0);
    return false;
}

void split_own_rates(const double start[5], const double end[5], int* count)
{
    double d[3];
    int moving = 0;
    for (int i = 0; i < 3; i++) {
        d[i] = i < axis_count() ? std::fabs(end[i] - start[i]) : 0.0;
        if (d[i] != 0.0)
            moving++;
    }
    const double pitch = g_move_pitch;
    if (moving <= 1 || runs_together(d) || !(pitch > 0.0))
        return;
    int slowest = 0;
    for (int i = 0; i < 3; i++) {
        AxisPlan& ap = s_plan.axis[i];
        ap = AxisPlan{d[i], g_machine_def.rapid[i] / 60.0, g_machine_def.rapid_acceleration[i] * 1000.0,
                      0.0, 0.0, 0.0, 0.0, 0.0};
        if (d[i] == 0.0)
            continue;
        if (!(ap.v > 0.0) || !(ap.a > 0.0))
            return;   // a rate or acceleration of 0 gives no plan
        // Both ramps together take v * v / a. With v = 100, a = 1000 and a distance of 30 that is
        // 10, so dc = 20, t1 = 0.1, t2 = 0.3, ramp = 5 and T = 0.4.
        ap.dc = d[i] - ap.v * ap.v / ap.a;
        if (ap.dc > 0.0) {
            ap.t1 = ap.v / ap.a;
            ap.t2 = ap.t1 + ap.dc / ap.v;
            ap.ramp = ap.a * ap.t1 * ap.t1 / 2.0;
            ap.T = 2.0 * ap.t1 + ap.dc / ap.v;
        } else {
            // Too short to reach v: half the distance is covered speeding up, d / 2 = a * t1 * t1
            // / 2, the other half slowing down.
            ap.t1 = std::sqrt(d[i] / ap.a);
            ap.T = 2.0 * ap.t1;
        }
        if (ap.T > s_plan.axis[slowest].T)
            slowest = i;
    }
    double steps = std::ceil(d[slowest] / pitch);
    if (!(steps > 1.0))
        return;
    // The limit is tested in double, before the cast, so a huge count cannot overflow the int.
    int n = steps > NC_RAPID_STEPS_MAX ? NC_RAPID_STEPS_MAX : static_cast<int>(steps);
    s_plan.step_time = s_plan.axis[slowest].T / n;
    for (int i = 0; i < 5; i++) {
        s_plan.start[i] = start[i];
        s_plan.end[i] = end[i];
    }
    *count = n;
}

}  // namespace

void nc_rapid_split(int mode, const double start[5], const double end[5], int* count, double queue[3][5])
{
    if (mode == 0 || mode == 9 || g_rot_state > 0)
        return;
    if (mode == 1)
        split_same_rate(start, end, count, queue);
    else if (mode == 2)
        split_own_rates(start, end, count);
}

void nc_rapid_split_point(int n, int i, double out[5])
{
    for (int k = 0; k < 5; k++)
        out[k] = s_plan.end[k];
    if (i >= n)
        return;
    double t = i * s_plan.step_time;
    for (int k = 0; k < 3; k++) {
        const AxisPlan& ap = s_plan.axis[k];
        if (ap.dist == 0.0) {
            out[k] = s_plan.start[k];
            continue;
        }
        double dt;
        // An axis with dc at or below 0 goes straight from speeding up to slowing down at t1 = T /
        // 2. An axis that is done before the slowest one waits at its end.
        if (t <= ap.t1)
            dt = ap.a * t * t / 2.0;
        else if (ap.dc > 0.0 && t <= ap.t2)
            dt = (t - ap.t1) * ap.v + ap.ramp;
        else if (t < ap.T)
            dt = ap.dist - ap.a * (ap.T - t) * (ap.T - t) / 2.0;
        else
            dt = ap.dist;
        out[k] = s_plan.end[k] >= s_plan.start[k] ? s_plan.start[k] + dt : s_plan.start[k] - dt;
    }
}
