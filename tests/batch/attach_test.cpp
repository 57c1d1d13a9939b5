// The programs wire the layers with shell_attach_hooks: every hook through which a lower layer
// asks an upper one must be set by it, or the program would silently skip that upper service.
#include "defs/cfg_hooks.h"
#include "kin/kin_chain.h"
#include "kin/kin_display.h"
#include "nc/nc_auto_length.h"
#include "nc/nc_post.h"
#include "shell/attach.h"
#include "shell/pane_hooks.h"
#include "view/fixed_gl.h"
#include "view/view_nav.h"
#include "work/cut_step.h"

#include <gtest/gtest.h>

TEST(Attach, EveryHookOfTheLayersBelowTheShellIsSet)
{
    // Where a service is given, the hook must hold exactly that function. A null service marks a
    // hook that is only checked for being set.
    const struct {
        const char* name;
        void (**hook)();
        void (*service)();
    } hooks[] = {
        {"kin_to_machine", &g_cfg_kin_to_machine, kin_to_machine},
        {"kin_offset_matrix_update", &g_cfg_kin_offset_matrix_update, kin_offset_matrix_update},
        {"kin_active_origin_update", &g_cfg_kin_active_origin_update, kin_active_origin_update},
        {"nc_auto_length_offset", &g_cfg_nc_auto_length_offset, nc_auto_length_offset},
        {"nc_free_subprog_index", &g_cfg_nc_free_subprog_index, nullptr},
        {"view_set_rotation_centre", &g_cfg_view_set_rotation_centre, view_set_rotation_centre},
        {"view_update_angle_trig", &g_cfg_view_update_angle_trig, view_update_angle_trig},
        {"pane_build_columns", &g_cfg_pane_build_columns, pane_build_columns},
        {"work_remake_line_set", &g_cfg_work_remake_line_set, nullptr},
    };
    // Clearing first makes sure that a value left from start-up or another test cannot satisfy the
    // checks; only what shell_attach_hooks sets counts.
    for (const auto& h : hooks)
        *h.hook = nullptr;
    // These four hooks stand outside the table, so each needs its own reset here and its own check
    // at the end.
    g_cfg_kin_tool_length_vector = nullptr;
    g_kin_warn = nullptr;
    g_fixed_rotation_axes = nullptr;
    g_cut_step_arbor_check = nullptr;

    shell_attach_hooks();

    // The checks in this loop do not stop the test, so one run names every table hook that is
    // missing or wired to another function.
    for (const auto& h : hooks) {
        EXPECT_NE(*h.hook, nullptr) << h.name;
        if (h.service) {
            EXPECT_EQ(*h.hook, h.service) << h.name;
        }
    }
    EXPECT_EQ(g_cfg_kin_tool_length_vector, kin_tool_length_vector);
    EXPECT_NE(g_kin_warn, nullptr);
    EXPECT_EQ(g_fixed_rotation_axes, nc_rotation_axes);
    EXPECT_NE(g_cut_step_arbor_check, nullptr);
}
