// Straight slots through a box: the volume each line family loses matches the analytic swept
// volume within the grid error, for flat, ball and bull end mills, vertical and tilted; the
// three families agree point by point afterwards; a threaded cut gives the same bits as a
// sequential one.
#include "cut_fixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>

namespace {

constexpr double BOX_X = 20, BOX_Y = 16, BOX_Z = 10;

struct Pt {
    double x, z;
};

// Area of a polygon clipped to the box section [0, BOX_X] x [0, BOX_Z].
double clipped_area(std::vector<Pt> poly)
{
    auto clip = [&](std::function<bool(Pt)> in, std::function<Pt(Pt, Pt)> cross) {
        std::vector<Pt> out;
        for (size_t i = 0; i < poly.size(); i++) {
            const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
            if (in(b)) {
                if (!in(a))
                    out.push_back(cross(a, b));
                out.push_back(b);
            } else if (in(a)) {
                out.push_back(cross(a, b));
            }
        }
        poly = out;
    };
    auto at_x = [](double x) {
        return [x](Pt a, Pt b) { return Pt{x, a.z + (b.z - a.z) * (x - a.x) / (b.x - a.x)}; };
    };
    auto at_z = [](double z) {
        return [z](Pt a, Pt b) { return Pt{a.x + (b.x - a.x) * (z - a.z) / (b.z - a.z), z}; };
    };
    clip([](Pt p) { return p.x >= 0; }, at_x(0));
    clip([](Pt p) { return p.x <= BOX_X; }, at_x(BOX_X));
    clip([](Pt p) { return p.z >= 0; }, at_z(0));
    clip([](Pt p) { return p.z <= BOX_Z; }, at_z(BOX_Z));
    double area = 0;
    for (size_t i = 0; i < poly.size(); i++) {
        const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
        area += a.x * b.z - b.x * a.z;
    }
    return std::fabs(area) / 2;
}

// The tool's outline in its meridian plane (radius rho(h) at height h above the tip), tilted
// by `tilt` degrees about Y and placed at the tip: the cross-section swept by a move along Y.
double swept_section(std::function<double(double)> rho, double tip_x, double tip_z, double tilt)
{
    const double c = std::cos(tilt * M_PI / 180), s = std::sin(tilt * M_PI / 180);
    std::vector<Pt> side;
    const int n = 4000;
    for (int i = 0; i <= n; i++) {
        const double h = 6.0 * i / n;
        side.push_back({rho(h), h});
    }
    side.push_back({rho(6.0), 40.0});
    std::vector<Pt> poly;
    for (const Pt& p : side)
        poly.push_back(p);
    for (auto it = side.rbegin(); it != side.rend(); ++it)
        poly.push_back({-it->x, it->z});
    for (Pt& p : poly) {
        const Pt q{p.x * c + p.z * s, -p.x * s + p.z * c};
        p = {tip_x + q.x, tip_z + q.z};
    }
    return clipped_area(poly);
}

struct ToolCase {
    const char* name;
    int type;
    float r;
    std::function<double(double)> rho;
};

const ToolCase TOOLS[] = {
    {"flat", TOOL_FLAT, 0, [](double) { return 3.0; }},
    {"ball", TOOL_BALL, 3, [](double h) { return h < 3 ? std::sqrt(9 - (3 - h) * (3 - h)) : 3.0; }},
    {"bull", TOOL_BULL, 1, [](double h) { return h < 1 ? 2 + std::sqrt(1 - (1 - h) * (1 - h)) : 3.0; }},
};

class CutSlot : public CutTest {
protected:
    // Moves the tool along Y through the whole box (from outside to outside) with its tip at
    // (10.1, y, 6.1), off the grid, and its axis tilted about Y.
    void slot(WorkModel* w, double tilt, double pitch)
    {
        const double a = tilt * M_PI / 180;
        for (double y = -6; y <= BOX_Y + 6 + 1e-9; y += pitch)
            cut(w, 10.1, y, 6.1, std::sin(a), 0, std::cos(a));
    }
    // Inside/outside of grid point (i, j, k) on each family's line; -1 when a boundary lies
    // within 1.5 cells on one of them.
    static int verdict(const int32_t* counts, const double* depths, int32_t line, double v,
                       double pitch)
    {
        const double* d = dexel_line_depths(line, WORK_STRIDE, counts, depths);
        bool in = false;
        for (int32_t c = 0; c < counts[line]; c++) {
            if (std::fabs(d[c] - v) < 1.5 * pitch)
                return -1;
            if (c % 2 == 0 && d[c] <= v && v <= d[c + 1])
                in = true;
        }
        return in ? 1 : 0;
    }
};

} // namespace

TEST_F(CutSlot, SweptVolumeAndFamilies)
{
    const double pitch = 0.25;
    for (const ToolCase& tc : TOOLS) {
        for (double tilt : {0.0, 30.0}) {
            SCOPED_TRACE(std::string(tc.name) + (tilt == 0 ? " vertical" : " tilted"));
            tool(1, tc.type, 6, tc.r, 12);
            select(1);
            WorkModel* w = box(BOX_X, BOX_Y, BOX_Z, pitch);
            double before[3];
            for (int v = 0; v < 3; v++)
                before[v] = family_volume(w, v);
            slot(w, tilt, pitch);
            const double section = swept_section(tc.rho, 10.1, 6.1, tilt);
            const double expected = section * BOX_Y;
            // Boundary cells of the section's outline (within the box) along the slot.
            const double tolerance = 0.1 * pitch * (2 * 4 + 6 / std::cos(tilt * M_PI / 180) + 2) * BOX_Y;
            for (int v = 0; v < 3; v++) {
                const double removed = before[v] - family_volume(w, v);
                EXPECT_NEAR(removed, expected, tolerance) << "family " << v;
            }

            // The three families agree at every grid point away from boundaries.
            int disagree = 0, tested = 0;
            for (int32_t k = 0; k < w->nz; k++)
                for (int32_t j = 0; j < w->ny; j++)
                    for (int32_t i = 0; i < w->nx; i++) {
                        const int z = verdict(w->z_counts, w->z_depths, j * w->nx + i, w->coord_z[k], pitch);
                        const int x = verdict(w->x_counts, w->x_depths, k * w->ny + j, w->coord_x[i], pitch);
                        const int y = verdict(w->y_counts, w->y_depths, i * w->nz + k, w->coord_y[j], pitch);
                        if (z < 0 || x < 0 || y < 0)
                            continue;
                        tested++;
                        disagree += !(z == x && x == y);
                    }
            EXPECT_GT(tested, 10000);
            EXPECT_EQ(disagree, 0);
        }
    }
}

TEST_F(CutSlot, ThreadedAndBoundedCutIsBitIdentical)
{
    // The reference visits every line of the boxes on one thread; the fast cut bounds the rows
    // and spreads them over threads. Tilted tools, so that tori, long lines and many rows are
    // involved.
    auto run = [&](int32_t threads, int32_t bounds, std::vector<double>* steps) {
        g_settings.thread_count = threads;
        g_cut_plain = !bounds;
        WorkModel* w = box(BOX_X, BOX_Y, BOX_Z, 0.2);
        const double a = 35 * M_PI / 180;
        for (double y = -4; y <= 20; y += 0.7) {
            cut(w, 10 + 0.3 * y, y, 5 - 0.1 * y, std::sin(a), 0.2, std::cos(a));
            steps->push_back(g_step_volume);
            for (int v = 0; v < 3; v++) {
                steps->push_back(g_dexel_views[v].removed_volume);
                steps->push_back(g_dexel_views[v].removed_ends);
            }
        }
        return view_lines();
    };
    // Besides flat, ball and bull: a pointed drill (its tip lies below the corner's box), a
    // tapered ball and a VERTICAL with its core ends.
    struct Shape {
        const char* name;
        int type;
        float r, bottom_angle, side_angle;
    };
    const Shape shapes[] = {
        {"flat", TOOL_FLAT, 0, 0, 0},           {"ball", TOOL_BALL, 3, 0, 0},
        {"bull", TOOL_BULL, 1, 0, 0},           {"drill", TOOL_GENERAL, 0, 59, 0},
        {"taperball", TOOL_TAPERBALL, 1, 0, 10}, {"vertical", TOOL_VERTICAL, 0, 0, 0},
    };
    for (const Shape& sh : shapes) {
        SCOPED_TRACE(sh.name);
        ToolDef& t = tool(1, sh.type, 6, sh.r, 12);
        t.bottom_angle = sh.bottom_angle;
        t.side_angle = sh.side_angle;
        select(1);
        std::vector<double> steps1, steps4;
        const int64_t tested0 = g_cut_lines_tested;
        const std::vector<double> one = run(1, 0, &steps1);
        const int64_t tested1 = g_cut_lines_tested;
        const std::vector<double> four = run(4, 1, &steps4);
        g_cut_plain = 0;
        // The bounds leave out lines outside the tool's shadow and lines the open shank passes
        // high above.
        EXPECT_LT(g_cut_lines_tested - tested1, tested1 - tested0);
        ASSERT_EQ(one.size(), four.size());
        EXPECT_EQ(std::memcmp(one.data(), four.data(), one.size() * sizeof(double)), 0);
        EXPECT_GT(*std::max_element(steps1.begin(), steps1.end()), 1.0);
        ASSERT_EQ(steps1.size(), steps4.size());
        EXPECT_EQ(std::memcmp(steps1.data(), steps4.data(), steps1.size() * sizeof(double)), 0);
    }
}

TEST_F(CutSlot, RandomPosesBoundedCutIsBitIdentical)
{
    // Poses anywhere in and around a block, axes in every direction (also along the lines and
    // pointing down), tool shapes of every ordinary recipe, some with a neck: the bounded cut
    // on four threads leaves the same bits and sums as the whole-box cut on one.
    struct Shape {
        int type;
        float r, bottom_angle, side_angle;
    };
    const Shape shapes[] = {{TOOL_FLAT, 0, 0, 0},       {TOOL_BALL, 3, 0, 0},
                            {TOOL_BULL, 1, 0, 0},       {TOOL_GENERAL, 0, 59, 0},
                            {TOOL_TAPERBALL, 1, 0, 10}, {TOOL_VERTICAL, 0, 0, 0},
                            {TOOL_OVAL, 2, 0, 0},       {TOOL_GENERAL, 1.5f, 30, 5}};
    std::mt19937 rng(999);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int scene = 0; scene < 24; scene++) {
        const Shape& sh = shapes[scene % 8];
        SCOPED_TRACE(scene);
        ToolDef& t = tool(1, sh.type, 6, sh.r, 12);
        t.bottom_angle = sh.bottom_angle;
        t.side_angle = sh.side_angle;
        if (scene % 3 == 1) {
            // A neck of diameter 4 above the flutes.
            g_tool_lengths[1].value[5] = 20;
            g_tool_lengths[1].sub_value = 4;
        }
        select(1);
        if (scene % 3 == 1) {
            EXPECT_EQ(g_cur_tool_state.has_neck, 1);
        }
        std::vector<std::array<double, 6>> poses;
        for (int i = 0; i < 20; i++) {
            double ax = u(rng), ay = u(rng), az = u(rng);
            if (scene % 5 == 0) {
                ax = ay = 0;
                az = 1;
            } else if (scene % 7 == 0) {
                ax = i % 2 ? 1 : -1;
                ay = az = 0;
            }
            poses.push_back({6 + 8 * u(rng), 5 + 7 * u(rng), 4 + 6 * u(rng), ax, ay, az});
        }
        auto run = [&](int32_t threads, int32_t bounds) {
            g_settings.thread_count = threads;
            g_cut_plain = !bounds;
            WorkModel* w = box(12, 10, 8, 0.3);
            std::vector<double> out;
            for (const auto& p : poses) {
                cut(w, p[0], p[1], p[2], p[3], p[4], p[5]);
                out.push_back(g_step_volume);
                for (const DexelView& v : g_dexel_views) {
                    out.push_back(v.removed_volume);
                    out.push_back(v.removed_ends);
                }
            }
            const std::vector<double> lines = view_lines();
            out.insert(out.end(), lines.begin(), lines.end());
            return out;
        };
        const std::vector<double> whole = run(1, 0);
        const std::vector<double> bounded = run(4, 1);
        g_cut_plain = 0;
        ASSERT_EQ(whole.size(), bounded.size());
        EXPECT_EQ(std::memcmp(whole.data(), bounded.data(), whole.size() * sizeof(double)), 0);
    }
}
