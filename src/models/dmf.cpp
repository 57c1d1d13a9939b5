/*
 * Reads a height-field stock file into a work in two passes over the heights. The first checks the
 * layout against the file size and finds the highest column and the base, which give the number of
 * Z levels needed to size the grid. Once the work is allocated, the second puts one interval on
 * each Z line; the X and Y lines are derived from these, and columns below the base are emptied
 * last.
 */
#include "models/dmf.h"

#include "models/place.h"
#include "models/zev.h"
#include "kin/kin_display.h"
#include "plat/file.h"
#include "work/dexel.h"
#include "work/families_height.h"
#include "work/work.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const int64_t kHeadSize = 156;

uint32_t get_u32(const uint8_t* p)
{
    // Each byte is widened before its shift, so the top byte cannot run into a sign bit, and the
    // result does not depend on the host's byte order.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
int32_t get_i32(const uint8_t* p) { return (int32_t)get_u32(p); }
double get_f64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return std::bit_cast<double>(v);
}

// A 4-byte height in single precision, widened.
double height_value(const uint8_t* p, double scale)
{
    if (scale == 0.0)
        return (double)std::bit_cast<float>(get_u32(p));
    // The product is formed in double and rounded to single once: -250 at scale 0.01 gives -2.5.
    return (double)(float)((double)get_i32(p) * scale);
}

struct DmfFile {
    FILE* f = nullptr;
    ~DmfFile()
    {
        if (f)
            std::fclose(f);
    }
    // A request for 0 bytes succeeds, so absent colour and id blocks pass as read.
    bool read(void* p, size_t n) { return std::fread(p, 1, n, f) == n; }
};

// Exact comparison: only a stored identity takes the grid corner from d9, d10.
bool is_identity(const double d[9])
{
    return d[0] == 1.0 && d[4] == 1.0 && d[8] == 1.0 && d[1] == 0.0 && d[2] == 0.0 && d[3] == 0.0 &&
           d[5] == 0.0 && d[6] == 0.0 && d[7] == 0.0;
}

// Undoes a partly built work and hands rc back. It serves the failures after the grid sizes are
// set; earlier ones return directly, since nx is still 0 and nothing was allocated.
int fail(WorkModel* w, int rc)
{
    if (w->nx > 0 || w->coord_x)
        work_free(w);
    w->nx = 0;
    return rc;
}

} // namespace

int dmf_read(WorkModel* w, const char* path, const double placement[12])
{
    w->nx = 0;
    DmfFile file;
    file.f = plat_fopen(path, "rb");
    if (!file.f || std::fseek(file.f, 0, SEEK_END) != 0)
        return ZEV_DAMAGED;
    const int64_t size = std::ftell(file.f);
    if (size < kHeadSize || std::fseek(file.f, 0, SEEK_SET) != 0)
        return ZEV_DAMAGED;

    // Placement: the given one cleaned, or the current work placement in work coordinates.
    double placed[12];
    work_clean_placement(placement, placed);
    if (g_work_coord_mode) {
        std::memcpy(placed, g_work_place_matrix, 9 * sizeof(double));
        std::memcpy(placed + 9, g_work_place_offset, 3 * sizeof(double));
    }

    uint8_t head[kHeadSize];
    if (!file.read(head, sizeof head))
        return ZEV_DAMAGED;
    double d[12];
    for (int i = 0; i < 12; ++i)
        d[i] = get_f64(head + 16 + 8 * i);
    const double min_x = is_identity(d) ? d[9] : d[3];
    const double min_y = is_identity(d) ? d[10] : d[7];
    const int32_t nx = get_i32(head + 112), ny = get_i32(head + 116);
    const double pitch = get_f64(head + 124);
    const double scale = get_f64(head + 140);
    const int32_t k = get_i32(head + 148);
    const bool single = get_i32(head + 152) != 0;
    if (nx < 2 || ny < 2 || !std::isfinite(pitch) || pitch <= 0.0 || !std::isfinite(scale) ||
        !std::isfinite(min_x) || !std::isfinite(min_y))
        return ZEV_DAMAGED;

    // The whole layout must fill the file before anything is allocated; the grid is bounded
    // first, so that the layout's sum cannot overflow.
    if ((int64_t)nx * ny > INT32_MAX)
        return ZEV_DAMAGED;
    const int64_t cells = single ? 1 : (int64_t)nx * ny;
    const int64_t colour_bytes = k >= 1 ? cells : 0;
    const int64_t id_bytes = k >= 2 ? 4 * cells : 0;
    // Offset of the base. With nx 3, ny 2, k 2 and a height per cell: 156 + 24 heights + 6 colours
    // + 24 ids + 8 = 218, so the file must have 222 bytes.
    const int64_t base_at = kHeadSize + 4 * cells + colour_bytes + id_bytes + 8;
    // Bytes over or short mean the counts read another stock than the one written.
    if (base_at + 4 != size)
        return ZEV_DAMAGED;

    // First pass: the highest column and the base.
    const size_t row_cells = single ? 1 : (size_t)nx;
    const int32_t rows = single ? 1 : ny;
    std::vector<uint8_t> row(4 * row_cells);
    double highest = -99999999999.0;
    for (int32_t j = 0; j < rows; ++j) {
        if (!file.read(row.data(), row.size()))
            return ZEV_DAMAGED;
        for (size_t i = 0; i < row_cells; ++i) {
            double h = height_value(row.data() + 4 * i, scale);
            if (!std::isfinite(h))
                return ZEV_DAMAGED;
            if (h > highest)
                highest = h;
        }
    }
    uint8_t base_bytes[4];
    if (std::fseek(file.f, (long)base_at, SEEK_SET) != 0 || !file.read(base_bytes, 4))
        return ZEV_DAMAGED;
    const double base = height_value(base_bytes, scale);
    if (!std::isfinite(base))
        return ZEV_DAMAGED;

    // A flat or sunk stock still needs two Z coordinates.
    const double levels = std::ceil((highest - base) / pitch) + 1.0;
    // The first test also rejects an infinite quotient from a tiny pitch, before the cast to an
    // integer. The second bounds nx * nz and ny * nz, the Y and X line counts; nx * ny was bounded
    // above.
    if (!(levels <= (double)INT32_MAX) ||
        (int64_t)std::max(nx, ny) * (int64_t)(levels < 2.0 ? 2 : levels) > INT32_MAX)
        return ZEV_DAMAGED;
    const int32_t nz = levels < 2.0 ? 2 : (int32_t)levels;

    std::memcpy(w->orient, placed, 9 * sizeof(double));
    std::memcpy(w->origin, placed + 9, 3 * sizeof(double));
    w->nx = nx, w->ny = ny, w->nz = nz;
    w->pitch = pitch;
    w->grid_min[0] = min_x, w->grid_min[1] = min_y, w->grid_min[2] = base;
    // Tested before work_init_grid and work_alloc, so a stock out of range costs no allocation.
    if (!work_stock_in_range(w))
        return fail(w, WORK_OUT_OF_RANGE);
    work_init_grid(w);
    int32_t rc = work_alloc(w);
    if (rc != 1)
        return fail(w, rc);
    w->mat_min[0] = min_x, w->mat_min[1] = min_y, w->mat_min[2] = base;
    w->mat_max[0] = (nx - 1) * pitch + min_x;
    w->mat_max[1] = (ny - 1) * pitch + min_y;
    // The material ends at the highest column itself, which may lie below the last grid level: 10
    // against 12 in the example above.
    w->mat_max[2] = highest;

    // Second pass: one interval per Z line. The stored colour bytes are used only for the
    // single-value form; per-cell colours start at 0.
    std::vector<uint8_t> heights(4 * (size_t)cells), colours((size_t)colour_bytes), ids((size_t)id_bytes);
    // The three blocks follow one another in the file, so one seek serves all the reads.
    if (std::fseek(file.f, (long)kHeadSize, SEEK_SET) != 0 || !file.read(heights.data(), heights.size()) ||
        !file.read(colours.data(), colours.size()) || !file.read(ids.data(), ids.size()))
        return fail(w, ZEV_DAMAGED);
    for (int32_t j = 0; j < ny; ++j) {
        for (int32_t i = 0; i < nx; ++i) {
            const int64_t cell = single ? 0 : (int64_t)j * nx + i;
            // Bottom end first, then top; c and id follow the same order. The top comes from the
            // same conversion as in the first pass, so no line rises above mat_max[2].
            const double v[2] = {base, height_value(heights.data() + 4 * cell, scale)};
            const uint8_t c[2] = {0, (uint8_t)(single && k >= 1 ? colours[0] : 0)};
            const int32_t id[2] = {0, k >= 2 ? get_i32(ids.data() + 4 * cell) : 0};
            if (!dexel_put_ray_dir(w, 2, i, j, v, c, id, 2))
                return fail(w, -1);
        }
    }
    // Needs every Z line in place, since the other two families are derived from them.
    if (!dexel_fill_from_x_rays(w, 1))
        return fail(w, -1);
    for (int32_t j = 0; j < ny; ++j)
        for (int32_t i = 0; i < nx; ++i) {
            const double* v = dexel_line_depths(j * nx + i, w->stride_z, w->z_counts, w->z_depths);
            // A height below the base leaves the ends reversed, as base 0 and height -2 do, and a
            // count of 0 empties the line. A height equal to the base is not emptied here.
            if (v[1] < v[0])
                dexel_put_ray_dir(w, 2, i, j, nullptr, nullptr, nullptr, 0);
        }
    // The 0 at index 4 is the Z low side, where the columns stand on the common base.
    const uint8_t open[6] = {1, 1, 1, 1, 0, 1};
    std::memcpy(w->face_flags, open, sizeof open);
    return 1;
}
