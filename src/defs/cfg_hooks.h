// What the definition readers ask of the layers above them. Reading a definition changes what
// the kinematics, the interpreter, the view, the panel and the work derive from it; those layers
// sit above the definitions, so the readers call them through these pointers, which each of
// them sets at start-up (kin_attach_hooks, nc_attach_hooks, view_attach_hooks,
// work_attach_hooks; shell_attach_hooks sets them all). A null pointer is a no-op: a test or a
// tool that reads definitions without those layers gets the definitions alone.
#pragma once

// ---- Kinematics (kin/kin_*.h) ------------------------------------------------------------------
// The machine position of the current program position under the definitions just read again
// (kin_to_machine; the reload of changed files).
extern void (*g_cfg_kin_to_machine)();
// The rotation of the common shift (kin_offset_matrix_update; after a controller or machine
// definition was read).
extern void (*g_cfg_kin_offset_matrix_update)();
// The active origin and its placement after the work offsets or the machine changed
// (kin_active_origin_update).
extern void (*g_cfg_kin_active_origin_update)();
// The tool-length offset vector for a rotary angle in degrees (kin_tool_length_vector; a tool
// selection on a lathe-type controller with a B axis).
extern void (*g_cfg_kin_tool_length_vector)(double angle);

// ---- Interpreter (nc/) -------------------------------------------------------------------------
// The automatic tool-length offset of the tool just selected (nc_auto_length_offset).
extern void (*g_cfg_nc_auto_length_offset)();
// Forgets the program index and clears the sub-program call stack before another controller is
// read (ctl_free_subprog_index calls it).
extern void (*g_cfg_nc_free_subprog_index)();

// ---- 3D view (view/) ---------------------------------------------------------------------------
// The rotation centre from the explicit centres or the work (view_set_rotation_centre; after
// each line of a machine definition).
extern void (*g_cfg_view_set_rotation_centre)();
// The sines and cosines of the view angles (view_update_angle_trig; after the settings set them).
extern void (*g_cfg_view_update_angle_trig)();

// ---- Information panel (shell/) ----------------------------------------------------------------
// The panel's column table from the current definitions (pane_build_columns; after a machine
// definition was read).
extern void (*g_cfg_pane_build_columns)();

// ---- Work model (work/) ------------------------------------------------------------------------
// Makes the depth-only line set again for the current work while an STL tool is current, frees
// it otherwise (the STL tool cut collects its crossings in it; after every tool table read).
extern void (*g_cfg_work_remake_line_set)();

// ---- Calling them ------------------------------------------------------------------------------
// Calls hook with args when it is set; nothing when it is null.
template <typename... Params, typename... Args>
void cfg_call(void (*hook)(Params...), Args... args)
{
    if (hook)
        hook(args...);
}
