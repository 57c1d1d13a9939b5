// What the definition readers ask of the 3D view: the redraw requests of the coordinate
// axes drawn from the view origin and of the machine parts, and the choice of the rotation
// centre after the machine definition changed. The view owns them all.
#pragma once

#include <cstdint>

// Request to rebuild the display list of the coordinate axes; the view clears it.
extern uint8_t g_origin_axes_redraw;
// Requests to rebuild the lists of the basic models (list 3) and of the other machine parts
// (lists 11 to 27). Both start set; reading the machine definition and the colour dialogs set
// them again; the view clears them.
extern uint8_t g_basic_redraw;
extern uint8_t g_parts_redraw;

// Chooses the rotation centre of the view from the explicit centres (the machine
// definition's view centre among them) or the work.
void view_set_rotation_centre();
