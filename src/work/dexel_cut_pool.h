// A small pool of worker threads for the cutting loops: one call runs a number of tasks on the
// workers and the calling thread and returns when all are done. The threads are started on
// first use and live until the program ends. Calls from different threads are serialised.
#pragma once

#include <cstdint>

// Runs task(ctx, t) for t = 0 .. tasks-1 on up to `threads` threads (the caller counts as
// one); the order in which tasks run is not defined.
void dexel_pool_run(int32_t tasks, int32_t threads, void (*task)(void* ctx, int32_t t), void* ctx);

// Cores available to the pool (at least 1).
int32_t dexel_pool_cores();
