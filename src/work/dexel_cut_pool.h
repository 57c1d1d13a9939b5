// The team of worker threads that cuts and runs the whole-work loops. The threads are started on
// first use and live until the program ends; between jobs they spin for a short while, so the
// batches of a run reach them in a few microseconds, then sleep. The team's size is "MULTI
// THREAD" (g_settings.thread_count), but never more than the processors the process may run on:
// threads beyond them would only take turns on the same cores, and a thread that loses its core
// in the middle of a row holds up the end of every job. Jobs from different threads are
// serialised; a job must not start another.
#pragma once

#include <cstdint>

// Most threads a team takes, whatever "MULTI THREAD" says.
enum { DEXEL_TEAM_MAX = 64 };

// Processors the team counts on: 0 (the default) asks the machine (plat_cpu_usable) and lets
// the team shrink on a busy machine (below); tests set it to try large teams on small machines
// at the size they ask.
extern int32_t g_team_cpus;

// Team size for a "MULTI THREAD" of `setting` on `cpus` processors: the smaller, 1 to
// DEXEL_TEAM_MAX.
int32_t dexel_team_size(int32_t setting, int32_t cpus);

// Threads of the team: dexel_team_size of "MULTI THREAD" and the processors counted on.
int32_t dexel_pool_cores();

// Threads for a cut: dexel_pool_cores, but no more than the machine has lately given
// (dexel_team_job_done); every g_team_probe_ms that limit is tried one thread higher again. A
// cut hands its rows to threads in turn, so a thread that loses its core to another program in
// the middle of a row holds up the end of the job.
int32_t dexel_cut_team();
extern int32_t g_team_probe_ms;   // 200

// Reports a cutting job of n threads: `busy` the time it kept every thread busy, `tail` the
// time its end then waited for the last threads (nanoseconds). Over a few dozen jobs of one
// size, a waiting that outweighs the work lowers the limit to n - 1.
void dexel_team_job_done(int32_t n, int64_t busy_ns, int64_t tail_ns);

// Whether jobs that kept the team busy for `busy` and waited `tail` for their last threads
// would have gone faster with a thread fewer: the waiting is longer than half the work and
// longer than a scheduler slice, not the few microseconds an idle machine takes.
bool dexel_team_too_large(int64_t busy_ns, int64_t tail_ns);

// Runs fn(ctx, w, n) on the calling thread as worker 0 and on those of the workers w = 1 .. n-1
// (n at most DEXEL_TEAM_MAX) that come in time, and returns when all that started have
// returned: fn must take its work from a share that the others also take from, so that worker
// 0 alone finishes it when no other comes.
void dexel_team_run(int32_t n, void (*fn)(void* ctx, int32_t w, int32_t n), void* ctx);

// Runs task(ctx, t) for t = 0 .. tasks-1 on up to `threads` threads of the team (the caller
// counts as one); the order in which tasks run is not defined.
void dexel_pool_run(int32_t tasks, int32_t threads, void (*task)(void* ctx, int32_t t), void* ctx);
