/*
 * Defines the flags the worker and the window poll, and keeps one copy of the line on show. The
 * worker overwrites that copy and the window reads it under the same mutex, so number, text and
 * name come from one publish; lines published between two reads are lost.
 */
#include "sim/run_control.h"

#include <cstdio>
#include <cstring>
#include <mutex>

std::atomic<int> g_run_stop_req{0};
std::atomic<int> g_run_paused{0};
std::atomic<int> g_run_stop_blink{0};
std::atomic<int> g_sim_redraw_req{0};
std::atomic<int> g_sim_view_dirty{0};
std::atomic<int> g_run_end_req{0};
std::atomic<int> g_move_shown_real{0};
std::atomic<int> g_sim_move_state{0};
std::atomic<int> g_sim_running{0};
std::atomic<int> g_real_step_every{1};
std::atomic<int> g_skip_line_every{1};
std::atomic<int> g_skip_last_line{0};
std::atomic<int> g_rotary_real_cut{0};
std::atomic<int> g_rapid_real_cut{0};
std::atomic<int> g_exit_when_done{0};
std::atomic<int> g_no_window_updates{0};
std::atomic<int> g_alarm_log_only{0};
std::atomic<int> g_auto_cut_mode{0};

namespace {
std::mutex s_shown_lock;
int s_shown_line = 0;
char s_shown_text[RUN_SHOWN_TEXT_SIZE] = {};
char s_shown_name[RUN_SHOWN_NAME_SIZE] = {};
}  // namespace

void run_publish_line(int line_no, const char* text, const char* sub_name)
{
    std::lock_guard<std::mutex> guard(s_shown_lock);
    s_shown_line = line_no;
    // Cuts to fit and still terminates: of 300 characters the first 255 stay. Null becomes an
    // empty text.
    std::snprintf(s_shown_text, sizeof s_shown_text, "%s", text ? text : "");
    std::snprintf(s_shown_name, sizeof s_shown_name, "%s", sub_name ? sub_name : "");
}

void run_copy_shown_line(int* line_no, char text[RUN_SHOWN_TEXT_SIZE], char sub_name[RUN_SHOWN_NAME_SIZE])
{
    std::lock_guard<std::mutex> guard(s_shown_lock);
    *line_no = s_shown_line;
    // Copies the full 256 bytes whatever the text's length, so the caller's buffer must be that
    // large.
    std::memcpy(text, s_shown_text, RUN_SHOWN_TEXT_SIZE);
    if (sub_name)
        std::memcpy(sub_name, s_shown_name, RUN_SHOWN_NAME_SIZE);
}
