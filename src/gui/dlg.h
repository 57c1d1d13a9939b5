// The settings dialogs of the window and the values only they keep. Each dialog is opened by its
// resource number through gui_dialog_open (gui/gui_cmd.h) and each command that ends in one is
// registered with gui_cmd_register; what a dialog edits elsewhere lives in the settings
// (defs/settings.h), the controller definition (defs/ctl.h) and the state of the commands
// (shell/). A confirmed dialog hands its work to the same shell handlers that scripts and the
// command line reach. GUI thread only.
#pragma once

#include <cstdint>

class wxWindow;

// Kept values of the work transformation dialogs, proposed again at the next opening.
struct DlgTransformValues {
    double move[3];          // move amounts X, Y, Z (dialog 224), 0
    int32_t turn_axis;       // 0 X, 1 Y, 2 Z (dialogs 280, 235), 0
    double turn_angle;       // degrees, through single precision (280, 235), 90.0
    double swing_centre[3];  // through single precision (235), 0
    double cut_min[3];       // the box last entered in dialog 216
    double cut_max[3];
};
extern DlgTransformValues g_dlg_transform;

// The stock-file open filter that a swing load went through (the work open dialog's filter
// index: 1 "ZEV", 2 "DMF", ...); the swing dialog offers no Z axis for 1 and from 6 on.
extern int32_t g_dlg_load_filter;

// Reverse (press) settings of dialog 159: stored and proposed again; nothing else reads them.
struct DlgReverseValues {
    int32_t direction;       // 1 X, 2 Y
    int32_t keep_paint;
    int32_t keep_pen;
    int32_t keep_cut_direction;
};
extern DlgReverseValues g_dlg_reverse;

// Discolouration regions of dialog 217: stored and proposed again; nothing else reads them.
struct DlgDiscolorValues {
    int32_t on[3];           // regions 1, 2, 3
    int32_t mode;            // number of the highest region on, 0..3
    float upper[3];          // upper Z of each region
    float lower[3];          // lower Z of each region
};
extern DlgDiscolorValues g_dlg_discolor;

// The write-back box of both offset dialogs: OK rewrites the MEMORY lines of the controller
// definition when a value changed. Kept for the process.
extern int32_t g_ctl_write_back;
// The table dialog 234 edits: 0 the D (radius) offsets, 1 the H (length) offsets.
extern int32_t g_offset_dialog_kind;

// Dialogs other dialogs open.
// The pitch dialog (139) and what a confirmed one changes: without a work the new pitch becomes
// the work pitch at once and the current tool is selected again with it. Returns the result.
int dlg_pitch_run(wxWindow* parent);
// The control point dialog (155) on a point (machine coordinates) instead of the tool's
// position: OK replaces the point and nothing is cut. Returns the result.
int dlg_point_run(wxWindow* parent, double point[3]);
// The coordinate choice of dialog 288 for a stock that carries its placement (the stock load asks
// it): 1 when confirmed.
int dlg_stock_coordinates_run(wxWindow* parent);
// The swing dialog (235): 1 when confirmed (the loading goes on), 0 ends the loading.
int dlg_swing_run(wxWindow* parent);
// The reverse dialog (159); dmf: opened through the DMF filter (the keep boxes are greyed).
int dlg_reverse_run(wxWindow* parent, bool dmf);

// The number of top-level windows other than own (the version dialog): the windows the X server
// holds at the top of the screen, as there is no desktop-wide window list to walk here.
int sys_list_other_windows(wxWindow* own);
