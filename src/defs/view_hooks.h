// What the definition readers ask of the 3D view: the redraw requests of the coordinate
// axes drawn from the view origin and of the machine parts, and the view angles and projection
// that the settings seed. The readers set them and the view clears the requests when it
// rebuilds the lists and turns the angles, so they live here, below both. The view's own
// answers go through hooks (defs/cfg_hooks.h): the rotation centre after a machine definition
// line, the sines and cosines after the settings set the angles.
#pragma once

#include <atomic>
#include <cstdint>

// Request to rebuild the display list of the coordinate axes; the view clears it. The
// interpreter raises it on the worker when a coordinate rotation comes into force or ends.
extern std::atomic<uint8_t> g_origin_axes_redraw;
// Requests to rebuild the lists of the basic models (list 3) and of the other machine parts
// (lists 11 to 27). Both start set; reading the machine definition and the colour dialogs set
// them again; the view clears them.
extern uint8_t g_basic_redraw;
extern uint8_t g_parts_redraw;

// The angles of the view (ViewState, view/view_nav.h) and its projection.
extern double g_view_azimuth;       // degrees about Z, 0..360; start "ANGLE-A" 315.0
extern double g_view_tilt;          // degrees about X (applied negated), 0..360; start "ANGLE-B" 45.0
extern int g_view_perspective;      // 1 perspective, 0 orthographic ("PERSPECTIVE")
