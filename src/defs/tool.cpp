// Tool table storage and the small functions that derive tool dimensions.
#include "defs/tool.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "defs/tool_select.h"

// Keeps the per-tool records in parallel arrays sized from g_max_tool, and computes small
// dimensions and text tests for the code that reads tools. tool_table_alloc first empties the old
// table, then sets s_table_size once all the arrays exist; tool_number_valid and tool_table_reset
// rely on that size. Freeing goes the other way: heap members first, because the reset walks
// g_tools, then the arrays. The functions after tool_table_free touch no table state.
int32_t g_max_tool = 200;
uint8_t* g_tool_used = nullptr;
ToolDef* g_tools = nullptr;
ToolLength* g_tool_lengths = nullptr;
ArborDef* g_tool_arbors = nullptr;
ToolOptFeed* g_tool_optf = nullptr;
ToolLimit* g_tool_limits = nullptr;
float* g_tool_arbor_shift = nullptr;
int32_t* g_tool_pens = nullptr;

ArborDef g_default_arbor;

int32_t g_layout_member[TOOL_LAYOUT_MAX + 1];
double g_layout_offsets[TOOL_LAYOUT_MAX + 1][3];
int32_t g_layout_count = 0;
int32_t g_layout_tools[TOOL_LAYOUT_MAX + 1];

int32_t g_magazine_top = 11;
int32_t g_cur_tool_no = 0;
int32_t g_next_tool_no = 0;
int32_t g_ttl_state = 0;
int32_t g_atl_state = 0;
int64_t g_ttl_time = 0;
int64_t g_atl_time = 0;
int32_t g_tool_table_read = 0;

// The arrays hold plain records; the one allocation size of each comes from here.
static int32_t s_table_size = 0;  // entries allocated, 0 when none

template <typename T>
static T* table_array(int32_t n) {
    // The empty parentheses zero each entry, so tool_table_reset finds null pointers in a fresh
    // table; a failed allocation gives null.
    return new (std::nothrow) T[static_cast<size_t>(n)]();
}

static void table_arrays_delete() {
    delete[] g_tool_used;
    delete[] g_tools;
    delete[] g_tool_lengths;
    delete[] g_tool_arbors;
    delete[] g_tool_optf;
    delete[] g_tool_limits;
    delete[] g_tool_arbor_shift;
    delete[] g_tool_pens;
    g_tool_used = nullptr;
    g_tools = nullptr;
    g_tool_lengths = nullptr;
    g_tool_arbors = nullptr;
    g_tool_optf = nullptr;
    g_tool_limits = nullptr;
    g_tool_arbor_shift = nullptr;
    g_tool_pens = nullptr;
    s_table_size = 0;
}

bool tool_table_alloc() {
    tool_table_free();
    if (g_max_tool < 0) {
        g_max_tool = -1;
        return false;
    }
    int32_t n = g_max_tool + 1;
    g_tool_used = table_array<uint8_t>(n);
    g_tools = table_array<ToolDef>(n);
    g_tool_lengths = table_array<ToolLength>(n);
    g_tool_arbors = table_array<ArborDef>(n);
    g_tool_optf = table_array<ToolOptFeed>(n);
    g_tool_limits = table_array<ToolLimit>(n);
    g_tool_arbor_shift = table_array<float>(n);
    g_tool_pens = table_array<int32_t>(n);
    if (!g_tool_used || !g_tools || !g_tool_lengths || !g_tool_arbors || !g_tool_optf ||
        !g_tool_limits || !g_tool_arbor_shift || !g_tool_pens) {
        // Some arrays may exist here; delete[] ignores the null ones. The limit of -1 makes
        // another call fail until it is set again.
        table_arrays_delete();
        g_max_tool = -1;
        return false;
    }
    s_table_size = n;
    return true;
}

bool tool_number_valid(int32_t n) {
    // Both limits count: the allocated size guards the arrays if g_max_tool changes after
    // allocation, and the setting can only narrow the range.
    return n >= 0 && n < s_table_size && n <= g_max_tool;
}

void tool_table_reset() {
    for (int32_t i = 0; i < s_table_size; i++) {
        ToolDef& t = g_tools[i];
        std::free(t.name);
        std::free(t.file);
        t.name = nullptr;
        t.file = nullptr;
        // The outline is owned only while counted; a zero count never owns one.
        if (t.outline_count > 0) std::free(t.outline);
        t.outline = nullptr;
        t.outline_count = 0;
        t.outline_cut_count = 0;
        if (t.type == TOOL_STL) tool_model_free();
    }
    // The current tool borrowed those members; it must not keep dangling copies.
    g_cur_tool.name = nullptr;
    g_cur_tool.file = nullptr;
    g_cur_tool.outline = nullptr;
    g_cur_tool.outline_count = 0;
    g_cur_tool.outline_cut_count = 0;
}

void tool_table_free() {
    tool_table_reset();
    tool_model_free();
    table_arrays_delete();
}

bool tool_value_ok(double v, bool size) {
    // NaN fails the comparison, so it is refused along with infinity and FLT_MAX itself.
    return std::fabs(v) < FLT_MAX && !(size && v < 0);
}

double tool_side_offset(double h, double r, double d) {
    double s = r;
    // With h = 20, r = 5 and d = 2, s is sqrt(25 - 9) = 4 and the result 10 - 5 - 4 = 1. fmax
    // keeps a negative d from reaching sqrt.
    if (d < r) s = std::sqrt(std::fmax(0.0, r * r - (r - d) * (r - d)));
    return h / 2 - r - s;
}

double tool_tan_deg(double deg) {
    if (deg == 45.0) return 1.0;
    return std::tan(deg * 0.0174532925199433);
}

void tool_angled_max_diameter(float d, float r, float bottom_angle, float side_angle,
                              float flute_length, float* upper) {
    double a = side_angle * 0.0174532925199433;
    double b = bottom_angle * 0.0174532925199433;
    double half = d / 2.0;
    double x = half + r * std::sin(a) / std::tan((a + b) / 2 + 0.7853981633974483);
    // upper is both input and result: raised to 2x first, then capped at w, so the cap wins. With
    // d 10, r 0, bottom 0, side 45 and flute 20, 2x is 10 and w is 50: 0 becomes 10, 60 becomes
    // 50.
    if (2 * x > *upper) *upper = static_cast<float>(2 * x);
    double w = 2 * (half + (flute_length - half * tool_tan_deg(bottom_angle)) *
                               tool_tan_deg(side_angle));
    if (w < *upper) *upper = static_cast<float>(w);
}

int tool_pct_before_comma(const char* text) {
    // "50%,3" gives 1 and "3,50%" gives 0; a missing sign also gives 0.
    const char* pct = std::strchr(text, '%');
    const char* comma = std::strchr(text, ',');
    return pct && comma && pct < comma ? 1 : 0;
}
