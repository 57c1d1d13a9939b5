// What the definition readers ask of the 3D view: the redraw request of the coordinate
// axes drawn from the view origin, and the choice of the rotation centre after the
// machine definition changed. The view owns both; it fills view_set_rotation_centre in.
#pragma once

#include <cstdint>

// Request to rebuild the display list of the coordinate axes; the view clears it.
extern uint8_t g_origin_axes_redraw;

// Chooses the rotation centre of the view from the explicit centres (the machine
// definition's view centre among them) or the work.
void view_set_rotation_centre();
