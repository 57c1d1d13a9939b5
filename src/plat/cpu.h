// Processor facts and hints for threads that share work.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// Tells the processor that the caller is in a spin-wait loop: the core gives resources to its
// sibling and leaves the loop cheaply when the awaited value arrives.
inline void plat_cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until pred() holds or `spin` has passed; true when pred() holds.
template <typename Pred>
bool plat_spin_until(Pred pred, std::chrono::microseconds spin)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        for (int i = 0; i < 64; i++) {
            if (pred())
                return true;
            plat_cpu_relax();
        }
        if (std::chrono::steady_clock::now() - start > spin)
            return pred();
    }
}

// How long a thread waiting for another's result spins before it sleeps: the results of a
// cutting job's threads mostly come within it, and a core given up for longer would be missed
// by no one.
constexpr std::chrono::microseconds PLAT_WAIT_SPIN{50};

// Waits until pred(value) holds for the value of `a`: spins for PLAT_WAIT_SPIN, then sleeps in
// the kernel. Whoever changes `a` so that pred holds calls a.notify_all() after the change (a
// change that leaves pred false need not notify). On a loaded machine the thread that holds the
// awaited piece may have lost its core: a waiter that went on spinning would keep it from it.
template <typename T, typename Pred>
void plat_wait_until(const std::atomic<T>& a, Pred pred)
{
    if (plat_spin_until([&] { return pred(a.load(std::memory_order_acquire)); }, PLAT_WAIT_SPIN))
        return;
    for (T v = a.load(std::memory_order_acquire); !pred(v); v = a.load(std::memory_order_acquire))
        a.wait(v, std::memory_order_acquire);
}

// Processors this process may run on (its affinity mask, as a container or `taskset` limits
// it; else the machine's hardware threads); at least 1.
int32_t plat_cpu_usable();
