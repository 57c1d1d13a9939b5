// Navigation state of the 3D view (ViewState): angles, zoom, model scale, rotation centre, eye
// distance and projection. The projection and model-view transform of the scene read it
// (view/view_scene.h); the view window's mouse and keys and the main window change it. The two
// angles and the projection switch, which the settings seed, live in defs/view_hooks.h.
#pragma once

#include <cstdint>

#include "defs/view_hooks.h"   // g_view_azimuth, g_view_tilt, g_view_perspective

// Sine and cosine of the two angles, exact 0, 1, -1 at quarter turns (kin_sincos_deg).
extern double g_view_azimuth_sin, g_view_azimuth_cos;
extern double g_view_tilt_sin, g_view_tilt_cos;
extern double g_view_zoom;          // zoom of the model-view transform, 1.0
extern double g_view_scale;         // millimetres per display unit, 500.0
extern double g_view_centre[3];     // rotation centre, display units
extern double g_view_eye_distance;  // eye offset along Z, -4.0
extern double g_view_fov;           // field of view of the perspective, 30 degrees
extern double g_view_tan_half_fov;  // tan(fov / 2), kept by the perspective projection
extern double g_view_aspect;        // client width / height

// Refreshes the sine and cosine of g_view_azimuth and g_view_tilt; called whenever either changes.
void view_update_angle_trig();

// Further navigation state.
extern double g_view_home_azimuth, g_view_home_tilt;  // the start angles (R key)
extern double g_view_home_zoom;     // the zoom F, R and the presets return to, 1.0
extern double g_zoom_rate;          // factor of the W and S keys ("EXPAND RATE"), 5.0
extern double g_view_half_size[2];  // half width and half height of the view, pixels
extern double g_view_persp_scale;   // half height / tan(fov / 2): perspective projection
extern double g_view_pan_scale;     // that / |eye distance|: perspective pan
extern int g_view_changed;          // the view must be re-centred and redrawn
extern int g_view_rotated;          // the angles changed since the scene last used them
extern int g_view_spin_steps;       // signed 2.5-degree steps of the last rotating drag
extern int g_view_spin_axis;        // 1 azimuth, 2 tilt
extern int g_view_motion;           // continuous spin running
extern uint32_t g_view_last_drag_time;  // tick of the last drag step; 0 after zoom or pan
extern int g_view_drag_anchor[2];   // client pixels of the last applied drag step
// The view keeps the table (and its rotary parts) still on the screen.
extern int g_view_follow_table;
extern int g_view_follow_rotary;

// Mouse drag modes.
enum { VIEW_DRAG_ROTATE = 11, VIEW_DRAG_ZOOM = 12, VIEW_DRAG_PAN = 13 };

// Sizes of the view: half sizes, perspective scales; asks for the triad to be rebuilt.
void view_set_view_size(int width, int height);

// Zoom and drag

// n notches: n >= 1 multiplies the zoom by 1.1^n, n <= -1 divides it by 1.1^-n; always asks
// for a redraw.
void view_zoom_step(int16_t n);
// One drag step to the cursor (x, y) in client pixels at tick (ms): rotation by 2.5-degree steps,
// zoom or pan by the mode. Movements below 3 pixels wait for more.
void view_mouse_drag(int mode, int x, int y, uint32_t tick);
// Adds the model displacement (display units) of a screen displacement (pixels, y up) to point.
void view_screen_to_model_delta(double dx, double dy, double point[3]);

// Rotation centre

// The work point under a client point in display units into out: 1. Else, with pan_fallback,
// out moves by the displacement of (x - half width, half height - y); 0.
int view_pick_point(int x, int y, int pan_fallback, double out[3]);
// Chooses the rotation centre of the view: a given "VIEW CENTER" of the controller, the
// machine or the settings; else the middle of the work's box; else the active work origin. The
// machine definition reader asks for it after each line (g_cfg_view_set_rotation_centre).
void view_set_rotation_centre();

// Measuring

enum { VIEW_MEASURE_MAX = 10000 };
extern double g_measure_points[VIEW_MEASURE_MAX][3];
extern uint8_t g_measure_marks[VIEW_MEASURE_MAX];
extern int g_measure_count;
// Delta X, Delta Y, Delta Z, distance, R(2D-X), R(2D-Y), R(2D-Z), R(3D).
extern double g_measure_results[8];

// Radius of the circle through three points: mode -1 in space, 0/1/2 seen along X/Y/Z (that
// component ignored); 100000.0 for collinear points.
double view_measure_circle_radius(int mode, const double p1[3], const double p2[3], const double p3[3]);
// Records the picked point (g_pick_point) in mouse mode 1 (measure) or 5 (NC line), and updates
// the results. Nothing without a work.
void view_measure_record_point(int mode);
// Starts a new list of measured points: the results of the list before go with it.
void view_measure_new_list();
// Forgets what was measured and picked on a stock that is gone: the measured points, their
// results and marks, the axis filters, the picked point's line and its mark in the scene.
void view_measure_forget();

// Sets the hooks through which the definition readers ask the view (defs/cfg_hooks.h).
void view_attach_hooks();
