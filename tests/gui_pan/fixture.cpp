// The state every dialog test starts from, shared with the settings dialogs' tests.
#include "gui_dlg/fixture.cpp"
