#include "sim/sim_travel.h"

#include <algorithm>
#include <cmath>

#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_select.h"
#include "kin/kin_interp.h"
#include "sim/sim_move.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;

// How far the current tool reaches along its axis from the tip (lo below it, hi above) and
// round it.
struct ToolExtent {
    double lo, hi, radius;
};

// Whether a check judges the holder at the steps' poses: its crash in the material (a turning
// step's depth is taken where the step ends) or its meeting the vice, the tables or the basic
// model. A holder that only measures or cuts is swept through each step whatever its count.
bool holder_judged()
{
    const CheckSwitches& c = g_check_switches;
    if (!g_cur_arbor.present)
        return false;
    if (c.arbor_check_mode >= 3)
        return true;
    for (int p = PAIR_ARBOR_VICE; p <= PAIR_ARBOR_BASIC; p++)
        if (c.pair[p] >= 1)
            return true;
    return false;
}

ToolExtent tool_extent()
{
    const ToolDef& t = g_cur_tool;
    const ToolState& st = g_cur_tool_state;
    ToolExtent e{0.0, std::max({(double)g_cur_tool_length.value[0], (double)t.flute_length, st.stack_z[0]}),
                 std::max({g_cur_tool_radius, st.body_r, st.neck_r})};
    if (holder_judged())
        for (int i = 0; i < 12; i++) {
            e.hi = std::max(e.hi, st.stack_z[i]);
            e.radius = std::max(e.radius, st.stack_r[i]);
        }
    if (t.type == TOOL_TTHROW)
        e.radius = std::max(e.radius, (double)t.upper_diameter / 2.0);
    if (t.type == TOOL_STL) {
        const ToolModel& m = g_tool_model;
        e.lo = std::min(e.lo, m.box_min[2]);
        e.hi = std::max(e.hi, m.box_max[2]);
        for (const double x : {m.box_min[0], m.box_max[0]})
            for (const double y : {m.box_min[1], m.box_max[1]})
                e.radius = std::max(e.radius, std::hypot(x, y));
    }
    return e;
}

}  // namespace

SimToolTravel sim_move_tool_travel(const double d[5], bool mach_move, const double m0[5],
                                   const double m1[5])
{
    const double along[5] = {d[0], d[1], d[2], 0.0, 0.0};
    const double unit[2] = {1.0, 1.0};
    const double path = sim_move_length(along, mach_move, unit, unit);
    if (d[3] == 0.0 && d[4] == 0.0)
        return {path, path};
    double r0[2], r1[2];
    kin_rotary_radii(m0, r0);
    kin_rotary_radii(m1, r1);
    const double own = sim_move_length(d, mach_move, r0, r1);
    const ToolExtent e = tool_extent();
    double axis = own * own, any = axis;
    // The distance from an axis is convex along the tool's axis: the ends of what it reaches
    // hold the largest radii, and the side lies at most the tool's radius farther out, as far as
    // the turn tilts the axis.
    for (const double up : {e.lo, 0.0, e.hi}) {
        double a0[2], a1[2];
        kin_tool_radii(m0, up, r0, a0);
        kin_tool_radii(m1, up, r1, a1);
        double on_axis = path * path, off_axis = on_axis;
        for (int j = 0; j < 2; j++) {
            const double k = (r0[j] + r1[j]) * k_pi / 360.0;
            const double side = e.radius * (a0[j] + a1[j]) * k_pi / 360.0;
            on_axis += (d[3 + j] * k) * (d[3 + j] * k);
            off_axis += (d[3 + j] * (k + side)) * (d[3 + j] * (k + side));
        }
        axis = std::max(axis, on_axis);
        any = std::max(any, off_axis);
    }
    return {std::sqrt(axis), std::sqrt(any)};
}
