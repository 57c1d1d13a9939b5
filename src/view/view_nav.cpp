#include "view/view_nav.h"

double g_view_azimuth = 315.0;
double g_view_tilt = 45.0;
double g_view_zoom = 1.0;
double g_view_scale = 500.0;
double g_view_centre[3] = {0.0, 0.0, 0.0};
double g_view_eye_distance = -4.0;
int g_view_perspective = 0;
double g_view_fov = 30.0;
double g_view_tan_half_fov = 0.0;
double g_view_aspect = 1.0;
