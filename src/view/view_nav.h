// Navigation state of the 3D view (ViewState): angles, zoom, model scale, rotation centre, eye
// distance and projection. The projection and model-view transform of the scene read it
// (view/view_scene.h); the view window's mouse and keys and the main window change it.
#pragma once

extern double g_view_azimuth;       // degrees about Z, 0..360; start "ANGLE-A" 315.0
extern double g_view_tilt;          // degrees about X (applied negated), 0..360; start "ANGLE-B" 45.0
// Sine and cosine of the two angles, exact 0, 1, -1 at quarter turns (kin_sincos_deg).
extern double g_view_azimuth_sin, g_view_azimuth_cos;
extern double g_view_tilt_sin, g_view_tilt_cos;
extern double g_view_zoom;          // zoom of the model-view transform, 1.0
extern double g_view_scale;         // millimetres per display unit, 500.0
extern double g_view_centre[3];     // rotation centre, display units
extern double g_view_eye_distance;  // eye offset along Z, -4.0
extern int g_view_perspective;      // 1 perspective, 0 orthographic ("PERSPECTIVE")
extern double g_view_fov;           // field of view of the perspective, 30 degrees
extern double g_view_tan_half_fov;  // tan(fov / 2), kept by the perspective projection
extern double g_view_aspect;        // client width / height

// Refreshes the sine and cosine of g_view_azimuth and g_view_tilt; called whenever either changes.
void view_update_angle_trig();
