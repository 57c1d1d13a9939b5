/*
 * Marks where a work model differs from its target by recolouring the ends of the work's dexel
 * lines. diff_make derives a comparison model from the target in g_diff_work, flags the work's
 * ends against it, clears older colouring if asked, then paints the flagged ends alone or a sphere
 * around each. The comparison model outlives the call and is reused while area and margin match
 * g_diff_last_area and g_diff_last_margin. Flags are found by line number and position within the
 * line, so the work's lines must keep their ends between make_flags and the painting.
 */
#include "models/diff_paint.h"

#include "defs/settings.h"
#include "plat/enc.h"
#include "work/dexel.h"
#include "work/loop_hooks.h"
#include "work/paint.h"
#include "work/work_offset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int32_t g_diff_last_area = 0;
double g_diff_last_margin = 0.0;

namespace {

// A family seen in its own line order: line (i, j) has index j*na + i, i along axis a, j along
// axis b, values along axis t.
struct Fam {
    int32_t t, a, b;
    int32_t na, nb;
    int32_t lines, stride;
    int32_t* counts;
    double* depths;
    uint8_t* colours;
    int32_t* ids;
};

Fam family(WorkModel* w, int32_t t)
{
    // The axes follow one another in a cycle: Z lines are spread over (X, Y), X lines over (Y, Z)
    // and Y lines over (Z, X). The index j*na + i depends on which axis is a, so the two must not
    // be swapped.
    if (t == 2)
        return {2, 0, 1, w->nx, w->ny, w->z_line_count, w->stride_z, w->z_counts, w->z_depths, w->z_colours, w->z_ids};
    if (t == 0)
        return {0, 1, 2, w->ny, w->nz, w->x_line_count, w->stride_x, w->x_counts, w->x_depths, w->x_colours, w->x_ids};
    return {1, 2, 0, w->nz, w->nx, w->y_line_count, w->stride_y, w->y_counts, w->y_depths, w->y_colours, w->y_ids};
}

DexelLine line_of(const Fam& f, int32_t k)
{
    return dexel_line(k, f.stride, f.counts, f.depths, f.colours, f.ids);
}

const double* coords(const WorkModel* w, int32_t axis)
{
    return axis == 0 ? w->coord_x : axis == 1 ? w->coord_y : w->coord_z;
}

int32_t grid_n(const WorkModel* w, int32_t axis) { return axis == 0 ? w->nx : axis == 1 ? w->ny : w->nz; }

// The pen takes the high four bits and the low four stay: 0x31 with pen 5 gives 0x51.
uint8_t with_pen(uint8_t c, int32_t pen) { return (uint8_t)((c & 0x0F) | (pen << 4)); }

const int32_t kOrder[3] = {2, 0, 1};  // Z, X, Y lines

// The comparison model: the target on its own grid with the work's pitch and placement, grown
// or shrunk by area * margin, colours cleared.
int32_t build_comparison(const WorkModel* work, const WorkModel* target, int32_t area, double margin)
{
    WorkModel* d = &g_diff_work;
    if (d->coord_x)
        work_free(d);
    d->nx = target->nx, d->ny = target->ny, d->nz = target->nz;
    d->pitch = work->pitch;
    std::memcpy(d->grid_min, target->grid_min, sizeof d->grid_min);
    std::memcpy(d->orient, work->orient, sizeof d->orient);
    std::memcpy(d->origin, work->origin, sizeof d->origin);
    std::memcpy(d->inv_orient, work->inv_orient, sizeof d->inv_orient);
    std::memcpy(d->neg_origin, work->neg_origin, sizeof d->neg_origin);
    d->slot_count = 1;
    work_init_grid_one_block(d);
    int32_t rc = work_alloc(d);
    if (rc != 1) {
        // A zero nx marks the comparison model as unusable, so the next diff_make builds it again
        // instead of reusing it.
        d->nx = 0;
        return rc;
    }
    bool ok = work_copy_into_larger(target, 0, d);
    if (ok && margin != 0.0) {
        const int64_t lines = (int64_t)target->z_line_count + target->x_line_count + target->y_line_count;
        work_loop_prog_begin(1, (uint64_t)(3 * lines), "", 1.0, "Creating Difference",
                             enc_sjis("差分データ作成中"));
        const int32_t n = work_offset_cells(margin, work->pitch, std::max({target->nx, target->ny, target->nz}));
        ok = work_offset_for_difference(target, n, area * margin, d) == OFFSET_DONE;
        work_loop_prog_end();
    }
    if (!ok) {
        work_free(d);
        d->nx = 0;
        return -3;
    }
    diff_clear_colours(d);
    g_diff_last_area = area;
    g_diff_last_margin = margin;
    return 1;
}

// Depths are read in pairs that bound a span. With a negative area an end differs when it is
// strictly inside a span, otherwise when it is in none, bounds included. For spans 0 to 10 and 20
// to 30, 5 differs only for area -1, 15 only for area 1, and 10 for neither. Against an empty
// line, nothing differs for area -1 and everything for area 1.
bool differs(double e, const double* v, int32_t n, int32_t area)
{
    for (int32_t s = 0; s + 1 < n; s += 2) {
        if (area < 0 ? (v[s] < e && e < v[s + 1]) : (v[s] <= e && e <= v[s + 1]))
            return area < 0;
    }
    return area >= 0;
}

// Flags of every work end against the comparison line (i + mi, j + mj).
void make_flags(WorkModel* work, int32_t area, DiffFlags* flags)
{
    WorkModel* cmp = &g_diff_work;
    for (int32_t t : kOrder) {
        const Fam f = family(work, t);
        const Fam c = family(cmp, t);
        const int32_t mi = (c.na - f.na) / 2, mj = (c.nb - f.nb) / 2;
        std::vector<int64_t>& start = flags->start[t];
        start.assign((size_t)f.lines + 1, 0);
        // A running total: counts 2, 0 and 4 give 0, 2, 2, 6. The flag of end e on line k is at
        // start[k] + e, and the last entry is the number of flags.
        for (int32_t k = 0; k < f.lines; ++k)
            start[k + 1] = start[k] + (f.counts[k] > 0 ? f.counts[k] : 0);
        flags->flag[t].assign((size_t)start[f.lines], 0);
        for (int32_t j = 0; j < f.nb; ++j) {
            for (int32_t i = 0; i < f.na; ++i) {
                const int32_t k = j * f.na + i;
                if (f.counts[k] <= 0)
                    continue;
                const DexelLine l = line_of(f, k);
                const int32_t kc = (j + mj) * c.na + (i + mi);
                const double* cv = dexel_line_depths(kc, c.stride, c.counts, c.depths);
                uint8_t* out = flags->flag[t].data() + start[k];
                for (int32_t e = 0; e < l.count; ++e)
                    out[e] = differs(l.depths[e], cv, c.counts[kc], area) ? 1 : 0;
            }
            // One step per row j; the three families have ny, nz and nx rows, which adds up to the
            // total diff_make announces.
            work_loop_prog_inc();
            work_loop_prog_update(0);
            work_loop_pump();
        }
    }
}

} // namespace

void diff_clear_colours(WorkModel* model)
{
    for (int32_t t : kOrder) {
        const Fam f = family(model, t);
        for (int32_t k = 0; k < f.lines; ++k) {
            const DexelLine l = line_of(f, k);
            if (l.count > 0)
                std::memset(l.colours, 0, (size_t)l.count);
        }
    }
}

void diff_clear_marks(WorkModel* work)
{
    const int32_t pen = g_settings.difference_target_pen;
    for (int32_t t : kOrder) {
        const Fam f = family(work, t);
        for (int32_t k = 0; k < f.lines; ++k) {
            const DexelLine l = line_of(f, k);
            for (int32_t e = 0; e < l.count; ++e)
                if ((l.colours[e] >> 4) == pen)
                    l.colours[e] &= 0xFE;
        }
    }
}

void diff_walk_colours(WorkModel* work, const DiffFlags& flags)
{
    const Settings& s = g_settings;
    for (int32_t t : kOrder) {
        const Fam f = family(work, t);
        // A family whose line count does not match its flags is skipped, since start[t][k] would
        // no longer belong to line k.
        if (flags.start[t].size() != (size_t)f.lines + 1)
            continue;
        for (int32_t k = 0; k < f.lines; ++k) {
            const DexelLine l = line_of(f, k);
            const uint8_t* fl = flags.flag[t].data() + flags.start[t][k];
            for (int32_t e = 0; e < l.count; ++e) {
                if (!fl[e] || (s.difference_target_on && (l.colours[e] >> 4) != s.difference_target_pen))
                    continue;
                l.colours[e] = s.difference_pen_on ? with_pen(l.colours[e], s.difference_pen) : (uint8_t)(l.colours[e] | 1);
            }
        }
    }
}

void diff_paint_lines(WorkModel* work, const double p[3], double r)
{
    int32_t lo[3], hi[3];
    for (int32_t ax = 0; ax < 3; ++ax) {
        const double o = coords(work, ax)[0];
        // Truncating the lower index and rounding up the upper one keeps the lines the sphere may
        // touch: with the first line at 0, pitch 0.5, centre 3.2 and r = 1, the indices are 4 to
        // 9.
        const double a = std::trunc((p[ax] - r - o) / work->pitch), b = std::ceil((p[ax] + r - o) / work->pitch);
        const int32_t last = grid_n(work, ax) - 1;
        // Limits are applied before the cast, so a far-off value is not converted to an integer
        // out of range. A sphere wholly outside leaves lo past the last line or hi at -1, and the
        // loops do not run.
        lo[ax] = a < 0.0 ? 0 : a > last ? last + 1 : (int32_t)a;
        hi[ax] = b > last ? last : b < 0.0 ? -1 : (int32_t)b;
    }
    const double r2 = r * r;
    const Settings& s = g_settings;
    for (int32_t t : kOrder) {
        const Fam f = family(work, t);
        const double* ca = coords(work, f.a);
        const double* cb = coords(work, f.b);
        for (int32_t j = lo[f.b]; j <= hi[f.b]; ++j)
            for (int32_t i = lo[f.a]; i <= hi[f.a]; ++i) {
                const DexelLine l = line_of(f, j * f.na + i);
                const double da = ca[i] - p[f.a], db = cb[j] - p[f.b];
                for (int32_t e = 0; e < l.count; ++e) {
                    const double dt = l.depths[e] - p[f.t];
                    // The index box also covers corners outside the sphere, so the squared
                    // distance decides; an end exactly at r is painted.
                    if (da * da + db * db + dt * dt > r2)
                        continue;
                    l.colours[e] = s.difference_pen_on ? with_pen(l.colours[e], s.difference_pen)
                                                       : (uint8_t)(l.colours[e] | 1);
                }
            }
    }
}

void diff_paint_emphasis(WorkModel* work, double radius, const DiffFlags& flags)
{
    const int64_t lines = (int64_t)work->z_line_count + work->x_line_count + work->y_line_count;
    work_loop_prog_begin(1, (uint64_t)lines, "", 1.0, "Painting emphasis",
                         enc_sjis("強調範囲反映中"));
    std::vector<double> v;
    for (int32_t t : kOrder) {
        const Fam f = family(work, t);
        if (flags.start[t].size() != (size_t)f.lines + 1)
            continue;
        const double* ca = coords(work, f.a);
        const double* cb = coords(work, f.b);
        for (int32_t j = 0; j < f.nb; ++j) {
            for (int32_t i = 0; i < f.na; ++i) {
                const int32_t k = j * f.na + i;
                // Painting changes colours only, so the line's values can be read once.
                const DexelLine l = line_of(f, k);
                v.assign(l.depths, l.depths + (l.count > 0 ? l.count : 0));
                const uint8_t* fl = flags.flag[t].data() + flags.start[t][k];
                for (size_t e = 0; e < v.size(); ++e) {
                    // The flags were fixed before painting, so freshly painted ends start no
                    // spheres of their own.
                    if (!fl[e])
                        continue;
                    double p[3];
                    p[f.a] = ca[i], p[f.b] = cb[j], p[f.t] = v[e];
                    diff_paint_lines(work, p, radius);
                }
            }
            work_loop_prog_add(f.na);
            work_loop_prog_update(0);
            work_loop_pump();
        }
    }
    work_loop_prog_end();
}

int32_t diff_make(WorkModel* work, const WorkModel* target)
{
    // The target needs at least 10 more cells than the work along each axis, which gives
    // make_flags 5 or more lines on either side; otherwise the result is 0 and nothing is painted.
    if (!work || work->nx <= 0 || !target || target->nx < work->nx + 10 || target->ny < work->ny + 10 ||
        target->nz < work->nz + 10)
        return 0;
    const Settings& s = g_settings;
    const int32_t area = s.difference_area < 0 ? -1 : 1;
    const double margin = s.difference_margin;
    // The target is not part of this test: with unchanged area and margin, another target is taken
    // up only after g_diff_work.nx has become 0.
    if (!(g_diff_work.nx > 0 && area == g_diff_last_area && margin == g_diff_last_margin)) {
        const int32_t rc = build_comparison(work, target, area, margin);
        if (rc != 1)
            return rc;
    }

    DiffFlags flags;
    work_loop_prog_begin(1, (uint64_t)work->nx + work->ny + work->nz, "", 1.0, "Painting Difference",
                         enc_sjis("差分反映中"));
    make_flags(work, area, &flags);
    work_loop_prog_end();

    // Older colouring has to go before the painting below, or the new marks would be removed with
    // it. With both the difference pen and the target pen on, nothing is cleared.
    if (s.difference_recolor) {
        if (s.difference_pen_on && !s.difference_target_on)
            work_peel_pen_colour(work, s.difference_pen);
        else if (!s.difference_pen_on && s.difference_target_on)
            diff_clear_marks(work);
        else if (!s.difference_pen_on && !s.difference_target_on)
            work_peel_paint(work);
    }
    if (s.difference_offset > 0.0)
        diff_paint_emphasis(work, s.difference_offset, flags);
    else
        diff_walk_colours(work, flags);
    return 1;
}
