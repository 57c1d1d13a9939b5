/*
 * Defines the hook pointers with constant null initialisers, so cfg_call can test them even during
 * static initialisation, before any layer has attached its function.
 */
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
