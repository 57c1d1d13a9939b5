/*
 * Holds, as globals, the requests that the command-line parser and the script runner leave for the
 * command handlers, and brings them back to their start values. The requests themselves are
 * unguarded; the running and hold flags are atomics, and the current script line has a lock that
 * script_store_line and script_copy_line share. script_state_reset also covers variables of other
 * headers, and it lists each one by hand, so a new request needs a line there as well as its
 * definition.
 */
#include "ext/script_state.h"

#include "defs/cmdline_state.h"

#include <cstdio>
#include <cstring>
#include <mutex>

int32_t g_auto_select_nc;
int32_t g_auto_verify;
int32_t g_auto_verify_after;
int32_t g_auto_keep_work;
int32_t g_auto_silent;
int32_t g_auto_no_interference_view;
int32_t g_auto_batch_end;
int32_t g_auto_save_work;
int32_t g_auto_move;
int32_t g_auto_rotate;
int32_t g_auto_paint;
int32_t g_auto_paint_pen;
int32_t g_auto_settings_batch;
int32_t g_auto_requested;
int32_t g_auto_path_given;
int32_t g_no_menu;

char g_script_path[SCRIPT_PATH_SIZE];
char g_stock_path[SCRIPT_PATH_SIZE];
char g_save_path[SCRIPT_PATH_SIZE];
char g_image_path[SCRIPT_PATH_SIZE];
char g_basic_model_title[SCRIPT_PATH_SIZE];

int32_t g_script_pending;
std::atomic<int> g_script_running{0};
std::atomic<int> g_script_hold{0};
int32_t g_script_end_state;
char g_script_line[512];

namespace {
std::mutex s_line_lock;
}  // namespace

// Text beyond 511 characters is cut off and the result is terminated. line must not be null, nor
// point into g_script_line, as source and target would overlap.
void script_store_line(const char* line)
{
    std::lock_guard<std::mutex> guard(s_line_lock);
    std::snprintf(g_script_line, sizeof g_script_line, "%s", line);
}

// Copies all 512 bytes under the lock, so a line being stored at the same moment is not seen
// half-written. The parameter is in effect a plain pointer: the caller must provide the full size.
void script_copy_line(char out[512])
{
    std::lock_guard<std::mutex> guard(s_line_lock);
    std::memcpy(out, g_script_line, sizeof g_script_line);
}

double g_cmd_box[6];
double g_cmd_cylinder[6];
int32_t g_cmd_cylinder_axis;
int32_t g_stock_orientation;
int32_t g_stock_coord_letter;
int32_t g_save_coord_letter;
int32_t g_basic_coord_letter;
double g_stock_mirror[3];
int32_t g_stock_mirror_on[3];
double g_stock_scale_centre[3];
// A factor of 1 leaves the size unchanged, so these cannot start at zero like their neighbours.
double g_stock_scale[3] = {1.0, 1.0, 1.0};
int32_t g_stock_scale_mode;

double g_cmd_start_pos[5];
int32_t g_cmd_start_count;
int32_t g_cmd_start_machine;
double g_cmd_work_pitch;
double g_cmd_move_pitch = -1.0;
int32_t g_ideal_processor;
int32_t g_panel_font_height;
int32_t g_cmd_window_rect[4];

double g_auto_move_vector[3];
int32_t g_auto_rotate_axis;
double g_auto_rotate_angle;

DiffRequest g_diff_request;

void script_state_reset()
{
    g_auto_select_nc = g_auto_verify = g_auto_verify_after = 0;
    g_auto_keep_work = g_auto_silent = g_auto_no_interference_view = g_auto_batch_end = 0;
    g_auto_save_work = g_auto_move = g_auto_rotate = g_auto_paint = g_auto_paint_pen = 0;
    g_auto_settings_batch = g_auto_requested = g_auto_path_given = 0;
    g_auto_cut_mode = 0;
    g_no_window_updates = 0;
    g_no_menu = 0;
    // Clearing the first byte is enough to make each path empty; older characters may remain
    // behind the terminator.
    g_script_path[0] = g_stock_path[0] = g_save_path[0] = g_image_path[0] = 0;
    g_basic_model_title[0] = 0;
    g_script_pending = 0;
    g_script_running = 0;
    g_script_hold = 0;
    g_script_end_state = 0;
    g_script_line[0] = 0;
    std::memset(g_cmd_box, 0, sizeof g_cmd_box);
    std::memset(g_cmd_cylinder, 0, sizeof g_cmd_cylinder);
    g_cmd_cylinder_axis = g_stock_orientation = 0;
    g_stock_coord_letter = g_save_coord_letter = g_basic_coord_letter = 0;
    for (int i = 0; i < 3; i++) {
        g_stock_mirror[i] = 0.0;
        g_stock_mirror_on[i] = 0;
        g_stock_scale_centre[i] = 0.0;
        g_stock_scale[i] = 1.0;
    }
    g_stock_scale_mode = 0;
    std::memset(g_cmd_start_pos, 0, sizeof g_cmd_start_pos);
    g_cmd_start_count = g_cmd_start_machine = 0;
    g_cmd_work_pitch = 0.0;
    g_cmd_move_pitch = -1.0;
    g_ideal_processor = -1;
    g_panel_font_height = 0;
    std::memset(g_cmd_window_rect, 0, sizeof g_cmd_window_rect);
    std::memset(g_auto_move_vector, 0, sizeof g_auto_move_vector);
    g_auto_rotate_axis = 0;
    g_auto_rotate_angle = 0.0;
    // Clears given as well, so the difference command goes back to the settings.
    g_diff_request = DiffRequest{};

    g_cmdline_tool_no = 0;
    // The copy is unbounded: the name takes 11 bytes with its terminator, and a longer default
    // must still fit the buffer.
    std::strcpy(g_cmd_ini_name, "velmor.ini");
    g_cmd_ini_given = 0;
    g_ctc_path[0] = 0;
    g_basic_model_path[0] = 0;
    g_auto_load_work = 0;
    g_batch_quiet = 0;
    g_work_def_kind = 0;
    g_auto_diff = 0;
    g_cmd_start_given = 0;
    g_cmd_window_given = 0;
}
