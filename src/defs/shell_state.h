// Display switches of the main window that the settings reader and writer touch: the
// docked panes shown at start ("VIEW_P", "VIEW_T" of section Save), the two path displays
// and the operating-system version code. The shell sets them and the path drawing reads them;
// they live with the settings that store them.
#pragma once

#include <cstdint>

extern int32_t g_cmd_menu_shown;      // the command-menu pane is shown
extern int32_t g_tool_pane_shown;     // the tool display pane is shown
extern int32_t g_path_display;        // path display with rotary interpolation
extern int32_t g_path_display_norot;  // path display without rotary interpolation
extern int32_t g_os_version;          // 200 + a base code; 0 when unknown
