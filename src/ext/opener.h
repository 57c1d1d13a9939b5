// Files shown by other programs: the desktop's opener for reports, images and the help page, and
// the editors. Those programs run on without the window, so a failure of theirs would pass
// unseen; each failure is written to the run log, and the user is told in a message box once per
// session and kind, with the file that could not be shown and, for the editor, the setting that
// names it. Any thread.
#pragma once

enum OpenerKind {
    OPENER_EDITOR = 0,   // F2 ... F4, the NC line's editor, Edit in Editor, the settings file
    OPENER_HELP,         // the help page and the home page (the README)
    OPENER_REPORT,       // reports of a run, images and other result files
    OPENER_KINDS
};

// Opens path (the program's name of the file) with the desktop's opener and tells of its failure.
// False when the opener could not be started (told as well).
bool opener_show(int kind, const char* path);
// Tells that file (the program's name) could not be shown, why being the reason (cp932).
void opener_failed(int kind, const char* file, const char* why);
// A new session: each kind is told again.
void opener_reset();
