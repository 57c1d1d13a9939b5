// Tool profiles: points, caps, mesh turning and gauge length.
#include <cmath>
#include <cstdlib>
#include <cstring>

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
    // Each arc gives nine inner points and its end; the pieces between them keep the arc, away
    // from the axis, but the first from the tip, which is no part of it.
    EXPECT_DOUBLE_EQ(g_profile_r[10], 5);
    EXPECT_DOUBLE_EQ(g_profile_z[10], 1);
    EXPECT_EQ(g_profile_arc[0].ra, 0.0);
    for (int i : {1, 9, 11, 19}) {
        EXPECT_EQ(g_profile_arc[i].rho, 5.0) << i;
        EXPECT_EQ(g_profile_arc[i].z, i / 10) << i;
        EXPECT_EQ(g_profile_arc[i].ra, 1.0) << i;
    }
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
// The pieces of the outline on an arc bulging away from the axis keep their arc: a ball's, a
// bull nose's corner, an oval's ellipse and its corner circle, a T-slot cutter's two corners; a
// cove (a negative corner) and the radius-form cutter's groove bulge towards the axis and stay
// straight pieces. One letter a piece: '.' straight, 'a' and 'b' the arcs given.
TEST_F(ToolProfile, PiecesOnAnArcKeepTheirArc) {
    read_text("MAGAZINE 1 BALL 10, 30\nMAGAZINE 2 BULL 10, 2, 30\nMAGAZINE 3 BULL 10, -2, 30\n"
              "MAGAZINE 4 OVAL 10, 3, 5, 30\nMAGAZINE 5 OVALR 10, 2, 6, 1, 30\n"
              "MAGAZINE 6 T-THROW 20, 3, 2, 1, 8\nMAGAZINE 7 RADIUS 10, 2, 5\n");
    const struct {
        int tool;
        const char* pieces;
        ToolProfileArc a, b;
    } cases[] = {
        {1, "aaaaa..", {0, 5, 5, 5}, {}},
        {2, ".aaaaa..", {3, 2, 2, 2}, {}},
        {3, ".........", {}, {}},
        {4, "aaaaa..", {0, 3, 5, 3}, {}},
        {5, "aaaabb..", {0, 2, 6, 2}, {4, 1.5595, 1, 1}},
        {6, ".aaaaa.bbbbb..", {8, 2, 2, 2}, {9, 3, 1, 1}},
        {7, ".............", {}, {}},
    };
    for (const auto& c : cases) {
        tool_select(c.tool, 0);
        ASSERT_EQ(g_profile_count, (int)std::strlen(c.pieces) + 1) << c.tool;
        for (int i = 0; i + 1 < g_profile_count; i++) {
            const char kind = c.pieces[i];
            const ToolProfileArc& want = kind == 'a' ? c.a : c.b;
            const ToolProfileArc& got = g_profile_arc[i];
            if (kind == '.') {
                EXPECT_EQ(got.ra, 0.0) << c.tool << " piece " << i;
                continue;
            }
            EXPECT_DOUBLE_EQ(got.rho, want.rho) << c.tool << " piece " << i;
            EXPECT_NEAR(got.z, want.z, 1e-4) << c.tool << " piece " << i;
            EXPECT_DOUBLE_EQ(got.ra, want.ra) << c.tool << " piece " << i;
            EXPECT_DOUBLE_EQ(got.za, want.za) << c.tool << " piece " << i;
        }
    }
}
