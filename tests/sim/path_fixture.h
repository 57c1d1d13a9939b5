// The path-drawing run as a test fixture: a program drawn into the strips and points of the
// view's path lists, in millimetres.
#pragma once

#include "sim_fixture.h"

#include "defs/colors.h"
#include "sim/path_run.h"
#include "view/path_gl.h"
#include "view/view_nav.h"

#include <vector>

struct V3 {
    double x, y, z;
};

class PathRunTest : public SimRunTest {
protected:
    void SetUp() override
    {
        SimRunTest::SetUp();
        saved_colors_ = g_colors;
        // Vertices come out divided by this scale: at the 500 that TearDown sets, a 100 mm move
        // would end at 0.2.
        g_view_scale = 1.0;  // vertices in millimetres
        g_path_hide_rapids = 0;
        g_path_points_shown = 0;
    }
    void TearDown() override
    {
        g_view_scale = 500.0;
        g_colors = saved_colors_;
        g_path_hide_rapids = 0;
        g_path_points_shown = 0;
        SimRunTest::TearDown();
    }
    // Writes the program to main.nc, points g_nc_path at it and returns the run's PATH_RUN_ end
    // code; with `norot` 1 a rotary move becomes a single segment.
    int draw(const std::string& nc, int norot = 0)
    {
        put("main.nc", nc);
        std::snprintf(g_nc_path, sizeof g_nc_path, "%s", path("main.nc").c_str());
        return sim_draw_path(norot, &drawing_);
    }
    // `i` counts from the primitive's own start and must stay below p.count: with first 2, vertex
    // 1 is read from doubles 9 to 11.
    V3 vertex(const PathPrim& p, uint32_t i) const
    {
        const double* v = &drawing_.vertices[(size_t)(p.first + i) * 3];
        return {v[0], v[1], v[2]};
    }
    // The pointers lead into drawing_.prims, so fetch them again after another draw().
    std::vector<const PathPrim*> strips() const
    {
        std::vector<const PathPrim*> out;
        for (const PathPrim& p : drawing_.prims)
            if (p.kind == PATH_PRIM_STRIP)
                out.push_back(&p);
        return out;
    }
    PathDrawing drawing_;
    ColorSet saved_colors_;
};

inline void expect_vertex(V3 v, double x, double y, double z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-9) << what;
    EXPECT_NEAR(v.y, y, 1e-9) << what;
    EXPECT_NEAR(v.z, z, 1e-9) << what;
}

