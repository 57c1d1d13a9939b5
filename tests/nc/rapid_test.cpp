// Rapid-move split: the corner points of mode 1 and the time-planned steps of mode 2.
// Whole runs with split rapids are golden cases (tests/data/nc/rapid_split.case).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "defs/mach.h"
#include "defs/settings.h"
#include "nc/nc_rapid.h"
#include "nc/nc_state.h"
#include "nc_harness.h"

namespace {

std::string points(int n, const double q[3][5])
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += "(" + nc_test_num(q[i][0]) + "," + nc_test_num(q[i][1]) + "," + nc_test_num(q[i][2]) + ")";
    return s;
}

TEST(NcRapid, SameRateCornerPoints)
{
    nc_test_defaults();
    struct Case { double end[5]; const char* want; };
    const Case cases[] = {
        {{100, 50, 0, 0, 0}, "(50,50,0)(100,50,0)"},
        {{100, 100, 0, 0, 0}, ""},                       // two axes, equal distances
        {{0, 0, -30, 0, 0}, ""},                         // one axis
        {{100, 100, 0, 90, 0}, "(100,100,0)"},          // a rotary moves too: split, one leg
        {{-10, 20, 30, 0, 0}, "(-10,10,10)(-10,20,20)(-10,20,30)"},
    };
    const double start[5] = {0, 0, 0, 0, 0};
    for (const Case& c : cases) {
        double q[3][5];
        int n = 0;
        nc_rapid_split(1, start, c.end, &n, q);
        EXPECT_EQ(c.want, points(n, q));
    }
    // Modes 0 and 9 never split; neither does a move under coordinate rotation.
    const double end[5] = {100, 50, 0, 0, 0};
    for (int mode : {0, 9}) {
        double q[3][5];
        int n = 0;
        nc_rapid_split(mode, start, end, &n, q);
        EXPECT_EQ(0, n);
    }
    g_rot_state = 2;
    double q[3][5];
    int n = 0;
    nc_rapid_split(1, start, end, &n, q);
    EXPECT_EQ(0, n);
    g_rot_state = 0;
}

TEST(NcRapid, OwnRatesStepsFollowTheSpeedProfile)
{
    nc_test_defaults();
    for (int i = 0; i < 3; i++) {
        g_machine_def.rapid[i] = 6000.0f;               // 100 mm/s
        g_machine_def.rapid_acceleration[i] = 0.1f;     // x 1000 = 100 mm/s2
    }
    double pitch = g_move_pitch;
    g_move_pitch = 25.0;
    const double start[5] = {0, 0, 0, 0, 0};
    const double end[5] = {100, 50, 0, 0, 0};
    double q[3][5];
    int n = 0;
    nc_rapid_split(2, start, end, &n, q);
    // X is slowest (2 s, a triangle profile): 100 / 25 = 4 steps of 0.5 s.
    ASSERT_EQ(4, n);
    std::string got;
    for (int i = 1; i <= n; i++) {
        double p[5];
        nc_rapid_split_point(n, i, p);
        got += "(" + nc_test_num(p[0]) + "," + nc_test_num(p[1]) + ")";
    }
    EXPECT_EQ("(12.5,12.5)(50,41.4214)(87.5,50)(100,50)", got);

    // Equal distances at equal rates, and a slowest axis shorter than one pitch: no split.
    const double diagonal[5] = {100, 100, 0, 0, 0};
    n = 0;
    nc_rapid_split(2, start, diagonal, &n, q);
    EXPECT_EQ(0, n);
    g_move_pitch = 200.0;
    n = 0;
    nc_rapid_split(2, start, end, &n, q);
    EXPECT_EQ(0, n);
    // A rapid rate of 0 plans nothing rather than dividing by it.
    g_move_pitch = 25.0;
    g_machine_def.rapid[1] = 0.0f;
    n = 0;
    nc_rapid_split(2, start, end, &n, q);
    EXPECT_EQ(0, n);
    g_move_pitch = pitch;
}

}  // namespace
