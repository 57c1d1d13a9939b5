#include "sim/video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "defs/lang.h"
#include "defs/log.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/util.h"
#include "kin/kin_chain.h"
#include "nc/nc_state.h"
#include "plat/avi.h"
#include "sim/run_control.h"
#include "view/view_scene.h"

int32_t g_avi_on_tool = 0;
int32_t g_avi_on_axis = 0;
int32_t g_avi_on_block = 0;
int32_t g_avi_every_update = 0;
int32_t g_avi_settings = 0;

namespace {

constexpr int FORGOTTEN = -9999;

// The recording: while the frame buffer exists, a recording is open.
struct AviRecording {
    PlatAvi file;
    std::vector<uint8_t> frame;    // the view's pixels at the recording's size
    std::vector<uint8_t> view;     // the view read back at another size, to be scaled
    int width = 0, height = 0;     // the view's read-back size at the start: the recording's
    int last_tool = FORGOTTEN;
    int last_line = FORGOTTEN;
    double last_axis[3] = {FORGOTTEN, FORGOTTEN, FORGOTTEN};
};
AviRecording s_rec;

void forget_last()
{
    s_rec.last_tool = FORGOTTEN;
    s_rec.last_line = FORGOTTEN;
    for (double& a : s_rec.last_axis)
        a = FORGOTTEN;
}

std::string video_not_written()
{
    return lang_text("The video could not be written: ", "動画を書き込めませんでした: ") + s_rec.file.current_path;
}

void stop_recording()
{
    s_rec.frame.clear();
    s_rec.frame.shrink_to_fit();
    s_rec.view.clear();
    s_rec.view.shrink_to_fit();
}

// The view's pixels into the frame. A view resized since the start is read whole and scaled to
// the recording's size, each pixel of the frame taking the view's pixel under its centre: the
// video goes on showing the whole view.
bool read_view_into_frame()
{
    const ReadbackSize now = g_readback_size;
    if (now.width == s_rec.width && now.height == s_rec.height)
        return gl_read_pixels(VIEW_READ_BGR, s_rec.frame.data());
    if (now.width <= 0 || now.height <= 0)
        return false;
    s_rec.view.resize(size_t(now.image_size));
    if (!gl_read_pixels(VIEW_READ_BGR, s_rec.view.data()))
        return false;
    const size_t stride = s_rec.frame.size() / size_t(s_rec.height);
    for (int y = 0; y < s_rec.height; ++y) {
        const int64_t from_y = (2 * int64_t(y) + 1) * now.height / (2 * int64_t(s_rec.height));
        const uint8_t* from = &s_rec.view[size_t(from_y * now.stride)];
        uint8_t* to = &s_rec.frame[size_t(y) * stride];
        for (int x = 0; x < s_rec.width; ++x) {
            const int64_t from_x = (2 * int64_t(x) + 1) * now.width / (2 * int64_t(s_rec.width));
            std::memcpy(to + 3 * size_t(x), from + 3 * from_x, 3);
        }
    }
    return true;
}

// Whether a timing asks for a frame now; remembers what it compared.
bool frame_due()
{
    bool due = false;
    if (g_cur_tool_no != s_rec.last_tool) {
        s_rec.last_tool = g_cur_tool_no;
        due = due || g_avi_on_tool;
    }
    bool turned = false;
    for (int k = 0; k < 3; k++)
        turned = turned || g_tool_axis[k] != s_rec.last_axis[k];
    if (turned) {
        std::memcpy(s_rec.last_axis, g_tool_axis, sizeof s_rec.last_axis);
        due = due || g_avi_on_axis;
    }
    int line = nc_current_line_no();
    if (line != s_rec.last_line) {
        s_rec.last_line = line;
        due = due || g_avi_on_block;
    }
    return due;
}

}  // namespace

void avi_make_file_name(char out[AVI_NAME_SIZE], int from_nc)
{
    const char* title = g_nc_path;
    for (const char* p = g_nc_path; *p; ++p)
        if (*p == '/' || *p == '\\')
            title = p + 1;
    if (!from_nc || !title[0]) {
        std::snprintf(out, AVI_NAME_SIZE, "%s", "VELMOR.AVI");
        return;
    }
    std::string name(title, std::min<size_t>(std::strlen(title), 64));
    size_t dot = name.find('.');
    if (dot == std::string::npos)
        name += ".";
    else
        name.resize(dot + 1);
    name += "AVI";
    std::snprintf(out, AVI_NAME_SIZE, "%s", name.c_str());
}

int avi_open()
{
    avi_close();
    int width = g_readback_size.width, height = g_readback_size.height;
    if (plat_avi_frame_size(width, height) == 0)
        return -1;
    int rate = g_avi_on_block || g_avi_every_update ? 5 : 1;
    char name[AVI_NAME_SIZE];
    avi_make_file_name(name, g_settings.video_name_mode);
    const char* folder = g_dir_video[0] ? g_dir_video : g_nc_folder;
    char path[UTIL_PATH_SIZE];
    if (!util_path_join(folder, name, path)[0])
        return -1;
    // Microsoft Video 1 takes sizes in steps of 4: the view's right and bottom edge lose up to
    // three pixels. A view the codec refuses is recorded raw.
    if (!plat_avi_open(&s_rec.file, path, width / 4 * 4, height / 4 * 4, rate, PLAT_AVI_MSVC16) &&
        !plat_avi_open(&s_rec.file, path, width, height, rate)) {
        std::string msg =
            std::string(lang_text("The video file could not be created: ", "動画ファイルを作れませんでした: ")) + path;
        log_entry(msg.c_str());
        return -1;
    }
    s_rec.frame.assign(plat_avi_frame_size(width, height), 0);
    s_rec.width = width;
    s_rec.height = height;
    forget_last();
    return 0;
}

void avi_add_frame()
{
    if (s_rec.frame.empty())
        return;
    if (g_sim_move_state == 4 || g_nc_end > 0)
        forget_last();
    bool due = g_avi_settings > 0 && frame_due();
    if (!g_avi_every_update && !due)
        return;
    if (!read_view_into_frame())
        return;
    if (!plat_avi_write_picture(&s_rec.file, s_rec.frame.data(),
                                int(s_rec.frame.size()) / s_rec.height, s_rec.height)) {
        std::string msg = video_not_written();
        log_entry(msg.c_str());
        plat_avi_close(&s_rec.file);
        stop_recording();
    }
}

void avi_close()
{
    if (s_rec.frame.empty())
        return;
    if (!plat_avi_close(&s_rec.file)) {
        std::string msg = video_not_written();
        log_entry(msg.c_str());
    }
    stop_recording();
}

bool avi_recording() { return !s_rec.frame.empty(); }

uint32_t avi_frame_count() { return s_rec.file.total_frames; }
