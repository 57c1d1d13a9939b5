/*
 * Subtracts the tool from the material lines of one row of a view. dexel_cut_row picks the lines
 * the tool can reach and fills a CutLine for each; a recipe chosen by tool type, or the swept
 * tool, turns the tool's parts into ranges along that line. dexel_cut_line_ranges cuts these
 * ranges in turn, and cut_interval changes the stored line and lists the removed pieces in a
 * per-thread buffer. Blocks, checks and volume are then booked from that buffer, so it must be
 * read before the same thread cuts again. Totals and findings gather in the caller's CutSums.
 */
#include "work/dexel_cut.h"

#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool_select.h"
#include "work/blocks.h"
#include "work/cut_check.h"
#include "work/cut_deep.h"
#include "work/cut_recipe.h"
#include "work/cut_state.h"
#include "work/cut_touch.h"
#include "work/dexel.h"
#include "work/sweep.h"
#include "work/tool_parts.h"

#include <algorithm>
#include <cmath>

int64_t g_cut_lines_tested = 0;
int64_t g_cut_lines_changed = 0;

namespace {

// Working copy of one line and the removed pieces of one cut, per thread; grown on demand.
struct LineBuffers {
    // The three line arrays grow together, so the size of depths stands for all of them. Each
    // needs room for the line plus two values, because a cut inside an interval splits it.
    std::vector<double> depths;
    std::vector<uint8_t> colours;
    std::vector<int32_t> ids;
    std::vector<double> removed;
};
thread_local LineBuffers t_buf;

// Logs one entry per piece instead of their sum, so that adding the entries in order repeats the
// additions a direct total receives. With weight 0.25 and removed values 2, 3, 7, 9 the log gets
// 0.25 and then 0.5.
void record_volume(CutSums* sums, double local, const double* removed, int32_t n, double weight)
{
    // A cut of one piece added exactly `local` (the sliver rule may count less than the piece);
    // a cut of several pieces added (hi - lo) x weight for each, in order.
    if (n == 2) {
        sums->log->push_back(local);
        return;
    }
    for (int32_t r = 0; r + 1 < n; r += 2)
        sums->log->push_back((removed[r + 1] - removed[r]) * weight);
}

// True when [lo, hi] cuts a material interval of the line: otherwise a cut changes nothing
// and the line need not be copied.
bool overlaps(const double* d, int32_t n, double lo, double hi)
{
    for (int32_t i = 0; i + 1 < n; i += 2)
        if (dexel_range_cuts(d[i], d[i + 1], lo, hi))
            return true;
    return false;
}

// Subtracts [lo, hi] from the line; returns the count of removed values.
int32_t cut_interval(CutLine* line, double lo, double hi, const uint8_t colours[2])
{
    DexelView* v = line->view;
    int32_t* count = &v->counts[line->k];
    const int32_t n = *count;
    // Ranges that only touch material, or have NaN ends, stop here, before any buffer grows or any
    // value is copied.
    if (!overlaps(dexel_line_depths((int32_t)line->k, v->stride, v->counts, v->depths), n, lo, hi))
        return 0;
    double local = 0.0;
    // The editor adds to whatever this points at: the running total when there is one, else a
    // local that starts at zero and is logged further down.
    double* volume = line->sums->direct ? line->sums->direct : &local;
    int32_t removed_n = 0;
    if ((size_t)n + 2 > t_buf.removed.size())
        t_buf.removed.resize((size_t)n + 2);
    double* removed = t_buf.removed.data();
    const int32_t* ids = line->end_ids ? line->end_ids : g_cut_end_ids;
    // Strictly less, although a line of exactly stride values is still inline: a split adds two
    // values. With stride 8, a line of 6 can grow to 8 in its own slots, but a line of 8 could
    // become 10 and need overflow blocks, so it takes the buffered path.
    if (n < v->stride) {
        const int64_t base = line->k * v->stride;
        dexel_cut_interval_tool(v->depths + base, v->colours + base, v->ids + base, count,
                                v->pitch, v->coord_line[0], line->weight, volume, removed,
                                &removed_n, lo, hi, colours, ids);
    } else {
        if ((size_t)n + 2 > t_buf.depths.size()) {
            t_buf.depths.resize((size_t)n + 2);
            t_buf.colours.resize((size_t)n + 2);
            t_buf.ids.resize((size_t)n + 2);
        }
        int32_t c = 0;
        dexel_get_ray((int32_t)line->k, v->stride, v->counts, v->depths, v->colours, v->ids,
                      t_buf.depths.data(), t_buf.colours.data(), t_buf.ids.data(), &c);
        // The editor adds to the volume before it is known whether the line can be stored, so the
        // old total is kept to undo that. The in-place path allocates nothing for the line and
        // needs no undo.
        const double before = *volume;
        dexel_cut_interval_tool(t_buf.depths.data(), t_buf.colours.data(), t_buf.ids.data(), &c,
                                v->pitch, v->coord_line[0], line->weight, volume, removed,
                                &removed_n, lo, hi, colours, ids);
        // The line is written back only if something was removed; otherwise its stored values and
        // blocks stay untouched.
        if (removed_n > 0 &&
            !dexel_put_ray((int32_t)line->k, v->stride, v->counts, v->depths, v->colours, v->ids,
                           t_buf.depths.data(), t_buf.colours.data(), t_buf.ids.data(), c)) {
            // Out of memory for the line's blocks: the line stays as it was, nothing removed.
            *volume = before;
            removed_n = 0;
        }
    }
    if (removed_n > 0 && !line->sums->direct)
        record_volume(line->sums, local, removed, removed_n, line->weight);
    return removed_n;
}

// Marks the blocks the removed pieces pass through. The line's two indices each map to a range of
// blocks, and the pieces give the extent along the line axis, so the axis decides which marking
// routine fits.
void mark_blocks(CutLine* line, const double* removed, int32_t n)
{
    DexelView* v = line->view;
    const int32_t a_lo = v->block_lo_a[line->i], a_hi = v->block_hi_a[line->i];
    const int32_t b_lo = v->block_lo_b[line->j], b_hi = v->block_hi_b[line->j];
    if (v->line_axis == 0)
        work_mark_blocks_x(v->work, a_lo, a_hi, b_lo, b_hi, removed, n);
    else if (v->line_axis == 1)
        work_mark_blocks_y(v->work, a_lo, a_hi, b_lo, b_hi, removed, n);
    else
        work_mark_blocks_z(v->work, a_lo, a_hi, b_lo, b_hi, removed, n);
}

} // namespace

// Cuts one range and books the result. Returns the number of removed values, two per piece. The
// pointer handed back leads into the thread's buffer: the next cut on this thread overwrites it
// and may move it, and with a return of 0 its contents mean nothing.
int32_t dexel_cut_line_interval(CutLine* line, double lo, double hi, const uint8_t colours[2],
                                const double** removed)
{
    const int32_t n = cut_interval(line, lo, hi, colours);
    *removed = t_buf.removed.data();
    if (n > 0) {
        line->sums->ends += n;
        mark_blocks(line, t_buf.removed.data(), n);
        // The touch record gets the whole span from the first to the last removed value, gaps
        // included: pieces 2 to 3 and 7 to 9 are passed as 2 to 9.
        if (line->sums->touch)
            work_touch_piece(line->sums->touch, line->view->line_axis, line->x, line->y,
                             t_buf.removed[0], t_buf.removed[n - 1]);
        // Once one line has set deep, the test is skipped for all later lines booked in the same
        // sums.
        if (line->sums->deep_tool && !line->sums->deep)
            line->sums->deep =
                work_deep_line(*line->sums->deep_tool, line->x, line->y, t_buf.removed.data(), n);
    }
    return n;
}

// Cuts the ranges in order and returns the total of removed values. The two outputs describe only
// the last range tried, so they can report nothing removed although an earlier range took
// material; a caller that needs every piece must pass a single range.
int32_t dexel_cut_line_ranges(CutLine* line, const CutRanges& ranges, int32_t options,
                              const double** last_removed, int32_t* last_removed_n)
{
    DexelView* v = line->view;
    // Worked on as a copy, since a sweep along the lines lengthens the ranges and the caller's
    // list is const.
    CutRanges list = ranges;
    if (v->sweep == SWEEP_ALONG)
        sweep_stretch(&list.n, list.v, v->sweep_d[2]);
    int32_t total = 0;
    *last_removed = nullptr;
    *last_removed_n = 0;
    for (int32_t r = 0; r + 1 < list.n; r += 2) {
        const double ends[2] = {list.v[r], list.v[r + 1]};
        // Taken afresh for each range, because the calls below may change the colours and one
        // range's marks must not carry over to the next.
        uint8_t colours[2] = {g_cut_end_colours[0], g_cut_end_colours[1]};
        if (g_motion_mode > 0) {
            dexel_flute_end_colours(v->line_axis, ends, colours);
            if ((options & CUT_CORE_ENDS) && list.n == 2)
                dexel_mark_core_ends(v->axis_a, v->axis_b, v->line_axis, line->x, line->y, ends,
                                     colours);
        }
        const double* removed;
        const int32_t n = dexel_cut_line_interval(line, ends[0], ends[1], colours, &removed);
        *last_removed = removed;
        *last_removed_n = n;
        total += n;
        if (n > 0 && g_check_switches.cut_length_mode > 0 && !(options & CUT_NO_LENGTH_CHECK))
            work_check_length(&line->sums->check, work_check_terms(), v->line_axis,
                              g_cut_line_value, removed, n);
        // An emptied line has nothing left for later ranges. Stopping here also leaves the outputs
        // describing the range that took the last material.
        if (v->counts[line->k] == 0)
            break;
    }
    return total;
}

// Crossings of the line with a sphere around p_1, where q is the squared radius. It relies on
// d2_p1, which the row loop fills before any recipe runs. The limit is pulled in by the touch
// tolerance: for q = 25 a line exactly 5 from the centre misses.
int32_t dexel_sphere_p1(const CutLine* line, double q, double out[2])
{
    return dexel_sphere(line->view->p_1[2], line->d2_p1, q, dexel_touch_sq(std::sqrt(q)), out);
}

// Decides between an open shank and a cylinder of limited length for the upper body. Radii of cut
// 5, body 6, neck 5 give the shank; cut 10 over body 5 gives the cylinder. The neck test is an
// exact comparison, so both radii must hold the same value.
bool dexel_upper_is_shank()
{
    const ToolState& st = g_cur_tool_state;
    return st.cut_r <= st.body_r && st.cut_r == st.neck_r;
}

// Height above the tip at which the upper cylinder ends. Recipes that start the cylinder higher up
// subtract their start height from it.
double dexel_upper_length()
{
    const ToolState& st = g_cur_tool_state;
    return st.body_r < st.cut_r ? (double)g_cur_tool_length.value[1]
                                : (double)g_cur_tool.flute_length;
}

// False only when the cutter is wider than the body and its length is not positive; recipe_flat
// then leaves the cylinder out and cuts with the neck alone, if there is one.
bool dexel_flat_has_cutter()
{
    const ToolState& st = g_cur_tool_state;
    return !(st.cut_r > st.body_r) || dexel_upper_length() > 0.0;
}

namespace {

// Neck part of a line: the open shank from p_5 (row state), when the tool has a neck.
int32_t neck_part(CutLine* line, double out[2])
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

// Upper body from P (height h0 above the tip): the open shank under the shank condition, else
// a cylinder of length L - h0 when L > h0 (row state).
int32_t upper_part(CutLine* line, const double P[3], double radius, double h0, double out[2])
{
    DexelView* v = line->view;
    double h[2];
    return dexel_row_part(&line->row->upper, [&]() -> int32_t {
        if (dexel_upper_is_shank())
            return dexel_tool_shank(P, v->axis_v, radius, line->x, line->y, out, h);
        const double L = dexel_upper_length();
        if (!(h0 < L))
            return 0;
        return dexel_tool_cylinder(P, v->axis_v, radius, L - h0, line->x, line->y, out, h);
    });
}

void cut_list(CutLine* line, const CutRanges& list, int32_t options)
{
    const double* removed;
    int32_t n;
    dexel_cut_line_ranges(line, list, options, &removed, &n);
}

// The sphere and the upper body both start from p_1, so the cylinder is shortened by the height of
// that centre: with a length of 20 and a centre at 5 it is 15 long.
void recipe_ball(CutLine* line)
{
    const ToolState& st = g_cur_tool_state;
    CutRanges list{};
    list.n = dexel_sphere_p1(line, g_cut_radius_sq, list.v);
    double upper[2], neck[2];
    const int32_t nu = upper_part(line, line->view->p_1, g_cut_radius, st.corner_centre_z, upper);
    const int32_t nn = neck_part(line, neck);
    dexel_unite_ranges(&list.n, list.v, nu, upper, nn, neck);
    cut_list(line, list, 0);
}

// Cuts the list; a VERTICAL tool marks ends in its core and checks its chip.
void cut_list_checking_chip(CutLine* line, const CutRanges& list, bool vertical)
{
    DexelView* v = line->view;
    const double* removed;
    int32_t removed_n;
    dexel_cut_line_ranges(line, list, vertical ? CUT_CORE_ENDS : 0, &removed, &removed_n);
    // With a single range the removed values are everything this line lost. With several they
    // would cover the last range only, so the chip check is left out.
    if (vertical && list.n == 2 && g_check_switches.cut_chip_mode >= 1 && removed_n > 0)
        work_check_chip(&line->sums->check, work_check_terms(), v->axis_a, v->axis_b,
                        v->line_axis, line->x, line->y, removed, removed_n);
}

// The body stands directly on the tip, so the cylinder takes the full upper length and no separate
// bottom part is needed.
void recipe_flat(CutLine* line, bool vertical)
{
    DexelView* v = line->view;
    const double radius = (double)g_cur_tool.diameter / 2.0;
    CutRanges list{};
    double h[2];
    list.n = dexel_row_part(&line->row->upper, [&]() -> int32_t {
        if (dexel_upper_is_shank())
            return dexel_tool_shank(v->p_tip, v->axis_v, radius, line->x, line->y, list.v, h);
        if (!dexel_flat_has_cutter())
            return 0;
        return dexel_tool_cylinder(v->p_tip, v->axis_v, radius, dexel_upper_length(), line->x,
                                   line->y, list.v, h);
    });
    // Only a pair of crossings forms a range; any other count is dropped before the neck is united
    // with the list.
    if (list.n != 2)
        list.n = 0;
    double neck[2];
    const int32_t nn = neck_part(line, neck);
    dexel_unite_ranges(&list.n, list.v, 0, nullptr, nn, neck);
    cut_list_checking_chip(line, list, vertical);
}

// Builds the profile from the tip upwards: bottom, corner, side, upper body, neck. The first three
// go through dexel_hull into one list, and the upper body and neck are united with it at the end.
void recipe_general(CutLine* line)
{
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    DexelView* v = line->view;
    CutRanges list{};
    double d[4], h[4];
    int32_t n = 0;
    bool taperball = false;
    // The first matching bottom wins, so the order counts: a taper ball with a positive
    // bottom_z_at_centre is cut as a cone, not a sphere. If none matches, n stays 0 and the corner
    // and side alone form the list.
    if (t.type == TOOL_OVAL) {
        n = dexel_tool_ellipsoid(v->p_tip, v->axis_v, st.oval_a, st.oval_b, st.oval_low_z,
                                 line->x, line->y, d, h);
    } else if (st.bottom_z_at_centre > 0.0) {
        // A grazing single crossing (count 1) opens no interval: the corner and side still
        // count for the line.
        n = dexel_tool_cone(v->p_tip, v->axis_v, st.tip_flat_r, 1.0 / st.bottom_slope,
                            st.bottom_z_at_centre, line->x, line->y, d, h);
    } else if (st.corner_centre_rho > 0.0) {
        n = dexel_tool_cylinder(v->p_tip, v->axis_v, st.corner_low_rho, st.corner_centre_z,
                                line->x, line->y, d, h);
    } else if (t.type == TOOL_TAPERBALL) {
        taperball = true;
        n = dexel_sphere_p1(line, st.corner_r2, d);
    }
    dexel_hull(&list, n, d, false);
    // For a taper ball the sphere above has already taken the place of the rounded corner, so the
    // torus is skipped.
    if (!taperball && st.corner_high_rho > st.corner_centre_rho) {
        n = dexel_tool_torus(v->p_2, v->axis_v, st.corner_low_rho, st.corner_r, line->x, line->y,
                             d, h);
        dexel_hull(&list, n, d, true);
    }
    // A side cone exists only if the radius still grows above the corner. It starts at the
    // corner's upper edge and runs up to flute_z.
    if (g_cur_tool_radius > st.corner_high_rho) {
        n = dexel_tool_cone(v->p_3, v->axis_v, st.corner_high_rho, 1.0 / st.side_slope,
                            st.flute_z - st.corner_high_z, line->x, line->y, d, h);
        dexel_hull(&list, n, d, false);
    }
    double upper[2], neck[2];
    // The upper body begins at flute_z. A length of 50 with flute_z at 20 leaves a cylinder of 30;
    // a length of 20 leaves none.
    int32_t nu = dexel_row_part(&line->row->upper, [&]() -> int32_t {
        if (dexel_upper_is_shank())
            return dexel_tool_shank(v->p_4, v->axis_v, g_cut_radius, line->x, line->y, upper, h);
        const double L = dexel_upper_length();
        if (!(L > st.flute_z))
            return 0;
        return dexel_tool_cylinder(v->p_4, v->axis_v, g_cut_radius, L - st.flute_z, line->x,
                                   line->y, upper, h);
    });
    const int32_t nn = neck_part(line, neck);
    dexel_unite_ranges(&list.n, list.v, nu, upper, nn, neck);
    cut_list(line, list, 0);
}

// The swept tool's intervals, cut as the recipe of the pose cuts its own.
void cut_swept(CutLine* line, const SweptTool& t, const SweptRows& rows)
{
    CutRanges list{};
    list.n = sweep_tool_line(t, rows, line->row, line->x, line->y, list.v);
    cut_list_checking_chip(line, list, g_cur_tool.type == TOOL_VERTICAL);
}

// Tool type is tested before the sign of the corner radius, so a negative radius selects the
// concave recipe only for types not named above it.
void cut_line(CutLine* line)
{
    const ToolDef& t = g_cur_tool;
    if (t.type == TOOL_BALL)
        recipe_ball(line);
    else if (t.type == TOOL_FLAT || t.type == TOOL_VERTICAL)
        recipe_flat(line, t.type == TOOL_VERTICAL);
    else if (t.type == TOOL_TTHROW)
        dexel_recipe_tthrow(line);
    else if (t.type == TOOL_RADIUS)
        dexel_recipe_radius(line);
    else if (t.corner_radius < 0.0f)
        dexel_recipe_concave(line);
    else
        recipe_general(line);
}

} // namespace

// Cuts one row of lines with the tool at its pose, or with the swept tool if one is given. Empty
// and unreached lines are passed over and not counted as tested.
void dexel_cut_row(DexelView* v, const RowBound& rb, int32_t j, CutSums* sums,
                   const SweptTool* swept)
{
    // Made anew for each row and shared by its lines through a pointer, so whatever the part
    // helpers store in it cannot reach the next row.
    CutRowState row{-1, -1, -1, 0, 0.0, 0.0};
    const double y = v->coord_b[j];
    SweptRows swept_rows;
    if (swept)
        sweep_tool_rows(*swept, y, &swept_rows);
    const int64_t row_base = (int64_t)j * v->n_a;
    int32_t i_lo, i_hi;
    RowReach reach{0.0, INFINITY};
    if (!dexel_row_range(v, rb, y, &i_lo, &i_hi, &reach))
        return;
    const bool per_line = dexel_row_per_line(v, rb, reach);
    const double lo[2] = {v->coord_a[0], v->coord_b[0]};
    const double hi[2] = {v->coord_a[v->last_a], v->coord_b[v->last_b]};
    // The grid bounds stay set for the tool routines until they are cleared after the loop. The
    // early return above comes before this call, and a new exit from the loop would have to clear
    // them too.
    dexel_tool_set_grid(lo, hi);
    for (int32_t i = i_lo; i <= i_hi; i++) {
        const int64_t k = row_base + i;
        if (v->counts[k] == 0)
            continue;
        if (per_line && !dexel_line_reached(v, rb, reach, v->coord_a[i], k))
            continue;
        CutLine line;
        line.view = v;
        line.i = i;
        line.j = j;
        line.k = k;
        line.x = v->coord_a[i];
        line.y = y;
        line.weight = dexel_view_line_weight(v, i, j);
        // The part of the plane equation that is constant along this line; the term for the line's
        // own axis is left out. The length check reads it, so it must be set before the line is
        // cut.
        g_cut_line_value = g_cut_plane[v->axis_a] * line.x + g_cut_plane[v->axis_b] * y +
                           g_cut_plane[3];
        const double dx = v->p_1[0] - line.x;
        const double dy = v->p_1[1] - y;
        line.d2_p1 = dx * dx + dy * dy;
        line.row = &row;
        line.sums = sums;
        // Null makes the cut stamp new ends with g_cut_end_ids; a recipe may point it at other
        // ids.
        line.end_ids = nullptr;
        const int64_t ends = sums->ends;
        if (swept)
            cut_swept(&line, *swept, swept_rows);
        else
            cut_line(&line);
        sums->tested++;
        // Comparing the running count of ends before and after adds at most one per line, however
        // many pieces were removed.
        sums->changed += sums->ends != ends;
    }
    dexel_tool_set_grid(nullptr, nullptr);
}
