// Work handed to the GUI thread. The toolkit may only be called there: the run's worker, the
// automation thread and a dropped script's thread post what they want shown or done.
#pragma once

#include <functional>

// Queues fn for the GUI thread and returns at once.
void gui_post(std::function<void()> fn);
// Runs fn on the GUI thread and returns when it has returned (at once when called there).
void gui_run_wait(const std::function<void()>& fn);
// True on the GUI thread.
bool gui_on_gui_thread();
