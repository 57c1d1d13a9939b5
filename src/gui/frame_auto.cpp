// The automation thread of the command line (created held at start-up, let go at the first
// paint of the main window, or at its first size change in an unattended batch run) and the
// road by which it and dropped scripts reach the program: every command, key and state change
// is carried out on the GUI thread while the script's thread waits for it.
#include "gui/frame.h"

#include "defs/run_state.h"
#include "script/script.h"
#include "ext/script_state.h"
#include "gui/frame_post.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/job.h"
#include "shell/run_window.h"

#include <wx/defs.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::thread s_thread;
std::atomic<int> s_running{0};
std::mutex s_gate_lock;
std::condition_variable s_gate;
bool s_released = false;
bool s_cancelled = false;
std::atomic<bool> s_failed{false};

int send(int id, intptr_t arg)
{
    int rc = CMD_UNKNOWN;
    gui_run_wait([&] { rc = frame_command(id, arg); });
    return rc;
}

int wx_key(int vk)
{
    return vk >= 0x70 && vk <= 0x78 ? WXK_F1 + (vk - 0x70) : vk;
}

void key(int vk, int to_view)
{
    gui_run_wait([&] {
        if (to_view)
            frame_send_key_to_view(wx_key(vk));
        else
            frame_key_down(wx_key(vk), false, false);
        frame_follow_state();
    });
}

// Runs are driven by the window's run timer: the script only waits, in 100 ms steps, until the
// run and the handling of its end are over.
RunOutcome wait_run()
{
    while (g_run_mode.load() > 0 || frame_run_busy())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RunOutcome out = run_last_outcome();
    if (out.kind == RUN_END_STOPPED)
        g_run_was_stopped = 1;
    return out;
}

void call(void (*fn)(void*), void* ctx)
{
    gui_run_wait([&] {
        fn(ctx);
        frame_follow_state();
    });
}

void window(int what)
{
    gui_run_wait([what] {
        if (!g_main_frame)
            return;
        if (what == 1)
            g_main_frame->Iconize(true);
        else if (what == 2)
            g_main_frame->Maximize(true);
        else
            g_main_frame->Restore();
    });
}

// What ends the program when the job is done: a quiet job, -X5 and -X6, -V5 and -V6.
bool job_ends_program()
{
    return g_batch_quiet || g_auto_batch_end || g_auto_verify >= 5;
}

}  // namespace

void frame_script_road_install()
{
    g_script_road = ScriptRoad{send, key, wait_run, call, window};
}

void frame_automation_create(bool refused)
{
    s_released = false;
    s_cancelled = false;
    s_failed = false;
    s_running = 1;
    s_thread = std::thread([refused] {
        {
            std::unique_lock<std::mutex> guard(s_gate_lock);
            s_gate.wait(guard, [] { return s_released; });
            if (s_cancelled) {
                s_running = 0;
                return;
            }
        }
        if (!refused)
            script_thread();
        else if (job_ends_program())
            g_exit_requested = 1;
        s_failed = g_job_failed.load() > 0;
        s_running = 0;
        // The program ends through the main window, which waits for this thread first.
        gui_post(g_exit_requested.load() ? frame_automation_end : frame_follow_state);
    });
}

void frame_automation_resume()
{
    std::lock_guard<std::mutex> guard(s_gate_lock);
    s_released = true;
    s_gate.notify_one();
}

bool frame_automation_running()
{
    std::lock_guard<std::mutex> guard(s_gate_lock);
    return s_running.load() != 0 && s_released && !s_cancelled;
}

void frame_automation_join()
{
    if (!s_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(s_gate_lock);
        if (!s_released) {
            s_cancelled = true;
            s_released = true;
            s_gate.notify_one();
        }
    }
    s_thread.join();
}

bool frame_automation_failed()
{
    return s_failed.load();
}
