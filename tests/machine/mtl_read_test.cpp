// Machine definition reader: the 3-axis, HEAD and TABLE fixtures into golden values, the
// "kept" values, the stroke sets, the rotary axis geometry, the tool change route and
// the angle head that must turn the tool onto the given tool direction.
#include <sys/stat.h>

#include <cmath>
#include <string>

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/log.h"
#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/mtl.h"
#include "defs/refusal.h"
#include "defs/settings.h"
#include "defs/stl.h"
#include "defs/tool_profile.h"
#include "machine_fixture.h"
#include "plat/enc.h"

namespace {

const MachineDef& M = g_machine_def;

// A controller without keys, so that the machine reads against the default letters.
void plain_controller(const ScratchDir& dir) { read_ctl_text(dir, ""); }

void read_mtl_fixture(const char* name) {
    ScopedCwd cwd(fs::path(machine_data("")));
    set_path(g_mtl_path, machine_data(name));
    mtl_read(1);
    ASSERT_EQ(g_mtl_state, 1);
}

TEST(MtlFixture, ThreeAxisMill) {
    ScratchDir dir;
    plain_controller(dir);
    read_mtl_fixture("mill3.mtl");
    EXPECT_STREQ(g_machine_name, "OGUMA MB-46V");
    EXPECT_EQ(M.atc_type, 1);
    EXPECT_EQ(M.atc_direct_mode, 4);
    EXPECT_EQ(M.atc_direct_value, 5);
    EXPECT_EQ(M.tool_change_position_given, 1);
    EXPECT_DOUBLE_EQ(M.tool_change_position[2], 400.0);
    ASSERT_EQ(M.tool_change_route.step_count, 2);
    EXPECT_EQ(M.tool_change_route.steps[0][2], 1);
    EXPECT_EQ(M.tool_change_route.steps[0][0], 0);
    EXPECT_EQ(M.tool_change_route.steps[1][0], 1);
    EXPECT_EQ(M.tool_change_route.steps[1][1], 1);
    EXPECT_FLOAT_EQ(M.rapid[2], 15000.0f);
    EXPECT_FLOAT_EQ(M.max_feedrate[0], 8000.0f);
    EXPECT_FLOAT_EQ(M.max_feedrate[1], 6000.0f);
    EXPECT_FLOAT_EQ(M.max_feedrate[2], 8000.0f);
    EXPECT_FLOAT_EQ(M.acceleration[0], 0.5f);
    EXPECT_EQ(g_axis_direction, 1);
    EXPECT_EQ(g_rot_type, 0);
    EXPECT_EQ(M.stroke_set_count, 2);
    EXPECT_EQ(M.stroke_sets[0].given[0], 1);
    EXPECT_DOUBLE_EQ(M.stroke_sets[0].range[1][0], -250.0);
    EXPECT_DOUBLE_EQ(M.stroke_sets[1].range[2][0], -300.0);
    EXPECT_EQ(M.stroke_sets[1].given[0], 0);
    EXPECT_EQ(M.view_centre_given, 1);
    EXPECT_DOUBLE_EQ(M.view_centre[2], 100.0);
    EXPECT_DOUBLE_EQ(M.tool_holder_offset, 100.0);
    EXPECT_EQ(M.table_move_count, 2);
    EXPECT_EQ(M.angle_head_active, 0);
    EXPECT_EQ(mach_has_model(), 0);
}

TEST(MtlFixture, HeadFiveAxis) {
    ScratchDir dir;
    plain_controller(dir);
    g_check_switches.pair[PAIR_HEAD_WORK] = 1;
    g_check_switches.pair[PAIR_TOOL_TABLE1] = 1;
    read_mtl_fixture("head5.mtl");
    g_check_switches.pair[PAIR_HEAD_WORK] = 0;
    g_check_switches.pair[PAIR_TOOL_TABLE1] = 0;
    // TABLE1 is named, but a HEAD machine has no rotary table to load it for.
    EXPECT_STREQ(g_machine_models.names[MACH_SLOT_TABLE1], "table1.stl");
    EXPECT_EQ(g_machine_models.table1_group_count, 0);
    EXPECT_EQ(g_rot_type, 1);
    EXPECT_EQ(M.rotary1_axis, 1);
    EXPECT_EQ(M.rotary1_others[0], 2);
    EXPECT_EQ(M.rotary1_others[1], 0);
    EXPECT_EQ(M.rotary2_axis, 2);
    EXPECT_EQ(g_rot_letters[0], 'B');
    EXPECT_EQ(g_rot_letters[1], 'C');
    EXPECT_DOUBLE_EQ(M.head_centre[2], 200.0);
    // The rotary stroke line goes to rotary 1 after the file.
    EXPECT_EQ(M.stroke_sets[0].given[3], 1);
    EXPECT_DOUBLE_EQ(M.stroke_sets[0].range[3][1], 110.0);
    EXPECT_EQ(M.stroke_set_count, 1);
    // TOOL DIRECTION +Y: the angle head turns +Z onto +Y.
    EXPECT_EQ(M.angle_head_active, 1);
    EXPECT_DOUBLE_EQ(M.angle_head[0], 90.0);
    EXPECT_DOUBLE_EQ(M.angle_head[2], 180.0);
    // The head model, loaded with its offset, with its corners; no records for heads.
    const MachineModel& head = g_machine_models.head;
    ASSERT_EQ(head.count, 1);
    EXPECT_EQ(head.records, nullptr);
    EXPECT_DOUBLE_EQ(head.box_min[2], 10.0);
    EXPECT_DOUBLE_EQ(head.box_max[2], 70.0);
    EXPECT_DOUBLE_EQ(head.corners[7][0], 20.0);
    EXPECT_DOUBLE_EQ(head.corners[1][1], -20.0);
    // Two vices with one offset both use it.
    ASSERT_EQ(g_machine_models.vice_count, 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(g_machine_models.vices[i].count, 1) << i;
        EXPECT_DOUBLE_EQ(g_machine_models.vices[i].box_max[2], 10.0) << i;
        EXPECT_NE(g_machine_models.vices[i].records, nullptr);
    }
    EXPECT_EQ(g_tool_base_point, BASE_ARBOR_TOP);
    g_tool_base_point = BASE_BOTTOM;
}

TEST(MtlFixture, TableFiveAxis) {
    ScratchDir dir;
    plain_controller(dir);
    g_check_switches.pair[PAIR_TOOL_TABLE1] = 1;
    g_check_switches.pair[PAIR_TOOL_BASIC] = 1;
    read_mtl_fixture("table5.mtl");
    g_check_switches.pair[PAIR_TOOL_TABLE1] = 0;
    g_check_switches.pair[PAIR_TOOL_BASIC] = 0;
    EXPECT_EQ(g_rot_type, 2);
    EXPECT_EQ(M.table_type, 2);
    EXPECT_EQ(g_rot_letters[0], 'A');
    EXPECT_DOUBLE_EQ(M.table_centre[0], 5.0);
    EXPECT_DOUBLE_EQ(M.table_centre[2], -180.0);
    // The second table axis turns about C (Z): its offset counts on X and Y only.
    EXPECT_EQ(M.display_origin[0], 5.0);
    EXPECT_EQ(M.display_origin[1], 10.0);
    EXPECT_EQ(M.display_origin[2], -200.0);
    // AXIS1 ANGLE 45 tilts rotary 1 (about X) towards Y.
    EXPECT_EQ(M.axis1_angle_given, 1);
    EXPECT_DOUBLE_EQ(M.axis1_tilt[0], std::cos(M_PI / 4));
    EXPECT_DOUBLE_EQ(M.rotary1_vector[0], std::cos(M_PI / 4));
    EXPECT_DOUBLE_EQ(M.rotary1_vector[1], std::sin(M_PI / 4));
    EXPECT_DOUBLE_EQ(M.rotary1_vector[2], 0.0);
    EXPECT_EQ(M.stroke_sets[0].given[3], 1);
    EXPECT_EQ(M.stroke_sets[0].given[4], 1);
    EXPECT_DOUBLE_EQ(M.stroke_sets[0].range[4][0], -360.0);

    // TABLE1 in 19 groups by the thirds of its box: the bottom facet in group 2, the three
    // top facets by their y position in 13, 12 and 5.
    ASSERT_EQ(g_machine_models.table1_group_count, 19);
    int counts[19] = {};
    for (int g = 0; g < 19; ++g) counts[g] = g_machine_models.table1[g].count;
    const int expected[19] = {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0};
    for (int g = 0; g < 19; ++g) EXPECT_EQ(counts[g], expected[g]) << g;
    EXPECT_DOUBLE_EQ(g_machine_models.table1[13].box_min[1], 25.0);
    EXPECT_DOUBLE_EQ(g_machine_models.table1[0].box_min[0], 1e9);

    // One BASIC model: a free box around the top of TABLE2 and 18 groups.
    EXPECT_DOUBLE_EQ(g_machine_models.basic_free_min[0][0], -80.0);
    EXPECT_DOUBLE_EQ(g_machine_models.basic_free_max[0][0], 100.0);
    EXPECT_DOUBLE_EQ(g_machine_models.basic_free_min[0][1], -1e11);
    EXPECT_DOUBLE_EQ(g_machine_models.basic_free_min[0][2], -60.0);
    EXPECT_DOUBLE_EQ(g_machine_models.basic_free_max[0][2], 300.0);
    ASSERT_EQ(g_machine_models.basic_group_count, 18);
    EXPECT_EQ(g_machine_models.basic_loaded_count, 0);
    const int basic_expected[18] = {1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int g = 0; g < 18; ++g) EXPECT_EQ(g_machine_models.basic_groups[g].count, basic_expected[g]) << g;
    mach_free_models();
    EXPECT_EQ(g_machine_models.table1_group_count, 0);
    EXPECT_EQ(g_machine_models.basic_group_count, 0);
}

TEST(MtlRead, KeptValuesSurviveAnotherRead) {
    ScratchDir dir;
    plain_controller(dir);
    read_mtl_text(dir, "RAPID(X) = 12345\nTOOL CHANGE TIME = 2.5\n");
    read_mtl_text(dir, "NAME=OTHER\n");
    EXPECT_FLOAT_EQ(M.rapid[0], 12345.0f);
    EXPECT_FLOAT_EQ(M.tool_change_time, 2.5f);
    EXPECT_EQ(M.tool_change_position_given, 0);

    // A missing file leaves everything as it was.
    set_path(g_mtl_path, dir.file("missing.mtl"));
    mtl_read(1);
    EXPECT_EQ(g_mtl_state, -1);
    EXPECT_STREQ(g_machine_name, "OTHER");
}

TEST(MtlRead, DisplayOriginOfTableMachines) {
    // The table position with the table offset on the two axes that rotary 2 turns; 0 on every
    // other machine, also after a table machine was read.
    ScratchDir dir;
    plain_controller(dir);
    struct Case {
        const char* text;
        double origin[3];
    };
    const Case cases[] = {
        {"ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n", {11, 12, 3}},
        {"ROTARY TYPE = TABLE\nROTARY AXIS1 = A\nROTARY AXIS2 = B\n", {11, 2, 23}},
        {"ROTARY TYPE = TABLE\nROTARY AXIS1 = C\nROTARY AXIS2 = A\n", {1, 12, 23}},
        {"ROTARY TYPE = HEAD\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n", {0, 0, 0}},
        {"ROTARY TYPE = MIX\nROTARY AXIS1 = A\nROTARY AXIS2 = C\n", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        read_mtl_text(dir, std::string(c.text) + "TABLE POSITION = 1,2,3\nTABLE OFFSET = 10,10,20\n");
        for (int i = 0; i < 3; ++i) EXPECT_EQ(M.display_origin[i], c.origin[i]) << c.text << i;
    }
}

TEST(MtlRead, StrokeSetsInOrderAndBounds) {
    ScratchDir dir;
    plain_controller(dir);
    read_mtl_text(dir,
                  "STROKE RANGE4(X) = -1, 1\n"
                  "STROKE RANGE2(X) = -2, 2\n"   // after set 4: ignored
                  "STROKE RANGE7(X) = -7, 7\n"   // no such set
                  "STROKE RANGE0(X) = -9, 9\n"
                  "STROKE RANGE5(Q) = -5, 5\n");
    EXPECT_EQ(M.stroke_set_count, 5);
    EXPECT_DOUBLE_EQ(M.stroke_sets[4].range[0][1], 1.0);
    EXPECT_EQ(M.stroke_sets[2].given[0], 0);
    EXPECT_EQ(M.stroke_sets[0].given[0], 0);
    read_mtl_text(dir, "STROKE RANGE4(X) = -1, 1\nSTROKE RANGE(Y) = -3, 3\n");
    EXPECT_EQ(M.stroke_set_count, 1);

    // Only eight rotary-letter lines are held; none overflows.
    std::string text = "ROTARY AXIS1 = A\n";
    for (int i = 0; i < 12; ++i) text += "STROKE RANGE(A) = -" + std::to_string(i) + ", 1\n";
    read_mtl_text(dir, text);
    EXPECT_DOUBLE_EQ(M.stroke_sets[0].range[3][0], -7.0);
}

TEST(MtlRead, AxisVectorIsScaledAndGivesTheSameGeometry) {
    ScratchDir dir;
    plain_controller(dir);
    read_mtl_text(dir, "AXIS1 VECTOR = 0, 1, 0\n");
    const MachineDef unit = M;
    read_mtl_text(dir, "AXIS1 VECTOR = 0, 2, 0\n");
    EXPECT_DOUBLE_EQ(M.axis1_vector[1], 0.5);
    EXPECT_EQ(M.axis1_vector_given, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(M.axis1_tilt[i], unit.axis1_tilt[i]);
        EXPECT_DOUBLE_EQ(M.axis1_turn[i], unit.axis1_turn[i]);
    }
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(M.rotary1_vector[i], unit.rotary1_vector[i]);
    EXPECT_NEAR(M.rotary1_vector[0], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(M.rotary1_vector[1], 1.0);

    // Both angles given: only axis 1 is tilted.
    read_mtl_text(dir, "AXIS1 ANGLE = 30\nAXIS2 ANGLE = 20\n");
    EXPECT_EQ(M.axis1_angle_given, 1);
    EXPECT_EQ(M.axis2_angle_given, 0);
}

TEST(MtlRead, ToolChangeRoutes) {
    ScratchDir dir;
    read_ctl_text(dir, "ROTARY1 CHAR = B\n");
    struct Case {
        const char* text;
        int steps;
        int flags[3][5];
    } cases[] = {
        {"", 2, {{0, 0, 1, 0, 0}, {1, 1, 0, 0, 0}}},
        {"XY-Z", 2, {{1, 1, 0, 0, 0}, {0, 0, 1, 0, 0}}},
        {"Z-B-XY", 3, {{0, 0, 1, 0, 0}, {0, 0, 0, 1, 0}, {1, 1, 0, 0, 0}}},
        {"Z*XY", 1, {{0, 0, 1, 0, 0}}},
    };
    for (const Case& c : cases) {
        mtl_parse_tool_change_route(c.text);
        ASSERT_EQ(M.tool_change_route.step_count, c.steps) << c.text;
        for (int s = 0; s < c.steps; ++s) {
            for (int a = 0; a < 5; ++a) EXPECT_EQ(M.tool_change_route.steps[s][a], c.flags[s][a]) << c.text;
        }
    }
}

// +Z turned by the angle head as the tool profile and the STL tool reader turn it.
void turned_z(const double angles[3], double out[3]) {
    double p[3] = {0.0, 0.0, 1.0};
    if (angles[0] != 0.0) util_rotate_2d(angles[0], p[1], p[2], &p[1], &p[2]);
    else if (angles[1] != 0.0) util_rotate_2d(angles[1], p[2], p[0], &p[2], &p[0]);
    if (angles[2] != 0.0) util_rotate_2d(angles[2], p[0], p[1], &p[0], &p[1]);
    for (int i = 0; i < 3; ++i) out[i] = p[i];
}

TEST(MachAngles, ToolDirectionTurnsPlusZOntoTheDirection) {
    struct Case {
        double dir[3];
        double a, c;  // exact angles where the direction lies on an axis plane
    } cases[] = {
        {{0, 0, 1}, 0, 0},      {{1, 0, 0}, 90, 90},   {{-1, 0, 0}, 90, -90},
        {{0, 1, 0}, 90, 180},   {{0, -1, 0}, 90, 0},   {{1, 0.5, 0}, 90, NAN},
        {{0.6, 0, 0.8}, NAN, 90}, {{0.3, -0.4, -0.5}, NAN, NAN}, {{-2, 3, 1}, NAN, NAN},
    };
    for (const Case& c : cases) {
        double a = -1, cc = -1;
        mach_tool_dir_to_angles(c.dir, &a, &cc);
        ASSERT_FALSE(std::isnan(a) || std::isnan(cc));
        if (!std::isnan(c.a)) {
            EXPECT_EQ(a, c.a);
        }
        if (!std::isnan(c.c)) {
            EXPECT_EQ(cc, c.c);
        }
        double len = std::sqrt(c.dir[0] * c.dir[0] + c.dir[1] * c.dir[1] + c.dir[2] * c.dir[2]);
        const double angles[3] = {a, 0.0, cc};
        double z[3];
        turned_z(angles, z);
        double back[3];
        mach_angles_to_tool_dir(a, 0.0, cc, back);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(z[i], c.dir[i] / len, 1e-12) << c.dir[0] << "," << c.dir[1] << "," << c.dir[2];
            EXPECT_NEAR(back[i], c.dir[i] / len, 1e-12);
        }
    }
    // The tilt of (0.6, 0, 0.8) is 36.87 degrees, not the 41.4 of an arc cosine of 0.6/0.8.
    double a, c;
    const double d[3] = {0.6, 0, 0.8};
    mach_tool_dir_to_angles(d, &a, &c);
    EXPECT_NEAR(a, std::atan2(0.6, 0.8) * 180 / M_PI, 1e-12);
}

TEST(MachAngles, AnglesToDirectionSpecialValues) {
    struct Case {
        double a, b, c;
        double dir[3];
    } cases[] = {
        {0, 0, 0, {0, 0, 1}},   {0, 90, 0, {1, 0, 0}},  {0, -90, 0, {-1, 0, 0}},
        {90, 0, 0, {0, -1, 0}}, {-90, 0, 0, {0, 1, 0}}, {0, 30, 0, {0.5, 0, std::cos(M_PI / 6)}},
    };
    for (const Case& c : cases) {
        double d[3];
        mach_angles_to_tool_dir(c.a, c.b, c.c, d);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i], c.dir[i], 1e-15) << c.a << " " << c.b;
    }
}

TEST(MachModels, NamesOffsetsAndTheirLimits) {
    ScratchDir dir;
    plain_controller(dir);
    const std::string stl = machine_data("vice.stl");
    std::string text;
    for (int i = 0; i < 6; ++i) text += "BASIC MODEL = " + stl + "\n";
    text += "VICE MODEL = " + dir.file("missing.stl") + "\n";
    text += "VICE MODEL = " + stl + "\n";
    for (int i = 0; i < 8; ++i) text += "VICE MODEL OFFSET = " + std::to_string(i) + ",0,0\n";
    text += "HEAD(YX) MODEL = " + stl + "\n";
    text += "TABLE MODEL = " + dir.file("missing.stl") + "\n";
    text += "HEAD1 MODEL = " + stl;  // no line end after the last name
    read_mtl_text(dir, text);
    EXPECT_EQ(g_machine_models.basic_count, 5);
    // The unreadable vice name was overwritten by the next one.
    EXPECT_EQ(g_machine_models.vice_count, 1);
    EXPECT_EQ(std::string(g_machine_models.vice_names[0]), stl);
    EXPECT_EQ(g_machine_models.vice_offset_count, 6);
    EXPECT_DOUBLE_EQ(g_machine_models.vice_offsets[5][0], 7.0);
    EXPECT_EQ(std::string(g_machine_models.names[MACH_SLOT_HEAD_XY]), stl);
    EXPECT_EQ(g_machine_models.names[MACH_SLOT_TABLE][0], 0);
    EXPECT_EQ(std::string(g_machine_models.names[MACH_SLOT_HEAD1]), stl);
    EXPECT_EQ(mach_has_model(), 1);

    // A vice chosen from the main window survives a partial read, not a full one.
    g_vice_kept = 1;
    read_mtl_text(dir, "NAME=PARTIAL\n", 0);
    EXPECT_EQ(g_machine_models.vice_count, 1);
    EXPECT_EQ(g_machine_models.basic_count, 0);
    read_mtl_text(dir, "NAME=FULL\n", 1);
    EXPECT_EQ(g_machine_models.vice_count, 0);
    EXPECT_EQ(g_vice_kept, 0);
}

TEST(MachModels, EmptyNamesAreNoModelAndACarriageReturnIsNoPartOfAName) {
    ScratchDir dir;
    plain_controller(dir);
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir.path().c_str());
    const std::string stl = machine_data("vice.stl");
    read_mtl_text(dir, "HEAD MODEL = " + stl + "\nHEAD MODEL =\nBASIC MODEL = \nTABLE2 MODEL = " + stl + "\r");
    g_dir_log[0] = 0;
    EXPECT_EQ(g_machine_models.names[MACH_SLOT_HEAD][0], 0);
    EXPECT_EQ(g_machine_models.basic_count, 0);
    EXPECT_EQ(std::string(g_machine_models.names[MACH_SLOT_TABLE2]), stl);
    // No "cannot be read" message for the empty names: nothing was logged at all.
    EXPECT_EQ(read_text(dir.file("velmor.log")), "");
}

TEST(MachModels, DamagedModelsAreRefusedAndSaid) {
    // A vice whose file holds a value that is not a number, or reaches far beyond any program's
    // position, is not loaded: the run log names it with the stock reader's message.
    ScratchDir dir;
    plain_controller(dir);
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir.path().c_str());
    const int english = g_english_ui;
    g_english_ui = 1;
    const std::string head = "solid v\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n";
    const std::string cases[] = {"vertex -nan 1 0", "vertex 0 1 1e400", "vertex 1531040149 2 10"};
    int k = 0;
    for (const std::string& last : cases) {
        const std::string stl = dir.write("vice" + std::to_string(k++) + ".stl",
                                          head + last + "\nendloop\nendfacet\nendsolid\n");
        const int refused = g_refusal_count.load();
        read_mtl_text(dir, "VICE MODEL = " + stl + "\n");
        EXPECT_EQ(g_refusal_count.load(), refused + 1) << last;
        EXPECT_EQ(g_machine_models.vices[0].count, 0) << last;
        EXPECT_NE(read_text(dir.file("velmor.log")).find("Data Destroyed!: " + stl), std::string::npos)
            << last;
    }
    const int refused = g_refusal_count.load();
    read_mtl_text(dir, "VICE MODEL = " + machine_data("vice.stl") + "\n");
    g_dir_log[0] = 0;
    g_english_ui = english;
    EXPECT_EQ(g_refusal_count.load(), refused);
    EXPECT_GT(g_machine_models.vices[0].count, 0);
}

TEST(MachModels, EveryModelThatCannotBeUsedIsRefusedAndSaidInTheTextsInUse) {
    // Missing, no regular file, empty, cut short or no model at all: the model is not taken, the
    // job is told (the count), and the message names the file with where it was looked for, in
    // the language of the texts in use.
    ScratchDir dir;
    plain_controller(dir);
    std::snprintf(g_dir_log, sizeof g_dir_log, "%s", dir.path().c_str());
    const int english = g_english_ui;
    const std::string tri = std::string(12 * 4, '\0') + std::string(2, '\0');
    const std::string two = std::string(80, ' ') + std::string("\x02\0\0\0", 4);
    ASSERT_EQ(mkfifo(dir.file("pipe.stl").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* bytes;  // null: no such file
        bool english;
        std::string caption;
    } cases[] = {
        {"gone.stl", nullptr, true, "The file does not exist or cannot be read!"},
        {"pipe.stl", nullptr, true, "The file is not a regular file."},
        {"empty.stl", "", true, "Data Destroyed!"},
        {"garbage.stl", "this is no model of a vice, only some words in a file\n", true, "Data Destroyed!"},
        {"short.stl", "", true, "Data Destroyed!"},  // two facets announced, one and a half there
        {"gone.stl", nullptr, false, enc_sjis("ファイルが存在しないか読めない状態です!")},
        {"empty.stl", "", false, enc_sjis("データが壊れています")},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        if (c.bytes) dir.write(c.name, std::string(c.name) == "short.stl" ? two + tri + tri.substr(0, 30) : c.bytes);
        g_english_ui = c.english ? 1 : 0;
        const int refused = g_refusal_count.load();
        read_mtl_text(dir, "VICE MODEL = " + path + "\n");
        EXPECT_EQ(g_refusal_count.load(), refused + 1) << c.name;
        EXPECT_EQ(g_machine_models.vices[0].count, 0) << c.name;
        const std::string places = std::string(c.english ? " (looked for: " : enc_sjis(" (探した場所: ")) + path + ")";
        EXPECT_NE(read_text(dir.file("velmor.log")).find(c.caption + ": " + path + places), std::string::npos)
            << c.name << "\n" << read_text(dir.file("velmor.log"));
    }
    g_dir_log[0] = 0;
    g_english_ui = english;
}

}  // namespace
