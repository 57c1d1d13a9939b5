#include "defs/settings.h"
#include "models/mesh.h"
#include "models/stl_write.h"
#include "models/zev.h"
#include "work/dexel.h"
#include "work/dexel_cut_pool.h"
#include "geom/geom.h"
#include "work/work.h"
#include "mesh_check.h"
#include "work_fixture.h"
#include "../support/temp_dir.h"
#include "../support/identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string stl_path(const char* name)
{
    static const TempDir dir("velmor_stl");
    return dir.file(name);
}

std::vector<Tri> read_ascii(const std::string& path, int* lines_out)
{
    std::ifstream f(path);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(f, line))
        lines.push_back(line);
    *lines_out = (int)lines.size();
    std::vector<Tri> tris;
    for (size_t i = 1; i + 7 <= lines.size() - 1; i += 7) {
        Tri t;
        EXPECT_EQ(std::sscanf(lines[i].c_str(), "  facet normal %f %f %f", &t.n[0], &t.n[1], &t.n[2]), 3);
        EXPECT_EQ(lines[i + 1], "    outer loop");
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(std::sscanf(lines[i + 2 + k].c_str(), "      vertex %f %f %f", &t.v[k][0], &t.v[k][1], &t.v[k][2]), 3);
        EXPECT_EQ(lines[i + 5], "    endloop");
        EXPECT_EQ(lines[i + 6], "  endfacet");
        tris.push_back(t);
    }
    return tris;
}


std::vector<Tri> save_binary(const WorkModel& w, const char* name, int relocate = 0, const double* origin = kZero3)
{
    std::string path = stl_path(name);
    EXPECT_EQ(zev_write(&w, path.c_str(), 1, relocate, 0, kIdentity9, origin), ZEV_WRITE_OK);
    return read_stl_binary(path, false);
}

} // namespace

TEST(StlWrite, UntouchedBoxIsTwelveTrianglesInEveryForm)
{
    WorkModel w;
    const double g[3] = {-2, 1, 0};
    ASSERT_TRUE(fixture_make_work(&w, 9, 5, 7, 0.5, g, {}));
    std::vector<Tri> bin = save_binary(w, "box.STL");
    ASSERT_EQ(bin.size(), 12u);
    EXPECT_EQ(unmatched_edges(bin), 0);
    EXPECT_NEAR(signed_volume(bin), 4.0 * 2.0 * 3.0, 1e-9);
    expect_normals_follow_vertices(bin);

    std::string sw = stl_path("box_swapped.stl");
    ASSERT_EQ(zev_write(&w, sw.c_str(), 2, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
    std::vector<Tri> swapped = read_stl_binary(sw, true);
    ASSERT_EQ(swapped.size(), 12u);
    for (size_t k = 0; k < 12; ++k) {
        EXPECT_EQ(swapped[k].n, bin[k].n);
        EXPECT_EQ(swapped[k].v, bin[k].v);
    }

    std::string txt = stl_path("box_text.STL");
    ASSERT_EQ(zev_write(&w, txt.c_str(), 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
    std::vector<uint8_t> bytes = read_file_bytes(txt);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.substr(0, 6), "solid\n");
    EXPECT_EQ(text.substr(text.size() - 9), "endsolid\n");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The first face is the low Z side (the Z family's faces come first).
    const std::string first = "  facet normal 0.000000 0.000000 -1.000000\n"
                              "    outer loop\n"
                              "      vertex -2.000000 1.000000 0.000000\n"
                              "      vertex -2.000000 3.000000 0.000000\n"
                              "      vertex 2.000000 3.000000 0.000000\n"
                              "    endloop\n"
                              "  endfacet\n";
    EXPECT_EQ(text.substr(6, first.size()), first);
    int lines = 0;
    std::vector<Tri> ascii = read_ascii(txt, &lines);
    EXPECT_EQ(lines, 2 + 7 * 12);
    ASSERT_EQ(ascii.size(), 12u);
    fixture_free(&w);
}

TEST(StlWrite, RandomCutsGiveClosedSurfacesWithTheDexelVolume)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        WorkModel w;
        const double g[3] = {0, 0, 0};
        const int nx = 14 + (int)seed, ny = 11, nz = 9 + (int)seed % 3;
        const double p = 0.5;
        const double lo[3] = {0, 0, 0}, hi[3] = {(nx - 1) * p, (ny - 1) * p, (nz - 1) * p};
        ASSERT_TRUE(fixture_make_work(&w, nx, ny, nz, p, g, fixture_random_balls(seed, 6, lo, hi)));
        std::vector<Tri> bin = save_binary(w, "cut.STL");
        ASSERT_GT(bin.size(), 12u) << seed;
        EXPECT_EQ(unmatched_edges(bin), 0) << seed;
        EXPECT_EQ(overused_edges(bin), 0) << seed;
        expect_normals_follow_vertices(bin);
        expect_dexel_volume(w, bin);

        // The text form holds the same triangles (to its six decimals).
        std::string txt = stl_path("cut_text.STL");
        ASSERT_EQ(zev_write(&w, txt.c_str(), 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
        int lines = 0;
        std::vector<Tri> ascii = read_ascii(txt, &lines);
        ASSERT_EQ(ascii.size(), bin.size());
        for (size_t k = 0; k < bin.size(); ++k)
            for (int v = 0; v < 3; ++v)
                for (int q = 0; q < 3; ++q)
                    ASSERT_NEAR(ascii[k].v[v][q], bin[k].v[v][q], 1e-5);

        // List mode gives the same count.
        MeshList list;
        int word = 0;
        ASSERT_EQ(mesh_build(&w, &word, &list, nullptr, 0, nullptr), 1);
        EXPECT_EQ((size_t)word, bin.size());
        EXPECT_EQ(list.triangles.size(), 9 * bin.size());
        EXPECT_EQ(list.colours.size(), 3 * bin.size());
        fixture_free(&w);
    }
}

TEST(StlWrite, InnerVoidAndThinBarAreNotTakenForAFullBox)
{
    // A ball inside the stock that touches no face: the outer faces are intact.
    WorkModel w;
    const double g[3] = {0, 0, 0};
    const FixtureBall inner = {{2.5, 2.5, 2.5}, 1.2, 0x30, 9};
    ASSERT_TRUE(fixture_make_work(&w, 11, 11, 11, 0.5, g, {inner}));
    std::vector<Tri> bin = save_binary(w, "void.STL");
    EXPECT_GT(bin.size(), 12u);
    EXPECT_EQ(unmatched_edges(bin), 0);
    expect_dexel_volume(w, bin);
    EXPECT_LT(signed_volume(bin), 125.0 - 4.0);
    fixture_free(&w);

    // A long thin bar (more grid coordinates along X than lines in some families).
    ASSERT_TRUE(fixture_make_work(&w, 100, 2, 2, 0.1, g, {}));
    bin = save_binary(w, "bar.STL");
    EXPECT_EQ(bin.size(), 12u);
    EXPECT_NEAR(signed_volume(bin), 9.9 * 0.1 * 0.1, 1e-9);
    fixture_free(&w);
}

TEST(StlWrite, RelocateAndRotatedPlacements)
{
    WorkModel w;
    const double g[3] = {0, 0, 0};
    const double lo[3] = {0, 0, 0}, hi[3] = {5, 4, 3};
    ASSERT_TRUE(fixture_make_work(&w, 11, 9, 7, 0.5, g, fixture_random_balls(11, 3, lo, hi)));
    std::vector<Tri> plain = save_binary(w, "plain.STL");
    const double shift[3] = {10, 0, 0};
    std::vector<Tri> moved = save_binary(w, "moved.STL", 1, shift);
    ASSERT_EQ(moved.size(), plain.size());
    for (size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(moved[k].n, plain[k].n);
        for (int v = 0; v < 3; ++v) {
            EXPECT_NEAR(moved[k].v[v][0], plain[k].v[v][0] - 10.0f, 1e-5);
            EXPECT_EQ(moved[k].v[v][1], plain[k].v[v][1]);
        }
    }
    // Relocate off: the origin given is ignored.
    std::string ign = stl_path("ignored.STL");
    ASSERT_EQ(zev_write(&w, ign.c_str(), 1, 0, 1, kIdentity9, shift), ZEV_WRITE_OK);
    EXPECT_EQ(read_file_bytes(ign), read_file_bytes(stl_path("plain.STL")));

    // A quarter turn about Z and a shift: every vertex is where the placement puts it, the
    // surface stays closed and outward, and the normals turn with it.
    const double turn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::memcpy(w.orient, turn, sizeof turn);
    w.origin[0] = 100;
    work_update_placed(&w);
    std::vector<Tri> turned = save_binary(w, "turned.STL");
    ASSERT_EQ(turned.size(), plain.size());
    EXPECT_EQ(unmatched_edges(turned), 0);
    expect_normals_follow_vertices(turned);
    EXPECT_NEAR(signed_volume(turned), signed_volume(plain), 1e-3);
    double placement[12];
    std::memcpy(placement, turn, sizeof turn);
    placement[9] = 100, placement[10] = 0, placement[11] = 0;
    for (size_t k = 0; k < plain.size(); k += 7) {
        double p[3] = {plain[k].v[0][0], plain[k].v[0][1], plain[k].v[0][2]}, q[3];
        geom_mat34_mul_point(placement, p, q);
        EXPECT_NEAR(turned[k].v[0][0], q[0], 1e-4);
        EXPECT_NEAR(turned[k].v[0][1], q[1], 1e-4);
        // Work x goes to world y.
        EXPECT_NEAR(turned[k].v[0][1], plain[k].v[0][0], 1e-4);
    }
    fixture_free(&w);
}

TEST(StlWrite, DegenerateTrianglesAreNeitherWrittenNorCounted)
{
    std::string path = stl_path("degenerate.bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    StlExport ex{f, STL_EXPORT_BINARY, {}, false};
    int count = 0;
    const double a[3] = {1, 1, 1}, b[3] = {1 + 1e-12, 1, 1}, c[3] = {1, 2, 1}, d[3] = {2, 1, 1};
    EXPECT_TRUE(stl_write_triangle(&ex, &count, a, b, c));  // a and b equal as floats
    EXPECT_TRUE(stl_write_triangle(&ex, &count, a, a, a));
    EXPECT_TRUE(stl_write_triangle(&ex, &count, a, d, c));
    std::fclose(f);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(fs::file_size(path), 50u);
}

TEST(MeshBuild, RegionLimitsTheWalkButKeepsTheOuterFaces)
{
    WorkModel w;
    const double g[3] = {0, 0, 0};
    const double lo[3] = {0, 0, 0}, hi[3] = {7, 7, 4};
    ASSERT_TRUE(fixture_make_work(&w, 15, 15, 9, 0.5, g, fixture_random_balls(3, 8, lo, hi)));
    int whole = -1;
    ASSERT_EQ(mesh_build(&w, &whole, nullptr, nullptr, 0, nullptr), 1);
    EXPECT_EQ(whole, -1);  // counting modes leave the word
    MeshList all, part;
    int n_all = 0, n_part = 0;
    ASSERT_EQ(mesh_build(&w, &n_all, &all, nullptr, 0, nullptr), 1);
    const double box[6] = {1.0, 1.0, 0.0, 3.0, 3.0, 4.0};
    ASSERT_EQ(mesh_build(&w, &n_part, &part, nullptr, 1, box), 1);
    EXPECT_GT(n_part, 0);
    EXPECT_LT(n_part, n_all);
    fixture_free(&w);
}

// A large work's surface is walked in pieces on the cutting threads ("MULTI THREAD"): the
// files and the triangle list come out byte for byte as on one thread, whatever the count
// (pieces of part of a layer, rounds of pieces, a relocated and turned placement).
TEST(MeshBuild, EveryThreadCountGivesTheBytesOfOneThread)
{
    WorkModel w;
    const double g[3] = {0, 0, 0};
    const double lo[3] = {0, 0, 0}, hi[3] = {20, 20, 1.6};
    ASSERT_TRUE(fixture_make_work(&w, 101, 101, 9, 0.2, g, fixture_random_balls(7, 30, lo, hi)));
    const double turn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    const double origin[3] = {5, -3, 1};
    const int32_t saved = g_settings.thread_count;
    g_team_cpus = DEXEL_TEAM_MAX;   // teams of 8 on small machines too
    struct Out {
        std::vector<uint8_t> binary, swapped, text;
        MeshList list;
        int triangles = 0;
    };
    auto build = [&](int32_t threads) {
        g_settings.thread_count = threads;
        Out o;
        const std::string name = "threads" + std::to_string(threads);
        const std::string bin = stl_path((name + ".STL").c_str()), sw = stl_path((name + "_sw.STL").c_str()),
                          txt = stl_path((name + "_text.STL").c_str());
        EXPECT_EQ(zev_write(&w, bin.c_str(), 1, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
        EXPECT_EQ(zev_write(&w, sw.c_str(), 2, 1, 1, turn, origin), ZEV_WRITE_OK);
        EXPECT_EQ(zev_write(&w, txt.c_str(), 0, 1, 0, kIdentity9, origin), ZEV_WRITE_OK);
        o.binary = read_file_bytes(bin);
        o.swapped = read_file_bytes(sw);
        o.text = read_file_bytes(txt);
        EXPECT_EQ(mesh_build(&w, &o.triangles, &o.list, nullptr, 0, nullptr), 1);
        return o;
    };
    const Out one = build(1);
    EXPECT_GT(one.triangles, 4000);
    EXPECT_EQ(one.binary.size(), 84 + 50 * (size_t)((one.binary[80] | one.binary[81] << 8 | one.binary[82] << 16)));
    for (int32_t threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        const Out o = build(threads);
        EXPECT_TRUE(o.binary == one.binary);
        EXPECT_TRUE(o.swapped == one.swapped);
        EXPECT_TRUE(o.text == one.text);
        EXPECT_EQ(o.triangles, one.triangles);
        EXPECT_TRUE(o.list.triangles == one.list.triangles);
        EXPECT_TRUE(o.list.colours == one.list.colours);
    }
    g_settings.thread_count = saved;
    g_team_cpus = 0;
    fixture_free(&w);
}

namespace {

// The work of `balls` over a 20 x 15 x 10 mm box at the pitch.
void balls_work(WorkModel* w, double pitch, const std::vector<FixtureBall>& balls)
{
    const double g[3] = {0, 0, 0};
    const int n[3] = {(int)std::lround(20 / pitch) + 1, (int)std::lround(15 / pitch) + 1,
                      (int)std::lround(10 / pitch) + 1};
    ASSERT_TRUE(fixture_make_work(w, n[0], n[1], n[2], pitch, g, balls));
}

// The families disagree over a block of lines: Z lines emptied, and X lines given a gap that the
// other families do not have, so that rows hold runs of cells with material on some edges only.
void disagree(WorkModel* w)
{
    for (int32_t y = w->ny / 3; y < w->ny / 2; ++y)
        for (int32_t x = w->nx / 4; x < w->nx / 2; ++x)
            ASSERT_TRUE(dexel_put_ray(y * w->nx + x, WORK_STRIDE, w->z_counts, w->z_depths, w->z_colours, w->z_ids,
                                      nullptr, nullptr, nullptr, 0));
    const double gap[4] = {w->coord_x[0], 7.3, 12.1, w->coord_x[w->nx - 1]};
    const uint8_t colours[4] = {0, 0x20, 0x20, 0};
    const int32_t ids[4] = {0, 5, 5, 0};
    for (int32_t z = 1; z < w->nz / 3; ++z)
        for (int32_t y = w->ny / 2; y < w->ny - 4; ++y)
            ASSERT_TRUE(dexel_put_ray(z * w->ny + y, WORK_STRIDE, w->x_counts, w->x_depths, w->x_colours, w->x_ids,
                                      gap, colours, ids, 4));
}

// In a block of rows low in the work only every fourth Z line keeps its material: the X lines of
// those rows and the Y lines of the block are emptied. Neighbouring Z lines then differ along
// whole edges without a boundary value on them.
void lone_z_lines(WorkModel* w)
{
    const int32_t x0 = w->nx / 4, x1 = w->nx / 2, y0 = w->ny / 3, y1 = w->ny / 2, z1 = w->nz / 3;
    for (int32_t z = 1; z < z1; ++z) {
        for (int32_t y = y0; y < y1; ++y)
            ASSERT_TRUE(dexel_put_ray(z * w->ny + y, WORK_STRIDE, w->x_counts, w->x_depths, w->x_colours, w->x_ids,
                                      nullptr, nullptr, nullptr, 0));
        for (int32_t x = x0; x < x1; ++x)
            ASSERT_TRUE(dexel_put_ray(x * w->nz + z, WORK_STRIDE, w->y_counts, w->y_depths, w->y_colours, w->y_ids,
                                      nullptr, nullptr, nullptr, 0));
    }
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            if (x % 4 != 0) {
                ASSERT_TRUE(dexel_put_ray(y * w->nx + x, WORK_STRIDE, w->z_counts, w->z_depths, w->z_colours,
                                          w->z_ids, nullptr, nullptr, nullptr, 0));
            }
}

void hash_polygon(void* ctx, const MeshPolygon& p)
{
    uint64_t* h = static_cast<uint64_t*>(ctx);
    *h = fingerprint(p.points, sizeof(double) * 3 * (size_t)p.count, *h);
    *h = fingerprint(p.colours, (size_t)p.count, *h);
    *h = fingerprint(p.normal, sizeof p.normal, *h);
    *h = fingerprint(&p.outer, sizeof p.outer, *h);
}

struct Printed {
    int triangles;
    uint64_t binary, text, list, walk;
    int64_t cells;
};

// The binary and text files, the list, and the display's walks by colour over blocks of 5 cells
// (polygons and the cells with material counted).
Printed print(const WorkModel& w)
{
    Printed o{};
    const std::string bin = stl_path("print.STL"), txt = stl_path("print_text.STL");
    EXPECT_EQ(zev_write(&w, bin.c_str(), 1, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
    EXPECT_EQ(zev_write(&w, txt.c_str(), 0, 0, 0, kIdentity9, kZero3), ZEV_WRITE_OK);
    const std::vector<uint8_t> b = read_file_bytes(bin), t = read_file_bytes(txt);
    o.binary = fingerprint(b.data(), b.size());
    o.text = fingerprint(t.data(), t.size());
    MeshList list;
    EXPECT_EQ(mesh_build(&w, &o.triangles, &list, nullptr, 0, nullptr), 1);
    o.list = fingerprint(list.triangles.data(), list.triangles.size() * sizeof(float));
    o.list = fingerprint(list.colours.data(), list.colours.size(), o.list);
    o.walk = fingerprint(nullptr, 0);
    MeshExtents extents[3];
    for (int a = 0; a < 3; ++a)
        mesh_line_extents(&w, a, &extents[a]);
    const MeshRegion whole = mesh_whole_region(&w);
    for (int32_t k = 0; k < whole.hi[2]; k += 5)
        for (int32_t j = 0; j < whole.hi[1]; j += 5)
            for (int32_t i = 0; i < whole.hi[0]; i += 5) {
                const MeshRegion block{{i, j, k},
                                       {std::min(i + 5, whole.hi[0]), std::min(j + 5, whole.hi[1]),
                                        std::min(k + 5, whole.hi[2])}};
                o.cells += mesh_walk(&w, block, block, hash_polygon, &o.walk, nullptr, extents, true);
            }
    return o;
}

} // namespace

// The files, the triangle list and the display's polygons keep their bytes and their order (a
// faster walk of the cells must not change a byte): fingerprints of works bitten by balls at
// three pitches, of two whose families disagree, and of a walk limited to a region.
TEST(MeshBuild, OutputKeepsItsBytesAndOrder)
{
    const double lo[3] = {0, 0, 0}, hi[3] = {20, 15, 10};
    const std::vector<FixtureBall> balls = fixture_random_balls(11, 12, lo, hi);
    struct Case {
        const char* what;
        double pitch;
        void (*spoil)(WorkModel*);
        Printed expected;
    };
    const Case cases[] = {
        {"balls at 0.5", 0.5, nullptr, {6812, 0xba20b23920d590f1ull, 0x4455809267c0ca61ull, 0xfe0f00d8e5121d21ull, 0x2dd45f54394dd6f8ull, 18225}},
        {"balls at 0.25", 0.25, nullptr, {25570, 0x8c538167479f6d21ull, 0xa6e654602b737f8dull, 0x6ee7e331e45afaf6ull, 0xf9143f2b6c7e3f2cull, 140316}},
        {"balls at 0.2", 0.2, nullptr, {39344, 0xd760294baa213287ull, 0xee9d0bec94c6cfa9ull, 0xf740e32d00e67f1aull, 0x01c6c968898cc594ull, 271897}},
        {"families disagreeing", 0.25, disagree, {52630, 0xe6c756ed9da74633ull, 0x28e40e6fa585ee70ull, 0xc878459094ca5b1cull, 0x20123f4f533299e1ull, 147599}},
        {"lone Z lines", 0.25, lone_z_lines, {30182, 0x47438975930b6cf8ull, 0xfcf91bdeda50149bull, 0x99256eb7f3a2cdd8ull, 0x21ac52a84e87078eull, 139326}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkModel w;
        balls_work(&w, c.pitch, balls);
        if (c.spoil)
            c.spoil(&w);
        const Printed o = print(w);
        EXPECT_EQ(o.triangles, c.expected.triangles);
        EXPECT_EQ(o.binary, c.expected.binary);
        EXPECT_EQ(o.text, c.expected.text);
        EXPECT_EQ(o.list, c.expected.list);
        EXPECT_EQ(o.walk, c.expected.walk);
        EXPECT_EQ(o.cells, c.expected.cells);
        fixture_free(&w);
    }
    // A region of the 0.25 work: its cells only, the outer faces whole.
    WorkModel w;
    balls_work(&w, 0.25, balls);
    const double box[6] = {3.1, 2.0, 1.3, 14.6, 11.0, 9.2};
    MeshList list;
    int n = 0;
    ASSERT_EQ(mesh_build(&w, &n, &list, nullptr, 1, box), 1);
    const uint64_t region = fingerprint(list.triangles.data(), list.triangles.size() * sizeof(float));
    EXPECT_EQ(n, 16243);
    EXPECT_EQ(region, 0x7a7e127e5ca42da0ull);
    fixture_free(&w);
}
