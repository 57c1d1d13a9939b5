// The user-facing services that handlers and the worker call to tell or ask the user something.
//
// Two implementations exist and one is linked: this headless one and the GUI's. Headless, a
// message box becomes one line on stderr (converted to UTF-8) and one entry in the run log; a
// yes/no question is answered No, with the same two lines saying so. Texts are cp932. Safe on
// any thread.
#pragma once

// A topmost message box with an OK button, owned by the main window.
void ui_message_box(const char* text, const char* caption);
// A topmost yes/no question; 1 for Yes, 0 for No.
int ui_ask_yes_no(const char* text, const char* caption);
