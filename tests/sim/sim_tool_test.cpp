// Tool changes of a run: which tool each tool stretch is credited to.
#include "sim_fixture.h"

#include "defs/tool_select.h"
#include "nc/nc_text.h"
#include "nc/nc_time.h"
#include "sim/sim_tool.h"

namespace {

class SimToolChange : public SimRunTest {
protected:
    void SetUp() override
    {
        SimRunTest::SetUp();
        SimDefs d;
        d.ttl = "MAGAZINE 1 FLAT 10, 40\nLENGTH 100\nMAGAZINE 5 FLAT 6, 30\nLENGTH 90\n";
        load(d);
        g_save_work_each_proc = 0;
        g_atc_move_legs = 0;
        std::memset(&g_path_totals, 0, sizeof g_path_totals);
    }
    void TearDown() override
    {
        g_process_index = 0;
        g_next_tool_no = -1;
        g_mcode = -1;
        g_block_t_seen = 0;
        SimRunTest::TearDown();
    }
};

TEST_F(SimToolChange, TheRunningStretchTakesTheToolInTheSpindle)
{
    struct {
        int atc, mcode, t_seen, next, ready, stretch;
        int want_cur;
    } cases[] = {
        {1, -1, 1, 5, 0, 0, 5},   // any T word changes the tool
        {3, -1, 1, 5, 0, 3, 1},   // a T word alone only prepares: the stretch keeps tool 1
        {3, 6, 0, 5, 5, 7, 5},    // M6 without a T word changes to the prepared tool
        {3, 6, 1, 1, 5, 9, 5},    // M6 with T: the prepared tool comes in, T1 is prepared
        {0, 6, 1, 5, 0, 199, 5},  // the last entry of the stretch table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stretch);
        g_machine_def.atc_type = c.atc;
        g_cur_tool_no = 1;
        tool_select(1, g_work_pitch);
        g_mcode = c.mcode;
        g_block_t_seen = c.t_seen;
        g_next_tool_no = c.next;
        g_ready_tool_no = c.ready;
        g_process_index = c.stretch;
        g_path_totals.proc_tools[c.stretch] = -7;
        sim_tool_change();
        EXPECT_EQ(g_cur_tool_no, c.want_cur);
        EXPECT_EQ(g_path_totals.proc_tools[c.stretch], c.want_cur);
    }
}

TEST_F(SimToolChange, NoPendingToolOrAStretchBeyondTheTableWritesNothing)
{
    g_machine_def.atc_type = 1;
    g_cur_tool_no = 1;
    tool_select(1, g_work_pitch);
    struct {
        int next, stretch;
    } cases[] = {{-1, 4}, {5, NC_PROCESS_TABLE}, {5, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stretch);
        int32_t before[NC_PROCESS_TABLE];
        std::memcpy(before, g_path_totals.proc_tools, sizeof before);
        g_next_tool_no = c.next;
        g_block_t_seen = 1;
        g_process_index = c.stretch;
        sim_tool_change();
        EXPECT_EQ(std::memcmp(before, g_path_totals.proc_tools, sizeof before), 0);
    }
}

// A tool number the table lacks is no tool: its moves cut nothing, and the run log says so once
// per tool in either language; T0, the spindle emptied on purpose, is not named.
TEST_F(SimRunTest, AToolTheTableLacksIsNamedOnceInTheRunLog)
{
    struct Case {
        int english;
        const char* said;
    } cases[] = {
        {1, "T5 - The tool table has no tool 5: its moves cut nothing.\n"
            "T6 - The tool table has no tool 6: its moves cut nothing.\n"},
        {0, "T5 - \x8d\x48\x8b\xef\x83\x65\x81\x5b\x83\x75\x83\x8b\x82\xc9\x8d\x48\x8b\xef 5 "
            "\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        SetUp();
        SimDefs d;
        d.ttl = "MAGAZINE 1 FLAT 10, 30\nLENGTH 100\n";
        load(d);
        g_english_ui = c.english;
        box(0, 0, -20, 100, 40, 0);
        const double before = volume();
        const RunOutcome r = run("T5 M6\nG0 X20. Y20. Z5.\nG1 Z-3. F100.\nX60.\nT5 M6\nX20.\n"
                                 "T0 M6\nX60.\nT6 M6\nX20.\nM30\n");
        g_english_ui = 1;
        EXPECT_EQ(r.kind, RUN_END_FINISHED);
        EXPECT_EQ(volume(), before);
        const std::string log = log_text();
        if (c.english)
            EXPECT_EQ(log, path("main.nc") + "\n" + c.said);
        else
            EXPECT_EQ(log.find(c.said), path("main.nc").size() + 1) << log;
    }
}

// A T number beyond the table (200 tools) is a tool the table lacks: the tool in the spindle
// goes out and the moves cut nothing, as with a number inside the table that holds no tool.
TEST_F(SimRunTest, AToolBeyondTheTableCutsNothingAndIsNamed)
{
    for (int t : {1, 300, 201, 99}) {
        SCOPED_TRACE(t);
        SetUp();
        load(SimDefs{});
        box(0, 0, -20, 100, 40, 0);
        const double before = volume();
        const std::string n = std::to_string(t);
        const RunOutcome r = run("G90 G54\nT" + n + " M6\nG0 X30. Y30. Z5.\nG1 Z-3. F300.\nX60.\nM30\n");
        EXPECT_EQ(r.kind, RUN_END_FINISHED);
        if (t == 1) {
            EXPECT_LT(volume(), before);  // the same program with a tool of the table cuts
            continue;
        }
        EXPECT_EQ(volume(), before);
        EXPECT_EQ(log_text(), path("main.nc") + "\nT" + n + " - The tool table has no tool " + n +
                                  ": its moves cut nothing.\n");
    }
}

}  // namespace
