/*
 * Gives the shared view state its starting values, with redraws already requested.
 */
#include "defs/view_hooks.h"

std::atomic<uint8_t> g_origin_axes_redraw{1};
uint8_t g_basic_redraw = 1;
uint8_t g_parts_redraw = 1;

double g_view_azimuth = 315.0;
double g_view_tilt = 45.0;
int g_view_perspective = 0;
