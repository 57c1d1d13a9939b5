// A step that sweeps removes what the tool passes through between its two poses: against the
// same move cut as hundreds of poses close together, the swept cut removes everything they do
// and, beyond them, only the thin crests their spacing leaves.
#include "cut_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Interval {
    double lo, hi;
};

using Lines = std::vector<std::vector<Interval>>;

Lines all_lines()
{
    Lines out;
    for (const DexelView& v : g_dexel_views)
        for (int32_t k = 0; k < v.n_a * v.n_b; k++) {
            const double* d = dexel_line_depths(k, v.stride, v.counts, v.depths);
            std::vector<Interval> line;
            for (int32_t c = 0; c + 1 < v.counts[k]; c += 2)
                line.push_back({d[c], d[c + 1]});
            out.push_back(line);
        }
    return out;
}

double length(const std::vector<Interval>& line)
{
    double sum = 0.0;
    for (const Interval& i : line)
        sum += i.hi - i.lo;
    return sum;
}

// Whether every interval of `inner` lies in one of `outer` (within rounding).
bool inside(const std::vector<Interval>& inner, const std::vector<Interval>& outer)
{
    for (const Interval& i : inner) {
        const bool held = std::any_of(outer.begin(), outer.end(), [&](const Interval& o) {
            return i.lo >= o.lo - 1e-6 && i.hi <= o.hi + 1e-6;
        });
        if (!held)
            return false;
    }
    return true;
}

struct Shape {
    const char* name;
    int type;
    float r, bottom_angle, side_angle;
    bool neck;
};

// Every shape of the ordinary recipes, diameter 6 (CutSweep::make).
const Shape ALL_SHAPES[] = {
    {"flat", TOOL_FLAT, 0, 0, 0, false},
    {"ball", TOOL_BALL, 3, 0, 0, false},
    {"bull", TOOL_BULL, 1, 0, 0, false},
    {"drill", TOOL_GENERAL, 0, 59, 0, false},
    {"taperball", TOOL_TAPERBALL, 1, 0, 10, false},
    {"vertical", TOOL_VERTICAL, 0, 0, 0, false},
    {"oval", TOOL_OVAL, 2, 0, 0, false},
    {"tapered bull", TOOL_GENERAL, 1.5f, 30, 5, false},
    {"ball with a neck", TOOL_BALL, 3, 0, 0, true},
    {"bull with a neck", TOOL_BULL, 1, 0, 0, true},
};

struct Move {
    const char* name;
    std::array<double, 3> from, d, axis;
};

class CutSweep : public CutTest {
protected:
    // Tool 1 of diameter 6 and flute 12 in the shape, made current.
    void make(const Shape& sh)
    {
        ToolDef& t = tool(1, sh.type, 6, sh.r, 12);
        t.bottom_angle = sh.bottom_angle;
        t.side_angle = sh.side_angle;
        if (sh.type == TOOL_OVAL) {
            // Half-axes 3 across and 2 along the axis.
            t.flat_radius = 3;
            t.arc_radius = 2;
        }
        if (sh.neck) {
            // A neck of diameter 4 above the flutes.
            g_tool_lengths[1].value[5] = 20;
            g_tool_lengths[1].sub_value = 4;
        }
        select(1);
    }

    // The lines a swept cut left against those the same path cut as poses close together
    // left: the sweep keeps nothing the poses removed, and removes beyond them no more than the
    // crests their spacing leaves.
    static void expect_like_poses(const Lines& swept, const Lines& poses)
    {
        ASSERT_EQ(swept.size(), poses.size());
        int32_t left = 0;
        double worst = 0.0;
        for (size_t k = 0; k < swept.size(); k++) {
            if (!inside(swept[k], poses[k]))
                left++;
            worst = std::max(worst, std::fabs(length(swept[k]) - length(poses[k])));
        }
        EXPECT_EQ(left, 0);
        EXPECT_LT(worst, 0.02);
    }

    // The move cut as `steps` swept steps against the same move cut as 2000 poses.
    void expect_swept_like_poses(const Move& m, int steps = 1)
    {
        expect_like_poses(after(m, 0, steps), after(m, 2000));
    }

    // The lines after the move cut as `steps` swept steps in a run (each step after the first
    // leaving the pose the step before cut), or as `poses` poses along it.
    Lines after(const Move& m, int poses, int steps = 1)
    {
        WorkModel* w = box(16, 16, 12, 0.5);
        double axis[3] = {m.axis[0], m.axis[1], m.axis[2]};
        const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        for (double& c : axis)
            c /= len;
        const double to[3] = {m.from[0] + m.d[0], m.from[1] + m.d[1], m.from[2] + m.d[2]};
        if (poses == 0) {
            work_cut_track(true);
            CutFrom from{};
            for (int k = 0; k < 3; k++) {
                from.tip[k] = m.from[k];
                from.axis[k] = axis[k];
            }
            for (int s = 1; s <= steps; s++) {
                const double f = (double)s / steps;
                const double tip[3] = {m.from[0] + f * m.d[0], m.from[1] + f * m.d[1],
                                       m.from[2] + f * m.d[2]};
                work_cut_swept(w, &from, s == steps ? to : tip, axis);
                std::copy(tip, tip + 3, from.tip);
            }
            work_cut_track(false);
        } else {
            for (int j = 0; j <= poses; j++) {
                const double f = (double)j / poses;
                const double tip[3] = {m.from[0] + f * m.d[0], m.from[1] + f * m.d[1],
                                       m.from[2] + f * m.d[2]};
                work_cut_at_pose(w, tip, axis);
            }
        }
        dexel_setup_views(w);
        return all_lines();
    }
};

TEST_F(CutSweep, AStepRemovesWhatItsPosesSweepAndNoMore)
{
    const Move moves[] = {
        {"along X", {3, 8, 6}, {9, 0, 0}, {0, 0, 1}},
        {"across the grid in X and Y", {3, 4, 6}, {8, 7, 0}, {0, 0, 1}},
        {"a ramp", {3, 5, 9}, {8, 3, -4}, {0, 0, 1}},
        {"a plunge", {8, 8, 14}, {0, 0, -7}, {0, 0, 1}},
        {"tilted, across its axis", {4, 4, 7}, {6, -3, 1.2}, {0.3, 0.2, 1}},
        {"tilted, obliquely", {4, 5, 9}, {7, 4, -3}, {-0.4, 0.3, 1}},
        {"tilted, along its axis", {8, 7, 12}, {-1.2, 0.9, -6}, {0.2, -0.15, 1}},
        {"lying, along Y", {2, 3, 6}, {0, 9, 0.5}, {1, 0, 0.001}},
    };
    for (const Shape& sh : ALL_SHAPES) {
        make(sh);
        for (const Move& m : moves) {
            SCOPED_TRACE(std::string(sh.name) + ", " + m.name);
            expect_swept_like_poses(m);
        }
    }
}

// A move cut as many short steps in a run, each leaving the pose the step before took whole (so
// that the step need not take it again), removes what its poses sweep: a ball's step answers
// many lines from one of its pieces alone, chosen by where the line meets the move, which shows
// here with the tool upright, upside down and lying, and moves that climb, fall and keep level.
TEST_F(CutSweep, AMoveCutAsManyStepsRemovesWhatItsPosesSweep)
{
    // The ball with a neck grazed the Z lines at its radius on the falling move before a touch
    // was judged by its depth (its swept ends spanned the side face between them); the bull
    // moving along its tilted axis is in AStepRemovesWhatItsPosesSweepAndNoMore.
    const Shape shapes[] = {
        {"ball", TOOL_BALL, 3, 0, 0, false},
        {"bull", TOOL_BULL, 1, 0, 0, false},
        {"ball with a neck", TOOL_BALL, 3, 0, 0, true},
    };
    const Move moves[] = {
        {"falling along X", {3, 8, 9}, {9, 0, -4}, {0, 0, 1}},
        {"climbing obliquely", {3, 4, 5}, {8, 7, 3}, {0, 0, 1}},
        {"level along Y", {8, 3, 6}, {0, 9, 0}, {0, 0, 1}},
        {"upside down, falling", {3, 5, 5}, {9, 4, -2}, {0, 0, -1}},
        {"lying along X, climbing in Y", {3, 3, 6}, {0, 9, 2}, {1, 0, 0}},
        {"lying against X, falling in Z", {13, 7, 9}, {0, 2, -5}, {-1, 0, 0}},
    };
    for (const Shape& sh : shapes) {
        make(sh);
        for (const Move& m : moves) {
            SCOPED_TRACE(std::string(sh.name) + ", " + m.name);
            expect_swept_like_poses(m, 24);
        }
    }
}

// An arc's step across its lowest point falls or rises by a few nanometres, so the tool's flat
// ends are swept all but in their own planes. Along the tool's axis that step takes what the
// level step takes: nothing beyond the tool's reach, and the same depth within it.
TEST_F(CutSweep, AStepAllButLevelTakesAlongTheAxisWhatTheLevelStepTakes)
{
    const Move moves[] = {
        {"along X", {3, 8, 6}, {9, 0, 0}, {0, 0, 1}},
        {"across the grid", {3, 4, 6}, {8, 7, 0}, {0, 0, 1}},
    };
    const double falls[] = {4e-9, -4e-9, 1e-7};
    const auto along_z = [](const Lines& all) {
        Lines out;
        size_t k = 0;
        for (const DexelView& v : g_dexel_views) {
            const size_t n = (size_t)v.n_a * v.n_b;
            if (v.line_axis == 2)
                out.assign(all.begin() + k, all.begin() + k + n);
            k += n;
        }
        return out;
    };
    for (const Shape& sh : ALL_SHAPES) {
        make(sh);
        for (const Move& m : moves) {
            const Lines level = along_z(after(m, 0));
            for (const double fall : falls) {
                char trace[96];
                std::snprintf(trace, sizeof trace, "%s, %s, falling %g mm", sh.name, m.name, fall);
                SCOPED_TRACE(trace);
                Move tilted = m;
                tilted.d[2] = -fall;
                const Lines lines = along_z(after(tilted, 0));
                ASSERT_EQ(lines.size(), level.size());
                ASSERT_FALSE(lines.empty());
                int32_t differ = 0;
                for (size_t k = 0; k < lines.size(); k++)
                    differ += std::fabs(length(lines[k]) - length(level[k])) > 1e-5;
                EXPECT_EQ(differ, 0);
            }
        }
    }
}

// A step that rises or falls by a hair's breadth across the tool's axis (an arc's step across
// its lowest point, a level move through a rotary table's rounding) sweeps what its poses sweep,
// to within 0.0001 mm along any line and the crests between the poses.
TEST_F(CutSweep, AStepAllButLevelRemovesWhatItsPosesSweep)
{
    const double rises[] = {1e-5, 1e-6, -4e-9};
    for (const Shape& sh : ALL_SHAPES) {
        make(sh);
        for (const int path : {0, 1, 2})
            for (const double rise : rises) {
                // Tilted: the axis (0.3, 0.2, 1) and a move of 9 across it, (1, 0, -0.3)
                // normalised, that rises along it.
                const double n = std::sqrt(1.13), u = 9.0 / std::sqrt(1.09);
                const Move moves[] = {
                    {"along X", {3.1, 8.2, 6.2}, {9, 0, rise}, {0, 0, 1}},
                    {"across the grid", {3.1, 4.2, 6.2}, {8, 7, rise}, {0, 0, 1}},
                    {"tilted", {3.1, 7.2, 7.2},
                     {u + rise * 0.3 / n, rise * 0.2 / n, -0.3 * u + rise / n}, {0.3, 0.2, 1}},
                };
                const Move& m = moves[path];
                char trace[96];
                std::snprintf(trace, sizeof trace, "%s, %s, rising %g mm", sh.name, m.name, rise);
                SCOPED_TRACE(trace);
                const Lines swept = after(m, 0), poses = after(m, 2000);
                ASSERT_EQ(swept.size(), poses.size());
                int32_t kept = 0, over = 0;
                for (size_t k = 0; k < swept.size(); k++) {
                    for (const Interval& i : swept[k])
                        kept += !std::any_of(poses[k].begin(), poses[k].end(), [&](const Interval& o) {
                            return i.lo >= o.lo - 1e-4 && i.hi <= o.hi + 1e-4;
                        });
                    over += length(poses[k]) - length(swept[k]) > 0.02;
                }
                EXPECT_EQ(kept, 0);
                EXPECT_EQ(over, 0);
            }
    }
}

struct Arc {
    const char* name;
    int32_t axis;               // the work axis it turns about
    std::array<double, 3> centre;
    double radius, from, to;    // degrees, counter-clockwise about the axis
    std::array<double, 3> tool; // the tool's axis
};

// A step on an arc whose axis runs along a grid axis, the tool's axis along it, is swept along
// the arc itself: the tool turned about the arc's axis. Against the same arc cut as 600 poses,
// it keeps nothing they removed and removes no more than their crests.
class CutArcSweep : public CutSweep {
protected:
    void tip_at(const Arc& a, double deg, double out[3]) const
    {
        const int32_t i = (a.axis + 1) % 3, j = (a.axis + 2) % 3;
        const double f = deg * 3.14159265358979323846 / 180.0;
        out[i] = a.centre[i] + a.radius * std::cos(f);
        out[j] = a.centre[j] + a.radius * std::sin(f);
        out[a.axis] = a.centre[a.axis];
    }
    Lines after_arc(const Arc& a, int poses, int steps)
    {
        WorkModel* w = box(16, 16, 12, 0.5);
        double axis[3] = {a.tool[0], a.tool[1], a.tool[2]};
        if (poses == 0) {
            work_cut_track(true);
            CutArc arc{};
            arc.axis[a.axis] = 1.0;
            std::copy(a.centre.begin(), a.centre.end(), arc.centre);
            CutFrom from{};
            tip_at(a, a.from, from.tip);
            std::copy(axis, axis + 3, from.axis);
            for (int s = 1; s <= steps; s++) {
                double tip[3];
                tip_at(a, a.from + (a.to - a.from) * s / steps, tip);
                EXPECT_TRUE(work_cut_arc_applies(w, from, arc, tip, axis));
                work_cut_path(w, from, nullptr, 0, &arc, tip, axis);
                std::copy(tip, tip + 3, from.tip);
            }
            work_cut_track(false);
        } else {
            for (int k = 0; k <= poses; k++) {
                double tip[3];
                tip_at(a, a.from + (a.to - a.from) * k / poses, tip);
                work_cut_at_pose(w, tip, axis);
            }
        }
        dexel_setup_views(w);
        return all_lines();
    }
    void expect_arc_like_poses(const Arc& a, int steps)
    {
        expect_like_poses(after_arc(a, 0, steps), after_arc(a, 600, 0));
    }
};

TEST_F(CutArcSweep, AnArcStepRemovesWhatItsPosesSweepAndNoMore)
{
    const Arc arcs[] = {
        {"about Z, counter-clockwise", 2, {8, 8, 6}, 4.5, 10, 80, {0, 0, 1}},
        {"about Z, clockwise, tighter than the tool", 2, {8, 8, 7}, 1.5, 200, 125, {0, 0, 1}},
        {"about Z, upside down", 2, {8, 8, 6}, 4, -30, 40, {0, 0, -1}},
        {"about Y, the tool lying along it", 1, {8, 3, 6}, 3.5, 100, 170, {0, 1, 0}},
        {"about X, the tool against it", 0, {13, 8, 6}, 3, 260, 330, {-1, 0, 0}},
    };
    for (const Shape& sh : ALL_SHAPES) {
        make(sh);
        for (const Arc& a : arcs) {
            SCOPED_TRACE(std::string(sh.name) + ", " + a.name);
            expect_arc_like_poses(a, 1);
            expect_arc_like_poses(a, 3);
        }
    }
}

// Lines on the outer wall an arc's sweep leaves (a Z line along it, a Y line across the arc's
// axis tangent to it), inside it by a rounding-sized depth, only touch the swept solid: they keep
// their material.
TEST_F(CutArcSweep, LinesTheArcsWallOnlyTouchesKeepTheirMaterial)
{
    tool(1, TOOL_FLAT, 6, 0, 12);
    select(1);
    const Arc a{"about Z", 2, {8, 8, 6}, 4.5 + 1e-12, -40, 40, {0, 0, 1}};
    after_arc(a, 0, 1);
    const WorkModel* w = &g_works[0];
    // The wall's radius 7.5 from (8, 8): X 15.5 at Y 8, a grid point at pitch 0.5.
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, 16 * w->nx + 31), (std::vector<double>{0, 12}));
    // The Y line at X 15.5, Z 8 (index j along X, i along Z).
    EXPECT_EQ(line_of(w->y_counts, w->y_depths, 31 * w->nz + 16), (std::vector<double>{0, 16}));
    // The Z line half a pitch inside the wall is cut from the tip up.
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, 16 * w->nx + 30), (std::vector<double>{0, 6}));
}

// The shank stages and the arbor cut with the cutter when ARBOR CHECK cuts: they sweep too.
TEST_F(CutSweep, TheShankAndTheArborSweepWithTheCutter)
{
    g_check_switches.arbor_check_mode = 2;
    // A D4 flat end mill of length 6 on a shank of D6 from 3 (LENGTH2), in an arbor of a cone
    // from D8 to D12 over 2, then D12 over 4.
    tool(1, TOOL_FLAT, 4, 0, 2);
    g_tool_lengths[1] = {TOOL_LEN_2, {6, 3, 0, 0, 0, 6}, -1};
    ArborDef& a = g_tool_arbors[1];
    a = ArborDef{};
    a.present = 1;
    a.mode = 2;
    a.count = 2;
    a.diameter[0] = 8;
    a.diameter[1] = 12;
    a.flag[0] = 1;
    a.length[0] = 2;
    a.length[1] = 4;
    select(1);
    const Move moves[] = {
        {"a ramp", {2, 5, 8}, {9, 4, -3}, {0, 0, 1}},
        {"tilted, obliquely", {4, 5, 7}, {7, 4, -2}, {-0.4, 0.3, 1}},
        {"along Y", {8, 2, 4}, {0, 11, 0}, {0, 0, 1}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        expect_swept_like_poses(m);
    }
}

// A T-THROW is more than convex parts: its step is cut as poses no farther apart than the work
// pitch, so a wall thinner than the step but wider than the pitch cannot stand between two.
TEST_F(CutSweep, ACutterOfMoreThanConvexPartsIsCutAtPosesAPitchApart)
{
    ToolDef& t = tool(1, TOOL_TTHROW, 4, 2, 4);
    t.upper_corner_radius = 2;
    t.disc_width = 4;
    t.shaft_diameter = 2;
    select(1);
    // A wall 0.75 thick from X 7.6 to 8.35, all of the block's height.
    WorkModel* w = box(16, 16, 12, 0.5);
    const double wall_lo = 7.6, wall_hi = 8.35;
    auto wall_left = [&] {
        // The X line through the disc's path at Y 8, Z 6.
        const std::vector<double> l = line_of(w->x_counts, w->x_depths, 12 * w->ny + 16);
        for (size_t i = 0; i + 1 < l.size(); i += 2)
            if (l[i] < wall_hi && l[i + 1] > wall_lo)
                return true;
        return false;
    };
    // Cut everything but the wall out of the X line first, then move the disc across it in one
    // step of 6 whose ends stand clear of it.
    const std::vector<double> keep = {wall_lo, wall_hi};
    const int32_t k = 12 * w->ny + 16;
    ASSERT_TRUE(dexel_put_ray(k, WORK_STRIDE, w->x_counts, w->x_depths, w->x_colours, w->x_ids,
                              keep.data(), std::vector<uint8_t>(2).data(),
                              std::vector<int32_t>(2).data(), 2));
    ASSERT_TRUE(wall_left());
    CutFrom from{};
    from.tip[0] = 5;
    from.tip[1] = 8;
    from.tip[2] = 4;
    from.axis[2] = 1;
    const double to[3] = {11, 8, 4}, axis[3] = {0, 0, 1};
    work_cut_swept(w, &from, to, axis);
    EXPECT_FALSE(wall_left());
}

// A step that turns the tool is cut in sub-steps, each pose swept on its own axis over the
// stretch nearest it: against the same turn cut as thousands of poses, it leaves on no line
// more than the crests between two of them, and takes less than the work pitch beyond them.
TEST_F(CutSweep, AStepThatTurnsTheToolLeavesNoMoreThanItsCrests)
{
    tool(1, TOOL_FLAT, 4, 0, 8);
    select(1);
    // Off the grid's lines: a line lying exactly on the tool's side is a touch either way.
    const Move turn{"a turn", {4.13, 8.13, 5.13}, {6, 0, 1}, {0, 0, 1}};
    auto run = [&](int poses) {
        WorkModel* w = box(16, 16, 12, 0.5);
        const double to[3] = {10.13, 8.13, 6.13};
        // The axis turns from upright to 40 degrees towards X about the step.
        const double a1[3] = {std::sin(0.7), 0.0, std::cos(0.7)};
        if (poses == 0) {
            CutFrom from{};
            for (int k = 0; k < 3; k++)
                from.tip[k] = turn.from[k];
            from.axis[2] = 1;
            work_cut_swept(w, &from, to, a1);
        } else {
            for (int j = 0; j <= poses; j++) {
                const double f = (double)j / poses;
                double tip[3], u[3];
                for (int k = 0; k < 3; k++) {
                    tip[k] = turn.from[k] + f * (to[k] - turn.from[k]);
                    u[k] = (k == 2 ? 1.0 - f : 0.0) + f * a1[k];
                }
                const double n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
                for (double& c : u)
                    c /= n;
                work_cut_at_pose(w, tip, u);
            }
        }
        dexel_setup_views(w);
        return all_lines();
    };
    const Lines swept = run(0);
    const Lines poses = run(2000);
    double left = 0.0, over = 0.0;
    for (size_t k = 0; k < swept.size(); k++) {
        left = std::max(left, length(swept[k]) - length(poses[k]));
        over = std::max(over, length(poses[k]) - length(swept[k]));
    }
    // The turn within a sub-step strays from the true sweep by no more than the crests between
    // two poses, and takes no more than the work pitch beyond it.
    EXPECT_LT(left, 0.001);
    EXPECT_LT(over, 0.5);
}

// A turning step of a ball, or of a flat end whose rim tilts as it turns, leaves every vertical
// line's floor within 0.0005 mm of the tool's true sweep, above it or below it: measured square
// to the sweep, as the distance from the floor's point to the nearest of thousands of poses
// along the turn. The material meets the end alone, or the end and the cylinder of its radius
// above it.
TEST_F(CutSweep, ABallTurningInTheMaterialLeavesTheFloorOfItsTrueSweep)
{
    struct Case {
        const char* what;
        bool flat;
        double z;       // the tip's height; the block's top is 12
        double tilt;    // the turn towards X, radians
        double dy;      // the move across the turn's plane, besides 2 along X
        double most;    // how far the floor may lie from the true sweep
    };
    // A turn too steep for the sub-steps a step takes at most keeps within the balls' stray
    // over them: the axis's fastest turn, 2 tan(tilt / 2), times half its reach in the grid
    // beyond the ball's centre, over twice 1,024. Tilted 0.8 from the tip at 9.7, the axis
    // leaves the grid widened by the radius (up to 15) 7.61 up.
    const double beyond = 2.0 * std::tan(0.4) * (7.61 - 3.0) / 2.0 / (2.0 * SUB_STEPS_MOST);
    const Case cases[] = {
        {"the ball 0.5 in", false, 11.5, 0.1, 0.0, 0.0005},
        {"the ball and its side 6 in", false, 6.0, 0.1, 0.0, 0.0005},
        {"a steep turn 2 in", false, 10.0, 0.35, 0.0, 0.0005},
        {"a steeper turn 2 in", false, 10.0, 0.4, 0.0, 0.0005},
        {"a turn too steep for the sub-steps, 2 in", false, 10.0, 0.8, 0.0, beyond},
        // The tool twists: it moves across the plane it turns in.
        {"a twist 6 in", false, 6.0, 0.1, 1.5, 0.0005},
        {"a twist 10 in", false, 2.0, 0.09, 1.5, 0.0005},
        {"a steeper twist 6 in", false, 6.0, 0.15, -2.0, 0.0005},
        {"a flat end 0.5 in", true, 11.5, 0.1, 0.0, 0.0005},
        {"a flat end and its side 6 in", true, 6.0, 0.1, 0.0, 0.0005},
        {"a flat end twisting 6 in", true, 6.0, 0.1, 1.5, 0.0005},
        {"a flat end twisting steeper 4 in", true, 8.0, 0.2, -2.0, 0.0005},
    };
    constexpr int POSES = 2000;
    for (const Case& c : cases) {
        const double from[3] = {6.13, 8.07, c.z}, to[3] = {8.13, 8.07 + c.dy, c.z - 0.3};
        const double a1[3] = {std::sin(c.tilt), 0.0, std::cos(c.tilt)};
        auto pose = [&](int j, double tip[3], double u[3]) {
            const double t = (double)j / POSES;
            for (int k = 0; k < 3; k++) {
                tip[k] = from[k] + t * (to[k] - from[k]);
                u[k] = (k == 2 ? 1.0 - t : 0.0) + t * a1[k];
            }
            const double n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
            for (int k = 0; k < 3; k++)
                u[k] /= n;
        };
        // How far q lies outside the tool at pose j (inside: < 0), the end's centre `end` up
        // from the tip: the ball and the cylinder above it, or the flat end's cylinder.
        const double end = c.flat ? 0.0 : 3.0;
        auto outside = [&](const double q[3], int j) {
            double tip[3], u[3];
            pose(j, tip, u);
            double w[3], h = 0.0;
            for (int k = 0; k < 3; k++) {
                w[k] = q[k] - tip[k] - end * u[k];
                h += w[k] * u[k];
            }
            const double across = std::sqrt(std::pow(w[0] - h * u[0], 2) +
                                            std::pow(w[1] - h * u[1], 2) +
                                            std::pow(w[2] - h * u[2], 2));
            if (!c.flat)
                return h >= 0.0 ? across - 3.0 : std::sqrt(across * across + h * h) - 3.0;
            if (h >= 0.0)
                return across > 3.0 ? across - 3.0 : -std::min(3.0 - across, h);
            return std::hypot(std::max(across - 3.0, 0.0), h);
        };
        tool(1, c.flat ? TOOL_FLAT : TOOL_BALL, 6, c.flat ? 0 : 3, 20);
        select(1);
        WorkModel* w = box(20, 16, 12, 0.25);
        CutFrom f{};
        std::copy(from, from + 3, f.tip);
        f.axis[2] = 1;
        work_cut_swept(w, &f, to, a1);
        dexel_setup_views(w);
        const DexelView& v = g_dexel_views[DEXEL_VIEW_Z];
        double left = 0.0, over = 0.0;
        for (int32_t j = 0; j < v.n_b; j++)
            for (int32_t i = 0; i < v.n_a; i++) {
                const int32_t k = j * v.n_a + i;
                const double* d = dexel_line_depths(k, v.stride, v.counts, v.depths);
                // Lines farther from the path than the tool's reach keep the block's top.
                if (v.counts[k] == 0 || std::fabs(v.coord_a[i] - 7.5) > 6.0 ||
                    std::fabs(v.coord_b[j] - 8.8) > 4.5)
                    continue;
                const double q[3] = {v.coord_a[i], v.coord_b[j], d[v.counts[k] - 1]};
                double nearest = HUGE_VAL;
                for (int p = 0; p <= POSES; p++)
                    nearest = std::min(nearest, outside(q, p));
                // A floor the cut made lies on the sweep; an untouched top lies outside it.
                if (q[2] < 12.0)
                    over = std::max(over, nearest);
                left = std::max(left, -nearest);
            }
        EXPECT_LT(left, c.most) << c.what;
        EXPECT_LT(over, c.most) << c.what;
    }
}

} // namespace
