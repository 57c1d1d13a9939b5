/*
 * Checks how placements and STL read settings move points and normals. stl_import_xform_set turns
 * a work's placement into g_stl_import_xform, which the point and normal functions then apply, so
 * it must run before them; scale and mirror come from g_stl_read_options instead. Other tests read
 * and dump a placement matrix file, or turn a work with the machine's table. Much of the input is
 * global, so the fixture resets or saves the shared values, and tests that touch machine settings
 * put those back themselves.
 */
#include "models/place.h"
#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "kin/kin_display.h"
#include "work/work.h"
#include "../support/temp_dir.h"
#include "../support/identity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class PlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini_set_defaults();
        stl_import_xform_reset();
        // Neutral options, in the order scale flags, scale factors, scale centres, mirror flags,
        // mirror planes; with the flags at 0 nothing is scaled or mirrored.
        g_stl_read_options = StlReadOptions{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        std::memcpy(saved_m, g_work_place_matrix, sizeof saved_m);
        std::memcpy(saved_o, g_work_place_offset, sizeof saved_o);
        saved_rotated = g_work_place_rotated;
    }
    void TearDown() override
    {
        std::memcpy(g_work_place_matrix, saved_m, sizeof saved_m);
        std::memcpy(g_work_place_offset, saved_o, sizeof saved_o);
        g_work_place_rotated = saved_rotated;
        stl_import_xform_reset();
        ini_set_defaults();
    }
    // Fills only orient and origin. The inverse members stay zero, so a value a test finds there
    // was put there by work_update_placement.
    static WorkModel placed(const double orient[9], const double origin[3])
    {
        WorkModel w{};
        std::memcpy(w.orient, orient, sizeof w.orient);
        std::memcpy(w.origin, origin, sizeof w.origin);
        return w;
    }
    double saved_m[9], saved_o[3];
    uint32_t saved_rotated;
};

// Rows are the images of the unit axes: X turns onto +Y (90 degrees about Z).
const double kTurnZ90[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};

TEST_F(PlaceTest, ShiftedWorkInMachineCoordinates)
{
    const double origin[3] = {5, 0, 0};
    WorkModel w = placed(kIdentity9, origin);
    stl_import_xform_set(&w);
    EXPECT_EQ(g_stl_import_xform.active, 1);
    EXPECT_EQ(g_stl_import_xform.has_offset, 1);
    EXPECT_EQ(g_stl_import_xform.has_rotation, 0);
    EXPECT_EQ(g_stl_import_xform.differs, 1);
    EXPECT_EQ(g_stl_import_xform.offset[0], -5.0);
    double p[3] = {5, 1, 1};
    stl_import_point_to_work(p);
    EXPECT_EQ(p[0], 0.0);
    EXPECT_EQ(p[1], 1.0);
    EXPECT_EQ(p[2], 1.0);
}

TEST_F(PlaceTest, QuarterTurnPinsTheMatrixConvention)
{
    // A work-frame point (1, 0, 0) lies at world (10, 1, 0): the import brings it back.
    const double origin[3] = {10, 0, 0};
    WorkModel w = placed(kTurnZ90, origin);
    stl_import_xform_set(&w);
    EXPECT_EQ(g_stl_import_xform.has_rotation, 1);
    // World minus origin is (0, 1, 0), and its product with row 0 of kTurnZ90 is 1, which gives
    // (1, 0, 0). With rows and columns swapped, X would come out as -1.
    double p[3] = {10, 1, 0};
    stl_import_point_to_work(p);
    EXPECT_NEAR(p[0], 1.0, 1e-15);
    EXPECT_NEAR(p[1], 0.0, 1e-15);
    EXPECT_NEAR(p[2], 0.0, 1e-15);
    // A normal is only turned; the origin of 10 must not show in it.
    double n[3] = {0, 1, 0};
    stl_import_normal_to_work(n);
    EXPECT_NEAR(n[0], 1.0, 1e-15);
    EXPECT_NEAR(n[1], 0.0, 1e-15);
}

TEST_F(PlaceTest, WorkCoordinatesOfTheCurrentPlacement)
{
    g_settings.import_coordinate = 1;
    std::memcpy(g_work_place_matrix, kTurnZ90, sizeof kTurnZ90);
    const double off[3] = {10, 0, 0};
    std::memcpy(g_work_place_offset, off, sizeof off);
    g_work_place_rotated = 1;
    // The same placement as the work: nothing differs.
    WorkModel same = placed(kTurnZ90, off);
    stl_import_xform_set(&same);
    EXPECT_EQ(g_stl_import_xform.differs, 0);
    // An unplaced work: the STL's work coordinates are carried into the machine frame.
    const double zero[3] = {0, 0, 0};
    WorkModel bare = placed(kIdentity9, zero);
    stl_import_xform_set(&bare);
    EXPECT_EQ(g_stl_import_xform.differs, 1);
    // These two flags describe the work's own placement, which is none here. The current placement
    // still has to be applied, and differs reports that.
    EXPECT_EQ(g_stl_import_xform.has_rotation, 0);
    EXPECT_EQ(g_stl_import_xform.has_offset, 0);
    double p[3] = {1, 0, 0};
    stl_import_point_to_work(p);
    EXPECT_EQ(p[0], 10.0);
    EXPECT_EQ(p[1], 1.0);
}

TEST_F(PlaceTest, ScaleAndMirror)
{
    // Equal factors on the three axes keep a normal, uneven ones clear it to zero. The factors
    // alone decide: scaling by 2, 2, 1 would not change the direction of this normal, which lies
    // in the XY plane, and it is still cleared.
    struct Case {
        int on[3];
        double f[3];
        double n_out[3];
    } cases[] = {
        {{1, 1, 1}, {2, 2, 2}, {0.6, 0.8, 0}},
        {{1, 1, 1}, {2, 2, 1}, {0, 0, 0}},
        {{0, 1, 0}, {1, 2, 1}, {0, 0, 0}},
        {{0, 0, 0}, {1, 1, 1}, {0.6, 0.8, 0}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            g_stl_read_options.scale_on[i] = c.on[i], g_stl_read_options.scale[i] = c.f[i];
        double n[3] = {0.6, 0.8, 0};
        stl_import_scale_mirror_normal(n);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(n[i], c.n_out[i]) << c.f[0] << c.f[1] << c.f[2] << " " << i;
    }
    g_stl_read_options = StlReadOptions{{1, 0, 0}, {3, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 5, 0}};
    EXPECT_TRUE(stl_import_scale_mirror_any());
    double p[3] = {2, 1, 7};
    stl_import_scale_mirror_point(p);
    EXPECT_EQ(p[0], 4.0);  // (2 - 1) * 3 + 1
    EXPECT_EQ(p[1], 9.0);  // 2 * 5 - 1
    EXPECT_EQ(p[2], 7.0);
    // The X factor of 3 is uneven and would clear the normal, so it is taken out to see the mirror
    // alone. The mirror flips the sign of Y; its plane at 5 plays no part in a direction.
    g_stl_read_options = StlReadOptions{{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {0, 5, 0}};
    double n[3] = {0.6, 0.8, 0};
    stl_import_scale_mirror_normal(n);
    EXPECT_EQ(n[1], -0.8);
}

TEST_F(PlaceTest, MatrixFileOverwritesOnlyWhenWhole)
{
    const TempDir scratch("velmor_place");
    const fs::path& dir = scratch.path();
    // Also points g_settings.stl_matrix at the new file, so the next work_read_place_matrix reads
    // it. The temporary stream closes at the end of its statement, before that read.
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream((dir / name).string()) << text;
        std::snprintf(g_settings.stl_matrix, sizeof g_settings.stl_matrix, "%s", (dir / name).c_str());
    };
    const double start[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 8, 9};
    double pl[12];
    std::memcpy(pl, start, sizeof pl);
    g_settings.stl_matrix[0] = 0;
    EXPECT_EQ(work_read_place_matrix(pl), 0);
    EXPECT_EQ(std::memcmp(pl, start, sizeof pl), 0);

    write("short.txt", "0\n1\n0\n-1\n0\n0\n0\n0\n1\n1\n2\n");
    EXPECT_EQ(work_read_place_matrix(pl), -1);
    EXPECT_EQ(std::memcmp(pl, start, sizeof pl), 0);
    // The first two rows are equal, so the determinant is 0 and the matrix has no inverse.
    write("singular.txt", "1\n0\n0\n1\n0\n0\n0\n0\n1\n1\n2\n3\n");
    EXPECT_EQ(work_read_place_matrix(pl), -1);
    EXPECT_EQ(std::memcmp(pl, start, sizeof pl), 0);

    // A carriage return after the third number and an exponent form must both be read; 3e1 is 30.
    write("whole.txt", "0\n1\n0\r\n-1\n0\n0\n0\n0\n1\n1.5\n-2\n3e1\n");
    EXPECT_EQ(work_read_place_matrix(pl), 1);
    const double want[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1.5, -2, 30};
    EXPECT_EQ(std::memcmp(pl, want, sizeof pl), 0);

    // The dump, only when asked for.
    fs::path cwd = fs::current_path();
    // The dump goes to matrix.txt in the current directory, so the test moves into its own folder
    // and goes back before scratch is destroyed.
    fs::current_path(dir);
    g_settings.check_matrix = 0;
    EXPECT_TRUE(work_dump_place_matrix(want));
    EXPECT_FALSE(fs::exists(dir / "matrix.txt"));
    g_settings.check_matrix = 1;
    EXPECT_TRUE(work_dump_place_matrix(want));
    std::stringstream got;
    got << std::ifstream((dir / "matrix.txt").string()).rdbuf();
    EXPECT_EQ(got.str(), "0.000000\n1.000000\n0.000000\n-1.000000\n0.000000\n0.000000\n0.000000\n"
                         "0.000000\n1.000000\n1.500000\n-2.000000\n30.000000\n");
    fs::current_path(cwd);
}

TEST_F(PlaceTest, UpdateWithoutTableRotationOnlyRefreshesTheInverse)
{
    const int saved_type = g_rot_type;
    g_rot_type = 1;
    const double origin[3] = {1, 2, 3};
    WorkModel w = placed(kTurnZ90, origin);
    work_update_placement(&w);
    EXPECT_EQ(std::memcmp(w.orient, kTurnZ90, sizeof kTurnZ90), 0);
    // A rotation's inverse is its transpose, so inv_orient[1] is orient[3] = -1 and inv_orient[3]
    // is orient[1] = 1.
    EXPECT_EQ(w.inv_orient[1], -1.0);
    EXPECT_EQ(w.inv_orient[3], 1.0);
    EXPECT_EQ(w.neg_origin[2], -3.0);
    g_rot_type = saved_type;
}

TEST_F(PlaceTest, UpdateTurnsWithTheTableOfAMixMachine)
{
    // One table axis about Z at (5, 0, 0), standing at +90 degrees.
    const int saved_type = g_rot_type;
    const int saved_axis = g_machine_def.rotary2_axis;
    const int saved_pair[2] = {g_machine_def.rotary2_others[0], g_machine_def.rotary2_others[1]};
    double saved_pos[3], saved_offset[5];
    std::memcpy(saved_pos, g_machine_def.table_position, sizeof saved_pos);
    std::memcpy(saved_offset, g_work_offset, sizeof saved_offset);
    const signed char saved_sign = g_rot_sign[1];
    g_rot_type = 3;
    g_machine_def.rotary2_axis = 2;
    g_machine_def.rotary2_others[0] = 0, g_machine_def.rotary2_others[1] = 1;
    g_machine_def.table_position[0] = 5, g_machine_def.table_position[1] = 0, g_machine_def.table_position[2] = 0;
    g_rot_sign[1] = 1;
    g_work_offset[3] = 0, g_work_offset[4] = 90;

    const double origin[3] = {7, 0, 0};
    WorkModel w = placed(kIdentity9, origin);
    work_update_placement(&w);
    // Compared exactly, although the cosine of 90 degrees computed in doubles is about 6e-17: the
    // turned matrix must come out with true zeros.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(w.orient[i], kTurnZ90[i]) << i;
    // Relative to the table axis the origin is 7 - 5 = 2 along X. The quarter turn moves that to 2
    // along Y, and adding the axis position back gives (5, 2, 0).
    EXPECT_EQ(w.origin[0], 5.0);
    EXPECT_EQ(w.origin[1], 2.0);
    EXPECT_EQ(w.origin[2], 0.0);
    EXPECT_EQ(w.neg_origin[1], -2.0);
    EXPECT_EQ(w.inv_orient[3], 1.0);

    g_rot_type = saved_type;
    g_machine_def.rotary2_axis = saved_axis;
    g_machine_def.rotary2_others[0] = saved_pair[0], g_machine_def.rotary2_others[1] = saved_pair[1];
    std::memcpy(g_machine_def.table_position, saved_pos, sizeof saved_pos);
    std::memcpy(g_work_offset, saved_offset, sizeof saved_offset);
    g_rot_sign[1] = saved_sign;
}

} // namespace
