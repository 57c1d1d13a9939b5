// The plug-ins' own menu items in the main window's menus. GUI thread only.
#pragma once

class wxMenuBar;

// Inserts the items of the initialised plug-ins (simulation, modifiers, NC communication).
void gui_plugin_menu_insert(wxMenuBar* bar);
