/*
 * Builds box and cylinder work models and checks the three families of lines, along X, Y and Z,
 * that describe the same solid. Each line is a flat list of values in pairs, start and end of a
 * stretch of material. Exact cases compare grid sizes and single lines with hand-computed numbers.
 * The two helpers then take the model as a whole: one sums a family into a volume, the other
 * compares the families' verdicts at grid points. The last tests cover definitions that must be
 * refused and the choice of pitch from global settings.
 */
#include "work_fixture.h"

#include "defs/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Volume of one family with the border weights of the grid (border lines 1/2, corners 1/4).
double family_volume(const WorkModel* w, int axis)
{
    // The cyclic order matches the arguments of the line helpers: axis 0 gives (y, z), axis 1
    // gives (z, x), axis 2 gives (x, y).
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const int32_t n[3] = {w->nx, w->ny, w->nz};
    double sum = 0.0;
    for (int32_t gu = 0; gu < n[u]; gu++) {
        for (int32_t gv = 0; gv < n[v]; gv++) {
            std::vector<double> line;
            if (axis == 2)
                line = z_line(w, u == 0 ? gu : gv, u == 0 ? gv : gu);
            else if (axis == 0)
                line = x_line(w, gu, gv);    // u = y, v = z
            else
                line = y_line(w, gu, gv);    // u = z, v = x
            // A line stands for one pitch square, but only half of it lies within the grid on a
            // border and a quarter in a corner. Thus 101 lines across 100 mm at pitch 1 count as
            // 100.
            double weight = 1.0;
            if (gu == 0 || gu == n[u] - 1)
                weight *= 0.5;
            if (gv == 0 || gv == n[v] - 1)
                weight *= 0.5;
            // Testing i + 1 against the size, not i against size - 1, keeps an empty line from
            // wrapping the unsigned subtraction.
            for (size_t i = 0; i + 1 < line.size(); i += 2)
                sum += weight * (line[i + 1] - line[i]);
        }
    }
    return sum * w->pitch_sq;
}

// Inside verdict of value x on a line, and its distance to the nearest boundary.
bool inside(const std::vector<double>& line, double x, double* dist)
{
    *dist = std::numeric_limits<double>::infinity();
    bool in = false;
    // Both ends count as inside. An empty line leaves the verdict false and the distance infinite.
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
        in = in || (line[i] <= x && x <= line[i + 1]);
        *dist = std::min({*dist, std::fabs(x - line[i]), std::fabs(x - line[i + 1])});
    }
    return in;
}

// Every grid point far (more than a pitch) from the boundaries on its three lines gets the
// same verdict from all three families. Returns the number of points compared.
int check_families_agree(const WorkModel* w)
{
    // The caller has to test this count: with no point far enough from the boundaries, the loops
    // would compare nothing and still pass.
    int compared = 0;
    for (int32_t i = 0; i < w->nx; i++)
        for (int32_t j = 0; j < w->ny; j++)
            for (int32_t k = 0; k < w->nz; k++) {
                double dz, dx, dy;
                // The same point (i, j, k) is looked up in each family, so the index pairs rotate:
                // (x, y), then (y, z), then (z, x).
                bool vz = inside(z_line(w, i, j), w->coord_z[k], &dz);
                bool vx = inside(x_line(w, j, k), w->coord_x[i], &dx);
                bool vy = inside(y_line(w, k, i), w->coord_y[j], &dy);
                // All three distances must exceed the pitch, as the families may disagree close to
                // a wall. An empty line gives infinity and so never excludes a point by itself.
                if (dz > w->pitch && dx > w->pitch && dy > w->pitch) {
                    EXPECT_EQ(vz, vx) << i << "," << j << "," << k;
                    EXPECT_EQ(vz, vy) << i << "," << j << "," << k;
                    compared++;
                }
            }
    return compared;
}

} // namespace

TEST(WorkCreate, BoxGridAndLines)
{
    ScopedWork w;
    ASSERT_EQ(make_box(w.get(), 100, 100, 30, 1), 1);
    // 100 mm at pitch 1 is 100 cells, hence 101 grid lines; the 30 mm height gives 31.
    EXPECT_EQ(w->nx, 101);
    EXPECT_EQ(w->ny, 101);
    EXPECT_EQ(w->nz, 31);
    for (int32_t k = 0; k < w->z_line_count; k++)
        ASSERT_EQ(w->z_counts[k], 2);
    for (int32_t k = 0; k < w->x_line_count; k++)
        ASSERT_EQ(w->x_counts[k], 2);
    for (int32_t k = 0; k < w->y_line_count; k++)
        ASSERT_EQ(w->y_counts[k], 2);
    EXPECT_EQ(z_line(w.get(), 50, 50), (std::vector<double>{0, 30}));
    EXPECT_EQ(w->range_last[2], 30);
    EXPECT_EQ(w->mat_max[1], 100.0);
    EXPECT_EQ(family_volume(w.get(), 2), 300000.0);

    ScopedWork h;
    // A height that is no multiple of the pitch: 10.5 needs 11 cells, so 12 grid planes, and the
    // last plane lies above the material. The Z lines still end at 10.5, not at a grid plane.
    ASSERT_EQ(make_box(h.get(), 10, 10, 10.5, 1), 1);
    EXPECT_EQ(h->nz, 12);
    EXPECT_EQ(z_line(h.get(), 3, 4), (std::vector<double>{0, 10.5}));
    // Index 11 is the plane above the material, so X and Y lines there are empty, while those in
    // plane 10 still run the full width.
    EXPECT_TRUE(x_line(h.get(), 3, 11).empty());
    EXPECT_TRUE(y_line(h.get(), 11, 3).empty());
    EXPECT_EQ(x_line(h.get(), 3, 10), (std::vector<double>{0, 10}));
    // With border lines at half weight every family measures the box exactly.
    for (int axis = 0; axis < 3; axis++)
        EXPECT_EQ(family_volume(h.get(), axis), 1050.0) << axis;
    // Points 2 to 8 in x and y and 2 to 9 in z keep more than 1 from each face: 7 * 7 * 8 = 392
    // are compared.
    EXPECT_GT(check_families_agree(h.get()), 0);
}

TEST(WorkCreate, BoxWithOffsetCornersAndPlacement)
{
    ScopedWork w;
    w->slot_count = 2;
    // Minimum x, y, z, then maximum. The extents 10.5, 3 and 2 at pitch 0.5 give 21, 6 and 4
    // cells, one less than the grid counts below.
    const double corners[6] = {-5, 10, -2, 5.5, 13, 0};
    ASSERT_EQ(work_create_box_identity(w.get(), corners, 0.5), 1);
    EXPECT_EQ(w->nx, 22);
    EXPECT_EQ(w->ny, 7);
    EXPECT_EQ(w->nz, 5);
    EXPECT_EQ(w->coord_x[0], -5.0);
    EXPECT_EQ(w->coord_y[6], 13.0);
    EXPECT_EQ(y_line(w.get(), 0, 0), (std::vector<double>{10, 13}));
    EXPECT_EQ(w->placed, 0);
    EXPECT_EQ(work_memory_size(w.get()) > 0, true);
}

// Expected values are exact, so radii and offsets are mostly chosen to give whole half chords.
TEST(WorkCreate, CylinderSolidAndTube)
{
    const double base[3] = {50, 60, 5};
    ScopedWork w;
    w->slot_count = 1;
    // Arguments after the base: axis, length, radius, inner radius, pitch. The base is the centre
    // of the lower end, so x starts at 50 - 10 = 40 and index 10 is the axis.
    ASSERT_EQ(work_create_cylinder(w.get(), base, 2, 20, 10, 0, 1), 1);
    EXPECT_EQ(w->nx, 21);
    EXPECT_EQ(w->ny, 21);
    EXPECT_EQ(w->nz, 21);
    EXPECT_EQ(w->coord_x[10], 50.0);
    EXPECT_EQ(w->coord_y[10], 60.0);
    EXPECT_EQ(z_line(w.get(), 10, 10), (std::vector<double>{5, 25}));
    // The grid corner is 14.14 from the axis, outside the radius of 10.
    EXPECT_TRUE(z_line(w.get(), 0, 0).empty());
    EXPECT_EQ(z_line(w.get(), 0, 10), (std::vector<double>{5, 25})); // exactly at the radius
    EXPECT_EQ(x_line(w.get(), 10, 0), (std::vector<double>{40, 60}));
    const std::vector<double> chord = y_line(w.get(), 3, 16); // x offset 6: h = 8
    EXPECT_EQ(chord, (std::vector<double>{52, 68}));
    EXPECT_EQ(w->mat_min[0], 40.0);
    EXPECT_EQ(w->mat_max[2], 25.0);

    ScopedWork t;
    t->slot_count = 1;
    ASSERT_EQ(work_create_cylinder(t.get(), base, 2, 20, 10, 5, 1), 1);
    EXPECT_TRUE(z_line(t.get(), 10, 10).empty());
    EXPECT_TRUE(z_line(t.get(), 12, 10).empty());
    // Index 15 is 5 from the axis, exactly the inner radius: the wall of the bore still counts as
    // material.
    EXPECT_EQ(z_line(t.get(), 15, 10), (std::vector<double>{5, 25}));
    // The bore splits the chord: hi = sqrt(25 - 9) = 4 puts the gap between 46 and 54.
    const std::vector<double> two = x_line(t.get(), 13, 4); // y offset 3: h = sqrt(91), hi = 4
    ASSERT_EQ(two.size(), 4u);
    EXPECT_EQ(two[0], 50 - std::sqrt(91.0));
    EXPECT_EQ(two[1], 46.0);
    EXPECT_EQ(two[2], 54.0);
    EXPECT_EQ(two[3], 50 + std::sqrt(91.0));

    // An X cylinder: along-axis lines are X lines; Y and Z lines hold chords.
    const double b2[3] = {0, 0, 0};
    ScopedWork x;
    x->slot_count = 1;
    ASSERT_EQ(work_create_cylinder(x.get(), b2, 0, 7.5, 3, 0, 0.5), 1);
    // Length 7.5 at pitch 0.5 is 15 cells; the diameter of 6 is 12, so index 6 lies on the axis in
    // y and z.
    EXPECT_EQ(x->nx, 16);
    EXPECT_EQ(x->ny, 13);
    EXPECT_EQ(x_line(x.get(), 6, 6), (std::vector<double>{0, 7.5}));
    EXPECT_EQ(z_line(x.get(), 3, 6), (std::vector<double>{-3, 3}));
}

TEST(WorkCreate, VolumesMatchTheSolidsAndFamiliesAgree)
{
    const double pi = std::numbers::pi;
    const double base[3] = {0, 0, 0};
    // Larger than any error expected at the first pitch, so the shrinking check only bites from
    // the second one on.
    double previous_error = 1e9;
    for (double p : {1.0, 0.5, 0.25}) {
        ScopedWork w;
        w->slot_count = 1;
        ASSERT_EQ(work_create_cylinder(w.get(), base, 2, 20, 10, 4, p), 1);
        // Ring area times length, about 5278. The tolerance below is half a pitch times the area
        // of both walls: about 880 at pitch 1 and 220 at 0.25.
        const double exact = pi * (100 - 16) * 20;
        double worst = 0;
        for (int axis = 0; axis < 3; axis++) {
            const double v = family_volume(w.get(), axis);
            // Boundary cells only: within a band of one pitch around both walls.
            EXPECT_NEAR(v, exact, p * 2 * pi * (10 + 4) * 20 * 0.5) << "pitch " << p << " axis " << axis;
            worst = std::max(worst, std::fabs(v - exact));
        }
        EXPECT_LT(worst, previous_error) << "error shrinks with the pitch";
        previous_error = worst;
        EXPECT_GT(check_families_agree(w.get()), 100);
    }
}

TEST(WorkCreate, DegenerateDefinitionsAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Six corner values, then the pitch in b[6].
    const double boxes[][7] = {
        {0, 0, 0, 0, 10, 10, 1},       // zero extent
        {0, 0, 0, 10, -1, 10, 1},      // max below min
        {0, 0, 0, 10, 10, 10, 0},      // pitch 0
        {0, 0, 0, 10, 10, 10, -1},
        {0, 0, 0, nan, 10, 10, 1},
        {0, 0, 0, 10, 10, 10, nan},
    };
    for (const auto& b : boxes) {
        WorkModel w{};
        w.slot_count = 1;
        EXPECT_EQ(work_create_box_identity(&w, b, b[6]), WORK_CREATE_REFUSED);
        // A refusal must leave the zeroed model as it was, with no grid size set and no buffer
        // attached.
        EXPECT_EQ(w.nx, 0);
        EXPECT_EQ(w.slot_z_counts, nullptr);
    }
    const double base[3] = {0, 0, 0};
    // Length, radius, inner radius, pitch. The third row has a bore as wide as the cylinder, which
    // leaves no wall.
    const double cyl[][4] = {
        {0, 10, 0, 1}, {10, 0, 0, 1}, {10, 10, 10, 1}, {10, 10, -1, 1}, {10, 10, 0, 0},
        {-5, 10, 0, 1},
    };
    for (const auto& c : cyl) {
        WorkModel w{};
        w.slot_count = 1;
        EXPECT_EQ(work_create_cylinder(&w, base, 2, c[0], c[1], c[2], c[3]), WORK_CREATE_REFUSED);
        EXPECT_EQ(w.nx, 0);
    }
    // A grid too large for 32-bit line counts goes through the allocation failure path.
    WorkModel big{};
    big.slot_count = 1;
    const double huge[6] = {0, 0, 0, 10000, 10000, 1};
    // 10000 / 0.1 gives 100001 grid lines in x and y, so over 10^10 Z lines, far beyond the 32-bit
    // limit of about 2.1 * 10^9.
    EXPECT_EQ(work_create_box_identity(&big, huge, 0.1), -1);
    EXPECT_EQ(big.nx, 0);
    EXPECT_EQ(big.block_changed, nullptr);
}

TEST(WorkCreate, AutomaticPitch)
{
    // The test changes globals and restores them in its last lines. Keep to EXPECT here: a failing
    // ASSERT would return early and leave the changes to later tests.
    const Settings saved = g_settings;
    const double saved_work = g_work_pitch, saved_move = g_move_pitch;
    g_settings.box_min[0] = g_settings.box_min[1] = g_settings.box_min[2] = 0;
    g_settings.box_max[0] = 100;
    g_settings.box_max[1] = 100;
    g_settings.box_max[2] = 30;
    g_settings.work_pitch_auto = 1;
    g_settings.work_pitch_auto_count = 20000;
    g_settings.min_work_pitch = 0.01;
    g_settings.move_pitch_auto = 1;
    g_settings.move_pitch_factor = 2.0;
    g_work_pitch = 1.0;

    // Both counts are twice the lines of the three families. At 1.0: 2 * (101 * 101 + 2 * 101 *
    // 31) = 32926; at 1.5 the grid is 68 x 68 x 21, so 2 * (4624 + 2856) = 14960.
    work_choose_pitch(); // 1.0 gives 32926 > 20000, 1.5 gives 14960
    EXPECT_EQ(g_work_pitch, 1.5);
    // The move pitch follows the chosen work pitch: 1.5 * 2.0.
    EXPECT_EQ(g_move_pitch, 3.0);

    // 1.5 would still fit the count, but the minimum now raises the result to 2.0.
    g_settings.min_work_pitch = 2.0;
    work_choose_pitch();
    EXPECT_EQ(g_work_pitch, 2.0);

    g_settings.min_work_pitch = 0;
    g_settings.work_pitch_auto_count = 10; // nothing fits: the pitch in use stays
    g_work_pitch = 0.7;
    work_choose_pitch();
    EXPECT_EQ(g_work_pitch, 0.7);

    // With both automatic switches off, neither pitch may change.
    g_settings.work_pitch_auto = 0;
    g_settings.move_pitch_auto = 0;
    g_work_pitch = 0.25;
    g_move_pitch = 9;
    work_choose_pitch();
    EXPECT_EQ(g_work_pitch, 0.25);
    EXPECT_EQ(g_move_pitch, 9.0);

    g_settings = saved;
    g_work_pitch = saved_work;
    g_move_pitch = saved_move;
}
