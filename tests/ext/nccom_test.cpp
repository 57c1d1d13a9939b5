// Tools from NC comments through the test module (tests/ext_plugin/test_other.c, VL_NCCOM):
// the option, tool 0 filled and made current, the states, the whole-file form.
#include <algorithm>
#include <cstring>
#include <string>

#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "ext/nccom.h"
#include "ext_fixture.h"
#include "nc/nc_state.h"
#include "shell/cmd.h"

namespace {

class NcComTest : public ExtTest {
protected:
    void SetUp() override {
        ExtTest::SetUp();
        g_max_tool = 20;
        ASSERT_TRUE(tool_table_alloc());
        g_work_pitch = 1.0;
        g_cur_tool_no = 5;
        g_ready_tool_no = 5;
        g_tool_base_point = 0;
        g_comment_tool_current = 0;
        for (int& st : g_comment_tool_states)
            st = 0;
        g_nc_comment_tools = 1;
        load_set("nccom");
        ASSERT_NE(g_nc_comment_tool_hook, nullptr);
    }
    void TearDown() override {
        g_nc_comment_tools = 0;
        g_comment_tool_current = 0;
        g_tool_base_point = 0;
        tool_table_free();
        tool_profile_free();
        ExtTest::TearDown();
        EXPECT_EQ(g_nc_comment_tool_hook, nullptr);  // gone with the module
    }
    long count(const std::string& prefix) const {
        const std::vector<std::string> log = calls();
        return std::count_if(log.begin(), log.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

}  // namespace

TEST_F(NcComTest, WithTheOptionOffCommentsNeverReachTheModule)
{
    g_nc_comment_tools = 0;
    nc_comment_tool("G0 X0 (BALL)\n");
    EXPECT_EQ(count("TOOL"), 0);
    EXPECT_EQ(g_cur_tool_no, 5);
}

TEST_F(NcComTest, ACommentToolFillsTool0AndBecomesCurrent)
{
    nc_comment_tool("G0 X0 (BALL D8)\n");
    EXPECT_TRUE(called("TOOL G0 X0 (BALL D8)"));
    const ToolDef& t = g_tools[0];
    EXPECT_EQ(t.defined, 1u);
    EXPECT_EQ(t.type, TOOL_BALL);  // kind 101
    EXPECT_FLOAT_EQ(t.diameter, 8.0f);
    EXPECT_FLOAT_EQ(t.corner_radius, 4.0f);  // completed to half the diameter
    ASSERT_NE(t.name, nullptr);
    EXPECT_STREQ(t.name, "COMBALL");
    EXPECT_EQ(g_cur_tool_no, 0);
    EXPECT_EQ(g_ready_tool_no, 0);
    EXPECT_EQ(g_comment_tool_current, 1);
    EXPECT_EQ(g_tool_pens[0], 4);
    EXPECT_FLOAT_EQ(g_tool_arbor_shift[0], 1.5f);  // BOTTOM: the module's SHIFT as it is
    EXPECT_EQ(g_cur_tool.type, TOOL_BALL);
    // A later comment with a length only: the tool stays, its length is taken.
    nc_comment_tool("(LEN 60)\n");
    EXPECT_FLOAT_EQ(g_tool_lengths[0].value[0], 60.0f);
    EXPECT_FLOAT_EQ(g_cur_tool_length.value[0], 60.0f);
    EXPECT_EQ(g_tools[0].type, TOOL_BALL);
}

TEST_F(NcComTest, TheBasePointRaisesTheModulesShiftOnceWhateverTheDefinitionsThatFollow)
{
    g_tool_base_point = BASE_BALL_CENTER;
    nc_comment_tool("(BALL)\n");
    EXPECT_FLOAT_EQ(g_tool_arbor_shift[0], 1.5f + 4.0f);
    nc_comment_tool("(LEN)\n");
    nc_comment_tool("(LEN)\n");
    EXPECT_FLOAT_EQ(g_tool_arbor_shift[0], 1.5f + 4.0f);
    EXPECT_FLOAT_EQ(g_cur_arbor_shift, 1.5f + 4.0f);
}

TEST_F(NcComTest, StateTwoEndsTheToolQuestionsUntilTheReset)
{
    nc_comment_tool("(LAST)\n");
    EXPECT_EQ(g_cur_tool_no, 0);      // state 2 still delivers the tool
    EXPECT_EQ(g_comment_tool_states[0], 2);
    nc_comment_tool("(BALL)\n");
    EXPECT_EQ(count("TOOL "), 1);     // the tool entry was not asked again
    EXPECT_EQ(count("TOOLLEN "), 2);  // the length entry still is
    for (int& st : g_comment_tool_states)
        st = 0;  // as nc_reset leaves them
    nc_comment_tool("(BALL)\n");
    EXPECT_EQ(count("TOOL "), 2);
}

TEST_F(NcComTest, TheWholeFileFormReadsTheNcPath)
{
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", "/data/part.nc");
    g_comment_tool_states[0] = 2;  // the whole-file form asks whatever the states say
    nc_comment_tool_f();
    EXPECT_TRUE(called("TOOLF /data/part.nc"));
    const ToolDef& t = g_tools[0];
    EXPECT_EQ(t.type, TOOL_BULL);
    EXPECT_FLOAT_EQ(t.diameter, 12.0f);
    EXPECT_FLOAT_EQ(t.corner_radius, 2.0f);
    EXPECT_FLOAT_EQ(t.flat_radius, 4.0f);  // 12 / 2 - 2
    EXPECT_EQ(t.name, nullptr);
    EXPECT_EQ(g_cur_tool_no, 0);
}

TEST_F(NcComTest, TheMenuToggleReadsTheWholeFileOnAndTheToolTableOff)
{
    std::snprintf(g_nc_path, sizeof g_nc_path, "%s", "/data/part.nc");
    g_nc_comment_tools = 0;
    cmd_dispatch(ID_NCCOM, 0);
    EXPECT_EQ(g_nc_comment_tools, 1);
    EXPECT_TRUE(called("TOOLF /data/part.nc"));
    EXPECT_EQ(g_tools[0].type, TOOL_BULL);
    // Off: the tool table is read again (none is named here, so tool 0 is no longer defined).
    g_ttl_path[0] = 0;
    cmd_dispatch(ID_NCCOM, 0);
    EXPECT_EQ(g_nc_comment_tools, 0);
    EXPECT_EQ(g_tools[0].defined, 0u);
}
