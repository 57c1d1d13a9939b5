/*
 * Passes the 3D view's drawing requests on to the panel, as one group of cells or a single cell,
 * and holds the NC-line state and picked text shared with it.
 */
#include "shell/pane_hooks.h"

#include "plat/ui.h"

std::atomic<int> g_panel_nc_state{0};
char g_panel_picked_text[PANEL_PICKED_TEXT_SIZE] = "";

void pane_draw_measured_point() { ui_panel_draw_group(PANE_MEASURED_POINT); }
void pane_draw_measure() { ui_panel_draw_group(PANE_MEASURE); }
void pane_draw_nc_line() { ui_panel_draw_group(PANE_NC_LINE); }
void pane_draw_cell_text(int cell, const char* text) { ui_panel_draw_cell(cell, text, PANE_SUNKEN); }
void pane_draw_positions(int all) { ui_panel_draw_group(all ? PANE_POSITIONS_ALL : PANE_POSITIONS); }
void pane_draw_work_extents() { ui_panel_draw_group(PANE_WORK_EXTENTS); }
