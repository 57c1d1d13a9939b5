// Tool table storage and the small dimension helpers.
#include <cmath>

#include "tool_fixture.h"

namespace {

class ToolStorage : public ToolTest {};

TEST_F(ToolStorage, TableHasOneEntryPerToolNumberFromZero) {
    EXPECT_TRUE(tool_number_valid(0));
    EXPECT_TRUE(tool_number_valid(200));
    EXPECT_FALSE(tool_number_valid(201));
    EXPECT_FALSE(tool_number_valid(-1));
    g_tools[200].defined = 1;  // the last entry exists
    tool_table_free();
    EXPECT_FALSE(tool_number_valid(0));
    g_max_tool = -5;
    EXPECT_FALSE(tool_table_alloc());
    EXPECT_FALSE(tool_number_valid(0));
}

TEST(ToolHelpers, SideOffset) {
    EXPECT_DOUBLE_EQ(tool_side_offset(10, 2, 5), 1);
    EXPECT_DOUBLE_EQ(tool_side_offset(10, 2, 1), 3 - std::sqrt(3.0));
}

TEST(ToolHelpers, PercentBeforeComma) {
    struct {
        const char* text;
        int want;
    } cases[] = {{"10%,20", 1}, {"10,20%", 0}, {"10%", 0}, {"10,20", 0}, {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(tool_pct_before_comma(c.text), c.want) << c.text;
}

TEST(ToolHelpers, AngledMaxDiameterCapsAtTheFluteTop) {
    // Both angles 45: the cap is twice the flute length, with tan 45 taken as exactly 1.
    float upper = 100;
    tool_angled_max_diameter(10, 1, 45, 45, 20, &upper);
    EXPECT_EQ(upper, 40.0f);
    // A small upper diameter is first widened to where the corner meets the side.
    upper = 1;
    tool_angled_max_diameter(10, 0, 0, 10, 20, &upper);
    EXPECT_FLOAT_EQ(upper, 10.0f);
}

TEST(ToolHelpers, EffectiveDiameter) {
    CheckSwitches saved = g_check_switches;
    double pitch = g_work_pitch;
    g_check_switches.arbor_clearance_mode = 2;
    g_check_switches.arbor_clearance = 0.5;
    EXPECT_FLOAT_EQ(tool_effective_diameter(40), 41);
    g_check_switches.arbor_clearance_mode = 1;
    g_work_pitch = 1;
    EXPECT_FLOAT_EQ(tool_effective_diameter(40), static_cast<float>(2 * std::sqrt(0.25 + 21.0 * 21.0)));
    g_check_switches = saved;
    g_work_pitch = pitch;
}

TEST(ToolHelpers, TanDegIsExactAt45) {
    EXPECT_EQ(tool_tan_deg(45), 1.0);
    EXPECT_NE(std::tan(45 * 0.0174532925199433), 1.0);
    EXPECT_EQ(tool_tan_deg(0), 0.0);
}

}  // namespace
