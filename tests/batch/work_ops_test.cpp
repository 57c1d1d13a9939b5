// The work commands without their dialogs: offset by the offset value, rotation about the
// machine axes or the workpiece origin, and the basic model dropped when the work moves.
#include "defs/cmdline_state.h"
#include "defs/ctl.h"
#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "defs/view_hooks.h"
#include "ext/script_state.h"
#include "geom/stl_facet.h"
#include "kin/kin_chain.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/job.h"
#include "view/fixed_gl.h"
#include "view/view_nav.h"
#include "work/bounds.h"
#include "work/line_set.h"
#include "work/work.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const double BOX[6] = {0, 0, -10, 50, 40, 0};

struct Quiet {
    Quiet()
    {
        g_batch_quiet = 1;
        g_settings.work_pitch_auto = 0;
        g_work_pitch = 1.0;
        g_settings.rotation_coordinate = 0;
        for (double& v : g_work_offset)
            v = 0.0;
    }
    ~Quiet()
    {
        g_batch_quiet = 0;
        g_settings.offset_value = 5.0;
        g_settings.rotation_coordinate = 0;
        for (double& v : g_work_offset)
            v = 0.0;
        g_basic_model_path[0] = 0;
        g_auto_diff = 0;
    }
};

void expect_bounds(const double lo[3], const double hi[3], const double want[6], const char* what)
{
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(lo[i], want[i], 1e-9) << what << " min " << i;
        EXPECT_NEAR(hi[i], want[3 + i], 1e-9) << what << " max " << i;
    }
}

void expect_material(const double want[6], const char* what)
{
    double lo[3], hi[3];
    work_material_bounds(&g_works[g_cur_work], lo, hi);
    expect_bounds(lo, hi, want, what);
}

}  // namespace

TEST(WorkOperations, OffsetByTheOffsetValueGrowsOrShrinksTheMaterial)
{
    Quiet quiet;
    struct Case {
        double r;
        int32_t grid_growth;   // lines added on each side
        double bounds[6];
    } const cases[] = {
        {2.0, 2, {-2, -2, -12, 52, 42, 2}},
        {2.5, 3, {-2.5, -2.5, -12.5, 52.5, 42.5, 2.5}},
        {-1.0, 0, {1, 1, -9, 49, 39, -1}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cmd_work_define_box(BOX));
        const WorkModel& w = g_works[g_cur_work];
        const int32_t nx = w.nx, ny = w.ny, nz = w.nz;
        g_settings.offset_value = c.r;
        EXPECT_EQ(cmd_dispatch(ID_WORK_OFFSET, 1), CMD_DONE) << c.r;
        EXPECT_EQ(w.nx, nx + 2 * c.grid_growth) << c.r;
        EXPECT_EQ(w.ny, ny + 2 * c.grid_growth) << c.r;
        EXPECT_EQ(w.nz, nz + 2 * c.grid_growth) << c.r;
        EXPECT_DOUBLE_EQ(w.grid_min[0], -c.grid_growth) << c.r;
        expect_material(c.bounds, "offset");
    }
    // An amount of 0 changes nothing; without an argument the dialog would be needed.
    ASSERT_TRUE(cmd_work_define_box(BOX));
    g_settings.offset_value = 0.0;
    EXPECT_EQ(cmd_dispatch(ID_WORK_OFFSET, 1), CMD_DONE);
    EXPECT_EQ(g_works[g_cur_work].nx, 51);
    EXPECT_EQ(cmd_dispatch(ID_WORK_OFFSET, 0), CMD_REFUSED);
}

// A new stock puts the control point where "NEW CONTROL POINT" says, in program coordinates
// under the work offset (10, 0, 0): BOX-TOP on the stock's lowest X Y corner at its top, SPECIFY
// at the specified point, CURRENT where it stands, only raised to the top when it lies lower.
// The machine position carries the tool's gauge length beyond the control point; CURRENT keeps
// the control point, not that position.
TEST(WorkOperations, ANewStockPlacesTheControlPoint)
{
    Quiet quiet;
    const double gauge = g_tool_gauge_length;
    g_tool_gauge_length = 150.0;
    g_work_offset[0] = 10.0;
    g_settings.specified_point[0] = 5.0;
    g_settings.specified_point[2] = 100.0;
    struct Case {
        int32_t mode;
        double from_z;
        double x, z;  // the program position after
    } const cases[] = {
        {0, 50.0, -10.0, 0.0},
        {2, 50.0, -5.0, 100.0},
        {1, 50.0, 3.0, 50.0},
        {1, -30.0, 3.0, 0.0},
    };
    const int32_t mode = g_settings.new_control_point;
    for (const Case& c : cases) {
        g_settings.new_control_point = c.mode;
        g_prog_pos[0] = 3.0;
        g_prog_pos[1] = 0.0;
        g_prog_pos[2] = c.from_z;
        kin_to_machine();
        ASSERT_TRUE(cmd_work_define_box(BOX));
        EXPECT_DOUBLE_EQ(g_prog_pos[0], c.x) << c.mode << " from " << c.from_z;
        EXPECT_DOUBLE_EQ(g_prog_pos[2], c.z) << c.mode << " from " << c.from_z;
        EXPECT_DOUBLE_EQ(g_mach_pos[2], c.z + 150.0) << c.mode << " from " << c.from_z;
    }
    g_settings.new_control_point = mode;
    g_settings.specified_point[0] = 0.0;
    g_tool_gauge_length = gauge;
}

TEST(WorkOperations, RotationAboutTheMachineAxisOrTheWorkpieceOrigin)
{
    Quiet quiet;
    ASSERT_TRUE(cmd_work_define_box(BOX));
    g_auto_rotate_axis = 2;
    g_auto_rotate_angle = 90.0;
    ASSERT_EQ(cmd_dispatch(ID_WORK_ROTATE, 1), CMD_DONE);
    const WorkModel& w = g_works[g_cur_work];
    const double machine[6] = {-40, 0, -10, 0, 50, 0};
    expect_bounds(w.mat_min, w.mat_max, machine, "about Z");
    expect_material(machine, "about Z");
    EXPECT_EQ(w.placed, 1);
    // About the workpiece origin (10, 0, 0): the origin itself goes to (10, -10, 0).
    ASSERT_TRUE(cmd_work_define_box(BOX));
    g_settings.rotation_coordinate = 1;
    g_work_offset[0] = 10.0;
    ASSERT_EQ(cmd_dispatch(ID_WORK_ROTATE, 1), CMD_DONE);
    EXPECT_DOUBLE_EQ(w.origin[0], 10.0);
    EXPECT_DOUBLE_EQ(w.origin[1], -10.0);
    const double work[6] = {-30, -10, -10, 10, 40, 0};
    expect_material(work, "about the workpiece origin");
    // Without the quiet batch the rotation is the dialog's.
    g_batch_quiet = 0;
    EXPECT_EQ(cmd_dispatch(ID_WORK_ROTATE, 1), CMD_REFUSED);
}

TEST(WorkOperations, ChangingTheWorkDropsTheLoadedBasicModel)
{
    Quiet quiet;
    ASSERT_TRUE(cmd_work_define_box(BOX));
    std::snprintf(g_basic_model_path, sizeof g_basic_model_path, "%s/batch/box_golden.stl",
                  VELMOR_TEST_DATA);
    g_auto_path_given = 1;
    ASSERT_EQ(cmd_dispatch(ID_BASIC_MODEL, 0), CMD_DONE);
    EXPECT_GT(g_target_work.nx, 0);
    // A move of nothing keeps it; a real move drops it and forgets its name.
    g_auto_move_vector[0] = g_auto_move_vector[1] = g_auto_move_vector[2] = 0.0;
    EXPECT_EQ(cmd_dispatch(ID_WORK_MOVE, 1), CMD_DONE);
    EXPECT_GT(g_target_work.nx, 0);
    g_auto_move_vector[0] = 5.0;
    EXPECT_EQ(cmd_dispatch(ID_WORK_MOVE, 1), CMD_DONE);
    EXPECT_EQ(g_target_work.nx, 0);
    EXPECT_EQ(g_basic_model_path[0], 0);
    g_auto_move_vector[0] = 0.0;
    // Without a model or a request from the command line or a script, the dialog is needed.
    EXPECT_EQ(cmd_dispatch(ID_DIFFERENCE, 0), CMD_REFUSED);
    int failed = g_job_failed.load();
    g_auto_diff = 1;
    EXPECT_EQ(cmd_dispatch(ID_DIFFERENCE, 0), CMD_FAILED);
    EXPECT_EQ(g_job_failed.load(), failed + 1);
}

TEST(WorkOperations, TheStlToolsLineSetTakesEveryNewShapeOfTheWork)
{
    // While an STL tool is current, every new shape of the work (created, offset, replaced by a
    // smaller one) gets a line set of exactly its shape; without one the set is released.
    Quiet quiet;
    StlFacet facet{};
    const auto saved_type = g_cur_tool.type;
    g_tool_model.facets = &facet;
    g_tool_model.count = 1;
    g_cur_tool.type = TOOL_STL;
    const WorkModel& w = g_works[g_cur_work];
    ASSERT_TRUE(cmd_work_define_box(BOX));
    EXPECT_TRUE(dexel_line_set_fits(&w));
    EXPECT_EQ(g_dexel_scratch.z_lines, 51 * 41);
    g_settings.offset_value = 2.0;
    ASSERT_EQ(cmd_dispatch(ID_WORK_OFFSET, 1), CMD_DONE);
    EXPECT_TRUE(dexel_line_set_fits(&w));
    EXPECT_EQ(g_dexel_scratch.z_lines, 55 * 45);
    const double small[6] = {0, 0, 0, 5, 4, 3};
    ASSERT_TRUE(cmd_work_define_box(small));
    EXPECT_TRUE(dexel_line_set_fits(&w));
    EXPECT_EQ(g_dexel_scratch.x_lines, 5 * 4);
    g_tool_model.facets = nullptr;
    g_tool_model.count = 0;
    g_cur_tool.type = saved_type;
    ASSERT_TRUE(cmd_work_define_box(BOX));
    EXPECT_EQ(g_dexel_scratch.x_counts, nullptr);
}

TEST(WorkOperations, CommandsAskTheViewToDrawTheWholeWorkAgain)
{
    Quiet quiet;
    ASSERT_TRUE(cmd_work_define_box(BOX));
    WorkModel* w = &g_works[g_cur_work];
    auto all_marked = [w] {
        for (int32_t b = 0; b < w->block_count; ++b)
            if (!w->block_changed[b].load() || w->block_tris[(size_t)w->cur_slot * WORK_BLOCK_ROW + b] != 0)
                return false;
        return w->block_count > 0;
    };
    // A new work is drawn whole.
    EXPECT_TRUE(all_marked());
    // So is a painted one, after the view drew it.
    for (int32_t b = 0; b < w->block_count; ++b) {
        w->block_changed[b].store(0);
        w->block_tris[(size_t)w->cur_slot * WORK_BLOCK_ROW + b] = 3;
    }
    ASSERT_EQ(cmd_dispatch(ID_WORK_PAINT, 0), CMD_DONE);
    EXPECT_TRUE(all_marked());
    // The basic model has a list of its own.
    for (int32_t b = 0; b < w->block_count; ++b)
        w->block_changed[b].store(0);
    g_target_redraw = 0;
    std::snprintf(g_basic_model_path, sizeof g_basic_model_path, "%s/batch/box_golden.stl", VELMOR_TEST_DATA);
    g_auto_path_given = 1;
    ASSERT_EQ(cmd_dispatch(ID_BASIC_MODEL, 0), CMD_DONE);
    EXPECT_EQ(g_target_redraw, 1);
    EXPECT_EQ(w->block_changed[0].load(), 0);
}

TEST(WorkOperations, ANewWorkFillsTheView)
{
    Quiet quiet;
    g_view_scale = 500.0;
    g_view_zoom = 3.0;
    g_view_aspect = 2.0;
    g_parts_redraw = 0;
    ASSERT_TRUE(cmd_work_define_box(BOX));
    // The sphere around the 50 x 40 x 10 box, with a margin of a tenth, fills the height.
    const double radius = std::sqrt(25.0 * 25.0 + 20.0 * 20.0 + 5.0 * 5.0);
    EXPECT_NEAR(g_view_scale, radius * 1.1, 1e-9);
    EXPECT_EQ(g_view_zoom, 1.0);
    const double middle[3] = {25, 20, -5};
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(g_view_centre[a] * g_view_scale, middle[a], 1e-9) << a;
    EXPECT_EQ(g_parts_redraw, 1) << "the machine's parts are drawn in the new scale";
    // A centre that the settings give stays; the view grows to hold the farthest corner from it.
    g_settings.view_center = 1;
    const double origin[3] = {0, 0, 0};
    std::memcpy(g_settings.view_center_point, origin, sizeof origin);
    ASSERT_TRUE(cmd_work_define_box(BOX));
    g_settings.view_center = 0;
    const double far = std::sqrt(50.0 * 50.0 + 40.0 * 40.0 + 10.0 * 10.0);
    EXPECT_NEAR(g_view_scale, far * 1.1, 1e-9);
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(g_view_centre[a], 0.0, 1e-12) << a;
    g_view_scale = 500.0;
    g_view_aspect = 1.0;
}
