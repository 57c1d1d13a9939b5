// The current tool's recipe as swept convex parts: the same parts, bases and radii the per-line
// cut of a pose takes (work/dexel_cut.cpp, work/cut_fast.cpp), each with its sweep.
#include "work/sweep.h"

#include "work/sweep_eval.h"

#include "defs/tool_select.h"
#include "work/cut_state.h"
#include "work/dexel_cut.h"

#include <atomic>

namespace {

// Plans are made by several cutting threads at once.
std::atomic<uint64_t> g_plan_serial{0};

} // namespace

bool sweep_tool_exact()
{
    const ToolDef& t = g_cur_tool;
    return !(t.type == TOOL_TTHROW || t.type == TOOL_RADIUS || t.type == TOOL_STL ||
             t.corner_radius < 0.0f);
}

void sweep_tool_plan(const DexelView& v, double radius, double radius_sq, SweptTool* out)
{
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    const double* A = v.axis_v;
    SweptTool& s = *out;
    s.lower_n = 0;
    s.has_upper = false;
    s.has_neck = st.has_neck != 0;
    s.capsule = false;
    s.shank_rows_same = false;
    s.shank_cols_same = false;
    s.serial = g_plan_serial.fetch_add(1, std::memory_order_relaxed) + 1;
    // An arc takes the parts at its two poses (the lines it turns them onto are no grid lines).
    s.arc = v.sweep == SWEEP_ARC;
    const bool pieces = !s.arc;
    auto lower = [&](int32_t kind, const double* P, double r, double k, double len) {
        sweep_part_plan(v, kind, P, A, r, k, len, &s.lower[s.lower_n++], pieces, pieces);
    };
    auto upper = [&](const double* P, double r, bool have, double len) {
        if (dexel_upper_is_shank()) {
            sweep_part_plan(v, SWEEP_SHANK, P, A, r, 0.0, 0.0, &s.upper, pieces, pieces);
            s.has_upper = true;
        } else if (have) {
            sweep_part_plan(v, SWEEP_CYLINDER, P, A, r, 0.0, len, &s.upper, pieces, pieces);
            s.has_upper = true;
        }
    };
    if (t.type == TOOL_BALL && dexel_upper_is_shank() && !s.arc) {
        // The ball and its shank share their base: lower[0] holds both at the two poses.
        s.capsule = true;
        s.lower_n = 1;
        sweep_part_plan(v, SWEEP_SPHERE, v.p_1, A, radius_sq, 0.0, 0.0, &s.lower[0], false);
        s.lower[0].r = radius;
        sweep_capsule_plan(v, v.p_1, A, radius, &s.cap);
        for (int k = 0; k < 3; k++)
            s.cap_d[k] = v.sweep_d[k];
        const double dd = s.cap_d[0] * s.cap_d[0] + s.cap_d[1] * s.cap_d[1];
        s.cap_inv_dd = dd > 0.0 ? 1.0 / dd : 0.0;
        s.cap_dh = A[0] * s.cap_d[0] + A[1] * s.cap_d[1];
        // The plate's move fraction and offset must not change along a either.
        const SweepCapsule& c = s.cap;
        s.shank_rows_same = s.lower[0].at1.across && A[1] == 0.0 &&
                            (!c.plate || (c.pl[0][0] == 0.0 && c.pl[2][0] == 0.0));
        s.shank_cols_same = s.lower[0].at1.across && A[0] == 0.0 && !s.has_neck &&
                            (!c.plate || (c.pl[0][1] == 0.0 && c.pl[2][1] == 0.0));
    } else if (t.type == TOOL_BALL) {
        lower(SWEEP_SPHERE, v.p_1, radius_sq, 0.0, 0.0);
        const double L = dexel_upper_length();
        upper(v.p_1, radius, st.corner_centre_z < L, L - st.corner_centre_z);
    } else if (t.type == TOOL_FLAT || t.type == TOOL_VERTICAL) {
        // The cutter is the flat's upper body, under its row state.
        upper(v.p_tip, (double)t.diameter / 2.0, dexel_flat_has_cutter(), dexel_upper_length());
    } else {
        if (t.type == TOOL_OVAL)
            lower(SWEEP_ELLIPSOID, v.p_tip, st.oval_a, st.oval_b, st.oval_low_z);
        else if (st.bottom_z_at_centre > 0.0)
            lower(SWEEP_CONE, v.p_tip, st.tip_flat_r, 1.0 / st.bottom_slope, st.bottom_z_at_centre);
        else if (st.corner_centre_rho > 0.0)
            lower(SWEEP_CYLINDER, v.p_tip, st.corner_low_rho, 0.0, st.corner_centre_z);
        else if (t.type == TOOL_TAPERBALL)
            lower(SWEEP_SPHERE, v.p_1, st.corner_r2, 0.0, 0.0);
        if (t.type != TOOL_TAPERBALL && st.corner_high_rho > st.corner_centre_rho)
            lower(SWEEP_TORUS, v.p_2, st.corner_low_rho, st.corner_r, 0.0);
        if (g_cur_tool_radius > st.corner_high_rho)
            lower(SWEEP_CONE, v.p_3, st.corner_high_rho, 1.0 / st.side_slope,
                  st.flute_z - st.corner_high_z);
        const double L = dexel_upper_length();
        upper(v.p_4, radius, L > st.flute_z, L - st.flute_z);
    }
    if (s.has_neck)
        sweep_part_plan(v, SWEEP_SHANK, v.p_5, A, st.neck_r, 0.0, 0.0, &s.neck, pieces, pieces);
    s.left_cut = v.sweep_left_cut;
    if (s.arc)
        sweep_arc_plan(v, &s);
}

void sweep_tool_rows(const SweptTool& t, double y, SweptRows* out)
{
    sweep_tool_rows_inline(t, y, out);
}

// Flattened: the per-line cut calls it for every line under a swept tool.
[[gnu::flatten]] int32_t sweep_tool_line(const SweptTool& t, const SweptRows& rows,
                                         CutRowState* state, double x, double y, double out[6])
{
    return sweep_tool_line_inline(t, rows, state, x, y, out);
}
