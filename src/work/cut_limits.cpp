/*
 * Cuts the stock model by a box of limits, either keeping what lies in the box or taking the box
 * out of it. The model is three families of lines, along Z, X and Y, and each has to be cut by the
 * same box, or the families would describe different solids. work_xyz_cut first settles whether
 * the box is parallel to the grid. If so, plain coordinate ranges decide which lines are emptied
 * and where the others are cut; if not, each line is intersected with the box's planes. A store
 * that returns false does not stop the work: the remaining lines are still cut and the result is
 * false.
 */
#include "work/cut_limits.h"

#include "kin/kin_display.h"
#include "work/box_planes.h"
#include "work/dexel.h"

#include <algorithm>
#include <vector>

// Nonzero takes the box out of the work; zero keeps only what lies in the box.
int32_t g_xyz_cut_remove = 0;
int32_t g_limits_in_work_coords = 0;
// Two flags per axis, low limit at 2 * axis and high limit at 2 * axis + 1, the order of the rows
// of `planes`.
int32_t g_xyz_cut_limit_set[6] = {1, 1, 1, 1, 1, 1};
int32_t g_xyz_work_rotated = 0;
int32_t g_xyz_rotary_set = 0;

namespace {

// A line copied out, with room for the values that cuts may add.
struct LineCopy {
    // Depths in pairs, start and end of each stretch of material, with a colour and an id for each
    // depth.
    std::vector<double> d;
    std::vector<uint8_t> c;
    std::vector<int32_t> id;
    int32_t n = 0;

    void read(int32_t k, int32_t stride, const int32_t* counts, const double* depths,
              const uint8_t* colours, const int32_t* ids, int32_t extra)
    {
        // `extra` is the number of values the caller's cuts may add. The cuts work on the raw
        // arrays and cannot grow them, so the room must be there beforehand.
        const size_t room = (size_t)std::max(counts[k], 0) + (size_t)extra + 2;
        d.resize(room);
        c.resize(room);
        id.resize(room);
        dexel_get_ray(k, stride, counts, depths, colours, ids, d.data(), c.data(), id.data(), &n);
    }
    bool write(int32_t k, int32_t stride, int32_t* counts, double* depths, uint8_t* colours,
               int32_t* ids) const
    {
        return dexel_put_ray(k, stride, counts, depths, colours, ids, d.data(), c.data(),
                             id.data(), n);
    }
};

bool store_empty(int32_t k, int32_t stride, int32_t* counts, double* depths, uint8_t* colours,
                 int32_t* ids)
{
    return dexel_put_ray(k, stride, counts, depths, colours, ids, nullptr, nullptr, nullptr, 0);
}

// Clips a copied line to [lo, hi] along its axis.
void clip(LineCopy* line, double lo, double hi)
{
    // Either end is cut only if material reaches past it. The first cut may empty the line, so n
    // is tested again before the last depth is read. Example: stretches 2..8 and 20..50 clipped to
    // [10, 30] lose all below 10, then all above 30, which leaves 20..30.
    if (line->n > 0 && lo > line->d[0])
        dexel_cut_interval_plain(line->d.data(), line->c.data(), line->id.data(), &line->n,
                                 XYZ_CUT_OPEN_LOW, lo);
    if (line->n > 0 && line->d[line->n - 1] > hi)
        dexel_cut_interval_plain(line->d.data(), line->c.data(), line->id.data(), &line->n, hi,
                                 XYZ_CUT_OPEN_HIGH);
}

} // namespace

// Empties the lines whose place across their own direction is outside the limits. A line exactly
// on a limit is kept. Lines within the limits keep their full length here; work_xyz_cut_clip_lines
// shortens them afterwards.
bool work_xyz_cut_outside_lines(int32_t count1, const double* coords1, int32_t count2,
                                const double* coords2, int32_t stride, int32_t* counts,
                                double* depths, uint8_t* colours, int32_t* ids, double lo1,
                                double hi1, double lo2, double hi2)
{
    bool ok = true;
    for (int32_t j = 0; j < count2; j++) {
        const bool row_out = coords2[j] < lo2 || coords2[j] > hi2;
        for (int32_t i = 0; i < count1; i++) {
            const int32_t k = j * count1 + i;
            if (counts[k] == 0)
                continue;
            // The store stands before `&& ok` so that it still runs after an earlier one has
            // failed; the other way round, the first failure would leave the remaining lines
            // uncut.
            if (row_out || coords1[i] < lo1 || coords1[i] > hi1)
                ok = store_empty(k, stride, counts, depths, colours, ids) && ok;
        }
    }
    return ok;
}

bool work_xyz_cut_clip_lines(int32_t count1, int32_t count2, int32_t stride, int32_t* counts,
                             double* depths, uint8_t* colours, int32_t* ids, double lo, double hi)
{
    bool ok = true;
    LineCopy line;
    const int64_t lines = (int64_t)count1 * count2;
    for (int64_t k = 0; k < lines; k++) {
        if (counts[k] <= 0)
            continue;
        line.read((int32_t)k, stride, counts, depths, colours, ids, 2);
        clip(&line, lo, hi);
        ok = line.write((int32_t)k, stride, counts, depths, colours, ids) && ok;
    }
    return ok;
}

// Takes the box out of one family. A zero cuts1 or cuts2 means the box spans the whole grid in
// that direction, so the coordinate is not tested. The tests are strict: a line lying exactly on a
// limit belongs to the remaining material and stays.
bool work_xyz_cut_inside_lines(int32_t count1, int32_t count2, int32_t axis_cuts, int32_t cuts1,
                               int32_t cuts2, int32_t stride, int32_t* counts, double* depths,
                               uint8_t* colours, int32_t* ids, double lo, double hi,
                               const double* coords1, double lo1, double hi1,
                               const double* coords2, double lo2, double hi2)
{
    bool ok = true;
    LineCopy line;
    for (int32_t j = 0; j < count2; j++) {
        if (cuts2 && !(coords2[j] > lo2 && coords2[j] < hi2))
            continue;
        for (int32_t i = 0; i < count1; i++) {
            if (cuts1 && !(coords1[i] > lo1 && coords1[i] < hi1))
                continue;
            const int32_t k = j * count1 + i;
            if (counts[k] <= 0)
                continue;
            // The box covers the whole length of the line, so nothing of it is left.
            if (!axis_cuts) {
                ok = store_empty(k, stride, counts, depths, colours, ids) && ok;
                continue;
            }
            // A cut inside a stretch splits it and adds two values: 0..50 without 10..30 becomes
            // 0..10 and 30..50, four depths instead of two.
            line.read(k, stride, counts, depths, colours, ids, 2);
            dexel_cut_interval_plain(line.d.data(), line.c.data(), line.id.data(), &line.n, lo, hi);
            ok = line.write(k, stride, counts, depths, colours, ids) && ok;
        }
    }
    return ok;
}

// Cuts one family by planes in any position. line_axis is the direction of the lines; axis1 and
// axis2 are the axes of coords1 and coords2, with axis1 running fastest in the line index.
bool work_xyz_cut_planes(int32_t line_axis, int32_t axis1, int32_t axis2, int32_t count1,
                         const double* coords1, int32_t count2, const double* coords2,
                         int32_t stride, int32_t* counts, double* depths, uint8_t* colours,
                         int32_t* ids, const int32_t limit_flags[6], const double planes[6][4])
{
    const bool remove = g_xyz_cut_remove != 0;
    bool ok = true;
    LineCopy line, untouched;
    for (int32_t j = 0; j < count2; j++)
        for (int32_t i = 0; i < count1; i++) {
            const int32_t k = j * count1 + i;
            if (counts[k] <= 0)
                continue;
            line.read(k, stride, counts, depths, colours, ids, 2);
            // The clipping below finds the part of the line in the box; removal needs the line as
            // it was, to take that part out of it.
            if (remove)
                untouched = line;
            for (int pair = 0; pair < 3 && line.n > 0; pair++) {
                // One set flag is enough for both planes of the pair to be applied.
                if (!limit_flags[2 * pair] && !limit_flags[2 * pair + 1])
                    continue;
                const double* p0 = planes[2 * pair];
                const double* p1 = planes[2 * pair + 1];
                // The planes of a pair are parallel, so the first one's normal serves both and
                // only the offsets differ.
                const double in_plane = p0[axis1] * coords1[i] + p0[axis2] * coords2[j];
                const double n = p0[line_axis];
                // The line runs parallel to this pair, so it is wholly between the planes or
                // wholly outside. With limits 10 and 30 the offsets are -10 and -30: a line at 5
                // gives v0 = -5 and is dropped, one at 40 gives v1 = 10 and is dropped, one at 20
                // gives 10 and -10 and stays.
                if (n == 0.0) {
                    const double v0 = in_plane + p0[3];
                    const double v1 = in_plane + p1[3];
                    if (v0 < 0.0 || (v0 != 0.0 && v1 > 0.0))
                        line.n = 0;
                    continue;
                }
                // Where the line meets the two planes. A negative n swaps their order along the
                // line, hence the min and max.
                const double t0 = -(in_plane + p0[3]) / n;
                const double t1 = -(in_plane + p1[3]) / n;
                const double lo = std::min(t0, t1), hi = std::max(t0, t1);
                // Material that merely touches a plane from outside counts as outside.
                if (!(line.d[0] < hi) || !(lo < line.d[line.n - 1])) {
                    line.n = 0;
                    continue;
                }
                clip(&line, lo, hi);
            }
            // In keep mode an emptied line must be written too, or its old material would stay.
            if (!remove) {
                ok = line.write(k, stride, counts, depths, colours, ids) && ok;
                continue;
            }
            if (line.n == 0)
                continue;  // nothing of the line lies in the box
            // Each stretch taken out can add two values, which makes line.n for all the stretches
            // of the clipped line.
            untouched.d.resize((size_t)untouched.n + (size_t)line.n + 2);
            untouched.c.resize(untouched.d.size());
            untouched.id.resize(untouched.d.size());
            for (int32_t v = 0; v + 1 < line.n; v += 2)
                dexel_cut_interval_plain(untouched.d.data(), untouched.c.data(),
                                         untouched.id.data(), &untouched.n, line.d[v],
                                         line.d[v + 1]);
            ok = untouched.write(k, stride, counts, depths, colours, ids) && ok;
        }
    return ok;
}

bool work_xyz_cut(WorkModel* w, const double box_min[3], const double box_max[3])
{
    if (w->nx <= 0)
        return true;
    // A box with a minimum above its maximum (or a limit that is not a number) holds nothing:
    // removing it changes nothing, keeping it leaves nothing. Clipping by such limits would
    // write overlapping intervals.
    for (int a = 0; a < 3; a++)
        if (!(box_min[a] <= box_max[a])) {
            if (g_xyz_cut_remove)
                return true;
            bool ok = true;
            for (int32_t k = 0; k < w->z_line_count; k++)
                ok = store_empty(k, w->stride_z, w->z_counts, w->z_depths, w->z_colours, w->z_ids) && ok;
            for (int32_t k = 0; k < w->x_line_count; k++)
                ok = store_empty(k, w->stride_x, w->x_counts, w->x_depths, w->x_colours, w->x_ids) && ok;
            for (int32_t k = 0; k < w->y_line_count; k++)
                ok = store_empty(k, w->stride_y, w->y_counts, w->y_depths, w->y_colours, w->y_ids) && ok;
            return ok;
        }
    double planes[6][4];
    work_box_planes(w, box_min, box_max, planes);

    const bool work_coords = g_limits_in_work_coords != 0;
    const bool rotary = g_xyz_rotary_set != 0;
    double lo[3], hi[3];
    bool aligned = false;
    // Limits parallel to the grid only need shifting into its coordinates. A limit of 10 in work
    // coordinates, with a place offset of 100 and an origin of 90, becomes 20.
    if (!g_xyz_work_rotated && !(work_coords && rotary)) {
        for (int a = 0; a < 3; a++) {
            lo[a] = box_min[a];
            hi[a] = box_max[a];
            if (work_coords) {
                lo[a] += g_work_place_offset[a];
                hi[a] += g_work_place_offset[a];
            }
            lo[a] -= w->origin[a];
            hi[a] -= w->origin[a];
        }
        aligned = true;
    } else if (g_xyz_work_rotated && work_coords && rotary) {
        aligned = true;
        // Faces 2a and 2a + 1 must have exactly the unit vector of axis a as normal. The
        // comparison has no tolerance: the slightest tilt goes to the plane cut.
        for (int f = 0; f < 6 && aligned; f++)
            for (int a = 0; a < 3; a++)
                if (planes[f][a] != (a == f / 2 ? 1.0 : 0.0))
                    aligned = false;
        if (aligned)
            for (int a = 0; a < 3; a++) {
                // With a unit normal the plane is x + d = 0, so the limit is -d.
                lo[a] = -planes[2 * a][3];
                hi[a] = -planes[2 * a + 1][3];
            }
    }

    if (!aligned) {
        // The axes go round in a cycle: Z lines are indexed by x and y, X lines by y and z, Y
        // lines by z and x, the first running fastest. The calls further down keep the same order;
        // swapping a pair would address other lines.
        bool ok = work_xyz_cut_planes(2, 0, 1, w->nx, w->coord_x, w->ny, w->coord_y, w->stride_z,
                                      w->z_counts, w->z_depths, w->z_colours, w->z_ids,
                                      g_xyz_cut_limit_set, planes);
        ok = work_xyz_cut_planes(0, 1, 2, w->ny, w->coord_y, w->nz, w->coord_z, w->stride_x,
                                 w->x_counts, w->x_depths, w->x_colours, w->x_ids,
                                 g_xyz_cut_limit_set, planes) && ok;
        ok = work_xyz_cut_planes(1, 2, 0, w->nz, w->coord_z, w->nx, w->coord_x, w->stride_y,
                                 w->y_counts, w->y_depths, w->y_colours, w->y_ids,
                                 g_xyz_cut_limit_set, planes) && ok;
        return ok;
    }

    // Keep mode takes two passes: lines beside the box are emptied first, then the remaining ones
    // are clipped along their own axis.
    if (!g_xyz_cut_remove) {
        bool ok = work_xyz_cut_outside_lines(w->nx, w->coord_x, w->ny, w->coord_y, w->stride_z,
                                             w->z_counts, w->z_depths, w->z_colours, w->z_ids,
                                             lo[0], hi[0], lo[1], hi[1]);
        ok = work_xyz_cut_outside_lines(w->ny, w->coord_y, w->nz, w->coord_z, w->stride_x,
                                        w->x_counts, w->x_depths, w->x_colours, w->x_ids, lo[1],
                                        hi[1], lo[2], hi[2]) && ok;
        ok = work_xyz_cut_outside_lines(w->nz, w->coord_z, w->nx, w->coord_x, w->stride_y,
                                        w->y_counts, w->y_depths, w->y_colours, w->y_ids, lo[2],
                                        hi[2], lo[0], hi[0]) && ok;
        ok = work_xyz_cut_clip_lines(w->nx, w->ny, w->stride_z, w->z_counts, w->z_depths,
                                     w->z_colours, w->z_ids, lo[2], hi[2]) && ok;
        ok = work_xyz_cut_clip_lines(w->ny, w->nz, w->stride_x, w->x_counts, w->x_depths,
                                     w->x_colours, w->x_ids, lo[0], hi[0]) && ok;
        ok = work_xyz_cut_clip_lines(w->nz, w->nx, w->stride_y, w->y_counts, w->y_depths,
                                     w->y_colours, w->y_ids, lo[1], hi[1]) && ok;
        return ok;
    }

    // Remove mode: a limit at or beyond the grid end does not cut along its axis.
    const double* coords[3] = {w->coord_x, w->coord_y, w->coord_z};
    const int32_t last[3] = {w->last_x, w->last_y, w->last_z};
    int32_t cuts[3];
    for (int a = 0; a < 3; a++) {
        const double first = coords[a][0], end = coords[a][last[a]];
        // Moving the limit past the grid end lets the outermost grid line pass the strict test in
        // work_xyz_cut_inside_lines; otherwise it would remain as a skin. On a grid of 0..100,
        // limits 0..40 become -1..40 and still cut, while -5..100 become -1..101 and cuts[a] is 0.
        if (lo[a] <= first + 1e-7)
            lo[a] = first - 1.0;
        if (hi[a] >= end - 1e-7)
            hi[a] = end + 1.0;
        cuts[a] = (lo[a] > first || hi[a] < end) ? 1 : 0;
    }
    // The cut flags are passed with the line's own axis first, then its two cross axes in the
    // order of the coordinates.
    bool ok = work_xyz_cut_inside_lines(w->nx, w->ny, cuts[2], cuts[0], cuts[1], w->stride_z,
                                        w->z_counts, w->z_depths, w->z_colours, w->z_ids, lo[2],
                                        hi[2], w->coord_x, lo[0], hi[0], w->coord_y, lo[1],
                                        hi[1]);
    ok = work_xyz_cut_inside_lines(w->ny, w->nz, cuts[0], cuts[1], cuts[2], w->stride_x,
                                   w->x_counts, w->x_depths, w->x_colours, w->x_ids, lo[0], hi[0],
                                   w->coord_y, lo[1], hi[1], w->coord_z, lo[2], hi[2]) && ok;
    ok = work_xyz_cut_inside_lines(w->nz, w->nx, cuts[1], cuts[2], cuts[0], w->stride_y,
                                   w->y_counts, w->y_depths, w->y_colours, w->y_ids, lo[1], hi[1],
                                   w->coord_z, lo[2], hi[2], w->coord_x, lo[0], hi[0]) && ok;
    return ok;
}
