// Cutter and arbor rings against the fixed parts: part order and flags, the single-ring cutter,
// end-point and coplanar lines, the base's free box, the measurement code and the re-posed
// frames of the tables.
#include "interf_fixture.h"

#include "sim/chk_arbor.h"
#include "sim/chk_scan.h"
#include "sim/chk_step.h"

namespace {

class ArborCheck : public InterfTest {
protected:
    void SetUp() override
    {
        InterfTest::SetUp();
        // A 10 mm cutter 30 long in a 40 mm holder from 30 to 80 above the tip.
        make_profile({{5, 0}, {5, 30}, {20, 30}, {20, 80}}, 2);
    }
    static void cutter(const double origin[3])
    {
        chk_arbor_interference(0, g_profile_tool_count, g_profile_tool_box.min, g_profile_tool_box.max,
                               g_profile_tool_box.corners, origin);
    }
    static void arbor(const double origin[3])
    {
        chk_arbor_interference(1, 4, g_profile_arbor_box.min, g_profile_arbor_box.max,
                               g_profile_arbor_box.corners, origin);
    }
    static void arbor_move(const double pos[5], const double origin[3])
    {
        chk_arbor_interference_move(1, 4, g_profile_arbor_box.min, g_profile_arbor_box.max,
                                    g_profile_arbor_box.corners, pos, origin);
    }
    // A table with a raised step from x = 15 on, its top at z = 50.
    static void stepped_table()
    {
        interf_set_box(&g_machine_models.table, 15, -200, -50, 200, 200, 50);
    }
};

TEST_F(ArborCheck, HolderTouchingATableRaisesTheArborPair)
{
    stepped_table();
    on(PAIR_TOOL_TABLE);
    on(PAIR_ARBOR_TABLE);
    // The step wires the profile's cutter and holder at the tool tip.
    g_tool_tip[0] = g_tool_tip[1] = g_tool_tip[2] = 0.0;
    chk_run_structure_checks();
    EXPECT_EQ(g_chk_tool_table, 0);  // the 5 mm cutter stays clear of the step at x = 15
    EXPECT_EQ(g_chk_arbor_table, 1);
    EXPECT_EQ(alarm_pick_code(0), 21);
    EXPECT_EQ(alarm_text(21, false), "ARBORvsTABLE interfered.");
}

TEST_F(ArborCheck, SingleRingCutterAndPairsOffAreNeverTested)
{
    stepped_table();
    interf_set_box(&g_machine_models.vices[0], -200, -200, -50, 200, 200, 50);
    g_machine_models.vice_count = 1;
    on(PAIR_TOOL_TABLE);
    const double origin[3] = {0, 0, 0};
    chk_arbor_interference(0, 1, g_profile_tool_box.min, g_profile_tool_box.max,
                           g_profile_tool_box.corners, origin);
    EXPECT_EQ(alarm_any_flag(), 0);
    // The cutter runs through the tops of the vice and the table; the vice's pair is off.
    const double inside[3] = {20, 0, 40};
    cutter(inside);
    EXPECT_EQ(g_chk_tool_vice, 0);
    EXPECT_EQ(g_chk_tool_table, 1);
}

TEST_F(ArborCheck, TwoPartsHitInOneCallRaiseBothFlags)
{
    stepped_table();
    interf_set_box(&g_machine_models.vices[0], -100, -10, -50, -15, 10, 50);
    g_machine_models.vice_count = 1;
    on(PAIR_ARBOR_VICE);
    on(PAIR_ARBOR_TABLE);
    const double origin[3] = {0, 0, 0};
    arbor(origin);
    EXPECT_EQ(g_chk_arbor_vice, 1);
    EXPECT_EQ(g_chk_arbor_table, 1);
}

TEST(ChkLineHitsModel, EndPointsCountAndCoplanarLinesDoNot)
{
    MachineModel m{};
    std::vector<StlFacet> top = {interf_box(0, 0, -10, 10, 10, 0)[2]};  // z = 0, x + y <= 10 side
    interf_set_model(&m, top, false);
    struct Case {
        const char* name;
        double p0[3], p1[3];
        int hit;
    } cases[] = {
        {"crossing", {2, 2, -1}, {2, 2, 1}, 1},
        {"starting on the facet (t = 0)", {2, 2, 0}, {2, 2, 5}, 1},
        {"ending on the facet (t = 1)", {2, 2, 5}, {2, 2, 0}, 1},
        {"stopping short", {2, 2, 5}, {2, 2, 0.001}, 0},
        {"lying in the facet's plane", {1, 1, 0}, {4, 4, 0}, 0},
        {"crossing the plane outside the facet", {20, 20, -1}, {20, 20, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chk_line_hits_model(&m, c.p0, c.p1), c.hit) << c.name;
    std::free(m.facets);
    std::free(m.records);
}

TEST_F(ArborCheck, TipRingOnATableTopTouches)
{
    interf_set_box(&g_machine_models.table, -200, -200, -50, 200, 200, 0);
    on(PAIR_TOOL_TABLE);
    const double above[3] = {0, 0, 0.001};
    cutter(above);
    EXPECT_EQ(g_chk_tool_table, 0);
    const double on_top[3] = {0, 0, 0};
    cutter(on_top);
    EXPECT_EQ(g_chk_tool_table, 1);
}

// The base as several models: one line clear inside a model's free box ends the base part,
// even when another line or a later model would be hit.
TEST_F(ArborCheck, BaseFreeBoxEndsTheBasePart)
{
    MachineModels& mm = g_machine_models;
    interf_set_box(&mm.basics[0], -1000, -1000, -300, 1000, 1000, 100);
    interf_set_box(&mm.basics[1], 15, -50, -50, 100, 50, 50);  // crossed by the holder
    mm.basic_loaded_count = 2;
    for (int m = 0; m < 2; m++)
        for (int i = 0; i < 3; i++) {
            mm.basic_free_min[m][i] = -1e11;
            mm.basic_free_max[m][i] = 1e11;
        }
    mm.basic_free_min[0][2] = -200;
    mm.basic_free_max[0][2] = 200;
    mm.basic_free_min[1][2] = 50;
    on(PAIR_ARBOR_BASIC);
    // Against the base the tool is re-posed at the tip of the machine position: with the
    // 100 mm gauge length, Z 100 puts the tip at z = 0.
    set_pos(0, 0, 100, 0, 0);
    const double origin[3] = {0, 0, 0};
    // The holder's first line (z = 30) lies inside model 0's free box: the part ends there.
    arbor(origin);
    EXPECT_EQ(g_chk_arbor_basic, 0);
    // With the free box below the holder every line is tested, and model 1 is met.
    mm.basic_free_max[0][2] = 20;
    arbor(origin);
    EXPECT_EQ(g_chk_arbor_basic, 1);
    // A model whose box misses the tool is passed over whole, free box included.
    alarm_clear_flags();
    mm.basic_free_max[0][2] = 200;
    interf_set_box(&mm.basics[0], -1000, -1000, -300, 1000, 1000, -200);
    arbor(origin);
    EXPECT_EQ(g_chk_arbor_basic, 1);
}

TEST_F(ArborCheck, BaseInCellsIsSkippedWhileTheToolIsInsideTheFreeBox)
{
    MachineModels& mm = g_machine_models;
    interf_set_box(&mm.basic_groups[5], 15, -50, -50, 100, 50, 50);
    mm.basic_group_count = MACH_BASIC_GROUPS;
    for (int i = 0; i < 3; i++) {
        mm.basic_free_min[0][i] = -500;
        mm.basic_free_max[0][i] = 500;
    }
    on(PAIR_ARBOR_BASIC);
    set_pos(0, 0, 100, 0, 0);
    const double origin[3] = {0, 0, 0};
    arbor(origin);
    EXPECT_EQ(g_chk_arbor_basic, 0);
    mm.basic_free_max[0][2] = 60;  // the holder's top at 80 now stands out of it
    arbor(origin);
    EXPECT_EQ(g_chk_arbor_basic, 1);
}

TEST_F(ArborCheck, MeasuringTheArborReportsThePartInsteadOfAFlag)
{
    stepped_table();
    on(PAIR_ARBOR_TABLE);
    on(PAIR_TOOL_TABLE);
    g_check_switches.len_check_all = 1;
    g_check_switches.arbor_check_mode = 1;
    const double pos[5] = {0, 0, 100, 0, 0};
    const double origin[3] = {0, 0, 0};
    g_run_mode = 1;
    arbor_move(pos, origin);
    EXPECT_EQ(g_chk_tool_code, 5);
    EXPECT_EQ(alarm_any_flag(), 0);
    // The cutter is not measured: its hit is flagged as usual.
    const double into[3] = {20, 0, 40};
    chk_arbor_interference_move(0, 2, g_profile_tool_box.min, g_profile_tool_box.max,
                                g_profile_tool_box.corners, pos, into);
    EXPECT_EQ(g_chk_tool_code, 0);
    EXPECT_EQ(g_chk_tool_table, 1);
    // Outside a run the arbor hit is a flag too.
    alarm_clear_flags();
    g_run_mode = 0;
    arbor_move(pos, origin);
    EXPECT_EQ(g_chk_tool_code, 0);
    EXPECT_EQ(g_chk_arbor_table, 1);
}

TEST_F(ArborCheck, TableOfATableMachineSeesTheToolUntilted)
{
    // TABLE machine, rotary 1 about X: against TABLE both angles are zeroed and the tool is
    // re-posed at its tip for X 0, Y 0, Z 100 with a 100 mm gauge length: the tip at z = 0.
    kin_test_machine(2, 0, 2, 100.0);
    interf_set_box(&g_machine_models.table, -200, -200, -50, 200, 200, 0);
    on(PAIR_TOOL_TABLE);
    set_pos(0, 0, 100, 90, 0);
    const double elsewhere[3] = {500, 500, 500};  // the work-frame tip is not used for TABLE
    cutter(elsewhere);
    EXPECT_EQ(g_chk_tool_table, 1);
    alarm_clear_flags();
    set_pos(0, 0, 100.001, 90, 0);
    cutter(elsewhere);
    EXPECT_EQ(g_chk_tool_table, 0);
}

TEST_F(ArborCheck, RotaryTableSeesTheToolWithoutTheSecondAngle)
{
    // TABLE machine, rotary 2 about Z: against TABLE1 the second angle is zeroed, so at
    // C = 90 the tool is re-posed at the tip of X 0, Y 0, Z 100 (z = 0), not at the origin given.
    kin_test_machine(2, 0, 2, 100.0);
    interf_set_box(&g_machine_models.table1[0], -200, -200, -50, 200, 200, 0);
    g_machine_models.table1_group_count = 1;
    on(PAIR_TOOL_TABLE1);
    const double elsewhere[3] = {500, 500, 500};
    set_pos(0, 0, 100, 0, 90);
    cutter(elsewhere);
    EXPECT_EQ(g_chk_tool_table1, 1);
    // The vice is seen in the work frame, at the origin given.
    alarm_clear_flags();
    interf_set_box(&g_machine_models.vices[0], -200, -200, -50, 200, 200, 0);
    g_machine_models.vice_count = 1;
    on(PAIR_TOOL_TABLE1, 0);
    on(PAIR_TOOL_VICE);
    cutter(elsewhere);
    EXPECT_EQ(g_chk_tool_vice, 0);
}

TEST_F(ArborCheck, ViceSeesTheToolTurnedByBothAngles)
{
    // HEAD machine, B about Y at -90: the cutter lies along -x from the tip... as the tool-axis
    // rules turn it; a vice wall beside the tip is met only by the turned cutter.
    kin_test_machine(1, 2, 1);
    interf_set_box(&g_machine_models.vices[0], -20, -10, -10, -10, 10, 10);
    g_machine_models.vice_count = 1;
    on(PAIR_TOOL_VICE);
    const double origin[3] = {0, 0, 0};
    set_pos(0, 0, 0, 0, 0);
    cutter(origin);
    EXPECT_EQ(g_chk_tool_vice, 0);
    double up[3] = {0, 0, 1}, turned[3];
    set_pos(0, 0, 0, 0, -90);
    double saved[4];
    const bool replaced = chk_angles_of_position(g_mach_pos, saved);
    kin_rotate_part_a(up, turned);
    chk_angles_restore(replaced, saved);
    ASSERT_LT(turned[0], -0.99);  // the tool axis points along -x
    cutter(origin);
    EXPECT_EQ(g_chk_tool_vice, 1);
}

// A face or an edge of a part that enters the cutter or the holder between the lines of its
// outline: a wall along the cutter's side, 0.01 mm in, at a column of the rings and between two;
// the holder's side the same. Flush against the side (a touch) is no finding.
TEST_F(ArborCheck, AWallAlongTheSideIsMetBetweenTheOutlinesLines)
{
    on(PAIR_TOOL_VICE);
    on(PAIR_ARBOR_VICE);
    g_machine_models.vice_count = 1;
    const double origin[3] = {0, 0, 0};
    struct Case {
        double deg, d;      // the wall's normal (degrees from +x) and its distance from the axis
        bool holder;
        int flag;
    } cases[] = {
        {0, 4.99, false, 1}, {5, 4.99, false, 1}, {45, 4.99, false, 1}, {5, 5.0, false, 0},
        {5, 5.01, false, 0}, {0, 19.99, true, 1}, {5, 19.99, true, 1}, {5, 20.0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deg) + " degrees, " + std::to_string(c.d));
        // One large triangle standing on the line square to the normal, d from the axis.
        const double a = c.deg * 3.14159265358979323846 / 180.0;
        const double n[2] = {std::cos(a), std::sin(a)}, t[2] = {-n[1], n[0]};
        const double p0[3] = {c.d * n[0] - 300 * t[0], c.d * n[1] - 300 * t[1], -100};
        const double p1[3] = {c.d * n[0] + 300 * t[0], c.d * n[1] + 300 * t[1], -100};
        const double p2[3] = {c.d * n[0], c.d * n[1], 500};
        interf_set_model(&g_machine_models.vices[0], {interf_facet(p0, p1, p2)}, false);
        alarm_clear_flags();
        if (c.holder)
            arbor(origin);
        else
            cutter(origin);
        EXPECT_EQ(c.holder ? g_chk_arbor_vice : g_chk_tool_vice, c.flag);
    }
}

// A drill's point (90 degrees): a box's vertical edge 0.99 from the axis between two columns,
// the box's top at 1.0 where the point is 1.0 wide: the edge is 0.01 inside. With the top at
// 0.98 the edge stays outside.
TEST_F(ArborCheck, AnEdgeInsideAPointIsMet)
{
    make_profile({{0, 0}, {5, 5}, {5, 30}}, 3);
    on(PAIR_TOOL_VICE);
    g_machine_models.vice_count = 1;
    const double origin[3] = {0, 0, 0};
    const double x = 0.99 * std::sqrt(0.5);
    for (const double top : {1.0, 0.98}) {
        interf_set_box(&g_machine_models.vices[0], x, x, -10, 100, 100, top);
        alarm_clear_flags();
        chk_arbor_interference(0, 3, g_profile_tool_box.min, g_profile_tool_box.max,
                               g_profile_tool_box.corners, origin);
        EXPECT_EQ(g_chk_tool_vice, top == 1.0 ? 1 : 0) << "top " << top;
    }
}

// The cutter turned by B -90 lies along -x: a wall beside its turned side, along it from 10 to
// 200 behind the tip, its face 0.01 into the side midway between two columns of the rings, is
// met; the upright cutter passes it by.
TEST_F(ArborCheck, TheSolidIsTurnedWithTheTool)
{
    kin_test_machine(1, 2, 1);
    const double s = std::sqrt(0.5), d = 4.99;
    const double p0[3] = {-10, d * s + 100 * s, d * s - 100 * s};
    const double p1[3] = {-10, d * s - 100 * s, d * s + 100 * s};
    const double p2[3] = {-200, d * s, d * s};
    interf_set_model(&g_machine_models.vices[0], {interf_facet(p0, p1, p2)}, false);
    g_machine_models.vice_count = 1;
    on(PAIR_TOOL_VICE);
    const double origin[3] = {0, 0, 0};
    set_pos(0, 0, 0, 0, 0);
    cutter(origin);
    EXPECT_EQ(g_chk_tool_vice, 0);
    set_pos(0, 0, 0, 0, -90);
    cutter(origin);
    EXPECT_EQ(g_chk_tool_vice, 1);
}

// A ball of radius 5 drawn by six points (the profile's coarsest), its chords up to 0.4 mm
// inside its sphere: a box's edge 0.1 mm inside the sphere, 12.9 degrees below its equator and
// square to the tool, is met by the sphere, upright and with the tool turned along -x (B -90);
// 0.01 mm outside it, not. Taken as straight pieces, the outline misses the edge.
TEST_F(ArborCheck, AnArcOfTheOutlineIsMetAsAnArc)
{
    std::vector<std::pair<double, double>> rings;
    for (int i = 0; i <= 5; i++)
        rings.push_back({i, 5.0 - std::sqrt(25.0 - i * i)});
    rings.push_back({5, 30});
    on(PAIR_TOOL_VICE);
    g_machine_models.vice_count = 1;
    const double origin[3] = {0, 0, 0}, a = 12.9 * 3.14159265358979323846 / 180.0;
    struct Case {
        double depth;
        bool arcs, turned;
        int flag;
    } cases[] = {{0.1, true, false, 1}, {0.1, true, true, 1}, {-0.01, true, false, 0},
                 {-0.01, true, true, 0}, {0.1, false, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + (c.arcs ? " arcs" : " chords") +
                     (c.turned ? " turned" : ""));
        make_profile(rings, 7);
        for (int i = 0; i < 5 && c.arcs; i++)
            g_profile_arc[i] = ToolProfileArc{0, 5, 5, 5};
        // The edge across the tool, d from the sphere's centre; the box beyond it, away from
        // the axis and towards the tip.
        const double d = 5.0 - c.depth, out = d * std::cos(a), down = 5.0 - d * std::sin(a);
        if (c.turned) {
            set_pos(0, 0, 0, 0, -90);
            interf_set_box(&g_machine_models.vices[0], -down, -50, out, -down + 30, 50, out + 30);
        } else {
            set_pos(0, 0, 0, 0, 0);
            interf_set_box(&g_machine_models.vices[0], out, -50, down - 30, out + 30, 50, down);
        }
        alarm_clear_flags();
        cutter(origin);
        EXPECT_EQ(g_chk_tool_vice, c.flag);
    }
}

// An outline that turns back down its side within what lies below it (the side of a cutter set
// shorter than its flutes, back into the holder) keeps its solid: a wall 0.01 mm into the side
// between two columns is met. One that turns back down elsewhere undercuts itself (a cutter
// hollow in its middle) and is not taken as solid: a pin standing in the hollow is clear.
TEST_F(ArborCheck, AnOutlineTurningBackDownIsSolidOnlyWhereItRetracesItself)
{
    on(PAIR_TOOL_VICE);
    g_machine_models.vice_count = 1;
    const double origin[3] = {0, 0, 0}, s = std::sqrt(0.5);
    make_profile({{0, 0}, {5, 0}, {5, 30}, {5, 20}, {20, 20}, {20, 80}}, 4);
    const double a = 5 * 3.14159265358979323846 / 180.0, n[2] = {std::cos(a), std::sin(a)};
    const double p0[3] = {4.99 * n[0] + 300 * n[1], 4.99 * n[1] - 300 * n[0], -100};
    const double p1[3] = {4.99 * n[0] - 300 * n[1], 4.99 * n[1] + 300 * n[0], -100};
    const double p2[3] = {4.99 * n[0], 4.99 * n[1], 500};
    interf_set_model(&g_machine_models.vices[0], {interf_facet(p0, p1, p2)}, false);
    cutter(origin);
    EXPECT_EQ(g_chk_tool_vice, 1);
    // A ring 5 high about a hollow of radius 1, its lip a half torus below: the pin, 0.2 wide
    // on the axis, rises 4 into the hollow.
    make_profile({{0, 5}, {1, 5}, {1, 2}, {3 - 2 * s, 2 - 2 * s}, {3, 0}, {3 + 2 * s, 2 - 2 * s},
                  {5, 2}, {5, 30}},
                 8);
    interf_set_box(&g_machine_models.vices[0], -0.1, -0.1, -50, 0.1, 0.1, 4);
    alarm_clear_flags();
    cutter(origin);
    EXPECT_EQ(g_chk_tool_vice, 0);
}

}  // namespace
