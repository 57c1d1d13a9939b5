// The dialect phrases one block at a time: the Heidenhain datum shift and datum setting,
// PLANE, machine-coordinate lines, TOOL CALL with its deltas, the RL/RR/R0 compensation
// words and the lines that are reported instead of guessed; the Siemens orientation and
// swivel words; the OSP calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "kin/kin_chain.h"
#include "kin/kin_stroke.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_block.h"
#include "nc/nc_dialect.h"
#include "nc/nc_post.h"
#include "nc/nc_state.h"
#include "kin/kin_solve.h"
#include "nc/nc_reader.h"
#include "nc_harness.h"
#include "../kin/kin_fixture.h"

namespace {

void dialect_start(const char* product, void (*setup)() = nullptr)
{
    nc_test_defaults();
    nc_test_config("PRODUCT", product);
    nc_test_config("DECIMAL", "NORMAL");
    if (setup)
        setup();
    nc_reset();
}

void dialect_exec(const char* block)
{
    std::string b = std::string(block) + "\n";
    std::strcpy(g_block_text, b.c_str());
    nc_exec_block(g_block_text);
}

double machine_x() { return g_nc_target[0] + g_work_offset[0]; }

TEST(NcHeidenhain, DatumShiftWritesEntryOneAndKeepsTheMachinePoint)
{
    dialect_start("HEIDENHAIN", [] { g_work_offsets[0][0] = 5.0; });
    dialect_exec("L X+20 FMAX");
    double before = machine_x();
    dialect_exec("CYCL DEF 7.0 DATUM SHIFT");
    dialect_exec("CYCL DEF 7.1 X+10");
    EXPECT_DOUBLE_EQ(15.0, g_work_offset[0]);
    EXPECT_DOUBLE_EQ(10.0, g_work_offsets[1][0]);
    EXPECT_DOUBLE_EQ(before, machine_x());
    dialect_exec("CYCL DEF 7.2 Y-4");
    EXPECT_DOUBLE_EQ(-4.0, g_work_offset[1]);
    EXPECT_EQ(0, g_nc_warning_count);
}

TEST(NcHeidenhain, DatumSettingByQ339OnTheLineOrTheNextOne)
{
    auto setup = [] {
        g_work_offsets[0][2] = 1.0;
        g_work_offsets[3][2] = 30.0;
        g_work_offsets[4][2] = 40.0;
    };
    dialect_start("HEIDENHAIN", setup);
    dialect_exec("CYCL DEF 247 DATUM SETTING Q339=+3");
    EXPECT_EQ(3, g_work_offset_index);
    EXPECT_DOUBLE_EQ(31.0, g_work_offset[2]);

    dialect_start("HEIDENHAIN", setup);
    dialect_exec("CYCL DEF 247 DATUM SETTING ~");
    EXPECT_NE(4, g_work_offset_index);
    dialect_exec("  Q339=+4 ;DATUM NUMBER");
    EXPECT_EQ(4, g_work_offset_index);
    EXPECT_DOUBLE_EQ(41.0, g_work_offset[2]);
    // A later Q339 without a pending datum setting changes nothing.
    dialect_exec("  Q339=+3");
    EXPECT_EQ(4, g_work_offset_index);

    dialect_start("HEIDENHAIN", setup);
    dialect_exec("CYCL DEF 247 Q339=+999");
    EXPECT_EQ(1, g_nc_warning_count);
    EXPECT_NE(999, g_work_offset_index);
    dialect_exec("CYCL DEF 7.1 #3");
    EXPECT_EQ(3, g_work_offset_index);
}

TEST(NcHeidenhain, SpatialPlaneAndReset)
{
    dialect_start("HEIDENHAIN", [] { g_work_offsets[0][0] = 7.0; });
    g_rot_pref_dir = 1;
    nc_reset();
    EXPECT_EQ(0, g_rot_pref_dir);
    dialect_exec("PLANE SPATIAL SPA+0 SPB+45 SPC+0 SEQ- TABLE ROT");
    EXPECT_DOUBLE_EQ(45.0, g_tilt_plane.angles[1]);
    EXPECT_DOUBLE_EQ(0.0, g_tilt_plane.angles[0]);
    EXPECT_EQ(-1, g_rot_pref_dir);
    EXPECT_EQ(682, g_gcode_special);
    EXPECT_EQ(5, g_tilt_plane_angle_mode);
    EXPECT_EQ(1, g_tilt_plane_on);
    EXPECT_EQ(1, g_len_comp_dir);
    // The plane is turned about Y by 45 degrees.
    EXPECT_NEAR(std::cos(M_PI / 4), g_tilt_plane.axes[0], 1e-12);

    dialect_exec("CYCL DEF 7.1 X+10");
    g_nc_target[3] = 30.0;
    g_nc_target[4] = 60.0;
    dialect_exec("PLANE RESET STAY");
    EXPECT_EQ(69, g_gcode_special);
    EXPECT_EQ(0, g_tilt_plane_on);
    EXPECT_EQ(0, g_tilt_plane_angle_mode);
    EXPECT_DOUBLE_EQ(7.0, g_work_offset[0]);
    EXPECT_DOUBLE_EQ(0.0, g_nc_target[3]);
    EXPECT_DOUBLE_EQ(0.0, g_nc_target[4]);
    EXPECT_EQ(0, g_nc_warning_count);
}

TEST(NcHeidenhain, MachineCoordinateLines)
{
    dialect_start("HEIDENHAIN", [] { g_work_offsets[1][0] = 100.0; });
    dialect_exec("L X+10 M91");
    EXPECT_EQ(53, g_gcode_special);
    EXPECT_EQ(1, g_block_mach_coord);
    EXPECT_EQ(91, g_mach_coord_code);
    EXPECT_DOUBLE_EQ(-90.0, g_nc_target[0]);
    dialect_exec("L X+10 M92");
    EXPECT_EQ(92, g_mach_coord_code);
    dialect_exec("L X+10 M9");
    EXPECT_EQ(0, g_block_mach_coord);
    EXPECT_DOUBLE_EQ(10.0, g_nc_target[0]);
    EXPECT_EQ(1, g_motion_mode);
    EXPECT_EQ(1, g_len_comp_dir);
}

TEST(NcHeidenhain, ToolCallAndRadiusCompensation)
{
    dialect_start("HEIDENHAIN");
    dialect_exec("TOOL CALL 5 Z S3000 DL+0.2 DR-0.1 ; roughing");
    EXPECT_EQ(5, g_block_tool_no);
    EXPECT_EQ(5, g_next_tool_no);
    EXPECT_EQ(6, g_mcode);
    EXPECT_EQ(3000, g_spindle_speed);
    EXPECT_DOUBLE_EQ(0.2, g_tool_call_dl);
    EXPECT_DOUBLE_EQ(-0.1, g_tool_call_dr);
    dialect_exec("TOOLCALL 6");
    EXPECT_EQ(6, g_next_tool_no);
    EXPECT_DOUBLE_EQ(0.0, g_tool_call_dr);

    dialect_exec("TOOL CALL 5 Z DR-0.1");
    g_cur_tool.diameter = 10.0f;
    dialect_exec("L X+10 Y+0 RL F100");
    EXPECT_EQ(1, g_comp_side);
    EXPECT_EQ(1, g_comp_state);
    EXPECT_FLOAT_EQ(4.9f, static_cast<float>(g_radius_offset));
    dialect_exec("L X+20 RR");
    EXPECT_EQ(-1, g_comp_side);
    EXPECT_FLOAT_EQ(-4.9f, static_cast<float>(g_radius_offset));
    dialect_exec("L X+30 R0");
    EXPECT_EQ(0, g_comp_side);
    EXPECT_EQ(2, g_comp_state);
    g_cur_tool.diameter = 0.0f;
}

TEST(NcHeidenhain, FunctionsNotFollowedAreReportedAndSkipped)
{
    const char* lines[] = {"APPR LT X+0 Y+0 LEN10 RR F300", "DEP LT LEN10 R0", "CR X+10 Y+0 R+5 DR-",
                           "RND R2", "CHF 1", "FN 0: Q1 = +5", "CALL LBL 1 REP 5", "FL X+10 AN+45",
                           "Q1 = Q11 + 7", "CYCL DEF 19.0 WORKING PLANE", "PLANE EULER EULPR+0"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        dialect_start("HEIDENHAIN");
        dialect_exec(line);
        EXPECT_EQ(1, g_nc_warning_count) << g_nc_last_warning;
        EXPECT_DOUBLE_EQ(0.0, g_nc_target[0]);
        EXPECT_DOUBLE_EQ(0.0, g_nc_target[1]);
    }
    // Lines that move nothing and need no report.
    const char* quiet[] = {"LBL 1", "STOP", "BLK FORM 0.2 X+100 Y+100 Z+0", "TOOL DEF 7", "* - ROUGHING",
                           "CYCL DEF 32.0 TOLERANCE", "L Z+100 FMAX ; retract", ";VELMOR: nothing"};
    for (const char* line : quiet) {
        SCOPED_TRACE(line);
        dialect_start("HEIDENHAIN");
        dialect_exec(line);
        EXPECT_EQ(0, g_nc_warning_count) << g_nc_last_warning;
    }
}

TEST(NcHeidenhain, SubProgramCallsAndProgramEnd)
{
    nc_test_defaults();
    nc_test_config("PRODUCT", "HEIDENHAIN");
    nc_test_config("DECIMAL", "NORMAL");
    NcRunResult r = nc_test_run("BEGIN PGM A MM\nCALL PGM S1.H ; the first\nCALL PGM ../S1.H\nCALL PGM NONE.H\n"
                                "L X+1\nEND PGM A MM\nL X+2\n",
                                {{"S1.H", "L Y+5\nEND PGM S1 MM\nL Y+7\n"}});
    ASSERT_EQ(2u, r.moves.size());
    EXPECT_EQ(0u, r.moves[0].find("L1@S1.H G1 (0,0,0)->(0,5,0)"));
    EXPECT_EQ(0u, r.moves[1].find("L5 G1 (0,5,0)->(1,5,0)"));
    EXPECT_EQ(2, r.eof);
    EXPECT_EQ(2, r.warnings);   // outside the folder; not found
}

}  // namespace

namespace {

TEST(NcSiemens, ToolByNumberAndByName)
{
    dialect_start("SIEMENS");
    dialect_exec("T=7");
    EXPECT_EQ(7, g_next_tool_no);
    EXPECT_EQ(7, g_block_tool_no);
    EXPECT_EQ(1, g_block_t_seen);

    ToolDef tools[3] = {};
    char drill[] = "DRILL", mill[] = "MILL";
    tools[1].defined = 1;
    tools[1].name = mill;
    tools[2].defined = 1;
    tools[2].name = drill;
    ToolDef* saved_tools = g_tools;
    int saved_max = g_max_tool;
    g_tools = tools;
    g_max_tool = 2;
    dialect_exec("T=\"DRILL\" ; pilot");
    EXPECT_EQ(2, g_next_tool_no);
    dialect_exec("T=\"DRIL\"");
    EXPECT_EQ(0, g_block_tool_no);
    EXPECT_EQ(1, g_nc_warning_count);
    EXPECT_EQ(0, tool_find_by_name("", 0));
    g_tools = saved_tools;
    g_max_tool = saved_max;
}

TEST(NcSiemens, ToolCentreControlAndOrientation)
{
    dialect_start("SIEMENS");
    dialect_exec("G43 H0");
    dialect_exec("TRAORI");
    EXPECT_EQ(1, g_tcp_mode);
    EXPECT_EQ(1, g_len_comp_dir);
    dialect_exec("G1 X10 A3=0 B3=0 C3=1");
    EXPECT_EQ(2, g_tcp_mode);
    EXPECT_EQ(0, g_sie_angles_on);
    EXPECT_DOUBLE_EQ(0.0, g_sie_tool_vec[0]);
    EXPECT_DOUBLE_EQ(1.0, g_sie_tool_vec[2]);
    EXPECT_DOUBLE_EQ(1.0, g_tool_axis[2]);
    dialect_exec("ORIRPY2");
    EXPECT_EQ(2, g_orient_kind);
    dialect_exec("ORIEULER");
    EXPECT_EQ(0, g_orient_kind);
    dialect_exec("G1 A2=0 B2=90 C2=0 A4=5");
    EXPECT_EQ(1, g_sie_angles_on);
    EXPECT_DOUBLE_EQ(90.0, g_sie_angles[1]);
    dialect_exec("TRAFOOF");
    EXPECT_EQ(0, g_tcp_mode);
    EXPECT_EQ(49, g_gcode_special);
    EXPECT_EQ(1, g_len_comp_dir);
    dialect_exec("G0 SUPA Z0");
    EXPECT_EQ(1, g_block_mach_coord);
    EXPECT_EQ(0, g_nc_warning_count) << g_nc_last_warning;
}

int s_long_moves = 0;

// A machine turning C about Z and A about X, A kept within 0..90 degrees, in a run: the tool
// vector of C170 A30 has one solution there, and the solve before it had two. The long-move
// warning compares solutions of one tool-axis-vector control only.
void long_move_machine()
{
    g_rot_type = 1;
    g_axis_count = 5;
    g_rot_sign[0] = g_rot_sign[1] = 1;
    MachineDef& m = g_machine_def;
    m.rotary1_axis = 2;
    m.rotary2_axis = 0;
    kin_test_pair(2, m.rotary1_others);
    kin_test_pair(0, m.rotary2_others);
    m.axis1_turn[0] = m.axis2_turn[0] = 1.0;
    m.axis1_tilt[0] = m.axis2_tilt[0] = 1.0;
    g_rot_range_set[0] = g_rot_range_set[1] = 1;
    g_rot_range[0][0] = -360.0;
    g_rot_range[0][1] = 360.0;
    g_rot_range[1][0] = 0.0;
    g_rot_range[1][1] = 90.0;
    g_run_mode = 1;
    g_kin_long_move_hook = [](double, double, double, double) { s_long_moves++; };
}

// Siemens A3= words and a reader's tool vectors that switch tool-axis-vector control on start the
// rotary solutions afresh, as G43.5 does: no long move against a solution of the control before.
TEST(NcSiemens, VectorControlSwitchedOnStartsTheSolutionsAfresh)
{
    // The machine's records and switches of the other tests come back afterwards.
    const MachineDef machine = g_machine_def;
    const int rot_type = g_rot_type, axis_count = g_axis_count;
    const int signs[2] = {g_rot_sign[0], g_rot_sign[1]};
    const double angles[2] = {170.0, 30.0};
    double u[3];
    for (int reader : {0, 1}) {
        for (int tcp_before : {0, 2}) {
            SCOPED_TRACE(std::to_string(reader) + " " + std::to_string(tcp_before));
            dialect_start("SIEMENS", long_move_machine);
            kin_tool_axis_from_angles(angles, u);
            g_tcp_mode = tcp_before;
            g_rot_solution_count = 2;
            s_long_moves = 0;
            if (reader) {
                PluginMove& m = g_plugin_move;
                m = PluginMove{};
                m.motion = 1;
                m.plane = 17;
                m.gives_ijk = 1;
                for (int i = 0; i < 3; i++)
                    m.axis[i] = u[i];
                nc_plugin_block();
            } else {
                char block[160];
                std::snprintf(block, sizeof block, "G1 A3=%.17g B3=%.17g C3=%.17g", u[0], u[1], u[2]);
                dialect_exec(block);
            }
            EXPECT_EQ(1, g_rot_solution_count);
            EXPECT_EQ(tcp_before == 2 ? 1 : 0, s_long_moves);
        }
    }
    g_run_mode = 0;
    g_kin_long_move_hook = nullptr;
    g_rot_range_set[0] = g_rot_range_set[1] = 0;
    g_machine_def = machine;
    g_rot_type = rot_type;
    g_axis_count = axis_count;
    g_rot_sign[0] = signs[0];
    g_rot_sign[1] = signs[1];
}

TEST(NcSiemens, SwivelCycle)
{
    dialect_start("SIEMENS");
    dialect_exec("CYCLE800(1,\"TABLE\",57,27,0,0,0,0,45,0,0,0,0,1,100,1)");
    const int digits[6] = {0, 0, 0, 0, 5, 7};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(digits[i], g_cycle800.digits[i]);
    EXPECT_STREQ("TABLE", g_cycle800.name);
    EXPECT_EQ(27, g_cycle800.mode);
    EXPECT_DOUBLE_EQ(45.0, g_cycle800.values[4]);
    EXPECT_EQ(1, g_cycle800.extra[0]);
    EXPECT_EQ(100, g_cycle800.extra[1]);
    EXPECT_EQ(682, g_gcode_special);
    EXPECT_EQ(4, g_tilt_plane_angle_mode);
    EXPECT_EQ(1, g_tilt_plane_on);
    EXPECT_EQ(1, g_len_comp_dir);
    // X, Y, Z order; only B = 45 turns the frame about Y.
    EXPECT_NEAR(std::cos(M_PI / 4), g_tilt_plane.axes[0], 1e-12);
    EXPECT_NEAR(1.0, g_tilt_plane.axes[4], 1e-12);

    for (const char* off : {"CYCLE800()", "CYCLE800(,\"0\")", "CYCLE800(0,\"\",0,0)"}) {
        SCOPED_TRACE(off);
        dialect_exec(off);
        EXPECT_EQ(69, g_gcode_special);
        EXPECT_EQ(-1, g_tilt_plane_on);
        EXPECT_EQ(0, g_len_comp_dir);
    }
    EXPECT_EQ(0, g_nc_warning_count) << g_nc_last_warning;
}

}  // namespace

namespace {

TEST(NcSiemens, ExpressionsAndCallsAreReportedNotReadAsWords)
{
    dialect_start("SIEMENS", [] { g_len_offsets[1] = 10.0f; });
    dialect_exec("G43 H1");
    dialect_exec("G1 X=10.5 Y=-2 F=300");
    EXPECT_DOUBLE_EQ(10.5, g_nc_target[0]);
    EXPECT_DOUBLE_EQ(-2.0, g_nc_target[1]);
    EXPECT_DOUBLE_EQ(300.0, g_feed);
    EXPECT_EQ(0, g_nc_warning_count);
    const char* lines[] = {"G0 Z=WYS+60", "R1=5", "L54", "CYCLE83(10,0,2,-20)", "HOLES2(0,92,50,45,90,4)",
                           "MCALL", "G3 I=AC(0) J=AC(92)", "TRANS X10", "REPEAT LBL1 P=2",
                           "IF R1==1 GOTOF MARK"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        int before = g_nc_warning_count;
        dialect_exec(line);
        EXPECT_LE(before + 1, g_nc_warning_count);
        EXPECT_DOUBLE_EQ(10.5, g_nc_target[0]);
        EXPECT_DOUBLE_EQ(-2.0, g_nc_target[1]);
        EXPECT_DOUBLE_EQ(0.0, g_nc_target[2]);
        // No word of the expression or call was taken: the length offset and spindle stay.
        EXPECT_DOUBLE_EQ(10.0, g_len_offset);
        EXPECT_EQ(0, g_spindle_dir);
    }
    int before = g_nc_warning_count;
    dialect_exec("MSG(\"X=5 roughing\")");
    EXPECT_EQ(before, g_nc_warning_count);
    EXPECT_DOUBLE_EQ(10.5, g_nc_target[0]);
}

TEST(NcBlockWords, OffsetWordWithoutNumberKeepsTheOffset)
{
    dialect_start("FANUC", [] {
        g_len_offsets[2] = 25.0f;
        g_rad_offsets[3] = 4.0f;
    });
    dialect_exec("G43 H2 D3");
    dialect_exec("H D");
    EXPECT_EQ(2, g_h_code);
    EXPECT_EQ(3, g_d_code);
    EXPECT_DOUBLE_EQ(25.0, g_len_offset);
    EXPECT_EQ(2, g_nc_warning_count);
}

}  // namespace

namespace {

void osp_table_machine()
{
    g_rot_letters[0] = 'A';
    g_rot_letters[1] = 'C';
    g_rot_sign[0] = g_rot_sign[1] = 1;
    g_machine_def.rotary1_axis = 0;
    g_machine_def.rotary1_others[0] = 1;
    g_machine_def.rotary1_others[1] = 2;
    g_machine_def.rotary2_axis = 2;
    g_machine_def.rotary2_others[0] = 0;
    g_machine_def.rotary2_others[1] = 1;
    g_work_offsets[1][0] = 10.0;
    g_work_offsets[1][2] = 5.0;
    g_work_offsets[1][3] = 7.0;
}

TEST(NcOsp, WorkOffsetThroughTheRotaryAxes)
{
    struct Case { const char* block; double x, y, z; };
    const Case cases[] = {
        {"CALL OO88 PH=1 PP=2 PC=90", 0.0, -10.0, 5.0},
        {"CALL OO88 PH=1 PP=2 PC=45 PCC=45 PX=1", 0.0, -11.0, 5.0},
        {"CALL OO88 PH=1 PP=2 PA=90", 10.0, 5.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        dialect_start("OSP", osp_table_machine);
        dialect_exec("G0 X3. Y4.");
        double machine[3] = {g_nc_target[0] + g_work_offset[0], g_nc_target[1] + g_work_offset[1],
                             g_nc_target[2] + g_work_offset[2]};
        dialect_exec(c.block);
        EXPECT_EQ(2, g_work_offset_index);
        EXPECT_NEAR(c.x, g_work_offsets[2][0], 1e-12);
        EXPECT_NEAR(c.y, g_work_offsets[2][1], 1e-12);
        EXPECT_NEAR(c.z, g_work_offsets[2][2], 1e-12);
        EXPECT_DOUBLE_EQ(7.0, g_work_offsets[2][3]);
        EXPECT_NEAR(c.y, g_work_offset[1], 1e-12);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(machine[i], g_nc_target[i] + g_work_offset[i], 1e-12);
        EXPECT_EQ(0, g_nc_warning_count);
    }
    // With centres: the table position comes off rotary 1's axes (Y, Z) only, the table
    // offset off rotary 2's (X, Y) only.
    const Case centred[] = {{"CALL OO88 PH=1 PP=2 PC=90", -3.0, 1.0, 5.0},
                            {"CALL OO88 PH=1 PP=2 PA=90", 10.0, 4.0, 5.0}};
    for (const Case& c : centred) {
        SCOPED_TRACE(c.block);
        dialect_start("OSP", osp_table_machine);
        const double position[3] = {1.0, 2.0, 3.0}, offset[3] = {4.0, 5.0, 6.0};
        std::memcpy(g_machine_def.table_position, position, sizeof position);
        std::memcpy(g_machine_def.table_offset, offset, sizeof offset);
        dialect_exec(c.block);
        EXPECT_NEAR(c.x, g_work_offsets[2][0], 1e-12);
        EXPECT_NEAR(c.y, g_work_offsets[2][1], 1e-12);
        EXPECT_NEAR(c.z, g_work_offsets[2][2], 1e-12);
        std::memset(g_machine_def.table_position, 0, sizeof position);
        std::memset(g_machine_def.table_offset, 0, sizeof offset);
    }
    dialect_start("OSP", osp_table_machine);
    dialect_exec("CALL OO88 PP=2 PC=90");
    EXPECT_EQ(1, g_nc_warning_count);
    EXPECT_DOUBLE_EQ(0.0, g_work_offsets[2][0]);
    dialect_exec("CALL OO88 PH=500 PP=2");
    EXPECT_EQ(2, g_nc_warning_count);
}

}  // namespace

namespace {

TEST(NcHeidenhain, NumberedCycleParameters)
{
    dialect_start("HEIDENHAIN");
    dialect_exec("G83 P01 2. P02 -20. P03 5. P05 300");
    EXPECT_EQ(83, g_heid_cycle);
    EXPECT_EQ(80, g_cycle_code);
    EXPECT_DOUBLE_EQ(2.0, g_cycle_r);
    EXPECT_EQ(1, g_cycle_start);
    EXPECT_DOUBLE_EQ(-20.0, g_cycle_hole);
    EXPECT_DOUBLE_EQ(5.0, g_cycle_q);
    EXPECT_DOUBLE_EQ(300.0, g_dwell);

    dialect_start("HEIDENHAIN");
    dialect_exec("G81 P01 2000 P03 1500 P04 250");
    EXPECT_EQ(81, g_heid_cycle);
    EXPECT_DOUBLE_EQ(2.0, g_cycle_r);     // thousandths without a point
    EXPECT_DOUBLE_EQ(1.5, g_cycle_q);
    EXPECT_DOUBLE_EQ(250.0, g_dwell);
    EXPECT_EQ(0, g_nc_warning_count);
}

}  // namespace

namespace {

TEST(NcHeidenhain, IncrementalPolarWordsAndPole)
{
    dialect_start("HEIDENHAIN");
    dialect_exec("L X+10 Y+0 F100");
    dialect_exec("CC X+0 Y+0");
    EXPECT_DOUBLE_EQ(10.0, g_nc_target[0]);   // the pole line moves nothing
    dialect_exec("LP IPA+90");
    EXPECT_NEAR(0.0, g_nc_target[0], 1e-12);
    EXPECT_NEAR(10.0, g_nc_target[1], 1e-12);
    dialect_exec("LP IPR+5");
    EXPECT_NEAR(0.0, g_nc_target[0], 1e-12);
    EXPECT_NEAR(15.0, g_nc_target[1], 1e-12);
    dialect_exec("CC IX+5");
    EXPECT_DOUBLE_EQ(5.0, g_heid_pole[0]);
    EXPECT_DOUBLE_EQ(15.0, g_heid_pole[1]);
    dialect_exec("LP PR+2 PA+180");
    EXPECT_NEAR(3.0, g_nc_target[0], 1e-12);
    EXPECT_NEAR(15.0, g_nc_target[1], 1e-12);
    EXPECT_EQ(0, g_nc_warning_count);
}

}  // namespace

namespace {

TEST(NcOsp, DwellGivenWithF)
{
    dialect_start("OSP");
    dialect_exec("G1 X1. F100");
    dialect_exec("G4 F2.");
    EXPECT_DOUBLE_EQ(2.0, g_dwell);
    dialect_exec("G4 F500");
    EXPECT_DOUBLE_EQ(0.5, g_dwell);
    EXPECT_DOUBLE_EQ(100.0, g_modal_feed);
    EXPECT_DOUBLE_EQ(1.0, g_nc_target[0]);
}

// OSP conditional jumps and jumps without the program index are one finding each, naming
// what is not followed; none of their letters is read as an address word.
TEST(NcOsp, JumpsNotFollowedAreOneFindingEach)
{
    struct Case { const char* line; const char* finding; };
    const Case cases[] = {
        {"IF [VC1 EQ 20] NDTM8", "IF ... is not supported; the block is ignored"},
        {"IF[FIX[VC2/7000] EQ 1] NNF80", "IF ... is not supported; the block is ignored"},
        {"GOTO NDTM", "GOTO without the program index is not followed; the block is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        dialect_start("OSP");
        dialect_exec("G1 X1. F100");
        int before = g_nc_warning_count;
        dialect_exec(c.line);
        EXPECT_EQ(before + 1, g_nc_warning_count);
        EXPECT_NE(nullptr, std::strstr(g_nc_last_warning, c.finding)) << g_nc_last_warning;
        EXPECT_EQ(1, g_motion_mode);
        EXPECT_DOUBLE_EQ(100.0, g_modal_feed);
        EXPECT_DOUBLE_EQ(1.0, g_nc_target[0]);
    }
}

}  // namespace

namespace {

// OSP G69 defines a level per block, its letter naming the axis (R X, Q Y, P Z); a second
// three-dimensional level replaces the first; G68 cancels.
TEST(NcOsp, RotationLevelsByLetter)
{
    dialect_start("OSP");
    dialect_exec("G69 R30.");
    EXPECT_EQ(68, g_gcode_special);
    EXPECT_EQ(1, g_rot_levels[0].kind);
    EXPECT_DOUBLE_EQ(30.0, g_rot_levels[0].angle);
    EXPECT_EQ(1, g_rot_levels[0].axes[0]);
    dialect_exec("G69 Q45.");
    EXPECT_EQ(1, g_rot_stack_count);
    EXPECT_DOUBLE_EQ(45.0, g_rot_levels[0].angle);
    EXPECT_EQ(2, g_rot_levels[0].axes[0]);
    EXPECT_EQ(2, g_rot_state);
    dialect_exec("G68");
    EXPECT_EQ(69, g_gcode_special);
    EXPECT_EQ(3, g_rot_state);
    EXPECT_EQ(0, g_nc_warning_count);
}

}  // namespace

namespace {

// The tool-length vector added to a point: nothing under OSP polar interpolation (G137), X
// and Z otherwise (X, Y and Z in the OSP tool-length mode); a reference move always takes it.
TEST(NcOsp, ToolLengthVectorUnderPolarInterpolation)
{
    dialect_start("OSP");
    const double v[3] = {1.0, 2.0, 3.0};
    std::memcpy(g_tool_len_vector, v, sizeof v);
    double p[3] = {10.0, 10.0, 10.0};
    nc_add_tool_len_vector(p);
    EXPECT_EQ(11.0, p[0]);
    EXPECT_EQ(10.0, p[1]);
    EXPECT_EQ(13.0, p[2]);
    dialect_exec("G137");
    double q[3] = {10.0, 10.0, 10.0};
    nc_add_tool_len_vector(q);
    EXPECT_EQ(10.0, q[0]);
    EXPECT_EQ(10.0, q[2]);
    g_ref_move_kind = 1;
    nc_add_tool_len_vector(q);
    EXPECT_EQ(11.0, q[0]);
    g_ref_move_kind = 0;
    // The OSP tool-length mode (outside G137) puts the vector on X, Y and Z.
    dialect_exec("G136");
    g_osp_tool_len_mode = 1;
    double r[3] = {10.0, 10.0, 10.0};
    nc_add_tool_len_vector(r);
    EXPECT_EQ(11.0, r[0]);
    EXPECT_EQ(12.0, r[1]);
    EXPECT_EQ(13.0, r[2]);
    g_osp_tool_len_mode = 0;
    std::memset(g_tool_len_vector, 0, sizeof v);
}

}  // namespace

namespace {

// OSP DA and G56 HA name the offsets of the tool in the spindle.
TEST(NcOsp, OffsetsOfTheToolInTheSpindle)
{
    dialect_start("OSP", [] {
        nc_test_config("D3", "4");
        nc_test_config("H3", "50");
    });
    g_cur_tool_no = 3;
    dialect_exec("G41 DA");
    EXPECT_EQ(3, g_d_code);
    EXPECT_DOUBLE_EQ(4.0, std::fabs(g_radius_offset));
    dialect_exec("G56 HA");
    EXPECT_EQ(3, g_h_code);
    EXPECT_DOUBLE_EQ(50.0, g_len_offset);
    EXPECT_EQ(1, g_len_comp_dir);
    g_cur_tool_no = 0;
    EXPECT_EQ(0, g_nc_warning_count);
}

}  // namespace

namespace {

void exec_post(const char* block)
{
    dialect_exec(block);
    nc_post_block();
}

// G169 switches tool-centre control on with the H entry's length; G170 switches it and the
// length off. Only the OSP product knows them.
TEST(NcOsp, ToolCentreControlOnAndOff)
{
    dialect_start("OSP", [] { nc_test_config("H2", "50"); });
    dialect_exec("H2");
    dialect_exec("G169");
    EXPECT_EQ(1, g_tcp_mode);
    EXPECT_EQ(1, g_tcp_event);
    EXPECT_EQ(1, g_len_comp_dir);
    EXPECT_DOUBLE_EQ(50.0, g_len_offset);
    dialect_exec("G170");
    EXPECT_EQ(0, g_tcp_mode);
    EXPECT_EQ(2, g_tcp_event);
    EXPECT_EQ(0, g_len_comp_dir);
    EXPECT_DOUBLE_EQ(0.0, g_len_offset);

    dialect_start("FANUC", [] { nc_test_config("H2", "50"); });
    dialect_exec("H2 G169");
    EXPECT_EQ(0, g_tcp_mode);
    EXPECT_EQ(0, g_len_comp_dir);
    EXPECT_EQ(0, g_nc_warning_count);
}

// G353 on a head: H1 takes the head's tool-length vector (tool 100 long, second rotary at 90:
// (100, 0, -100)) off the target, the following moves carry it on the commanded position,
// G354 puts it back on the target and ends the mode.
TEST(NcOsp, HeadToolTipControl)
{
    dialect_start("OSP", [] { g_rot_type = 1; });
    g_tool_gauge_length = 100.0;
    exec_post("G0 X10. Y0 Z20.");
    g_mach_pos[3] = 0.0;
    g_mach_pos[4] = 90.0;
    exec_post("G353 H1");
    EXPECT_EQ(2, g_osp_g353_state);
    EXPECT_DOUBLE_EQ(100.0, g_tool_len_vector[0]);
    EXPECT_DOUBLE_EQ(-100.0, g_tool_len_vector[2]);
    EXPECT_DOUBLE_EQ(0.0, g_len_offset);
    EXPECT_DOUBLE_EQ(-90.0, g_nc_target[0]);
    EXPECT_DOUBLE_EQ(120.0, g_nc_target[2]);
    EXPECT_DOUBLE_EQ(10.0, g_nc_cmd_pos[0]);
    EXPECT_DOUBLE_EQ(20.0, g_nc_cmd_pos[2]);
    exec_post("G1 X0 F100.");
    EXPECT_DOUBLE_EQ(100.0, g_nc_cmd_pos[0]);
    EXPECT_DOUBLE_EQ(20.0, g_nc_cmd_pos[2]);
    exec_post("G354");
    EXPECT_EQ(0, g_osp_g353_state);
    EXPECT_DOUBLE_EQ(100.0, g_nc_target[0]);
    EXPECT_DOUBLE_EQ(20.0, g_nc_target[2]);
    EXPECT_DOUBLE_EQ(100.0, g_nc_cmd_pos[0]);
    EXPECT_DOUBLE_EQ(0.0, g_tool_len_vector[0]);
    EXPECT_EQ(0, g_nc_warning_count);
    g_tool_gauge_length = 0.0;
}

// AB= is the second rotary axis as written, AC= the first counted from 360, AT= is read and
// dropped; HA names the tool in the spindle; H0 cancels the length as anywhere.
TEST(NcOsp, HeadAnglesAndTheSpindleTool)
{
    struct Case {
        const char* block;
        double r1, r2;
    };
    const Case cases[] = {
        {"G353 AB=45. AC=30.", 330.0, 45.0},
        {"G353 AC=-30. AT=5. AB=0", 330.0, 0.0},
        {"G354 AB=-90. AC=0", 0.0, -90.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        dialect_start("OSP");
        dialect_exec(c.block);
        EXPECT_DOUBLE_EQ(c.r1, g_nc_target[3]);
        EXPECT_DOUBLE_EQ(c.r2, g_nc_target[4]);
        EXPECT_EQ(1, g_axis_moved[3]);
        EXPECT_EQ(0, g_osp_g353_state);
        EXPECT_EQ(0, g_nc_warning_count);
    }
    dialect_start("OSP", [] { nc_test_config("H3", "50"); });
    g_cur_tool_no = 3;
    dialect_exec("G353 HA");
    EXPECT_EQ(3, g_h_code);
    EXPECT_EQ(1, g_osp_g353_state);
    dialect_exec("G56 H3");
    EXPECT_DOUBLE_EQ(50.0, g_len_offset);
    dialect_exec("G353 H0");
    EXPECT_EQ(0, g_len_comp_dir);
    EXPECT_DOUBLE_EQ(0.0, g_len_offset);
    g_cur_tool_no = 0;
}

// With automatic length geometry, G353's H words fill the entry of the tool in the spindle
// from the tool (80 long, tool base point at the length's top) as every other H word does;
// another tool's entry is left alone.
TEST(NcOsp, HeadToolTipWordsTakeTheAutomaticGeometry)
{
    struct Case {
        const char* block;
        float h3, h5;
    };
    const Case cases[] = {
        {"G353 HA", 80.0f, 50.0f},
        {"G353 H3", 80.0f, 50.0f},
        {"G353 H5", 1.0f, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        dialect_start("OSP");
        g_len_offsets[3] = 1.0f;
        g_len_offsets[5] = 50.0f;
        g_cur_tool_no = 3;
        g_cur_tool.defined = 1;
        g_cur_tool_length.value[0] = 80;
        g_tool_base_point = BASE_LENGTH_TOP;
        g_h_code_auto = 1;
        dialect_exec(c.block);
        EXPECT_EQ(1, g_osp_g353_state);
        EXPECT_EQ(c.h3, g_len_offsets[3]);
        EXPECT_EQ(c.h5, g_len_offsets[5]);
        g_h_code_auto = 0;
        g_tool_base_point = 0;
        g_cur_tool = ToolDef{};
        g_cur_tool_length.value[0] = 0;
        g_cur_tool_no = 0;
        g_len_offsets[3] = g_len_offsets[5] = 0.0f;
    }
}

// G469 P1 defines a tilted plane by Euler angles: 313 turns about X by J, 323 (Q323) about Y;
// G468 ends it and restores 313; G469 alone lets the tool axis follow the plane.
TEST(NcOsp, TiltedPlaneCodes)
{
    struct Case {
        const char* block;
        int code;
        double rows[9];
    };
    const Case cases[] = {
        {"G469 P1 I0 J90. K0", 313, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
        {"G469 P1 I0 J90. K0 Q323", 323, {0, 0, -1, 0, 1, 0, 1, 0, 0}},
        {"G469 P1 I90. J90. K0", 313, {0, 1, 0, 0, 0, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        dialect_start("OSP");
        dialect_exec(c.block);
        EXPECT_EQ(682, g_gcode_special);
        EXPECT_EQ(1, g_tilt_plane_on);
        EXPECT_EQ(c.code, g_osp_tilt_code);
        for (int i = 0; i < 9; i++)
            EXPECT_NEAR(c.rows[i], g_tilt_plane.axes[i], 1e-12) << i;
        dialect_exec("G468");
        EXPECT_EQ(69, g_gcode_special);
        EXPECT_EQ(-1, g_tilt_plane_on);
        EXPECT_EQ(0, g_tilt_plane_tool_axis);
        EXPECT_EQ(313, g_osp_tilt_code);
    }
    dialect_start("OSP");
    dialect_exec("G469");
    EXPECT_EQ(531, g_gcode_special);
    EXPECT_EQ(1, g_tilt_plane_on);
    EXPECT_EQ(1, g_tilt_plane_tool_axis);
    dialect_start("FANUC");
    dialect_exec("G469 P1");
    EXPECT_EQ(469, g_gcode_special);
    EXPECT_EQ(0, g_tilt_plane_on);
}

// With the keep flag a second three-dimensional rotation stacks on the first; OSP G68 drops
// the second level and clears the flag, so that the next one replaces it again.
TEST(NcOsp, KeepFlagStacksTheSecondRotation)
{
    dialect_start("OSP");
    g_osp_rot_keep = 1;
    dialect_exec("G69 R30.");
    dialect_exec("G69 Q45.");
    EXPECT_EQ(2, g_rot_stack_count);
    EXPECT_DOUBLE_EQ(30.0, g_rot_levels[0].angle);
    EXPECT_DOUBLE_EQ(45.0, g_rot_levels[1].angle);
    dialect_exec("G68");
    EXPECT_EQ(1, g_rot_stack_count);
    EXPECT_EQ(0, g_osp_rot_keep);
    dialect_exec("G69 Q60.");
    EXPECT_EQ(1, g_rot_stack_count);
    EXPECT_DOUBLE_EQ(60.0, g_rot_levels[0].angle);
}

// OO88 and Q339 numbers are checked as written: far beyond the int range they are reported,
// not converted (the Q339 of the next line is a Q word, not the cycle's own argument).
TEST(NcDialectNumbers, HugeWorkOffsetNumbersAreReported)
{
    struct Case {
        const char* block;
        const char* message;
    };
    const Case osp[] = {
        {"CALL OO88 PH1e30", "CALL OO88: PH1e+30 or PP1 is no work offset"},
        {"CALL OO88 PH1 PP-1e300", "CALL OO88: PH1 or PP-1e+300 is no work offset"},
        {"CALL OO88 PH201", "CALL OO88: PH201 or PP1 is no work offset"},
    };
    for (const Case& c : osp) {
        SCOPED_TRACE(c.block);
        dialect_start("OSP");
        g_work_offset_index = 1;
        dialect_exec(c.block);
        EXPECT_EQ(1, g_nc_warning_count);
        EXPECT_NE(nullptr, std::strstr(g_nc_last_warning, c.message)) << g_nc_last_warning;
        EXPECT_EQ(1, g_work_offset_index);
    }
    dialect_start("HEIDENHAIN");
    int before = g_work_offset_index;
    dialect_exec("CYCL DEF 247 DATUM SETTING ~");
    dialect_exec("  Q339=+99999999999999999999");
    EXPECT_EQ(1, g_nc_warning_count);
    EXPECT_NE(nullptr, std::strstr(g_nc_last_warning, "datum 1e+20: no such work offset")) << g_nc_last_warning;
    EXPECT_EQ(before, g_work_offset_index);
}

// Mazak with the automatic tool offset and a B axis: the run starts with the length vector
// taken off X and Z of the target, so that the commanded position stays where the tool is.
TEST(NcMazak, RunStartTakesTheLengthVectorOff)
{
    dialect_start("MAZAK", [] {
        nc_test_config("ROTARY", "BC");
        nc_test_config("AUTOTOOL", "YES");
        g_tool_base_point = BASE_LENGTH_TOP;
        g_cur_tool_length.value[0] = 100.0;
    });
    EXPECT_DOUBLE_EQ(100.0, g_len_offset);
    EXPECT_DOUBLE_EQ(-100.0, g_nc_target[2]);
    EXPECT_DOUBLE_EQ(-100.0, g_nc_prev[2]);
    exec_post("G0 X10.");
    EXPECT_DOUBLE_EQ(10.0, g_nc_cmd_pos[0]);
    EXPECT_DOUBLE_EQ(0.0, g_nc_cmd_pos[2]);
    g_tool_base_point = 0;
    g_cur_tool_length.value[0] = 0.0;
}

}  // namespace
