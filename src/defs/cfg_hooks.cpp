#include "defs/cfg_hooks.h"

void (*g_cfg_kin_to_machine)() = nullptr;
void (*g_cfg_kin_offset_matrix_update)() = nullptr;
void (*g_cfg_kin_active_origin_update)() = nullptr;
void (*g_cfg_kin_tool_length_vector)(double angle) = nullptr;
void (*g_cfg_nc_auto_length_offset)() = nullptr;
void (*g_cfg_nc_free_subprog_index)() = nullptr;
void (*g_cfg_view_set_rotation_centre)() = nullptr;
void (*g_cfg_view_update_angle_trig)() = nullptr;
void (*g_cfg_pane_build_columns)() = nullptr;
void (*g_cfg_work_remake_line_set)() = nullptr;

void cfg_kin_to_machine()
{
    if (g_cfg_kin_to_machine)
        g_cfg_kin_to_machine();
}

void cfg_kin_offset_matrix_update()
{
    if (g_cfg_kin_offset_matrix_update)
        g_cfg_kin_offset_matrix_update();
}

void cfg_kin_active_origin_update()
{
    if (g_cfg_kin_active_origin_update)
        g_cfg_kin_active_origin_update();
}

void cfg_kin_tool_length_vector(double angle)
{
    if (g_cfg_kin_tool_length_vector)
        g_cfg_kin_tool_length_vector(angle);
}

void cfg_nc_auto_length_offset()
{
    if (g_cfg_nc_auto_length_offset)
        g_cfg_nc_auto_length_offset();
}

void cfg_view_set_rotation_centre()
{
    if (g_cfg_view_set_rotation_centre)
        g_cfg_view_set_rotation_centre();
}

void cfg_view_update_angle_trig()
{
    if (g_cfg_view_update_angle_trig)
        g_cfg_view_update_angle_trig();
}

void cfg_pane_build_columns()
{
    if (g_cfg_pane_build_columns)
        g_cfg_pane_build_columns();
}

void cfg_work_remake_line_set()
{
    if (g_cfg_work_remake_line_set)
        g_cfg_work_remake_line_set();
}
