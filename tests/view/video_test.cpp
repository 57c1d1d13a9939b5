// Video recording of a run: the file name, which redraws become frames, and the frames read back
// from the offscreen view in B G R order.
#include "defs/colors.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "kin/kin_chain.h"
#include "nc/nc_state.h"
#include "plat/avi.h"
#include "plat/gl_offscreen.h"
#include "sim/run_control.h"
#include "sim/video.h"
#include "view/view_scene.h"

#include "../support/avi_decode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

uint32_t u32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

class Video : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        static int n = 0;
        dir_ = fs::temp_directory_path() / ("velmor_video_" + std::to_string(getpid()) + "_" + std::to_string(n++));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::snprintf(g_dir_video, sizeof g_dir_video, "%s/", dir_.c_str());
        std::snprintf(g_nc_path, sizeof g_nc_path, "%s/part.rev2.nc", dir_.c_str());
        g_settings.video_name_mode = 1;
        g_avi_on_tool = g_avi_on_axis = g_avi_on_block = g_avi_every_update = 0;
        g_cur_tool_no = 1;
        g_line_no = 1;
        g_subprog_depth = 0;
        g_nc_end = 0;
        g_sim_move_state = 1;
        g_tool_axis[0] = g_tool_axis[1] = 0.0, g_tool_axis[2] = 1.0;
    }
    void TearDown() override
    {
        avi_close();
        gl_offscreen_close();
        g_avi_on_tool = g_avi_on_axis = g_avi_on_block = g_avi_every_update = g_avi_settings = 0;
        g_settings.video_name_mode = 0;
        g_nc_path[0] = 0;
        g_dir_video[0] = 0;
        g_sim_move_state = 1;
        fs::remove_all(dir_);
    }
    // An offscreen view (5 x 3 pixels unless told) cleared to one colour.
    void view(float r, float g, float b, int width = 5, int height = 3)
    {
        ASSERT_TRUE(gl_create_offscreen_context(width, height)) << gl_offscreen_error();
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    std::string get(const std::string& name) const
    {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir_;
};

}  // namespace

TEST_F(Video, FileNameFromTheNcTitleOrTheFixedName)
{
    struct Case {
        const char* nc;
        int from_nc;
        const char* name;
    };
    const std::string long_title(70, 'x');
    const std::string long_path = "/d/" + long_title;
    const Case cases[] = {
        {"/d/part.rev2.nc", 1, "part.AVI"},
        {"/d/part", 1, "part.AVI"},
        {"C:\\nc\\tray.NC", 1, "tray.AVI"},
        {"/d.x/part.nc", 1, "part.AVI"},
        {"/d/part.nc", 0, "VELMOR.AVI"},
        {"", 1, "VELMOR.AVI"},
        {long_path.c_str(), 1, nullptr},
    };
    for (const Case& c : cases) {
        std::snprintf(g_nc_path, sizeof g_nc_path, "%s", c.nc);
        char out[AVI_NAME_SIZE];
        avi_make_file_name(out, c.from_nc);
        std::string want = c.name ? c.name : std::string(64, 'x') + ".AVI";
        EXPECT_EQ(out, want) << c.nc;
    }
}

TEST_F(Video, OnlyToolChangesWithOneToolGiveASingleFrameAndAFindingForcesOne)
{
    view(1.0f, 0.0f, 0.0f);
    g_avi_on_tool = 1;
    g_avi_settings = 1;
    ASSERT_EQ(avi_open(), 0);
    EXPECT_TRUE(avi_recording());
    EXPECT_TRUE(fs::exists(dir_ / "part.AVI"));
    for (int line = 1; line <= 4; line++) {
        g_line_no = line;
        g_tool_axis[0] = line * 0.1;
        avi_add_frame();
    }
    EXPECT_EQ(avi_frame_count(), 1u);
    // A finding: the next redraw is a frame though nothing it compares changed.
    g_sim_move_state = 4;
    avi_add_frame();
    EXPECT_EQ(avi_frame_count(), 2u);
    g_sim_move_state = 1;
    avi_add_frame();
    EXPECT_EQ(avi_frame_count(), 2u);
    // So does an interpreter stop code.
    g_nc_end = 2;
    avi_add_frame();
    g_nc_end = 0;
    EXPECT_EQ(avi_frame_count(), 3u);
    g_cur_tool_no = 2;
    avi_add_frame();
    EXPECT_EQ(avi_frame_count(), 4u);
    avi_close();
    EXPECT_FALSE(avi_recording());

    std::string b = get("part.AVI");
    ASSERT_EQ(b.size(), 224u + 4 * (8 + 48) + 8 + 4 * 16);  // frames of 16 x 3 bytes
    EXPECT_EQ(u32(b, 48), 4u);     // total frames
    EXPECT_EQ(u32(b, 132), 1u);    // 1 frame per second
    EXPECT_EQ(u32(b, 176), 5u);
    EXPECT_EQ(u32(b, 180), 3u);
    // The view's pixels in B G R order, rows padded to 16 bytes.
    const char* px = b.data() + 224 + 8;
    EXPECT_EQ(uint8_t(px[0]), 0);
    EXPECT_EQ(uint8_t(px[1]), 0);
    EXPECT_EQ(uint8_t(px[2]), 255);
    EXPECT_EQ(uint8_t(px[16 + 12]), 0);
    EXPECT_EQ(uint8_t(px[16 + 14]), 255);
}

TEST_F(Video, LineAndUpdateTimingsRecordFiveFramesPerSecond)
{
    view(0.0f, 0.0f, 1.0f);
    g_avi_on_block = 1;
    g_avi_settings = 1;
    ASSERT_EQ(avi_open(), 0);
    avi_add_frame();         // the first redraw: the line differs from the start's
    avi_add_frame();         // nothing changed
    g_line_no = 2;
    avi_add_frame();
    EXPECT_EQ(avi_frame_count(), 2u);
    // A resized view goes on being recorded, scaled to the size the recording started with.
    ASSERT_TRUE(gl_create_offscreen_context(7, 3));
    g_line_no = 3;
    avi_add_frame();
    EXPECT_EQ(avi_frame_count(), 3u);
    avi_close();
    std::string b = get("part.AVI");
    EXPECT_EQ(u32(b, 132), 5u);
    EXPECT_EQ(u32(b, 48), 3u);
    EXPECT_EQ(u32(b, 64), 5u);     // the width and height of the start
    EXPECT_EQ(u32(b, 68), 3u);

    // Every update: each redraw is a frame.
    ASSERT_TRUE(gl_create_offscreen_context(5, 3));
    g_avi_on_block = 0;
    g_avi_every_update = 1;
    g_settings.video_name_mode = 0;
    ASSERT_EQ(avi_open(), 0);
    for (int i = 0; i < 3; i++)
        avi_add_frame();
    avi_close();
    b = get("VELMOR.AVI");
    EXPECT_EQ(u32(b, 132), 5u);
    EXPECT_EQ(u32(b, 48), 3u);
}

// A view of 322 x 243 pixels is recorded with Microsoft Video 1 at 320 x 240 (the codec takes
// steps of 4): the frames decode back to the view's colours, each a key frame of a fraction of
// its raw size.
TEST_F(Video, ViewsOfFourPixelsAndMoreAreCompressed)
{
    view(0.8f, 0.4f, 0.2f, 322, 243);
    view_set_readback_size(322, 243);
    g_avi_every_update = 1;
    g_avi_settings = 1;
    ASSERT_EQ(avi_open(), 0);
    for (int k = 0; k < 10; k++) {
        if (k == 5) {
            glClearColor(0.1f, 0.3f, 0.9f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        avi_add_frame();
    }
    avi_close();
    EXPECT_EQ(avi_frame_count(), 10u);
    const std::string b = get("part.AVI");
    const AviContents c = avi_decode(b);
    EXPECT_EQ(c.handler, "MSVC");
    EXPECT_EQ(u32(b, 48), 10u);
    ASSERT_TRUE(c.decoded);
    EXPECT_EQ(c.width, 320);
    EXPECT_EQ(c.height, 240);
    ASSERT_EQ(c.pictures.size(), 10u);
    for (const auto& entry : c.index)
        EXPECT_EQ(entry.flags, 0x10u);
    // 0.8, 0.4, 0.2 of 255 are 204, 102, 51; then 26, 77, 230 (rounded by the GL).
    const uint16_t colours[2] = {avi_rgb555(204, 102, 51), avi_rgb555(26, 77, 230)};
    for (int k = 0; k < 10; k++)
        for (uint16_t px : c.pictures[size_t(k)])
            ASSERT_EQ(px, colours[k >= 5]) << k;
    EXPECT_LT(b.size(), 10u * plat_avi_frame_size(322, 243) / 20);
}

TEST_F(Video, AFileThatCannotBeCreatedRecordsNothing)
{
    view(0.0f, 1.0f, 0.0f);
    g_avi_on_tool = 1;
    g_avi_settings = 1;
    std::snprintf(g_dir_video, sizeof g_dir_video, "%s/no/such/", dir_.c_str());
    EXPECT_NE(avi_open(), 0);
    EXPECT_FALSE(avi_recording());
    avi_add_frame();
    avi_close();
    EXPECT_EQ(avi_frame_count(), 0u);
    // No view to read: nothing is recorded either.
    gl_offscreen_close();
    view_set_readback_size(0, 0);
    std::snprintf(g_dir_video, sizeof g_dir_video, "%s/", dir_.c_str());
    EXPECT_NE(avi_open(), 0);
    EXPECT_FALSE(fs::exists(dir_ / "part.AVI"));
}
