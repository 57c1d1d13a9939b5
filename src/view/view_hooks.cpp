#include "view/view_hooks.h"

uint8_t g_origin_axes_redraw = 0;

void view_set_rotation_centre() {}
