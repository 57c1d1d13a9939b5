// Automatic tool-length offset: at a tool selection with "AUTO LENGTH OFFSET" or
// "AUTOMATIC TOOL OFFSET" on, the length offset H = current tool number is computed
// from the current tool's dimensions by the settings' tool base point and becomes the
// active length offset. Called by tool_select after the profile is built.
#pragma once

// Sets H entry g_cur_tool_no and g_len_offset from the current tool. A tool number
// outside the H table leaves the table alone and still sets g_len_offset.
void nc_auto_length_offset();
