// Tool keywords of a tool table line: lengths, arbors, shift, pen, limits, feed
// tables and the gang layout.
#include <cmath>
#include <cstring>

#include "defs/atl.h"
#include "defs/fld.h"
#include "defs/tool.h"
#include "defs/ttl.h"

namespace {

// Tools whose length kinds 2 and 3 already describe the shank; the A lines add nothing.
bool types_keep_plain_kind(int32_t type) {
    return type == TOOL_VERTICAL || type == TOOL_TTHROW || type == TOOL_SPHERE || type == TOOL_RADIUS;
}

void read_values(const char* line, int32_t* cur, float* out, int n) {
    fld_next_float(cur, line, &out[0]);
    for (int i = 1; i < n; i++) fld_next_float_after_comma(cur, line, &out[i]);
}

// First two fields may carry ";s"; the second field's sub-value is the neck diameter.
float read_stepped(const char* line, int32_t* cur, float* out, int n) {
    float sub;
    fld_next_float(cur, line, &out[0]);
    fld_float_or_default(cur, line, &sub);
    fld_next_float_after_comma(cur, line, &out[1]);
    fld_float_or_default(cur, line, &sub);
    for (int i = 2; i < n; i++) fld_next_float_after_comma(cur, line, &out[i]);
    return sub;
}

// The n values of a length line are lengths and the shank diameter, but for the two taper
// angles of a six-value line (its fourth and fifth).
bool length_values_ok(const float* v, int n, float sub) {
    for (int i = 0; i < n; i++) {
        if (!tool_value_ok(v[i], !(n == 6 && (i == 3 || i == 4)))) return false;
    }
    return tool_value_ok(sub, false);
}

void after_length_line(int32_t n) {
    // Once a length line gives the tool a neck, only the outline's cutting part cuts.
    ToolDef& t = g_tools[n];
    if (t.type == TOOL_OUTLINE && t.outline_group_start[1] > 0)
        t.outline_cut_count = t.outline_group_start[1];
}

// false when a value is refused (length_values_ok).
bool read_length(int32_t n, int which, const char* line, int32_t* cur) {
    ToolDef& t = g_tools[n];
    ToolLength& len = g_tool_lengths[n];
    float v[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    switch (which) {
    case 0:  // LENGTH2A
        read_values(line, cur, v, count = 4);
        len.kind = types_keep_plain_kind(t.type) ? TOOL_LEN_2 : TOOL_LEN_2A;
        len.value[0] = v[0];
        len.value[1] = v[1];
        len.value[2] = v[2];
        len.value[5] = v[3];
        len.sub_value = -1;
        t.flute_length = std::fmax(t.flute_length, v[1] + v[2]);
        break;
    case 1:  // LENGTH2
        len.sub_value = read_stepped(line, cur, v, count = 4);
        len.kind = TOOL_LEN_2;
        len.value[0] = v[0];
        len.value[1] = v[1];
        len.value[2] = v[2];
        len.value[5] = v[3];
        break;
    case 2:  // LENGTH3A
        read_values(line, cur, v, count = 6);
        len.kind = types_keep_plain_kind(t.type) ? TOOL_LEN_3 : TOOL_LEN_3A;
        std::memcpy(len.value, v, sizeof v);
        len.sub_value = -1;
        break;
    case 3:  // LENGTH3
        len.sub_value = read_stepped(line, cur, v, count = 6);
        len.kind = TOOL_LEN_3;
        std::memcpy(len.value, v, sizeof v);
        break;
    default: {  // LENGTH
        float sub;
        fld_next_float(cur, line, &v[0]);
        fld_float_or_default(cur, line, &sub);
        count = 1;
        len.kind = TOOL_LEN_1;
        len.value[0] = v[0];
        len.sub_value = sub;
        if (sub != -1.0f) len.value[5] = t.diameter;
        break;
    }
    }
    after_length_line(n);
    return length_values_ok(v, count, len.sub_value);
}

float percent_of_area(float p, float d) {
    return static_cast<float>(p * d * d / 400 * 3.141592653589793);
}

// false when a value is out of range.
bool read_limits(int32_t n, bool stops_run, const char* line, int32_t* cur) {
    ToolLimit& lim = g_tool_limits[n];
    char p = line[*cur];
    bool record_only = p == 'P' || p == 'p';
    lim.mode = stops_run ? (record_only ? 12 : 2) : (record_only ? 11 : 1);
    float d = g_tools[n].diameter;
    float a;
    fld_next_float(cur, line, &a);
    if (!std::strchr(line + *cur, ',')) {
        bool ok = tool_value_ok(a, false);
        if (std::strchr(line + *cur, '%')) a = percent_of_area(a, d);
        for (float& l : lim.limit) l = a;
        return ok;
    }
    bool ok = true;
    for (int i = 0; i < 4; i++) {
        if (i > 0) fld_next_float_after_comma(cur, line, &a);
        ok = ok && tool_value_ok(a, false);
        bool pct = i < 3 ? tool_pct_before_comma(line + *cur) : std::strchr(line + *cur, '%') != nullptr;
        lim.limit[i] = pct ? percent_of_area(a, d) : a;
    }
    return ok;
}

// false when a value is out of range.
bool read_opt_feed(int32_t n, const char* line, int32_t* cur) {
    ToolOptFeed& o = g_tool_optf[n];
    // The class letter stands after the keyword and one blank.
    int c = 0;
    switch (line[*cur] ? line[*cur + 1] : 0) {
    case 'D': case 'd': c = 3; break;
    case 'U': case 'u': c = 2; break;
    case 'V': case 'v': c = 1; break;
    default: break;
    }
    o.enabled[c] = 1;
    fld_next_float(cur, line, &o.feed[c][0]);
    bool ok = tool_value_ok(o.feed[c][0], false);
    int pairs = 0;
    for (int k = 1; k <= OPTF_MAX_PAIRS; k++) {
        float key, feed;
        fld_next_float_after_comma(cur, line, &key);
        ok = ok && tool_value_ok(key, false);
        if (key == 0) break;
        o.key[c][k - 1] = key;
        fld_next_float_after_comma(cur, line, &feed);
        ok = ok && tool_value_ok(feed, false);
        if (feed == 0) break;
        o.feed[c][k] = feed;
        pairs = k;
    }
    o.pair_count[c] = pairs;
    return ok;
}

// Tools above the layout's range are ignored; a tool already in the layout keeps its
// place and takes the new offsets. false when a value is out of range.
bool read_layout(int32_t n, const char* line, int32_t* cur) {
    double v[3];
    fld_next_double(cur, line, &v[0]);
    fld_next_double_after_comma(cur, line, &v[1]);
    fld_next_double_after_comma(cur, line, &v[2]);
    const bool ok = tool_value_ok(v[0], false) && tool_value_ok(v[1], false) && tool_value_ok(v[2], false);
    if (n < 0 || n > TOOL_LAYOUT_MAX) return ok;
    for (int k = 0; k < 3; k++) g_layout_offsets[n][k] = v[k];
    if (g_layout_member[n]) return ok;
    g_layout_member[n] = 1;
    if (g_layout_count <= TOOL_LAYOUT_MAX) g_layout_tools[g_layout_count++] = n;
    return ok;
}

}  // namespace

int ttl_read_keyword(TtlContext& ctx, const char* line, int32_t* cur) {
    static const char* const words[] = {"LENGTH2A", "LENGTH2", "LENGTH3A", "LENGTH3", "LENGTH",
                                        "ARBOR3",   "ARBOR2",  "ARBOR",    "ATL",     "SHIFT",
                                        "PEN",      "LIMITS",  "LIMIT",    "OPT-F",   "LAYOUT1"};
    int which = -1;
    for (int i = 0; i < static_cast<int>(sizeof words / sizeof words[0]); i++) {
        if (ttl_prefix(line + *cur, words[i])) {
            which = i;
            break;
        }
    }
    if (which < 0) return 0;
    int32_t n = ctx.tool;
    int32_t at = *cur;
    *cur += static_cast<int32_t>(std::strlen(words[which]));
    bool ok = true;
    if (which <= 4) {
        ok = read_length(n, which, line, cur);
    } else if (which <= 7) {
        int32_t after = 0;
        int mode = atl_match_arbor(line, at, &after);
        ok = atl_parse_arbor(mode, line, after, &g_tool_arbors[n]);
        if (g_tools[n].type == TOOL_KEGAKI) g_tool_arbors[n].present = 0;
    } else if (which == 8) {
        char name[ATL_PATH_SIZE];
        if (ttl_file_name(line, *cur, name, ATL_PATH_SIZE)) {
            atl_read(name, &g_tool_arbors[n]);
        } else {
            g_tool_arbors[n].present = 0;
            g_tool_arbors[n].count = 0;
        }
        return 2;
    } else if (which == 9) {
        fld_next_float(cur, line, &g_tool_arbor_shift[n]);
        ok = tool_value_ok(g_tool_arbor_shift[n], false);
    } else if (which == 10) {
        float pen;
        fld_next_float(cur, line, &pen);
        ok = tool_value_ok(pen, false);
        g_tool_pens[n] = !(pen >= 1) ? 0 : pen >= 15 ? 15 : static_cast<int32_t>(pen);
    } else if (which <= 12) {
        ok = read_limits(n, which == 11, line, cur);
    } else if (which == 13) {
        ok = read_opt_feed(n, line, cur);
    } else {
        ok = read_layout(n, line, cur);
    }
    ctx.refused = ctx.refused || !ok;
    return 1;
}
