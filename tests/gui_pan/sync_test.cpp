// The GET and PUT buttons through a small test synchroniser: GET takes the machine's offsets
// into the live tables and the controller definition, a failed GET changes neither, PUT hands
// the live tables over; the panel shows the buttons the plug-in offers.
#include "defs/reload.h"
#include "defs/ctl.h"
#include "ext/plugin_state.h"
#include "gui_dlg/fixture.h"
#include "plugin_fixture.h"
#include "shell/pane_info.h"
#include "shell/pane_sync.h"

#include <cstdlib>

namespace {

class SyncTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        load_demo_definitions();
        plugins_.load_set("sync");
        ASSERT_NE(g_plugin_sync.handle, nullptr);
        g_sync_flag = 1;
    }
    void TearDown() override
    {
        ::unsetenv("VL_SYNC_FAIL");
        DialogTest::TearDown();
    }
    static std::string ctl_text() { return read_text(g_ctl_path); }
    PluginCalls plugins_;
};

}  // namespace

TEST_F(SyncTest, GetTakesTheOffsetsAndWritesThemIntoTheControllerDefinition)
{
    ASSERT_EQ(1, pane_sync_get());
    EXPECT_FLOAT_EQ(1.5f, g_rad_offsets[1]);
    EXPECT_FLOAT_EQ(0.25f, g_rad_wear[1]);
    EXPECT_FLOAT_EQ(100.5f, g_len_offsets[2]);
    EXPECT_DOUBLE_EQ(12.5, g_work_offsets[1][0]);
    // Read again from the file: the values stay.
    g_rad_offsets[1] = 0.0f;
    g_work_offsets[1][0] = 0.0;
    cfg_read_definitions();
    EXPECT_FLOAT_EQ(1.5f, g_rad_offsets[1]);
    EXPECT_FLOAT_EQ(100.5f, g_len_offsets[2]);
    EXPECT_DOUBLE_EQ(12.5, g_work_offsets[1][0]);
}

TEST_F(SyncTest, AFailedGetChangesNeitherTheTablesNorTheFile)
{
    ::setenv("VL_SYNC_FAIL", "1", 1);
    const std::string before = ctl_text();
    const double g54_y = g_work_offsets[1][1] = 0.1234567;
    const float d1 = g_rad_offsets[1];
    EXPECT_EQ(0, pane_sync_get());
    EXPECT_EQ(before, ctl_text());
    EXPECT_EQ(d1, g_rad_offsets[1]);
    EXPECT_NE(12.5, g_work_offsets[1][0]);
    EXPECT_EQ(g54_y, g_work_offsets[1][1]);  // not taken through single precision
}

TEST_F(SyncTest, PutHandsTheLiveTablesOver)
{
    g_rad_offsets[1] = 3.0f;
    g_rad_wear[1] = -0.5f;
    g_len_offsets[2] = 42.0f;
    g_work_offsets[1][0] = -7.25;
    plugins_.clear();
    EXPECT_EQ(1, pane_sync_put());
    EXPECT_EQ(plugins_.calls(), std::vector<std::string>{"PUT D1=3/-0.5 H2=42 G54X=-7.25"});
}

TEST_F(SyncTest, ThePanelShowsGetAndPutOnlyForAMachineThePlugInAccepted)
{
    auto shown = [] {
        PaneCells cells;
        pane_cells_buttons(cells);
        std::string s;
        for (const PaneCellText& c : cells)
            if (c.cell >= 15)
                s += c.text;
        return s;
    };
    EXPECT_EQ("\tGET\tPUT", shown());
    g_sync_flag = 0;
    EXPECT_EQ("", shown());
    EXPECT_EQ(0, pane_sync_get());
    g_sync_flag = 1;
}
