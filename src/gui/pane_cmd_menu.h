// The command menu pane (226): buttons that drive the 3D view by its keys. GUI thread only.
#pragma once

#include <cstdint>

class wxWindow;

// 1 while a key sent by the command menu is being handled by the view.
extern int32_t g_key_from_cmd_menu;

// Sends the view a key as the command menu's button does (flagged: as the menu's own key).
void cmd_menu_send_key(int key, bool flagged);
// The pad while it is shown, else null.
wxWindow* cmd_menu_window();
