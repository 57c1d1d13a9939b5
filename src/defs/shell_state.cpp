/*
 * Gives the shared display switches their one definition, zero until set.
 */
#include "defs/shell_state.h"

int32_t g_cmd_menu_shown = 0;
int32_t g_tool_pane_shown = 0;
int32_t g_path_display = 0;
int32_t g_path_display_norot = 0;
int32_t g_os_version = 0;
