// What the definition readers ask of the 3D view: the redraw requests of the coordinate
// axes drawn from the view origin and of the machine parts. The readers set them and the view
// clears them when it rebuilds the lists, so they live here, below both. The choice of the
// rotation centre after a machine definition line is asked through g_cfg_view_set_rotation_centre
// (defs/cfg_hooks.h).
#pragma once

#include <cstdint>

// Request to rebuild the display list of the coordinate axes; the view clears it.
extern uint8_t g_origin_axes_redraw;
// Requests to rebuild the lists of the basic models (list 3) and of the other machine parts
// (lists 11 to 27). Both start set; reading the machine definition and the colour dialogs set
// them again; the view clears them.
extern uint8_t g_basic_redraw;
extern uint8_t g_parts_redraw;
