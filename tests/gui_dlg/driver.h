// Drives the modal dialogs of the window in tests: a modal-dialog hook sees every dialog as it is
// shown, runs the next queued action on it (typing into edits, clicking controls, pressing OK or
// Cancel) and answers message boxes itself, recording their text and caption. A dialog that is
// shown with no action queued is cancelled, so a test never hangs on a dialog it did not expect.
#pragma once

#include <wx/dialog.h>
#include <wx/frame.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>


using DialogAction = std::function<void(wxDialog*)>;

struct ShownMessage {
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
};

// The parent of the dialogs of a test: a plain frame, made once.
wxFrame* test_frame();

// Queues the actions for the next dialogs shown, in order.
void expect_dialogs(std::vector<DialogAction> actions);
// Messages boxes shown since the last call (and forgets them).
std::vector<ShownMessage> take_messages();
// The answer given to the next yes/no boxes (wxID_YES or wxID_NO); OK boxes always get OK.
void answer_questions(int answer);
// Dialogs shown since the last call whose action queue was empty (they were cancelled).
int take_unexpected();

// Opens dialog `id` with one action; returns the dialog's result.
int run_dialog(int id, const DialogAction& action);

// Simulated input on an open dialog, by control identifier (the resource's numbers).
void type(wxWindow* dialog, int id, const char* text);
// Types into several edits, in order.
void type_all(wxWindow* dialog, std::initializer_list<std::pair<int, const char*>> fields);
// A click: a check box flips, a radio button is chosen, a button is pressed; each sends the
// event a user's click sends.
void click(wxWindow* dialog, int id);
// The edit loses the keyboard focus (what tabbing away does).
void leave(wxWindow* dialog, int id);
void press_ok(wxWindow* dialog);
void press_cancel(wxWindow* dialog);

// Reading the controls.
std::string text_of(wxWindow* dialog, int id);
bool is_checked(wxWindow* dialog, int id);
bool is_enabled(wxWindow* dialog, int id);

// Saves what the screen shows of window as a PNG (build folder, tests' screenshots), after
// letting it paint; returns the path.
std::string screenshot(wxWindow* window, const std::string& name);
// Controls whose text does not fit them (each "id: text"), controls lying outside the dialog's
// client area or over another control, and a caption the dialog is too narrow to show whole.
std::vector<std::string> clipped_controls(wxWindow* dialog);
