// Tool recipes beyond flat, ball and bull: a T-THROW that is a ball, the RADIUS tool's chip
// measuring, a concave corner, and a pointed cutter whose corner centre lies far above its tip.
#include "cut_fixture.h"

#include "work/cut_check.h"

namespace {

class CutRecipe : public CutTest {
protected:
    std::vector<double> z_line(WorkModel* w, int x, int y)
    {
        return line_of(w->z_counts, w->z_depths, y * w->nx + x);
    }
    // Removed volume per family (X, Y, Z) of one cut in a fresh box.
    std::vector<double> removed_by_family(WorkModel* w, double x, double y, double z)
    {
        double before[3];
        for (int v = 0; v < 3; v++)
            before[v] = family_volume(w, v);
        cut(w, x, y, z);
        std::vector<double> out;
        for (int v = 0; v < 3; v++)
            out.push_back(before[v] - family_volume(w, v));
        return out;
    }
};

} // namespace

TEST_F(CutRecipe, TThrowWithoutGapOrStepIsABall)
{
    ToolDef& t = tool(1, TOOL_TTHROW, 4, 2, 4);
    t.upper_corner_radius = 2;
    t.disc_width = 4;
    t.shaft_diameter = 2;
    select(1);
    ASSERT_EQ(g_cur_tool_state.tthrow_gap, 0.0);
    ASSERT_EQ(g_cur_tool_state.tthrow_step, 0.0);
    ASSERT_EQ(g_cur_tool_state.corner_low_rho, 0.0);
    WorkModel* w = box(10, 10, 10, 1.0);
    cut(w, 5, 5, 4);
    EXPECT_EQ(z_line(w, 5, 5), (std::vector<double>{0, 4}));  // ball, then the shaft above it
    EXPECT_EQ(z_line(w, 6, 5), (std::vector<double>{0, 6 - std::sqrt(3.0), 6 + std::sqrt(3.0), 10}));
    EXPECT_EQ(z_line(w, 7, 5), (std::vector<double>{0, 10}));
}

TEST_F(CutRecipe, RadiusToolMeasuresItsChipHeight)
{
    g_check_switches.cut_chip_mode = 1;
    tool(1, TOOL_RADIUS, 10, 2, 2);
    g_tools[1].arc_radius = 3;
    g_tools[1].flat_radius = (float)tool_side_offset(10, 2, 3);
    select(1);
    g_need_radius_height = 0.0;
    WorkModel* w = box(10, 10, 10, 1.0);
    cut(w, 5, 5, 0);
    // The measuring shank climbs in steps of 0.1 until it has passed the top at z 10.
    EXPECT_GE(g_need_radius_height, 10.0 - 1e-9);
    EXPECT_LE(g_need_radius_height, 10.5);

    // However tall the material, the measured height stops at 499.0 like the other measuring
    // loops (here it would climb to 600).
    g_need_radius_height = 498.0;
    w = box(10, 10, 600, 1.0);
    cut(w, 5, 5, 0);
    EXPECT_GE(g_need_radius_height, 499.0 - 1e-9);
    EXPECT_LT(g_need_radius_height, 499.0 + 0.1 + 1e-9);
    g_need_radius_height = 0.0;
}

TEST_F(CutRecipe, FamiliesAgreeForConcaveAndPointedCutters)
{
    struct Case {
        const char* name;
        float r, bottom_angle, arc;
    };
    // A concave corner (negative corner radius) and a 120-degree point, whose corner centre
    // lies 3.46 above the tip, farther than its radius 2.
    const Case cases[] = {{"concave", -1, 0, 1}, {"pointed", 0, 60, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolDef& t = tool(1, TOOL_GENERAL, 4, c.r, 10);
        t.bottom_angle = c.bottom_angle;
        t.arc_radius = c.arc;
        select(1);
        WorkModel* w = box(10, 10, 10, 0.25);
        const std::vector<double> removed = removed_by_family(w, 5.1, 5.1, 5.1);
        EXPECT_GT(removed[2], 10.0);
        for (int v = 0; v < 2; v++)
            EXPECT_NEAR(removed[v], removed[2], 0.08 * removed[2]) << "family " << v;
    }
    // The point itself: an X line just above the tip loses the cone's chord there.
    const int32_t k = 22 * g_works[0].ny + 20;  // y 5.0, z 5.5
    EXPECT_EQ(g_works[0].x_counts[k], 4);
}
