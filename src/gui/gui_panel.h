// The information panel: the cells that the main window shows on its own client area, the
// 140-pixel column at the left and the NC-line strip above the 3D view (cell rectangles in
// defs/panel_cells.h, numbered as the panel names them). The frame lays the area out, keeps a
// backing bitmap of it and hands the drawing and the clicks to the panel module.
//
// Drawing happens on the GUI thread only, into the backing bitmap through a wxDC; requests
// from any thread (the worker, the interpreter, scripts) are queued and carried out there, and
// the changed rectangles are refreshed on the screen.
#pragma once

// The groups of cells (PANE_*) and the cell styles (PANE_SUNKEN, PANE_FLAT, PANE_RAISED) are the
// core's: the run, the interpreter and the view ask for them with ui_panel_draw_group and
// ui_panel_draw_cell, which reach the requests below.
#include "plat/ui.h"

class wxDC;
class wxMouseEvent;

// What a panel module provides. Every function draws on dc in client pixels of the main
// window's client area, with the panel's font already selected.
struct GuiPanelOps {
    // A group drawn from the current state.
    void (*draw_group)(wxDC& dc, int group);
    // One cell with a text (cp932; one leading tab centres it, two right-align it) in a style.
    void (*draw_cell)(wxDC& dc, int cell, const char* text, int style);
    // A mouse event on the panel area in client pixels: left button down and up, and motion;
    // the event's object is the client window (to capture the mouse). 1 when the panel used it.
    // The run's STOP/GO and ESC cells act through gui_frame_run_* (gui_frame.h).
    int (*mouse)(const wxMouseEvent& event);
};

// The information panel (panel_info.cpp), the module the frame uses unless another is installed.
const GuiPanelOps& panel_info_ops();
// Installs another module in its place (a test's recorder); null gives the information panel back.
void gui_panel_install(const GuiPanelOps* ops);

// Requests, from any thread; carried out on the GUI thread in the order given.
void gui_panel_draw_group(int group);
void gui_panel_draw_cell(int cell, const char* text, int style);
