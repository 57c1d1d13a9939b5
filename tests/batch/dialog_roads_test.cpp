// What the window's dialogs hand to the shared handlers, without the window: numbers typed into
// edits, the command line's box with the automatic pitch, the STL grid-point choice of the read
// settings, and a move given in work coordinates on a turned table.
#include "defs/cmdline_state.h"
#include "defs/settings.h"
#include "ext/script_state.h"
#include "kin/kin_display.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/typed_value.h"
#include "work/create.h"
#include "work/work.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct CleanState {
    CleanState()
    {
        ini_set_defaults();
        script_state_reset();
        g_work_pitch = 1.0;
        g_move_pitch = 1.0;
        g_work_place_rotated = 0;
    }
    ~CleanState()
    {
        WorkModel* w = &g_works[g_cur_work];
        if (w->nx > 0)
            work_free(w);
        w->nx = 0;
        g_work_defined = 0;
        g_work_place_rotated = 0;
        ini_set_defaults();
        script_state_reset();
    }
};

WorkModel& work()
{
    return g_works[g_cur_work];
}

// An ASCII STL of axis-parallel boxes, each given as minimum and maximum corner.
std::string boxes_stl(const std::vector<std::array<double, 6>>& boxes)
{
    std::string out = "solid boxes\n";
    auto vertex = [&out](double x, double y, double z) {
        char line[128];
        std::snprintf(line, sizeof line, "      vertex %g %g %g\n", x, y, z);
        out += line;
    };
    for (const auto& b : boxes) {
        const double x[2] = {b[0], b[3]}, y[2] = {b[1], b[4]}, z[2] = {b[2], b[5]};
        // Two triangles per face, outward normals (the reader recomputes what it needs).
        const int faces[6][4][3] = {
            {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}},
            {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}},
            {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}},
            {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
            {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
            {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}},
        };
        const double normals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                      {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
        for (int f = 0; f < 6; f++)
            for (int t = 0; t < 2; t++) {
                char line[128];
                std::snprintf(line, sizeof line, "  facet normal %g %g %g\n    outer loop\n",
                              normals[f][0], normals[f][1], normals[f][2]);
                out += line;
                const int idx[3] = {0, t == 0 ? 1 : 2, t == 0 ? 2 : 3};
                for (int k : idx)
                    vertex(x[faces[f][k][0]], y[faces[f][k][1]], z[faces[f][k][2]]);
                out += "    endloop\n  endfacet\n";
            }
    }
    return out + "endsolid boxes\n";
}

// The material length along the Z line at grid point (i, j).
double z_material(int i, int j)
{
    const WorkModel& w = work();
    const int32_t line = j * w.nx + i;
    double length = 0.0;
    for (int32_t k = 0; k + 1 < w.z_counts[line]; k += 2)
        length += w.z_depths[size_t(line) * WORK_STRIDE + k + 1] -
                  w.z_depths[size_t(line) * WORK_STRIDE + k];
    return length;
}

}  // namespace

TEST(TypedValues, OneArithmeticStep)
{
    struct Case {
        const char* text;
        double value;
        int op;
    } const cases[] = {
        {"100+2.5", 102.5, 1}, {"10*3", 30, 1},     {"-5*2", -10, 1},  {"1+2+3", 3, 1},
        {"8/0", 8, 1},         {"9/2", 4.5, 1},     {"10-3", 7, 1},    {"  7", 7, 0},
        {"abc", 0, 0},         {"", 0, 0},          {"2*-3", -6, 1},   {"12.5mm", 12.5, 0},
        // An exponent's sign is no operator.
        {"1e-3", 0.001, 0},    {"1.5e+2", 150, 0},  {"1e-3*2", 0.002, 1},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(ui_eval_typed_value(c.text, &v), c.op) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(TypedValues, OnlyDecimalNumbersOfAtMost24Characters)
{
    struct Case {
        const char* text;
        double value;
    } const cases[] = {
        {"-0.25", -0.25}, {".5", 0.5},     {"5.", 5},       {"+3", 3},     {"inf", 0},
        {"nan", 0},       {"0x10", 0},     {"1e999", 0},    {"-", 0},      {".", 0},
        {"e5", 0},        {"3e", 3},
        // Digits beyond the 24th are not read.
        {"000000000000000000000012345", 12},
        {"123456789012345678901234567", 123456789012345678901234.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ui_leading_number(c.text), c.value) << c.text;
}

TEST(DialogRoads, TheCommandLineBoxChoosesTheAutomaticPitchForItself)
{
    CleanState clean;
    g_settings.work_pitch_auto = 1;
    g_settings.work_pitch_auto_count = 20000;
    const double box[6] = {0, 0, 0, 10, 10, 10};
    std::memcpy(g_settings.box_min, box, sizeof g_settings.box_min);
    std::memcpy(g_settings.box_max, box + 3, sizeof g_settings.box_max);
    work_choose_pitch();
    const double own = g_work_pitch;

    // The settings' pending box is another one; the command line's box must not take its pitch.
    const double initial[6] = {0, 0, 0, 100, 100, 30};
    std::memcpy(g_settings.box_min, initial, sizeof g_settings.box_min);
    std::memcpy(g_settings.box_max, initial + 3, sizeof g_settings.box_max);
    g_work_pitch = 1.0;
    std::memcpy(g_cmd_box, box, sizeof g_cmd_box);
    g_work_def_kind = 1;
    g_auto_load_work = 1;
    ASSERT_EQ(cmd_dispatch(ID_WORK_LOAD, 0), CMD_DONE);
    EXPECT_EQ(work().pitch, own);
    EXPECT_LT(own, 0.5);
}

TEST(DialogRoads, StlStocksFollowTheReadSettingsGridChoice)
{
    CleanState clean;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "velmor_dialog_roads";
    fs::create_directories(dir);
    // A pillar at X 0..2 carrying a slab over X 0..10 at Z 8..10: from +Z the slab hides the
    // space under it, which the direction mode fills.
    const std::string path = (dir / "overhang.stl").string();
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    const std::string text = boxes_stl({{0, 0, 0, 2, 10, 8}, {0, 0, 8, 10, 10, 10}});
    std::fputs(text.c_str(), f);
    std::fclose(f);

    struct Case {
        int32_t stl_axis;
        int32_t orientation;
        double under_slab;
    } const cases[] = {{0, 0, 2.0}, {3, 0, 10.0}, {0, 3, 10.0}};
    for (const Case& c : cases) {
        g_settings.stl_axis = c.stl_axis;
        g_stock_orientation = c.orientation;
        std::snprintf(g_stock_path, sizeof g_stock_path, "%s", path.c_str());
        g_auto_path_given = 1;
        ASSERT_EQ(cmd_dispatch(ID_WORK_LOAD, 0), CMD_DONE) << c.stl_axis;
        EXPECT_NEAR(z_material(6, 5), c.under_slab, 1e-9) << c.stl_axis << " " << c.orientation;
    }
    fs::remove_all(dir);
}

TEST(DialogRoads, AMoveInWorkCoordinatesFollowsTheTurnedTable)
{
    CleanState clean;
    // The table turned 90 degrees about Z: the work's X runs along the machine's Y.
    const double turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const double box[6] = {0, 0, 0, 10, 10, 10};
    for (int coords : {0, 1}) {
        g_work_place_rotated = 0;
        ASSERT_TRUE(cmd_work_define_box(box));
        std::memcpy(g_work_place_matrix, turned, sizeof turned);
        g_work_place_rotated = 1;
        g_settings.input_coordinate = coords;
        const double v[3] = {5, 0, 0};
        ASSERT_EQ(cmd_work_move(v), CMD_DONE);
        EXPECT_DOUBLE_EQ(work().origin[0], coords ? 0.0 : 5.0) << coords;
        EXPECT_DOUBLE_EQ(work().origin[1], coords ? 5.0 : 0.0) << coords;
    }
}
