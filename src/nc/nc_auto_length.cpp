// Automatic tool-length offset from the current tool.
#include "nc/nc_auto_length.h"

#include <cstdlib>
#include <cstring>

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "nc/nc_state.h"

// Turns the tool in the spindle into a length offset and parses the values that go with it. One
// geometry function measures from the chosen base point; the full offset function stores its
// result in the H tables and the active offset, while the entry function refreshes a single table
// value. The TOOL CALL tail must be read before the offset is computed, because its DL may become
// the wear part.
double g_tool_call_dl = 0;
double g_tool_call_dr = 0;
double g_check_len_shift = 0;

namespace {

bool ball_like() { return g_cur_tool.type == TOOL_BALL || g_cur_tool.type == TOOL_TAPERBALL; }

// R-HEIGHT applies only to a flat-bottomed tool with a corner radius.
bool r_height_applies() { return g_cur_tool.corner_radius > 0 && g_cur_tool.bottom_angle == 0; }

}  // namespace

double nc_auto_length_geometry(double* wear) {
    double geometry = 0, dl_wear = 0;
    switch (g_tool_base_point) {
    case BASE_BALL_CENTER:
        if (ball_like()) geometry = g_cur_tool.corner_radius;
        break;
    case BASE_F_CENTER:
        geometry = g_cur_tool_state.corner_centre_z;
        break;
    case BASE_R_HEIGHT:
        if (r_height_applies()) geometry = g_cur_tool.corner_radius;
        break;
    case BASE_LENGTH_TOP:
        geometry = g_cur_tool_length.value[0];
        break;
    case BASE_ARBOR_TOP:
        geometry = g_tool_profile_height;
        break;
    default:
        break;
    }
    // Only the two top-based points are shifted down to the position chosen by g_auto_length_base:
    // a ball tool of length 100 and corner radius 5 gives 95 with base 1.
    bool top_based = g_tool_base_point == BASE_LENGTH_TOP || g_tool_base_point == BASE_ARBOR_TOP;
    if (top_based) {
        switch (g_auto_length_base) {
        case 0:
            dl_wear = g_tool_call_dl;
            break;
        case 1:
            if (ball_like()) geometry -= g_cur_tool.corner_radius;
            break;
        case 2:
            geometry -= g_cur_tool_state.corner_centre_z;
            break;
        case 3:
            if (r_height_applies()) geometry -= g_cur_tool.corner_radius;
            break;
        default:
            break;
        }
    }
    if (wear) *wear = dl_wear;
    return geometry;
}

void nc_auto_length_offset() {
    int t = g_cur_tool_no;
    double wear = 0;
    double geometry = nc_auto_length_geometry(&wear);
    g_h_code = t;
    // The bound protects the tables; they hold floats, while the active offset below keeps double
    // precision.
    if (t >= 0 && t < CTL_OFFSET_ENTRIES) {
        g_len_offsets[t] = static_cast<float>(geometry);
        g_len_wear[t] = static_cast<float>(wear);
    }
    g_len_offset = geometry + wear;
    // The holder offset goes into the active offset only, so the table entry stays without it.
    if (g_tool_base_point == BASE_ARBOR_TOP) g_len_offset += g_machine_def.tool_holder_offset;
    g_check_len_shift = g_len_offset;
}

void nc_read_tool_call_tail(const char* tail) {
    g_tool_call_dl = 0;
    g_tool_call_dr = 0;
    const char* p = tail;
    // Two passes accept DL and DR in either order: "S2000 DL+0.5 DR-0.1" gives 0.5, -0.1 and speed
    // 2000.
    for (int k = 0; k < 2; k++) {
        p = std::strchr(p, 'D');
        if (!p) break;
        p++;
        if (*p == 'L') g_tool_call_dl = std::strtod(p + 1, nullptr);
        else if (*p == 'R') g_tool_call_dr = std::strtod(p + 1, nullptr);
    }
    // Without an S word the earlier spindle speed stays in force.
    if (const char* s = std::strchr(tail, 'S')) {
        g_spindle_speed = std::atoi(s + 1);
        g_spindle_speed_d = g_spindle_speed;
    }
}

int tool_find_by_name(const char* name, int len) {
    if (!g_tools || len < 0) return 0;
    for (int t = 1; t <= g_max_tool; t++) {
        const ToolDef& d = g_tools[t];
        // Comparing lengths first keeps "EM1" from matching "EM10", and name needs no terminator.
        if (d.defined && d.name && std::strlen(d.name) == static_cast<size_t>(len) &&
            std::strncmp(d.name, name, static_cast<size_t>(len)) == 0)
            return t;
    }
    return 0;
}

void nc_auto_length_entry(int h)
{
    // Only geometry is refreshed; the wear entry and the active offset keep their values.
    if (g_h_code_auto && h >= 1 && h < CTL_OFFSET_ENTRIES && h == g_cur_tool_no && g_cur_tool.defined)
        g_len_offsets[h] = static_cast<float>(nc_auto_length_geometry(nullptr));
}
