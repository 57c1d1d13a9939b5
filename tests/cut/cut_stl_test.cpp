// Cutting with an STL tool: a closed cube removes exactly its extent, shared-edge crossings
// collapse, a tool of several separate slabs splits one line into more values than its slots
// hold without touching the next line; and the helpers' tie rules.
#include "cut_fixture.h"

#include "defs/mach.h"
#include "defs/tool_profile.h"
#include "geom/stl_facet.h"
#include "kin/kin_rotary.h"
#include "work/cut_stl.h"
#include "work/line_set.h"

namespace {

// Twelve facets of the box [lo, hi].
void add_box(std::vector<StlFacet>* out, const double lo[3], const double hi[3])
{
    const double c[8][3] = {{lo[0], lo[1], lo[2]}, {hi[0], lo[1], lo[2]}, {hi[0], hi[1], lo[2]},
                            {lo[0], hi[1], lo[2]}, {lo[0], lo[1], hi[2]}, {hi[0], lo[1], hi[2]},
                            {hi[0], hi[1], hi[2]}, {lo[0], hi[1], hi[2]}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    for (const auto& q : quads) {
        const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (const auto& t : tris) {
            StlFacet f{};
            for (int v = 0; v < 3; v++)
                for (int k = 0; k < 3; k++)
                    f.tri[3 * v + k] = c[t[v]][k];
            out->push_back(f);
        }
    }
}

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
    void cut_at(WorkModel* w, double x, double y, double z)
    {
        g_mach_pos[0] = x;
        g_mach_pos[1] = y;
        g_mach_pos[2] = z;
        g_mach_pos[3] = g_mach_pos[4] = 0.0;
        if (!g_dexel_scratch.x_counts) {
            ASSERT_TRUE(dexel_alloc_line_set(w));
        }
        cut(w, x, y, z);
    }
    int saved_rot_type_;
    double saved_trig_[4];
    std::vector<StlFacet> cube_;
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

TEST(CutStlHelpers, PointInTriangleCodes)
{
    const double tri[9] = {0, 0, 0, 4, 0, 0, 4, 4, 0};
    struct Case {
        double a, b;
        int code;
    };
    const Case cases[] = {
        {0, 0, 1}, {4, 0, 2}, {4, 4, 3},   // vertices
        {2, 0, 4},                         // edge 1-2
        {4, 2, 5},                         // edge 2-3
        {3, 1, 7},                         // inside
        {2, 2, 7},                         // edge 3-1 counts as inside
        {1, 3, 0}, {-1, 0, 0}, {6, 0, 0},  // outside, also on the edge's line beyond it
    };
    for (const Case& c : cases) {
        const double q[3] = {c.a, c.b, 0};
        EXPECT_EQ(geom_point_in_triangle_2d(tri, q, 2, 0, 1), c.code) << c.a << "," << c.b;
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
