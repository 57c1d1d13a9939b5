// Head models against the stock and the fixed parts: pair flags of the one-position checks,
// structure codes of the in-move variants, box rejections, poses and the base's free box.
#include "interf_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "defs/define.h"
#include "sim/chk_head.h"
#include "sim/chk_scan.h"
#include "sim/rep_files.h"

namespace {

class HeadCheck : public InterfTest {
protected:
    // A spindle head 40 x 40 x 100 standing on the machine point.
    void head_model() { interf_set_box(&g_machine_models.head, -20, -20, 0, 20, 20, 100, true); }
    void vice(double x0, double x1, double top)
    {
        interf_set_box(&g_machine_models.vices[0], x0, -50, 0, x1, 50, top);
        g_machine_models.vice_count = 1;
    }
};

TEST_F(HeadCheck, HeadDrivenIntoAViceRaisesItsAlarmAndReportLine)
{
    head_model();
    vice(50, 150, 60);
    on(PAIR_HEAD_VICE, 1);
    set_pos(100, 0, 80, 0, 0);  // clear above the vice
    chk_head_interference();
    EXPECT_EQ(g_chk_head_vice, 0);
    set_pos(100, 0, 50, 0, 0);  // 10 mm into it
    chk_head_interference();
    EXPECT_EQ(g_chk_head_vice, 1);
    EXPECT_EQ(alarm_any_flag(), 1);
    EXPECT_EQ(alarm_must_stop(), 1);
    EXPECT_EQ(alarm_pick_code(0), 39);
    EXPECT_EQ(alarm_text(39, false), "HEADvsVICE interfered.");

    // Recorded instead ("STOP"): the block's report record names the pair.
    on(PAIR_HEAD_VICE, 2);
    cfg_update_check_flag();
    std::memset(g_alarm_block_flags, 0, sizeof g_alarm_block_flags);
    g_alarm_block_count = 0;
    EXPECT_EQ(alarm_record_block(), 0);
    EXPECT_EQ(g_alarm_block_flags[39 + 7], 1);
    const auto old_dir = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / "velmor_interf_report";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    rep_write_interference();
    EXPECT_STREQ(g_alarm_block_text, "HEADvsVICE Collide");
    nc_show_interference_file();
    std::ifstream in("interference.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("<<< INTERFERENCE INFORMATION >>>\n--------------\nHEADvsVICE\n", 0),
              0u)
        << text.str();
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(dir);
    g_alarm_block_count = 0;
}

TEST_F(HeadCheck, TouchingBoxesOverlapAndGoOnToTheTriangles)
{
    const double a0[3] = {0, 0, 0}, a1[3] = {10, 10, 10};
    const double touch0[3] = {10, 0, 0}, touch1[3] = {20, 10, 10};
    const double apart0[3] = {10.000001, 0, 0};
    EXPECT_FALSE(chk_boxes_disjoint(a0, a1, touch0, touch1));
    EXPECT_TRUE(chk_boxes_disjoint(a0, a1, apart0, touch1));
    // Strictly inside needs every side clear: a shared face is not inside.
    const double in0[3] = {1, 1, 1}, in1[3] = {9, 9, 9}, flush1[3] = {10, 9, 9};
    EXPECT_TRUE(chk_box_strictly_inside(in0, in1, a0, a1));
    EXPECT_FALSE(chk_box_strictly_inside(in0, flush1, a0, a1));

    // The head's underside resting exactly on the vice's top face is a collision.
    head_model();
    vice(50, 150, 60);
    on(PAIR_HEAD_VICE);
    set_pos(100, 0, 60, 0, 0);
    chk_head_interference();
    EXPECT_EQ(g_chk_head_vice, 1);
}

TEST_F(HeadCheck, OnePositionRaisesEveryPairWhileInMoveGivesTheFirstCode)
{
    head_model();
    vice(50, 150, 60);
    make_work(60, -40, 0, 140, 40, 70);
    on(PAIR_HEAD_WORK);
    on(PAIR_HEAD_VICE);
    set_pos(100, 0, 50, 0, 0);
    chk_head_interference();
    EXPECT_EQ(g_chk_head_work, 1);
    EXPECT_EQ(g_chk_head_vice, 1);

    alarm_clear_flags();
    const double pos[5] = {100, 0, 50, 0, 0};
    chk_head_interference_move(pos);
    EXPECT_GE(g_chk_struct_code, 11);
    EXPECT_LE(g_chk_struct_code, 13);
    EXPECT_EQ(alarm_any_flag(), 0);
    // Without the work pair the vice is the first partner met.
    on(PAIR_HEAD_WORK, 0);
    chk_head_interference_move(pos);
    EXPECT_EQ(g_chk_struct_code, 14);
    // A clear pose leaves the code 0, also after an earlier hit.
    const double clear[5] = {100, 0, 200, 0, 0};
    chk_head_interference_move(clear);
    EXPECT_EQ(g_chk_struct_code, 0);
}

TEST_F(HeadCheck, IgnoredOrMissingWorkIsNeverTested)
{
    head_model();
    make_work(60, -40, 0, 140, 40, 70);
    on(PAIR_HEAD_WORK);
    set_pos(100, 0, 50, 0, 0);
    g_work_ignore = 1;
    chk_head_interference();
    EXPECT_EQ(g_chk_head_work, 0);
    g_work_ignore = 0;
    g_work_defined = 0;
    chk_head_interference();
    EXPECT_EQ(g_chk_head_work, 0);
    g_work_defined = 1;
    chk_head_interference();
    EXPECT_EQ(g_chk_head_work, 1);
}

TEST_F(HeadCheck, HeadWithoutFacetsOrPairsOffTestsNothing)
{
    vice(50, 150, 60);
    on(PAIR_HEAD_VICE);
    set_pos(100, 0, 50, 0, 0);
    chk_head_interference();  // no head model
    EXPECT_EQ(g_chk_head_vice, 0);
    head_model();
    on(PAIR_HEAD_VICE, 0);
    chk_head_interference();
    EXPECT_EQ(g_chk_head_vice, 0);
}

TEST_F(HeadCheck, Head1AgainstTable1TestsOnlyTheFirstEntry)
{
    kin_test_machine(3, 0, 2);
    interf_set_box(&g_machine_models.head1, -20, -20, 0, 20, 20, 100, true);
    interf_set_box(&g_machine_models.table1[0], -500, -500, -100, -400, -400, 0);
    interf_set_box(&g_machine_models.table1[1], -100, -100, -100, 100, 100, 0);
    g_machine_models.table1_group_count = 2;
    on(PAIR_HEAD1_TABLE1);
    on(PAIR_HEAD_TABLE1);
    interf_set_box(&g_machine_models.head, -20, -20, 0, 20, 20, 100, true);
    set_pos(0, 0, -10, 0, 0);
    chk_head1_interference();
    EXPECT_EQ(g_chk_head1_table1, 0);
    chk_head_interference();  // HEAD takes every entry
    EXPECT_EQ(g_chk_head_table1, 1);
    set_pos(-450, -450, -10, 0, 0);
    chk_head1_interference();
    EXPECT_EQ(g_chk_head1_table1, 1);
}

TEST_F(HeadCheck, TiltedFiveAxisHeadIsCaughtInTheWork)
{
    // HEAD machine, rotary 1 about Z, rotary 2 about Y. HEAD2 turns with both head axes: a bar
    // hanging 60 to 200 above the machine point swings sideways into the stock at B = -90.
    kin_test_machine(1, 2, 1);
    interf_set_box(&g_machine_models.head2, -10, -10, 60, 10, 10, 200, true);
    make_work(0, 0, 0, 100, 100, 50);
    on(PAIR_HEAD2_WORK);
    set_pos(150, 50, 30, 0, 0);
    chk_head2_interference();
    EXPECT_EQ(g_chk_head2_work, 0);
    set_pos(150, 50, 30, 0, -90);
    chk_head2_interference();
    EXPECT_EQ(g_chk_head2_work, 1);
    const double pos[5] = {150, 50, 30, 0, -90};
    chk_head2_interference_move(pos);
    EXPECT_GE(g_chk_struct_code, 31);
    EXPECT_LE(g_chk_struct_code, 33);
    // The pose follows the position handed in, not trigonometry left from an earlier step.
    EXPECT_EQ(g_rot_trig[2], 1.0);
    EXPECT_EQ(g_rot_trig[3], 0.0);
}

TEST_F(HeadCheck, HeadOnATableMachineIsPosedIntoTheTurnedTable)
{
    // TABLE machine, rotary 1 about X through the origin: at A = 90 the head, 200 above the
    // table at X = Y = 0, is carried into the table's frame, where a plate stands at
    // y = -260 .. -240; shifted only, it would stay 200 above everything.
    kin_test_machine(2, 0, 2);
    head_model();
    interf_set_box(&g_machine_models.vices[0], -50, -260, -50, 50, -240, 50);
    g_machine_models.vice_count = 1;
    on(PAIR_HEAD_VICE);
    set_pos(0, 0, 200, 0, 0);
    chk_head_interference();
    EXPECT_EQ(g_chk_head_vice, 0);
    set_pos(0, 0, 200, 90, 0);
    chk_head_interference();
    EXPECT_EQ(g_chk_head_vice, 1);
    // Against TABLE the head is always only shifted.
    alarm_clear_flags();
    interf_set_box(&g_machine_models.table, -50, -260, -50, 50, -240, 50);
    on(PAIR_HEAD_VICE, 0);
    on(PAIR_HEAD_TABLE);
    chk_head_interference();
    EXPECT_EQ(g_chk_head_table, 0);
}

TEST_F(HeadCheck, MovedWorkIsTestedWhereItNowStands)
{
    head_model();
    make_work(60, -40, 0, 140, 40, 70);
    const double shift[3] = {300, 0, 0};
    work_move(&g_works[0], shift);
    on(PAIR_HEAD_WORK);
    set_pos(100, 0, 50, 0, 0);
    chk_head_interference();
    EXPECT_EQ(g_chk_head_work, 0);
    set_pos(400, 0, 50, 0, 0);
    chk_head_interference();
    EXPECT_EQ(g_chk_head_work, 1);
}

TEST_F(HeadCheck, NanAngleSelectsTheTransform)
{
    // A head centre set apart from the head position makes the head transform visible even at
    // a zero turn: it lowers the model by 1000.
    kin_test_machine(1, 2, 1);
    g_machine_def.head_position[2] = 1000.0;
    interf_set_box(&g_machine_models.head2, -20, -20, 0, 20, 20, 100, true);
    interf_set_box(&g_machine_models.vices[0], -50, -50, 0, 50, 50, 60);
    g_machine_models.vice_count = 1;
    on(PAIR_HEAD2_VICE);
    set_pos(0, 0, 50, 0, 0);  // shifted: into the vice
    chk_head2_interference();
    EXPECT_EQ(g_chk_head2_vice, 1);
    alarm_clear_flags();
    set_pos(0, 0, 1050, std::nan(""), 0);  // transformed: 1000 lower, into the vice
    chk_head2_interference();
    EXPECT_EQ(g_chk_head2_vice, 1);
    alarm_clear_flags();
    set_pos(0, 0, 1050, 0, 0);  // shifted: far above
    chk_head2_interference();
    EXPECT_EQ(g_chk_head2_vice, 0);
}

TEST_F(HeadCheck, RecordScanStopsAtTheFirstRecordBelowTheTriangle)
{
    // Records deliberately out of order: the first lies low, the second would be crossed.
    MachineModel m{};
    std::vector<StlFacet> f = {interf_box(0, 0, -10, 10, 10, -5)[0],
                               interf_box(0, 0, 0, 10, 10, 10)[2]};  // top face at z = 10
    m.count = 2;
    m.facets = f.data();
    std::vector<StlFacetRec> recs(2);
    stl_make_facet_records(2, m.facets, recs.data());
    m.records = recs.data();
    const double tri[9] = {5, 5, 8, 6, 5, 12, 5, 6, 12};
    double tmin[3], tmax[3];
    for (int i = 0; i < 3; i++) {
        tmin[i] = std::fmin(tri[i], std::fmin(tri[3 + i], tri[6 + i]));
        tmax[i] = std::fmax(tri[i], std::fmax(tri[3 + i], tri[6 + i]));
    }
    EXPECT_EQ(chk_triangle_hits_model(&m, tri, tmin, tmax), 0);
    std::swap(f[0], f[1]);
    std::swap(recs[0], recs[1]);
    EXPECT_EQ(chk_triangle_hits_model(&m, tri, tmin, tmax), 1);
}

// The base as several models: a head strictly inside the first model's free box ends the base
// partner, even when a later model would be met.
TEST_F(HeadCheck, BaseFreeBoxOfTheFirstModelEndsTheBasePartner)
{
    head_model();
    MachineModels& mm = g_machine_models;
    interf_set_box(&mm.basics[0], -1000, -1000, -300, 1000, 1000, -200);
    interf_set_box(&mm.basics[1], 80, -50, 0, 200, 50, 60);  // a column the head runs into
    mm.basic_loaded_count = 2;
    const double free0_min[3] = {-900, -900, -200}, free0_max[3] = {900, 900, 900};
    const double free1_min[3] = {-1e11, -1e11, 60}, free1_max[3] = {1e11, 1e11, 1e11};
    for (int i = 0; i < 3; i++) {
        mm.basic_free_min[0][i] = free0_min[i];
        mm.basic_free_max[0][i] = free0_max[i];
        mm.basic_free_min[1][i] = free1_min[i];
        mm.basic_free_max[1][i] = free1_max[i];
    }
    on(PAIR_HEAD_BASIC);
    const double pos[5] = {100, 0, 50, 0, 0};
    set_pos(100, 0, 50, 0, 0);
    chk_head_interference();
    EXPECT_EQ(g_chk_head_basic, 0);
    chk_head_interference_move(pos);
    EXPECT_EQ(g_chk_struct_code, 0);

    // Touching the free box's floor is not strictly inside: the later model is tested.
    mm.basic_free_min[0][2] = 50;
    chk_head_interference();
    EXPECT_EQ(g_chk_head_basic, 1);
    chk_head_interference_move(pos);
    EXPECT_EQ(g_chk_struct_code, 19);
}

TEST_F(HeadCheck, BaseInCellsIsPosedWithTheTableAxesAtZero)
{
    head_model();
    MachineModels& mm = g_machine_models;
    interf_set_box(&mm.basic_groups[3], 80, -50, 0, 200, 50, 60);
    mm.basic_group_count = MACH_BASIC_GROUPS;
    for (int i = 0; i < 3; i++) {
        mm.basic_free_min[0][i] = -10;
        mm.basic_free_max[0][i] = 10;
    }
    on(PAIR_HEAD_BASIC);
    const double pos[5] = {100, 0, 50, 0, 0};
    chk_head_interference_move(pos);
    EXPECT_EQ(g_chk_struct_code, 18);
    // X moves the table: against the base the head stays at X = 0, clear of the column.
    g_machine_def.table_moves[0] = 1;
    chk_head_interference_move(pos);
    EXPECT_EQ(g_chk_struct_code, 0);
    // Strictly inside the free box: no cell is looked at.
    g_machine_def.table_moves[0] = 0;
    for (int i = 0; i < 3; i++) {
        mm.basic_free_min[0][i] = -1000;
        mm.basic_free_max[0][i] = 1000;
    }
    chk_head_interference_move(pos);
    EXPECT_EQ(g_chk_struct_code, 0);
}

}  // namespace
