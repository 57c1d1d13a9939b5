// The one pattern every settings dialog of the window follows: the texts of the current language
// (the English texts replace the Japanese ones when g_english_ui is set), most dialogs made
// topmost, choices copied into working values while the dialog is open, numbers shown with fixed
// formats ("%8.3f" lengths and angles, "%9.3f" positions, "%5.3f" pitches, "%4.2f" tool
// parameters) and read back from at most 24 characters of text (text that is not a number reads
// as 0), OK storing the working values and ending with 1, Cancel ending with 0.
//
// Every control is made with the identifier the dialog resource gives it, so a control is found
// by that number (the OK and Cancel buttons are the toolkit's wxID_OK and wxID_CANCEL). Texts in
// the source are UTF-8; the Japanese ones are the resource texts. GUI thread only.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <initializer_list>

// The text of the current language (both UTF-8).
wxString dlg_tr(const char* english, const char* japanese);
// A number in a printf format ("%8.3f", "%d", ...), "C" locale.
wxString dlg_fmt(const char* format, double value);
wxString dlg_fmt_int(const char* format, int value);
// A whole number with a comma between every three digits ("1,234,567").
wxString dlg_thousands(long long value);

// A message box of a dialog: topmost, in the current language, owned by the main window.
void dlg_message(const char* english, const char* japanese, const char* caption_english,
                 const char* caption_japanese);

// Machine and work coordinates differ: the active work offset is not 0 in X, Y and Z, or the
// work placement is turned. Only then do the dialogs offer the choice between them.
bool dlg_coordinates_differ();

// After a confirmed dialog changed how the view draws: the view marked changed and redrawn and,
// with sound, the confirmation sound ("workset.wav").
void dlg_view_changed(bool sound);
// After a command changed the current work: every display block of it rebuilt, then the view.
void dlg_work_changed(bool sound);

// One radio button of a group: its identifier and texts.
struct DlgChoice {
    int id;
    const char* english;
    const char* japanese;
};

// A dialog of the pattern. Controls are made on the dialog itself or on a box's window.
class DlgBase : public wxDialog {
public:
    // topmost: the dialog stays above the main window.
    DlgBase(wxWindow* parent, const char* title_english, const char* title_japanese,
            bool topmost = true);

    // Controls with their resource identifiers (wxID_ANY for a text that has none).
    wxStaticText* label(wxWindow* on, int id, const char* english, const char* japanese);
    wxTextCtrl* edit(wxWindow* on, int id, int chars = 10);
    // first: the button starts a new group of radio buttons.
    wxRadioButton* radio(wxWindow* on, int id, const char* english, const char* japanese,
                         bool first = false);
    wxCheckBox* check(wxWindow* on, int id, const char* english, const char* japanese);
    wxButton* button(wxWindow* on, int id, const char* english, const char* japanese);
    // A framed group; its controls are made on box->GetStaticBox().
    wxStaticBoxSizer* group(wxWindow* on, int id, const char* english, const char* japanese,
                            int orient);
    // A framed group of radio buttons laid out along orient.
    wxStaticBoxSizer* radio_group(wxWindow* on, int id, const char* english, const char* japanese,
                                  int orient, std::initializer_list<DlgChoice> choices);
    // The machine (1423) and workpiece (1424) buttons of *mode (0 machine, 1 workpiece), greyed
    // unless enabled. A click on the other button calls changed with the new choice, then sets
    // *mode; mode must outlive the dialog's modal run.
    wxSizer* coordinate_buttons(wxWindow* on, int* mode, bool enabled,
                                std::function<void(int)> changed = {});
    // A row of a label and an edit, added to sizer.
    wxTextCtrl* labelled_edit(wxWindow* on, wxSizer* sizer, int label_id, const char* english,
                              const char* japanese, int edit_id, int chars = 10);

    // Controls by identifier.
    void set_text(int id, const wxString& text);
    wxString text(int id) const;
    void set_number(int id, const char* format, double value);
    // The edit's number (ui_leading_number of its first 24 characters).
    double number(int id) const;
    int integer(int id) const;
    void set_checked(int id, bool on);
    bool checked(int id) const;
    void enable(int id, bool on);
    // Calls f when the button, radio button or check box id is clicked.
    void on_click(int id, std::function<void()> f);

    // Ends the layout: body above a row of OK and Cancel (texts of the current language), the
    // dialog sized to fit and centred on its parent.
    void finish(wxSizer* body, const char* ok_english = "OK", const char* ok_japanese = "OK",
                const char* cancel_english = "Cancel", const char* cancel_japanese = "キャンセル");
    // What OK does: store and return true to end with 1, false to stay open.
    void on_ok(std::function<bool()> f);
    // Shows the dialog modally: 1 for OK, 0 for Cancel or a closed dialog.
    int run();

private:
    std::function<bool()> m_ok;
};
