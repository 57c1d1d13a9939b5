// Cutter-radius compensation services: the corner points of an outer corner, the
// intersection of offset elements, and the radius-offset alarm list of a run. The move
// lists of whole compensated contours are golden cases (tests/data/nc/comp_*.case).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "defs/ctl.h"
#include "nc/nc_comp.h"
#include "nc/nc_post.h"
#include "nc/nc_state.h"
#include "nc_harness.h"

namespace {

std::string pt(const double p[3])
{
    return "(" + nc_test_num(p[0]) + "," + nc_test_num(p[1]) + ")";
}

TEST(NcComp, CornerPointsByCornerAngle)
{
    nc_test_defaults();
    g_plane = 17;
    nc_set_plane();
    struct Case { int code; double p1[3], p2[3], q[3]; const char* want; };
    const double s = 5.0 / std::sqrt(2.0);
    const Case cases[] = {
        // 90 degrees: one point where the extended offset lines meet.
        {2, {-5, 10, 0}, {0, 15, 0}, {0, 10, 0}, "(-5,15)(0,15)"},
        // 135 degrees: two extension points of one offset each.
        {3, {20, -5, 0}, {20 + s, s, 0}, {20, 0, 0}, "(25,-5)(27.0711,0)(23.5355,3.5355)"},
        // 45 degrees: the tangents meet at tan(22.5) x offset.
        {2, {0, 5, 0}, {s, s, 0}, {0, 0, 0}, "(2.0711,5)(3.5355,3.5355)"},
        // Ends closer than 0.001: only the newer start.
        {2, {0, 5, 0}, {0.0004, 5.0004, 0}, {0, 0, 0}, "(0.0004,5.0004)"},
    };
    for (const Case& c : cases) {
        double out[3][3];
        int n = nc_corner_points(c.code, c.p1, c.p2, c.q, 5.0, out);
        std::string got;
        for (int i = 0; i < n; i++)
            got += pt(out[i]);
        EXPECT_EQ(c.want, got) << c.code;
    }
}

NcMoveRecord line(double x0, double y0, double x1, double y1)
{
    NcMoveRecord r{};
    r.motion = 1;
    r.elem.start[0] = x0;
    r.elem.start[1] = y0;
    r.elem.end[0] = x1;
    r.elem.end[1] = y1;
    return r;
}

// A counter-clockwise half circle (code 3) from angle 0 to 180 degrees about (cx, cy).
NcMoveRecord half_circle(double cx, double cy, double r)
{
    NcMoveRecord a{};
    a.motion = 3;
    a.centre[0] = cx;
    a.centre[1] = cy;
    a.elem.start[0] = cx + r;
    a.elem.start[1] = cy;
    a.elem.end[0] = cx - r;
    a.elem.end[1] = cy;
    a.elem.r_start = a.elem.r_end = r;
    a.elem.angle = M_PI;
    return a;
}

TEST(NcComp, IntersectionOfOffsetElements)
{
    nc_test_defaults();
    g_plane = 17;
    nc_set_plane();
    struct Case { const char* name; NcMoveRecord a, b; int count, status; double t1, t2, x, y; };
    const Case cases[] = {
        {"crossing lines", line(0, 5, 20, 5), line(15, 0, 15, 20), 1, 0, 0.75, 0.25, 15, 5},
        {"meeting beyond the short line", line(0, 5, 20, 5), line(15, 0, 15, 2), 1, -1, 0.75, 2.5, 15, 5},
        {"parallel lines", line(0, 0, 10, 0), line(0, 5, 10, 5), 0, -2, 0, 0, 0, 0},
        // The second crossing (x = -8.66) lies before the line's start and is dropped.
        {"line into a half circle", line(0, 5, 20, 5), half_circle(0, 0, 10), 1, 0, std::sqrt(75.0) / 20.0,
         1.0 / 6.0, std::sqrt(75.0), 5},
        {"line crossing a half circle twice", line(-20, 5, 20, 5), half_circle(0, 0, 10), 2, 0,
         0.5 - std::sqrt(75.0) / 40.0, 5.0 / 6.0, -std::sqrt(75.0), 5},
        {"two circles", half_circle(0, 0, 10), half_circle(10, 0, 10), 1, 0, 1.0 / 3.0, 2.0 / 3.0, 5,
         std::sqrt(75.0)},
        {"concentric circles", half_circle(0, 0, 10), half_circle(0, 0, 5), 0, -2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NcSegHit h = nc_seg_intersect(c.a, c.b);
        EXPECT_EQ(c.count, h.count);
        EXPECT_EQ(c.status, h.status);
        if (c.status == -2)
            continue;
        EXPECT_NEAR(c.t1, h.t1, 1e-12);
        EXPECT_NEAR(c.t2, h.t2, 1e-12);
        EXPECT_NEAR(c.x, h.p[0], 1e-12);
        EXPECT_NEAR(c.y, h.p[1], 1e-12);
    }
}

const char* k_step_program =
    "G0 X-10. Y0\nG41 D1 G1 X0 F100\nX20.\nY2.\nX40.\nG40 Y-10.\n";

TEST(NcComp, InterferenceIsListedInAlarmFile)
{
    nc_test_defaults();
    g_rad_offsets[1] = 5.0f;
    g_check_radius_offset = 1;
    g_radius_check_list = 1;
    NcRunResult r = nc_test_run(k_step_program);
    EXPECT_EQ(0, r.end);
    EXPECT_EQ(9u, r.moves.size());
    EXPECT_EQ("<<< ALARM INFORMATION >>>\n--------------\nINTERFERENCE IN RADIUS(5.000) OFFSET\n4:Y2.\n", r.alarm_text);
}

TEST(NcComp, StopOnlyFlagsTheInterferenceWithoutList)
{
    struct Case { int check; int stop; int list; int alarm; };
    const Case cases[] = {{1, 1, 0, 1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        nc_test_defaults();
        g_rad_offsets[1] = 5.0f;
        g_check_radius_offset = c.check;
        g_radius_check_stop = c.stop;
        g_radius_check_list = c.list;
        // The third call reads the short step ahead and finds the interference; the flag
        // lasts until the next block is interpreted.
        NcRunResult r = nc_test_run(k_step_program, {}, 3);
        EXPECT_EQ("", r.alarm_text);
        EXPECT_EQ(c.alarm, g_offset_alarm);
    }
}

TEST(NcComp, ReversedOffsetArcIsReportedWhenNotChecked)
{
    nc_test_defaults();
    g_rad_offsets[1] = 5.0f;
    NcRunResult r = nc_test_run("G41 D1 G1 X10. F100\nG3 X10. Y6. I0 J3.\nG40 G1 X0\n");
    EXPECT_EQ(0, r.end);
    EXPECT_EQ(1, r.warnings);
    EXPECT_NE(std::string::npos, r.last_warning.find("smaller than the radius offset")) << r.last_warning;
}

// The comments "(AUX u v)" stand for what no word gives: the cutting state of a wire
// machine and a new auxiliary pair.
void aux_comment(char* block)
{
    double u = 0.0, v = 0.0;
    if (std::sscanf(block, "(AUX %lf %lf)", &u, &v) != 2)
        return;
    g_wire_cut_state = 1;
    g_aux_pair[0] = u;
    g_aux_pair[1] = v;
    g_aux_pair_inc[0] = u - 1.0;
    g_aux_pair_inc[1] = v - 1.0;
}

// The move handed out by call k of a run of text: line, plane ends and the pair.
std::string handed_out(const char* text, int k)
{
    nc_test_defaults();
    g_wire_type = 1;
    g_rad_offsets[1] = 5.0f;
    g_nc_comment_tools = 1;
    g_nc_comment_tool_hook = aux_comment;
    NcRunResult r = nc_test_run(text, {}, k);
    g_nc_comment_tools = 0;
    g_nc_comment_tool_hook = nullptr;
    if (!g_nc_move_ready)
        return "none";
    return "L" + std::to_string(g_block_line_no) + " " + pt(g_nc_prev) + "->" + pt(g_nc_target) + " aux(" +
           nc_test_num(g_aux_pair[0]) + "," + nc_test_num(g_aux_pair[1]) + "/" + nc_test_num(g_aux_pair_inc[0]) +
           "," + nc_test_num(g_aux_pair_inc[1]) + ")";
}

// On a wire machine that cuts, a block that changes the auxiliary pair between two plane moves
// waits behind the earlier move, which keeps the pair of its own block; then the change is a
// move that stays where it is, before the corner of the two offset elements.
TEST(NcComp, AuxiliaryPairChangesWaitBehindTheCompensatedMove)
{
    const char* text = "(AUX 1 1)\nG0 X-10. Y0 Z0\nG41 D1 G1 X0 Y0 F100\nY10.\n(AUX 3 4)\nX10.\nG40 Y20.\n";
    const char* want[] = {
        "L2 (0,0)->(-10,0) aux(1,1/0,0)",     "L3 (-10,0)->(-5,0) aux(1,1/0,0)",
        "L4 (-5,0)->(-5,10) aux(1,1/0,0)",    "L5 (-5,10)->(-5,10) aux(3,4/2,3)",
        "L4 (-5,10)->(-5,15) aux(3,4/2,3)",   "L4 (-5,15)->(0,15) aux(3,4/2,3)",
    };
    // The first call hands out the comment line, which does not move.
    EXPECT_EQ("L1 (0,0)->(0,0) aux(1,1/0,0)", handed_out(text, 1));
    for (int k = 0; k < 6; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(want[k], handed_out(text, k + 2));
    }
}

// A saved block keeps its auxiliary pair; in tool-centre mode 2 (and on a wire machine) a
// restore brings it back, and the end of a point list refreshes it from the newest saved
// block; otherwise the pair in force stays.
TEST(NcComp, SavedBlocksKeepTheirAuxiliaryPair)
{
    struct Case { int tcp; int wire; double restored; double refreshed; };
    const Case cases[] = {{2, 0, 1.0, 1.0}, {0, 1, 1.0, 5.0}, {0, 0, 5.0, 5.0}, {1, 0, 5.0, 5.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tcp * 10 + c.wire);
        nc_test_defaults();
        nc_reset();
        g_tcp_mode = c.tcp;
        g_wire_type = c.wire;
        g_aux_pair[0] = 1.0;
        nc_move_history_push();
        g_aux_pair[0] = 5.0;
        nc_restore_snapshot1();
        EXPECT_EQ(c.restored, g_aux_pair[0]);
        g_aux_pair[0] = 5.0;
        nc_comp_refresh_aux_pair();
        EXPECT_EQ(c.refreshed, g_aux_pair[0]);
        g_tcp_mode = 0;
    }
}

}  // namespace

namespace {

// Unusual compensated programs end (no endless look-ahead) and lose no programmed end.
TEST(NcComp, UnusualProgramsEndWithTheirLastPosition)
{
    struct Case { const char* name; const char* nc; const char* last; };
    const Case cases[] = {
        {"G41 and no move", "G41 D1\n", ""},
        {"G41 then G40 at once", "G41 D1 G1 X10. F100\nG40 X20.\n", "(10,5,0)->(20,0,0)"},
        {"full circle", "G41 D1 G1 X10. F100\nG2 I5. J0\nG40 G1 X0\n", "(5,0,0)->(0,0,0)"},
        {"only Z after the start", "G41 D1 G1 X10. F100\nZ-1.\nZ-2.\n", "(10,5,-1)->(10,5,-2)"},
        {"EOR ends the data under compensation", "%\nG41 D1 G1 X10. F100\nY10.\n%\nX50.\n",
         "(5,0,0)->(5,10,0)"},
        {"contour in a sub-program", "G41 D1 G1 X10. F100\nM98 <SUB>\nG40 X0\n", "(5,10,0)->(0,10,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nc_test_defaults();
        g_rad_offsets[1] = 5.0f;
        if (std::string(c.nc)[0] == '%')
            g_eor_char = '%';
        NcRunResult r = nc_test_run(c.nc, {{"SUB", "Y10.\nM99\n"}}, 1000);
        EXPECT_EQ(0, r.end);
        EXPECT_EQ(2, r.eof);
        EXPECT_LT(r.steps, 1000);
        std::string last = r.moves.empty() ? "" : r.moves.back();
        std::string tail = last.empty() ? "" : last.substr(last.find('('), last.find(" F") - last.find('('));
        EXPECT_EQ(c.last, tail);
    }
}

}  // namespace

namespace {

// Programs mixed from compensation blocks at random (fixed seed) always come to an end
// within a step budget, and every move they hand out is finite.
TEST(NcComp, MixedProgramsTerminate)
{
    const char* pool[] = {
        "G41 D1\n", "G42 D1\n", "G40\n", "G1 X10. F100\n", "G1 Y-7.5\n", "X0 Y0\n", "G2 X5. Y5. R5.\n",
        "G3 X-5. Y5. I-5. J0\n", "G1 Z-1.\n", "G0 Z5.\n", "G39\n", "G91 X3.\n", "G90\n", "G41 D2 X1. Y1.\n",
        "G40 X0 Y0\n", "G2 I3. J0\n", "G1 X0.001\n", "G3 X0 Y0 R0.5\n",
    };
    std::mt19937 rng(12345);
    for (int run = 0; run < 200; run++) {
        nc_test_defaults();
        g_rad_offsets[1] = 5.0f;
        g_rad_offsets[2] = -2.0f;
        g_check_radius_offset = 1;
        g_radius_check_list = 1;
        std::string nc;
        int lines = 3 + static_cast<int>(rng() % 12);
        for (int i = 0; i < lines; i++)
            nc += pool[rng() % (sizeof pool / sizeof pool[0])];
        SCOPED_TRACE(nc);
        NcRunResult r = nc_test_run(nc, {}, 5000);
        EXPECT_LT(r.steps, 5000);
        EXPECT_TRUE(r.end > 0 || r.eof == 2);
        for (const std::string& m : r.moves)
            EXPECT_TRUE(m.find("nan") == std::string::npos && m.find("inf") == std::string::npos) << m;
    }
}

}  // namespace

namespace {

// The offset element of a concave arc keeps the feed scaled to the tool centre's radius
// (radius 10, offset 2 inside: 8 / 10 of F100); a convex arc, "KEEP", lines and a tool
// centre on the arc centre keep F.
TEST(NcComp, ConcaveArcElementFeed)
{
    struct Case { int motion; double offset; int concave_feed; double want; };
    const Case cases[] = {{3, 2.0, 1, 80.0}, {2, 2.0, 1, 100.0}, {3, 2.0, 0, 100.0},
                          {2, -2.0, 1, 80.0}, {1, 2.0, 1, 100.0}, {3, 10.0, 1, 100.0},
                          {3, 12.0, 1, 20.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion * 100 + c.offset * 10 + c.concave_feed);
        nc_test_defaults();
        g_concave_feed = c.concave_feed;
        g_motion_mode = c.motion;
        g_feed = 100.0;
        g_radius_offset = c.offset;
        const double prev[5] = {10.0, 0.0, 0.0, 0.0, 0.0}, target[5] = {0.0, 10.0, 0.0, 0.0, 0.0};
        std::memcpy(g_nc_prev, prev, sizeof prev);
        std::memcpy(g_nc_target, target, sizeof target);
        std::memset(g_arc_centre, 0, sizeof g_arc_centre);
        if (c.motion != 1)
            nc_arc_from_centre();
        nc_offset_block_ends(1);
        EXPECT_DOUBLE_EQ(c.want, g_comp_element.feed);
    }
    g_concave_feed = 1;
    nc_test_defaults();
}

// The machine's path of a run: per move the motion code and the commanded end in the plane
// (the target where the commanded position equals it).
struct PathMove {
    int motion;
    double x, y;
};

std::vector<PathMove> machine_path(const NcRunResult& r)
{
    std::vector<PathMove> path;
    for (const std::string& m : r.moves) {
        PathMove p{};
        double z;
        EXPECT_EQ(4, std::sscanf(m.c_str(), "%*s G%d (%*[^)])->(%lf,%lf,%lf)", &p.motion, &p.x, &p.y, &z)) << m;
        size_t cmd = m.find(" cmd(");
        if (cmd != std::string::npos) {
            EXPECT_EQ(3, std::sscanf(m.c_str() + cmd, " cmd(%lf,%lf,%lf)", &p.x, &p.y, &z)) << m;
        }
        path.push_back(p);
    }
    return path;
}

// The radius offset is applied in the program's coordinates, before the mirror: a compensated
// contour under G51.1 X0 is the unmirrored contour mirrored, each arc turned on the machine
// and the offset kept on the program's side, also where a D word is read again.
TEST(NcComp, MirroredContourIsTheContourMirrored)
{
    const std::string contour = "G0 X-10. Y-10.\nG41 D1 G1 X0 Y0 F100\nY20.\nG2 X20. R10.\nG1 Y0\n"
                                "D1 X30.\nG3 X40. Y10. R10.\nG40 G0 X50. Y20.\n";
    std::vector<PathMove> paths[2];
    for (int mirrored = 0; mirrored < 2; mirrored++) {
        nc_test_defaults();
        ASSERT_TRUE(nc_test_config("D1", "5"));
        NcRunResult r = nc_test_run((mirrored ? "G51.1 X0\n" : "(AS DRAWN)\n") + contour);
        EXPECT_EQ(0, r.end);
        paths[mirrored] = machine_path(r);
    }
    ASSERT_EQ(paths[0].size(), paths[1].size());
    ASSERT_GE(paths[0].size(), 7u);
    for (size_t k = 0; k < paths[0].size(); k++) {
        SCOPED_TRACE(k);
        const PathMove& a = paths[0][k];
        const PathMove& b = paths[1][k];
        EXPECT_EQ(a.motion == 2 || a.motion == 3 ? 5 - a.motion : a.motion, b.motion);
        EXPECT_NEAR(-a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
    }
    // D1 X30.: the offset path runs at y = +5, left of the program's +X, mirrored or not.
    bool found = false;
    for (const PathMove& m : paths[1])
        if (m.motion == 1 && std::fabs(m.x + 30.0) < 1e-9) {
            found = true;
            EXPECT_NEAR(5.0, m.y, 1e-9);
        }
    EXPECT_TRUE(found);
    nc_test_defaults();
}

}  // namespace
