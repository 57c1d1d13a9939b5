// Helpers of the whole-work operation tests: writing lines, emptying a work, comparing lines.
#pragma once

#include <gtest/gtest.h>

#include "../work/work_fixture.h"

#include <cstring>
#include <vector>

enum { FAM_X = 0, FAM_Y = 1, FAM_Z = 2 };

// A view of one family's storage. The pointers still belong to the work, so fetch a new view after
// the work is rebuilt or freed.
struct FamilyArrays {
    int32_t stride;
    int32_t lines;
    int32_t* counts;
    double* depths;
    uint8_t* colours;
    int32_t* ids;
};

// Any value of f other than FAM_X and FAM_Y selects the Z family.
inline FamilyArrays family_arrays(WorkModel* w, int f)
{
    if (f == FAM_X)
        return {w->stride_x, w->x_line_count, w->x_counts, w->x_depths, w->x_colours, w->x_ids};
    if (f == FAM_Y)
        return {w->stride_y, w->y_line_count, w->y_counts, w->y_depths, w->y_colours, w->y_ids};
    return {w->stride_z, w->z_line_count, w->z_counts, w->z_depths, w->z_colours, w->z_ids};
}

// Replaces line k, where k is the flat index within the family, such as y * nx + x for Z. A failed
// ASSERT here leaves only this helper, and the calling test carries on.
inline void put_line(WorkModel* w, int f, int32_t k, const std::vector<double>& v,
                     const std::vector<uint8_t>& colours = {},
                     const std::vector<int32_t>& ids = {})
{
    FamilyArrays a = family_arrays(w, f);
    std::vector<uint8_t> c = colours;
    std::vector<int32_t> id = ids;
    // Missing colours and ids become zero and surplus ones are dropped. The extra element keeps
    // data() pointing at real storage when v is empty.
    c.resize(v.size() + 1, 0);
    id.resize(v.size() + 1, 0);
    ASSERT_TRUE(dexel_put_ray(k, a.stride, a.counts, a.depths, a.colours, a.ids, v.data(),
                              c.data(), id.data(), (int32_t)v.size()));
}

inline std::vector<uint8_t> line_colours(WorkModel* w, int f, int32_t k)
{
    FamilyArrays a = family_arrays(w, f);
    // One spare byte gives an empty line a valid buffer too; the resize below removes it.
    std::vector<uint8_t> c((size_t)a.counts[k] + 1);
    dexel_get_ray_colours(k, a.stride, a.counts, a.colours, c.data());
    c.resize((size_t)a.counts[k]);
    return c;
}

inline std::vector<int32_t> line_ids(WorkModel* w, int f, int32_t k)
{
    FamilyArrays a = family_arrays(w, f);
    std::vector<double> d((size_t)a.counts[k] + 1);
    std::vector<int32_t> id((size_t)a.counts[k] + 1);
    int32_t n = 0;
    // The depths are read only because the call delivers both; n, the count it reports, sets the
    // length of the result.
    dexel_get_ray_depths_ids(k, a.stride, a.counts, a.depths, a.ids, d.data(), id.data(), &n);
    id.resize((size_t)n);
    return id;
}

inline void empty_all(WorkModel* w)
{
    for (int f = 0; f < 3; f++) {
        FamilyArrays a = family_arrays(w, f);
        for (int32_t k = 0; k < a.lines; k++)
            if (a.counts[k] != 0)
                put_line(w, f, k, {});
    }
}

// A snapshot of every line of the three families, for "unchanged" checks.
inline std::vector<std::vector<double>> all_lines(WorkModel* w)
{
    // Lines are appended in X, Y, Z order and carry depths only, so a change of colour or id goes
    // unnoticed by this comparison.
    std::vector<std::vector<double>> out;
    for (int f = 0; f < 3; f++) {
        FamilyArrays a = family_arrays(w, f);
        for (int32_t k = 0; k < a.lines; k++)
            out.push_back(line_values(k, a.stride, a.counts, a.depths));
    }
    return out;
}

// Places the work identically on the table (matrix identity, no offset) for the test's life.
struct IdentityPlacement {
    // The global values found at construction, held for the destructor. Nested instances must end
    // in reverse order.
    double matrix[9];
    double offset[3];
    IdentityPlacement();
    ~IdentityPlacement();
};
