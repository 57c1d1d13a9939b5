// Memory for the work model's large arrays (line values, colours, ids and counts of every undo
// slot), offered to the kernel's transparent huge pages where it gives them: with 4 KB pages the
// first touch of a fine work and the undo copy spend most of their time in page faults. Called
// by the work model's allocation; nothing else.
#pragma once

#include <atomic>
#include <cstddef>

// The huge page size of x86-64 and of most arm64 kernels: arrays of this size and more are
// aligned to it and advised to take huge pages.
constexpr size_t PLAT_HUGE_PAGE = size_t{2} << 20;

// Whether large arrays go to huge pages: -1 until first asked, then 1 when the kernel offers
// transparent huge pages (always or on advice), else 0. Tests set it. Atomic: the window's
// thread and the run's may make works at once.
extern std::atomic<int> g_plat_huge_pages;

// Allocates `bytes` (at least 1) aligned to 64 bytes, or null when memory is out. An array of
// PLAT_HUGE_PAGE or more, when huge pages are offered, starts on a huge page and is advised to
// take them; a refused advice leaves it in small pages, unreported. Released by plat_pages_free.
void* plat_pages_alloc(size_t bytes);
void plat_pages_free(void* p);
