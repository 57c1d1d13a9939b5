#include "plat/pages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

std::atomic<int> g_plat_huge_pages{-1};

namespace {

// The kernel's setting reads "always [madvise] never", the chosen one in brackets.
bool huge_pages_offered()
{
    std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!f)
        return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read && std::strstr(line, "[never]") == nullptr;
}

} // namespace

void* plat_pages_alloc(size_t bytes)
{
    constexpr size_t CACHE_LINE = 64;
    if (bytes == 0)
        bytes = 1;
    int offered = g_plat_huge_pages.load(std::memory_order_relaxed);
    if (offered < 0) {
        offered = huge_pages_offered() ? 1 : 0;
        g_plat_huge_pages.store(offered, std::memory_order_relaxed);
    }
    const bool huge = offered == 1 && bytes >= PLAT_HUGE_PAGE;
    // Not rounded up to whole huge pages: the tail stays in small pages rather than costing up
    // to 2 MB of memory per array.
    void* p = nullptr;
    if (posix_memalign(&p, huge ? PLAT_HUGE_PAGE : CACHE_LINE, bytes) != 0)
        return nullptr;
    if (huge)
        (void)madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

void plat_pages_free(void* p)
{
    std::free(p);
}
