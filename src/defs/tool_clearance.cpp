// Clearances that widen holder and tool diameters by the work pitch, so that a
// surface cut on the grid is not taken for a collision.
#include <cmath>

#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_select.h"

float tool_effective_diameter(float d) {
    if (g_check_switches.arbor_clearance_mode == 2)
        return static_cast<float>(d + 2 * g_check_switches.arbor_clearance);
    double p = g_work_pitch;
    double half = d / 2.0;
    return static_cast<float>(2 * std::sqrt((p / 2) * (p / 2) + (half + p) * (half + p)));
}

void tool_set_clearance(double pitch) {
    double r = g_cur_tool_radius;
    switch (g_check_switches.tool_clearance_mode) {
    case 1:
        g_tool_clearance = std::sqrt(0.25 * pitch * pitch + (pitch + r) * (pitch + r)) - r;
        break;
    case 2:
        g_tool_clearance = g_check_switches.tool_clearance;
        break;
    default:
        g_tool_clearance = 0;
        break;
    }
    g_tool_reach = r + g_tool_clearance;
}
