/*
 * Paints one cell in system colours: the face is filled first, the border lines go over it unless
 * the style is flat, and the label comes last, clipped to the rectangle. The cp932 entry point
 * converts its text and hands over to the UTF-8 one, which does all the drawing. Rectangles come
 * from the shared cell table, whose right and bottom edges lie just outside the cell.
 */
#include "gui/panel_cell.h"

#include "defs/panel_cells.h"
#include "plat/enc.h"

#include <wx/dc.h>
#include <wx/settings.h>

void panel_cell_draw_utf8(wxDC& dc, const wxRect& r, const std::string& text, int style)
{
    if (r.width <= 0 || r.height <= 0)
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(r);
    if (style != PANE_FLAT) {
        const bool raised = style == PANE_RAISED;
        const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
        const wxColour dark = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
        dc.SetPen(wxPen(raised ? light : dark));
        // A drawn line leaves out its end point, hence the + 1 where the corner pixel must be
        // covered.
        dc.DrawLine(r.GetLeft(), r.GetBottom(), r.GetLeft(), r.GetTop());
        dc.DrawLine(r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetTop());
        dc.SetPen(wxPen(raised ? dark : light));
        dc.DrawLine(r.GetRight(), r.GetTop() + 1, r.GetRight(), r.GetBottom());
        dc.DrawLine(r.GetLeft() + 1, r.GetBottom(), r.GetRight() + 1, r.GetBottom());
    }
    size_t start = 0;
    int align = wxALIGN_LEFT;
    // Two tabs are tested before one, since both begin alike: "\t\tN10\t" is right-aligned and
    // shown as "N10".
    if (text.compare(0, 2, "\t\t") == 0) {
        align = wxALIGN_RIGHT;
        start = 2;
    } else if (!text.empty() && text[0] == '\t') {
        align = wxALIGN_CENTRE_HORIZONTAL;
        start = 1;
    }
    std::string shown = text.substr(start);
    if (!shown.empty() && shown.back() == '\t')
        shown.pop_back();
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.SetClippingRegion(r);
    dc.DrawLabel(wxString::FromUTF8(shown), wxRect(r).Deflate(2, 0), align | wxALIGN_CENTRE_VERTICAL);
    dc.DestroyClippingRegion();
}

void panel_cell_draw(wxDC& dc, const wxRect& r, const char* text, int style)
{
    panel_cell_draw_utf8(dc, r, enc_to_utf8(text ? text : ""), style);
}

wxRect panel_cell_rect(int cell)
{
    const PanelCell& c = g_panel_cells[cell];
    return wxRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
}
