// Taking the edited colours over into the applied ones (the colour dialog's OK, a dropped
// colour file) with the rebuild marks of the displays that show them.
#pragma once

// What ui_colors_apply marked for rebuilding (bits).
enum {
    UI_COLORS_WORK = 1,        // every display block of the current work
    UI_COLORS_BASE = 2,        // the target model's list
    UI_COLORS_PATH = 4,        // the shown path lists
    UI_COLORS_TOOL = 8,        // the tool list (while the tool is shown)
    UI_COLORS_MACHINE = 16,    // the machine part lists (while the machine is shown)
    UI_COLORS_BACKGROUND = 32, // the background changed: the view's clear colour and the
                               // panel's background follow it
};
// Takes over every edited colour that differs from its applied one (for the work and the pens
// also a changed switch) and marks the displays that show it, each only while it is shown
// (the work and the target model always): the GL colours (view_colour_rgba) follow at
// their next build. Returns
// the marks set.
int ui_colors_apply();
