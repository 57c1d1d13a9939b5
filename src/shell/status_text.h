// The texts of the main window's caption and status bar, built whole from the global state. The
// window sets them as they are; the batch program has no window but the texts are the same. All
// texts are cp932.
#pragma once

#include <string>

// The caption: machine name, NC file, stock file, definition files, the run mode and the four
// check letters ("Check-YYNN" for the settings 1, 3, 0, 0).
std::string ui_caption_text();
// The four check letters of the caption.
std::string ui_check_letters();
// Status bar part 5: the work coordinate system ("Workpiece(G54)", "Workpiece(P1)",
// "Workpiece7" on OSP and HEIDENHAIN, "No Workpiece").
std::string ui_status_work_coords();
// Status bar part 6: the machining mode ("Normal", "TCL TYPE1", "Polar Coordinate", ...).
std::string ui_status_machining_mode();
// Status bar part 9: the script state ("Runnning MAC:" and the line, "Break Macro:" and the line
// after a hold, "Complete Macro" once after a normal end; the last two clear their state and are
// not shown while the window is not updated). Empty when none applies.
std::string ui_status_script();
