// Machining time: the speed profile of one move, the dominant axis of a single line, and
// the merging of moves into segments.
#include <gtest/gtest.h>

#include <cmath>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "nc/nc_state.h"
#include "nc/nc_time.h"
#include "nc_harness.h"

namespace {

TEST(NcTime, ProfileTime)
{
    struct Case { const char* name; double dist, start, cruise, end, accel, want; };
    const Case cases[] = {
        // All speeds equal: distance / speed.
        {"constant speed", 100.0, 50.0, 50.0, 50.0, 0.3, 2.0},
        // 98 mm/s2; ramps from the 10 mm/s standstill substitute: 114 / 49 s.
        {"trapezoid", 100.0, 0.0, 50.0, 0.0, 0.01, 114.0 / 49.0},
        // Shorter than both ramps: peak speed sqrt(10^2 / 2 + 98 + 10^2 / 2).
        {"peak", 1.0, 0.0, 50.0, 0.0, 0.01, 2.0 * (std::sqrt(198.0) - 10.0) / 98.0},
        // A standstill cruise counts as 10 mm/s too.
        {"all standstill", 30.0, 0.0, 0.0, 0.0, 0.3, 3.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.want, nc_move_time_accel(c.dist, c.start, c.cruise, c.end, c.accel), 1e-12) << c.name;
    // No acceleration given: no ramps rather than a division by 0.
    EXPECT_DOUBLE_EQ(2.0, nc_move_time_accel(100.0, 0.0, 50.0, 0.0, 0.0));
}

void line_move(double x0, double y0, double x1, double y1, double feed)
{
    g_nc_prev[0] = x0;
    g_nc_prev[1] = y0;
    g_nc_target[0] = x1;
    g_nc_target[1] = y1;
    g_nc_prev[2] = g_nc_target[2] = 0.0;
    g_feed = feed;
    g_motion_mode = 1;
    double d[3] = {x1 - x0, y1 - y0, 0.0};
    nc_path_stats(std::sqrt(d[0] * d[0] + d[1] * d[1]), d, d);
}

TEST(NcTime, SegmentsAndDominantAxis)
{
    nc_test_defaults();
    g_check_switches.rapid_feed_threshold = 999999999.0;
    g_smooth_angle = 2.0f;
    g_machine_def.acceleration[0] = 0.01f;
    g_machine_def.acceleration[1] = 0.02f;
    g_cycle_code = 80;

    // A single diagonal with equal deltas takes the X axis's acceleration.
    nc_time_reset(1);
    line_move(0, 0, 30, 30, 600.0);
    nc_add_move_time();
    double s = 30.0 / std::sqrt(1800.0);
    double want = nc_move_time_accel(30.0, 0.0, 10.0 * s, 0.0, 0.01f);
    EXPECT_DOUBLE_EQ(want, g_path_totals.time_g01);
    EXPECT_NE(nc_move_time_accel(30.0, 0.0, 10.0 * s, 0.0, 0.02f), g_path_totals.time_g01);
    EXPECT_DOUBLE_EQ(std::sqrt(1800.0), g_path_totals.len_feed);
    EXPECT_DOUBLE_EQ(want, g_path_totals.proc_times[0]);

    // Two collinear moves at one feed make one segment of 20 mm; a right angle closes it.
    nc_time_reset(1);
    line_move(0, 0, 10, 0, 600.0);
    line_move(10, 0, 20, 0, 600.0);
    EXPECT_DOUBLE_EQ(20.0, g_pending_move.length);
    EXPECT_EQ(0, g_pending_move.single);
    line_move(20, 0, 20, 10, 600.0);
    EXPECT_DOUBLE_EQ(20.0, g_path_totals.len_g01);
    EXPECT_DOUBLE_EQ(nc_move_time_accel(20.0, 0.0, 10.0, 0.0, 0.01f), g_path_totals.time_feed);
    // A feed at the threshold counts as rapid.
    g_check_switches.rapid_feed_threshold = 600.0;
    nc_add_move_time();
    EXPECT_DOUBLE_EQ(10.0, g_path_totals.len_rapid);
    // Flushing with nothing pending changes nothing.
    NcPathTotals before = g_path_totals;
    nc_add_move_time();
    EXPECT_EQ(before.time_g01, g_path_totals.time_g01);
    EXPECT_EQ(before.len_g01, g_path_totals.len_g01);
    g_check_switches.rapid_feed_threshold = 999999999.0;
}

}  // namespace
