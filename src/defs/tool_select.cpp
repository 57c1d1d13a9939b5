// tool_select: makes one tool of the table current.
#include "defs/tool_select.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "defs/cfg_hooks.h"
#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/mach_model.h"
#include "defs/nc_modal.h"
#include "defs/plugin_flags.h"
#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "defs/stl.h"

namespace {

bool auto_length_on() { return g_auto_length_offset != 0 || g_auto_tool_offset != 0; }

// Copies the records of tool n; a number outside the table reads as an empty slot.
void copy_records(int32_t n) {
    if (tool_number_valid(n)) {
        g_cur_tool = g_tools[n];
        g_cur_tool_length = g_tool_lengths[n];
        g_cur_arbor = g_tool_arbors[n];
        g_cur_tool_optf = g_tool_optf[n];
    } else {
        g_cur_tool = ToolDef{};
        g_cur_tool_length = ToolLength{};
        g_cur_tool_length.sub_value = -1;
        g_cur_arbor = ArborDef{};
        g_cur_tool_optf = ToolOptFeed{};
    }
}

void take_shift_and_pen(int32_t n) {
    bool valid = tool_number_valid(n);
    float shift = valid ? g_tool_arbor_shift[n] : 0;
    int32_t pen = valid ? g_tool_pens[n] : 0;
    g_cur_arbor_shift = n == 0 && shift == TOOL_SHIFT_RESET_MARKER ? 0 : shift;
    // Tool 0 with a negative pen is the NC reset's "keep the pen" marker.
    if (n > 0 || pen >= 0) {
        g_cur_tool_pen = pen;
        g_cut_pen_code = static_cast<uint8_t>(std::clamp(pen, 0, 15) << 4);
        g_cut_end_colours[0] = g_cut_end_colours[1] = g_cut_pen_code;
    }
}

// Holder and shank diameters widened by the arbor clearance; only the copies change.
void widen_by_clearance() {
    ToolLength& len = g_cur_tool_length;
    if (len.kind >= 2 && len.kind <= 9) len.value[5] = tool_effective_diameter(len.value[5]);
    ArborDef& a = g_cur_arbor;
    if (!a.present) return;
    int count = std::clamp(a.count, 0, static_cast<int32_t>(ARBOR_MAX_STEPS));
    int diameters = a.mode == 2 ? count + 1 : count;
    for (int i = 0; i < diameters; i++) a.diameter[i] = tool_effective_diameter(a.diameter[i]);
}

// An empty model has a zero box, never the box of the model before it.
void tool_model_clear_box() {
    for (int k = 0; k < 3; k++) g_tool_model.box_min[k] = g_tool_model.box_max[k] = 0;
    util_box_corners(g_tool_model.box_min, g_tool_model.box_max, g_tool_model.corners);
}

}  // namespace

bool tool_model_load(const char* path, const double offset[3], bool placed) {
    tool_model_free();
    size_t len = path ? std::strlen(path) : size_t{TOOL_MODEL_PATH_SIZE};
    if (len < TOOL_MODEL_PATH_SIZE) std::memcpy(g_tool_model_path, path, len + 1);
    else g_tool_model_path[0] = 0;
    std::vector<StlFacet> read;
    double mn[3], mx[3];
    // A truncated or malformed model is refused whole rather than half used.
    const int count = len < TOOL_MODEL_PATH_SIZE ? stl_read_model(g_tool_model_path, offset, placed, &read, mn, mx) : 0;
    auto* facets = count > 0 && stl_facets_in_range(read.data(), count)
                       ? static_cast<StlFacet*>(std::malloc(read.size() * sizeof(StlFacet)))
                       : nullptr;
    if (facets) {
        std::memcpy(facets, read.data(), read.size() * sizeof(StlFacet));
        g_tool_model.facets = facets;
        g_tool_model.count = count;
        std::copy(mn, mn + 3, g_tool_model.box_min);
        std::copy(mx, mx + 3, g_tool_model.box_max);
        util_box_corners(g_tool_model.box_min, g_tool_model.box_max, g_tool_model.corners);
        return true;
    }
    tool_model_clear_box();
    return false;
}

void tool_select(int32_t n, double clearance) {
    copy_records(n);
    take_shift_and_pen(n);
    // A tool of the table replaces a tool 0 that a plug-in or an NC comment defined.
    if (n > 0) g_plugin_tool_flag = g_comment_tool_current = 0;

    if (!g_cur_tool.defined) {
        g_tool_gauge_length = g_machine_def.tool_holder_offset;
        g_tool_profile_height = 0;
        if (auto_length_on()) g_len_offset = 0;
        g_tool_redraw = 1;
        return;
    }

    int32_t arbor_mode = g_check_switches.arbor_clearance_mode;
    if (clearance > 0 && (arbor_mode == 1 || arbor_mode == 2)) widen_by_clearance();

    tool_shape_derive(n);
    tool_profile_build();
    if (auto_length_on()) cfg_call(g_cfg_nc_auto_length_offset);
    if (g_lathe_defined && g_auto_tool_offset && g_rot_letters[0] == 'B')
        cfg_call(g_cfg_kin_tool_length_vector, g_nc_target[3] + g_work_offset[3]);

    if (g_cur_tool.type == TOOL_STL) tool_model_load(g_cur_tool.name, g_cur_tool.import_offset, true);
    g_tool_redraw = 1;
}

void tool_select_for_look(int32_t n, double clearance) {
    const int32_t plugin_tool = g_plugin_tool_flag;
    const int comment_tool = g_comment_tool_current;
    tool_select(n, clearance);
    g_plugin_tool_flag = plugin_tool;
    g_comment_tool_current = comment_tool;
}
