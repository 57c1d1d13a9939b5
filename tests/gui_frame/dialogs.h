// The modal dialogs of the window in the window's tests, answered as a person answers them.
#pragma once

#include <wx/dialog.h>
#include <wx/generic/msgdlgg.h>
#include <wx/modalhook.h>

#include <functional>

// The modal dialogs of the window other than message boxes: each gets the test's action when its
// modal loop runs, or Cancel; counted once each (the toolkit's file dialog passes twice).
class Dialogs : public wxModalDialogHook {
public:
    std::function<void(wxDialog*)> action;
    int seen = 0;
    Dialogs() { Register(); }
    ~Dialogs() override { Unregister(); }

protected:
    int Enter(wxDialog* d) override
    {
        if (dynamic_cast<wxGenericMessageDialog*>(d) || d == last_)
            return wxID_NONE;
        last_ = d;
        seen++;
        answer(d);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { last_ = nullptr; }

private:
    void answer(wxDialog* d)
    {
        if (!d->IsModal()) {
            d->CallAfter([this, d] { answer(d); });
            return;
        }
        if (action)
            action(d);
        else
            d->EndModal(wxID_CANCEL);
    }
    wxDialog* last_ = nullptr;
};

// Presses a dialog's OK button.
inline void press_ok(wxDialog* d)
{
    wxWindow* ok = d->FindWindow(wxID_OK);
    wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
    press.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(press);
}
