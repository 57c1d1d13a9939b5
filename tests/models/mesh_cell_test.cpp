// Surface mesh cell walk: edge states, corner cases, exact planar cuts, display blocks.
#include "mesh_check.h"
#include "work_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>

namespace {

struct StateCase {
    double s, e;
    int state, count;
    double v0, v1;
    uint8_t c0, c1;
};

// The edge [1, 2]; the interval's start carries byte 0x10, its end 0x20.
TEST(MeshEdges, OneIntervalFollowsTheStateTable)
{
    const StateCase cases[] = {
        {-1.0, 0.5, 0, 0, 0, 0, 0, 0},         // below the edge
        {2.5, 3.0, 0, 0, 0, 0, 0, 0},          // above it
        {0.0, 3.0, 1, 0, 0, 0, 0, 0},          // the edge lies inside material
        {1.0, 3.0, 2, 1, 1.0, 1.0, 0x10, 0x10},
        {0.0, 2.0, 3, 1, 2.0, 2.0, 0x20, 0x20},
        {1.0, 2.0, 4, 2, 1.0, 2.0, 0x10, 0x20},
        {1.5, 3.0, 5, 1, 1.5, 1.5, 0x10, 0x10},
        {1.5, 2.0, 6, 2, 1.5, 2.0, 0x10, 0x20},
        {0.0, 1.25, 7, 1, 1.25, 1.25, 0x20, 0x20},
        {1.0, 1.25, 8, 2, 1.0, 1.25, 0x10, 0x20},
        {1.25, 1.75, 9, 2, 1.25, 1.75, 0x10, 0x20},
        {0.0, 1.0, 10, 1, 1.0, 1.0, 0x20, 0x20},
        {2.0, 3.0, 11, 1, 2.0, 2.0, 0x10, 0x10},
        {1.5, 1.5, 0, 0, 0, 0, 0, 0},          // a single point of material bounds nothing
    };
    const uint8_t col[2] = {0x10, 0x20};
    for (const StateCase& c : cases) {
        const double iv[2] = {c.s, c.e};
        const MeshEdge e = mesh_ray_interval_end(iv, col, 1.0, 2.0);
        EXPECT_EQ(e.state, c.state) << c.s << " " << c.e;
        ASSERT_EQ(e.count, c.count) << c.s << " " << c.e;
        if (c.count >= 1) {
            EXPECT_EQ(e.v[0], c.v0);
            EXPECT_EQ(e.c[0], c.c0);
        }
        if (c.count == 2) {
            EXPECT_EQ(e.v[1], c.v1);
            EXPECT_EQ(e.c[1], c.c1);
        }
        // A single interval reads the same through the several-interval walk.
        const MeshEdge m = mesh_ray_interval_ends(2, iv, col, 1.0, 2.0);
        EXPECT_EQ(m.state, e.state);
    }
}

struct MultiCase {
    std::vector<double> ends;
    double lo, hi;
    int state;
    std::vector<double> values;
};

TEST(MeshEdges, SeveralIntervalsKeepTheFirstEntryAndTheLastExit)
{
    const MultiCase cases[] = {
        {{0, 1, 2, 5}, 0.5, 4, 1, {}},                // the gap inside the edge is ignored
        {{0, 1.5, 1.7, 3}, 1, 2, 1, {}},              // 7 then past hi
        {{0, 1.5, 1.7, 2}, 1, 2, 3, {2}},             // 7 then ending at hi
        {{0, 1.2, 1.4, 1.6}, 1, 2, 7, {1.6}},         // 7 then inside: the later exit
        {{1, 1.2, 1.4, 1.6}, 1, 2, 8, {1, 1.6}},      // 8 then inside
        {{1, 1.2, 1.4, 2}, 1, 2, 4, {1, 2}},          // 8 then ending at hi
        {{1, 1.2, 1.4, 3}, 1, 2, 2, {1}},             // 8 then past hi
        {{1.1, 1.2, 1.4, 1.6}, 1, 2, 9, {1.1, 1.6}},  // 9 then inside
        {{1.1, 1.2, 1.4, 2}, 1, 2, 6, {1.1, 2}},      // 9 then ending at hi
        {{1.1, 1.2, 1.4, 3}, 1, 2, 5, {1.1}},         // 9 then past hi
        {{0, 1, 1.4, 1.6}, 1, 2, 9, {1.4, 1.6}},      // a touch at lo then inside
        {{0, 1, 1.4, 3}, 1, 2, 5, {1.4}},             // a touch at lo then past hi
        {{0, 1, 1.4, 2}, 1, 2, 6, {1.4, 2}},          // a touch at lo then ending at hi
        {{0, 1, 2, 3}, 1, 2, 1, {}},                  // touches at both corners
        {{0, 1.5, 2.5, 3}, 1, 2, 7, {1.5}},           // an interval above hi ends the walk
        {{-3, -2, 0, 1.5}, 1, 2, 7, {1.5}},           // intervals below lo are passed over
        {{1.2, 1.2, 1.4, 1.6}, 1, 2, 9, {1.4, 1.6}},  // a single point before them is not material
        {{-3, -2, -1, 0, 1, 1, 1.5, 3}, 1, 2, 5, {1.5}},  // two below, a point at lo, then past hi
    };
    for (const MultiCase& c : cases) {
        std::vector<uint8_t> col(c.ends.size(), 0);
        const MeshEdge e = mesh_ray_interval_ends((int32_t)c.ends.size(), c.ends.data(), col.data(), c.lo, c.hi);
        EXPECT_EQ(e.state, c.state) << c.ends[0] << " " << c.ends[1] << " " << c.ends[2] << " " << c.ends[3];
        ASSERT_EQ(e.count, (int)c.values.size()) << e.state;
        for (size_t k = 0; k < c.values.size(); ++k)
            EXPECT_EQ(e.v[k], c.values[k]);
    }
}

// The segments of face f whose ends include point p, as (start is p, end is p) counts.
std::pair<int, int> ends_at(const std::vector<MeshSegment>& segs, int f, const std::array<double, 3>& p)
{
    int starts = 0, ends = 0;
    for (const MeshSegment& s : segs) {
        if (s.group != f + 10)
            continue;
        starts += s.p[0][0] == p[0] && s.p[0][1] == p[1] && s.p[0][2] == p[2];
        ends += s.p[1][0] == p[0] && s.p[1][1] == p[1] && s.p[1][2] == p[2];
    }
    return {starts, ends};
}

TEST(MeshEdges, CrossingsOnACellCornerAreSeenByBothFacesWhereTheEdgesDiffer)
{
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    const MeshEdge none{0, 0, {0, 0}, {0, 0}}, inside{1, 0, {0, 0}, {0, 0}};
    MeshEdge e[3][2][2];
    for (auto& a : e)
        for (auto& p : a)
            for (auto& q : p)
                q = none;
    // The X edge at y = 0, z = 0 lies in material; the Z edge at x = 0, y = 0 only touches the
    // corner (0, 0, 0) from below. Material ends at the origin on both faces holding the X edge
    // (y = 0 and z = 0), one leaving the corner where the other arrives.
    e[0][0][0] = inside;
    e[2][0][0] = MeshEdge{10, 1, {0, 0}, {0x50, 0x50}};
    // The X edge at y = 1, z = 0 begins inside the cell and runs past x = 1, where the Y edge at
    // x = 1, z = 0 ends (its far end, y = 1, is on it) and the Z edge there holds no material:
    // the corner (1, 1, 0) is a crossing of the faces x = 1 and y = 1, not of z = 0, where both
    // edges hold material next to it. So is (1, 0, 0), where the Y edge meets the first X edge:
    // a crossing of y = 0 and x = 1.
    e[0][1][0] = MeshEdge{5, 1, {0.25, 0.25}, {0x10, 0x10}};
    e[1][1][0] = MeshEdge{3, 1, {1, 1}, {0x70, 0x70}};
    const bool flags[6] = {};
    std::vector<MeshSegment> segs;
    for (int f = 0; f < 6; ++f)
        mesh_cell_face_polygons(f, lo, hi, flags, false, e, &segs);
    const std::array<double, 3> origin = {0, 0, 0}, far = {1, 0, 0}, k = {1, 1, 0};
    EXPECT_EQ(ends_at(segs, 2, origin).first + ends_at(segs, 2, origin).second, 1);
    EXPECT_EQ(ends_at(segs, 4, origin).first + ends_at(segs, 4, origin).second, 1);
    EXPECT_EQ(ends_at(segs, 2, origin).first, ends_at(segs, 4, origin).second);
    for (int f : {1, 2})
        EXPECT_EQ(ends_at(segs, f, far).first + ends_at(segs, f, far).second, 1) << f;
    for (int f : {1, 3})
        EXPECT_EQ(ends_at(segs, f, k).first + ends_at(segs, f, k).second, 1) << f;
    for (int f : {0, 3, 4, 5})
        EXPECT_EQ(ends_at(segs, f, far), std::make_pair(0, 0)) << f;
    for (int f : {0, 2, 4, 5})
        EXPECT_EQ(ends_at(segs, f, k), std::make_pair(0, 0)) << f;
    // The corner's colour byte is that of an edge ending there: the touch at the origin, the Y
    // edge's end at (1, 1, 0).
    for (const MeshSegment& s : segs)
        for (int q = 0; q < 2; ++q) {
            if (s.p[q][0] == 0 && s.p[q][1] == 0 && s.p[q][2] == 0) {
                EXPECT_EQ(s.c[q], 0x50);
            }
            if (s.p[q][0] == 1 && s.p[q][1] == 1 && s.p[q][2] == 0) {
                EXPECT_EQ(s.c[q], 0x70);
            }
        }
    // Every point of the cell starts as many segments as end there.
    std::map<std::array<double, 3>, int> balance;
    for (const MeshSegment& s : segs) {
        ++balance[{s.p[0][0], s.p[0][1], s.p[0][2]}];
        --balance[{s.p[1][0], s.p[1][1], s.p[1][2]}];
    }
    for (const auto& [p, b] : balance)
        EXPECT_EQ(b, 0) << p[0] << " " << p[1] << " " << p[2];
}

// A work whose material is the half-space n . p <= d inside the grid box (each line one interval
// or empty), colour byte 0x31 on the plane.
void make_half_space(WorkModel* w, int nx, int ny, int nz, double pitch, const double n[3], double d)
{
    const double g[3] = {0, 0, 0};
    ASSERT_TRUE(fixture_make_work(w, nx, ny, nz, pitch, g, {}));
    const int32_t cnt[3] = {nx, ny, nz};
    const double* coords[3] = {w->coord_x, w->coord_y, w->coord_z};
    for (int a = 0; a < 3; ++a) {
        const int fast = a == 0 ? 1 : a == 1 ? 2 : 0;
        const int slow = a == 0 ? 2 : a == 1 ? 0 : 1;
        int32_t* counts = a == 0 ? w->x_counts : a == 1 ? w->y_counts : w->z_counts;
        double* depths = a == 0 ? w->x_depths : a == 1 ? w->y_depths : w->z_depths;
        uint8_t* colours = a == 0 ? w->x_colours : a == 1 ? w->y_colours : w->z_colours;
        int32_t* ids = a == 0 ? w->x_ids : a == 1 ? w->y_ids : w->z_ids;
        for (int32_t s = 0; s < cnt[slow]; ++s)
            for (int32_t f = 0; f < cnt[fast]; ++f) {
                const double rest = d - n[fast] * coords[fast][f] - n[slow] * coords[slow][s];
                double lo = coords[a][0], hi = coords[a][cnt[a] - 1];
                uint8_t clo = 0, chi = 0;
                if (n[a] > 0 && rest / n[a] < hi)
                    hi = rest / n[a], chi = 0x31;
                if (n[a] < 0 && rest / n[a] > lo)
                    lo = rest / n[a], clo = 0x31;
                if (n[a] == 0 && rest < 0)
                    lo = hi + 1;
                const double dd[2] = {lo, hi};
                const uint8_t cc[2] = {clo, chi};
                const int32_t ii[2] = {0, 0};
                ASSERT_TRUE(dexel_put_ray(s * cnt[fast] + f, WORK_STRIDE, counts, depths, colours, ids, dd, cc, ii,
                                          lo <= hi ? 2 : 0));
            }
    }
}

std::vector<Tri> list_mesh(const WorkModel& w)
{
    MeshList list;
    int word = 0;
    EXPECT_EQ(mesh_build(&w, &word, &list, nullptr, 0, nullptr), 1);
    EXPECT_EQ((size_t)word * 9, list.triangles.size());
    return tris_of_list(list);
}

TEST(MeshWalk, SlantedPlaneGivesASmoothSurfaceWithTheExactVolume)
{
    // z <= 1.1 + 0.3 x + 0.2 y over [0, 4] x [0, 3] x [0, 3]: volume 24.
    WorkModel w;
    const double n[3] = {-0.3, -0.2, 1.0};
    make_half_space(&w, 17, 13, 13, 0.25, n, 1.1);
    const std::vector<Tri> tris = list_mesh(w);
    EXPECT_EQ(unmatched_edges(tris), 0);
    expect_normals_follow_vertices(tris);
    // The boundaries lie on the plane, so the cut is the plane itself, not steps.
    EXPECT_NEAR(signed_volume(tris), 24.0, 1e-4);
    const double len = std::sqrt(0.3 * 0.3 + 0.2 * 0.2 + 1.0);
    int slanted = 0;
    for (const Tri& t : tris) {
        const bool axis = std::fabs(t.n[0]) > 0.999 || std::fabs(t.n[1]) > 0.999 || std::fabs(t.n[2]) > 0.999;
        if (axis)
            continue;
        ++slanted;
        EXPECT_NEAR(t.n[0], -0.3 / len, 1e-4);
        EXPECT_NEAR(t.n[1], -0.2 / len, 1e-4);
        EXPECT_NEAR(t.n[2], 1.0 / len, 1e-4);
    }
    EXPECT_GT(slanted, 16 * 12);
    fixture_free(&w);
}

TEST(MeshWalk, CutsExactlyOnGridPlanesAndCornersStayClosed)
{
    struct Plane {
        double n[3], d, volume;
    };
    // A flat cut on the grid plane z = 1.5, a diagonal through grid points (x + y = 2.5, every
    // crossing on a corner of some cell), and a cut through whole cells from below (-z <= -1).
    const Plane planes[] = {
        {{0, 0, 1}, 1.5, 4.0 * 3.0 * 1.5},
        {{1, 1, 0}, 2.5, 3.0 * (2.5 * 2.5 / 2.0)},
        {{0, 0, -1}, -1.0, 4.0 * 3.0 * 2.0},
        {{1, 1, 1}, 2.0, 2.0 * 2.0 * 2.0 / 6.0},
    };
    for (const Plane& p : planes) {
        WorkModel w;
        make_half_space(&w, 9, 7, 7, 0.5, p.n, p.d);
        const std::vector<Tri> tris = list_mesh(w);
        EXPECT_EQ(unmatched_edges(tris), 0) << p.d;
        expect_normals_follow_vertices(tris);
        EXPECT_NEAR(signed_volume(tris), p.volume, 1e-4) << p.d;
        fixture_free(&w);
    }
}

TEST(MeshWalk, ThinPlateBetweenGridPlanesKeepsBothFaces)
{
    // Material only at 1.1 <= z <= 1.3 over the whole grid: the X and Y lines, which lie on the
    // planes z = 1.0 and 1.5, hold nothing; only the Z lines see the plate, inside their edges.
    WorkModel w;
    const double g[3] = {0, 0, 0};
    ASSERT_TRUE(fixture_make_work(&w, 7, 5, 5, 0.5, g, {}));
    const int32_t none[1] = {0};
    for (int32_t k = 0; k < w.x_line_count; ++k)
        ASSERT_TRUE(dexel_put_ray(k, WORK_STRIDE, w.x_counts, w.x_depths, w.x_colours, w.x_ids, nullptr, nullptr,
                                  none, 0));
    for (int32_t k = 0; k < w.y_line_count; ++k)
        ASSERT_TRUE(dexel_put_ray(k, WORK_STRIDE, w.y_counts, w.y_depths, w.y_colours, w.y_ids, nullptr, nullptr,
                                  none, 0));
    const double plate[2] = {1.1, 1.3};
    const uint8_t c[2] = {0, 0};
    const int32_t id[2] = {0, 0};
    for (int32_t k = 0; k < w.z_line_count; ++k)
        ASSERT_TRUE(dexel_put_ray(k, WORK_STRIDE, w.z_counts, w.z_depths, w.z_colours, w.z_ids, plate, c, id, 2));
    const std::vector<Tri> tris = list_mesh(w);
    EXPECT_EQ(unmatched_edges(tris), 0);
    expect_normals_follow_vertices(tris);
    EXPECT_NEAR(signed_volume(tris), 3.0 * 2.0 * 0.2, 1e-6);  // the plate's faces as 32-bit floats
    fixture_free(&w);
}

TEST(MeshWalk, FarCornerCrossingIsAVertexSharedByItsNeighbours)
{
    // The Z line at (0, 0) ends exactly on the grid coordinate 1.0: its edge [0.5, 1] is state 3.
    const double iv[2] = {0.0, 1.0};
    const uint8_t col[2] = {0, 0};
    EXPECT_EQ(mesh_ray_interval_end(iv, col, 0.5, 1.0).state, 3);
    WorkModel w;
    const double n[3] = {0, 0, 1};
    make_half_space(&w, 5, 5, 5, 0.5, n, 1.0);
    const std::vector<Tri> tris = list_mesh(w);
    EXPECT_EQ(unmatched_edges(tris), 0);
    std::set<std::array<float, 3>> on_top;
    for (const Tri& t : tris)
        for (const auto& v : t.v)
            if (v[2] == 1.0f)
                on_top.insert(v);
    EXPECT_TRUE(on_top.count({0.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(on_top.count({2.0f, 2.0f, 1.0f}));
    EXPECT_NEAR(signed_volume(tris), 4.0, 1e-9);
    fixture_free(&w);
}

struct PolyCollect {
    std::vector<Tri> tris;
};

void collect(void* ctx, const MeshPolygon& p)
{
    auto* c = static_cast<PolyCollect*>(ctx);
    int ix[64][3];
    ASSERT_LE(p.count, 66);
    const int n = mesh_polygon_triangles(p, ix);
    for (int t = 0; t < n; ++t) {
        Tri tri{};
        for (int k = 0; k < 3; ++k)
            for (int q = 0; q < 3; ++q)
                tri.v[k][q] = (float)p.points[ix[t][k]][q];
        for (int q = 0; q < 3; ++q)
            tri.n[q] = (float)p.normal[q];
        double e1[3], e2[3], x[3];
        for (int q = 0; q < 3; ++q)
            e1[q] = tri.v[1][q] - tri.v[0][q], e2[q] = tri.v[2][q] - tri.v[0][q];
        vec_cross(e1, e2, x);
        if (tri.v[0] != tri.v[1] && tri.v[1] != tri.v[2] && tri.v[0] != tri.v[2] && vec_length(x) > 0)
            c->tris.push_back(tri);
    }
}

TEST(MeshWalk, DisplayBlocksTogetherGiveTheWholeSurface)
{
    WorkModel w;
    const double g[3] = {0, 0, 0};
    const double lo[3] = {0, 0, 0}, hi[3] = {6, 5, 4};
    ASSERT_TRUE(fixture_make_work(&w, 13, 11, 9, 0.5, g, fixture_random_balls(21, 7, lo, hi)));
    const std::vector<Tri> whole = list_mesh(w);
    PolyCollect blocks;
    const int32_t cut[3][3] = {{0, 5, 12}, {0, 4, 10}, {0, 3, 8}};
    for (int bz = 0; bz < 2; ++bz)
        for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 2; ++bx) {
                const MeshRegion r{{cut[0][bx], cut[1][by], cut[2][bz]}, {cut[0][bx + 1], cut[1][by + 1], cut[2][bz + 1]}};
                mesh_walk(&w, r, r, collect, &blocks);
            }
    EXPECT_EQ(unmatched_edges(blocks.tris), 0);
    EXPECT_NEAR(signed_volume(blocks.tris), signed_volume(whole), 1e-4);
    EXPECT_NEAR(surface_area(blocks.tris), surface_area(whole), 1e-4);
    fixture_free(&w);
}

// The polygons of a walk lying on the plane z = top, facing up, by what their corners carry:
// the area whose corners are all painted, all unpainted, and mixed.
struct TopFaceAreas {
    explicit TopFaceAreas(double z) : top(z) {}
    double top;
    double painted = 0, plain = 0, mixed = 0;
    int polygons = 0;
    PolyCollect all;
};

void collect_top(void* ctx, const MeshPolygon& p)
{
    auto* t = static_cast<TopFaceAreas*>(ctx);
    collect(&t->all, p);
    bool flat = p.normal[2] > 0.999;
    for (int k = 0; k < p.count; ++k)
        flat = flat && p.points[k][2] == t->top;
    if (!flat)
        return;
    double area = 0;
    for (int k = 0; k < p.count; ++k) {
        const double* a = p.points[k];
        const double* b = p.points[(k + 1) % p.count];
        area += (a[0] * b[1] - b[0] * a[1]) / 2;
    }
    int painted = 0;
    for (int k = 0; k < p.count; ++k)
        painted += p.colours[k] & 1;
    (painted == p.count ? t->painted : painted == 0 ? t->plain : t->mixed) += area;
    ++t->polygons;
}

TEST(MeshWalk, DisplayRectanglesHoldOneColourAndTheStlOnesIgnoreIt)
{
    // A 4 x 3 x 2 box whose top is painted (pen 2 and the paint bit) where x < 1.75: the lines
    // ending on the top at x = 0 .. 1.5 carry 0x21.
    WorkModel w;
    const double g[3] = {0, 0, 0};
    ASSERT_TRUE(fixture_make_work(&w, 9, 7, 5, 0.5, g, {}));
    for (int32_t k = 0; k < w.z_line_count; ++k)
        if (w.coord_x[k % w.nx] < 1.75) {
            DexelLine l = dexel_line(k, WORK_STRIDE, w.z_counts, w.z_depths, w.z_colours, w.z_ids);
            l.colours[l.count - 1] = 0x21;
        }
    const MeshRegion whole = mesh_whole_region(&w);
    TopFaceAreas display(2.0), stl(2.0);
    int64_t open = 0;
    mesh_walk(&w, whole, whole, collect_top, &display, &open, nullptr, true);
    // Cells with corners on both sides of x = 1.75 are drawn from their own corners.
    EXPECT_NEAR(display.painted, 1.5 * 3.0, 1e-12);
    EXPECT_NEAR(display.plain, 2.0 * 3.0, 1e-12);
    EXPECT_NEAR(display.mixed, 0.5 * 3.0, 1e-12);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(unmatched_edges(display.all.tris), 0);
    EXPECT_NEAR(signed_volume(display.all.tris), 24.0, 1e-9);
    // The STL's rectangles ignore colour: the top is one rectangle, the box twelve triangles.
    mesh_walk(&w, whole, whole, collect_top, &stl);
    EXPECT_EQ(stl.polygons, 1);
    EXPECT_EQ(stl.all.tris.size(), 12u);
    MeshList list;
    int word = 0;
    ASSERT_EQ(mesh_build(&w, &word, &list, nullptr, 0, nullptr), 1);
    EXPECT_EQ(word, 12);
    fixture_free(&w);
}

TEST(MeshWalk, FamiliesThatDisagreeStillGiveAClosedSurface)
{
    // Lines of one family emptied or shortened at random while the others stay whole: the
    // families no longer describe one solid, yet each face is traced from its own edges alone,
    // so the surface stays closed and inside the grid.
    std::mt19937 rng(7);
    for (int round = 0; round < 8; ++round) {
        WorkModel w;
        const double g[3] = {0, 0, 0};
        ASSERT_TRUE(fixture_make_work(&w, 7, 6, 5, 0.5, g, {}));
        for (int k = 0; k < 12; ++k) {
            const int family = (int)(rng() % 3);
            int32_t* counts = family == 0 ? w.x_counts : family == 1 ? w.y_counts : w.z_counts;
            double* depths = family == 0 ? w.x_depths : family == 1 ? w.y_depths : w.z_depths;
            uint8_t* colours = family == 0 ? w.x_colours : family == 1 ? w.y_colours : w.z_colours;
            int32_t* ids = family == 0 ? w.x_ids : family == 1 ? w.y_ids : w.z_ids;
            const int32_t lines = family == 0 ? w.x_line_count : family == 1 ? w.y_line_count : w.z_line_count;
            const double top = family == 0 ? w.coord_x[w.nx - 1] : family == 1 ? w.coord_y[w.ny - 1] : w.coord_z[w.nz - 1];
            const double d[2] = {0.1 + 0.05 * (rng() % 10), top - 0.3};
            const uint8_t c[2] = {0x20, 0x20};
            const int32_t id[2] = {0, 0};
            ASSERT_TRUE(dexel_put_ray((int32_t)(rng() % (uint32_t)lines), WORK_STRIDE, counts, depths, colours, ids, d,
                                      c, id, rng() % 2 ? 2 : 0));
        }
        MeshList list;
        int word = 0;
        ASSERT_EQ(mesh_build(&w, &word, &list, nullptr, 0, nullptr), 1);
        for (float v : list.triangles) {
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, -1e-6f);
            ASSERT_LE(v, 3.0f + 1e-6f);
        }
        const std::vector<Tri> tris = tris_of_list(list);
        EXPECT_EQ(unmatched_edges(tris), 0) << round;
        EXPECT_GT(signed_volume(tris), 0.0) << round;
        EXPECT_LE(signed_volume(tris), 3.0 * 2.5 * 2.0 + 1e-9) << round;
        int64_t open = 0;
        PolyCollect polys;
        const MeshRegion whole = mesh_whole_region(&w);
        mesh_walk(&w, whole, whole, collect, &polys, &open);
        EXPECT_EQ(open, 0) << round;
        fixture_free(&w);
    }
}

TEST(MeshBuild, CountingModesAndRegionsOfAnUntouchedBox)
{
    WorkModel w;
    const double g[3] = {0, 0, 0};
    ASSERT_TRUE(fixture_make_work(&w, 6, 5, 4, 0.5, g, {}));
    for (int word : {-1, -100}) {
        int w0 = word;
        EXPECT_EQ(mesh_build(&w, &w0, nullptr, nullptr, 0, nullptr), 1);
        EXPECT_EQ(w0, word);
    }
    // A region limits the cell walk; the outer faces still cover the whole grid.
    MeshList list;
    int word = 0;
    const double box[6] = {0.5, 0.5, 0.5, 1.5, 1.5, 1.0};
    ASSERT_EQ(mesh_build(&w, &word, &list, nullptr, 1, box), 1);
    EXPECT_EQ(word, 12);
    EXPECT_NEAR(signed_volume(tris_of_list(list)), 2.5 * 2.0 * 1.5, 1e-9);
    fixture_free(&w);
}


TEST(MeshWalk, ACutThatGrazesAnOuterFaceLeavesNoFin)
{
    // After a simultaneous 4-axis cut, material under the top face of the grid thins out to
    // nothing: in the cell (1..2, 1..2, 0..1) the Z line at (2, 1) holds the top third, the X
    // line at (y 1, z 1) enters at 1.47, the Y line at (x 2, z 1) leaves at 1.40, and the Y line
    // at (x 1, z 1) holds a piece from 1.33 to 1.46 that no line below it reaches. The face x = 1
    // of the cell thus has material on its top edge only, and the surface through the cell runs
    // along that edge in the plane of the top face; there it met the top face's own polygon
    // turned the other way, a fin of no thickness with edges of four triangles.
    WorkModel w;
    const double g[3] = {0, 0, 0};
    ASSERT_TRUE(fixture_make_work(&w, 4, 4, 2, 1.0, g, {}));
    struct Line {
        int family;  // 0 X, 1 Y, 2 Z
        int32_t index;
        std::vector<double> ends;
    };
    // Z lines y*4 + x, X lines z*4 + y, Y lines x*2 + z; every other line is empty.
    const std::vector<Line> lines = {
        {2, 3, {0.98, 1}},       {2, 6, {0.67, 1}},     {2, 7, {0.07, 1}},
        {0, 4, {2.96, 3}},       {0, 5, {1.47, 3}},
        {1, 3, {1.33, 1.46}},    {1, 5, {0.64, 1.40}},  {1, 6, {1.07, 1.88}}, {1, 7, {0, 1.70}},
    };
    for (int family = 0; family < 3; ++family) {
        int32_t* counts = family == 0 ? w.x_counts : family == 1 ? w.y_counts : w.z_counts;
        double* depths = family == 0 ? w.x_depths : family == 1 ? w.y_depths : w.z_depths;
        uint8_t* colours = family == 0 ? w.x_colours : family == 1 ? w.y_colours : w.z_colours;
        int32_t* ids = family == 0 ? w.x_ids : family == 1 ? w.y_ids : w.z_ids;
        const int32_t count = family == 0 ? w.x_line_count : family == 1 ? w.y_line_count : w.z_line_count;
        for (int32_t k = 0; k < count; ++k) {
            std::vector<double> ends;
            for (const Line& l : lines)
                if (l.family == family && l.index == k)
                    ends = l.ends;
            const uint8_t c[2] = {0, 0};
            const int32_t id[2] = {0, 0};
            ASSERT_TRUE(dexel_put_ray(k, WORK_STRIDE, counts, depths, colours, ids, ends.data(), c, id,
                                      (int32_t)ends.size()));
        }
    }
    MeshList list;
    int word = 0;
    ASSERT_EQ(mesh_build(&w, &word, &list, nullptr, 0, nullptr), 1);
    const std::vector<Tri> tris = tris_of_list(list);
    EXPECT_EQ(unmatched_edges(tris), 0);
    EXPECT_EQ(overused_edges(tris), 0);
    fixture_free(&w);
}

} // namespace
