// Tool profiles: points, caps, mesh turning and gauge length.
#include <cmath>
#include <cstdlib>

#include "defs/dxf.h"
#include "defs/mach.h"
#include "tool_fixture.h"

namespace {

class ToolProfile : public ToolTest {
protected:
    void TearDown() override {
        g_machine_def.angle_head[0] = g_machine_def.angle_head[1] = g_machine_def.angle_head[2] = 0;
        g_machine_def.angle_head_active = 0;
        g_machine_def.tool_holder_offset = 0;
        ToolTest::TearDown();
    }
    ToolDef& define(int n, int type, float d, float r, float flute) {
        ToolDef& t = g_tools[n];
        t = ToolDef{};
        t.defined = 1;
        t.type = type;
        t.diameter = d;
        t.corner_radius = r;
        t.flute_length = flute;
        g_tool_lengths[n] = ToolLength{};
        g_tool_lengths[n].sub_value = -1;
        return t;
    }
};

TEST_F(ToolProfile, BullNoseWithoutLengthOrArbor) {
    g_machine_def.tool_holder_offset = 100;
    define(1, TOOL_BULL, 10, 2, 30);
    tool_select(1, 0);
    // Tip, flat end, 5 corner points (coarse pitch), flute top, top six radii up.
    const double r[] = {0, 3, 0, 0, 0, 0, 5, 5, 5};
    const double z[] = {0, 0, 0, 0, 0, 0, 2, 30, 30};
    ASSERT_EQ(g_profile_count, 9);
    EXPECT_EQ(g_profile_cut_count, 8);
    EXPECT_EQ(g_profile_tool_count, 9);
    for (int i : {0, 1, 6, 7, 8}) {
        EXPECT_DOUBLE_EQ(g_profile_r[i], r[i]) << i;
        EXPECT_DOUBLE_EQ(g_profile_z[i], z[i]) << i;
    }
    // A corner point at rho 3.4: 2 - sqrt(4 - 0.4^2).
    EXPECT_DOUBLE_EQ(g_profile_r[2], 3.4);
    EXPECT_NEAR(g_profile_z[2], 2 - std::sqrt(4 - 0.4 * 0.4), 1e-12);
    EXPECT_EQ(g_tool_profile_height, 30.0);
    EXPECT_EQ(g_tool_gauge_length, 130.0);
    EXPECT_EQ(g_tool_arbor_base, 0.0);
    EXPECT_EQ(g_profile_mesh_size, 9 * 36);
}

TEST_F(ToolProfile, CornerPointCountFollowsThePitch) {
    define(1, TOOL_BULL, 10, 2, 30);
    struct {
        double pitch;
        int corner_points;
    } cases[] = {{100, 5}, {0.3, 6}, {0.01, 10}, {0, 10}, {-1, 5}};
    for (const auto& c : cases) {
        g_work_pitch = c.pitch;
        tool_select(1, 0);
        EXPECT_EQ(g_profile_count, 4 + c.corner_points) << c.pitch;
    }
}

TEST_F(ToolProfile, ArborStackAndGauge) {
    define(1, TOOL_FLAT, 10, 0, 30);
    g_tool_lengths[1] = {TOOL_LEN_1, {80, 0, 0, 0, 0, 0}, -1};
    g_tool_arbors[1] = ArborDef{1, 0, 2, {40, 60}, {50, 30}, {}};
    tool_select(1, 0);
    EXPECT_EQ(g_cur_tool_state.stack_z[2], 160.0);
    EXPECT_EQ(g_cur_tool_state.stack_r[2], 30.0);
    EXPECT_EQ(g_profile_tool_count, 4);  // tip, flute top, length top, plus the corner point
    EXPECT_EQ(g_profile_count, g_profile_tool_count + 4);
    EXPECT_EQ(g_tool_profile_height, 160.0);
    EXPECT_EQ(g_tool_arbor_base, 80.0);
    EXPECT_DOUBLE_EQ(g_profile_arbor_box.max[2], 160);
    EXPECT_DOUBLE_EQ(g_profile_tool_box.max[2], 80);
}

TEST_F(ToolProfile, LongOutlinesStopAt49Points) {
    ToolDef& t = define(1, TOOL_OUTLINE, 10, 0, 10);
    auto* segs = static_cast<ToolOutline*>(std::calloc(12, sizeof(ToolOutline)));
    for (int i = 0; i < 12; i++) {
        segs[i].kind = OUTLINE_ARC_CCW;
        segs[i].cx = 5;
        segs[i].cy = i;
        segs[i].radius = 1;
        segs[i].start_angle = 270;
        segs[i].end_angle = 450;
        segs[i].x2 = 5;
        segs[i].y2 = i + 1;
        segs[i].group = i < 4 ? OUTLINE_PART_CUT : i < 8 ? OUTLINE_PART_NECK : OUTLINE_PART_HOLDER;
    }
    t.outline = segs;
    t.outline_count = 12;
    tool_select(1, 0);
    EXPECT_EQ(g_profile_count, TOOL_PROFILE_MAX);
    EXPECT_EQ(g_profile_cut_count, 41);
    EXPECT_EQ(g_profile_tool_count, TOOL_PROFILE_MAX);
    // Each arc gives nine inner points and its end.
    EXPECT_DOUBLE_EQ(g_profile_r[10], 5);
    EXPECT_DOUBLE_EQ(g_profile_z[10], 1);
}

TEST_F(ToolProfile, AngleHeadTurnsTheRings) {
    define(1, TOOL_FLAT, 10, 0, 30);
    g_machine_def.angle_head_active = 1;
    g_machine_def.angle_head[0] = 90;
    tool_select(1, 0);
    int i = 2;  // the flute top (5, 30)
    const double* p0 = g_profile_mesh[i * 36 + 0];
    EXPECT_EQ(p0[0], 5.0);
    EXPECT_EQ(p0[1], -30.0);
    EXPECT_EQ(p0[2], 0.0);
    const double* p9 = g_profile_mesh[i * 36 + 9];  // (cos 90 * 5, 5, 30) -> (x, -30, 5)
    EXPECT_DOUBLE_EQ(p9[1], -30.0);
    EXPECT_DOUBLE_EQ(p9[2], 5.0);

    // C alone turns nothing.
    g_machine_def.angle_head[0] = 0;
    g_machine_def.angle_head[2] = 30;
    tool_select(1, 0);
    p0 = g_profile_mesh[i * 36 + 0];
    EXPECT_EQ(p0[0], 5.0);
    EXPECT_EQ(p0[1], 0.0);
    EXPECT_EQ(p0[2], 30.0);
}

TEST(ToolRotate2d, ExactQuarterTurns) {
    double x, y;
    util_rotate_2d(90, 1, 2, &x, &y);
    EXPECT_EQ(x, -2.0);
    EXPECT_EQ(y, 1.0);
    util_rotate_2d(-90, 1, 2, &x, &y);
    EXPECT_EQ(x, 2.0);
    EXPECT_EQ(y, -1.0);
    util_rotate_2d(30, 1, 0, &x, &y);
    EXPECT_DOUBLE_EQ(x, std::cos(30 * 0.017453292519943295));
    EXPECT_DOUBLE_EQ(y, std::sin(30 * 0.017453292519943295));
}

}  // namespace
