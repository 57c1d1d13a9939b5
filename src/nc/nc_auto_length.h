// Automatic tool-length offset: at a tool selection with "AUTO LENGTH OFFSET" or
// "AUTOMATIC TOOL OFFSET" on, the length offset H = current tool number is computed
// from the current tool's dimensions by the settings' tool base point and becomes the
// active length offset. Called by tool_select after the profile is built.
#pragma once

// The DL word of the Heidenhain TOOL CALL block (length delta, mm); 0 unless the block
// gives it. With a top-based tool base point and "AUTO LENGTH POSITION" BOTTOM it becomes
// the wear part of the automatic offset.
extern double g_tool_call_dl;
// The length offset the last automatic offset left, kept for the data check's one-time
// shift of the following move on the length axis.
extern double g_check_len_shift;

// Sets H entry g_cur_tool_no and g_len_offset from the current tool. A tool number
// outside the H table leaves the table alone and still sets g_len_offset and
// g_check_len_shift.
void nc_auto_length_offset();
