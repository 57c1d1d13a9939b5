/*
 * Takes the edited colours over into the set in use and requests a redraw only for what they
 * touch. Each colour is compared before it is copied, and the differences are gathered into groups
 * such as work, paths, tool and machine parts. Once the copying is done, the groups become redraw
 * flags and the bit mask that is returned. A second call with no edit in between finds no
 * difference and returns 0.
 */
#include "shell/colors_apply.h"

#include "defs/shell_state.h"
#include "defs/tool_select.h"
#include "defs/ui_colors.h"
#include "defs/view_hooks.h"
#include "view/fixed_gl.h"
#include "view/path_gl.h"
#include "view/view_scene.h"
#include "work/blocks.h"
#include "work/work.h"

namespace {

// Takes one edited colour over when it differs; true when it did.
bool take(uint32_t* applied, uint32_t edited)
{
    if (*applied == edited)
        return false;
    *applied = edited;
    return true;
}

}  // namespace

int ui_colors_apply()
{
    ColorSet& a = g_colors;
    const ColorSet& e = g_colors_edited;
    int marks = 0;
    bool work = false, paths = false;
    for (int k = 0; k < COLOR_PEN_COUNT; ++k) {
        if (a.pen[k] != e.pen[k] || a.pen_shown[k] != e.pen_shown[k])
            work = true;
        if (a.pen_flag2[k] != e.pen_flag2[k])
            paths = true;
        a.pen[k] = e.pen[k];
        a.pen_shown[k] = e.pen_shown[k];
        a.pen_flag2[k] = e.pen_flag2[k];
    }
    // take() stands left of || so that it always runs: the other way round, a changed pen would
    // skip it and the new penki would not be copied.
    work = take(&a.penki, e.penki) || work;
    const bool base = take(&a.base, e.base);
    const bool top_path = take(&a.top_path, e.top_path);
    const bool top_path2 = take(&a.top_path2, e.top_path2);
    const bool construction = take(&a.construction, e.construction);
    bool tool = take(&a.tool_top, e.tool_top);
    tool = take(&a.tool_side, e.tool_side) || tool;
    tool = take(&a.arbor, e.arbor) || tool;
    bool parts = false;
    for (auto member : {&ColorSet::head, &ColorSet::head_1axis, &ColorSet::head_2axis, &ColorSet::head1,
                        &ColorSet::head2, &ColorSet::table_1axis, &ColorSet::table, &ColorSet::table1,
                        &ColorSet::table2, &ColorSet::vice})
        parts = take(&(a.*member), e.*member) || parts;
    const bool basic = take(&a.basic, e.basic);
    const bool background = take(&a.background, e.background);

    if (work) {
        marks |= UI_COLORS_WORK;
        WorkModel* w = &g_works[g_cur_work];
        // The work mark is returned even when no work exists; only the marking of blocks needs
        // one.
        if (g_work_defined && w->nx > 0)
            work_mark_all_blocks(w);
    }
    if (base) {
        marks |= UI_COLORS_BASE;
        g_target_redraw = 1;
    }
    // A list that is not shown is built with the new colours when it is shown next.
    if ((paths || top_path || construction) && g_path_display) {
        marks |= UI_COLORS_PATH;
        g_path_list_rebuild[0] = 1;
    }
    // A new construction colour with both lists shown rebuilds both but sets the same single bit.
    if ((paths || top_path2 || construction) && g_path_display_norot) {
        marks |= UI_COLORS_PATH;
        g_path_list_rebuild[1] = 1;
    }
    if (tool && g_tool_display > 0) {
        marks |= UI_COLORS_TOOL;
        g_tool_redraw = 1;
    }
    if ((parts || basic) && g_machine_display > 0) {
        marks |= UI_COLORS_MACHINE;
        // Parts and basic share one mark but keep separate flags, so a change of basic alone does
        // not request the parts again.
        if (parts)
            g_parts_redraw = 1;
        if (basic)
            g_basic_redraw = 1;
    }
    if (background)
        marks |= UI_COLORS_BACKGROUND;
    return marks;
}
