// Upward services for the long whole-work loops (piece search, cast completion, work offset, the
// STL casts and the difference painting of the model files): progress, the busy pump and the
// stop request. The work model and the model files sit below the shell and the simulation, so
// they call them through these pointers; the layer that owns each service sets its pointer at
// start-up. A null pointer is a no-op (tests, tools without a window), and the stop request then
// never comes.
#pragma once

#include "work/dexel_cut_pool.h"

#include <cstdint>

// The main progress: start it (prog_begin's arguments: mode 1 takes the given total), add one
// or n to its done count, show it (force 0: only when the shown tenth of a percent changed),
// end it.
extern void (*g_work_prog_begin)(int mode, uint64_t total, const char* file, double factor,
                                 const char* english_label, const char* japanese_label);
extern void (*g_work_prog_end)();
extern void (*g_work_prog_inc)();
extern void (*g_work_prog_add)(int64_t n);
extern void (*g_work_prog_update)(int32_t force);
// One step of the busy pump with the wait cursor; the shell's function checks its own
// "pump in loops" switch.
extern void (*g_work_busy_pump)();
// Non-zero while the user asks to stop the operation (Esc with the main window in front).
extern int32_t (*g_work_stop_requested)();

// Null-safe calls of the hooks above.
void work_loop_prog_begin(int mode, uint64_t total, const char* file, double factor,
                          const char* english_label, const char* japanese_label);
void work_loop_prog_end();
void work_loop_prog_inc();
void work_loop_prog_add(int64_t n);
void work_loop_prog_update(int32_t force);
void work_loop_pump();
bool work_loop_stop_requested();

// Runs body(t) for t = 0 .. tasks-1 on the cutting pool's threads, in no defined order. Only for
// passes whose result does not depend on the order (each task writes lines no other task
// touches, or only unions and differences of existing values). Must not be nested.
template <typename Body>
void work_loop_parallel(int32_t tasks, Body&& body)
{
    auto run = [](void* ctx, int32_t t) { (*static_cast<Body*>(ctx))(t); };
    dexel_pool_run(tasks, dexel_pool_cores(), run, &body);
}
