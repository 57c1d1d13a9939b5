#include "models/stl_cast.h"
#include "models/zev.h"
#include "defs/settings.h"
#include "models/place.h"
#include "work/create.h"
#include "work/dexel.h"
#include "work/work.h"
#include "stl_mesh_files.h"
#include "../support/identity.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Owned {
    WorkModel w{};
    Owned() { w.slot_count = 1; }
    ~Owned()
    {
        if (w.coord_x)
            work_free(&w);
    }
};

std::vector<double> line_values(const WorkModel& w, int family, int k)
{
    const int32_t* counts = family == 2 ? w.z_counts : family == 0 ? w.x_counts : w.y_counts;
    const double* depths = family == 2 ? w.z_depths : family == 0 ? w.x_depths : w.y_depths;
    const double* v = dexel_line_depths(k, WORK_STRIDE, counts, depths);
    return std::vector<double>(v, v + counts[k]);
}


class StlCastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini_set_defaults();
        g_work_coord_mode = 0;
    }
    void TearDown() override { ini_set_defaults(); }
};

TEST_F(StlCastTest, ClosedBoxStockAsciiAndBinary)
{
    const double lo[3] = {0.5, 0.5, 0.5}, hi[3] = {3.5, 3.5, 2.5};
    const std::vector<Tri> cube = box_mesh(lo, hi);
    for (const std::string& path : {write_ascii_stl("cube.stl", cube), write_binary_stl("cube_b.STL", cube)}) {
        Owned o;
        ASSERT_EQ(zev_load_file(&o.w, path.c_str(), kIdentity12, 1.0, 0), 1) << path;
        WorkModel& w = o.w;
        EXPECT_EQ(w.nx, 5);  // grid from floor(0.5) = 0 to ceil(3.5) = 4
        EXPECT_EQ(w.nz, 4);
        EXPECT_EQ(w.grid_min[0], 0.0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                const bool in = x >= 1 && x <= 3 && y >= 1 && y <= 3;
                EXPECT_EQ(line_values(w, 2, y * 5 + x), in ? std::vector<double>({0.5, 2.5}) : std::vector<double>())
                    << path << " " << x << "," << y;
            }
        // X line at y = 2, z = 1 and Y line at x = 2, z = 2.
        EXPECT_EQ(line_values(w, 0, 1 * 5 + 2), (std::vector<double>{0.5, 3.5}));
        EXPECT_EQ(line_values(w, 1, 2 * 4 + 2), (std::vector<double>{0.5, 3.5}));
        EXPECT_EQ(line_values(w, 0, 3 * 5 + 2), std::vector<double>());  // z = 3 above the box
        // Attributes wiped, material corners recomputed, finishing steps done.
        DexelLine l = dexel_line(2 * 5 + 2, WORK_STRIDE, w.z_counts, w.z_depths, w.z_colours, w.z_ids);
        EXPECT_EQ(l.colours[0] | l.colours[1], 0);
        EXPECT_EQ(w.mat_min[0], 0.5);
        EXPECT_EQ(w.mat_max[2], 2.5);
        EXPECT_EQ(w.range_last[0], 4);
        EXPECT_EQ(w.placed, 0);
    }
}

TEST_F(StlCastTest, DirectionCastFillsBehindTheSurface)
{
    // A cap over the whole box at z = 3 and a plate under half of it at z = 1: an open mesh.
    std::vector<Tri> m;
    add_plate(m, 0, 4, 0, 4, 3);
    add_plate(m, 0, 2, 0, 4, 1);
    const std::string path = write_binary_stl("mushroom.stl", m);
    {
        Owned o;
        ASSERT_EQ(zev_load_file(&o.w, path.c_str(), kIdentity12, 1.0, 3), 1);
        WorkModel& w = o.w;
        EXPECT_EQ(w.nz, 3);
        EXPECT_EQ(w.grid_min[2], 1.0);
        for (int k : {0, 3, 12, 24})
            EXPECT_EQ(line_values(w, 2, k), (std::vector<double>{1.0, 3.0})) << k;
        EXPECT_EQ(w.face_flags[4], 0);  // cast from +Z: the Z low side is closed
        EXPECT_EQ(w.face_flags[5], 1);
        // X line at y = 2, z = 2 (index z*ny + y) derived from the cast family.
        EXPECT_EQ(line_values(w, 0, 1 * 5 + 2), (std::vector<double>{0.0, 4.0}));
    }
    {
        Owned o;
        ASSERT_EQ(zev_load_file(&o.w, path.c_str(), kIdentity12, 1.0, -3), 1);
        WorkModel& w = o.w;
        EXPECT_EQ(line_values(w, 2, 2 * 5 + 1), (std::vector<double>{1.0, 3.0}));  // under the plate
        EXPECT_EQ(line_values(w, 2, 2 * 5 + 3), (std::vector<double>{3.0, 3.0}));  // cap only
        EXPECT_EQ(w.face_flags[5], 0);
        // The other families slice the height field between columns: the bottom rises from 1 to 3
        // between x = 2 and x = 3, so level 2 is crossed half-way.
        EXPECT_EQ(line_values(w, 0, 1 * 5 + 2), (std::vector<double>{0.0, 2.5}));
    }
}

TEST_F(StlCastTest, TargetOnTheEnlargedWorkGrid)
{
    Owned work;
    const double corners[6] = {0, 0, 0, 4, 4, 3};
    ASSERT_EQ(work_create_box_identity(&work.w, corners, 1.0), 1);
    const double lo[3] = {0.5, 0.5, 0.5}, hi[3] = {3.5, 3.5, 2.5};
    const std::string path = write_ascii_stl("target.Stl", box_mesh(lo, hi));
    Owned t;
    g_import_coord_choice = 1;
    g_settings.import_coordinate = 0;
    ASSERT_EQ(stl_import_target(&t.w, path.c_str(), &work.w, 0), 1);
    EXPECT_EQ(g_settings.import_coordinate, 0);  // the one-time choice is spent
    EXPECT_EQ(g_import_coord_choice, -1);
    EXPECT_EQ(t.w.nx, 15);
    EXPECT_EQ(t.w.nz, 14);
    EXPECT_EQ(t.w.grid_min[0], -5.0);
    EXPECT_EQ(t.w.slot_count, 1);
    // Work line (2, 2) is target line (7, 7).
    EXPECT_EQ(line_values(t.w, 2, 7 * 15 + 7), (std::vector<double>{0.5, 2.5}));
    EXPECT_EQ(line_values(t.w, 2, 5 * 15 + 5), std::vector<double>());
}

TEST_F(StlCastTest, TargetOfATurnedWorkIsCastInTheWorkFrame)
{
    // The work's X axis points along machine +Y (a quarter turn about Z), origin (10, 0, 0):
    // work point (x, y, z) lies at machine (10 - y, x, z).
    Owned work;
    const double corners[6] = {0, 0, 0, 4, 4, 3};
    const double placement[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 0};
    ASSERT_EQ(work_create_box(&work.w, corners, placement, 1.0), 1);
    // Machine box x 6.5..9.5, y 0.5..1.5: work x 0.5..1.5, y 0.5..3.5.
    const double lo[3] = {6.5, 0.5, 0.5}, hi[3] = {9.5, 1.5, 2.5};
    const std::string path = write_binary_stl("turned.stl", box_mesh(lo, hi));
    Owned t;
    ASSERT_EQ(stl_import_target(&t.w, path.c_str(), &work.w, 0), 1);
    EXPECT_EQ(t.w.orient[1], 1.0);
    EXPECT_EQ(t.w.origin[0], 10.0);
    // Work line (x, y) is target line (x + 5, y + 5).
    EXPECT_EQ(line_values(t.w, 2, (3 + 5) * 15 + (1 + 5)), (std::vector<double>{0.5, 2.5}));
    EXPECT_EQ(line_values(t.w, 2, (1 + 5) * 15 + (3 + 5)), std::vector<double>());
}

TEST_F(StlCastTest, RefusedFilesLeaveNoModel)
{
    Owned work;
    const double corners[6] = {0, 0, 0, 2, 2, 2};
    ASSERT_EQ(work_create_box_identity(&work.w, corners, 1.0), 1);
    const double lo[3] = {0.5, 0.5, 0.5}, hi[3] = {1.5, 1.5, 1.5};
    const std::string good = write_ascii_stl("small.stl", box_mesh(lo, hi));
    const std::string renamed = models2_temp("small.obj");
    std::filesystem::copy_file(good, renamed, std::filesystem::copy_options::overwrite_existing);
    const std::string junk = models2_temp("junk.stl");
    std::ofstream(junk) << "nothing here";
    for (const std::string& p : {renamed, junk, models2_temp("missing.stl")}) {
        Owned t;
        EXPECT_EQ(stl_import_target(&t.w, p.c_str(), &work.w, 0), ZEV_DAMAGED) << p;
        EXPECT_EQ(t.w.nx, 0);
        EXPECT_EQ(t.w.z_counts, nullptr);
        Owned s;
        EXPECT_EQ(zev_load_file(&s.w, p.c_str(), kIdentity12, 1.0, 0), ZEV_DAMAGED) << p;
        EXPECT_EQ(s.w.nx, 0);
    }
    Owned s;
    EXPECT_EQ(zev_load_file(&s.w, good.c_str(), kIdentity12, 0.0, 0), ZEV_DAMAGED);  // pitch 0
    EXPECT_EQ(zev_load_file(&s.w, good.c_str(), kIdentity12, 1.0, 7), ZEV_DAMAGED);
    // A binary file whose count claims more facets than it holds is refused whole.
    std::vector<Tri> cube = box_mesh(lo, hi);
    const std::string cut = write_binary_stl("cut.stl", cube);
    std::filesystem::resize_file(cut, 84 + 50 * 11 + 20);
    EXPECT_EQ(zev_load_file(&s.w, cut.c_str(), kIdentity12, 1.0, 0), ZEV_DAMAGED);
}

TEST_F(StlCastTest, InvertedLinesEmptiedAttributesWiped)
{
    Owned o;
    const double corners[6] = {0, 0, 0, 2, 2, 2};
    ASSERT_EQ(work_create_box_identity(&o.w, corners, 1.0), 1);
    struct Case {
        int x;
        std::vector<double> v;
        std::vector<double> after;
    } cases[] = {
        {0, {1.5, 0.5}, {}},
        {1, {0.5, 1.5}, {0.5, 1.5}},
        {2, {1.0, 1.0}, {1.0, 1.0}},
    };
    for (const Case& c : cases) {
        const uint8_t col[2] = {0x31, 0x05};
        const int32_t ids[2] = {7, 8};
        ASSERT_TRUE(dexel_put_ray_dir(&o.w, 2, c.x, 0, c.v.data(), col, ids, 2));
    }
    const double four[4] = {0.0, 0.5, 1.5, 1.0};  // not one interval: left alone
    const uint8_t col4[4] = {1, 1, 1, 1};
    const int32_t ids4[4] = {1, 2, 3, 4};
    ASSERT_TRUE(dexel_put_ray_dir(&o.w, 2, 0, 1, four, col4, ids4, 4));
    dexel_clear_inverted_lines(&o.w, 2);
    for (const Case& c : cases)
        EXPECT_EQ(line_values(o.w, 2, c.x), c.after) << c.x;
    EXPECT_EQ(line_values(o.w, 2, 3), (std::vector<double>{0.0, 0.5, 1.5, 1.0}));
    dexel_clear_line_attributes(&o.w);
    for (int k : {1, 3}) {
        DexelLine l = dexel_line(k, WORK_STRIDE, o.w.z_counts, o.w.z_depths, o.w.z_colours, o.w.z_ids);
        for (int e = 0; e < l.count; ++e)
            EXPECT_EQ(l.colours[e] | l.ids[e], 0) << k << " " << e;
    }
}

TEST_F(StlCastTest, ManyCrossingsOnOneLine)
{
    // 10,001 stacked plates: every Z line of the plates' area crosses each of them.
    std::vector<Tri> m;
    for (int i = 0; i <= 10000; ++i)
        add_plate(m, 0.5, 1.5, 0.5, 1.5, 0.5 + i * 0.0001);
    const std::string path = write_binary_stl("stack.stl", m);
    Owned o;
    ASSERT_EQ(zev_load_file(&o.w, path.c_str(), kIdentity12, 1.0, 0), 1);
    EXPECT_GE(o.w.nx, 2);
}

} // namespace
