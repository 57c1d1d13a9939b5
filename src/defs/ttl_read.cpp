// ttl_read: the tool table file, line by line, then the end processing.
#include <cstdio>
#include <cstring>

#include "defs/atl.h"
#include "defs/cfg_hooks.h"
#include "defs/cmdline_state.h"
#include "defs/fld.h"
#include "defs/nc_modal.h"
#include "defs/refusal.h"
#include "defs/reload.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "defs/ttl.h"
#include "defs/util.h"
#include "plat/textio.h"

int32_t g_tool_pane_zoom = 0;

namespace {

constexpr int TTL_LINE_SIZE = 1024;

void clear_layout() {
    std::memset(g_layout_member, 0, sizeof g_layout_member);
    std::memset(g_layout_offsets, 0, sizeof g_layout_offsets);
    std::memset(g_layout_tools, 0, sizeof g_layout_tools);
    g_layout_count = 0;
}

void clear_table() {
    for (int32_t n = 0; n <= g_max_tool && tool_number_valid(n); n++) {
        g_tools[n] = ToolDef{};
        g_tool_lengths[n] = ToolLength{};
        g_tool_lengths[n].sub_value = -1;
        g_tool_arbors[n] = ArborDef{};
        g_tool_limits[n] = ToolLimit{};
        g_tool_optf[n] = ToolOptFeed{};
        g_tool_arbor_shift[n] = 0;
        g_tool_pens[n] = 0;
    }
}

bool is_blank_or_eq(const char* s) { return *s == ' ' || *s == '\t' || *s == '='; }
bool is_wide_blank(const char* s) {
    return static_cast<unsigned char>(s[0]) == 0x81 && static_cast<unsigned char>(s[1]) == 0x40;
}

// Opens tool n of a MAGAZINE line; false when n is outside the table (reading stops).
bool open_tool(TtlContext& ctx, int32_t n) {
    if (n < 1 || n > g_max_tool || !tool_number_valid(n)) return false;
    if (n > g_magazine_top) g_magazine_top = n;
    g_tools[n].defined = 1;
    g_tool_lengths[n].kind = TOOL_LEN_NONE;
    if (g_default_arbor.present) g_tool_arbors[n] = g_default_arbor;
    else g_tool_arbors[n].present = 0;
    g_tool_arbor_shift[n] = 0;
    g_tool_pens[n] = 0;
    for (uint32_t& e : g_tool_optf[n].enabled) e = 0;
    ctx.tool = n;
    return true;
}

// Next letter or '(' after pos; -1 when there is none or it is the line's last character.
int32_t next_word(const char* line, int32_t pos) {
    int32_t len = static_cast<int32_t>(std::strlen(line));
    for (int32_t i = pos + 1; i < len; i++) {
        char c = line[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '(') return i + 1 < len ? i : -1;
    }
    return -1;
}

void scan_tool_line(TtlContext& ctx, const char* line, int32_t pos) {
    int32_t len = static_cast<int32_t>(std::strlen(line));
    bool kind_seen = false;
    while (pos >= 0 && pos < len) {
        int32_t cur = pos;
        bool matched = !kind_seen && ttl_read_kind(ctx, line, &cur);
        if (matched) {
            kind_seen = true;
        } else {
            int r = ttl_read_keyword(ctx, line, &cur);
            if (r == 2) return;
            if (r == 0) {
                if (ttl_prefix(line + pos, "NAME=")) return;
                cur = pos;  // one character on: the next letter is tried in turn
            }
        }
        // The parsers may leave the cursor anywhere up to the line end.
        if (cur >= len) return;
        pos = next_word(line, cur);
    }
}

void read_default_arbor(TtlContext& ctx, const char* line) {
    int32_t after = 0;
    if (ttl_prefix(line, "ATL")) {
        if (!ttl_file_name(line, 3, g_atl_path, ATL_PATH_SIZE)) {
            g_atl_path[0] = 0;
            g_atl_state = -1;
            g_default_arbor.present = 0;
            return;
        }
        atl_read(g_atl_path, &g_default_arbor);
        return;
    }
    int mode = atl_match_arbor(line, 0, &after);
    if (mode >= 0 && !atl_parse_arbor(mode, line, after, &g_default_arbor)) ctx.refused = true;
}

enum LineEnd { LINE_READ, LINE_OPENED_A_TOOL, LINE_STOPS };

// One line (or a piece of one).
LineEnd read_line(TtlContext& ctx, const char* line, bool* tools_started) {
    if (line[0] == '#') return LINE_READ;
    if (line[0] == 'I') {
        int32_t cur = 1, n = 0;
        fld_next_int(&cur, line, &n);
        g_cur_tool_no = g_next_tool_no = n;
        return LINE_READ;
    }
    if (ttl_prefix(line, "MAGAZINE")) {
        int32_t cur = 8, n = 0;
        fld_next_int(&cur, line, &n);
        if (!open_tool(ctx, n)) return LINE_STOPS;
        *tools_started = true;
        // Tool text starts at the eleventh character, or the line's end when shorter.
        int32_t len = static_cast<int32_t>(std::strlen(line));
        int32_t pos = len < 10 ? len : 10;
        while (line[pos] == ' ' || line[pos] == '=') pos++;
        scan_tool_line(ctx, line, pos);
        return LINE_OPENED_A_TOOL;
    }
    if (!*tools_started) read_default_arbor(ctx, line);
    else scan_tool_line(ctx, line, 0);
    return LINE_READ;
}

// Reads the lines; returns when the file ends or a MAGAZINE line names no valid tool. A table
// is what its tools are: lines that opened none count for nothing in *lines. A line that holds a
// value the table cannot hold is refused with its number (a long line comes in pieces, each
// read as a line: they are one line all the same).
void read_lines(FILE* f, TtlContext& ctx, RefusalLines* lines) {
    char line[TTL_LINE_SIZE];
    bool tools_started = false;
    int length = 0;
    int line_no = 1;
    bool split = false;
    LineEnd end = LINE_READ;
    while (end != LINE_STOPS && plat_read_line(f, line, TTL_LINE_SIZE, &split, &length)) {
        lines->line(line, length, false);
        end = read_line(ctx, line, &tools_started);
        if (end == LINE_OPENED_A_TOOL) lines->known = true;
        if (!split || end == LINE_STOPS) {
            if (ctx.refused) refusal_note_value(g_ttl_path, line_no);
            ctx.refused = false;
            line_no++;
        }
    }
}

// F-CENTER and ARBOR-TOP heights come from a selection of the tool.
void apply_base_point() {
    int32_t base = g_tool_base_point;
    if (base <= 0) return;
    for (int32_t n = 1; n <= g_max_tool && tool_number_valid(n); n++) {
        ToolDef& t = g_tools[n];
        if (g_tool_lengths[n].kind == TOOL_LEN_NONE && t.type != TOOL_STL) continue;
        double add = 0;
        switch (base) {
        case BASE_BALL_CENTER:
            if (t.type == TOOL_BALL || t.type == TOOL_TAPERBALL) add = t.corner_radius;
            break;
        case BASE_F_CENTER:
            tool_select(n, 0);
            add = g_cur_tool_state.corner_centre_z;
            break;
        case BASE_R_HEIGHT:
            if (t.bottom_angle == 0) add = t.corner_radius;
            break;
        case BASE_LENGTH_TOP:
            add = g_tool_lengths[n].value[0];
            break;
        case BASE_ARBOR_TOP:
            tool_select(n, 0);
            add = g_tool_profile_height;
            break;
        default:
            break;
        }
        g_tool_arbor_shift[n] = static_cast<float>(g_tool_arbor_shift[n] + add);
    }
}

void end_processing() {
    for (int32_t n = 0; n <= g_max_tool && tool_number_valid(n); n++) {
        if (g_tools[n].type == TOOL_KEGAKI) g_tool_lengths[n].kind = TOOL_LEN_NONE;
        if (g_tool_lengths[n].kind == TOOL_LEN_NONE) g_tool_arbors[n].present = 0;
    }
    tool_profile_alloc();
    // A layout of one tool is no layout.
    if (g_layout_count == 1) clear_layout();
    apply_base_point();
    if (g_cmdline_tool_no > 0) g_cur_tool_no = g_next_tool_no = g_cmdline_tool_no;
    tool_select(g_cur_tool_no, g_work_pitch);
    g_tool_pane_zoom = 0;
    // The STL tool cut collects its crossings in the depth-only line set of the work.
    cfg_call(g_cfg_work_remake_line_set);
}

}  // namespace

bool ttl_file_name(const char* line, int32_t cur, char* out, int out_size) {
    const char* p = line + cur;
    while (*p) {
        if (is_blank_or_eq(p)) p++;
        else if (is_wide_blank(p)) p += 2;
        else break;
    }
    size_t n = std::strcspn(p, "\r\n");
    if (n >= static_cast<size_t>(out_size)) return false;
    std::memcpy(out, p, n);
    out[n] = 0;
    return true;
}

void ttl_read() {
    clear_layout();
    if (g_tool_table_read) tool_table_reset();
    g_tool_table_read = 1;
    clear_table();
    g_atl_state = 0;
    g_tool_model.count = 0;
    sim_record_set_tool(-1, AlarmMarks{});
    g_magazine_top = 11;
    g_cur_tool_no = g_next_tool_no = 1;

    if (!cfg_file_time(g_ttl_path, &g_ttl_time)) g_ttl_time = 0;
    FILE* f = util_fopen(g_ttl_path, "r");
    if (!f) {
        g_ttl_state = -1;
        return;
    }
    g_ttl_state = 1;
    g_default_arbor.present = 0;
    TtlContext ctx{0, {}};
    RefusalLines lines;
    read_lines(f, ctx, &lines);
    std::fclose(f);
    if (lines.holds_nothing()) refusal_note_holds_nothing(g_ttl_path, g_ttl_path);
    end_processing();
}
