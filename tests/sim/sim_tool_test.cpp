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

}  // namespace
