// The tool-length measurement of a run's cutting step: the holder and the head lengthened in
// 0.1 mm steps until they clear the fixed parts, the lengths a clear tool keeps, and the limit
// at which a tool counts as impossible to lengthen enough.
#include "interf_fixture.h"

#include "defs/tool_select.h"
#include "sim/chk_arbor.h"
#include "sim/sim_measure.h"
#include "sim/sim_tool.h"

namespace {

class MeasureStep : public InterfTest {
protected:
    void SetUp() override
    {
        InterfTest::SetUp();
        saved_length_ = g_cur_tool_length;
        saved_arbor_ = g_cur_arbor;
        saved_arbor_base_ = g_tool_arbor_base;
        // A 10 mm cutter sticking out 30 mm below a 40 mm holder from 30 to 80 above the tip;
        // gauge length 100, so the holder's reference length is 70.
        make_profile({{5, 0}, {5, 30}, {20, 30}, {20, 80}}, 2);
        g_cur_tool_length = ToolLength{};
        g_cur_tool_length.value[0] = 30.0f;
        g_cur_arbor = ArborDef{};
        g_cur_arbor.present = 1;
        g_tool_arbor_base = 70.0;
        g_check_switches.len_check_all = 1;
        g_check_switches.arbor_check_mode = 1;
        g_run_mode = 1;
        // The tip at the origin pointing up: machine Z 100 on this HEAD machine.
        set_pos(0, 0, 100, 0, 0);
        for (int i = 0; i < 3; i++) {
            g_tool_tip[i] = 0.0;
            g_tool_axis[i] = i == 2 ? 1.0 : 0.0;
        }
        sim_measure_clear();
        g_chk_report_code = 0;
        g_chk_taper_code = 0;
    }
    void TearDown() override
    {
        sim_measure_clear();
        g_chk_report_code = 0;
        g_chk_taper_code = 0;
        g_cur_tool_length = saved_length_;
        g_cur_arbor = saved_arbor_;
        g_tool_arbor_base = saved_arbor_base_;
        InterfTest::TearDown();
    }
    ToolLength saved_length_{};
    ArborDef saved_arbor_{};
    double saved_arbor_base_ = 0.0;
};

TEST_F(MeasureStep, OnlyWhileARunMeasuresTheArbor)
{
    EXPECT_EQ(sim_length_measuring(), 1);
    struct Case {
        int run_mode, all, arbor;
    } off[] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 2}};
    for (const Case& c : off) {
        g_run_mode = c.run_mode;
        g_check_switches.len_check_all = c.all;
        g_check_switches.arbor_check_mode = c.arbor;
        EXPECT_EQ(sim_length_measuring(), 0) << c.run_mode << c.all << c.arbor;
    }
}

TEST_F(MeasureStep, ClearToolKeepsItsStoredLength)
{
    // A table far below the tool and a head far from the vice: nothing is touched.
    interf_set_box(&g_machine_models.table, -200, -200, -100, 200, 200, -50);
    interf_set_box(&g_machine_models.head, -20, -20, 0, 20, 20, 100, true);
    on(PAIR_ARBOR_TABLE);
    on(PAIR_HEAD_TABLE);
    sim_measure_step();
    EXPECT_EQ(sim_measured_length(), 30.0);
    EXPECT_EQ(g_chk_report_code, 0);
    EXPECT_EQ(alarm_any_flag(), 0);
}

TEST_F(MeasureStep, HolderLengthenedUntilItClearsATableStep)
{
    // A step of the table from x = 15 with its top at 50.05: the 20 mm holder, 30 mm above
    // the tip, reaches over it until it stands 20.1 mm further out.
    interf_set_box(&g_machine_models.table, 15, -200, -50, 200, 200, 50.05);
    on(PAIR_ARBOR_TABLE);
    sim_measure_step();
    EXPECT_NEAR(sim_measured_length(), 50.1, 1e-9);
    EXPECT_EQ(g_chk_report_code, 5);  // TABLE limited it
    // Measuring replaces the alarm: no pair flag, no structure code left behind.
    EXPECT_EQ(alarm_any_flag(), 0);
    EXPECT_EQ(g_chk_tool_code, 0);
    // The next step starts from the length found: a lower pose needs no less.
    set_pos(0, 0, 110, 0, 0);
    g_tool_tip[2] = 10.0;
    sim_measure_step();
    EXPECT_NEAR(sim_measured_length(), 50.1, 1e-9);
}

TEST_F(MeasureStep, HeadLengthenedUntilItClearsAVice)
{
    // The head stands on the machine point (100 above the tip); a vice on its side reaches
    // 10.05 mm up into it but leaves the holder (up to 80) clear.
    interf_set_box(&g_machine_models.head, -20, -20, 0, 20, 20, 100, true);
    interf_set_box(&g_machine_models.vices[0], 10, -50, 95, 150, 50, 110.05);
    g_machine_models.vice_count = 1;
    on(PAIR_ARBOR_VICE);
    on(PAIR_HEAD_VICE);
    sim_measure_step();
    EXPECT_NEAR(sim_measured_length(), 40.1, 1e-9);
    EXPECT_EQ(g_chk_report_code, 14);  // HEAD against VICE
    EXPECT_EQ(alarm_any_flag(), 0);
    EXPECT_EQ(g_chk_struct_code, 0);
}

TEST_F(MeasureStep, LengtheningStopsAt499)
{
    // A wall through the holder's reach at every length: the tool cannot be made long enough.
    interf_set_box(&g_machine_models.vices[0], 15, -50, -100, 16, 50, 2000);
    g_machine_models.vice_count = 1;
    on(PAIR_ARBOR_VICE);
    sim_measure_step();
    EXPECT_GE(sim_measured_length(), SIM_MEASURE_LIMIT - 1e-9);
    EXPECT_LT(sim_measured_length(), SIM_MEASURE_LIMIT + SIM_MEASURE_STEP);
    EXPECT_EQ(g_chk_report_code, 4);
}

}  // namespace
