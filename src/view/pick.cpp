/*
 * Finds the point under a click by projecting points fixed on the table and comparing them with
 * the cursor. Each candidate goes through pick_table_point_to_scene and then
 * pick_project_to_window, which read the current machine position and view state, and pick_choose
 * weighs screen distance against depth. view_pick_driver stores the winner in g_pick_point, which
 * is also the reference for the axis filters of the next pick. pick_nearest takes the same path
 * over the work alone, without filters, and leaves those globals untouched.
 */
#include "view/pick.h"

#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/nc_modal.h"
#include "models/mesh.h"
#include "kin/kin_axes.h"
#include "kin/kin_display.h"
#include "kin/kin_pose.h"
#include "view/fixed_gl.h"
#include "view/view_nav.h"
#include "view/view_scene.h"
#include "work/dexel.h"
#include "work/work.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Compared exactly by the axis filters and the same-point test. It starts at the origin, so a
// filter set before the first pick accepts only a coordinate of 0.0.
double g_pick_point[3] = {0.0, 0.0, 0.0};
int32_t g_picked_line_no = 0;
int g_pick_axis_filter[3] = {0, 0, 0};

namespace {

// Start value of the running maximum of depths, far below ordinary ones, so the first candidate
// replaces it.
const double kNoDepth = -99999999.0;

// Turns (u, v) of the in-plane pair of a rotary axis: u' = u c + v s, v' = v c - u s.
void turn_pair(double p[3], const int pair[2], double c, double s)
{
    const int u = pair[0], v = pair[1];
    // An index outside 0..2 leaves the point unturned, which keeps the accesses below inside p.
    if (u < 0 || u > 2 || v < 0 || v > 2)
        return;
    // Both coordinates are read before either is written. With c = 0 and s = 1, (1, 0) becomes (0,
    // -1).
    const double pu = p[u], pv = p[v];
    p[u] = pu * c + pv * s;
    p[v] = pv * c - pu * s;
}

// Accepts a projected point within the square and circle of radius r around the click.
bool near_click(const double sp[2], int x, int y, double r, double* dist)
{
    const double dx = sp[0] - x, dy = sp[1] - y;
    // The negated test also rejects NaN. The square is only a first sieve: with r = 10 an offset
    // of (8, 8) passes it, but its distance of 11.3 fails the circle.
    if (!(std::fabs(dx) < r && std::fabs(dy) < r))
        return false;
    *dist = std::sqrt(dx * dx + dy * dy);
    return *dist < r;
}

} // namespace

void pick_table_point_to_scene(const double in[3], double out[3])
{
    const MachineDef& m = g_machine_def;
    double p[3] = {in[0], in[1], in[2]};
    const double r1 = g_mach_pos[3], r2 = g_mach_pos[4];
    // Here the second axis turns the point about display_origin first, then the first axis turns
    // it about table_position. Turns about different centres do not commute, so the order must
    // stay.
    if (g_rot_type == 2 && (r1 != 0.0 || r2 != 0.0) && !g_view_follow_rotary) {
        double s2, c2, s1, c1;
        kin_sincos_deg(r2, kin_axis_sign(2), &s2, &c2);
        kin_sincos_deg(r1, kin_axis_sign(1), &s1, &c1);
        for (int a = 0; a < 3; ++a)
            p[a] -= m.display_origin[a];
        turn_pair(p, m.rotary2_others, c2, s2);
        // Goes back from display_origin and on to table_position as the next centre in one step.
        for (int a = 0; a < 3; ++a)
            p[a] += m.display_origin[a] - m.table_position[a];
        // An axis given by angle or vector need not lie along a coordinate axis, so an in-plane
        // turn would not do. The sine is negated because turn_pair has the opposite sign built
        // into its formula.
        if (m.axis1_angle_given || m.axis1_vector_given)
            kin_rotate_point_axis(p, c1, -s1, p);
        else
            turn_pair(p, m.rotary1_others, c1, s1);
        for (int a = 0; a < 3; ++a)
            p[a] += m.table_position[a];
    } else if (g_rot_type == 3 && r2 != 0.0 && !g_view_follow_rotary) {
        // With this rotary type only the second axis turns the point, and about table_position.
        double s2, c2;
        kin_sincos_deg(r2, kin_axis_sign(2), &s2, &c2);
        for (int a = 0; a < 3; ++a)
            p[a] -= m.table_position[a];
        turn_pair(p, m.rotary2_others, c2, s2);
        for (int a = 0; a < 3; ++a)
            p[a] += m.table_position[a];
    }
    for (int a = 0; a < 3; ++a)
        out[a] = p[a] + (g_view_follow_table ? 0.0 : g_view_table_shift[a]);
}

void pick_project_to_window(const double p[3], double* depth, double screen[2])
{
    double q[3];
    // The centre is in display units, so the division by the scale comes before the subtraction:
    // 150 mm at scale 50, centre 2 and zoom 3 gives (3 - 2) x 3 = 3.
    for (int a = 0; a < 3; ++a)
        q[a] = (p[a] / g_view_scale - g_view_centre[a]) * g_view_zoom;
    if (g_axis_direction > 0)
        kin_axis_code_map2(&q[0], &q[1], &q[2]);
    const double ca = g_view_azimuth_cos, sa = g_view_azimuth_sin;
    const double ct = g_view_tilt_cos, st = g_view_tilt_sin;
    // The azimuth turns the point about the third axis, then the tilt mixes h with q[2]. At tilt 0
    // the view looks straight down that axis: Y is h and depth is q[2].
    const double X = ca * q[0] - sa * q[1];
    const double h = sa * q[0] + ca * q[1];
    const double Y = ct * h + st * q[2];
    *depth = ct * q[2] - st * h;
    const double hw = g_view_half_size[0], hh = g_view_half_size[1];
    if (g_view_perspective) {
        const double d = std::fabs(*depth + g_view_eye_distance);
        // A point level with the eye has d = 0; the factor 0 puts it at the window centre instead
        // of dividing by zero.
        const double f = d > 0.0 ? g_view_persp_scale / d : 0.0;
        screen[0] = f * X + hw;
        screen[1] = hh - f * Y;
    } else {
        // The half height scales both directions, so shapes keep their proportions. Y = 1 falls on
        // row 0 and Y = -1 on row 2 x hh.
        screen[0] = hh * X + hw;
        screen[1] = hh * (1.0 - Y);
    }
}

double pick_radius(int32_t nx, int32_t ny, int32_t nz)
{
    const double height = 2.0 * g_view_half_size[1], width = 2.0 * g_view_half_size[0];
    // The 1 in the list keeps the divisor positive for an empty grid. A window 1000 wide at zoom 1
    // with a largest count of 350 gives a radius of 2 pixels.
    const double n = std::max({nx, ny, nz, 1});
    return std::min(height, std::max(1.0, width * g_view_zoom * 0.7 / n));
}

int pick_collect_candidates(int x, int y, PickCandidate* out, int capacity, double* largest)
{
    *largest = kNoDepth;
    // The worker is cutting the lines: they are not read now.
    if (g_view_work_busy || !g_work_defined || g_cur_work < 0 || g_cur_work >= WORK_MAX)
        return 0;
    const WorkModel* w = &g_works[g_cur_work];
    if (w->nx < 2 || w->ny < 2 || w->nz < 2 || !w->coord_x)
        return 0;
    const double r = pick_radius(w->nx, w->ny, w->nz);
    const double* coords[3] = {w->coord_x, w->coord_y, w->coord_z};
    // Families in the walk's order: Z lines (y outer, x inner), X lines (z, y), Y lines (x, z).
    struct Family {
        // axis is the direction the boundaries run along; outer and inner index both coords and n
        // for the other two directions.
        int code, axis, outer, inner;
        const int32_t* counts;
        double* depths;
        uint8_t* colours;
        int32_t* ids;
        int32_t stride;
    };
    const Family fams[3] = {
        {2, 2, 1, 0, w->z_counts, w->z_depths, w->z_colours, w->z_ids, w->stride_z},
        {0, 0, 2, 1, w->x_counts, w->x_depths, w->x_colours, w->x_ids, w->stride_x},
        {1, 1, 0, 2, w->y_counts, w->y_depths, w->y_colours, w->y_ids, w->stride_y},
    };
    const int32_t n[3] = {w->nx, w->ny, w->nz};
    int count = 0;
    for (const Family& f : fams) {
        for (int32_t o = 0; o < n[f.outer]; ++o)
            for (int32_t i = 0; i < n[f.inner]; ++i) {
                const int32_t k = o * n[f.inner] + i;
                DexelLine line = dexel_line(k, f.stride, f.counts, f.depths, f.colours, f.ids);
                for (int32_t e = 0; e < line.count; ++e) {
                    double g[3], p[3], scene[3], sp[2], depth, dist;
                    g[f.outer] = coords[f.outer][o];
                    g[f.inner] = coords[f.inner][i];
                    // The grid fixes two coordinates and the boundary supplies the third.
                    g[f.axis] = line.depths[e];
                    mesh_xform_vertex(w, 0, g, p);
                    pick_table_point_to_scene(p, scene);
                    pick_project_to_window(scene, &depth, sp);
                    if (!near_click(sp, x, y, r, &dist))
                        continue;
                    PickCandidate& c = out[count];
                    // The stored point is the one before the table turn and shift, so it stays
                    // valid when the machine or the view moves.
                    std::copy(p, p + 3, c.point);
                    c.depth = depth;
                    c.screen = dist / g_view_scale * g_view_zoom;
                    c.line_no = line.ids ? line.ids[e] : 0;
                    c.cell[0] = f.code, c.cell[1] = o, c.cell[2] = i, c.cell[3] = k, c.cell[4] = e;
                    *largest = std::max(*largest, depth);
                    // The check follows the write, so capacity must be at least 1. A full buffer
                    // ends the walk early, and largest then covers only what was collected so far.
                    if (++count >= capacity)
                        return count;
                }
            }
    }
    return count;
}

int pick_collect_vice_vertices(int x, int y, PickCandidate* out, int capacity, double* largest)
{
    *largest = kNoDepth;
    int count = 0;
    for (int v = 0; v < MACH_MAX_VICE; ++v) {
        const MachineModel& m = g_machine_models.vices[v];
        if (!m.facets)
            continue;
        for (int f = 0; f < m.count; ++f)
            for (int k = 0; k < 3; ++k) {
                // A vertex shared by several facets is collected once for each and takes that many
                // places in the buffer.
                const double* p = &m.facets[f].tri[3 * k];
                double scene[3], sp[2], depth;
                pick_table_point_to_scene(p, scene);
                pick_project_to_window(scene, &depth, sp);
                const double dist = std::hypot(sp[0] - x, sp[1] - y);
                if (!(dist < 20.0))
                    continue;
                PickCandidate& c = out[count];
                std::copy(p, p + 3, c.point);
                c.depth = depth;
                c.screen = dist / g_view_scale * g_view_zoom;
                c.line_no = 0;
                std::fill(c.cell, c.cell + 5, 0);
                *largest = std::max(*largest, depth);
                if (++count >= capacity)
                    return count;
            }
    }
    return count;
}

int pick_choose(const PickCandidate* c, int count, double largest, const int* filter)
{
    int best = -1;
    double best_value = 0.0;
    for (int k = 0; k < count; ++k) {
        bool skip = false;
        for (int a = 0; a < 3 && filter; ++a)
            skip = skip || (filter[a] && c[k].point[a] != g_pick_point[a]);
        if (skip)
            continue;
        // Not negative, because largest is the maximum over these same candidates. With largest 5,
        // a candidate at screen 1 and depth 5 scores 1 and beats one at screen 0 and depth 3,
        // which scores 2.
        const double dd = largest - c[k].depth;
        const double value = std::sqrt(c[k].screen * c[k].screen + dd * dd);
        // The strict comparison keeps the earlier candidate on a tie.
        if (best < 0 || value < best_value)
            best = k, best_value = value;
    }
    return best;
}

int view_pick_driver(int x, int y, int vices)
{
    std::vector<PickCandidate> c;
    double largest = kNoDepth;
    int count;
    if (vices || !g_work_defined) {
        c.resize(PICK_MAX_VICE_CANDIDATES);
        count = pick_collect_vice_vertices(x, y, c.data(), PICK_MAX_VICE_CANDIDATES, &largest);
    } else {
        c.resize(PICK_MAX_CANDIDATES);
        count = pick_collect_candidates(x, y, c.data(), PICK_MAX_CANDIDATES, &largest);
    }
    if (count == 0)
        return 0;
    const int k = pick_choose(c.data(), count, largest, g_pick_axis_filter);
    // The filters can reject every candidate; the previous pick then stays as it was.
    if (k < 0)
        return 0;
    const PickCandidate& win = c[(size_t)k];
    // Picking the same point again counts as a hit but leaves the line number and g_points_option
    // alone.
    if (win.point[0] == g_pick_point[0] && win.point[1] == g_pick_point[1] && win.point[2] == g_pick_point[2])
        return 1;
    std::copy(win.point, win.point + 3, g_pick_point);
    g_picked_line_no = win.line_no;
    g_points_option = 2;
    return 1;
}

int pick_nearest(int x, int y, double out[3], int32_t cell[5])
{
    std::vector<PickCandidate> c(PICK_MAX_CANDIDATES);
    double largest;
    const int count = pick_collect_candidates(x, y, c.data(), PICK_MAX_CANDIDATES, &largest);
    // With count 0 this returns -1, so out and cell stay unwritten when nothing is near.
    const int k = pick_choose(c.data(), count, largest, nullptr);
    if (k < 0)
        return 0;
    std::copy(c[(size_t)k].point, c[(size_t)k].point + 3, out);
    if (cell)
        std::copy(c[(size_t)k].cell, c[(size_t)k].cell + 5, cell);
    return 1;
}
