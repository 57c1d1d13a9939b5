/*
 * Counts processors from the affinity mask, else from the hardware threads.
 */
#include "plat/cpu.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

int32_t plat_cpu_usable()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
#endif
    // The standard lets this return 0 when unknown.
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? (int32_t)n : 1;
}
