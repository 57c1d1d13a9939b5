// Runs whose NC input comes from a reader plug-in (the test reader of tests/ext_plugin, with
// its slot list of VL_TEST_CUT): the simulation, the path drawing and the data check take the
// reader's tool, start point and moves, change the tool at its code 1002 and close it.
#include "sim_fixture.h"

#include <cstdlib>
#include <vector>

#include "defs/tool_select.h"
#include "ext/plugin.h"
#include "ext/plugin_state.h"
#include "nc/nc_check.h"
#include "nc/nc_reader.h"
#include "nc/nc_time.h"
#include "plat/path.h"
#include "sim/path_run.h"
#include "sim/prog.h"
#include "view/path_gl.h"
#include "view/view_nav.h"

namespace {

class ReaderRunTest : public SimRunTest {
protected:
    void SetUp() override
    {
        SimRunTest::SetUp();
        ::setenv("VL_TEST_CUT", "1", 1);
        ::setenv("VL_TEST_LOG", path("calls.log").c_str(), 1);
        ::unsetenv("VL_TEST_TOOL_KIND");
        SimDefs d;
        d.ttl += "MAGAZINE 2 FLAT 6, 40\nLENGTH 100\n";
        load(d);
        box(0, 0, -50, 100, 100, 0);
        const std::string dir = plat_program_dir() + "test_plugins/full/";
        ASSERT_TRUE(fs::is_directory(dir)) << dir << " is missing: the test plug-ins were not built";
        std::snprintf(g_plugin_dir, sizeof g_plugin_dir, "%s", dir.c_str());
        plugin_load_all();
        plugin_init_all(1);
        put("slot.TAX", "read by the reader only\n");
        g_reader_plugin = plugin_reader_for_path(path("slot.TAX").c_str());
        ASSERT_EQ(g_reader_plugin, 0);
    }
    void TearDown() override
    {
        plugin_unload_all();
        g_plugin_dir[0] = 0;
        g_reader_plugin = -1;
        ::unsetenv("VL_TEST_CUT");
        ::unsetenv("VL_TEST_LOG");
        SimRunTest::TearDown();
    }
    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::ifstream in(dir_ / "calls.log");
        for (std::string line; std::getline(in, line);)
            if (line != "TOOL" && line != "TOOLLEN" && line != "ARBOR" && line.rfind("KIND", 0) != 0 &&
                line.rfind("INIT", 0) != 0 && line.rfind("SUFFIX", 0) != 0)
                lines.push_back(line);
        return lines;
    }
};

}  // namespace

TEST_F(ReaderRunTest, TheRunCutsAsTheMovesSayAndChangesTheToolAtCode1002)
{
    // A reader without a tool of its own (kind -1) cuts with the current tool: the flat end
    // mill 1 of diameter 10, so that the slot is the one of the same program as NC text.
    ::setenv("VL_TEST_TOOL_KIND", "-1", 1);
    g_cur_tool_no = 1;
    tool_select(1, g_work_pitch);
    const double before = volume();
    RunOutcome r = run_nc_file(path("slot.TAX").c_str(), 1, 1);
    ASSERT_EQ(r.kind, RUN_END_FINISHED) << r.alarm_code;
    const std::string tax = path("slot.TAX");
    EXPECT_EQ(calls(), (std::vector<std::string>{"TOTALBLOCK " + tax, "OPEN " + tax, "CLOSE"}));
    // Along Y50 with the tip at Z-5 from X-20 to X120: on the grid of pitch 1 the Z lines
    // strictly inside the tool radius, Y 46-54, over X 0-100, lose 5 mm each: 9 * 101 * 5.
    EXPECT_DOUBLE_EQ(before - volume(), 4545.0);
    EXPECT_NEAR(top(50, 50), -5.0, 1e-9);
    EXPECT_NEAR(top(50, 55), 0.0, 1e-9);
    // Code 1002 made tool 2 current; every move was counted against the reader's six blocks.
    EXPECT_EQ(g_cur_tool_no, 2);
    EXPECT_EQ(prog_get_done(), 6u);
    EXPECT_EQ(g_line_no, 60);  // line 0 of the fifth move counted on from 40
}

TEST_F(ReaderRunTest, TheDataCheckMeasuresTheReadersLinesAndArc)
{
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", path("slot.TAX").c_str());
    g_cur_tool_no = 1;
    g_check_mode = 1;
    nc_data_check();
    g_check_mode = 0;
    EXPECT_EQ(g_nc_end, 0);
    // Feed: 55 down, 140 across, the half circle of radius 10; rapids: 10 up, 45 up.
    EXPECT_NEAR(g_path_totals.len_g01, 55.0 + 140.0 + 10.0 * M_PI, 1e-9);
    EXPECT_NEAR(g_path_totals.len_g00, 55.0, 1e-9);
    EXPECT_EQ(g_check_line_count, 60);
    // The tool from before the check is current again; the reader was closed.
    EXPECT_EQ(g_cur_tool_no, 1);
    EXPECT_EQ(calls().back(), "CLOSE");
}

TEST_F(ReaderRunTest, ThePathDrawingStartsAtTheReadersStartPointAndFollowsItsArc)
{
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", path("slot.TAX").c_str());
    g_cur_tool_no = 1;
    g_view_scale = 1.0;  // vertices in millimetres
    PathDrawing out;
    const int end = sim_draw_path(0, &out);
    g_view_scale = 500.0;
    ASSERT_EQ(end, PATH_RUN_END_OF_DATA);
    std::vector<const PathPrim*> strips;
    for (const PathPrim& p : out.prims)
        if (p.kind == PATH_PRIM_STRIP)
            strips.push_back(&p);
    // Down, across, the rapid up, the half circle, the rapid up (the tool change draws nothing).
    ASSERT_EQ(strips.size(), 5u);
    auto vertex = [&](const PathPrim& p, uint32_t i) { return &out.vertices[(size_t)(p.first + i) * 3]; };
    // The start point (-20, 50, 50), its tool tip lowered by the reader's SHIFT of 2.5.
    const double* start = vertex(*strips[0], 0);
    EXPECT_NEAR(start[0], -20.0, 1e-9);
    EXPECT_NEAR(start[1], 50.0, 1e-9);
    EXPECT_NEAR(start[2], 47.5, 1e-6);
    const PathPrim& arc = *strips[3];
    ASSERT_GT(arc.count, 3u);
    for (uint32_t i = 0; i < arc.count; i++) {
        const double* v = vertex(arc, i);
        EXPECT_NEAR(std::hypot(v[0] - 120.0, v[1] - 40.0), 10.0, 1e-9) << i;
        EXPECT_LE(v[0], 120.0 + 1e-9) << i;  // counter-clockwise from (120, 50): through X110
    }
    EXPECT_EQ(calls().back(), "CLOSE");
    EXPECT_EQ(g_cur_tool_no, 1);
}
