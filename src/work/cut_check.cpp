#include "work/cut_check.h"

#include "defs/settings.h"
#include "defs/tool_select.h"
#include "work/alarm_flags.h"
#include "work/cut_state.h"

#include <algorithm>
#include <cmath>

double g_need_height = 0.0;
double g_need_chip_width = 0.0;

CheckTerms work_check_terms()
{
    return {g_cut_plane, g_cut_axis_len, g_cut_flute_reach, g_cut_points[0], g_cut_axis,
            g_cut_axis_len_sq};
}

void work_check_length(CutCheck* found, const CheckTerms& t, int32_t k, double line_value,
                       const double removed[], int32_t n)
{
    const int32_t mode = g_check_switches.cut_length_mode;
    if (mode <= 0 || n <= 0)
        return;
    // The distance from the tip plane is linear along the line, and each rounding of it keeps
    // the order of the depths: of all the removed ends, the shallowest and the deepest are
    // the farthest from the plane.
    double lo = removed[0], hi = removed[0];
    for (int32_t i = 1; i < n; i++) {
        lo = std::min(lo, removed[i]);
        hi = std::max(hi, removed[i]);
    }
    for (const double end : {lo, hi}) {
        const double reach = std::fabs(t.plane[k] * end + line_value);
        if (mode >= 2) {
            if (reach > t.flute_reach)
                found->over_length = true;
            continue;
        }
        // The height is the reach over the axis length, and the division keeps the order: a
        // reach no larger than one measured at the same length needs no larger height.
        if (t.axis_len == found->reach_len && reach <= found->reach)
            continue;
        if (const double h = reach / t.axis_len; !(h < found->need_height))
            found->need_height = h;
        found->reach = reach;
        found->reach_len = t.axis_len;
    }
}

namespace {

double chip_dist_sq(const CheckTerms& t, int32_t a, int32_t b, int32_t k, double coord_a,
                    double coord_b, double v)
{
    const AxisDistTerms d =
        dexel_axis_dist_terms(t.p1, t.axis, t.axis_len_sq, a, b, k, coord_a, coord_b, v);
    // On the axis of a tilted tool the sum can round to just below 0, and its square root
    // would turn the measured chip width into NaN.
    return std::max(d.ut_sq + d.two_ts + d.d_sq, 0.0);
}

} // namespace

void work_check_chip(CutCheck* found, const CheckTerms& t, int32_t a, int32_t b, int32_t k,
                     double coord_a, double coord_b, const double removed[], int32_t n)
{
    const int32_t mode = g_check_switches.cut_chip_mode;
    if (mode == 1) {
        for (int32_t i = 0; i < n; i++) {
            const double m = g_cur_tool_radius -
                             std::sqrt(chip_dist_sq(t, a, b, k, coord_a, coord_b, removed[i]));
            if (!(m < found->need_chip_width))
                found->need_chip_width = m;
        }
    } else if (mode >= 2) {
        for (int32_t i = 0; i < n; i++)
            if (g_cur_tool_state.vertical_r2 > chip_dist_sq(t, a, b, k, coord_a, coord_b, removed[i]))
                found->over_chip = true;
    }
}

void work_check_take(const CutCheck& found)
{
    g_need_height = std::max(g_need_height, found.need_height);
    g_need_chip_width = std::max(g_need_chip_width, found.need_chip_width);
    if (found.over_length)
        g_chk_cut_flags.over_length = 1;
    if (found.over_chip)
        g_chk_cut_flags.over_chip = 1;
}
