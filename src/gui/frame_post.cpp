/*
 * Passes callables to the application's event queue; with no application object, a post is dropped
 * but a waited call runs in place.
 */
#include "gui/frame_post.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <condition_variable>
#include <mutex>

bool gui_on_gui_thread()
{
    return wxIsMainThread();
}

void gui_post(std::function<void()> fn)
{
    if (wxTheApp)
        wxTheApp->CallAfter(std::move(fn));
}

void gui_run_wait(const std::function<void()>& fn)
{
    if (gui_on_gui_thread() || !wxTheApp) {
        fn();
        return;
    }
    std::mutex lock;
    std::condition_variable cv;
    bool done = false;
    wxTheApp->CallAfter([&] {
        fn();
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        // Notified while the lock is held, so the waiter cannot return and destroy cv mid-call.
        cv.notify_one();
    });
    std::unique_lock<std::mutex> guard(lock);
    cv.wait(guard, [&] { return done; });
}
