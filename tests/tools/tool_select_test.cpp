// Tool selection: the copies and the derived shape values of every tool type.
#include <cmath>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/plugin_flags.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_state.h"
#include "tool_fixture.h"

namespace {

// Checks what tool_select derives from a tool row: the shape values in g_cur_tool_state, the
// current-tool copies and the automatic length offset. Tests write a row through define(), set the
// fields it does not take, then select the tool and read the globals. The row must be complete
// before the selection, since the copies and shape values are made at that moment. The later
// fixtures add the length offset and put its globals back in TearDown.
class ToolSelect : public ToolTest {
protected:
    // Starts from a fresh ToolDef and length record, so nothing carries over between passes of a
    // loop. Angles and the extra radii must be set through the returned reference, and a length
    // record only after this call.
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
    const ToolState& st() { return g_cur_tool_state; }
};

TEST_F(ToolSelect, AngleOf45UsesSlopeExactlyOne) {
    ToolDef& t = define(1, TOOL_GENERAL, 10, 1, 20);
    t.bottom_angle = 45;
    t.side_angle = 45;
    tool_select(1, 0);
    // The exact comparison holds only if the tangent of 45 degrees is taken as 1; std::tan of the
    // converted angle misses it slightly.
    EXPECT_EQ(st().bottom_slope, 1.0);
    EXPECT_EQ(st().side_slope, 1.0);
    EXPECT_EQ(st().side_z0, 0.0);
    // The 45 degree bottom reaches radius 5 at height 5, which leaves 15 of the flute length for
    // the side to widen at slope 1.
    EXPECT_EQ(g_cur_tool_radius, 20.0);  // 5 + 1 * (20 - 5)
    EXPECT_TRUE(std::isfinite(st().corner_high_rho));
}

TEST_F(ToolSelect, BallBullAndConcaveCorners) {
    define(1, TOOL_BALL, 10, 5, 30);
    tool_select(1, 0);
    // With the corner radius equal to half the diameter no flat bottom is left, so the arc is
    // centred on the axis at height 5.
    EXPECT_EQ(st().corner_low_rho, 0.0);
    EXPECT_EQ(st().corner_centre_rho, 0.0);
    EXPECT_EQ(st().corner_centre_z, 5.0);

    // A corner 0.002 short of a ball is a bull nose.
    define(2, TOOL_BULL, 10, 4.998f, 30);
    tool_select(2, 0);
    EXPECT_NEAR(st().corner_centre_rho, 0.002, 1e-6);
    EXPECT_GT(st().corner_low_rho, 0.0);

    // A negative corner radius with arc_radius set gives the concave corner; the state holds its
    // size as a positive number.
    ToolDef& b = define(3, TOOL_GENERAL, 10, -1, 30);
    b.arc_radius = 1;
    tool_select(3, 0);
    EXPECT_EQ(st().corner_r, 1.0);
    EXPECT_EQ(st().corner_centre_z, 1.0);
}

TEST_F(ToolSelect, UpperDiameterSetsTheFluteRadius) {
    ToolDef& t = define(1, TOOL_GENERAL, 10, 0, 40);
    t.side_angle = 10;
    t.upper_diameter = 30;
    tool_select(1, 0);
    // At 10 degrees the side would reach only 5 + 40 * tan 10, about 12.05, so the 15 can come
    // only from the upper diameter.
    EXPECT_EQ(g_cur_tool_radius, 15.0);
}

TEST_F(ToolSelect, LengthRecordsShapeTheBody) {
    define(1, TOOL_FLAT, 10, 0, 20);
    tool_select(1, 0);
    EXPECT_EQ(st().len_tip_part, 30.0);  // six body radii without a length line
    EXPECT_FLOAT_EQ(g_cur_tool_length.value[0], 30);

    // LENGTH2 takes the shank as the body even when it is thinner than the flutes.
    define(2, TOOL_FLAT, 10, 0, 20);
    // The last of the six values is the shank diameter: 6 gives body radius 3, below the cutting
    // radius 5.
    g_tool_lengths[2] = {TOOL_LEN_2, {60, 20, 5, 0, 0, 6}, -1};
    tool_select(2, 0);
    EXPECT_EQ(st().body_r, 3.0);
    EXPECT_EQ(st().cut_r, 5.0);
    EXPECT_EQ(st().neck_slope2, 0.0);

    // LENGTH3 only when the shank is wider.
    define(3, TOOL_FLAT, 10, 0, 20);
    // The shank of 6 is thinner than the flutes of 10, so the body keeps radius 5 and the taper
    // length is just the third value, despite the 45 degree angles.
    g_tool_lengths[3] = {TOOL_LEN_3, {60, 20, 5, 45, 45, 6}, -1};
    tool_select(3, 0);
    EXPECT_EQ(st().body_r, 5.0);
    EXPECT_EQ(st().len_taper, 5.0);

    define(4, TOOL_FLAT, 6, 0, 20);
    // The body goes from radius 3 to 5 at 45 degrees, which takes a length of 2; with the third
    // value 5 the taper part is 7.
    g_tool_lengths[4] = {TOOL_LEN_3A, {60, 20, 5, 0, 45, 10}, -1};
    tool_select(4, 0);
    EXPECT_EQ(st().body_r, 5.0);
    EXPECT_EQ(st().neck_mid_r, 3.0);
    EXPECT_NEAR(st().len_taper, 2 / std::tan(45 * 3.141592653589793 / 180) + 5, 1e-12);
    // This result goes into the table row itself, 20 + 7 = 27, so the row no longer holds what
    // define() stored.
    EXPECT_FLOAT_EQ(g_tools[4].flute_length, static_cast<float>(20 + st().len_taper));
}

TEST_F(ToolSelect, SecondTaperAngleZeroStaysFinite) {
    // The fifth value, the second taper angle, is 0 while the radius still has to grow from 3 to
    // 5. Dividing by its tangent would give infinity; the taper length stays at the third value,
    // 5.
    for (uint32_t kind : {TOOL_LEN_3, TOOL_LEN_3A}) {
        define(1, TOOL_FLAT, 6, 0, 20);
        g_tool_lengths[1] = {kind, {60, 20, 5, 10, 0, 10}, -1};
        tool_select(1, 0);
        EXPECT_TRUE(std::isfinite(st().len_taper)) << kind;
        EXPECT_EQ(st().len_taper, 5.0);
        EXPECT_TRUE(std::isfinite(g_tool_gauge_length));
        for (int i = 0; i < g_profile_count; i++) EXPECT_TRUE(std::isfinite(g_profile_z[i])) << i;
    }
}

TEST_F(ToolSelect, UndefinedAndOutOfRangeToolsSelectNoTool) {
    g_machine_def.tool_holder_offset = 123;
    define(1, TOOL_BALL, 10, 5, 30);
    tool_select(1, 0);
    // 50 and 200 are inside the table but undefined, 201 and 5000 lie beyond its end and -3 before
    // its start.
    for (int n : {50, 200, 201, 5000, -3}) {
        SCOPED_TRACE(n);
        g_plugin_tool_flag = 1;
        tool_select(n, 1.0);
        EXPECT_EQ(g_cur_tool.defined, 0u);
        EXPECT_EQ(g_tool_gauge_length, 123.0);
        EXPECT_EQ(g_tool_profile_height, 0.0);
        // The flag is cleared for a positive number even beyond the table, but a negative number
        // leaves it alone.
        EXPECT_EQ(g_plugin_tool_flag, n > 0 ? 0 : 1);
        // The shape of the previous tool stays.
        EXPECT_EQ(st().corner_centre_z, 5.0);
    }
    g_machine_def.tool_holder_offset = 0;
}

TEST_F(ToolSelect, ToolZeroResetMarkersKeepPenAndClearShift) {
    define(1, TOOL_FLAT, 10, 0, 30);
    g_tool_pens[1] = 7;
    tool_select(1, 0);
    // The pen sits in the upper four bits of the code: 7 gives 0x70, and 3 gives 0x30 below.
    EXPECT_EQ(g_cut_pen_code, 0x70);
    EXPECT_EQ(g_cut_end_colours[1], 0x70);
    define(0, TOOL_FLAT, 10, 0, 30);
    // Tool 0 has a marker for each value: this one sets the shift to 0, while pen -1 keeps pen 7
    // of the tool before.
    g_tool_arbor_shift[0] = TOOL_SHIFT_RESET_MARKER;
    g_tool_pens[0] = -1;
    tool_select(0, 0);
    EXPECT_EQ(g_cur_arbor_shift, 0.0f);
    EXPECT_EQ(g_cur_tool_pen, 7);
    g_tool_arbor_shift[0] = 2.5f;
    g_tool_pens[0] = 3;
    tool_select(0, 0);
    EXPECT_EQ(g_cur_arbor_shift, 2.5f);
    EXPECT_EQ(g_cut_pen_code, 0x30);
}

TEST_F(ToolSelect, ArborClearanceWidensOnlyTheCopies) {
    CheckSwitches saved = g_check_switches;
    g_check_switches.arbor_clearance_mode = 2;
    g_check_switches.arbor_clearance = 0.5;
    define(1, TOOL_FLAT, 10, 0, 30);
    g_tool_lengths[1] = {TOOL_LEN_2, {60, 20, 5, 0, 0, 12}, -1};
    g_tool_arbors[1] = ArborDef{1, 0, 1, {40}, {50}, {}};
    // The clearance applies on both sides, 40 + 2 * 0.5 = 41, and only when the second argument is
    // not 0. The table keeps 40, so repeated selections do not add up.
    tool_select(1, 1.0);
    EXPECT_FLOAT_EQ(g_cur_arbor.diameter[0], 41);
    EXPECT_FLOAT_EQ(g_cur_tool_length.value[5], 13);
    EXPECT_FLOAT_EQ(g_tool_arbors[1].diameter[0], 40);
    tool_select(1, 0);
    EXPECT_FLOAT_EQ(g_cur_arbor.diameter[0], 40);
    // For this kind the shank keeps its 12, while the arbor is still widened.
    g_tool_lengths[1].kind = TOOL_LEN_2A;
    tool_select(1, 1.0);
    EXPECT_FLOAT_EQ(g_cur_tool_length.value[5], 12);
    EXPECT_FLOAT_EQ(g_cur_arbor.diameter[0], 41);
    g_check_switches = saved;
}

TEST_F(ToolSelect, TSlotCutterValues) {
    ToolDef& t = define(1, TOOL_TTHROW, 20, 2, 15);
    t.upper_corner_radius = 1;
    t.disc_width = 4;
    t.shaft_diameter = 8;
    tool_select(1, 0);
    // The disc width 4 less the corner radii 2 and 1 leaves 1 between the corners.
    EXPECT_EQ(st().tthrow_gap, 1.0);
    EXPECT_EQ(st().tthrow_step, 9.0);
    EXPECT_EQ(st().body_r, 4.0);
    EXPECT_EQ(st().neck_r, 4.0);
}

// The corner circle and the ellipse share the tangent point that tool selection finds.
TEST_F(ToolSelect, OvalCornerTouchesTheEllipse) {
    struct Case {
        float d, axial, radial, corner;
    } cases[] = {{10, 2, 6, 1}, {10, 4, 6, 1}, {10, 6, 6, 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axial);
        ToolDef& t = define(1, TOOL_OVAL, c.d, c.corner, 30);
        t.arc_radius = c.axial;
        t.flat_radius = c.radial;
        tool_select(1, 0);
        double r = c.d / 2, a = c.radial, b = c.axial, cr = c.corner;
        // For an oval this field holds the radius of the tangent point, not of the circle's
        // centre, which lies at r - cr.
        double x = st().corner_centre_rho;
        ASSERT_GT(x, r - cr);
        ASSERT_LT(x, r);
        // Height of the lower half of an ellipse that touches z = 0 on the axis and has its centre
        // at height b.
        double z = b - b * std::sqrt(1 - x * x / (a * a));
        double cx = r - cr, cz = st().corner_centre_z;
        EXPECT_NEAR(std::hypot(x - cx, z - cz), cr, 1e-9);
        // The normal of the ellipse at the point passes through the circle's centre.
        double nx = x / (a * a), nz = (z - b) / (b * b);
        EXPECT_NEAR(nx * (cz - z) - nz * (cx - x), 0, 1e-9);
        EXPECT_EQ(st().bottom_slope, -1.0);
        EXPECT_EQ(g_cur_tool_radius, r);
    }
}

}  // namespace

namespace {

class AutoLength : public ToolSelect {
protected:
    void TearDown() override {
        g_auto_length_offset = 0;
        g_tool_base_point = 0;
        g_auto_length_base = 0;
        g_machine_def.tool_holder_offset = 0;
        ToolSelect::TearDown();
    }
};

TEST_F(AutoLength, OffsetFollowsTheBasePoint) {
    g_auto_length_offset = 1;
    g_machine_def.tool_holder_offset = 100;
    define(3, TOOL_BALL, 10, 5, 30);
    g_tool_lengths[3] = {TOOL_LEN_1, {80, 0, 0, 0, 0, 0}, -1};
    g_cur_tool_no = 3;
    // The ball centre is 5 above the tip, so length 80 gives 75 from there. With the arbor top as
    // base the table still gets 80, and only the active offset adds the holder's 100.
    struct {
        int base, position;
        double want, want_active;
    } cases[] = {
        {BASE_BOTTOM, 0, 0, 0},       {BASE_BALL_CENTER, 0, 5, 5}, {BASE_F_CENTER, 0, 5, 5},
        {BASE_R_HEIGHT, 0, 5, 5},     {BASE_LENGTH_TOP, 0, 80, 80}, {BASE_LENGTH_TOP, 1, 75, 75},
        {BASE_ARBOR_TOP, 0, 80, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base * 10 + c.position);
        g_tool_base_point = c.base;
        g_auto_length_base = c.position;
        // A wear left from before must not survive the selection, so it starts at a value that
        // would show.
        g_len_wear[3] = 9;
        tool_select(3, 0);
        EXPECT_FLOAT_EQ(g_len_offsets[3], static_cast<float>(c.want));
        EXPECT_EQ(g_len_wear[3], 0.0f);
        EXPECT_DOUBLE_EQ(g_len_offset, c.want_active);
        EXPECT_EQ(g_h_code, 3);
    }
    // An undefined tool clears the active offset.
    tool_select(4, 0);
    EXPECT_EQ(g_len_offset, 0.0);
}

}  // namespace

namespace {

class AutoLengthDelta : public AutoLength {
protected:
    void TearDown() override {
        g_tool_call_dl = 0;
        g_check_len_shift = 0;
        AutoLength::TearDown();
    }
};

TEST_F(AutoLengthDelta, TopBasedBottomPositionTakesTheToolCallDeltaAsWear) {
    g_auto_length_offset = 1;
    g_machine_def.tool_holder_offset = 100;
    define(3, TOOL_BALL, 10, 5, 30);
    g_tool_lengths[3] = {TOOL_LEN_1, {80, 0, 0, 0, 0, 0}, -1};
    g_cur_tool_no = 3;
    // The delta goes into the wear and leaves the geometry alone: 80 + 0.25 = 80.25, and 80 - 0.5
    // + 100 = 179.5 with the holder.
    struct {
        int base, position;
        double dl, geometry, wear, active;
    } cases[] = {
        {BASE_LENGTH_TOP, 0, 0.25, 80, 0.25, 80.25},
        {BASE_ARBOR_TOP, 0, -0.5, 80, -0.5, 179.5},
        {BASE_LENGTH_TOP, 1, 0.25, 75, 0, 75},  // only the BOTTOM position takes DL
        {BASE_BOTTOM, 0, 0.25, 0, 0, 0},        // nor does a bottom-based offset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base * 10 + c.position);
        g_tool_base_point = c.base;
        g_auto_length_base = c.position;
        g_tool_call_dl = c.dl;
        g_check_len_shift = 0;
        tool_select(3, 0);
        EXPECT_FLOAT_EQ(g_len_offsets[3], static_cast<float>(c.geometry));
        EXPECT_FLOAT_EQ(g_len_wear[3], static_cast<float>(c.wear));
        EXPECT_DOUBLE_EQ(g_len_offset, c.active);
        // The data check shifts its next move by the same amount.
        EXPECT_DOUBLE_EQ(g_check_len_shift, c.active);
    }
}

TEST_F(AutoLengthDelta, RHeightNeedsAFlatBottom) {
    g_auto_length_offset = 1;
    g_cur_tool_no = 2;
    // The corner radius 2 counts as the height only with bottom angle 0: the offsets are 2 and 80
    // - 2 = 78. At 30 degrees the height is taken as 0, which gives 0 and 80.
    struct {
        int base, position;
        float bottom_angle;
        double want;
    } cases[] = {
        {BASE_R_HEIGHT, 0, 0, 2},         {BASE_R_HEIGHT, 0, 30, 0},
        {BASE_LENGTH_TOP, 3, 0, 80 - 2},  {BASE_LENGTH_TOP, 3, 30, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base * 100 + c.bottom_angle);
        ToolDef& t = define(2, TOOL_GENERAL, 10, 2, 30);
        t.bottom_angle = c.bottom_angle;
        g_tool_lengths[2] = {TOOL_LEN_1, {80, 0, 0, 0, 0, 0}, -1};
        g_tool_base_point = c.base;
        g_auto_length_base = c.position;
        tool_select(2, 0);
        EXPECT_FLOAT_EQ(g_len_offsets[2], static_cast<float>(c.want));
        EXPECT_DOUBLE_EQ(g_len_offset, c.want);
    }
}

}  // namespace
