// The window-manager tests' own display (wm_display.cpp): a virtual X server with openbox.
#pragma once

// True when the server and the window manager run and $DISPLAY names them.
bool wm_display_ready();
