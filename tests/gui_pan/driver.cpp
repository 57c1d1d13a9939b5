// The dialog driver of the settings dialogs' tests serves these tests as well.
#include "gui_dlg/driver.cpp"
