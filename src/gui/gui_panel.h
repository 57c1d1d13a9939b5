// The information panel: the cells that the main window shows on its own client area, the
// 140-pixel column at the left and the NC-line strip above the 3D view (cell rectangles in
// shell/panel_cells.h, numbered as the panel names them). The frame lays the area out, keeps a
// backing bitmap of it and hands the drawing and the clicks to the panel module that installs
// itself; until one does, the frame draws the left column's frame, the NC line and the
// stop-mode cells (6-11 with the run's STOP/GO and ESC) itself and takes the clicks on STOP/GO
// and ESC.
//
// Drawing happens on the GUI thread only, into the backing bitmap through a wxDC; requests
// from any thread (the worker, the interpreter, scripts) are queued and carried out there, and
// the changed rectangles are refreshed on the screen.
#pragma once

class wxDC;
class wxMouseEvent;

// Cell styles, as the status-bar look of a cell: sunken (the default), raised (a button) or
// without a border.
enum { PANEL_SUNKEN = 0, PANEL_FLAT = 0x100, PANEL_RAISED = 0x200 };

// Groups of cells that are drawn from the current state.
enum PanelGroup {
    PANE_INFO = 0,           // the whole panel
    PANE_NC_LINE,            // cells 0 and 1
    PANE_STOP_MODE,          // cells 6-11
    PANE_COORD_MODE,         // cell 5
    PANE_AXIS_LETTERS,       // cells 39-41
    PANE_AXIS_VALUES,        // cells 27 + i
    PANE_POSITIONS,          // cells 32 + i, only the changed axes
    PANE_POSITIONS_ALL,      // cells 32 + i, all
    PANE_EXTENT_LABELS,      // cells 64-69
    PANE_WORK_EXTENTS,       // cells 71-76
    PANE_MEASURED_POINT,     // cells 51-54
    PANE_MEASURE,            // cells 55-62
    PANE_GROUP_COUNT
};

// What a panel module provides. Every function draws on dc in client pixels of the main
// window's client area, with the panel's font already selected.
struct GuiPanelOps {
    // A group drawn from the current state.
    void (*draw_group)(wxDC& dc, int group);
    // One cell with a text (cp932; one leading tab centres it, two right-align it) in a style.
    void (*draw_cell)(wxDC& dc, int cell, const char* text, int style);
    // A mouse event on the panel area (client pixels); 1 when the panel used it.
    int (*mouse)(const wxMouseEvent& event);
};

// Installs the panel module (a file-scope initialiser of that module); returns 1.
int gui_panel_install(const GuiPanelOps* ops);

// Requests, from any thread; carried out on the GUI thread in the order given.
void gui_panel_draw_group(int group);
void gui_panel_draw_cell(int cell, const char* text, int style);
