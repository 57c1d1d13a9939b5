// Commands and dialogs that only the window serves. The frame looks a command identifier up here
// first (dialogs, panes, view toggles, the window-only ids the batch program refuses) and hands
// every other identifier to the shared dispatcher, so menus, keys, panel clicks, dropped files and
// the automation thread all reach one road. Dialogs are opened by their resource number, from a
// command handler or from another window (the view opens its settings dialog itself).
//
// Modules register their entries with a file-scope initialiser; the tables are made on first use
// so the order of those initialisers does not matter. GUI thread only.
#pragma once

#include <cstdint>

class wxWindow;

// A command the window serves returns GUI_CMD_DONE when it handled id, GUI_CMD_PASS to pass it
// on to cmd_dispatch, and GUI_CMD_NOT_DONE when it served id but the command did not go through
// (its dialog was cancelled, its file not read): the window then confirms nothing of it.
enum { GUI_CMD_PASS = 0, GUI_CMD_DONE = 1, GUI_CMD_NOT_DONE = 2 };
using GuiCmdFn = int (*)(int id, intptr_t arg);
// Opens dialog `dialog_id` owned by parent; returns the dialog's result (1 for OK, 0 for Cancel,
// or what the dialog defines). Modeless dialogs return at once.
using GuiDialogFn = int (*)(int dialog_id, wxWindow* parent);

// Registration; returns 1 so that it can initialise a file-scope constant.
int gui_cmd_register(int id, GuiCmdFn fn);
int gui_dialog_register(int dialog_id, GuiDialogFn fn);

// Runs the window's handler of id: its GUI_CMD_* answer, GUI_CMD_PASS when there is none.
int gui_cmd_run(int id, intptr_t arg);
// Opens a registered dialog; -1 when no dialog of that number exists.
int gui_dialog_open(int dialog_id, wxWindow* parent);
