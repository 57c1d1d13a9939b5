// Cutting with an STL tool: a closed cube removes exactly its extent, shared-edge crossings
// collapse, a tool of several separate slabs splits one line into more values than its slots
// hold without touching the next line; and the helpers' tie rules.
#include "cut_fixture.h"

#include "defs/mach.h"
#include "defs/tool_profile.h"
#include "geom/stl_facet.h"
#include "kin/kin_rotary.h"
#include "work/cut_pose.h"
#include "work/cut_stl.h"
#include "work/line_set.h"

#include <cstring>

namespace {

class CutStl : public CutTest {
protected:
    void SetUp() override
    {
        CutTest::SetUp();
        saved_rot_type_ = g_rot_type;
        for (int i = 0; i < 4; i++)
            saved_trig_[i] = g_rot_trig[i];
        g_rot_type = 0;
        g_rot_trig[0] = g_rot_trig[2] = 1.0;
        g_rot_trig[1] = g_rot_trig[3] = 0.0;
    }
    void TearDown() override
    {
        g_tool_model.facets = nullptr;
        g_tool_model.count = 0;
        g_rot_type = saved_rot_type_;
        for (int i = 0; i < 4; i++)
            g_rot_trig[i] = saved_trig_[i];
        dexel_free_line_set();
        CutTest::TearDown();
    }
    // Makes an STL tool of the given facets current (the model is borrowed from `facets`).
    void stl_tool(std::vector<StlFacet>& facets)
    {
        g_tool_model.facets = nullptr;  // borrowed by an earlier call: not the table's to free
        g_tool_model.count = 0;
        tool(1, TOOL_STL, 0, 0, 0);
        select(1);
        tool_model_free();
        g_tool_model.facets = facets.data();
        g_tool_model.count = (int32_t)facets.size();
        for (int k = 0; k < 3; k++) {
            g_tool_model.box_min[k] = 1e9;
            g_tool_model.box_max[k] = -1e9;
        }
        for (const StlFacet& f : facets)
            for (int v = 0; v < 3; v++)
                for (int k = 0; k < 3; k++) {
                    g_tool_model.box_min[k] = std::min(g_tool_model.box_min[k], f.tri[3 * v + k]);
                    g_tool_model.box_max[k] = std::max(g_tool_model.box_max[k], f.tri[3 * v + k]);
                }
        g_tool_gauge_length = 0.0;
        g_table_turn_angle = 0.0;
    }
    // The closed cube -2..2 x -2..2 x 0..4 about the tip as the STL tool.
    void cube_tool()
    {
        cube_.clear();
        const double lo[3] = {-2, -2, 0}, hi[3] = {2, 2, 4};
        add_box(&cube_, lo, hi);
        stl_tool(cube_);
    }
    // Puts the machine at (x, y, z) with a line set for the work.
    void move_to(WorkModel* w, double x, double y, double z)
    {
        g_mach_pos[0] = x;
        g_mach_pos[1] = y;
        g_mach_pos[2] = z;
        g_mach_pos[3] = g_mach_pos[4] = 0.0;
        if (!g_dexel_scratch.x_counts) {
            ASSERT_TRUE(dexel_alloc_line_set(w));
        }
    }
    void cut_at(WorkModel* w, double x, double y, double z)
    {
        move_to(w, x, y, z);
        cut(w, x, y, z);
    }
    // Cuts the tool swept by d to the machine position (x, y, z), as the cut at a pose hands it
    // over: with the views' boxes around this pose (the cube's radius is its width).
    void sweep_to(WorkModel* w, double x, double y, double z, const double* d)
    {
        move_to(w, x, y, z);
        dexel_setup_views(w);
        const double tip[3] = {x, y, z}, up[3] = {0, 0, 1};
        const double r = g_tool_model.box_max[0] - g_tool_model.box_min[0];
        int32_t lo[3], hi[3];
        ASSERT_TRUE(work_cut_index_box(w, tip, up, r, 0.0, true, lo, hi));
        work_cut_set_view_boxes(lo, hi);
        work_cut_by_polytool(d);
    }
    double removed() const
    {
        return g_dexel_views[0].removed_volume + g_dexel_views[1].removed_volume +
               g_dexel_views[2].removed_volume;
    }
    int saved_rot_type_;
    double saved_trig_[4];
    std::vector<StlFacet> cube_;
    std::vector<StlFacet> needle_;
};

} // namespace

TEST_F(CutStl, ClosedCubeRemovesItsExtent)
{
    cube_tool();
    WorkModel* w = box(10, 10, 10, 1.0);
    cut_at(w, 5.5, 5.5, 7.5);
    // Lines strictly inside the cube's shadow lose exactly its extent; others are untouched.
    for (int32_t y = 0; y <= 10; y++)
        for (int32_t x = 0; x <= 10; x++) {
            const bool in = x >= 4 && x <= 7 && y >= 4 && y <= 7;
            const std::vector<double> want = in ? std::vector<double>{0, 7.5}
                                                : std::vector<double>{0, 10};
            EXPECT_EQ(line_of(w->z_counts, w->z_depths, y * w->nx + x), want) << x << "," << y;
        }
    for (int32_t z = 8; z <= 10; z++)
        EXPECT_EQ(line_of(w->x_counts, w->x_depths, z * w->ny + 5),
                  (std::vector<double>{0, 3.5, 7.5, 10}));
    EXPECT_EQ(line_of(w->x_counts, w->x_depths, 7 * w->ny + 5), (std::vector<double>{0, 10}));
    EXPECT_EQ(g_chk_cut_done, 1);
    // Colours and ids as the caller prepared them; the scratch set is empty again.
    const DexelLine l = dexel_line(5 * w->nx + 5, WORK_STRIDE, w->z_counts, w->z_depths,
                                   w->z_colours, w->z_ids);
    EXPECT_EQ(l.colours[1], 0x30);
    EXPECT_EQ(l.ids[1], 42);
    for (int32_t k = 0; k < w->z_line_count; k++)
        ASSERT_EQ(g_dexel_scratch.z_counts[k], 0);
}

TEST_F(CutStl, SharedEdgesAndSeveralSlabsOnOneLine)
{
    // The cube on the grid: the line (5, 5) runs through the diagonals of its bottom and top
    // faces and gets every depth twice.
    cube_tool();
    WorkModel* w = box(10, 10, 10, 1.0);
    cut_at(w, 5, 5, 7);
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, 5 * w->nx + 5), (std::vector<double>{0, 7}));

    // Four slabs along one line (off their faces' diagonals): 2 values become 10, more than
    // the line's 8 slots.
    std::vector<StlFacet> slabs;
    for (double z : {2.0, 4.0, 6.0, 8.0}) {
        const double a[3] = {-0.4, -0.3, z}, b[3] = {0.3, 0.4, z + 1};
        add_box(&slabs, a, b);
    }
    stl_tool(slabs);
    w = box(10, 10, 10, 1.0);
    cut_at(w, 5, 5, 0);
    const int32_t k = 5 * w->nx + 5;
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, k),
              (std::vector<double>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, k + 1), (std::vector<double>{0, 10}));
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, k - 1), (std::vector<double>{0, 10}));
}

TEST_F(CutStl, WorkOfAnotherShapeIsCutWithALineSetOfItsShape)
{
    // The crossings of the first cut are collected in a set shaped like the small work; the
    // larger work that replaces it has eight times the lines per family, the last work fewer
    // again. Each cut reads and writes only a set of its own work's shape.
    cube_tool();
    WorkModel* w = box(4, 4, 4, 1.0);
    cut_at(w, 2.5, 2.5, 2.5);
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, 2 * w->nx + 2), (std::vector<double>{0, 2.5}));
    EXPECT_TRUE(dexel_line_set_fits(w));

    w = box(20, 20, 20, 1.0);
    EXPECT_FALSE(dexel_line_set_fits(w));
    cut_at(w, 10.5, 10.5, 17.5);
    EXPECT_TRUE(dexel_line_set_fits(w));
    for (int32_t y = 0; y <= 20; y++)
        for (int32_t x = 0; x <= 20; x++) {
            const bool in = x >= 9 && x <= 12 && y >= 9 && y <= 12;
            const std::vector<double> want = in ? std::vector<double>{0, 17.5} : std::vector<double>{0, 20};
            ASSERT_EQ(line_of(w->z_counts, w->z_depths, y * w->nx + x), want) << x << "," << y;
        }
    EXPECT_EQ(line_of(w->x_counts, w->x_depths, 19 * w->ny + 10), (std::vector<double>{0, 8.5, 12.5, 20}));

    w = box(4, 4, 4, 1.0);
    cut_at(w, 2.5, 2.5, 2.5);
    EXPECT_EQ(line_of(w->z_counts, w->z_depths, 2 * w->nx + 2), (std::vector<double>{0, 2.5}));
    EXPECT_TRUE(dexel_line_set_fits(w));
    // Released by its own shape, whatever work is current.
    box(20, 20, 20, 1.0);
    dexel_free_line_set();
    EXPECT_EQ(g_dexel_scratch.x_counts, nullptr);
    EXPECT_EQ(g_dexel_scratch.z_lines, 0);
}

namespace {

// A fingerprint of every line of the three views.
uint64_t lines_fingerprint()
{
    uint64_t h = 1469598103934665603ull;
    for (double v : view_lines()) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

} // namespace

TEST_F(CutStl, AMeshAwayFromTheGridLinesCutsAsItAlwaysHas)
{
    // The cube turned by 17 degrees about the spindle, its faces on no grid line: the lines it
    // leaves are pinned bit for bit.
    cube_tool();
    g_table_turn_angle = 17.0;
    WorkModel* w = box(10, 10, 10, 0.5);
    cut_at(w, 5.1, 4.9, 7.3);
    g_table_turn_angle = 0.0;
    EXPECT_EQ(g_chk_cut_done, 1);
    EXPECT_EQ(lines_fingerprint(), 9093825950609499126ull);
}

// A face of the tool lying on material keeps it, inside the stock as on its faces; a face on
// the grid's outermost line with the tool on the grid's side of it takes that line, as the
// analytic tools do.
TEST_F(CutStl, AFaceOnALineCutsItOnlyOnTheGridsEdge)
{
    struct Case {
        const char* name;
        double x, y, z;     // tip; the cube spans x, y +-2 and z..z+4
        bool untouched;
        int32_t family;     // a line to look at: 0 X lines (at y, z), 2 Z lines (at x, y)
        double u, v;
        std::vector<double> line;
    };
    const Case cases[] = {
        {"on the top face", 5.5, 5.5, 10, true, 0, 5, 10, {0, 10}},
        {"on the front face, beside the stock", 5.5, -2, 5, true, 0, 0, 7, {0, 10}},
        {"over the front top edge", 5.5, -1.5, 10, true, 0, 0, 10, {0, 10}},
        {"on the right face, beside the stock", 12, 5.5, 3, true, 2, 10, 5, {0, 10}},
        {"down to z 5: the floor's line keeps its material", 5.5, 5.5, 5, false, 0, 5, 5, {0, 10}},
        {"... the line above it goes", 5.5, 5.5, 5, false, 0, 5, 6, {0, 3.5, 7.5, 10}},
        {"down to the bottom face: its line goes", 5.5, 5.5, 0, false, 0, 5, 0, {0, 3.5, 7.5, 10}},
        {"side face at x 0 from inside: its line goes", 2, 5.5, 3, false, 2, 0, 5, {0, 3, 7, 10}},
        {"... the next one too", 2, 5.5, 3, false, 2, 1, 5, {0, 3, 7, 10}},
        {"... the line beside the tool stays", 2, 5.5, 3, false, 2, 5, 5, {0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cube_tool();
        WorkModel* w = box(10, 10, 10, 1.0);
        const std::vector<double> before = view_lines();
        g_chk_cut_done = 0;
        cut_at(w, c.x, c.y, c.z);
        EXPECT_EQ(view_lines() == before, c.untouched);
        EXPECT_EQ(g_chk_cut_done, c.untouched ? 0 : 1);
        const int32_t k = (int32_t)(c.family == 0 ? c.v * w->ny + c.u : c.v * w->nx + c.u);
        if (c.family == 0)
            EXPECT_EQ(line_of(w->x_counts, w->x_depths, k), c.line);
        else
            EXPECT_EQ(line_of(w->z_counts, w->z_depths, k), c.line);
        dexel_free_line_set();
    }
}

TEST_F(CutStl, ARapidThatCutsCountsHoweverLittleItTakes)
{
    // A needle 0.0016 wide, half a millimetre into the top face between the X and Y lines: on
    // a rapid it takes a little of one top line along X and nothing of the other families, and
    // that is a rapid into material all the same.
    needle_.clear();
    const double lo[3] = {-0.0008, -0.0008, 0}, hi[3] = {0.0008, 0.0008, 4};
    add_box(&needle_, lo, hi);
    stl_tool(needle_);
    WorkModel* w = box(10, 10, 10, 1.0);
    g_motion_mode = 0;
    cut_at(w, 5.2008, 5, 9.5);
    g_motion_mode = 1;
    EXPECT_NEAR(g_dexel_views[DEXEL_VIEW_X].removed_volume, 0.0008, 1e-12);
    EXPECT_EQ(g_dexel_views[DEXEL_VIEW_Y].removed_volume, 0.0);
    EXPECT_EQ(g_dexel_views[DEXEL_VIEW_Z].removed_volume, 0.0);
    EXPECT_EQ(g_chk_cut_done, 1);
}

TEST_F(CutStl, ASweepCutsTheWallBetweenItsPoses)
{
    // A wall 1 thick at x 0..1; the cube passes from x -5 to x 5 in one step, neither pose
    // in the wall and its lines outside the box of the pose at x 5. It spans y 3.25..7.25 and
    // z 5.25..9.25.
    for (bool swept : {false, true}) {
        SCOPED_TRACE(swept ? "swept" : "at the pose alone");
        cube_tool();
        WorkModel* w = box(1, 10, 10, 0.5);
        const double d[3] = {10, 0, 0};
        sweep_to(w, 5, 5.25, 5.25, swept ? d : nullptr);
        for (int32_t z = 0; z < w->nz; z++)
            for (int32_t y = 0; y < w->ny; y++) {
                const bool in = swept && y * 0.5 > 3.25 && y * 0.5 < 7.25 && z * 0.5 > 5.25 &&
                                z * 0.5 < 9.25;
                const std::vector<double> want = in ? std::vector<double>{} : std::vector<double>{0, 1};
                ASSERT_EQ(line_of(w->x_counts, w->x_depths, z * w->ny + y), want) << y << "," << z;
            }
        const std::vector<double> column =
            swept ? std::vector<double>{0, 5.25, 9.25, 10} : std::vector<double>{0, 10};
        for (int32_t x = 0; x < w->nx; x++)
            EXPECT_EQ(line_of(w->z_counts, w->z_depths, 10 * w->nx + x), column);
        EXPECT_EQ(removed() > 0.0, swept);
        dexel_free_line_set();
    }
}

namespace {

// The open range along axis k of the line at (qa, qb) on axes a, b inside the box [lo, hi]
// swept back along d (the points p with p + s d in the box for some s in [0, 1]).
bool swept_box_range(const double lo[3], const double hi[3], const double d[3], int k, int a,
                     int b, double qa, double qb, double* t0, double* t1)
{
    double s0 = 0.0, s1 = 1.0;
    for (int c : {a, b}) {
        const double q = c == a ? qa : qb;
        if (d[c] == 0.0) {
            if (!(lo[c] < q && q < hi[c]))
                return false;
            continue;
        }
        double x0 = (lo[c] - q) / d[c], x1 = (hi[c] - q) / d[c];
        if (x0 > x1)
            std::swap(x0, x1);
        s0 = std::max(s0, x0);
        s1 = std::min(s1, x1);
    }
    if (!(s1 - s0 > 1e-9))
        return false;
    *t0 = std::min(lo[k] - s0 * d[k], lo[k] - s1 * d[k]);
    *t1 = std::max(hi[k] - s0 * d[k], hi[k] - s1 * d[k]);
    return true;
}

} // namespace

TEST_F(CutStl, ASweptBoxRemovesExactlyWhatItSweeps)
{
    // The cube swept along X, along a diagonal and along an oblique direction: every line of
    // every family loses exactly the swept box's range. At (12.25, 12.25, 8.25) its faces lie
    // between the grid lines, and each family's removed volume is the swept box's,
    // 64 + 16 (|dx| + |dy| + |dz|): exactly where the family measures it exactly (its chords
    // change linearly across each line's cell), within the grid's resolution where it counts
    // the lines in a footprint with slanted edges (the Z lines of the last two). At (12, 12, 8)
    // its faces lie on grid lines: those on the swept box's faces keep their material, those
    // on the faces between the parts (the poses' faces inside the sweep, the planes between
    // two prisms) are cut.
    struct Case {
        const char* name;
        double d[3];
        bool exact[3];      // per family X, Y, Z
    };
    const Case cases[] = {
        {"along X", {3, 0, 0}, {true, true, true}},
        {"diagonal", {3, 3, 0}, {true, true, false}},
        {"oblique", {2.5, 1.5, 1}, {true, true, false}},
    };
    for (const double offset : {0.25, 0.0})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (offset == 0.0 ? " on the grid lines" : ""));
            cube_tool();
            WorkModel* w = box(20, 20, 20, 0.5);
            const double tip[3] = {12 + offset, 12 + offset, 8 + offset};
            sweep_to(w, tip[0], tip[1], tip[2], c.d);
            const double lo[3] = {tip[0] - 2, tip[1] - 2, tip[2]};
            const double hi[3] = {tip[0] + 2, tip[1] + 2, tip[2] + 4};
            for (int32_t f = 0; f < 3; f++) {
                const DexelView& v = g_dexel_views[f];
                for (int32_t j = 0; j < v.n_b; j++)
                    for (int32_t i = 0; i < v.n_a; i++) {
                        double t0, t1;
                        std::vector<double> want{0, 20};
                        if (swept_box_range(lo, hi, c.d, v.line_axis, v.axis_a, v.axis_b,
                                            v.coord_a[i], v.coord_b[j], &t0, &t1))
                            want = {0, t0, t1, 20};
                        const std::vector<double> got = line_of(v.counts, v.depths, j * v.n_a + i);
                        ASSERT_EQ(got.size(), want.size()) << f << ": " << i << "," << j;
                        for (size_t e = 0; e < got.size(); e++)
                            ASSERT_NEAR(got[e], want[e], 1e-9) << f << ": " << i << "," << j;
                    }
                const double volume = 64 + 16 * (std::fabs(c.d[0]) + std::fabs(c.d[1]) +
                                                 std::fabs(c.d[2]));
                if (offset != 0.0) {
                    EXPECT_NEAR(v.removed_volume, volume, c.exact[f] ? 1e-9 : 0.05 * volume) << f;
                }
            }
            dexel_free_line_set();
        }
}

TEST_F(CutStl, AMeshTurnedInsideOutSweepsAlike)
{
    // A cube whose facets all turn the other way sweeps the same solid.
    const double d[3] = {2.5, 1.5, 1};
    std::vector<double> lines[2];
    for (int turned = 0; turned < 2; turned++) {
        cube_tool();
        if (turned)
            for (StlFacet& f : cube_)
                for (int c = 0; c < 3; c++)
                    std::swap(f.tri[3 + c], f.tri[6 + c]);
        WorkModel* w = box(20, 20, 20, 0.5);
        sweep_to(w, 12.25, 12.25, 8.25, d);
        lines[turned] = view_lines();
        dexel_free_line_set();
    }
    EXPECT_TRUE(lines[0] == lines[1]);
    cube_tool();
    WorkModel* w = box(20, 20, 20, 0.5);
    EXPECT_TRUE(view_lines() != lines[0]);
    (void)w;
}

TEST_F(CutStl, NoSweepIsThePoseCut)
{
    // Null and a zero displacement cut the lines the pose cut leaves, bit for bit.
    const double zero[3] = {0, 0, 0};
    for (const double* d : {(const double*)nullptr, zero}) {
        cube_tool();
        g_table_turn_angle = 17.0;
        WorkModel* w = box(10, 10, 10, 0.5);
        sweep_to(w, 5.1, 4.9, 7.3, d);
        g_table_turn_angle = 0.0;
        EXPECT_EQ(lines_fingerprint(), 9093825950609499126ull);
        dexel_free_line_set();
    }
}

TEST_F(CutStl, ASweepThatOnlyGrazesCutsNothing)
{
    struct Case {
        const char* name;
        double x, y, z;     // the pose the sweep ends at; the cube spans x, y +-2 and z..z+4
        double d[3];
        bool untouched;
    };
    const Case cases[] = {
        {"sliding on the top face", 6, 5.5, 10, {3, 0, 0}, true},
        {"sliding on the top face, diagonally", 6, 6, 10, {2, 1.5, 0}, true},
        {"down onto the top face", 5.5, 5.5, 10, {0, 0, -3}, true},
        {"along the front face", 6, -2, 5, {4, 0, 0}, true},
        {"along the front face, up and down", 6, -2, 3, {3, 0, 2}, true},
        {"down the left face, from above", -2, 5.5, 3, {0, 0, -4}, true},
        {"a hundredth into the top face", 6, 5.5, 9.99, {3, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cube_tool();
        WorkModel* w = box(10, 10, 10, 1.0);
        const std::vector<double> before = view_lines();
        sweep_to(w, c.x, c.y, c.z, c.d);
        EXPECT_EQ(view_lines() == before, c.untouched);
        EXPECT_EQ(removed() == 0.0, c.untouched);
        dexel_free_line_set();
    }
}

TEST(CutStlHelpers, TriangleShiftsAndTies)
{
    // The lines moved by (sa, sb) that cross the triangle (0,0) (4,0) (4,4): all of them inside
    // it, none outside, and on its edges and vertices those moved into it (a diagonal move along
    // an edge is bent further along b).
    const double tri[9] = {0, 0, 0, 4, 0, 0, 4, 4, 0};
    StlTriangle2d t;
    ASSERT_TRUE(dexel_triangle_prepare(tri, 0, 1, &t));
    const uint8_t mm = 1u << dexel_shift_of(-1, -1), pm = 1u << dexel_shift_of(1, -1);
    const uint8_t mp = 1u << dexel_shift_of(-1, 1), pp = 1u << dexel_shift_of(1, 1);
    struct Case {
        double a, b;
        uint8_t shifts;
        int32_t vertex;
    };
    const Case cases[] = {
        {3, 1, STL_SHIFTS_ALL, -1},                 // inside
        {1, 3, 0, -1}, {-1, 0, 0, -1}, {6, 0, 0, -1},  // outside, also on an edge's line beyond it
        {2, 0, (uint8_t)(mp | pp), -1},             // edge 1-2 (the facet lies above)
        {4, 2, (uint8_t)(mm | mp), -1},             // edge 2-3 (the facet lies to the left)
        {2, 2, (uint8_t)(pm | mm), -1},             // edge 3-1, the diagonal
        {2, 1e-10, (uint8_t)(mp | pp), -1},         // within DEXEL_TOUCH of an edge is on it
        {2, -1e-10, (uint8_t)(mp | pp), -1},
        {0, 0, 0, -1},                              // vertex 1: a 45-degree corner no move enters
        {4, 0, mp, 1},                              // vertex 2
        {4, 4, mm, 2},                              // vertex 3: (-1, -1) bent below the diagonal
    };
    for (const Case& c : cases) {
        int32_t vertex = -1;
        EXPECT_EQ(dexel_triangle_shifts(t, c.a, c.b, &vertex), c.shifts) << c.a << "," << c.b;
        EXPECT_EQ(vertex, c.vertex) << c.a << "," << c.b;
    }
    // The same triangle turned the other way round decides alike.
    const double turned[9] = {0, 0, 0, 4, 4, 0, 4, 0, 0};
    ASSERT_TRUE(dexel_triangle_prepare(turned, 0, 1, &t));
    int32_t vertex;
    EXPECT_EQ(dexel_triangle_shifts(t, 2, 2, &vertex), (uint8_t)(pm | mm));
    EXPECT_EQ(dexel_triangle_shifts(t, 3, 1, &vertex), STL_SHIFTS_ALL);
    // Parallel to the lines: no area, no crossing.
    const double edge_on[9] = {0, 0, 0, 4, 0, 0, 4, 0, 3};
    EXPECT_FALSE(dexel_triangle_prepare(edge_on, 0, 1, &t));
}

TEST(CutStlHelpers, PairValues)
{
    struct Case {
        std::vector<double> in, out;
    };
    const Case cases[] = {
        {{5, 1}, {1, 5}}, {{2, 2}, {}}, {{4}, {}},
        {{3, 1, 7, 5}, {1, 3, 5, 7}},
        {{1, 1, 3, 5}, {1, 3, 5}},           // a shared edge at the bottom: three values, one range
        {{1, 3, 5, 5}, {1, 3, 5}},
        {{2, 2, 2}, {}},
        {{1, 2, 2, 3, 4}, {1, 2, 3, 4}},     // odd: equal values collapse
    };
    for (const Case& c : cases) {
        std::vector<double> d = c.in;
        const int32_t n = dexel_pair_values((int32_t)d.size(), d.data());
        EXPECT_EQ(std::vector<double>(d.begin(), d.begin() + n), c.out);
    }
}

TEST(CutStlHelpers, SortAndCollapse)
{
    double v[5] = {5, 1, 5, 3, 1};
    dexel_sort_values(5, v);
    EXPECT_EQ(std::vector<double>(v, v + 5), (std::vector<double>{1, 1, 3, 5, 5}));
    struct Case {
        std::vector<double> in, out;
    };
    const Case cases[] = {
        {{1, 1, 3, 5, 5}, {1, 3, 5}}, {{2, 2, 2}, {}}, {{4}, {}}, {{}, {}}, {{1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<double> d = c.in;
        int32_t n = (int32_t)d.size();
        dexel_collapse_equal(&n, d.data());
        EXPECT_EQ(std::vector<double>(d.begin(), d.begin() + n), c.out);
    }
}
