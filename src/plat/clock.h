// The local time of day, with a replaceable source so that tests can fix the time of the run
// log's stamps. Called by the run log and by the reports that print dates.
#pragma once

struct PlatLocalTime {
    int year;     // e.g. 2024
    int month;    // 1-12
    int day;      // 1-31
    int hour;     // 0-23
    int minute;   // 0-59
    int second;   // 0-60
};

// The current local time, from the installed source.
void plat_local_time(PlatLocalTime* t);

// Installs a source of the time (tests); null restores the system clock.
typedef void (*PlatClockFn)(PlatLocalTime* t);
void plat_set_clock(PlatClockFn fn);
