// The cells of the information panel: rectangles in panel pixels that the panel draws
// into and that clicks and jogs are tested against. The settings reader sets their fixed
// layout at start-up (ini_read_settings, defs/settings.h), so they live with the settings; the
// panel reads them.
#pragma once

#include <cstdint>

struct PanelCell {
    int32_t left, top, right, bottom;
};

// Header 4, titles 2, four per axis row (at most 5 axes), 5 below the axes, 6 in two rows
// of three, 26 in 13 label/value rows, 14 in 7 label/value rows.
enum { PANEL_CELL_COUNT = 77 };

extern PanelCell g_panel_cells[PANEL_CELL_COUNT];
// The first two part edges of the status bar.
extern int32_t g_status_bar_edges[2];

// What the panel's axis rows show: 0 the control point in program coordinates, 1 the machine
// coordinates of the control point, 2 the machine coordinates of the tool point. The
// coordinate-mode button steps it; the control point dialog starts in machine coordinates when
// it is not 0.
extern int32_t g_coord_disp_mode;
