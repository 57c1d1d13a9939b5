// Placeholder until the GL canvas exists: a plain child window in the view's place.
#include "gui/view_window.h"

#include <wx/panel.h>

namespace {
wxWindow* s_view;
}

wxWindow* gui_view_create(wxWindow* parent)
{
    s_view = new wxPanel(parent, wxID_ANY);
    return s_view;
}

void gui_view_redraw()
{
    if (s_view)
        s_view->Refresh();
}

void gui_view_stop_motion() {}

void gui_view_destroy_context() {}
