#include "shell/pane_hooks.h"

int g_panel_nc_state = 0;
char g_panel_picked_text[PANEL_PICKED_TEXT_SIZE] = "";

void pane_draw_measured_point() {}
void pane_draw_measure() {}
void pane_draw_nc_line() {}
void pane_draw_cell_text(int, const char*) {}
void pane_draw_positions(int) {}
void pane_draw_work_extents() {}

