// View commands reached without a window: the image of the view (32889), the path display the
// image shows (32777, 32778, 32800) and the keys that scripts send to the main window (UNDO is
// the key "C").
#include "defs/lang.h"
#include "defs/reload.h"
#include "defs/run_state.h"
#include "defs/shell_state.h"
#include "ext/script_state.h"
#include "plat/enc.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/job.h"
#include "shell/pane_hooks.h"
#include "sim/path_run.h"
#include "view/path_gl.h"
#include "view/view_image.h"
#include "view/work_gl.h"
#include "work/dexel_view.h"
#include "work/undo.h"
#include "work/work.h"

#include <cstdio>
#include <cstring>

namespace {

// The size of the batch image: the view area of a typical main window.
constexpr int IMAGE_WIDTH = 1024;
constexpr int IMAGE_HEIGHT = 768;

}  // namespace

int (*g_view_image_writer)(const char* path) = nullptr;

int cmd_save_image()
{
    if (g_auto_path_given != 1)
        return CMD_DONE;
    g_auto_path_given = 0;
    char path[SCRIPT_PATH_SIZE + 4];
    std::snprintf(path, sizeof path, "%s", g_image_path);
    size_t n = std::strlen(path);
    if (n < 4 || enc_stricmp(path + n - 4, ".PNG") != 0) {
        if (n + 4 >= SCRIPT_PATH_SIZE) {
            job_fail(path, g_english_ui ? "The image name is too long." : enc_sjis("画像ファイル名が長すぎます"));
            return CMD_FAILED;
        }
        std::strcat(path, ".PNG");
    }
    const int shown = g_view_image_writer ? g_view_image_writer(path) : -1;
    if (shown == 0) {
        job_fail(path, g_english_ui ? "The image could not be written."
                                    : enc_sjis("画像を書き込めません"));
        return CMD_FAILED;
    }
    if (shown > 0)
        return CMD_DONE;
    WorkModel* w = &g_works[g_cur_work];
    if (!g_work_defined || w->nx <= 0) {
        job_fail(path, g_english_ui ? "No work exists: no image was written."
                                    : enc_sjis("被切削材がないので画像を保存しません"));
        return CMD_FAILED;
    }
    if (!view_save_work_image(w, g_cur_work, path, IMAGE_WIDTH, IMAGE_HEIGHT, 1)) {
        job_fail(path, g_english_ui ? "The image could not be written."
                                    : enc_sjis("画像を書き込めません"));
        return CMD_FAILED;
    }
    return CMD_DONE;
}

int cmd_view_key(int key)
{
    WorkModel* w = &g_works[g_cur_work];
    switch (key) {
    case 'C':
    case 'B':
        // Undo and backup change the work the worker cuts: never during a run.
        if (g_run_mode.load() > 0) {
            job_fail(g_english_ui ? "Undo and backup wait for the end of the run."
                                  : enc_sjis("実行中はアンドゥ・バックアップできません"),
                     g_ui_app_title);
            return CMD_REFUSED;
        }
        if (!g_work_defined || w->nx <= 0)
            return CMD_DONE;
        if (key == 'C') {
            work_undo_back(w);
        } else if (work_undo_push(w) != 1) {
            job_fail(g_english_ui ? "Memory over!" : enc_sjis("メモリオーバー！"),
                     g_english_ui ? "Data size error" : enc_sjis("データサイズエラー"));
            return CMD_FAILED;
        } else {
            view_work_pushed(g_cur_work);
        }
        dexel_setup_views(w);
        return CMD_DONE;
    case 'G':
        // Runs of the batch program never wait to be resumed.
        return CMD_DONE;
    default: {
        char msg[96];
        std::snprintf(msg, sizeof msg,
                      g_english_ui ? "KEY %c: keys of the view are not available here"
                                   : enc_sjis("KEY %c: ビューのキーはここでは使えません"),
                      key);
        job_fail(msg, "KEY");
        return CMD_FAILED;
    }
    }
}

int cmd_path_display(int id)
{
    const int norot = id == ID_PATH_NOROT ? 1 : 0;
    int32_t& shown = norot ? g_path_display_norot : g_path_display;
    // The interpreter is the run's: during a run a path that was drawn from the program as it
    // stands is shown or hidden, and nothing is drawn anew.
    if (g_run_mode.load() > 0) {
        int64_t now = -1;
        if (id != ID_PATH_POINTS && g_path_list_time[norot] >= 0 && cfg_file_time(g_nc_path, &now) &&
            now == g_path_list_time[norot])
            shown = !shown;
        return CMD_DONE;
    }
    if (id == ID_PATH_POINTS) {
        g_path_points_shown = !g_path_points_shown;
        g_path_list_rebuild[0] = g_path_display ? 1 : g_path_list_rebuild[0];
        g_path_list_rebuild[1] = g_path_display_norot ? 1 : g_path_list_rebuild[1];
        return CMD_DONE;
    }
    shown = !shown;
    if (shown) {
        g_panel_nc_state = 2;
        g_path_list_rebuild[norot] = 1;
    }
    return CMD_DONE;
}
