#include "defs/panel_cells.h"

PanelCell g_panel_cells[PANEL_CELL_COUNT];
int32_t g_status_bar_edges[2] = {140, 190};
int32_t g_coord_disp_mode = 0;
