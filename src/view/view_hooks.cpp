/*
 * Holds the redraw request of the coordinate axes, initially set.
 */
#include "view/view_hooks.h"

uint8_t g_origin_axes_redraw = 1;

