#include "work/cut_step.h"

#include "defs/ctl.h"
#include "defs/mach.h"
#include "defs/nc_modal.h"
#include "defs/settings.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "kin/kin_chain.h"
#include "kin/kin_pose.h"
#include "work/alarm_flags.h"
#include "work/cut_pose.h"
#include "work/work.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

LayoutToolResult g_layout_results[TOOL_LAYOUT_MAX + 1];
int32_t g_layout_same_pos = 0;
int32_t g_layout_alarm_code = 0;
double g_layout_pos[5];
double g_layout_tip[3];
double g_layout_axis[3];
std::atomic<int> g_cut_busy{0};
std::atomic<int> g_cut_step_active{0};
void (*g_cut_step_arbor_check)(const double pos[5], const double tip[3]) = nullptr;

namespace {

// Who holds the current tool: 0 nobody, 1 a cutting step, 2 the view's tool list.
enum { HOLDER_NONE = 0, HOLDER_STEP = 1, HOLDER_VIEW = 2 };
std::atomic<int> g_tool_holder{HOLDER_NONE};

void hold_tool(int who)
{
    for (;;) {
        int expected = HOLDER_NONE;
        if (g_tool_holder.compare_exchange_strong(expected, who, std::memory_order_acquire))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void release_tool()
{
    g_tool_holder.store(HOLDER_NONE, std::memory_order_release);
}

bool in_layout(int32_t t)
{
    return t >= 0 && t <= TOOL_LAYOUT_MAX;
}

bool tool_defined(int32_t t)
{
    return tool_number_valid(t) && g_tools[t].defined;
}

const double* offsets_of(int32_t t)
{
    static const double none[3] = {0.0, 0.0, 0.0};
    return in_layout(t) ? g_layout_offsets[t] : none;
}

bool same_offsets(const double* a, const double* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

void select_tool(int32_t t)
{
    g_cur_tool_no = t;
    tool_select(t, g_work_pitch);
}

// Machine position of the current layout tool from the base position, shifted by `shift`
// (the offset difference, or zeros).
void layout_position(const double base[5], const double shift[3])
{
    const double d = g_tool_gauge_length - (double)g_cur_arbor_shift;
    double x = base[0] + shift[0];
    double y = base[1] + shift[1];
    double z;
    if (g_machine_def.angle_head_active) {
        x += d * g_default_tool_axis[0];
        y += d * g_default_tool_axis[1];
        z = d * g_default_tool_axis[2];
    } else {
        z = d;
    }
    z = z + shift[2] + base[2];
    g_layout_pos[0] = x;
    g_layout_pos[1] = y;
    g_layout_pos[2] = z;
    kin_tool_pose(g_layout_pos, g_layout_tip, g_layout_axis);
}

void done_bookkeeping()
{
    if (g_chk_cut_done == 1 && g_process_index >= 0 && g_process_index < NC_PROCESS_MAX)
        g_process_cut[g_process_index] = 1;
    if (g_cycle_code != 80 && g_cycle_move_flag && g_chk_cut_done == 1)
        g_chk_cut_done = 0;
}

void structure_check(const double pos[5], const double tip[3])
{
    const int32_t* pair = g_check_switches.pair;
    if (g_cut_step_arbor_check &&
        (pair[PAIR_TOOL_VICE] > 0 || pair[PAIR_TOOL_TABLE2] > 0 || pair[PAIR_TOOL_TABLE1] > 0 ||
         pair[PAIR_TOOL_TABLE] > 0 || pair[PAIR_TOOL_BASIC] > 0))
        g_cut_step_arbor_check(pos, tip);
}

void record_result(int32_t t)
{
    LayoutToolResult& r = g_layout_results[t];
    r.arbor_flag = g_chk_cut_flags.arbor;
    r.taper_flag = g_chk_cut_flags.taper;
    r.length_flag = g_chk_cut_flags.over_length;
    r.chip_flag = g_chk_cut_flags.over_chip;
    r.vice_flag = g_chk_tool_vice;
    r.table_flag = g_chk_tool_table;
    r.table1_flag = g_chk_tool_table1;
    r.table2_flag = g_chk_tool_table2;
    r.tool_change = g_tool_change_active;
    r.line_no = g_line_no;
    for (int k = 0; k < 5; k++)
        r.mach_pos[k] = g_mach_pos[k];
    if (g_chk_tool_vice)
        r.code = 6;
    else if (g_chk_tool_table2)
        r.code = 9;
    else if (g_chk_tool_table1)
        r.code = 8;
    else if (g_chk_tool_table)
        r.code = 7;
    else if (g_chk_cut_done && g_check_switches.arbor_check_mode != 2)
        r.code = 5;
    else
        r.code = 0;
    if (r.code != 0)
        g_layout_alarm_code = r.code;
}

void raise_code(int32_t code)
{
    switch (code) {
    case 5: g_chk_cut_flags.attachment = 1; break;
    case 6: g_chk_tool_vice = 1; break;
    case 7: g_chk_tool_table = 1; break;
    case 8: g_chk_tool_table1 = 1; break;
    case 9: g_chk_tool_table2 = 1; break;
    default: break;
    }
}

} // namespace

void work_tool_list_begin()
{
    hold_tool(HOLDER_VIEW);
    g_cut_busy.store(1);
}

void work_tool_list_end()
{
    g_cut_busy.store(0);
    release_tool();
}

void work_tool_change_begin()
{
    hold_tool(HOLDER_STEP);
}

void work_tool_change_end()
{
    release_tool();
}

namespace {

// The layout tool's pose at the program position before the step, while the current tool's
// own position is the step's.
bool layout_from(const double* from_prog, const double shift[3], CutFrom* out)
{
    if (!from_prog)
        return false;
    double base[5];
    for (int k = 0; k < 5; k++)
        base[k] = from_prog[k] + g_work_offset[k];
    layout_position(base, shift);
    for (int k = 0; k < 3; k++) {
        out->tip[k] = g_layout_tip[k];
        out->axis[k] = g_layout_axis[k];
    }
    for (int k = 0; k < 5; k++)
        out->mach[k] = g_layout_pos[k];
    return true;
}

// The step of a layout tool whose pose at the step's start is `lf` and at its end the layout
// pose just placed (g_layout_pos, g_layout_tip, g_layout_axis): through the current tool's poses
// `via`, each moved by the layout tool's place beside the current tool (its machine axes less the
// current tool's), and along the current tool's arc moved by as much when no rotary axis turns
// in the step (a shift of the machine axes then moves the tip by one vector).
void cut_layout_path(WorkModel* work, const CutFrom& lf, const CutFrom* via, int32_t n,
                     const CutArc* arc)
{
    double beside[5];
    for (int k = 0; k < 5; k++)
        beside[k] = g_layout_pos[k] - g_mach_pos[k];
    std::vector<CutFrom> poses((size_t)std::max<int32_t>(n, 0));
    for (int32_t j = 0; j < n; j++) {
        CutFrom& p = poses[(size_t)j];
        for (int k = 0; k < 5; k++)
            p.mach[k] = via[j].mach[k] + beside[k];
        kin_tool_pose(p.mach, p.tip, p.axis);
    }
    CutArc moved{};
    const bool keeps_rotary = lf.mach[3] == g_layout_pos[3] && lf.mach[4] == g_layout_pos[4];
    if (arc && keeps_rotary) {
        moved = *arc;
        for (int k = 0; k < 3; k++)
            moved.centre[k] += g_layout_tip[k] - g_tool_tip[k];
    }
    work_cut_path(work, lf, poses.data(), n, arc && keeps_rotary ? &moved : nullptr, g_layout_tip,
                  g_layout_axis);
}

// Cuts the layout tool just placed, swept from its pose at the program position from_prog along
// the step's path (null from_prog: at its pose alone).
void cut_layout_tool(WorkModel* work, const double* from_prog, const double shift[3],
                     const double base[5], const CutFrom* via, int32_t n, const CutArc* arc)
{
    CutFrom lf;
    const bool swept = layout_from(from_prog, shift, &lf);
    layout_position(base, shift);
    if (swept)
        cut_layout_path(work, lf, via, n, arc);
    else
        work_cut_swept(work, nullptr, g_layout_tip, g_layout_axis);
}

} // namespace

void work_cut_step(const CutFrom* from, const double* from_prog, const CutFrom* via,
                   int32_t via_n, const CutArc* arc)
{
    g_layout_same_pos = 0;
    hold_tool(HOLDER_STEP);
    const int32_t cur = g_cur_tool_no;
    g_cut_step_active.store(1);
    g_layout_alarm_code = 0;
    WorkModel* work = &g_works[g_cur_work];
    const double* off_cur = offsets_of(cur);
    const int32_t count = std::min<int32_t>(g_layout_count, TOOL_LAYOUT_MAX + 1);

    // Same-position test.
    for (int32_t n = 0; n < count; n++) {
        const int32_t t = g_layout_tools[n];
        if (in_layout(t) && tool_defined(t) && t != cur && same_offsets(g_layout_offsets[t], off_cur)) {
            g_layout_same_pos = 1;
            break;
        }
    }

    double base[5];
    for (int k = 0; k < 5; k++)
        base[k] = g_prog_pos[k] + g_work_offset[k];
    g_layout_pos[3] = base[3];
    g_layout_pos[4] = base[4];

    // Layout pass: tools at other offsets, only when a check would see what they hit. Only
    // the records written here are raised at the end of the step.
    bool fresh[TOOL_LAYOUT_MAX + 1] = {};
    // A layout tool that removed material makes the step one that cut (for the rapid and the
    // removal checks); one that only met a vice or a table is that pair's finding alone.
    bool layout_cut = false;
    const int32_t* pair = g_check_switches.pair;
    if (g_check_switches.arbor_check_mode > 0 || pair[PAIR_TOOL_VICE] > 0 ||
        pair[PAIR_TOOL_TABLE] > 0 || pair[PAIR_TOOL_TABLE1] > 0 || pair[PAIR_TOOL_TABLE2] > 0) {
        for (int32_t n = 0; n < count; n++) {
            const int32_t t = g_layout_tools[n];
            if (!in_layout(t) || !tool_defined(t) || t == cur ||
                same_offsets(g_layout_offsets[t], off_cur))
                continue;
            select_tool(t);
            const double shift[3] = {g_layout_offsets[t][0] - off_cur[0],
                                     g_layout_offsets[t][1] - off_cur[1],
                                     g_layout_offsets[t][2] - off_cur[2]};
            alarm_clear_flags();
            g_cut_end_colours[0] = g_cut_end_colours[1] = (uint8_t)(g_cut_pen_code | 1);
            cut_layout_tool(work, from_prog, shift, base, via, via_n, arc);
            done_bookkeeping();
            structure_check(g_layout_pos, g_layout_tip);
            record_result(t);
            fresh[t] = true;
            layout_cut |= g_chk_cut_done && g_check_switches.arbor_check_mode != 2;
        }
        select_tool(cur);
        alarm_clear_flags();
        const uint8_t mark = (g_motion_mode == 0 && !g_cycle_move_flag) ? 1 : 0;
        g_cut_end_colours[0] = g_cut_end_colours[1] = (uint8_t)(g_cut_pen_code | mark);
    }

    // The current tool, then the tools sharing its offsets.
    if (cur != 0) {
        if (from)
            work_cut_path(work, *from, via, via_n, arc, g_tool_tip, g_tool_axis);
        else
            work_cut_at_pose(work, g_tool_tip, g_tool_axis);
        done_bookkeeping();
        structure_check(g_mach_pos, g_tool_tip);
        if (g_layout_same_pos) {
            static const double none[3] = {0.0, 0.0, 0.0};
            for (int32_t n = 0; n < count; n++) {
                const int32_t t = g_layout_tools[n];
                if (!in_layout(t) || !tool_defined(t) || t == cur ||
                    !same_offsets(g_layout_offsets[t], off_cur))
                    continue;
                select_tool(t);
                cut_layout_tool(work, from_prog, none, base, via, via_n, arc);
                done_bookkeeping();
                structure_check(g_layout_pos, g_layout_tip);
            }
            select_tool(cur);
        }
    }

    if (g_layout_alarm_code != 0) {
        if (layout_cut)
            g_chk_cut_done = 1;
        for (int32_t n = 0; n < count; n++) {
            const int32_t t = g_layout_tools[n];
            if (in_layout(t) && fresh[t] && tool_defined(t) && t != cur)
                raise_code(g_layout_results[t].code);
        }
    }
    g_cut_step_active.store(0);
    release_tool();
}
