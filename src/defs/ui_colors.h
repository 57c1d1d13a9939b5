// The two copies of the colour set: the applied colours (g_colors, defs/colors.h) that the
// view draws with and the settings file stores, and the edited colours that the colour
// dialog changes and a colour file fills. Callers: the colour file reader, the settings
// reader (after a colour file) and the colour dialog; the two readers are definitions, so the
// copies live here.
#pragma once

#include "defs/colors.h"

extern ColorSet g_colors_edited;

// Copies every applied colour, with the two switches of the work and the pens, into the
// edited colours.
void ui_colors_store();
// Copies every edited colour back into the applied colours, without conversion or marks.
void ui_colors_restore();
