/*
 * Feeds the run from a reader plug-in instead of the NC file. plugin_read_install puts the
 * functions below into g_nc_reader; a run then opens the input, fetches moves until 0 comes back,
 * and closes it. Opening also turns the reader's tool into tool 0, with its length and arbor, and
 * spreads its start point over the position arrays. The fetches share s_data_word, which is zeroed
 * at each opening, so a look-up in mid-run has to save it and replay the input.
 */
#include "ext/reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "defs/run_state.h"
#include "defs/settings.h"
#include "defs/ttl.h"
#include "defs/tool_select.h"
#include "nc/nc_state.h"

namespace {

// The reader's data word lives from the opening to the end of the input.
int32_t s_data_word = 0;

}  // namespace

// The old pointer is overwritten, not freed, so the caller must have released it first; an empty
// text leaves it as it was. A failed allocation only leaves the record without a name.
void plugin_take_tool_name(ToolDef& t, char (&text)[PLUGIN_TEXT_SIZE])
{
    text[PLUGIN_TEXT_SIZE - 1] = 0;
    const size_t len = std::strlen(text);
    if (!len)
        return;
    t.name = static_cast<char*>(std::malloc(len + 1));
    if (t.name)
        std::memcpy(t.name, text, len + 1);
}

int32_t plugin_store_tool_values(ToolDef& t, int32_t kind, const float a[6], const float b[2],
                                 const float c[2])
{
    t.corner_radius = a[0];
    t.bottom_angle = a[4];
    t.side_angle = b[0];
    t.vertical_height = c[0];
    t.bottom_angle_sub = 0;
    t.upper_diameter = 0;
    // 1100 carries both the sub-angle and the upper diameter, 1000 only the sub-angle, and other
    // codes from 100 up only the upper diameter: 103 becomes kind 3 with b[1] stored. The two
    // exact codes are tested first because both would also pass the test for 100 and above.
    if (kind == 1100) {
        kind = TOOL_GENERAL;
        t.bottom_angle_sub = a[5];
        t.upper_diameter = b[1];
    } else if (kind == 1000) {
        kind = TOOL_GENERAL;
        t.bottom_angle_sub = a[5];
    } else if (kind >= 100) {
        kind -= 100;
        t.upper_diameter = b[1];
    }
    // The test uses the mapped kind, so a T-THROW sent with 100 added gets these values too. c[0]
    // then serves as both vertical height and disc width.
    if (kind == TOOL_TTHROW) {
        t.upper_corner_radius = a[1];
        t.disc_width = c[0];
        t.shaft_diameter = c[1];
    } else {
        t.upper_corner_radius = t.disc_width = t.shaft_diameter = 0;
    }
    return kind;
}

namespace {

void clear_length(ToolLength& l)
{
    l = ToolLength{};
    l.sub_value = -1;
}

// Tool length and then arbor of tool 0; a reader without the length entry leaves the arbor
// empty even when it has the arbor entry.
void take_length_and_arbor(const ReaderPlugin& r)
{
    if (!r.tool_len)
        return;
    ToolLength& len = g_tool_lengths[0];
    int32_t kind = 0;
    float d[3] = {0, 0, 0};
    r.tool_len(&kind, &len.value[0], &len.value[1], &len.value[2], d);
    len.kind = static_cast<uint32_t>(kind);
    len.value[5] = d[0];
    if (kind == TOOL_LEN_3) {
        len.value[3] = d[1];
        len.value[4] = d[2];
    }
    g_cur_tool_length = len;
    if (!r.arbor)
        return;
    ArborDef& arb = g_tool_arbors[0];
    int32_t present = 0, mode = 0, count = 0;
    r.arbor(&present, &mode, &count, arb.diameter, arb.length, arb.flag);
    arb.present = static_cast<uint32_t>(present);
    arb.mode = static_cast<uint32_t>(mode);
    // The step count indexes the arbor arrays: a count out of range is never used as given.
    arb.count = std::clamp(count, 0, int32_t(ARBOR_MAX_STEPS));
    g_cur_arbor = arb;
}

// Takes the reader's tool into tool 0; true when a tool was delivered.
bool take_tool(const ReaderPlugin& r)
{
    if (!r.tool || !tool_number_valid(0))
        return false;
    ToolDef& t = g_tools[0];
    t.type = TOOL_GENERAL;
    std::free(t.name);
    t.name = nullptr;
    char text[PLUGIN_TEXT_SIZE] = {};
    int32_t kind = 0, pen = -1;
    float a[6] = {}, b[2] = {}, c[2] = {};
    // The marker, like the pen of -1, shows afterwards whether the module wrote a value; if it did
    // not, the stored shift or pen is left alone.
    float shift = TOOL_SHIFT_RESET_MARKER;
    r.tool(&kind, &t.diameter, a, &t.flat_radius, &t.arc_radius, &t.flute_length, b, c,
           t.outline_box, text, &shift, &pen);
    plugin_take_tool_name(t, text);
    kind = plugin_store_tool_values(t, kind, a, b, c);
    t.type = kind;
    // A negative kind means no tool: tool 0 is marked undefined, though its dimensions are already
    // overwritten, and the steps that would make it the current tool are skipped.
    if (kind < 0) {
        t.defined = 0;
        return false;
    }
    t.defined = 1;
    plugin_complete_tool_shape(&t);
    g_cur_tool = t;
    // Length and arbor are emptied here and in tool 0 before the reader is asked for them, so a
    // reader lacking those entries does not inherit the previous tool's.
    clear_length(g_cur_tool_length);
    g_cur_arbor = ArborDef{};
    if (shift != TOOL_SHIFT_RESET_MARKER)
        g_tool_arbor_shift[0] = g_cur_arbor_shift = shift;
    if (pen >= 0)
        g_tool_pens[0] = std::min(pen, int32_t(15));
    g_plugin_tool_flag = 1;
    g_cur_tool_no = 0;
    clear_length(g_tool_lengths[0]);
    g_tool_arbors[0] = ArborDef{};
    take_length_and_arbor(r);
    return true;
}

}  // namespace

static_assert(int(PLUGIN_MOVE_TEXT_SIZE) == int(NC_READER_TEXT_SIZE), "one block's text");

void plugin_read_install()
{
    g_nc_reader.selected = [] { return plugin_read_selected() != nullptr; };
    g_nc_reader.open = plugin_read_open_nc;
    g_nc_reader.move = plugin_read_move;
    g_nc_reader.total_blocks = plugin_read_total_blocks;
    g_nc_reader.close = plugin_read_close;
}

ReaderPlugin* plugin_read_selected()
{
    if (g_reader_plugin < 0 || g_reader_plugin >= PLUGIN_SLOTS)
        return nullptr;
    ReaderPlugin* r = &g_plugin_read[g_reader_plugin];
    return r->handle ? r : nullptr;
}

void plugin_read_open_nc()
{
    ReaderPlugin* r = plugin_read_selected();
    if (!r)
        return;
    s_data_word = 0;
    // The reader gets a copy: it may write into what it is given.
    char path[RUN_PATH_SIZE];
    std::memcpy(path, g_nc_path, sizeof path);
    path[sizeof path - 1] = 0;
    if (r->open)
        r->open(path);
    if (take_tool(*r))
        tool_select(0, g_work_pitch);
    if (r->start_point) {
        // p starts from the current position, so an axis the reader leaves unwritten keeps its
        // value; the five position arrays then agree on the start point.
        double p[5];
        std::memcpy(p, g_prog_pos, sizeof p);
        r->start_point(p);
        for (double* dst : {g_prog_pos, g_nc_cmd_pos, g_nc_target, g_nc_prev, g_run_start_pos})
            std::memcpy(dst, p, sizeof p);
    }
}

int plugin_read_move(PluginMove* out)
{
    ReaderPlugin* r = plugin_read_selected();
    std::memset(out, 0, sizeof *out);
    if (!r || (!r->path && !r->path_ijk))
        return 0;
    out->gives_arcs = r->path != nullptr;
    out->gives_ijk = r->path == nullptr;
    // Stays 0 if the entry does not write it, which ends the data instead of repeating empty moves
    // for ever.
    int32_t result = 0;
    if (r->path) {
        r->path(&out->line, &out->motion, out->out6, out->move, out->arc, &out->plane, &out->feed,
                out->text, &s_data_word, &result);
    } else {
        r->path_ijk(&out->line, &out->motion, out->move, out->axis, &out->feed, out->text,
                    &s_data_word, &result);
        out->plane = 17;
    }
    out->text[sizeof out->text - 1] = 0;
    return result != 0 ? 1 : 0;
}

bool plugin_read_total_blocks(const char* file, int32_t* total)
{
    ReaderPlugin* r = plugin_read_selected();
    if (!r || !r->total_block)
        return false;
    char path[RUN_PATH_SIZE] = {};
    std::snprintf(path, sizeof path, "%s", file ? file : "");
    int32_t n = 0;
    r->total_block(path, &n);
    *total = std::max(n, int32_t(1));
    return true;
}

void plugin_read_close()
{
    ReaderPlugin* r = plugin_read_selected();
    if (r && r->close)
        r->close();
}

namespace {

// The reader's VLREADOPEN alone, on a copy of the path.
void open_input(ReaderPlugin& r)
{
    s_data_word = 0;
    char path[RUN_PATH_SIZE];
    std::memcpy(path, g_nc_path, sizeof path);
    path[sizeof path - 1] = 0;
    if (r.open)
        r.open(path);
}

}  // namespace

// Closes the run's input if it is open, reads from the start until the line matches, then closes
// again. For a halted run it reopens the input and discards the first run_moves moves to get back
// to the same place. out is written only when the line was found.
bool plugin_read_find_line(int32_t line, bool run_open, int32_t run_moves, PluginMove* out)
{
    ReaderPlugin* r = plugin_read_selected();
    if (!r || (!r->path && !r->path_ijk))
        return false;
    const int32_t run_word = s_data_word;
    if (run_open && r->close)
        r->close();
    open_input(*r);
    bool found = false;
    PluginMove m;
    for (int32_t current = 0; !found && plugin_read_move(&m);) {
        current = m.line != 0 ? m.line : current + 1;
        found = current == line;
    }
    if (found)
        *out = m;
    if (r->close)
        r->close();
    if (run_open) {
        open_input(*r);
        for (int32_t i = 0; i < run_moves; ++i)
            if (!plugin_read_move(&m))
                break;
        s_data_word = run_word;
    }
    return found;
}

void plugin_complete_tool_shape(ToolDef* t)
{
    const double d = t->diameter, r = t->corner_radius, r2 = t->arc_radius;
    switch (t->type) {
    case TOOL_BALL:
        t->corner_radius = t->arc_radius = static_cast<float>(d / 2);
        break;
    case TOOL_BULL:
        t->arc_radius = t->corner_radius;
        // The flat part is what the corner leaves of the cutter's radius: diameter 20 with corner
        // radius 3 gives 7.
        t->flat_radius = static_cast<float>(d / 2 - r);
        break;
    case TOOL_TAPERBALL:
        // Here the diameter is the derived value: it is computed from the corner radius and side
        // angle and replaces whatever was delivered.
        t->diameter = static_cast<float>(ttl_taper_ball_diameter(r, t->side_angle));
        break;
    case TOOL_RADIUS:
        t->flat_radius = static_cast<float>(tool_side_offset(d, r, r2));
        break;
    case TOOL_GENERAL:
        // The widest diameter of the angled profile, as the tool table does for a cutter
        // whose upper diameter is given.
        if (t->upper_diameter > 0)
            tool_angled_max_diameter(t->diameter, t->corner_radius, t->bottom_angle,
                                     t->side_angle, t->flute_length, &t->upper_diameter);
        break;
    default:
        break;
    }
}
