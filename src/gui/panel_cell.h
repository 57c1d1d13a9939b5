// A cell with the status-bar look, as the information panel and the tool pane draw their texts:
// sunken, raised (a button) or without a border, the text centred after one leading tab and
// right-aligned after two. GUI thread only.
#pragma once

#include "plat/ui.h"

#include <string>

class wxDC;
class wxRect;

// The rectangle of information panel cell number cell (g_panel_cells).
wxRect panel_cell_rect(int cell);
// style: PANE_SUNKEN, PANE_FLAT or PANE_RAISED.
// text is cp932; a tab at its end is not drawn.
void panel_cell_draw(wxDC& dc, const wxRect& r, const char* text, int style);
// The same for a text that is UTF-8 already.
void panel_cell_draw_utf8(wxDC& dc, const wxRect& r, const std::string& text, int style);
