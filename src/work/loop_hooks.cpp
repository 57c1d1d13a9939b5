/*
 * Passes progress, message pumping and stop requests from long loops to whatever callbacks the
 * program has installed. Each wrapper tests its pointer first, so the same loops also run with no
 * callbacks set, which is the state at start.
 */
#include "work/loop_hooks.h"

void (*g_work_prog_begin)(int mode, uint64_t total, const char* file, double factor,
                          const char* english_label, const char* japanese_label) = nullptr;
void (*g_work_prog_end)() = nullptr;
void (*g_work_prog_inc)() = nullptr;
void (*g_work_prog_add)(int64_t n) = nullptr;
void (*g_work_prog_update)(int32_t force) = nullptr;
void (*g_work_busy_pump)() = nullptr;
int32_t (*g_work_stop_requested)() = nullptr;

void work_loop_prog_begin(int mode, uint64_t total, const char* file, double factor,
                          const char* english_label, const char* japanese_label)
{
    if (g_work_prog_begin)
        g_work_prog_begin(mode, total, file, factor, english_label, japanese_label);
}

void work_loop_prog_end()
{
    if (g_work_prog_end)
        g_work_prog_end();
}

void work_loop_prog_inc()
{
    if (g_work_prog_inc)
        g_work_prog_inc();
}

void work_loop_prog_add(int64_t n)
{
    if (g_work_prog_add)
        g_work_prog_add(n);
}

void work_loop_prog_update(int32_t force)
{
    if (g_work_prog_update)
        g_work_prog_update(force);
}

void work_loop_pump()
{
    if (g_work_busy_pump)
        g_work_busy_pump();
}

bool work_loop_stop_requested()
{
    // With no hook installed this is false, so a loop then runs to its end; any non-zero answer
    // counts as a stop.
    return g_work_stop_requested && g_work_stop_requested() != 0;
}
