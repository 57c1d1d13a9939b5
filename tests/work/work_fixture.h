// Helpers shared by the work model tests: a work that frees itself, and line readers.
#pragma once

#include "work/create.h"
#include "work/dexel.h"
#include "work/work.h"

#include <vector>

// Owns one zero-initialised work for the length of a test. Copying is deleted because both copies
// would hold the same raw arrays and each destructor would free them.
struct ScopedWork {
    WorkModel w{};
    ScopedWork() = default;
    ScopedWork(const ScopedWork&) = delete;
    ScopedWork& operator=(const ScopedWork&) = delete;
    ~ScopedWork()
    {
        // nx is 0 until a grid is set up, so a work that no test filled in never reaches
        // work_free.
        if (w.nx != 0)
            work_free(&w);
    }
    WorkModel* operator->() { return &w; }
    WorkModel* get() { return &w; }
};

// Returns a copy, so a test can keep the values and compare them after the line has been
// rewritten. A count of 0 gives an empty vector.
inline std::vector<double> line_values(int32_t k, int32_t s, const int32_t* counts,
                                       const double* depths)
{
    const double* v = dexel_line_depths(k, s, counts, depths);
    return std::vector<double>(v, v + counts[k]);
}

// x runs fastest in the Z family: with nx = 11, the line at x 2, y 3 has index 3 * 11 + 2 = 35.
inline std::vector<double> z_line(const WorkModel* w, int32_t x, int32_t y)
{
    return line_values(y * w->nx + x, w->stride_z, w->z_counts, w->z_depths);
}

// Here y runs fastest, so it comes first in the arguments as well as in the index.
inline std::vector<double> x_line(const WorkModel* w, int32_t y, int32_t z)
{
    return line_values(z * w->ny + y, w->stride_x, w->x_counts, w->x_depths);
}

// Here z runs fastest, then x. Swapping the two arguments reads another line without an error on a
// cubic grid.
inline std::vector<double> y_line(const WorkModel* w, int32_t z, int32_t x)
{
    return line_values(x * w->nz + z, w->stride_y, w->y_counts, w->y_depths);
}

// A box work from (0,0,0) to `max` with the given pitch and undo slots.
inline int32_t make_box(WorkModel* w, double mx, double my, double mz, double pitch,
                        int32_t slots = 1)
{
    // Has to come before the create call, which allocates as many slots as this says.
    w->slot_count = slots;
    const double corners[6] = {0, 0, 0, mx, my, mz};
    return work_create_box_identity(w, corners, pitch);
}
