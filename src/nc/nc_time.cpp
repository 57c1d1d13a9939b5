/*
 * Turns a stream of moves into machining times and lengths. nc_path_stats collects moves in
 * g_pending_move and closes that segment at a corner or feed change; closing runs it through
 * nc_move_time and the speed profile into g_path_totals and the current process. The last segment
 * stays unbooked until nc_add_move_time is called. nc_time_reset has to come before a run and
 * drops a segment still pending.
 */
#include "nc/nc_time.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "nc/nc_state.h"

NcPathTotals g_path_totals;
NcPendingMove g_pending_move;

static double threshold() { return g_check_switches.rapid_feed_threshold; }

double nc_move_time_accel(double distance, double start, double cruise, double end, double accel_g)
{
    double a = accel_g * 9800.0;
    // Written this way round so that a NaN acceleration also falls back to constant speed without
    // ramps.
    if (!(a > 0.0))
        return cruise > 0.0 ? distance / cruise : 0.0;
    if (start == 0.0)
        start = 10.0;
    if (cruise == 0.0)
        cruise = 10.0;
    if (end == 0.0)
        end = 10.0;
    double ta = (cruise - start) / a;
    double da = (start + cruise) / 2.0 * ta;
    double td = (cruise - end) / a;
    double dd = (cruise + end) / 2.0 * td;
    // There is room for a cruise phase between the ramps. For 119.8 mm from 0 to 108 mm/s and back
    // at 0.1 g, each ramp takes 0.1 s and 5.9 mm, so 108 mm remain at full speed: 1.2 s in all.
    if (distance > da + dd)
        return (distance - da - dd) / cruise + ta + td;
    // Too short to reach cruise speed: vp is the peak at which the rising and falling ramps meet,
    // from (vp² - start²) / 2a + (vp² - end²) / 2a = distance.
    double vp = std::sqrt(start * start / 2.0 + a * distance + end * end / 2.0);
    return (vp - start) / a + (vp - end) / a;
}

void nc_book_process_time(double seconds)
{
    int k = g_path_totals.proc_count - 1;
    // Beyond the table the last process collects the time.
    k = std::clamp(k, 0, NC_PROCESS_TABLE - 1);
    g_path_totals.proc_times[k] += seconds;
}

void nc_move_time(int motion, double length, double start_feed, double feed, double end_feed)
{
    const NcPendingMove& p = g_pending_move;
    double distance = length, scale = 1.0;
    float accel = g_machine_def.acceleration[0];
    if (motion == 1 && p.single && length > 0.0) {
        double d[3];
        for (int i = 0; i < 3; i++)
            d[i] = std::fabs(p.end[i] - p.start[i]);
        // A single straight move is timed on its longest axis with that axis's acceleration. For
        // 30, 40, 0 at 6000 mm/min the length is 50, so Y covers 40 mm at scale 0.8, or 80 mm/s.
        int axis = d[0] >= d[1] && d[0] >= d[2] ? 0 : d[1] >= d[0] && d[1] >= d[2] ? 1 : 2;
        distance = d[axis];
        scale = d[axis] / length;
        accel = g_machine_def.acceleration[axis];
    }
    double t = nc_move_time_accel(distance, start_feed * scale / 60.0, feed * scale / 60.0, end_feed * scale / 60.0,
                                  accel);
    g_path_totals.time_g01 += t;
    if (feed < threshold())
        g_path_totals.time_feed += t;
    else
        g_path_totals.time_rapid += t;
    nc_book_process_time(t);
}

// Closes the pending segment with an exit feed.
static void close_segment(double end_feed)
{
    NcPendingMove& p = g_pending_move;
    if (p.length > 0.0) {
        // Must run before the fields are cleared, because nc_move_time reads the end points and
        // the single flag from the pending segment.
        nc_move_time(p.motion, p.length, p.start_feed, p.feed, end_feed);
        g_path_totals.len_g01 += p.length;
        if (p.feed < threshold())
            g_path_totals.len_feed += p.length;
        else
            g_path_totals.len_rapid += p.length;
    }
    p.length = 0.0;
    p.start_feed = p.feed = 0.0;
    p.motion = 0;
    p.single = 0;
}

void nc_add_move_time() { close_segment(0.0); }

static double length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void nc_path_stats(double length, const double dir[3], const double end_dir[3])
{
    NcPendingMove& p = g_pending_move;
    double feed = g_feed;
    if ((g_cycle_code == 74 || g_cycle_code == 84) && g_rigid_tap)
        feed = g_tap_feed * g_tap_speed;
    double entry = 0.0;
    if (p.length > 0.0) {
        double l1 = length3(p.last_dir), l2 = length3(dir);
        bool smooth = false;
        if (l1 > 0.0 && l2 > 0.0) {
            double c = (p.last_dir[0] * dir[0] + p.last_dir[1] * dir[1] + p.last_dir[2] * dir[2]) / (l1 * l2);
            // Rounding can push the cosine just past 1, where acos gives NaN and a straight path
            // would count as a corner.
            c = std::clamp(c, -1.0, 1.0);
            smooth = std::acos(c) * 180.0 / M_PI <= g_smooth_angle;
        }
        if (smooth && feed == p.feed) {
            p.length += length;
            p.single = 0;
            p.motion = g_motion_mode;
            for (int i = 0; i < 3; i++) {
                p.end[i] = g_nc_target[i];
                p.last_dir[i] = end_dir[i];
            }
            return;
        }
        // A smooth feed change is passed at the lower feed, which ends the old segment and starts
        // the new one: 3000 to 1000 joins at 1000. A corner joins at 0.
        double exit = smooth ? std::min(feed, p.feed) : 0.0;
        close_segment(exit);
        entry = exit;
    }
    p.length = length;
    p.start_feed = entry;
    p.feed = feed;
    p.motion = g_motion_mode;
    p.single = 1;
    for (int i = 0; i < 3; i++) {
        p.start[i] = g_nc_prev[i];
        p.end[i] = g_nc_target[i];
        p.last_dir[i] = end_dir[i];
    }
}

void nc_time_reset(int tool_no)
{
    std::memset(&g_path_totals, 0, sizeof g_path_totals);
    std::memset(&g_pending_move, 0, sizeof g_pending_move);
    g_path_totals.proc_count = 1;
    g_path_totals.proc_tools[0] = tool_no;
}
