/*
 * Asks the loaded module for tool, length and arbor definitions and puts what it delivers into
 * entry 0 of the tool tables and into the current-tool globals. The two public functions differ in
 * the entries and the text they pass to read_tools, which runs the three take functions in turn,
 * then raises the SHIFT by the base point and selects the tool. The state codes the module returns
 * outlive the call and decide whether the next block asks again.
 */
#include "ext/nccom.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "ext/plugin_state.h"
#include "ext/reader.h"
#include "nc/nc_state.h"

namespace {

// Indices into g_comment_tool_states; read_tools tests the same three places as st[0] to st[2].
enum { STATE_TOOL, STATE_LENGTH, STATE_ARBOR };

// The SHIFT the module gave with its last tool: the base-point rise is added to it, never to
// a SHIFT already raised, so that repeated definitions do not move the tool further each time.
float s_module_shift = 0;

// The module entries of one reading form. A null entry makes its take function return with the
// stored state untouched.
struct Entries {
    ZudivirToolFn tool;
    ZudivirToolLenFn length;
    ZudivirArborFn arbor;
};

// With states 1, 0 and 2 the next block is asked for its tool and length but not for its arbor.
bool asked(int kind, bool whole_file) { return whole_file || g_comment_tool_states[kind] != 2; }

// Tool: a scratch copy of tool 0 filled by the module; kept when the module delivered one.
void take_tool(ZudivirToolFn fn, char* text, bool whole_file)
{
    if (!fn || !asked(STATE_TOOL, whole_file))
        return;
    ToolDef& t0 = g_tools[0];
    // The old name is freed and cleared before the copy, so rec and tool 0 never own the same
    // string; otherwise freeing rec.name on a refusal would leave tool 0 with a dangling pointer.
    std::free(t0.name);
    t0.name = nullptr;
    ToolDef rec = t0;
    char name[PLUGIN_TEXT_SIZE] = {};
    // state starts at 0, so a module that writes nothing counts as delivering no tool.
    int32_t type = rec.type, pen = g_tool_pens[0], state = 0;
    float e1[6] = {}, e2[2] = {}, e3[2] = {};
    float shift = g_tool_arbor_shift[0];
    fn(text, &type, &rec.diameter, e1, &rec.flat_radius, &rec.arc_radius, &rec.bottom_angle, e2, e3,
       &rec.flute_length, name, &shift, &pen, &state);
    g_comment_tool_states[STATE_TOOL] = state;
    plugin_take_tool_name(rec, name);
    rec.type = plugin_store_tool_values(rec, type, e1, e2, e3);
    if (state <= 0 || rec.type < 0) {
        std::free(rec.name);
        return;
    }
    plugin_complete_tool_shape(&rec);
    rec.defined = 1;
    t0 = rec;
    g_cur_tool = rec;
    s_module_shift = shift;
    g_tool_arbor_shift[0] = g_cur_arbor_shift = shift;
    // Four bits hold the pen, so the shifted code fits a byte: 18 is cut to 15 and gives 240, 3
    // gives 48.
    pen = std::clamp(pen, int32_t(0), int32_t(15));
    g_tool_pens[0] = g_cur_tool_pen = pen;
    g_cut_pen_code = static_cast<uint8_t>(pen << 4);
    g_comment_tool_current = 1;
    g_plugin_tool_flag = 1;
    g_cur_tool_no = 0;
    g_ready_tool_no = 0;
    // The new tool starts with the length and arbor already in entry 0; take_length and take_arbor
    // run later and replace them if the module delivers its own.
    g_cur_tool_length = g_tool_lengths[0];
    g_cur_arbor = g_tool_arbors[0];
}

void take_length(ZudivirToolLenFn fn, char* text, bool whole_file)
{
    if (!fn || !asked(STATE_LENGTH, whole_file))
        return;
    ToolLength len = g_tool_lengths[0];
    int32_t kind = static_cast<int32_t>(len.kind), state = 0;
    float d[3] = {};
    fn(text, &kind, &len.value[0], &len.value[1], &len.value[2], d, &state);
    g_comment_tool_states[STATE_LENGTH] = state;
    if (state <= 0)
        return;
    len.kind = static_cast<uint32_t>(kind);
    // d[0] is taken for every kind; d[1] and d[2] count only for TOOL_LEN_3, and other kinds keep
    // what value[3] and value[4] held.
    len.value[5] = d[0];
    if (kind == TOOL_LEN_3) {
        len.value[3] = d[1];
        len.value[4] = d[2];
    }
    g_tool_lengths[0] = len;
    g_cur_tool_length = len;
}

void take_arbor(ZudivirArborFn fn, char* text, bool whole_file)
{
    if (!fn || !asked(STATE_ARBOR, whole_file))
        return;
    ArborDef arb = g_tool_arbors[0];
    int32_t present = static_cast<int32_t>(arb.present), mode = static_cast<int32_t>(arb.mode);
    int32_t count = arb.count, state = 0;
    // The module writes straight into the copy's arrays, so a refusal leaves tool 0's arbor as it
    // was.
    fn(text, &present, &mode, &count, arb.diameter, arb.length, arb.flag, &state);
    g_comment_tool_states[STATE_ARBOR] = state;
    if (state <= 0)
        return;
    arb.present = static_cast<uint32_t>(present);
    arb.mode = static_cast<uint32_t>(mode);
    // The step count indexes the arbor arrays: a count out of range is never used as given.
    arb.count = std::clamp(count, 0, int32_t(ARBOR_MAX_STEPS));
    g_tool_arbors[0] = arb;
    g_cur_arbor = arb;
}

// SHIFT of tool 0 raised by the tool base point, as the tool table does for its tools.
float base_point_shift()
{
    const ToolDef& t = g_tools[0];
    switch (g_tool_base_point) {
    case BASE_BALL_CENTER:
        return t.type == TOOL_BALL || t.type == TOOL_TAPERBALL ? t.corner_radius : 0.0f;
    case BASE_F_CENTER:
        // The rise is read from the selected-tool state, so tool 0 is selected first.
        tool_select(0, g_work_pitch);
        return static_cast<float>(g_cur_tool_state.corner_centre_z);
    case BASE_R_HEIGHT:
        return t.corner_radius > 0 && t.bottom_angle == 0 ? t.corner_radius : 0.0f;
    case BASE_LENGTH_TOP:
        return g_tool_lengths[0].value[0];
    case BASE_ARBOR_TOP:
        tool_select(0, g_work_pitch);
        return static_cast<float>(g_tool_gauge_length);
    default:
        return 0.0f;
    }
}

void read_tools(const Entries& e, char* text, bool whole_file)
{
    const NcComPlugin& p = g_plugin_nccom;
    if (!p.handle || !p.tool || !g_nc_comment_tools || !tool_number_valid(0))
        return;
    take_tool(e.tool, text, whole_file);
    take_length(e.length, text, whole_file);
    take_arbor(e.arbor, text, whole_file);
    const int* st = g_comment_tool_states;
    // The states persist between blocks, so a length alone can still update a comment tool defined
    // earlier.
    if (!g_comment_tool_current || (st[0] <= 0 && st[1] <= 0 && st[2] <= 0))
        return;
    // With a module SHIFT of 10 and a rise of 5 this gives 15 on every block, not 15 and then 20.
    const float shift = s_module_shift + base_point_shift();
    g_tool_arbor_shift[0] = g_cur_arbor_shift = shift;
    tool_select(g_cur_tool_no, g_work_pitch);
}

}  // namespace

void nccom_read_block(char* block)
{
    const NcComPlugin& p = g_plugin_nccom;
    read_tools({p.tool, p.tool_len, p.arbor}, block, false);
}

void nc_comment_tool_f()
{
    const NcComPlugin& p = g_plugin_nccom;
    char path[RUN_PATH_SIZE];
    // The module takes a writable pointer, so it gets a copy and g_nc_path stays unchanged.
    std::memcpy(path, g_nc_path, sizeof path);
    path[sizeof path - 1] = 0;
    read_tools({p.tool_f, p.tool_len_f, p.arbor_f}, path, true);
}
