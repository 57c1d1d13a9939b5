// Recording speed: one video frame of a run (the view read back, compressed with Microsoft
// Video 1 and written to the AVI file) at 880 x 680 pixels, a view of a machined stock: a box
// bitten by balls, so that its shading gives the codec blocks of one, two and many colours.
// A frame must take well under 0.1 s, or a recorded run crawls.
#include "defs/settings.h"
#include "plat/gl_offscreen.h"
#include "sim/video.h"
#include "view/view_image.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "view/work_gl.h"
#include "work/dexel_view.h"
#include "work/work.h"
#include "../tests/models/work_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int WIDTH = 880, HEIGHT = 680;

void BM_VideoFrame(benchmark::State& state)
{
    static WorkModel w;
    if (w.nx == 0) {
        const double p = 0.5, g[3] = {0, 0, 0};
        const double lo[3] = {0, 0, 16}, hi[3] = {99 * p, 79 * p, 26};
        fixture_make_work(&w, 100, 80, 41, p, g, fixture_random_balls(7, 25, lo, hi));
        dexel_setup_views(&w);
    }
    if (!gl_create_offscreen_context(WIDTH, HEIGHT)) {
        state.SkipWithError(gl_offscreen_error());
        return;
    }
    view_fit_work(&w, double(WIDTH) / HEIGHT);
    uint32_t* lists = gl_alloc_work_list_ids(&w, 0);
    for (int32_t b = 0; b < w.block_count; ++b)
        w.block_changed[b].store(1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    view_set_projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    work_gl_update(&w, 0, lists);
    view_render_scene(&w, 0, lists);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmor_bench_video_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::snprintf(g_dir_video, sizeof g_dir_video, "%s/", dir.c_str());
    g_avi_every_update = g_avi_settings = 1;
    if (avi_open() != 0) {
        state.SkipWithError("the video file could not be created");
    } else {
        for (auto _ : state)
            avi_add_frame();
        avi_close();
        state.counters["bytes/frame"] =
            double(std::filesystem::file_size(dir / "VELMOR.AVI")) / double(state.iterations());
    }
    g_avi_every_update = g_avi_settings = 0;
    gl_free_work_list_ids(lists);
    gl_offscreen_close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_VideoFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
