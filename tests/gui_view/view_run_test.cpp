// The view during and after a run: the redraws the worker asks for are served by the window's
// redraw, which adds the video frames of a recording; afterwards a picked point tells the NC line
// that cut it.
#include "view_fixture.h"

#include "../support/avi_decode.h"

#include "ext/editor.h"
#include "ext/editor_remote.h"
#include "kin/kin_chain.h"
#include "nc/nc_state.h"
#include "shell/cmd_state.h"
#include "shell/pane_hooks.h"
#include "sim/video.h"

#include <wx/utils.h>

#include <array>
#include <fstream>

namespace {

const char* const kProgram = "T1 M6\n"
                             "G00 Z50.\n"
                             "G00 X-20. Y30. S1000 M3\n"
                             "G00 Z15.\n"
                             "G01 X50. F600.\n"
                             "G01 X120.\n"
                             "M30\n";

uint32_t u32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

class ViewRun : public ViewWindow {
protected:
    void SetUp() override
    {
        ViewWindow::SetUp();
        std::snprintf(g_dir_video, sizeof g_dir_video, "%s/", dir_.c_str());
        g_settings.video_name_mode = 1;
    }
    void TearDown() override
    {
        avi_close();
        g_avi_every_update = g_avi_settings = 0;
        g_settings.video_name_mode = 0;
        g_dir_video[0] = 0;
        g_nc_selected = 0;
        g_real_step_every = 1;
        ViewWindow::TearDown();
    }
    // Runs the program in real-cut mode with the window's side of the handshake: every redraw
    // the worker asks for is answered by the view's redraw. Returns the redraws served.
    void select_program(const char* program = kProgram)
    {
        put("main.nc", program);
        std::snprintf(g_nc_path, sizeof g_nc_path, "%s", path("main.nc").c_str());
    }
    // A box work seen from above at 45 degrees, recorded at every redraw of the view.
    void start_recording()
    {
        box_work(0, 0, 0, 100, 60, 20);
        g_view_tilt = 45.0;
        view_update_angle_trig();
        g_avi_every_update = 1;
        g_avi_settings = 1;
        select_program();
        ASSERT_EQ(avi_open(), 0);
    }
    // The pixels of a decoded frame (RGB 5-5-5, rows top-down) whose colour lies within two
    // steps of 5 bits a channel of the view's at the same place; rgb(x, y) gives the view's red,
    // green and blue there. A block of more than two colours is drawn with a few of its own, so
    // nearly every pixel of a frame of the view is near.
    template <class Rgb>
    static int near_pixels(const std::vector<uint16_t>& frame, Rgb rgb)
    {
        int near = 0;
        for (int y = 0; y < VIEW_H; y++)
            for (int x = 0; x < VIEW_W; x++) {
                const std::array<int, 3> want = rgb(x, y);
                const uint16_t px = frame[size_t(y * VIEW_W + x)];
                const int got[3] = {px >> 10 & 31, px >> 5 & 31, px & 31};
                bool all = true;
                for (int k = 0; k < 3; k++)
                    all = all && std::abs((want[size_t(k)] >> 3) - got[k]) <= 2;
                near += all;
            }
        return near;
    }
    int run_program(std::vector<uint8_t>* first_frame, const char* program = kProgram)
    {
        select_program(program);
        // An alarm goes to the run log: no box waits for a click.
        g_auto_cut_mode = 5;
        // The tool starts above the stock.
        g_prog_pos[2] = 100.0;
        kin_to_machine();
        EXPECT_EQ(run_command(1), 1);
        int redraws = 0;
        for (;;) {
            if (g_sim_redraw_req.load()) {
                gui_view_redraw();
                if (redraws++ == 0 && first_frame) {
                    first_frame->assign((size_t)g_readback_size.image_size, 0);
                    gl_read_pixels(VIEW_READ_BGR, first_frame->data());
                }
            }
            if (!run_tick())
                break;
            wxMilliSleep(1);
        }
        return redraws;
    }
};

} // namespace

TEST_F(ViewRun, RecordedFramesFollowTheRun)
{
    g_tool_display = 1;
    g_real_step_every = 10;
    start_recording();
    std::vector<uint8_t> first;
    const int redraws = run_program(&first);
    avi_close();
    const Picture after = picture();
    screenshot(after, "after_run.png");
    EXPECT_EQ(run_last_outcome().kind, RUN_END_FINISHED) << run_last_outcome().alarm_code;
    ASSERT_GT(redraws, 5);

    // One frame per redraw of the run, each the view's picture through Microsoft Video 1.
    const std::string avi = get("main.AVI");
    ASSERT_GT(avi.size(), 224u);
    EXPECT_EQ(u32(avi, 48), (uint32_t)redraws);  // total frames of the main header
    const AviContents c = avi_decode(avi);
    ASSERT_TRUE(c.decoded);
    EXPECT_EQ(c.handler, "MSVC");
    EXPECT_EQ(c.width, VIEW_W);
    EXPECT_EQ(c.height, VIEW_H);
    const std::vector<std::vector<uint16_t>>& frames = c.pictures;
    ASSERT_EQ(frames.size(), (size_t)redraws);
    // Every frame a key frame that stands alone.
    for (const AviIndexEntry& e : c.index)
        EXPECT_EQ(e.flags, 0x10u);
    // The first frame is the view.
    const int64_t stride = g_readback_size.stride;
    const int near = near_pixels(frames[0], [&](int x, int y) {
        const uint8_t* bgr = &first[size_t((VIEW_H - 1 - y) * stride + 3 * x)];
        return std::array<int, 3>{bgr[2], bgr[1], bgr[0]};
    });
    EXPECT_GT(near, VIEW_W * VIEW_H * 95 / 100) << "the first frame is the view";
    // The tool travels and the slot grows: the pictures change from frame to frame.
    int changing = 0;
    for (size_t k = 1; k < frames.size(); ++k)
        changing += frames[k] != frames[k - 1];
    EXPECT_GE(changing, (int)frames.size() - 2);
    int differ = 0;
    for (size_t k = 0; k < frames.front().size(); ++k)
        differ += frames.front()[k] != frames.back()[k];
    EXPECT_GT(differ, 500);
}

// A view resized while it is recorded: the recording goes on at the size it started with, each
// later frame the whole view scaled to that size.
TEST_F(ViewRun, AResizedViewIsRecordedAtTheVideosSize)
{
    start_recording();
    // Each redraw of the view adds its frame.
    gui_view_redraw();
    frame_->SetClientSize(2 * VIEW_W, 2 * VIEW_H);
    ASSERT_TRUE(gui_wait_for([] { return g_readback_size.width == 2 * VIEW_W && g_readback_size.height == 2 * VIEW_H; },
                             3000));
    // Turned, so that the second frame shows what the first does not.
    g_view_azimuth = 60.0;
    view_update_angle_trig();
    const Picture big = picture();
    screenshot(big, "resized_view.png");
    avi_close();
    const AviContents c = avi_decode(get("main.AVI"));
    ASSERT_TRUE(c.decoded);
    EXPECT_EQ(c.width, VIEW_W);
    EXPECT_EQ(c.height, VIEW_H);
    ASSERT_EQ(c.pictures.size(), 2u);
    // The second frame as a picture for a person to look at.
    Picture second;
    second.width = VIEW_W, second.height = VIEW_H, second.stride = 3 * VIEW_W;
    second.rgb.resize(size_t(3 * VIEW_W * VIEW_H));
    for (int y = 0; y < VIEW_H; y++)
        for (int x = 0; x < VIEW_W; x++) {
            const uint16_t px = c.pictures[1][size_t(y * VIEW_W + x)];
            uint8_t* out = &second.rgb[size_t((VIEW_H - 1 - y) * second.stride + 3 * x)];
            out[0] = uint8_t((px >> 10 & 31) << 3), out[1] = uint8_t((px >> 5 & 31) << 3), out[2] = uint8_t((px & 31) << 3);
        }
    screenshot(second, "resized_view_video_frame.png");
    // The second frame is the big view, every second pixel of it.
    const int near = near_pixels(c.pictures[1], [&big](int x, int y) {
        const uint8_t* rgb = big.at(2 * x, 2 * y);
        return std::array<int, 3>{rgb[0], rgb[1], rgb[2]};
    });
    EXPECT_GT(near, VIEW_W * VIEW_H * 95 / 100) << "the second frame is the resized view";
    EXPECT_GT(lit(big), 1000);
    int differ = 0;
    for (size_t k = 0; k < c.pictures[0].size(); ++k)
        differ += c.pictures[0][k] != c.pictures[1][k];
    EXPECT_GT(differ, 500) << "the second frame is the turned view";
}

TEST_F(ViewRun, PickedPointShowsTheNcLineThatCutIt)
{
    box_work(0, 0, 0, 100, 60, 20);
    g_real_step_every = 50;
    run_program(nullptr);
    picture();
    g_nc_selected = 1;
    ASSERT_EQ(gui_cmd_run(254, 0), 1);
    ASSERT_EQ(g_mouse_mode, VIEW_MODE_NC_LINE);
    struct Case {
        double x;
        int line;
        const char* text;
    };
    for (const Case& c : {Case{30, 5, "G01 X50. F600."}, Case{80, 6, "G01 X120."}}) {
        const wxPoint s = on_screen(c.x, 30, 15);
        mouse(wxEVT_LEFT_DOWN, s.x, s.y, true);
        mouse(wxEVT_LEFT_UP, s.x, s.y, false);
        EXPECT_DOUBLE_EQ(g_pick_point[2], 15.0);
        EXPECT_EQ(g_picked_line_no, c.line);
        EXPECT_EQ(g_panel_nc_state, 6);
        EXPECT_STREQ(g_panel_picked_text, c.text);
    }
    // The untouched top was cut by no line.
    const wxPoint top = on_screen(50, 50, 20);
    mouse(wxEVT_LEFT_DOWN, top.x, top.y, true);
    mouse(wxEVT_LEFT_UP, top.x, top.y, false);
    EXPECT_EQ(g_picked_line_no, 0);
    EXPECT_EQ(g_panel_nc_state, 3);
}

// A cut inside a sub-program of another file carries that file's line, negated: the pick names
// it as a sub-program's line and reads nothing of the main program for it.
TEST_F(ViewRun, PickedPointOfASubProgramFileNamesItsLine)
{
    box_work(0, 0, 0, 100, 60, 20);
    g_real_step_every = 50;
    g_english_ui = 1;
    put("SUB.NC", "G01 X50. F600.\nG01 X120.\nM99\n");
    g_nc_file_called = 0;
    run_program(nullptr, "T1 M6\nG00 Z50.\nG00 X-20. Y30. S1000 M3\nG00 Z15.\nM98 <SUB.NC>\nM30\n");
    picture();
    g_nc_selected = 1;
    ASSERT_EQ(gui_cmd_run(254, 0), 1);
    const wxPoint s = on_screen(30, 30, 15);
    mouse(wxEVT_LEFT_DOWN, s.x, s.y, true);
    mouse(wxEVT_LEFT_UP, s.x, s.y, false);
    EXPECT_EQ(g_picked_line_no, -1);
    EXPECT_STREQ(g_panel_picked_text, "sub-program line 1");
    g_english_ui = 0;
}

// gvim (its stand-in of tests/data/ext/remote on PATH) follows the run: every line the run reads
// may step it, the newest one winning, so it ends on the last line; a point picked afterwards
// sends it to the line that cut the point.
TEST_F(ViewRun, TheEditorFollowsTheRunAndThePickedLine)
{
    const std::string saved_path = std::getenv("PATH");
    ::setenv("PATH", (std::string(VELMOR_TEST_DATA) + "/ext/remote:" + saved_path).c_str(), 1);
    ::setenv("VL_EDITOR_LOG", path("editor.log").c_str(), 1);
    const EditorPaths saved_editor = g_editor_paths;
    std::snprintf(g_editor_paths.program, sizeof g_editor_paths.program, "gvim");
    std::snprintf(g_editor_paths.option, sizeof g_editor_paths.option, "%%1");
    box_work(0, 0, 0, 100, 60, 20);
    g_real_step_every = 50;
    g_nc_file_called = 0;
    select_program();
    editor_open_nc(0);
    ASSERT_EQ(g_editor_follow, 1);
    const std::string go = "gvim\t--servername\tVELMOR\t--remote-expr\twin_execute(bufwinid(get(map("
                           "filter(getbufinfo(), {_, b -> b.name ==# '" + path("main.nc") +
                           "'}), {_, b -> b.bufnr}), 0, -1)), 'call cursor(";
    // The lines the editor was sent, in order.
    auto lines_sent = [&] {
        std::vector<int> lines;
        std::ifstream in(path("editor.log"));
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, go.size(), go) == 0)
                lines.push_back(std::atoi(l.c_str() + go.size()));
        return lines;
    };
    auto last_sent = [&](int line) {
        return gui_wait_for([&] {
            const std::vector<int> sent = lines_sent();
            return !sent.empty() && sent.back() == line;
        }, 5000);
    };
    run_program(nullptr);
    ASSERT_TRUE(last_sent(7));
    const std::vector<int> run = lines_sent();
    for (size_t i = 1; i < run.size(); i++)
        EXPECT_LT(run[i - 1], run[i]);
    EXPECT_GE(run.front(), 1);
    picture();
    g_nc_selected = 1;
    ASSERT_EQ(gui_cmd_run(254, 0), 1);
    // A pick of the point picked last keeps its line: no point of an earlier test.
    g_pick_point[0] = g_pick_point[1] = g_pick_point[2] = -1000.0;
    const wxPoint s = on_screen(30, 30, 15);
    mouse(wxEVT_LEFT_DOWN, s.x, s.y, true);
    mouse(wxEVT_LEFT_UP, s.x, s.y, false);
    ASSERT_EQ(g_picked_line_no, 5);
    EXPECT_TRUE(last_sent(5));
    editor_remote_forget(false);
    g_editor_follow = 0;
    g_editor_paths = saved_editor;
    ::unsetenv("VL_EDITOR_LOG");
    ::setenv("PATH", saved_path.c_str(), 1);
}
