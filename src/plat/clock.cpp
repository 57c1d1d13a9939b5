/*
 * Reads the local time through a replaceable source held in one atomic pointer, null meaning the
 * system clock.
 */
#include "plat/clock.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<PlatClockFn> s_clock{nullptr};
}

void plat_set_clock(PlatClockFn fn)
{
    s_clock.store(fn);
}

void plat_local_time(PlatLocalTime* t)
{
    if (PlatClockFn fn = s_clock.load()) {
        fn(t);
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    // struct tm counts years from 1900 and months from 0.
    t->year = tm.tm_year + 1900;
    t->month = tm.tm_mon + 1;
    t->day = tm.tm_mday;
    t->hour = tm.tm_hour;
    t->minute = tm.tm_min;
    t->second = tm.tm_sec;
}
