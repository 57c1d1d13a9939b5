// Where a step's tool met the material: the marks are the lowest and the highest point of what
// the step removed, along the tool's axis at the pose along the step where the tool reached it
// (of several at one height the farthest from the axis), whichever cut removed it: the
// specialised cut on one thread or on a team, the plain per-line cut, the sub-steps of a cutter
// of more than convex parts, the holder pass and an imported tool. The reference is worked out
// from the lines before and after, each point's pose found by walking the step back in small
// steps until the tool's outline (or mesh) no longer holds it.
#include "cut_fixture.h"

#include "defs/mach.h"
#include "defs/tool_profile.h"
#include "kin/kin_rotary.h"
#include "work/cut_touch.h"
#include "work/line_set.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Lines = std::vector<std::vector<double>>;

// The values of every line of each view.
std::vector<Lines> all_lines()
{
    std::vector<Lines> out(3);
    for (int v = 0; v < 3; v++) {
        const DexelView& view = g_dexel_views[v];
        for (int32_t k = 0; k < view.n_a * view.n_b; k++)
            out[v].push_back(line_of(view.counts, view.depths, k));
    }
    return out;
}

// The pieces of `before` that `after` lacks (after lies within before).
std::vector<double> lost(const std::vector<double>& before, const std::vector<double>& after)
{
    std::vector<double> out;
    for (size_t i = 0; i + 1 < before.size(); i += 2) {
        double at = before[i];
        for (size_t j = 0; j + 1 < after.size(); j += 2) {
            if (after[j + 1] <= before[i] || after[j] >= before[i + 1])
                continue;
            if (after[j] > at)
                out.insert(out.end(), {at, after[j]});
            at = after[j + 1];
        }
        if (at < before[i + 1])
            out.insert(out.end(), {at, before[i + 1]});
    }
    return out;
}

// Whether the tool holds the point at offset d from its tip along the unit axis u; null: the
// step's pose measures every point (a recipe of more than convex parts).
using Holds = bool (*)(const double d[3], const double u[3]);

// How far outside its shape a tool may leave a point and still hold it: a point on the edge of
// what a step swept is held only at the one pose that touches it, which the walk back below
// steps over; it takes the pose within a thousandth.
double g_slack = 1e-9;

// The height of d along u and the square of its distance from the axis.
void height_radius(const double d[3], const double u[3], double* h, double* r2)
{
    *h = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    *r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - *h * *h;
}

bool flat_5(const double d[3], const double u[3])
{
    double h, r2;
    height_radius(d, u, &h, &r2);
    return h >= -g_slack && r2 <= (5.0 + g_slack) * (5.0 + g_slack);
}

bool ball_4(const double d[3], const double u[3])
{
    double h, r2;
    height_radius(d, u, &h, &r2);
    return r2 + (h < 4.0 ? (h - 4.0) * (h - 4.0) : 0.0) <= (4.0 + g_slack) * (4.0 + g_slack);
}

bool bull_5_2(const double d[3], const double u[3])
{
    double h, r2;
    height_radius(d, u, &h, &r2);
    if (h < -g_slack)
        return false;
    const double r = (h >= 2.0 ? 5.0 : 3.0 + std::sqrt(std::max(0.0, 4.0 - (2.0 - h) * (2.0 - h)))) + g_slack;
    return r2 <= r * r;
}

// The marks of the removed material along the step from `from` to tip, along the unit axis u.
AlarmMarks reference(const std::vector<Lines>& before, const std::vector<Lines>& after,
                     const double from[3], const double tip[3], const double u[3], Holds holds)
{
    bool any = false;
    double lo[3] = {}, hi[3] = {};  // level, r2, h
    for (int v = 0; v < 3; v++) {
        const DexelView& view = g_dexel_views[v];
        for (int32_t k = 0; k < view.n_a * view.n_b; k++)
            for (double e : lost(before[v][k], after[v][k])) {
                double p[3];
                p[view.axis_a] = view.coord_a[k % view.n_a];
                p[view.axis_b] = view.coord_b[k / view.n_a];
                p[view.line_axis] = e;
                // The pose a fraction g of the step back from its end.
                double d[3] = {p[0] - tip[0], p[1] - tip[1], p[2] - tip[2]};
                const double back[3] = {tip[0] - from[0], tip[1] - from[1], tip[2] - from[2]};
                auto at = [&](double g, double q[3]) {
                    for (int c = 0; c < 3; c++)
                        q[c] = d[c] + g * back[c];
                };
                for (double slack : {1e-9, 1e-3}) {
                    g_slack = slack;
                    int held = -1;
                    for (int g = holds ? 10000 : -1; g >= 0 && held < 0; g--) {
                        double q[3];
                        at(g * 1e-4, q);
                        if (holds(q, u))
                            held = g;
                    }
                    if (held >= 0) {
                        // The step's reach, within the ten-thousandth, by halving.
                        double lo = held * 1e-4, hi = std::min(1.0, lo + 1e-4);
                        for (int k = 0; k < 40 && held < 10000; k++) {
                            const double mid = 0.5 * (lo + hi);
                            double q[3];
                            at(mid, q);
                            (holds(q, u) ? lo : hi) = mid;
                        }
                        double q[3];
                        at(lo, q);
                        std::copy(q, q + 3, d);
                    }
                    if (held >= 0 || !holds)
                        break;
                }
                g_slack = 1e-9;
                const double h = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
                const double r2 = std::max(0.0, d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - h * h);
                const double level = std::round(h * 1e6);
                if (!any || level < lo[0] || (level == lo[0] && r2 > lo[1]))
                    lo[0] = level, lo[1] = r2, lo[2] = h;
                if (!any || level > hi[0] || (level == hi[0] && r2 > hi[1]))
                    hi[0] = level, hi[1] = r2, hi[2] = h;
                any = true;
            }
    }
    if (!any)
        return AlarmMarks{};
    return AlarmMarks{2, {std::sqrt(lo[1]), std::sqrt(hi[1])}, {lo[2], hi[2]}};
}

class CutTouchTest : public CutTest {
protected:
    void TearDown() override
    {
        g_tool_model.facets = nullptr;
        g_tool_model.count = 0;
        dexel_free_line_set();
        CutTest::TearDown();
    }
    // The step from `from` (tip) to tip on axis u (unit), its marks against the reference.
    void step_matches(WorkModel* w, const double from[3], const double tip[3], const double u[3],
                      Holds holds)
    {
        const std::vector<Lines> before = all_lines();
        CutFrom f{};
        for (int k = 0; k < 3; k++) {
            f.tip[k] = from[k];
            f.axis[k] = u[k];
            f.mach[k] = from[k];
            g_mach_pos[k] = tip[k];
        }
        f.mach[3] = f.mach[4] = g_mach_pos[3] = g_mach_pos[4] = 0.0;
        alarm_clear_flags();
        work_cut_swept(w, &f, tip, u);
        const AlarmMarks want = reference(before, all_lines(), from, tip, u, holds);
        const AlarmMarks got = work_touch_marks();
        ASSERT_EQ(want.count, 2) << "the step removes material";
        ASSERT_EQ(got.count, 2);
        for (int i = 0; i < 2; i++) {
            EXPECT_NEAR(got.height[i], want.height[i], 1e-6) << i;
            EXPECT_NEAR(got.radius[i], want.radius[i], 1e-6) << i;
        }
    }
    std::vector<StlFacet> facets_;
};

} // namespace

// Each cut the same: a flat end mill plunged 1 mm into the top, a ball end mill on a tilted axis
// swept down across a corner of the block, a bull nose swept sideways into the block's side.
TEST_F(CutTouchTest, MarksAreTheRemovedMaterialsLowestAndHighestPoints)
{
    struct Path {
        const char* name;
        int32_t threads;
        int32_t plain;
    };
    const Path paths[] = {{"one thread", 1, 0}, {"a team of eight", 8, 0}, {"the plain cut", 1, 1}};
    struct Step {
        const char* name;
        int type;
        float d, r;
        double from[3], tip[3], u[3];
        Holds holds;
    };
    const Step steps[] = {
        {"flat plunge", TOOL_FLAT, 10, 0, {20, 20, 21}, {20, 20, 19}, {0, 0, 1}, flat_5},
        {"tilted ball", TOOL_BALL, 8, 4, {3, 4, 22}, {2, 3, 18.3}, {0, 0.6, 0.8}, ball_4},
        {"bull sideways", TOOL_BULL, 10, 2, {45, 20.3, 15}, {38, 20.3, 13.7}, {0, 0, 1}, bull_5_2},
    };
    for (const Step& s : steps)
        for (const Path& p : paths) {
            SCOPED_TRACE(std::string(s.name) + ", " + p.name);
            g_settings.thread_count = p.threads;
            g_cut_plain = p.plain;
            tool(1, s.type, s.d, s.r, 30);
            select(1);
            // Lines enough that a pose goes to the team.
            WorkModel* w = box(40, 40, 20, 0.25);
            step_matches(w, s.from, s.tip, s.u, s.holds);
        }
}

// A T-slot cutter, of more than convex parts, is cut in sub-steps a pitch apart: what each
// removes is measured from the step's pose, not the sub-step's (the top then lies 3 above the
// tip, not a pitch). The holder pass, when it cuts, measures where its section met a point (its
// end face, in a plunge), and an imported tool by its mesh.
TEST_F(CutTouchTest, SubStepsHolderAndImportedToolAreMeasuredWhereTheStepMetThem)
{
    {
        SCOPED_TRACE("T-slot cutter");
        ToolDef& t = tool(1, TOOL_TTHROW, 8, 1, 4);
        t.upper_corner_radius = 1;
        t.disc_width = 4;
        t.shaft_diameter = 4;
        select(1);
        WorkModel* w = box(20, 20, 10, 0.25);
        const double from[3] = {10, 10, 10.5}, tip[3] = {10, 10, 7}, u[3] = {0, 0, 1};
        step_matches(w, from, tip, u, nullptr);
        EXPECT_NEAR(work_touch_marks().height[1], 3.0, 1e-9);
    }
    {
        SCOPED_TRACE("holder");
        g_check_switches.arbor_check_mode = 2;
        tool(1, TOOL_FLAT, 4, 0, 6);
        ArborDef& a = g_tool_arbors[1];
        a = ArborDef{};
        a.present = 1;
        a.count = 1;
        a.diameter[0] = 20;
        a.length[0] = 10;
        select(1);
        // Only the holder, from 12 above the tip, reaches the block from beside it.
        WorkModel* w = box(20, 20, 10, 0.5);
        const double from[3] = {-4, 10, -1}, tip[3] = {-4, 10, -3.2}, u[3] = {0, 0, 1};
        step_matches(w, from, tip, u, [](const double d[3], const double* v) {
            double h, r2;
            height_radius(d, v, &h, &r2);
            const double s = g_slack;
            return (h >= -s && h <= 12.0 && r2 <= (2.0 + s) * (2.0 + s)) ||
                   (h >= 12.0 - s && h <= 22.0 && r2 <= (10.0 + s) * (10.0 + s));
        });
        EXPECT_NEAR(work_touch_marks().height[0], 12.0, 1e-6);
        EXPECT_NEAR(work_touch_marks().height[1], 12.0, 1e-6);
        g_check_switches.arbor_check_mode = 0;
    }
    {
        SCOPED_TRACE("imported tool");
        const double lo[3] = {-2, -2, 0}, hi[3] = {2, 2, 4};
        facets_.clear();
        add_box(&facets_, lo, hi);
        tool(1, TOOL_STL, 0, 0, 0);
        select(1);
        tool_model_free();
        g_tool_model.facets = facets_.data();
        g_tool_model.count = (int32_t)facets_.size();
        for (int k = 0; k < 3; k++) {
            g_tool_model.box_min[k] = lo[k];
            g_tool_model.box_max[k] = hi[k];
        }
        g_tool_gauge_length = 0.0;
        g_table_turn_angle = 0.0;
        // The machine turns nothing: its position is the tip's.
        const int saved_rot_type = g_rot_type;
        double saved_trig[4];
        std::copy(g_rot_trig, g_rot_trig + 4, saved_trig);
        g_rot_type = 0;
        g_rot_trig[0] = g_rot_trig[2] = 1.0;
        g_rot_trig[1] = g_rot_trig[3] = 0.0;
        WorkModel* w = box(10, 10, 10, 0.5);
        ASSERT_TRUE(dexel_alloc_line_set(w));
        const double from[3] = {5.2, 5.1, 11}, tip[3] = {5.2, 5.1, 8.9}, u[3] = {0, 0, 1};
        step_matches(w, from, tip, u, [](const double d[3], const double*) {
            const double s = g_slack;
            return std::fabs(d[0]) <= 2.0 + s && std::fabs(d[1]) <= 2.0 + s && d[2] >= -s &&
                   d[2] <= 4.0 + s;
        });
        g_rot_type = saved_rot_type;
        std::copy(saved_trig, saved_trig + 4, g_rot_trig);
    }
}
