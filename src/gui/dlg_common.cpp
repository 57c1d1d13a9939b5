/*
 * Builds and runs modal dialogs whose controls are addressed by number, with helpers for bilingual
 * text, number formats and view refresh. A derived dialog makes its controls, lays them out with
 * finish, and then sets values and handlers through the identifiers. Lookups go through
 * FindWindow, so a control must exist before it is set, and an unknown identifier is ignored or
 * reads as empty, zero or unticked. Clicks reach the handlers of on_click as they travel up to the
 * dialog, and OK asks the on_ok function whether the dialog may close. run turns the outcome into
 * 1 or 0.
 */
#include "gui/dlg_common.h"

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/util.h"
#include "gui/gui_frame.h"
#include "plat/enc.h"
#include "plat/ui.h"
#include "shell/typed_value.h"
#include "kin/kin_display.h"
#include "view/view_nav.h"
#include "work/blocks.h"
#include "work/work.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <cstdio>

// The language is read at the call, so controls already made keep their text if g_english_ui
// changes later.
wxString dlg_tr(const char* english, const char* japanese)
{
    return wxString::FromUTF8(g_english_ui ? english : japanese);
}

// "%8.3f" with 12.5 gives "  12.500", padded to 8 characters. Output beyond 63 characters is cut,
// not overrun.
wxString dlg_fmt(const char* format, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return wxString::FromUTF8(buf);
}

// Separate from dlg_fmt because the argument type must match the conversion: an int passed for
// "%f", or a double for "%d", is undefined behaviour.
wxString dlg_fmt_int(const char* format, int value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return wxString::FromUTF8(buf);
}

// The commas are put in within the buffer, so it needs room to spare: the longest value has 19
// digits and a sign, and 6 commas make that 26 characters plus the terminator.
wxString dlg_thousands(long long value)
{
    char digits[40];
    std::snprintf(digits, sizeof digits, "%lld", value);
    util_thousands_commas(digits);
    return wxString::FromUTF8(digits);
}

void dlg_message(const char* english, const char* japanese, const char* caption_english,
                 const char* caption_japanese)
{
    // The shell's message box takes the program's own cp932 texts.
    if (g_english_ui)
        ui_message_box(english, caption_english);
    else
        ui_message_box(enc_sjis(japanese), enc_sjis(caption_japanese));
}

// The comparison with 0.0 is exact, so even an offset too small to show in the dialogs counts as a
// difference.
bool dlg_coordinates_differ()
{
    return g_work_offset[0] != 0.0 || g_work_offset[1] != 0.0 || g_work_offset[2] != 0.0 ||
           g_work_place_rotated != 0;
}

// The blocks are marked only when a work exists, but the view is refreshed in either case.
void dlg_work_changed(bool sound)
{
    WorkModel* w = &g_works[g_cur_work];
    if (g_work_defined && w->nx > 0)
        work_mark_all_blocks(w);
    dlg_view_changed(sound);
}

void dlg_view_changed(bool sound)
{
    // Set before the redraw is requested, so that the redraw already finds the view marked as
    // changed.
    g_view_changed = 1;
    gui_frame_redraw_view();
    if (sound)
        gui_frame_play_sound("workset.wav");
}

DlgBase::DlgBase(wxWindow* parent, const char* title_english, const char* title_japanese,
                 bool topmost)
    : wxDialog(parent ? parent : gui_dialog_owner(), wxID_ANY,
               dlg_tr(title_english, title_japanese), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | (topmost ? wxSTAY_ON_TOP : 0))
{
    // m_ok is looked up at the click, so on_ok may be called any time after construction. Without
    // a function OK simply closes; one that returns false keeps the dialog open. Cancel needs no
    // handler here because wxDialog ends the modal run itself.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!m_ok || m_ok())
            EndModal(wxID_OK);
    }, wxID_OK);
}

wxStaticText* DlgBase::label(wxWindow* on, int id, const char* english, const char* japanese)
{
    return new wxStaticText(on, id, dlg_tr(english, japanese));
}

wxTextCtrl* DlgBase::edit(wxWindow* on, int id, int chars)
{
    auto* e = new wxTextCtrl(on, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_RIGHT);
    // Wide enough for the longest shown format plus the frame, in the dialog's font.
    e->SetInitialSize(e->GetSizeFromTextSize(e->GetTextExtent(wxString('0', size_t(chars)))));
    return e;
}

// wxRB_GROUP starts a new group; a button without it joins the group of the radio buttons made
// before it, so the order of creation matters.
wxRadioButton* DlgBase::radio(wxWindow* on, int id, const char* english, const char* japanese,
                              bool first)
{
    return new wxRadioButton(on, id, dlg_tr(english, japanese), wxDefaultPosition,
                             wxDefaultSize, first ? wxRB_GROUP : 0);
}

wxCheckBox* DlgBase::check(wxWindow* on, int id, const char* english, const char* japanese)
{
    return new wxCheckBox(on, id, dlg_tr(english, japanese));
}

wxButton* DlgBase::button(wxWindow* on, int id, const char* english, const char* japanese)
{
    return new wxButton(on, id, dlg_tr(english, japanese));
}

wxStaticBoxSizer* DlgBase::group(wxWindow* on, int id, const char* english, const char* japanese,
                                 int orient)
{
    auto* box = new wxStaticBox(on, id, dlg_tr(english, japanese));
    auto* sizer = new wxStaticBoxSizer(box, orient);
    // The title is drawn into the frame's top edge: the frame must be wider than the title.
    sizer->SetMinSize(wxSize(box->GetTextExtent(box->GetLabelText()).x + 24, -1));
    return sizer;
}

// Only the first choice starts a group, which makes the choices exclude each other but not the
// buttons of other groups.
wxStaticBoxSizer* DlgBase::radio_group(wxWindow* on, int id, const char* english,
                                       const char* japanese, int orient,
                                       std::initializer_list<DlgChoice> choices)
{
    wxStaticBoxSizer* box = group(on, id, english, japanese, orient);
    bool first = true;
    for (const DlgChoice& c : choices) {
        box->Add(radio(box->GetStaticBox(), c.id, c.english, c.japanese, first), 0, wxALL, 3);
        first = false;
    }
    return box;
}

// The handlers keep the pointer and not a copy of the value, so the caller's variable follows each
// click at once, before OK.
wxSizer* DlgBase::coordinate_buttons(wxWindow* on, int* mode, bool enabled,
                                     std::function<void(int)> changed)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const int ids[2] = {1423, 1424};
    row->Add(radio(on, ids[0], "Machine Coordinate", "機械座標系", true), 0, wxALL, 3);
    row->Add(radio(on, ids[1], "Workpiece Coordinate", "ワーク座標系"), 0, wxALL, 3);
    set_checked(ids[*mode ? 1 : 0], true);
    for (int k = 0; k < 2; k++) {
        enable(ids[k], enabled);
        on_click(ids[k], [mode, k, changed] {
            // A click on the button already chosen does nothing, so changed is not called for the
            // same system twice in a row.
            if (k == *mode)
                return;
            // Called before *mode is written, so the callback can still read the old choice there
            // while k is the new one, for instance to convert shown values.
            if (changed)
                changed(k);
            *mode = k;
        });
    }
    return row;
}

wxTextCtrl* DlgBase::labelled_edit(wxWindow* on, wxSizer* sizer, int label_id,
                                   const char* english, const char* japanese, int edit_id,
                                   int chars)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The label takes the spare width (proportion 1), which pushes the edits of stacked rows to
    // the right edge, one below the other.
    row->Add(label(on, label_id, english, japanese), 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    wxTextCtrl* e = edit(on, edit_id, chars);
    row->Add(e, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 3);
    return e;
}

// ChangeValue, unlike SetValue, sends no text event, so filling an edit from code does not trigger
// handlers meant for typing. Other controls get the text as their label.
void DlgBase::set_text(int id, const wxString& text)
{
    wxWindow* w = FindWindow(id);
    if (auto* e = dynamic_cast<wxTextCtrl*>(w))
        e->ChangeValue(text);
    else if (w)
        w->SetLabel(text);
}

wxString DlgBase::text(int id) const
{
    wxWindow* w = FindWindow(id);
    if (auto* e = dynamic_cast<wxTextCtrl*>(w))
        return e->GetValue();
    return w ? w->GetLabel() : wxString();
}

void DlgBase::set_number(int id, const char* format, double value)
{
    set_text(id, dlg_fmt(format, value));
}

double DlgBase::number(int id) const
{
    // Must stay one expression: the pointer belongs to a temporary buffer that lives only until
    // the end of the statement.
    return ui_leading_number(text(id).utf8_str().data());
}

// Cuts towards zero: 2.9 gives 2 and -2.9 gives -2. The limits are tested before the cast because
// converting an out-of-range double to int is undefined.
int DlgBase::integer(int id) const
{
    const double v = number(id);
    // The integer part, as a C reading of the text would give; beyond int it saturates.
    if (v >= 2147483647.0)
        return 2147483647;
    // The lowest int is written as a difference because 2147483648 by itself does not fit an int.
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int(v);
}

// SetValue raises no click event for these controls, so click handlers may call this freely.
void DlgBase::set_checked(int id, bool on)
{
    wxWindow* w = FindWindow(id);
    if (auto* c = dynamic_cast<wxCheckBox*>(w))
        c->SetValue(on);
    else if (auto* r = dynamic_cast<wxRadioButton*>(w))
        r->SetValue(on);
    else if (auto* t = dynamic_cast<wxToggleButton*>(w))
        t->SetValue(on);
}

bool DlgBase::checked(int id) const
{
    wxWindow* w = FindWindow(id);
    if (auto* c = dynamic_cast<wxCheckBox*>(w))
        return c->GetValue();
    if (auto* r = dynamic_cast<wxRadioButton*>(w))
        return r->GetValue();
    if (auto* t = dynamic_cast<wxToggleButton*>(w))
        return t->GetValue();
    return false;
}

void DlgBase::enable(int id, bool on)
{
    if (wxWindow* w = FindWindow(id))
        w->Enable(on);
}

// The kind of control is not known here, so all four click events are bound for the identifier.
// The newest binding is tried first and does not pass the event on, so a second call for the same
// identifier replaces the first handler.
void DlgBase::on_click(int id, std::function<void()> f)
{
    auto call = [f](wxCommandEvent&) { f(); };
    Bind(wxEVT_BUTTON, call, id);
    Bind(wxEVT_CHECKBOX, call, id);
    Bind(wxEVT_RADIOBUTTON, call, id);
    Bind(wxEVT_TOGGLEBUTTON, call, id);
}

// Call it once the body holds its controls, since the size is fitted to them here.
void DlgBase::finish(wxSizer* body, const char* ok_english, const char* ok_japanese,
                     const char* cancel_english, const char* cancel_japanese)
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, dlg_tr(ok_english, ok_japanese));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, dlg_tr(cancel_english, cancel_japanese)), 0,
                 wxALL, 4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 1, wxEXPAND | wxALL, 8);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    SetSizerAndFit(top);
    // The window manager draws the caption in a bold face beside the frame's icon and buttons:
    // a dialog narrower than that shows it cut short.
    const wxFont bold = GetFont().Bold();
    int caption = 0, height = 0;
    GetTextExtent(GetTitle(), &caption, &height, nullptr, nullptr, &bold);
    // A caption 200 pixels wide asks for 320, so a dialog fitted to 250 is widened to 320 with its
    // height kept.
    const int wide = caption + 120;
    if (GetSize().x < wide) {
        SetMinSize(wxSize(wide, GetSize().y));
        SetSize(wxSize(wide, GetSize().y));
    }
    // Last, because the centred position depends on the final size.
    CentreOnParent();
}

// Keeps one function only; a later call replaces the earlier one.
void DlgBase::on_ok(std::function<bool()> f)
{
    m_ok = std::move(f);
}

int DlgBase::run()
{
    return ShowModal() == wxID_OK ? 1 : 0;
}
