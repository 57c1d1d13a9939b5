// What the definition readers ask of the information panel: rebuilding its column table
// from the current definitions after the machine definition was read (through
// g_cfg_pane_build_columns, defs/cfg_hooks.h, which shell_attach_hooks sets).
#pragma once

#include <atomic>

void pane_build_columns();

// What the 3D view asks of the information panel: after a pick the measured point and count
// (cells 51-54), the eight measuring results (cells 55-62), the NC-line cells (0 and 1) from the
// NC-line state, and a text drawn into one cell as it stands (sunken). They reach the panel as
// its drawing requests (plat/ui.h): headless they draw nothing.
void pane_draw_measured_point();
void pane_draw_measure();
void pane_draw_nc_line();
void pane_draw_cell_text(int cell, const char* text);
// And after the view changed the positions or the work: the axis positions (all: every cell, not
// only the changed ones) and the work extents.
void pane_draw_positions(int all);
void pane_draw_work_extents();
// The NC-line state of the panel: 0 no NC file selected, 1 a file is selected, 2 a block is
// shown, 3 the picked point was not cut by the selected NC data, 4 the picked boundary carries
// no line, 5 the picked line blanked (blink off), 6 the picked line shown (its number
// g_picked_line_no in the label, g_panel_picked_text beside it). The panel shows the file or
// the run's line (states 0-2) by the selection and the run themselves; states 3-6 hold until
// the next selection, run or path display.
extern std::atomic<int> g_panel_nc_state;
enum { PANEL_PICKED_TEXT_SIZE = 256 };
extern char g_panel_picked_text[PANEL_PICKED_TEXT_SIZE];

