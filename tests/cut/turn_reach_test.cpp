// How far up its axis a turning tool can meet the work's material: the cut follows the tool's
// true sweep closely only up to there, and a turn clear of all material is cut at its end pose.
#include "cut_fixture.h"

#include "work/cut_reach.h"

namespace {

using CutReach = CutTest;

TEST_F(CutReach, TheReachIsWhereTheSweepFirstComesNearMaterial)
{
    WorkModel* w = box(100, 100, 20, 0.5);
    const double up[3] = {0, 0, 1};
    const double s = std::sin(0.1), c = std::cos(0.1);
    const double leaning[3] = {s, 0, c};
    // A cutter of radius 2.5 with 30 mm of flutes, and the same under a holder of radius 20.
    const TurnProfile cutter{1, {30}, {2.5}}, held{2, {30, 80}, {2.5, 20}};
    struct Case {
        const char* what;
        double t0[3], t1[3];
        const TurnProfile* tool;
        double lo, hi;  // the reach lies in [lo, hi]; lo < 0: none
    };
    const Case cases[] = {
        // The tip 5 over the top, the tool 5 wide: nothing comes within reach.
        {"above the block", {50, 50, 25}, {51, 50, 25}, &cutter, -1, -1},
        // Just over the top, the turn's stray reaching 0.002 further down than the radius.
        {"grazing the top", {50, 50, 22.49}, {51, 50, 22.49}, &cutter, 0, 0.5},
        // 0.3 into the top: the sweep comes near it up to where the axis rises past the top by
        // the radius and the stray there.
        {"just into the top", {50, 50, 19.7}, {51, 50, 19.7}, &cutter, 2.5, 3.6},
        {"in the block", {50, 50, 15}, {51, 50, 15}, &cutter, 5, 10},
        // Beside the block and below its top: only what stands within the radius counts.
        {"beside the block", {-10, 50, 10}, {-10.1, 50, 10}, &cutter, -1, -1},
        // Beside and below it, the cutter stays clear and the holder's radius reaches in, up to
        // where its box, grown by the turn's stray there, passes over the top.
        {"cutter below beside", {-20, 50, -25}, {-20.1, 50, -25}, &cutter, -1, -1},
        {"holder below beside", {-20, 50, -25}, {-20.1, 50, -25}, &held, 30, 80},
        // Under the block, pointing up through it: the tool's body meets it 50 up, and its
        // stray a little higher.
        {"under the block", {50, 50, -30}, {50, 50, -30}, &cutter, 50, 60},
    };
    for (const Case& k : cases) {
        const double r = work_turn_material_reach(w, k.t0, up, k.t1, leaning, *k.tool,
                                                  std::hypot(s, 1.0 - c));
        if (k.lo < 0.0) {
            EXPECT_LT(r, 0.0) << k.what;
        } else {
            EXPECT_GE(r, k.lo) << k.what;
            EXPECT_LE(r, k.hi) << k.what;
        }
    }
    // A turn that cannot be bounded reaches through the whole grid, and a pose that is no
    // number everywhere.
    const double down[3] = {0, 0, -1}, nan3[3] = {NAN, 50, 25}, t[3] = {50, 50, 25};
    EXPECT_GE(work_turn_material_reach(w, t, up, t, down, cutter, 2.0), std::hypot(50, 50, 25));
    EXPECT_GT(work_turn_material_reach(w, nan3, up, t, up, cutter, 0.0), 1e100);
}

// A turn made in the air above the block removes nothing and tells no cut, and the same turn
// 0.002 into the top takes what it sweeps there.
TEST_F(CutReach, ATurnInTheAirCutsNothingAndOneIntoTheTopCuts)
{
    tool(1, TOOL_FLAT, 10, 0, 30);
    select(1);
    const double s = std::sin(0.3), c = std::cos(0.3);
    for (double z : {25.0, 19.998}) {
        WorkModel* w = box(100, 100, 20, 0.5);
        const double before = family_volume(w, DEXEL_VIEW_Z);
        CutFrom from{};
        from.tip[0] = 50.13;
        from.tip[1] = 50.13;
        from.tip[2] = z;
        from.axis[2] = 1;
        const double to[3] = {52.13, 50.13, z}, axis[3] = {s, 0, c};
        g_step_volume = 0.0;
        g_chk_cut_done = 0;
        work_cut_swept(w, &from, to, axis);
        dexel_setup_views(w);
        const double after = family_volume(w, DEXEL_VIEW_Z);
        if (z > 20.0) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(g_chk_cut_done, 0);
        } else {
            EXPECT_LT(after, before);
            EXPECT_EQ(g_chk_cut_done, 1);
        }
    }
}

} // namespace
