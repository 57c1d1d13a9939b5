#include "work/cut_deep.h"

#include "defs/tool_select.h"
#include "geom/tri.h"
#include "work/dexel_cut.h"

#include <algorithm>
#include <functional>
#include <cmath>

namespace {

// The current tool's recipe on view v, every part less e all round its side and the tool's end
// face e higher (junctions inside the tool stay), each part handed to `take` with its base point
// (view order), kind and size as work/sweep.h takes them.
struct Planner {
    const DexelView& v;
    std::function<void(int32_t kind, const double base[3], double r, double k, double len)> take;

    // A part at the view's point P, its base lifted `lift` up the axis; parts left with no
    // size are left out (a cone widening from a point has a size).
    void add(int32_t kind, const double P[3], double lift, double r, double k, double len)
    {
        if (!(r > 0.0) && !(kind == SWEEP_CONE && r == 0.0 && k > 0.0))
            return;
        if ((kind == SWEEP_CYLINDER || kind == SWEEP_CONE) && !(len > 0.0))
            return;
        const double* A = v.axis_v;
        const double base[3] = {P[0] + lift * A[0], P[1] + lift * A[1], P[2] + lift * A[2]};
        take(kind, base, r, k, len);
    }
    // A cone of radius r0 + k t over len whose side comes in by e (square to it) and whose
    // base, where it is the tool's end, rises by `lift`: where the smaller side would have no
    // radius it starts higher, at its own point (a drill's point moves up the axis by e over
    // the sine of its half angle, and the smaller cone is as pointed).
    void cone(const double P[3], double r0, double k, double len, double e, double lift)
    {
        const double r = r0 - e * std::sqrt(1.0 + k * k);
        double h0 = lift;
        if (k > 0.0 && r + k * h0 < 0.0)
            h0 = -r / k;
        add(SWEEP_CONE, P, h0, std::fmax(0.0, r + k * h0), k, len - h0);
    }
    void upper(const double P[3], double r, bool have, double len, double lift)
    {
        if (dexel_upper_is_shank())
            add(SWEEP_SHANK, P, lift, r, 0.0, 0.0);
        else if (have)
            add(SWEEP_CYLINDER, P, lift, r, 0.0, len - lift);
    }
    void recipe(double radius, double e)
    {
        const ToolDef& t = g_cur_tool;
        const ToolState& st = g_cur_tool_state;
        if (t.type == TOOL_BALL) {
            const double r = radius - e;
            if (r > 0.0)
                add(SWEEP_SPHERE, v.p_1, 0.0, r * r, 0.0, 0.0);
            const double L = dexel_upper_length();
            upper(v.p_1, r, st.corner_centre_z < L, L - st.corner_centre_z, 0.0);
        } else if (t.type == TOOL_FLAT || t.type == TOOL_VERTICAL) {
            // The end face is the upper body's base.
            upper(v.p_tip, (double)t.diameter / 2.0 - e, dexel_flat_has_cutter(),
                  dexel_upper_length(), e);
        } else {
            if (t.type == TOOL_OVAL)
                add(SWEEP_ELLIPSOID, v.p_tip, e, st.oval_a - e, st.oval_b - e, st.oval_low_z - e);
            else if (st.bottom_z_at_centre > 0.0)
                cone(v.p_tip, st.tip_flat_r, 1.0 / st.bottom_slope, st.bottom_z_at_centre, e, e);
            else if (st.corner_centre_rho > 0.0)
                add(SWEEP_CYLINDER, v.p_tip, e, st.corner_low_rho, 0.0, st.corner_centre_z - e);
            else if (t.type == TOOL_TAPERBALL && st.corner_r > e)
                add(SWEEP_SPHERE, v.p_1, 0.0, (st.corner_r - e) * (st.corner_r - e), 0.0, 0.0);
            // The tube less e about the same circle.
            if (t.type != TOOL_TAPERBALL && st.corner_high_rho > st.corner_centre_rho)
                add(SWEEP_TORUS, v.p_2, e, st.corner_low_rho, st.corner_r - e, 0.0);
            // A taper straight from the end's rim (no corner, no bottom angle) has the end face
            // for its base, which rises as the upper body's does.
            if (g_cur_tool_radius > st.corner_high_rho)
                cone(v.p_3, st.corner_high_rho, 1.0 / st.side_slope,
                     st.flute_z - st.corner_high_z, e, st.corner_high_z > 0.0 ? 0.0 : e);
            const double L = dexel_upper_length();
            upper(v.p_4, radius - e, L > st.flute_z, L - st.flute_z, 0.0);
        }
        if (st.has_neck)
            add(SWEEP_SHANK, v.p_5, 0.0, st.neck_r - e, 0.0, 0.0);
    }
};

// Depth of p inside the mesh: its distance to the nearest facet where the facets wind round it.
double mesh_depth(const DeepTool& t, const double p[3])
{
    // Inside: 4 pi; on a face, where the depth is 0 anyway, 2 pi.
    if (!(geom_mesh_winding(t.facets, t.facet_count, p) > 6.283185307179586))
        return 0.0;
    double best = INFINITY;
    for (size_t f = 0; f < t.facet_count; f++)
        best = std::min(best, geom_point_triangle_dist2(t.facets + 9 * f, p));
    return std::sqrt(best);
}

// The deepest p lies inside the mesh at the poses along the step: the mesh at move fraction s
// back from the pose holds p where the mesh at the pose holds p + s move.
double swept_mesh_depth(const DeepTool& t, const double p[3])
{
    auto at = [&](double s) {
        const double q[3] = {p[0] + s * t.move[0], p[1] + s * t.move[1], p[2] + s * t.move[2]};
        return mesh_depth(t, q);
    };
    if (t.move[0] == 0.0 && t.move[1] == 0.0 && t.move[2] == 0.0)
        return at(0.0);
    // Samples along the step, then a golden-section search about the best of them.
    constexpr int SAMPLES = 8;
    int best = 0;
    double depth = at(0.0);
    for (int j = 1; j <= SAMPLES; j++) {
        const double d = at((double)j / SAMPLES);
        if (d > depth) {
            depth = d;
            best = j;
        }
    }
    double lo = std::max(0.0, (best - 1.0) / SAMPLES), hi = std::min(1.0, (best + 1.0) / SAMPLES);
    const double g = 0.6180339887498949;
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    double fa = at(a), fb = at(b);
    for (int k = 0; k < 24; k++) {
        if (fa >= fb) {
            hi = b;
            b = a;
            fb = fa;
            a = hi - g * (hi - lo);
            fa = at(a);
        } else {
            lo = a;
            a = b;
            fa = fb;
            b = lo + g * (hi - lo);
            fb = at(b);
        }
    }
    return std::max({depth, fa, fb});
}

// Whether a piece [lo, hi] of the line at (x, y) holds a point deeper than the crash depth
// inside the swept mesh.
bool mesh_piece_deep(const DeepTool& t, double x, double y, double lo, double hi)
{
    for (const double s : {hi, lo, 0.5 * (lo + hi)}) {
        double p[3];
        p[t.axes[0]] = x;
        p[t.axes[1]] = y;
        p[t.axes[2]] = s;
        if (swept_mesh_depth(t, p) > WORK_CRASH_DEPTH)
            return true;
    }
    return false;
}

} // namespace

void work_deep_mesh(const DexelView& v, const double* facets, size_t count, const double* move,
                    DeepTool* out)
{
    out->n = -2;
    out->facets = facets;
    out->facet_count = count;
    for (int k = 0; k < 3; k++)
        out->move[k] = move ? move[k] : 0.0;
    out->axes[0] = v.axis_a;
    out->axes[1] = v.axis_b;
    out->axes[2] = v.line_axis;
}

void work_deep_plan(const DexelView& v, double radius, DeepTool* out)
{
    out->n = 0;
    out->sweep = v.sweep;
    out->along = v.sweep_d[2];
    if (!sweep_tool_exact()) {
        out->n = -1;
        return;
    }
    Planner p{v, [&](int32_t kind, const double base[3], double r, double k, double len) {
                  if (out->n < 6)
                      sweep_part_plan(v, kind, base, v.axis_v, r, k, len, &out->parts[out->n++],
                                      v.sweep == SWEEP_ACROSS, false);
              }};
    p.recipe(radius, WORK_CRASH_DEPTH);
}

void work_tool_outline(const DexelView& v, double radius, ToolOutline* out)
{
    out->n = 0;
    if (!sweep_tool_exact())
        return;
    Planner p{v, [&](int32_t kind, const double base[3], double r, double k, double len) {
                  if (out->n >= 6)
                      return;
                  double h0 = 0.0;
                  for (int c = 0; c < 3; c++)
                      h0 += (base[c] - v.p_tip[c]) * v.axis_v[c];
                  // A sphere's size is its squared radius; a torus of no ring is a sphere.
                  if (kind == SWEEP_TORUS && !(r > 0.0))
                      out->parts[out->n++] = {SWEEP_SPHERE, h0 + k, k, 0.0, 0.0, k * k};
                  else
                      out->parts[out->n++] = {kind, h0, r, k, len, kind == SWEEP_SPHERE ? r : 0.0};
              }};
    p.recipe(radius, 0.0);
}

bool work_deep_line(const DeepTool& t, double x, double y, const double* pieces, int32_t n)
{
    if (t.n == -2) {
        for (int32_t k = 0; k + 1 < n; k += 2)
            if (mesh_piece_deep(t, x, y, pieces[k], pieces[k + 1]))
                return true;
        return false;
    }
    if (t.n < 0)
        return n > 0;
    for (int32_t i = 0; i < t.n; i++) {
        const SweptPart& p = t.parts[i];
        SweepHull h{false, 0.0, 0.0};
        const PartRow row1 = part_row(p.at1, y);
        if (t.sweep == SWEEP_ACROSS) {
            const PartRow row0 = part_row(p.at0, y);
            sweep_part_hull(p, row1, &row0, x, y, &h);
        } else {
            sweep_part_hull(p, row1, nullptr, x, y, &h);
        }
        if (!h.any)
            continue;
        double lo = h.lo, hi = h.hi;
        if (t.sweep == SWEEP_ALONG) {
            if (t.along > 0.0)
                lo -= t.along;
            else
                hi -= t.along;
        }
        for (int32_t k = 0; k + 1 < n; k += 2)
            if (std::fmax(lo, pieces[k]) < std::fmin(hi, pieces[k + 1]))
                return true;
    }
    return false;
}
