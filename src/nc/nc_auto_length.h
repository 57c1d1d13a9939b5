// Automatic tool-length offset: at a tool selection with "AUTO LENGTH OFFSET" or
// "AUTOMATIC TOOL OFFSET" on, the length offset H = current tool number is computed
// from the current tool's dimensions by the settings' tool base point and becomes the
// active length offset. Called by tool_select after the profile is built.
#pragma once

// The DL word of the Heidenhain TOOL CALL block (length delta, mm); 0 unless the block
// gives it. With a top-based tool base point and "AUTO LENGTH POSITION" BOTTOM it becomes
// the wear part of the automatic offset.
extern double g_tool_call_dl;
// The DR word of the TOOL CALL block (radius delta, mm); the wear part of the radius that
// the Heidenhain RL/RR compensation takes.
extern double g_tool_call_dr;
// The length offset the last automatic offset left, kept for the data check's one-time
// shift of the following move on the length axis.
extern double g_check_len_shift;

// Sets H entry g_cur_tool_no and g_len_offset from the current tool. A tool number
// outside the H table leaves the table alone and still sets g_len_offset and
// g_check_len_shift.
void nc_auto_length_offset();
// The length geometry of the current tool by the tool base point and "AUTO LENGTH POSITION";
// wear (may be null) receives the TOOL CALL DL where that position makes it the wear part.
double nc_auto_length_geometry(double* wear);
// "H-CODE VALUE AUTO": H entry h takes its geometry from the tool in the spindle. An entry
// whose number is not that tool's is left alone: which tool's data it would take is not known.
void nc_auto_length_entry(int h);

// The text behind "TOOL CALL" and the tool number: DL and DR (0 unless given), S the
// spindle speed.
void nc_read_tool_call_tail(const char* tail);
// The first defined tool 1 ... g_max_tool whose name is exactly the len characters of
// name; 0 when none (tool 0 is never searched).
int tool_find_by_name(const char* name, int len);
