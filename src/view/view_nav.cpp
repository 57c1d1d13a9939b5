#include "view/view_nav.h"

#include "nc/kin_pose.h"

double g_view_azimuth = 315.0;
double g_view_tilt = 45.0;
double g_view_azimuth_sin = 0.0, g_view_azimuth_cos = 1.0;
double g_view_tilt_sin = 0.0, g_view_tilt_cos = 1.0;
double g_view_zoom = 1.0;
double g_view_scale = 500.0;
double g_view_centre[3] = {0.0, 0.0, 0.0};
double g_view_eye_distance = -4.0;
int g_view_perspective = 0;
double g_view_fov = 30.0;
double g_view_tan_half_fov = 0.0;
double g_view_aspect = 1.0;

void view_update_angle_trig()
{
    kin_sincos_deg(g_view_azimuth, 1, &g_view_azimuth_sin, &g_view_azimuth_cos);
    kin_sincos_deg(g_view_tilt, 1, &g_view_tilt_sin, &g_view_tilt_cos);
}
