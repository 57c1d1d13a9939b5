// The path-drawing run: the moves of a program as the strips and points of the view's path
// lists, how it ends, and that it leaves the tool, positions and offsets as it found them.
#include "path_fixture.h"

#include "defs/colors.h"
#include "defs/tool_select.h"
#include "kin/kin_chain.h"
#include "nc/nc_text.h"
#include "sim/path_run.h"
#include "sim/run_control.h"
#include "view/path_gl.h"
#include "view/view_nav.h"
#include "work/loop_hooks.h"

#include <algorithm>
#include <vector>

namespace {

// Line 1 changes the tool, 2 is a rapid, 3 and 4 are straight feeds (one segment each whatever
// their length), 5 a quarter arc of radius 10 (length 15.708: 16 steps at pitch 1), 6 a rapid.
const char k_program[] =
    "T1 M6\n"
    "G90 G00 X10. Y20. Z5.\n"
    "G01 Z-1. F100.\n"
    "X110.\n"
    "G02 X120. Y10. I0 J-10.\n"
    "G00 Z50.\n"
    "M30\n";

}  // namespace

TEST_F(PathRunTest, SmallProgramGivesOneStripPerMoveWithLinesAndRapidFlags)
{
    load(SimDefs{});
    ASSERT_EQ(draw(k_program), PATH_RUN_END_OF_DATA);
    auto s = strips();
    ASSERT_EQ(s.size(), 5u);
    ASSERT_EQ(drawing_.prims.size(), 5u);  // no construction points asked

    struct Row {
        int line, rapid, count;
    };
    const Row rows[] = {{2, 1, 2}, {3, 0, 2}, {4, 0, 2}, {5, 0, 17}, {6, 1, 2}};
    for (size_t k = 0; k < 5; k++) {
        EXPECT_EQ(s[k]->line_no, rows[k].line) << k;
        EXPECT_EQ(s[k]->rapid, rows[k].rapid) << k;
        EXPECT_EQ(s[k]->stippled, rows[k].rapid) << k;
        EXPECT_EQ(s[k]->count, (uint32_t)rows[k].count) << k;
    }
    expect_vertex(vertex(*s[0], 0), 0, 0, 0, "rapid start");
    expect_vertex(vertex(*s[0], 1), 10, 20, 5, "rapid end");
    expect_vertex(vertex(*s[1], 0), 10, 20, 5, "plunge start");
    expect_vertex(vertex(*s[1], 1), 10, 20, -1, "plunge end");
    expect_vertex(vertex(*s[2], 1), 110, 20, -1, "100 mm line: its end only");
    // Arc about (110, 10), clockwise from 90 degrees: step 8 of 16 is at 45 degrees.
    expect_vertex(vertex(*s[3], 0), 110, 20, -1, "arc start");
    double h = 10.0 * std::sqrt(0.5);
    expect_vertex(vertex(*s[3], 8), 110 + h, 10 + h, -1, "arc middle");
    expect_vertex(vertex(*s[3], 16), 120, 10, -1, "arc end");
    for (uint32_t i = 0; i <= 16; i++) {
        V3 v = vertex(*s[3], i);
        EXPECT_NEAR(std::hypot(v.x - 110, v.y - 10), 10.0, 1e-9) << i;
    }
    expect_vertex(vertex(*s[4], 1), 120, 10, 50, "retract");
    // "TOP-PATH COLOR" by default.
    float c[3] = {(float)color_red(g_colors.top_path) / 255.0f, (float)color_green(g_colors.top_path) / 255.0f,
                  (float)color_blue(g_colors.top_path) / 255.0f};
    EXPECT_EQ(s[2]->colour[0], c[0]);
    EXPECT_EQ(s[2]->colour[1], c[1]);
    EXPECT_EQ(s[2]->colour[2], c[2]);
}

TEST_F(PathRunTest, VerticesAreInDisplayUnits)
{
    load(SimDefs{});
    g_view_scale = 500.0;
    ASSERT_EQ(draw("G01 X100. F100.\nM30\n"), PATH_RUN_END_OF_DATA);
    ASSERT_EQ(strips().size(), 1u);
    expect_vertex(vertex(*strips()[0], 1), 0.2, 0, 0, "100 mm / 500");
}

TEST_F(PathRunTest, HiddenAndIgnoredRapidsDrawNothingButThePositionsAdvance)
{
    // Shift held: rapids give no vertex. "IGNORE G00": they are passed over.
    for (int ignore : {0, 1}) {
        SetUp();
        SimDefs d;
        if (ignore)
            d.define = "IGNORE G00=YES\n";
        load(d);
        g_path_hide_rapids = ignore ? 0 : 1;
        ASSERT_EQ(draw(k_program), PATH_RUN_END_OF_DATA);
        auto s = strips();
        ASSERT_EQ(s.size(), 3u) << ignore;
        EXPECT_EQ(s[0]->line_no, 3);
        expect_vertex(vertex(*s[0], 0), 10, 20, 5, "the feed starts where the rapid ended");
        for (auto* p : s)
            EXPECT_EQ(p->stippled, 0);
        TearDown();
    }
}

TEST_F(PathRunTest, ConstructionPointsPrecedeEachStripInTheirColour)
{
    load(SimDefs{});
    g_path_points_shown = 1;
    g_colors.construction = color_rgb(0, 255, 0);
    ASSERT_EQ(draw(k_program), PATH_RUN_END_OF_DATA);
    ASSERT_EQ(drawing_.prims.size(), 10u);
    EXPECT_EQ(drawing_.points_shown, 1);
    for (size_t k = 0; k < 10; k += 2) {
        const PathPrim& pt = drawing_.prims[k];
        const PathPrim& st = drawing_.prims[k + 1];
        EXPECT_EQ(pt.kind, PATH_PRIM_POINTS);
        EXPECT_EQ(pt.stippled, 0);
        EXPECT_EQ(pt.count, 1u);
        EXPECT_EQ(pt.colour[1], 1.0f);
        EXPECT_EQ(pt.colour[0], 0.0f);
        EXPECT_EQ(st.kind, PATH_PRIM_STRIP);
        V3 a = vertex(pt, 0), b = vertex(st, 0);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, b.z);
    }
}

TEST_F(PathRunTest, RotaryMoveIsSteppedByItsArcLengthAndOneSegmentWithoutRotaryInterpolation)
{
    // Table A/C through the origin: C turns the work about Z. The tip 100 mm from the C axis
    // sweeps 90 degrees: L = 90 x (100 + 100) x pi / 360 = 157.08, n = 158 at pitch 1.
    SimDefs d;
    d.ctl += "ROTARY1 CHAR = A\nROTARY2 CHAR = C\n";
    d.mtl += "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n";
    load(d);
    const char program[] = "G01 X100. F100.\nC90.\nM30\n";
    ASSERT_EQ(draw(program), PATH_RUN_END_OF_DATA);
    auto s = strips();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]->count, 2u);
    ASSERT_EQ(s[1]->count, 159u);
    EXPECT_EQ(s[1]->line_no, 2);
    V3 a = vertex(*s[1], 0), b = vertex(*s[1], 158);
    EXPECT_NEAR(std::hypot(a.x, a.y), 100.0, 1e-9);
    for (uint32_t i = 0; i <= 158; i++) {
        V3 v = vertex(*s[1], i);
        EXPECT_NEAR(std::hypot(v.x, v.y), 100.0, 1e-9) << i;
        EXPECT_NEAR(v.z, a.z, 1e-9) << i;
    }
    // A quarter turn of the work: the end tip is 90 degrees round from the start.
    EXPECT_NEAR(a.x * b.x + a.y * b.y, 0.0, 1e-7);

    ASSERT_EQ(draw(program, 1), PATH_RUN_END_OF_DATA);
    s = strips();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1]->count, 2u);
    float c2[3] = {(float)color_red(g_colors.top_path2) / 255.0f, (float)color_green(g_colors.top_path2) / 255.0f,
                   (float)color_blue(g_colors.top_path2) / 255.0f};
    EXPECT_EQ(s[1]->colour[0], c2[0]);
    EXPECT_EQ(s[1]->colour[1], c2[1]);
    EXPECT_EQ(s[1]->colour[2], c2[2]);
}

TEST_F(PathRunTest, ArcOnAReversedPlaneIsSteppedOnTheSideTheInterpreterHandsOut)
{
    // Plane code -17: the interpreter turns G2 into a counter-clockwise arc, so the quarter
    // from (10, 0) to (0, 10) about the origin runs through the first quadrant.
    load(SimDefs{});
    const int saved = g_plane_codes[0];
    g_plane_codes[0] = -17;
    const int end = draw("G17 G0 X10. Y0 Z0\nG2 X0 Y10. I-10. F100.\nM30\n");
    g_plane_codes[0] = saved;
    ASSERT_EQ(end, PATH_RUN_END_OF_DATA);
    auto s = strips();
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(s[1]->count, 17u);
    for (uint32_t i = 0; i <= 16; i++) {
        V3 v = vertex(*s[1], i);
        EXPECT_NEAR(std::hypot(v.x, v.y), 10.0, 1e-9) << i;
        EXPECT_GE(v.x, -1e-9) << i;
        EXPECT_GE(v.y, -1e-9) << i;
    }
    double h = 10.0 * std::sqrt(0.5);
    expect_vertex(vertex(*s[1], 8), h, h, 0, "arc middle");
    expect_vertex(vertex(*s[1], 16), 0, 10, 0, "arc end");
}

TEST_F(PathRunTest, HugeMovesDrawAtMostAMillionStepsAndSayWhichBlock)
{
    // The run's bound: 99999 degrees of C with the tip 99999 mm from the axis is a strip of the
    // start and a million steps, its last exactly at the end; a straight move stays one segment
    // however long, and needs no line in the run log.
    SimDefs d;
    d.ctl += "ROTARY1 CHAR = A\nROTARY2 CHAR = C\n";
    d.mtl += "ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n";
    load(d);
    ASSERT_EQ(draw("G01 X99999. F100.\nC99999.\nM30\n"), PATH_RUN_END_OF_DATA);
    auto s = strips();
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(s[1]->count, 1000001u);
    // 99999 = 360 x 277 + 279: the end lies 279 degrees round from the start.
    V3 a = vertex(*s[1], 0), b = vertex(*s[1], 1000000);
    EXPECT_NEAR(std::atan2(b.y, b.x) - std::atan2(a.y, a.x), (279.0 - 360.0) * M_PI / 180.0, 1e-6);
    const std::string log = log_text();
    EXPECT_EQ(log, "NC data: line 2: a move of 174529434.6 mm needs 174529435 steps of 1 mm: stepped in 1000000 "
                   "steps\n");

    ASSERT_EQ(draw("G01 Y99999. F100.\nM30\n"), PATH_RUN_END_OF_DATA);
    s = strips();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->count, 2u);
    EXPECT_EQ(vertex(*s[0], 1).y, 99999.0);
    EXPECT_EQ(log_text(), log);
}

TEST_F(PathRunTest, PenColourModeDrawsNothingUntilAToolWithAVisiblePen)
{
    SimDefs d;
    d.ttl = "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\nPEN 2\nMAGAZINE 2 FLAT 6, 30\nLENGTH 100\nPEN 3\n";
    load(d);
    ASSERT_EQ(g_tool_pens[1], 2);
    ASSERT_EQ(g_tool_pens[2], 3);
    g_settings.top_path_color_mode = 0;
    g_colors.pen_shown[2] = 0;
    g_colors.pen[3] = color_rgb(255, 0, 0);
    ASSERT_EQ(draw("T1 M6\nG01 X10. F100.\nY10.\nT2 M6\nX0.\nM30\n"), PATH_RUN_END_OF_DATA);
    g_settings.top_path_color_mode = 1;
    auto s = strips();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->line_no, 5);
    expect_vertex(vertex(*s[0], 0), 10, 10, 0, "start after the hidden moves");
    EXPECT_EQ(s[0]->colour[0], 1.0f);
    EXPECT_EQ(s[0]->colour[1], 0.0f);
}

TEST_F(PathRunTest, StopCodeEndsTheDrawingAndEverythingIsPutBack)
{
    SimDefs d;
    d.ctl += "CHECK F0 = YES\n";
    d.ttl = "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\nMAGAZINE 2 FLAT 6, 30\nLENGTH 80\n";
    load(d);
    // The window's state before the call: tool 1 current, a position, G54 shifted.
    g_cur_tool_no = 1;
    tool_select(1, g_work_pitch);
    g_work_offsets[1][0] = 7.0;
    ctl_apply_work_offset();
    g_prog_pos[0] = 3.0, g_prog_pos[1] = 4.0, g_prog_pos[2] = 50.0;
    kin_to_machine();
    double prog[5], mach[5], offset[5];
    std::memcpy(prog, g_prog_pos, sizeof prog);
    std::memcpy(mach, g_mach_pos, sizeof mach);
    std::memcpy(offset, g_work_offset, sizeof offset);
    float length = g_cur_tool_length.value[0];
    ASSERT_EQ(length, 100.0f);
    // A later snapshot directive of an earlier run must not make the drawing save stocks.
    g_save_work_each_proc = 1;
    std::snprintf(g_snap_base, sizeof g_snap_base, "%s", path("snap").c_str());

    int end = draw("T2 M6\nG10 L2 P1 X99.\nG01 X20. F100.\nY20.\nG01 X0. F0\nX50. F100.\nM30\n");
    EXPECT_EQ(end, PATH_RUN_STOP_CODE);
    EXPECT_EQ(drawing_.stop_code, 2);
    auto s = strips();
    ASSERT_EQ(s.size(), 2u);  // the two moves before the stop
    EXPECT_EQ(s[1]->line_no, 4);

    EXPECT_EQ(g_cur_tool_no, 1);
    EXPECT_EQ(g_cur_tool_length.value[0], length);
    EXPECT_EQ(g_work_offsets[1][0], 7.0);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(g_prog_pos[i], prog[i]) << i;
        EXPECT_EQ(g_mach_pos[i], mach[i]) << i;
        EXPECT_EQ(g_work_offset[i], offset[i]) << i;
    }
    EXPECT_EQ(g_nc_end, 0);  // a fresh reset
    EXPECT_EQ(g_save_work_each_proc, 1);
    g_save_work_each_proc = 0;
    for (auto& e : fs::directory_iterator(dir_))
        EXPECT_NE(e.path().extension(), ".ZEV") << e.path();
}

// The drawing runs on the window's thread: it asks the long loops' stop hook (the abort key held
// over the window) at every block, and ends where it stood.
TEST_F(PathRunTest, TheLoopsStopHookEndsTheDrawing)
{
    load(SimDefs{});
    const auto hook = g_work_stop_requested;
    static int s_asked;
    s_asked = 0;
    g_work_stop_requested = []() -> int32_t { return ++s_asked >= 3 ? 1 : 0; };
    EXPECT_EQ(draw(k_program), PATH_RUN_STOPPED);
    g_work_stop_requested = hook;
    EXPECT_EQ(s_asked, 3);
    EXPECT_EQ(g_run_stop_req, 0);
}

TEST_F(PathRunTest, EndStatesOtherThanTheData)
{
    load(SimDefs{});
    // A file that does not open: nothing is read, nothing drawn.
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", path("missing.nc").c_str());
    EXPECT_EQ(sim_draw_path(0, &drawing_), PATH_RUN_NO_INPUT);
    EXPECT_TRUE(drawing_.prims.empty());
    // A stop request left from an ended run does not cut the drawing short.
    g_run_stop_req = 1;
    EXPECT_EQ(draw(k_program), PATH_RUN_END_OF_DATA);
    EXPECT_EQ(strips().size(), 5u);
    EXPECT_EQ(g_run_stop_req, 0);
    // While a simulation run is active the drawing is refused and the old one kept.
    g_run_mode = 1;
    put("other.nc", "G01 X5. F100.\nM30\n");
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", path("other.nc").c_str());
    EXPECT_EQ(sim_draw_path(0, &drawing_), PATH_RUN_REFUSED);
    g_run_mode = 0;
    EXPECT_EQ(strips().size(), 5u);
    // Data that never starts (no EOR line) draws nothing and ends with the data.
    SimDefs d;
    d.ctl += "EOR = %\n";
    load(d);
    EXPECT_EQ(draw(k_program), PATH_RUN_END_OF_DATA);
    EXPECT_TRUE(drawing_.prims.empty());
}

TEST_F(PathRunTest, SplineIsOneStripSteppedPerKnotSpan)
{
    load(SimDefs{});
    // Order 2: two straight spans, (10,20) -> (20,20) 10 mm and (20,20) -> (20,25) 5 mm, at
    // pitch 1 ten and five steps after the start vertex.
    ASSERT_EQ(draw("G00 X10. Y20. Z-1.\nG6.2 P2 X10. Y20. Z-1. K0 F100.\nX20. K0\nY25. K1.\nK2.\nK2.\n"
                   "G00 Z50.\nM30\n"),
              PATH_RUN_END_OF_DATA);
    auto s = strips();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[1]->line_no, 6);
    EXPECT_EQ(s[1]->rapid, 0);
    EXPECT_EQ(s[1]->stippled, 0);
    ASSERT_EQ(s[1]->count, 16u);
    expect_vertex(vertex(*s[1], 0), 10, 20, -1, "start");
    expect_vertex(vertex(*s[1], 5), 15, 20, -1, "first span, step 5 of 10");
    expect_vertex(vertex(*s[1], 10), 20, 20, -1, "end of the first span");
    expect_vertex(vertex(*s[1], 13), 20, 23, -1, "second span, step 3 of 5");
    expect_vertex(vertex(*s[1], 15), 20, 25, -1, "end");
    expect_vertex(vertex(*s[2], 0), 20, 25, -1, "the next move starts at the curve's end");
    expect_vertex(vertex(*s[2], 1), 20, 25, 50, "retract");
}

