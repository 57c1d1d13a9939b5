// Processor hints for threads that wait by spinning.
#pragma once

// Tells the processor that the caller is in a spin-wait loop: the core gives resources to its
// sibling and leaves the loop cheaply when the awaited value arrives.
inline void plat_cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
