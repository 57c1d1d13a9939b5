// Point-list blocks (G6.2, G126): a weighted curve read from the program gives its known
// point; malformed curves are reported naming their line, ignored as a whole, and never
// hang or overrun the buffers; the data check books the curve's length and its points.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "nc/nc_check.h"
#include "nc/nc_nurbs.h"
#include "nc/nc_state.h"
#include "nc/nc_time.h"
#include "nc_harness.h"

namespace {

// n control point lines of a G6.2 curve of the given order, the first on the G6.2 line.
std::string long_curve(int n, int order)
{
    std::string s = "G6.2 P" + std::to_string(order) + " X0 Y0 K0 F100\n";
    for (int i = 1; i < n; i++)
        s += "X" + std::to_string(i) + ". K0\n";
    for (int i = 0; i < order; i++)
        s += "K1.\n";
    return s + "G1 X-5.\n";
}

TEST(NcPointList, RationalQuadraticGivesTheCirclePoint)
{
    // A quarter circle of radius 10: the middle point has the weight sqrt(2) / 2.
    nc_test_defaults();
    NcRunResult r = nc_test_run("G0 X10. Y0 Z0\nG6.2 P3 X10. Y0 R1. K0 F200\nY10. R0.70710678 K0\n"
                                "X0 R1. K0\nK1.\nK1.\nK1.\n");
    ASSERT_EQ(2u, r.moves.size()) << r.last_warning;
    EXPECT_EQ(0, r.warnings);
    double p[3];
    nc_nurbs_eval_point(3, 3, g_nurbs.knots.data(), 2, 0.5, p);
    EXPECT_NEAR(10.0 / std::sqrt(2.0), p[0], 1e-7);
    EXPECT_NEAR(10.0 / std::sqrt(2.0), p[1], 1e-7);
    // Every step point lies on the circle.
    int n = nc_nurbs_span_steps(2, 1.0);
    EXPECT_EQ(16, n);   // ceil(15.69 / 1.0): the ten chords are a little short of 5 pi
    for (int i = 0; i <= n; i++) {
        nc_nurbs_step_point(2, i, n, p);
        EXPECT_NEAR(10.0, std::hypot(p[0], p[1]), 1e-7) << i;
    }
    nc_nurbs_step_point(2, n, n, p);
    EXPECT_NEAR(0.0, p[0], 1e-12);
    EXPECT_NEAR(10.0, p[1], 1e-12);
}

struct Malformed {
    const char* name;
    std::string text;
    const char* message;   // the report, with the line it names
    size_t moves;          // moves of the program around the ignored curve
};

TEST(NcPointList, MalformedCurvesAreReportedAndIgnored)
{
    const Malformed cases[] = {
        {"knot decreasing", "G6.2 P2 X0 Y0 K0 F100\nX10. K1.\nY10. K0.5\nK2.\nK2.\nG1 X5.\n",
         "line 3: knot K0.5 is below the knot before it (1); the B-spline is ignored", 1},
        {"too few points", "G6.2 X0 Y0 K0 F100\nX10. K0\nK1.\nK1.\nK1.\nK1.\nG1 X5.\n",
         "line 3: order 4 with 2 control points; the B-spline is ignored", 1},
        {"knot lines missing at the end", "G6.2 P2 X0 Y0 K0 F100\nX10. K0\nK1.\n",
         "line 3: the program ends before all its knots (3 of 4 read); the B-spline is ignored", 0},
        {"points without knot lines at the end", "G6.2 P2 X0 Y0 K0 F100\nX10. K0\n",
         "line 2: the program ends before its knots (2 of 4 read); the B-spline is ignored", 0},
        {"knot line missing before the next block", "G6.2 P2 X0 Y0 K0 F100\nX10. K0\nK1.\nG1 X20.\n",
         "line 4: knot 4 of 4 missing; the B-spline is ignored", 1},
        {"order above 16", "G6.2 P17 X0 Y0 K0 F100\nX10. K0\nK1.\nG1 X5.\n",
         "line 1: order P17 (2 to 16); the B-spline is ignored", 1},
        {"order 1", "G6.2 P1 X0 Y0 K0 F100\nK1.\nG1 X5.\n", "line 1: order P1 (2 to 16); the B-spline is ignored",
         1},
        {"weight 0", "G6.2 P2 X0 Y0 K0 F100\nX10. R0 K0\nK1.\nK1.\nG1 X5.\n",
         "line 2: weight R0 is not above 0; the B-spline is ignored", 1},
        {"point without knot", "G126 P2 X0 Y0 Q0 F100\nX10.\nQ1.\nQ1.\nG1 X5.\n",
         "line 2: control point without a knot Q; the B-spline is ignored", 1},
        {"1,001 points", long_curve(1001, 2), "line 1001: more than 1000 control points; the B-spline is ignored", 1},
        {"1,016 knots", long_curve(1000, 16), "line 1001: 1016 knots (at most 1010); the B-spline is ignored", 1},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        nc_test_defaults();
        NcRunResult r = nc_test_run(c.text, {}, 10000);
        EXPECT_LT(r.steps, 100);
        EXPECT_EQ(0, r.end);
        EXPECT_EQ(2, r.eof);
        EXPECT_EQ(1, r.warnings);
        EXPECT_EQ(c.message, r.last_warning);
        EXPECT_EQ(c.moves, r.moves.size());
        for (const std::string& m : r.moves)
            EXPECT_EQ(std::string::npos, m.find("G132")) << m;
    }
    // The largest curve the buffers hold is read whole.
    nc_test_defaults();
    NcRunResult r = nc_test_run(long_curve(1000, 10), {}, 10000);
    EXPECT_EQ(0, r.warnings) << r.last_warning;
    EXPECT_EQ(2u, r.moves.size());
    EXPECT_EQ(1000, g_nurbs.point_count);
    EXPECT_EQ(1010, g_nurbs.knot_count);
}

TEST(NcPointList, CurveEndsWithTheDataOrItsSubProgram)
{
    // The EOR line inside a curve ends the data; a sub-program file ending inside a curve
    // returns to its caller, which goes on.
    nc_test_defaults();
    nc_test_config("EOR", "%");
    NcRunResult r = nc_test_run("%\nG6.2 P2 X0 Y0 K0 F100\nX10. K0\n%\nG1 X5.\n", {}, 1000);
    EXPECT_EQ("line 4: the data ends before its knots (2 of 4 read); the B-spline is ignored", r.last_warning);
    EXPECT_EQ(2, r.eof);
    EXPECT_TRUE(r.moves.empty());

    nc_test_defaults();
    r = nc_test_run("M198 P5\nG1 X5. F100\nM30\n", {{"O5", "G6.2 P2 X0 Y0 K0\nX10. K0\n"}}, 1000);
    EXPECT_NE(std::string::npos, r.last_warning.find("the sub-program ends before its knots (2 of 4 read)"))
        << r.last_warning;
    ASSERT_EQ(1u, r.moves.size());
    EXPECT_EQ("L2 G1 (0,0,0)->(5,0,0) F100 S0/M5 T0", r.moves[0]);
}

void check_program(const std::string& text)
{
    namespace fs = std::filesystem;
    fs::path path = fs::temp_directory_path() / ("velmor_spline_" + std::to_string(std::random_device{}()) + ".nc");
    { std::ofstream(path, std::ios::binary) << text; }
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", path.string().c_str());
    g_check_mode = 1;
    nc_data_check();
    g_check_mode = 0;
    fs::remove(path);
}

TEST(NcPointList, DataCheckBooksTheCurveAndMirrorsItsPoints)
{
    struct Case { const char* name; const char* mirror; double x_min, x_max; };
    // The order-2 curve (0,0) (10,0) (10,10): 20 long; under G51.1 X0 its points lie on -X.
    const Case cases[] = {{"plain", "", 0.0, 10.0}, {"mirrored", "G51.1 X0\n", -10.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nc_test_defaults();
        g_check_switches.rapid_feed_threshold = 999999999.0;
        for (float& a : g_machine_def.acceleration)
            a = 0.0f;
        check_program(std::string(c.mirror) + "G6.2 P2 X0 Y0 Z-1. K0 F500\nX10. K0\nY10. K1.\nK2.\nK2.\nX7.\n");
        EXPECT_EQ(0, g_nc_end);
        EXPECT_DOUBLE_EQ(20.0, g_path_totals.len_g01);
        EXPECT_DOUBLE_EQ(20.0, g_path_totals.len_feed);
        EXPECT_DOUBLE_EQ(500.0, g_check_max_feed);
        // Without acceleration values the curve takes its length at its feed: 20 mm at
        // 500 mm/min.
        EXPECT_DOUBLE_EQ(20.0 / (500.0 / 60.0), g_path_totals.time_feed);
        const NcCheckBox& b = g_check_minmax.prog_feed;
        EXPECT_DOUBLE_EQ(c.x_min, b.min[0]);
        EXPECT_DOUBLE_EQ(c.x_max, b.max[0]);
        EXPECT_DOUBLE_EQ(0.0, b.min[1]);
        EXPECT_DOUBLE_EQ(10.0, b.max[1]);
        EXPECT_DOUBLE_EQ(-1.0, b.min[2]);
        EXPECT_DOUBLE_EQ(-1.0, b.max[2]);
        // The curve is one move: X7. after it is a rapid, not the curve again.
        EXPECT_DOUBLE_EQ(3.0, g_path_totals.len_g00);
        EXPECT_EQ(0, g_nurbs.allocated);
    }
}

}  // namespace
