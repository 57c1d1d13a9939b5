// The current tool's state and the shared STL tool model.
#include <cstdlib>

#include "defs/tool_select.h"

// Holds the working state of the current tool and the one STL model shared by the tools.
ToolDef g_cur_tool;
ToolLength g_cur_tool_length;
ArborDef g_cur_arbor;
ToolOptFeed g_cur_tool_optf;
float g_cur_arbor_shift = 0;
int32_t g_cur_tool_pen = 0;
uint8_t g_cut_pen_code = 0;
uint8_t g_cut_end_colours[2] = {0, 0};
ToolState g_cur_tool_state;
double g_cur_tool_radius = 0;
ToolModel g_tool_model;
char g_tool_model_path[TOOL_MODEL_PATH_SIZE];
std::atomic<uint8_t> g_tool_redraw{0};
double g_tool_clearance = 0;
double g_tool_reach = 0;

// Clearing pointer and count makes a repeated call harmless; facets must come from malloc. The
// path stays.
void tool_model_free() {
    std::free(g_tool_model.facets);
    g_tool_model.facets = nullptr;
    g_tool_model.count = 0;
}
