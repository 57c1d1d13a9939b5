// Large arrays start on a huge page where huge pages are on and on a cache line otherwise; every
// array is whole and goes back with plat_pages_free (the sanitizer checks the pairing).
#include "plat/pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

struct HugePagesSetting {
    int saved = g_plat_huge_pages;
    explicit HugePagesSetting(int v) { g_plat_huge_pages = v; }
    ~HugePagesSetting() { g_plat_huge_pages = saved; }
};

} // namespace

TEST(PlatPages, LargeArraysStartOnAHugePageOnlyWhenHugePagesAreOn)
{
    const size_t sizes[] = {0, 1, 4095, PLAT_HUGE_PAGE - 1, PLAT_HUGE_PAGE, PLAT_HUGE_PAGE + 12345,
                            9 * PLAT_HUGE_PAGE / 2};
    for (int on : {0, 1}) {
        HugePagesSetting setting(on);
        for (size_t n : sizes) {
            SCOPED_TRACE(testing::Message() << "huge pages " << on << ", " << n << " bytes");
            uint8_t* p = static_cast<uint8_t*>(plat_pages_alloc(n));
            ASSERT_NE(p, nullptr);
            const size_t align = on && n >= PLAT_HUGE_PAGE ? PLAT_HUGE_PAGE : 64;
            EXPECT_EQ((uintptr_t)p % align, 0u);
            std::memset(p, 0xA5, n == 0 ? 1 : n);
            EXPECT_EQ(p[n == 0 ? 0 : n - 1], 0xA5);
            plat_pages_free(p);
        }
    }
}

TEST(PlatPages, TheKernelsSettingIsAskedOnce)
{
    HugePagesSetting setting(-1);
    plat_pages_free(plat_pages_alloc(16));
    EXPECT_TRUE(g_plat_huge_pages == 0 || g_plat_huge_pages == 1);
}
