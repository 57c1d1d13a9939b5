/*
 * Turns the tool parts that a line passes through into depth ranges and removes those ranges from
 * the line's material, one pass after another. Each recipe asks the part solvers for entry and
 * exit depths, joins or trims them in a CutRanges list and hands that list to cut(). Between
 * passes it looks at the line's count again, because an earlier pass may have left no material.
 * The dimensions come from g_cur_tool and g_cur_tool_state and the part positions from the view,
 * so all of these must be set for the pose first. The measuring loop of the RADIUS recipe also
 * changes g_need_radius_height and the view's p_2, which outlive the line, so there the order of
 * lines matters.
 */
#include "work/cut_recipe.h"

#include "defs/settings.h"
#include "defs/tool_select.h"
#include "work/alarm_flags.h"
#include "work/cut_state.h"
#include "work/dexel.h"
#include "work/dexel_cut.h"
#include "work/tool_parts.h"

#include <vector>

namespace {

// The RADIUS measuring loop stops here, as the other measuring loops do.
constexpr double MEASURE_LIMIT = 499.0;

void cut(CutLine* line, const CutRanges& list, int32_t options = 0)
{
    // The callee reports the removed pieces through these two; the passes that come through here
    // have no use for them.
    const double* removed;
    int32_t n;
    dexel_cut_line_ranges(line, list, options, &removed, &n);
}

// Removes [a, b] from the list's intervals.
void subtract(CutRanges* list, int32_t n, const double* part)
{
    // A count below 2 means the part missed the line, so its depths must not be read. Just the
    // first pair is taken out: a part with four depths needs a second call with part + 2.
    if (n < 2 || list->n == 0)
        return;
    dexel_cut_interval_depths(list->v, &list->n, part[0], part[1]);
}

// Upper body from P with the given radius; `len` is its cylinder length and `have` whether
// there is one when the body is not the open shank (row state).
int32_t upper_body(CutLine* line, const double P[3], double radius, bool have, double len,
                   double out[2])
{
    DexelView* v = line->view;
    double h[2];
    return dexel_row_part(&line->row->upper, [&]() -> int32_t {
        // The open shank has no upper end, so `len` and `have` matter to the cylinder alone.
        if (dexel_upper_is_shank())
            return dexel_tool_shank(P, v->axis_v, radius, line->x, line->y, out, h);
        if (!have)
            return 0;
        return dexel_tool_cylinder(P, v->axis_v, radius, len, line->x, line->y, out, h);
    });
}

// The neck is solved as an open shank from p_5, with no length of its own; 0 means that the tool
// has none.
int32_t neck(CutLine* line, double out[2])
{
    const ToolState& st = g_cur_tool_state;
    if (!st.has_neck)
        return 0;
    DexelView* v = line->view;
    double h[2];
    return dexel_row_part(&line->row->neck, [&] {
        return dexel_tool_shank(v->p_5, v->axis_v, st.neck_r, line->x, line->y, out, h);
    });
}

// Gathers the lower corner, the band above it and the upper corner into one list, and cuts the
// line once at the end. Material is taken out of the list before the next part is joined, so a
// later part is not trimmed by an earlier subtraction.
void tthrow_disc(CutLine* line)
{
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    DexelView* v = line->view;
    const double D = (double)t.diameter;
    const double disc = (double)t.disc_width;
    const double upper_r = (double)t.upper_corner_radius;
    const double upper_d = (double)t.upper_diameter;
    CutRanges list{};
    double d[4], h[4];
    int32_t n;
    if (st.tthrow_gap == 0.0 && st.corner_low_rho == 0.0 && st.tthrow_step == 0.0) {
        list.n = dexel_sphere_p1(line, g_cut_radius_sq, list.v);
    } else {
        if (st.corner_r > 0.0) {
            if (st.corner_r != g_cut_radius) {
                // With no band and equal inner radii the core runs through the whole disc width;
                // otherwise it is just as high as the corner radius.
                const double len = (st.tthrow_gap == 0.0 && st.corner_low_rho == st.tthrow_step)
                                       ? disc
                                       : st.corner_r;
                n = dexel_tool_cylinder(v->p_tip, v->axis_v, st.corner_low_rho, len, line->x,
                                        line->y, d, h);
                dexel_hull(&list, n, d, false);
                n = dexel_tool_torus(v->p_tip, v->axis_v, st.corner_low_rho, st.corner_r, line->x,
                                     line->y, d, h);
                dexel_hull(&list, n, d, true);
            } else {
                // A corner radius equal to the cutting radius leaves no flat core, so a sphere
                // replaces cylinder and torus. The comparison is exact.
                n = dexel_sphere_p1(line, g_cut_radius_sq, d);
                dexel_hull(&list, n, d, false);
            }
            // A corner radius above half the disc width reaches past the middle of the disc: with
            // a width of 6 and a radius of 4, 4 > 3, so the cylinder from p_1 is taken out again.
            if (st.corner_r > disc / 2.0) {
                n = dexel_tool_cylinder(v->p_1, v->axis_v, st.corner_high_rho, st.corner_r,
                                        line->x, line->y, d, h);
                subtract(&list, n, d);
            }
        }
        if (st.tthrow_gap > 0.0) {
            // A cone is needed just for a band with sharp corners whose two diameters differ. An
            // upper diameter of 0 falls through to the plain cylinder.
            if (st.corner_r == 0.0 && upper_r == 0.0 && upper_d != 0.0 && upper_d != D) {
                if (upper_d > D) {
                    // The slope is radius gained per unit of height: D = 20, upper_d = 30 and a
                    // gap of 5 give 10 / 5 / 2 = 1, so the radius grows by 5 over the band.
                    n = dexel_tool_cone(v->p_tip, v->axis_v, st.corner_high_rho,
                                        (upper_d - D) / st.tthrow_gap / 2.0, st.tthrow_gap,
                                        line->x, line->y, d, h);
                } else {
                    // Narrow end up: the cone is built from the top of the band downwards.
                    double top[3], down[3];
                    for (int c = 0; c < 3; c++) {
                        top[c] = v->p_tip[c] + v->axis_v[c] * st.tthrow_gap;
                        down[c] = -v->axis_v[c];
                    }
                    // Seen from the top the cone widens, which keeps the slope positive: D = 20,
                    // upper_d = 16 and a gap of 4 start at radius 8 with slope 0.5 and end at 10,
                    // half of D.
                    n = dexel_tool_cone(top, down, upper_d / 2.0,
                                        (D - upper_d) / st.tthrow_gap / 2.0, st.tthrow_gap,
                                        line->x, line->y, d, h);
                }
            } else {
                n = dexel_tool_cylinder(v->p_1, v->axis_v, st.corner_high_rho, st.tthrow_gap,
                                        line->x, line->y, d, h);
            }
            dexel_hull(&list, n, d, false);
        }
        if (upper_r > 0.0 && st.corner_low_rho != st.tthrow_step) {
            n = dexel_tool_cylinder(v->p_3, v->axis_v, st.tthrow_step, upper_r, line->x, line->y,
                                    d, h);
            dexel_hull(&list, n, d, false);
            // The upper torus gets a list of its own, so that the subtraction below trims the
            // torus alone and not the parts already joined.
            CutRanges torus{};
            torus.n = dexel_tool_torus(v->p_2, v->axis_v, st.tthrow_step, upper_r, line->x,
                                       line->y, torus.v, h);
            if (torus.n == 2 || torus.n == 4) {
                if (upper_r > disc / 2.0) {
                    n = dexel_tool_cylinder(v->p_2, v->axis_v, st.corner_high_rho, upper_r,
                                            line->x, line->y, d, h);
                    subtract(&torus, n, d);
                }
                dexel_hull(&list, torus.n, torus.v, true);
            }
        }
    }
    if (list.n == 2 || list.n == 4)
        cut(line, list);
}

} // namespace

void dexel_recipe_tthrow(CutLine* line)
{
    const ToolState& st = g_cur_tool_state;
    tthrow_disc(line);
    // The disc may have taken the last material of the line.
    if (line->view->counts[line->k] == 0)
        return;
    const double L = dexel_upper_length();
    CutRanges list{};
    // The body starts at the corner centre, so its length is what remains of L above it: L = 30
    // with a centre at 5 leaves 25. At or below the centre there is no cylinder.
    list.n = upper_body(line, line->view->p_1, st.cut_r, L > st.corner_centre_z,
                        L - st.corner_centre_z, list.v);
    if (list.n == 2)
        cut(line, list);
}

namespace {

// CHIP-W measure mode: raises g_need_radius_height until the measuring shank leaves the
// line's material; the line is cut only in a copy.
void radius_measure(CutLine* line)
{
    const ToolDef& t = g_cur_tool;
    DexelView* v = line->view;
    thread_local std::vector<double> depths;
    thread_local std::vector<uint8_t> colours;
    thread_local std::vector<int32_t> ids;
    thread_local std::vector<double> removed;
    for (;;) {
        // Cleared on every round, so it stays 1 only when the loop gives up at the limit while
        // still meeting material.
        g_chk_cut_flags.over_chip = 0;
        if (line->row->lower == 1)
            return;
        // The radius depends on the height reached so far, so it must be worked out anew on each
        // round.
        const double radius =
            tool_side_offset((double)t.diameter, (double)t.corner_radius, g_need_radius_height);
        double r[2], h[2];
        const int32_t n = dexel_row_part(&line->row->lower, [&] {
            return dexel_tool_shank(v->p_2, v->axis_v, radius, line->x, line->y, r, h);
        });
        if (n != 2)
            return;
        const int32_t c0 = v->counts[line->k];
        // Cutting inside one interval splits it in two, which adds two ends; hence the room for
        // two more values.
        depths.resize((size_t)c0 + 2);
        colours.resize((size_t)c0 + 2);
        ids.resize((size_t)c0 + 2);
        removed.resize((size_t)c0 + 2);
        int32_t c = 0, removed_n = 0;
        dexel_get_ray((int32_t)line->k, v->stride, v->counts, v->depths, v->colours, v->ids,
                      depths.data(), colours.data(), ids.data(), &c);
        double trial_volume = 0.0;  // nothing is removed from the work: not counted
        dexel_cut_interval_tool(depths.data(), colours.data(), ids.data(), &c, v->pitch,
                                v->coord_line[0], line->weight, &trial_volume, removed.data(),
                                &removed_n, r[0], r[1], g_cut_end_colours, g_cut_end_ids);
        // Nothing taken means the shank is clear at this height. The height is kept for the lines
        // that follow and is never lowered here: a line met at 2.0 and 2.1 but not at 2.2 leaves
        // 2.2.
        if (removed_n == 0)
            return;
        g_chk_cut_flags.over_chip = 1;
        if (g_need_radius_height >= MEASURE_LIMIT)
            return;
        g_need_radius_height += 0.1;
        // The shank's start must move up with the height, or the next round would test the new
        // radius at the old place.
        for (int k = 0; k < 3; k++)
            v->p_2[k] = v->p_tip[k] + v->axis_v[k] * g_need_radius_height;
    }
}

} // namespace

void dexel_recipe_radius(CutLine* line)
{
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    DexelView* v = line->view;
    const int32_t chip_mode = g_check_switches.cut_chip_mode;
    double h[4];

    // Pass 1: the lower shank.
    if (chip_mode == 1) {
        // This runs before pass 2 because that pass reads the height which may be raised here.
        radius_measure(line);
    } else {
        CutRanges list{};
        list.n = dexel_row_part(&line->row->lower, [&] {
            return dexel_tool_shank(v->p_2, v->axis_v, (double)t.flat_radius, line->x, line->y,
                                    list.v, h);
        });
        if (list.n == 2) {
            const double* removed;
            int32_t removed_n;
            const int32_t total =
                dexel_cut_line_ranges(line, list, CUT_NO_LENGTH_CHECK, &removed, &removed_n);
            // The contact is noted in the line's own sums here, whereas the measuring loop writes
            // the global flag.
            if (total > 0 && chip_mode > 0)
                line->sums->check.over_chip = true;
        }
    }
    if (v->counts[line->k] == 0)
        return;

    // Pass 2: the body with the inner cylinder taken out, and the neck.
    const double L = dexel_upper_length();
    CutRanges list{};
    list.n = upper_body(line, v->p_1, g_cut_radius, L > st.corner_centre_z, L - st.corner_centre_z,
                        list.v);
    if (list.n == 2) {
        // The inner cylinder ends at the measured height when measuring, else at the tool's arc
        // radius. It stands on p_1 with length H - R, so it exists only when H exceeds R.
        const double H = chip_mode == 1 ? g_need_radius_height : (double)t.arc_radius;
        const double R = (double)t.corner_radius;
        if (H > R) {
            double c[2];
            if (dexel_tool_cylinder(v->p_1, v->axis_v, (double)t.flat_radius, H - R, line->x,
                                    line->y, c, h) == 2) {
                // The cylinder covers the lower end of the body: body [0, 10] and cylinder [-1, 4]
                // leave [4, 10].
                if (list.v[0] >= c[0] && list.v[1] > c[1] && list.v[0] < c[1]) {
                    list.v[0] = c[1];
                } else if (list.v[0] < c[0] && c[1] < list.v[1]) {
                    // The cylinder lies strictly inside: body [0, 10] and cylinder [3, 6] leave
                    // [0, 3] and [6, 10]. The old upper end must be saved to v[3] before v[1] is
                    // overwritten.
                    list.v[3] = list.v[1];
                    list.v[1] = c[0];
                    list.v[2] = c[1];
                    list.n = 4;
                }
            }
        }
    }
    double nk[2];
    if (neck(line, nk) == 2) {
        // A further interval, kept in order of the lower ends.
        int32_t at = list.n;
        // Pairs that start above the neck move up one place, from the last down so none is
        // overwritten. With [0, 3], [6, 10] and a neck [4, 5], the second pair moves and the neck
        // takes its slot. Overlapping pairs are not merged here.
        while (at > 0 && list.v[at - 2] > nk[0]) {
            list.v[at] = list.v[at - 2];
            list.v[at + 1] = list.v[at - 1];
            at -= 2;
        }
        list.v[at] = nk[0];
        list.v[at + 1] = nk[1];
        list.n += 2;
    }
    if (list.n > 0)
        cut(line, list);
    if (v->counts[line->k] == 0)
        return;

    // Pass 3: the corner torus.
    CutRanges torus{};
    torus.n = dexel_tool_torus(v->p_tip, v->axis_v, st.corner_centre_rho, st.corner_r, line->x,
                               line->y, torus.v, h);
    if (torus.n == 2 || torus.n == 4)
        cut(line, torus);
}

void dexel_recipe_concave(CutLine* line)
{
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    DexelView* v = line->view;
    double h[4];

    // Pass 1: the body with the corner torus taken out.
    const double L = dexel_upper_length();
    CutRanges list{};
    // The body starts one corner radius below the corner centre: L = 30, centre 5 and radius 2
    // give a length of 27.
    list.n = upper_body(line, v->p_4, g_cut_radius, L > st.corner_centre_z - st.corner_r,
                        L - st.corner_centre_z + st.corner_r, list.v);
    if (list.n == 2) {
        double d[4];
        const int32_t n = dexel_tool_torus(v->p_3, v->axis_v, st.corner_high_rho, st.corner_r,
                                           line->x, line->y, d, h);
        // A line can cross the torus twice, giving two separate ranges, and each is taken out of
        // the body by its own call.
        if (n == 2 || n == 4)
            subtract(&list, 2, d);
        if (n == 4)
            subtract(&list, 2, d + 2);
        cut(line, list);
    }
    if (v->counts[line->k] == 0)
        return;

    // Pass 2: the core below the corner and the neck.
    CutRanges core{};
    if (st.corner_centre_z > st.corner_r) {
        core.n = dexel_tool_cylinder(v->p_tip, v->axis_v, st.corner_low_rho,
                                     (double)t.flute_length, line->x, line->y, core.v, h);
        // Any count other than 2 is set to none, so the union below starts from either one whole
        // range or an empty list.
        if (core.n != 2)
            core.n = 0;
    }
    double nk[2];
    const int32_t nn = neck(line, nk);
    // Core and neck are united first, so that where they overlap the line is cut by one range.
    dexel_unite_ranges(&core.n, core.v, 0, nullptr, nn, nk);
    if (core.n > 0)
        cut(line, core);
}
