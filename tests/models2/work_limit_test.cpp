// The size limit of a new grid: what a grid counts, and every maker of a work refusing a grid
// above the limit with WORK_ALLOC_TOO_LARGE, holding nothing afterwards.
#include "defs/settings.h"
#include "models/diff_paint.h"
#include "models/place.h"
#include "models/stl_cast.h"
#include "models/zev.h"
#include "stl_mesh_files.h"
#include "work/create.h"
#include "work/work.h"
#include "work/work_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Lowers the limit for one test.
struct Limit {
    explicit Limit(int64_t bytes) : saved(g_work_size_limit) { g_work_size_limit = bytes; }
    ~Limit() { g_work_size_limit = saved; }
    int64_t saved;
};

void expect_nothing_held(const WorkModel& w, const char* what)
{
    EXPECT_EQ(w.nx, 0) << what;
    EXPECT_EQ(w.slot_z_counts, nullptr) << what;
    EXPECT_EQ(w.z_counts, nullptr) << what;
    EXPECT_EQ(w.coord_x, nullptr) << what;
    EXPECT_EQ(w.block_changed, nullptr) << what;
    EXPECT_EQ(w.block_tris, nullptr) << what;
    EXPECT_EQ(w.xgrid_block_lo, nullptr) << what;
}

const double kBox[6] = {0, 0, 0, 10, 8, 6};

}  // namespace

TEST(WorkLimit, AGridCountsItsSlotsTheStlToolsLineSetAndATargetsMarginGrid)
{
    // A 3 x 3 x 3 grid with two undo slots: 27 lines of 108 bytes per slot and 72 bytes of
    // coordinates; the line set 27 lines of 68 bytes; the 13 x 13 x 13 margin grid 507 lines and
    // 312 bytes of coordinates. A target or comparison model counts only its own slot.
    WorkModel w{};
    w.nx = w.ny = w.nz = 3;
    w.slot_count = 2;
    EXPECT_EQ(work_alloc_size(&w), 2 * 27 * 108 + 72 + 27 * 68 + 507 * 108 + 312);
    const WorkModel saved = g_target_work;
    g_target_work.nx = g_target_work.ny = g_target_work.nz = 3;
    g_target_work.slot_count = 1;
    EXPECT_EQ(work_alloc_size(&g_target_work), 27 * 108 + 72);
    g_target_work = saved;

    // At the limit exactly the grid is made; one byte below it is refused.
    const double corners[6] = {0, 0, 0, 2, 2, 2};
    {
        Limit limit(62808);
        WorkModel made{};
        made.slot_count = 2;
        ASSERT_EQ(work_create_box_identity(&made, corners, 1.0), 1);
        work_free(&made);
    }
    Limit limit(62807);
    WorkModel refused{};
    refused.slot_count = 2;
    EXPECT_EQ(work_create_box_identity(&refused, corners, 1.0), WORK_ALLOC_TOO_LARGE);
    expect_nothing_held(refused, "box");
}

TEST(WorkLimit, EveryMakerOfAWorkRefusesAGridAboveTheLimit)
{
    // Made while the limit is the program's own, read again or derived under a tiny one.
    WorkModel source{};
    source.slot_count = 1;
    ASSERT_EQ(work_create_box_identity(&source, kBox, 1.0), 1);
    const std::string zev = models2_temp("limit.zev");
    ASSERT_EQ(zev_write(&source, zev.c_str(), 0, 0, 0, source.orient, source.origin), ZEV_WRITE_OK);
    const double lo[3] = {0, 0, 0}, hi[3] = {10, 8, 6};
    const std::string stl = write_ascii_stl("limit.stl", box_mesh(lo, hi));
    WorkModel target{};
    ASSERT_EQ(stl_import_target(&target, stl.c_str(), &source, 0), 1);

    Limit limit(1000);
    struct Case {
        const char* what;
        int (*make)(WorkModel* w, const WorkModel* source, const WorkModel* target, const char* zev,
                    const char* stl);
    };
    const Case cases[] = {
        {"box", [](WorkModel* w, const WorkModel*, const WorkModel*, const char*, const char*) {
             return (int)work_create_box_identity(w, kBox, 1.0);
         }},
        {"cylinder", [](WorkModel* w, const WorkModel*, const WorkModel*, const char*, const char*) {
             const double base[3] = {0, 0, 0};
             return (int)work_create_cylinder(w, base, 2, 10.0, 5.0, 0.0, 1.0);
         }},
        {"stock file", [](WorkModel* w, const WorkModel*, const WorkModel*, const char* zev, const char*) {
             return zev_load_file_identity(w, zev, 1.0, 0);
         }},
        {"placed stock file", [](WorkModel* w, const WorkModel*, const WorkModel*, const char* zev,
                                 const char*) { return zev_read_placed(w, zev, 0); }},
        {"STL stock", [](WorkModel* w, const WorkModel*, const WorkModel*, const char*, const char* stl) {
             return zev_load_file_identity(w, stl, 1.0, 0);
         }},
        {"STL stock from a direction", [](WorkModel* w, const WorkModel*, const WorkModel*, const char*,
                                          const char* stl) { return zev_load_file_identity(w, stl, 1.0, 3); }},
        {"offset", [](WorkModel* w, const WorkModel* source, const WorkModel*, const char*, const char*) {
             return (int)work_offset_make(source, 1.0, OFFSET_NORMAL, w);
         }},
        {"target model", [](WorkModel* w, const WorkModel* source, const WorkModel*, const char*,
                            const char* stl) { return stl_import_target(w, stl, source, 0); }},
    };
    for (const Case& c : cases) {
        WorkModel w{};
        w.slot_count = 1;
        EXPECT_EQ(c.make(&w, &source, &target, zev.c_str(), stl.c_str()), WORK_ALLOC_TOO_LARGE) << c.what;
        expect_nothing_held(w, c.what);
    }
    // The comparison model of a difference painting: nothing is painted.
    EXPECT_EQ(diff_make(&source, &target), WORK_ALLOC_TOO_LARGE);
    expect_nothing_held(g_diff_work, "comparison model");
    work_free(&source);
    work_free(&target);
}

TEST(WorkLimit, ARefusedGridIsRefusedBeforeItsDisplayBlocksAreLaidOut)
{
    // The display blocks map every grid coordinate of each axis: a grid of a billion coordinates
    // would fill gigabytes of them before its size was judged.
    struct Case {
        const char* what;
        int32_t n[3];
        int64_t limit;
        int32_t code;
    };
    const Case cases[] = {
        {"over the limit", {100, 100, 100}, 1000, WORK_ALLOC_TOO_LARGE},
        {"Z lines beyond 32 bits", {100000, 100000, 2}, WORK_SIZE_LIMIT, -1},
    };
    for (const Case& c : cases) {
        Limit limit(c.limit);
        WorkModel w{};
        w.slot_count = 1;
        w.nx = c.n[0], w.ny = c.n[1], w.nz = c.n[2];
        w.pitch = 1.0;
        for (auto init : {work_init_grid, work_init_grid_one_block}) {
            init(&w);
            EXPECT_EQ(w.xgrid_block_lo, nullptr) << c.what;
            EXPECT_EQ(w.block_changed, nullptr) << c.what;
            EXPECT_EQ(work_alloc(&w), c.code) << c.what;
            EXPECT_EQ(w.slot_z_counts, nullptr) << c.what;
        }
    }
}

TEST(WorkLimit, StocksLieWithinTheRangeOfTheProgramsPositions)
{
    // As far as a program's positions reach, 99999.9999 from the origin, and no further: a stock
    // beyond is refused before its grid is sized.
    const double lo[3] = {99990, -5, -5}, hi[3] = {99999.9999, 5, 5};
    const std::string inside = write_ascii_stl("inside.stl", box_mesh(lo, hi));
    const double far_hi[3] = {100000, 5, 5};
    const std::string beyond = write_ascii_stl("beyond.stl", box_mesh(lo, far_hi));
    struct Case {
        const char* what;
        int (*make)(WorkModel* w, const char* inside, const char* beyond);
        int32_t rc;
    };
    const Case cases[] = {
        {"box within", [](WorkModel* w, const char*, const char*) {
             const double c[6] = {-99999.9999, -5, -5, -99990, 5, 5};
             return (int)work_create_box_identity(w, c, 1.0);
         }, 1},
        {"box beyond", [](WorkModel* w, const char*, const char*) {
             const double c[6] = {0, 0, -1000000000, 1000000000, 1000000000, 0};
             return (int)work_create_box_identity(w, c, 1.0);
         }, WORK_OUT_OF_RANGE},
        {"box at the range", [](WorkModel* w, const char*, const char*) {
             const double c[6] = {-5, -5, -100000, 5, 5, -99990};
             return (int)work_create_box_identity(w, c, 1.0);
         }, WORK_OUT_OF_RANGE},
        {"cylinder within", [](WorkModel* w, const char*, const char*) {
             const double base[3] = {10, 10, 99980};
             return (int)work_create_cylinder(w, base, 2, 19.9999, 10.0, 4.0, 1.0);
         }, 1},
        {"cylinder beyond along its axis", [](WorkModel* w, const char*, const char*) {
             const double base[3] = {10, 10, -10};
             return (int)work_create_cylinder(w, base, 2, 2063346522.0, 10.0, 4.0, 1.0);
         }, WORK_OUT_OF_RANGE},
        {"cylinder beyond across its axis", [](WorkModel* w, const char*, const char*) {
             const double base[3] = {99995, 0, 0};
             return (int)work_create_cylinder(w, base, 2, 10.0, 10.0, 0.0, 1.0);
         }, WORK_OUT_OF_RANGE},
        {"STL stock within", [](WorkModel* w, const char* in, const char*) {
             return zev_load_file_identity(w, in, 1.0, 0);
         }, 1},
        {"STL stock beyond", [](WorkModel* w, const char*, const char* out) {
             return zev_load_file_identity(w, out, 1.0, 0);
         }, WORK_OUT_OF_RANGE},
        {"STL stock beyond, from a direction", [](WorkModel* w, const char*, const char* out) {
             return zev_load_file_identity(w, out, 1.0, -3);
         }, WORK_OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        WorkModel w{};
        w.slot_count = 1;
        EXPECT_EQ(c.make(&w, inside.c_str(), beyond.c_str()), c.rc) << c.what;
        if (c.rc == 1)
            work_free(&w);
        else
            expect_nothing_held(w, c.what);
    }
}

TEST(WorkLimit, ABasicModelLiesWithinTheRangeOfTheProgramsPositionsAsItIsCast)
{
    // The basic model's vertices as the read settings scale them: a file beyond the range is
    // refused as damaged data, the same file scaled into the range is read.
    WorkModel source{};
    source.slot_count = 1;
    ASSERT_EQ(work_create_box_identity(&source, kBox, 1.0), 1);
    const double lo[3] = {0, 0, 0}, far_hi[3] = {100000, 8, 6};
    const std::string beyond = write_ascii_stl("target_beyond.stl", box_mesh(lo, far_hi));
    WorkModel target{};
    EXPECT_EQ(stl_import_target(&target, beyond.c_str(), &source, 0), ZEV_DAMAGED);
    expect_nothing_held(target, "basic model beyond");

    const StlReadOptions saved = g_stl_read_options;
    g_stl_read_options.scale_on[0] = 1;
    g_stl_read_options.scale[0] = 0.0001;
    g_stl_read_options.scale_centre[0] = 0;
    EXPECT_EQ(stl_import_target(&target, beyond.c_str(), &source, 0), 1);
    g_stl_read_options = saved;
    work_free(&target);

    // A mirror plane that is no number casts every vertex nowhere: refused as damaged data too.
    const double in_lo[3] = {1, 1, 1}, in_hi[3] = {8, 6, 5};
    const std::string inside = write_ascii_stl("target_inside.stl", box_mesh(in_lo, in_hi));
    for (double plane : {double(NAN), double(INFINITY), -1e308}) {
        g_stl_read_options.mirror_on[1] = 1;
        g_stl_read_options.mirror_plane[1] = plane;
        target = WorkModel{};
        EXPECT_EQ(stl_import_target(&target, inside.c_str(), &source, 0), ZEV_DAMAGED) << plane;
        g_stl_read_options = saved;
        expect_nothing_held(target, "mirrored about no number");
    }
    work_free(&source);
}

// The range is one judge for every stock made, loaded, moved, turned or grown: its placement, and
// its grid but for the pitch the grid may reach past its material. What it passes, a stock file
// brings back.
TEST(WorkLimit, TheRangeJudgesTheGridAndThePlacementOfEveryStock)
{
    struct Case {
        const char* what;
        double corner[3];
        int32_t counts[3];
        double pitch;
        double placement[12];
        bool in_range;
    };
    const Case cases[] = {
        {"a box", {0, 0, -10}, {51, 41, 11}, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, true},
        {"placed at 99999", {0, 0, -10}, {51, 41, 11}, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 99999, 0, 0}, true},
        {"placed at 100000", {0, 0, -10}, {51, 41, 11}, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 100000, 0, 0}, false},
        {"placed at -1e300", {0, 0, -10}, {51, 41, 11}, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -1e300, 0}, false},
        {"placed at nan", {0, 0, -10}, {51, 41, 11}, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, NAN}, false},
        {"scaled by 1e5", {0, 0, -10}, {51, 41, 11}, 1, {1e5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, false},
        {"from 200000", {200000, 0, 0}, {5, 4, 2}, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, false},
        {"7 cells of 20000", {0, 0, 0}, {7, 4, 2}, 20000, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, false},
        {"a pitch past its material", {-100000.5, 0, 0}, {3, 2, 2}, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, true},
        {"two pitches past", {99998.5, 0, 0}, {4, 2, 2}, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, false},
        {"a pitch of 1e5", {0, 0, 0}, {2, 2, 2}, 1e5, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, false},
        {"counts beyond 2^31 coordinates", {0, 0, 0}, {INT32_MAX, 2, 2}, 1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
         false},
    };
    for (const Case& c : cases) {
        WorkModel w{};
        std::memcpy(w.grid_min, c.corner, sizeof c.corner);
        w.nx = c.counts[0], w.ny = c.counts[1], w.nz = c.counts[2];
        w.pitch = c.pitch;
        std::memcpy(w.orient, c.placement, sizeof w.orient);
        std::memcpy(w.origin, c.placement + 9, sizeof w.origin);
        EXPECT_EQ(work_stock_in_range(&w), c.in_range) << c.what;
    }

    // A box given a placement beyond the range, an STL stock placed there by "STL MATRIX" and an
    // offset that grows the stock's grid past it are refused before anything is held.
    WorkModel w{};
    w.slot_count = 1;
    const double far[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 200000, 0, 0};
    EXPECT_EQ(work_create_box(&w, kBox, far, 1.0), WORK_OUT_OF_RANGE);
    expect_nothing_held(w, "box placed far");

    const double lo[3] = {0, 0, 0}, hi[3] = {10, 8, 6};
    const std::string stock = write_ascii_stl("placed.stl", box_mesh(lo, hi));
    const std::string matrix = models2_temp("far_matrix.txt");
    std::ofstream(matrix) << "1\n0\n0\n0\n1\n0\n0\n0\n1\n200000\n0\n0\n";
    std::snprintf(g_settings.stl_matrix, sizeof g_settings.stl_matrix, "%s", matrix.c_str());
    g_work_coord_mode = 0;
    EXPECT_EQ(zev_load_file_identity(&w, stock.c_str(), 1.0, 0), WORK_OUT_OF_RANGE);
    g_settings.stl_matrix[0] = 0;
    expect_nothing_held(w, "STL stock placed far");

    const double near_edge[6] = {99980, 0, 0, 99990, 8, 6};
    ASSERT_EQ(work_create_box_identity(&w, near_edge, 1.0), 1);
    WorkModel grown{};
    EXPECT_EQ(work_offset_make(&w, 5.0, OFFSET_NORMAL, &grown), 1);
    work_free(&grown);
    grown = WorkModel{};
    EXPECT_EQ(work_offset_make(&w, 20.0, OFFSET_NORMAL, &grown), WORK_OUT_OF_RANGE);
    expect_nothing_held(grown, "grown past the range");
    work_free(&w);
}
