/*
 * Copies the whole colour set between its applied and edited copies.
 */
#include "defs/ui_colors.h"

ColorSet g_colors_edited;

void ui_colors_store() { g_colors_edited = g_colors; }

void ui_colors_restore() { g_colors = g_colors_edited; }
