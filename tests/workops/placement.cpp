/*
 * Swaps the global placement for an identity matrix and zero offset on construction and writes the
 * saved values back on destruction, so tests may alter the globals in between.
 */
#include <gtest/gtest.h>

#include "workops_fixture.h"

#include "kin/kin_display.h"

IdentityPlacement::IdentityPlacement()
{
    std::memcpy(matrix, g_work_place_matrix, sizeof matrix);
    std::memcpy(offset, g_work_place_offset, sizeof offset);
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(g_work_place_matrix, id, sizeof id);
    std::memset(g_work_place_offset, 0, sizeof offset);
}

IdentityPlacement::~IdentityPlacement()
{
    std::memcpy(g_work_place_matrix, matrix, sizeof matrix);
    std::memcpy(g_work_place_offset, offset, sizeof offset);
}
