// What the information panel shows: the text and the look of each of its cells (rectangles in
// shell/panel_cells.h, numbered as the panel names them), taken from the current state. The
// window draws them; the texts are cp932 and follow the status-text rule: one leading tab
// centres a text in its cell, two right-align it, a tab at the end is not drawn. Each function
// appends the cells of one group to out; the drawing functions of the window take them in
// the same order.
#pragma once

#include "plat/ui.h"

#include <cstdint>
#include <string>
#include <vector>

struct PaneCellText {
    int cell;
    std::string text;
    int style;  // PANE_SUNKEN, PANE_FLAT or PANE_RAISED (plat/ui.h)
};
typedef std::vector<PaneCellText> PaneCells;

// The axis labels of the panel's axis rows: 11 rows (by the interpreter's mode, see
// pane_axis_label_row) of 5 labels (X, Y, Z, rotary 1, rotary 2), each a tab and at most four
// characters. Rebuilt by pane_build_columns (shell/pane_hooks.h) from the axis letters.
enum { PANE_LABEL_ROWS = 11, PANE_LABEL_SIZE = 6 };
extern char g_axis_label_rows[PANE_LABEL_ROWS][5][PANE_LABEL_SIZE];

// The frame of the measured points and of the work extents: 1 work coordinates (labels end in
// "w"), 0 machine coordinates ("m"). Clicks on their labels toggle them.
extern int32_t g_measure_in_work;
extern int32_t g_extents_in_work;

// A length or position by the least input increment: 1000 "\t\t%9.3f", 100 "\t\t%8.2f",
// any other "\t\t%10.4f".
std::string pane_format_length(double value);
// The label row the interpreter's modes and the coordinate display mode select now.
int pane_axis_label_row();
// The number of axis rows the panel shows (g_axis_count within 0..5).
int pane_axis_rows();

// Cell 5: the coordinate display mode, a button.
void pane_cells_coord_mode(PaneCells& out);
// Cells 17 + i and 22 + i: the jog buttons "+" and "-" of each axis row.
void pane_cells_jog(PaneCells& out);
// Cells 27 + i: the axis labels of the selected row.
void pane_cells_axis_values(PaneCells& out);
// Cells 32 + i: the axis positions by the coordinate display mode; with all 0 in mode 2 only
// the axes whose commanded position changed with the current block.
void pane_cells_positions(int all, PaneCells& out);
// Cells 12-16: the D-Code, H-Code and work-offset buttons, and GET / PUT when the sync
// plug-in accepted the machine and has the entry.
void pane_cells_buttons(PaneCells& out);
// Cells 6-11: the stop modes with the active one pressed, STOP/GO and ESC by the run's state.
void pane_cells_stop_mode(PaneCells& out);
// Cells 39-41: the axis letters of the measured point with "w" or "m".
void pane_cells_axis_letters(PaneCells& out);
// Cells 37, 38, 42-49: the fixed labels of the measured data.
void pane_cells_measure_labels(PaneCells& out);
// Cells 51-54: the count and the last measured point.
void pane_cells_measured_point(PaneCells& out);
// Cells 55-62: the eight measuring results.
void pane_cells_measure(PaneCells& out);
// Cells 63 and 70: the work heading and the grid pitch, buttons.
void pane_cells_work_heading(PaneCells& out);
// Cells 64-69: the extent labels.
void pane_cells_extent_labels(PaneCells& out);
// Cells 71-76: the material extents of the current work, or "undefined".
void pane_cells_work_extents(PaneCells& out);
