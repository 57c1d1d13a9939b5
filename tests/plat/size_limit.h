// The file-size limit (ulimit -f) as the programs meet it: a write beyond it fails as on a full
// disk, since they ignore the signal that would end them.
#pragma once

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

// Runs body with the process's file-size limit at bytes (a captured stderr counts too) and the
// signal ignored; both are as they were afterwards.
template <class Body>
void under_file_size_limit(rlim_t bytes, Body body)
{
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
}
