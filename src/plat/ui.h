// The user-facing services that handlers and the worker call to tell or ask the user something.
//
// Two implementations exist and one is linked: this headless one and the GUI's. Headless, a
// message box becomes one line on stderr (converted to UTF-8) and one entry in the run log; a
// yes/no question is answered No, with the same two lines saying so. Texts are cp932. Safe on
// any thread.
#pragma once

// The caption of the program's own message boxes: the window's title in the window,
// "velmor-batch" headless.
extern const char* const g_ui_app_title;

// A topmost message box with an OK button, owned by the main window.
void ui_message_box(const char* text, const char* caption);
// An alarm or another reason: a topmost message box captioned with it, the body (the NC file's
// path, the file refused) its text. The window shows the reason below the body as well, since
// window managers shorten a long caption; headless it is ui_message_box(body, alarm).
void ui_alarm_box(const char* body, const char* alarm);
// A topmost yes/no question; 1 for Yes, 0 for No.
int ui_ask_yes_no(const char* text, const char* caption);

// Sounds: name is a file of the "wav" folder ("workset.wav") or "SystemHand", the system's error
// sound. Played only while sounds are on; wait: returns when it has played. Headless: nothing.
void ui_play_sound(const char* name, int wait);
// Stops the sound that is playing.
void ui_stop_sound();

// The status bar's first part: what a long command is doing (cp932; "" clears it). Any thread.
// Headless: nothing.
void ui_status_text(const char* text);

// Parts of the window to bring up to date from the current state, any of these bits. Any thread:
// the window redraws on its own thread. Headless: nothing.
enum {
    UI_CAPTION = 1,       // the caption
    UI_STATUS_BAR = 2,    // the status bar's texts
    UI_WINDOW = 4,        // the whole main window (panel and view)
    UI_TOOL_PANE = 8,     // the tool display pane
    UI_PANEL = 16,        // the information panel
    UI_VIEW = 32,         // the 3D view
    UI_MENU = 64,         // check marks and greyed items
    UI_VIEW_MOTION = 128, // the view's own motion stopped (spin, wheel zoom, table animation)
};
void ui_refresh(int parts);

// The information panel's groups of cells, each drawn from the current state (the numbers are
// the panel's cells).
enum {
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
    PANE_WORK_HEADING,       // cells 63 and 70: the work and its grid pitch
    PANE_GROUP_COUNT
};
// Cell styles, the status-bar look of a cell: sunken, without a border, raised (a button).
enum { PANE_SUNKEN = 0, PANE_FLAT = 0x100, PANE_RAISED = 0x200 };
// Draws a group of the panel, or one cell with a text (cp932; one leading tab centres it, two
// right-align it) in a style. Any thread: the window draws on its own thread, in the order
// asked. Headless: nothing.
void ui_panel_draw_group(int group);
void ui_panel_draw_cell(int cell, const char* text, int style);
