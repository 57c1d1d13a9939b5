// The texts a window shows, whose language foreign_words (lang_words.h) judges.
#pragma once

#include "lang_words.h"

#include <wx/ctrlsub.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <string>
#include <vector>

// The title and every text of a window and its children: labels, group titles, button, check
// box and radio button texts, the items of lists, page titles and the values of edits (UTF-8).
// Windows of their own (other dialogs) are left out.
inline void gui_window_texts_into(wxWindow* w, std::vector<std::string>& out)
{
    auto add = [&out](const wxString& s) {
        if (!s.empty())
            out.push_back(s.utf8_string());
    };
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(w))
        add(top->GetTitle());
    else if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        add(edit->GetValue());
    else
        add(w->GetLabel());
    if (auto* items = dynamic_cast<wxItemContainerImmutable*>(w))
        for (unsigned i = 0; i < items->GetCount(); i++)
            add(items->GetString(i));
    if (auto* book = dynamic_cast<wxNotebook*>(w))
        for (size_t i = 0; i < book->GetPageCount(); i++)
            add(book->GetPageText(i));
    for (wxWindow* child : w->GetChildren())
        if (!dynamic_cast<wxTopLevelWindow*>(child))
            gui_window_texts_into(child, out);
}

inline std::vector<std::string> gui_window_texts(wxWindow* window)
{
    std::vector<std::string> out;
    gui_window_texts_into(window, out);
    return out;
}
