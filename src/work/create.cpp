/*
 * Chooses the grid pitch and builds new stock, a box or a solid or hollow cylinder, as dexel lines
 * along three axes. Both builders follow one order: check the input, size the grid, set pitch,
 * placement and grid_min, check the range, lay out the grid, allocate, then fill the lines family
 * by family with entry and exit depths. The grid may reach past the stock, so lines beyond it are
 * written empty. Refused input leaves the work untouched; a later failure sets nx to 0, which the
 * measuring code takes as no material.
 */
#include "work/create.h"

#include "defs/lang.h"
#include "defs/settings.h"
#include "plat/ui.h"
#include "work/dexel.h"
#include "geom/geom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

const double k_pitch_list[23] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.025, 0.05, 0.1,
                                 0.2,   0.25,  0.5,   1.0,  1.5,  2.0,   2.5,  3.0,
                                 4.0,   5.0,   6.0,   7.0,  8.0,  9.0,   10.0};

int32_t refuse()
{
    ui_message_box(lang_text("The work cannot be created: every size must be above 0 and the pitch above 0.",
                             "ワークを作成できません。大きさとピッチは 0 より大きくしてください。"),
                   lang_text("Data size error", "データサイズエラー"));
    return WORK_CREATE_REFUSED;
}

bool finite_all(const double* v, int n)
{
    for (int i = 0; i < n; i++)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// Grid coordinates for an extent: trunc(ceil(extent/p)) + 1, or -1 when it does not fit.
int32_t grid_count(double extent, double pitch)
{
    // An extent of 10 at pitch 3 gives ceil(3.33) + 1 = 5 coordinates, 0 to 12, so the last may
    // lie past the stock. The limit is tested in double, since converting a larger value to
    // int32_t is undefined.
    double n = std::trunc(std::ceil(extent / pitch)) + 1.0;
    return n <= (double)INT32_MAX ? (int32_t)n : -1;
}

void set_identity(WorkModel* work)
{
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(work->orient, identity, sizeof identity);
    std::memcpy(work->inv_orient, identity, sizeof identity);
    for (int i = 0; i < 3; i++)
        work->origin[i] = work->neg_origin[i] = 0.0;
    work->placed = 0;
}

// Family arrays of the current slot by line axis (0 X, 1 Y, 2 Z).
struct Family {
    int32_t stride;
    int32_t* counts;
    double* depths;
    uint8_t* colours;
    int32_t* ids;
};

// Copies the pointers of the current slot, so it must be called after work_alloc and the result
// not kept across a change of slot.
Family family_of(WorkModel* w, int axis)
{
    if (axis == 0)
        return {w->stride_x, w->x_counts, w->x_depths, w->x_colours, w->x_ids};
    if (axis == 1)
        return {w->stride_y, w->y_counts, w->y_depths, w->y_colours, w->y_ids};
    return {w->stride_z, w->z_counts, w->z_depths, w->z_colours, w->z_ids};
}

// Line index of the line of family `axis` through grid point (g[0], g[1], g[2]).
int64_t line_index(const WorkModel* w, int axis, const int32_t g[3])
{
    if (axis == 0)
        return (int64_t)g[2] * w->ny + g[1];
    if (axis == 1)
        return (int64_t)g[0] * w->nz + g[2];
    return (int64_t)g[1] * w->nx + g[0];
}

const double* coords_of(const WorkModel* w, int axis)
{
    return axis == 0 ? w->coord_x : axis == 1 ? w->coord_y : w->coord_z;
}

int32_t count_of(const WorkModel* w, int axis)
{
    return axis == 0 ? w->nx : axis == 1 ? w->ny : w->nz;
}

// Writes up to four values with colour 0 and id 0 (always inline).
void put_values(const Family& f, int64_t k, const double* v, int32_t n)
{
    const uint8_t colours[4] = {0, 0, 0, 0};
    const int32_t ids[4] = {0, 0, 0, 0};
    dexel_put_ray((int32_t)k, f.stride, f.counts, f.depths, f.colours, f.ids, v, colours, ids, n);
}

} // namespace

void work_choose_pitch()
{
    double pitch = g_work_pitch;
    if (g_settings.work_pitch_auto) {
        const int64_t budget =
            g_settings.work_pitch_auto_count > 0 ? g_settings.work_pitch_auto_count : 20000;
        // The list ascends, so the first pitch that fits the budget is the finest that does. The
        // sum counts two values per line over the three families. For a cube of side 100 and a
        // budget of 20,000, pitch 1.5 gives 68 coordinates per axis and 27,744 values, too many;
        // 2.0 gives 51 and 15,606 and is taken. If none fits, the pitch stays as it was.
        for (double p : k_pitch_list) {
            double n[3];
            for (int a = 0; a < 3; a++)
                n[a] = std::max(2.0, std::trunc((g_settings.box_max[a] - g_settings.box_min[a]) / p + 1.5));
            if (2.0 * ((n[0] + n[1]) * n[2] + n[0] * n[1]) <= (double)budget) {
                pitch = p;
                break;
            }
        }
        // A floor for the automatic choice; a pitch set by hand is not raised to it.
        if (g_settings.min_work_pitch > 0.0 && !(pitch > g_settings.min_work_pitch))
            pitch = g_settings.min_work_pitch;
    }
    g_work_pitch = pitch;
    if (g_settings.move_pitch_auto)
        g_move_pitch = (g_settings.move_pitch_factor != 0.0 ? g_settings.move_pitch_factor : 1.0) * pitch;
}

// corners holds the minimum point and then the maximum; placement holds nine matrix values and
// then the origin. The lines are filled in the box's own frame, so the placement does not enter
// the depths.
int32_t work_create_box(WorkModel* work, const double corners[6], const double placement[12],
                        double pitch)
{
    const double* mn = corners;
    const double* mx = corners + 3;
    if (!finite_all(corners, 6) || !finite_all(placement, 12) || !std::isfinite(pitch) ||
        !(pitch > 0.0) || !(mx[0] > mn[0]) || !(mx[1] > mn[1]) || !(mx[2] > mn[2]))
        return refuse();
    if (!work_coords_in_range(corners, 6)) {
        work->nx = 0;
        return WORK_OUT_OF_RANGE;
    }

    work->nx = grid_count(mx[0] - mn[0], pitch);
    work->ny = grid_count(mx[1] - mn[1], pitch);
    work->nz = grid_count(mx[2] - mn[2], pitch);
    if (work->nx < 0 || work->ny < 0 || work->nz < 0) {
        work->nx = 0;
        return -1;
    }
    work->pitch = pitch;
    std::memcpy(work->orient, placement, 9 * sizeof(double));
    std::memcpy(work->origin, placement + 9, 3 * sizeof(double));
    std::memcpy(work->grid_min, mn, 3 * sizeof(double));
    // The range check gets nothing but the work, so counts, pitch, orient, origin and grid_min are
    // set before it.
    if (!work_stock_in_range(work)) {
        work->nx = 0;
        return WORK_OUT_OF_RANGE;
    }
    work_init_grid(work);

    const int32_t r = work_alloc(work);
    if (r != 1) {
        work->nx = 0;
        return r;
    }
    std::memcpy(work->mat_min, mn, 3 * sizeof(double));
    std::memcpy(work->mat_max, mx, 3 * sizeof(double));

    // A line lies outside the box when one of its grid coordinates is the last on its axis and
    // that coordinate is beyond the maximum (the grid may reach one pitch past the box).
    auto beyond = [&](int axis, int32_t g) {
        // For a box of 10 at pitch 3 the last coordinate is 12: lines standing there miss the box
        // and get no depths. At pitch 2 it is 10 and they are kept.
        return g == count_of(work, axis) - 1 && coords_of(work, axis)[g] > mx[axis];
    };
    for (int axis : {2, 1, 0}) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3; // the line's in-plane axes
        const Family f = family_of(work, axis);
        const double interval[2] = {mn[axis], mx[axis]};
        for (int32_t gu = 0; gu < count_of(work, u); gu++) {
            for (int32_t gv = 0; gv < count_of(work, v); gv++) {
                int32_t g[3] = {0, 0, 0};
                g[u] = gu;
                g[v] = gv;
                const int64_t k = line_index(work, axis, g);
                if (beyond(u, gu) || beyond(v, gv))
                    f.counts[k] = 0;
                else
                    put_values(f, k, interval, 2);
            }
        }
    }

    work->range_last[0] = work->last_x;
    work->range_last[1] = work->last_y;
    work->range_last[2] = work->last_z;
    work->range_flag = 0;
    work->range_value = 0.0;
    std::memset(work->face_flags, 0, 6);
    geom_mat3_invert(work->orient, work->inv_orient);
    work_update_placed(work);
    for (int i = 0; i < 3; i++)
        work->neg_origin[i] = -work->origin[i];
    return 1;
}

int32_t work_create_box_identity(WorkModel* work, const double corners[6], double pitch)
{
    const double placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    return work_create_box(work, corners, placement, pitch);
}

// base is the centre of the end face with the lower coordinate along axis; the two cross axes
// follow in cyclic order. An inner radius of 0 gives a solid cylinder.
int32_t work_create_cylinder(WorkModel* work, const double base[3], int32_t axis, double length,
                             double outer_radius, double inner_radius, double pitch)
{
    const double r = outer_radius, ri = inner_radius, len = length, p = pitch;
    if (!finite_all(base, 3) || !std::isfinite(len) || !std::isfinite(r) ||
        !std::isfinite(ri) || !std::isfinite(p) || !(p > 0.0) || !(len > 0.0) ||
        !(r > 0.0) || ri < 0.0 || !(ri < r) || axis < 0 || axis > 2)
        return refuse();

    const int a = axis, b = (axis + 1) % 3, d = (axis + 2) % 3;
    double reach[4] = {base[a], base[a] + len, 0.0, 0.0};
    for (int k = 0; k < 2; k++) {
        const double c = base[k == 0 ? b : d];
        // The larger magnitude of c - r and c + r, so one value stands for both sides: centre -30
        // and radius 20 give 50.
        reach[2 + k] = std::fabs(c) + r;
    }
    if (!work_coords_in_range(reach, 4)) {
        work->nx = 0;
        return WORK_OUT_OF_RANGE;
    }
    // As many cells lie on one side of the centre as on the other, so a grid coordinate falls on
    // the axis. Radius 10 at pitch 3 gives 4 cells a side and 9 coordinates, from -12 to 12 around
    // the centre.
    const double m_cells = std::trunc(std::ceil(r / p));
    const int32_t along = grid_count(len, p);
    if (along < 0 || 2.0 * m_cells + 1.0 > (double)INT32_MAX) {
        work->nx = 0;
        return -1;
    }
    const int32_t m = (int32_t)m_cells;
    int32_t n[3];
    n[a] = along;
    n[b] = n[d] = 2 * m + 1;
    work->nx = n[0];
    work->ny = n[1];
    work->nz = n[2];
    work->pitch = p;
    // The identity is its own inverse and the origin is 0, so unlike the box no inversion is
    // needed at the end.
    set_identity(work);
    work->grid_min[a] = base[a];
    work->grid_min[b] = base[b] - m * p;
    work->grid_min[d] = base[d] - m * p;
    if (!work_stock_in_range(work)) {
        work->nx = 0;
        return WORK_OUT_OF_RANGE;
    }
    work_init_grid(work);

    const int32_t res = work_alloc(work);
    if (res < 0) {
        work->nx = 0;
        return res;
    }
    work->mat_min[a] = base[a];
    work->mat_max[a] = base[a] + len;
    for (int o : {b, d}) {
        work->mat_min[o] = base[o] - r;
        work->mat_max[o] = base[o] + r;
    }
    const double top = base[a] + len;

    // Lines along the axis: full length inside the ring.
    {
        const Family f = family_of(work, a);
        const double interval[2] = {base[a], top};
        for (int32_t gb = 0; gb < n[b]; gb++) {
            for (int32_t gd = 0; gd < n[d]; gd++) {
                int32_t g[3] = {0, 0, 0};
                g[b] = gb;
                g[d] = gd;
                const double eb = coords_of(work, b)[gb] - base[b];
                const double ed = coords_of(work, d)[gd] - base[d];
                const double dist_sq = eb * eb + ed * ed;
                const int64_t k = line_index(work, a, g);
                // Both limits are inclusive, so a line exactly on the outer or inner radius is
                // kept; with ri 0 the second test is never true.
                if (dist_sq > r * r || dist_sq < ri * ri)
                    f.counts[k] = 0;
                else
                    put_values(f, k, interval, 2);
            }
        }
    }
    // Lines across the axis: one chord, or two through a tube's hole.
    for (int fam : {b, d}) {
        const int third = fam == b ? d : b;
        const Family f = family_of(work, fam);
        for (int32_t ga = 0; ga < n[a]; ga++) {
            for (int32_t gt = 0; gt < n[third]; gt++) {
                int32_t g[3] = {0, 0, 0};
                g[a] = ga;
                g[third] = gt;
                const int64_t k = line_index(work, fam, g);
                const double t = coords_of(work, third)[gt] - base[third];
                // Leaving out lines with |t| above r also keeps a negative value out of the square
                // root below.
                if (coords_of(work, a)[ga] > top || std::fabs(t) > r) {
                    f.counts[k] = 0;
                    continue;
                }
                const double c = base[fam];
                const double h = std::sqrt(r * r - t * t);
                // With r 10 and ri 6, t = 8 misses the hole and gives one chord, c - 6 to c + 6; t
                // = 0 gives c - 10, c - 6, c + 6, c + 10, two walls with the hole between. With ri
                // 0 this branch is always taken, so a solid cylinder has one chord per line.
                if (std::fabs(t) >= ri) {
                    const double v[2] = {c - h, c + h};
                    put_values(f, k, v, 2);
                } else {
                    const double hi = std::sqrt(ri * ri - t * t);
                    const double v[4] = {c - h, c - hi, c + hi, c + h};
                    put_values(f, k, v, 4);
                }
            }
        }
    }
    work->range_last[0] = work->last_x;
    work->range_last[1] = work->last_y;
    work->range_last[2] = work->last_z;
    work->range_flag = 0;
    work->range_value = 0.0;
    return 1;
}
