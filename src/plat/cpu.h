// Processor facts and hints for threads that share work.
#pragma once

#include <cstdint>

// Tells the processor that the caller is in a spin-wait loop: the core gives resources to its
// sibling and leaves the loop cheaply when the awaited value arrives.
inline void plat_cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Processors this process may run on (its affinity mask, as a container or `taskset` limits
// it; else the machine's hardware threads); at least 1.
int32_t plat_cpu_usable();
