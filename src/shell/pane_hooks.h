// What the definition readers ask of the information panel: rebuilding its column table
// from the current definitions after the machine definition was read (through
// g_cfg_pane_build_columns, defs/cfg_hooks.h, which shell_attach_hooks sets).
#pragma once

void pane_build_columns();
