// Set-up shared by the cutting benchmarks: a box of stock made anew before each run, so that
// the variants cut the same untouched material, and a D10 end mill as tool 1.
#pragma once

#include "defs/tool.h"
#include "defs/tool_select.h"
#include "work/create.h"
#include "work/work.h"

// The box from the origin to (x, y, z), replacing the one of the previous run.
inline WorkModel* bench_fresh_box(double x, double y, double z, double pitch)
{
    static WorkModel w{};
    if (w.nx != 0) {
        work_free(&w);
        w = WorkModel{};
    }
    w.slot_count = 1;
    const double corners[6] = {0, 0, 0, x, y, z};
    work_create_box_identity(&w, corners, pitch);
    return &w;
}

// Tool 1: a D10 flat, ball or bull-nose (corner 2) end mill with pen 2 and length line
// `length`, selected.
inline void bench_select_d10(int type, float flute, const ToolLength& length)
{
    if (g_tools == nullptr) {
        g_max_tool = 20;
        tool_table_alloc();
    }
    ToolDef& t = g_tools[1];
    t = ToolDef{};
    t.defined = 1;
    t.type = type;
    t.diameter = 10;
    t.corner_radius = type == TOOL_BALL ? 5.0f : type == TOOL_BULL ? 2.0f : 0.0f;
    t.flute_length = flute;
    g_tool_lengths[1] = length;
    g_tool_pens[1] = 2;
    g_cur_tool_no = 1;
    tool_select(1, 1.0);
}
