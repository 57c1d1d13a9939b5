/*
 * Runs one garbled OSP drilling program and prints the run's counters, its last warning, up to
 * twelve moves and the final one, to be read by eye without expectations.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "nc_harness.h"
TEST(Scratch, X)
{
    nc_test_defaults();
    nc_test_config("PRODUCT", "OSP");
    NcRunResult r = nc_test_run("G107\nG138\nG81 X10. Y-21474836AB=48 Z-5. G83 R2.G351.5\"\nG83 . K3.\nM30\n", {}, 100000);
    std::printf("moves %zu end %d eof %d warn %d '%s'\n", r.moves.size(), r.end, r.eof, r.warnings, r.last_warning.c_str());
    for (size_t i = 0; i < r.moves.size() && i < 12; i++) std::printf("%s\n", r.moves[i].c_str());
    std::printf("%s\n", r.moves.back().c_str());
}
