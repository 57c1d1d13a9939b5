/*
 * Lets a test act inside modal dialogs, which block the code that opens them. A test queues
 * actions and opens a dialog; Hook::Enter takes the front action and posts it to the dialog, so it
 * runs inside the modal loop and must close the dialog before run_dialog can return. Message boxes
 * are not shown at all: the hook records them and returns an answer. The queue, the messages, the
 * answer and the count of unplanned dialogs are shared by all tests of the process. The hook is
 * registered by test_frame or expect_dialogs, so one of them has to run before the first dialog
 * opens.
 */
#include "driver.h"

#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "gui_env.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toplevel.h>

#include <deque>
#include <filesystem>

namespace {

std::deque<DialogAction> s_actions;
std::vector<ShownMessage> s_messages;
// Yes/no boxes get No until answer_questions changes this, and the last answer set stays in force
// for later boxes.
int s_answer = wxID_NO;
int s_unexpected = 0;

// The value returned by Enter decides what happens: wxID_NONE lets the dialog be shown, while
// another value becomes the result of ShowModal without the dialog appearing.
class Hook : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        // The window's message boxes are the toolkit's generic ones (the window's tests find
        // and close them by that class): any message dialog is answered here.
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            s_messages.push_back({box->GetMessage().utf8_string(), box->GetTitle().utf8_string()});
            // Only the yes/no style is looked at, so a box with OK and Cancel is answered with OK
            // as well.
            return (box->GetMessageDialogStyle() & wxYES_NO) ? s_answer : wxID_OK;
        }
        // The posted closure holds its own copy of the action, because this local is gone when
        // Enter returns, before the modal loop runs it.
        DialogAction action;
        if (!s_actions.empty()) {
            action = std::move(s_actions.front());
            // The action leaves the queue before it runs. If it opens another dialog, that dialog
            // takes the next entry and not this one again.
            s_actions.pop_front();
        } else {
            // The count is what DialogTest::TearDown checks, so a cancelled surprise dialog still
            // fails its test.
            s_unexpected++;
            action = [](wxDialog* d) { press_cancel(d); };
        }
        // The action runs once the dialog is up and its modal loop turns.
        dialog->CallAfter([dialog, action] { action(dialog); });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

Hook* hook()
{
    // Created and registered at the first call and kept for the rest of the process, so repeated
    // calls do not register a second hook.
    static Hook* h = [] {
        auto* made = new Hook;
        made->Register();
        return made;
    }();
    return h;
}

// A missing control is reported as a failure but does not stop the test. Callers still get null
// and have to handle it.
wxWindow* control(wxWindow* dialog, int id)
{
    wxWindow* w = dialog->FindWindow(id);
    if (!w)
        ADD_FAILURE_AT(__FILE__, __LINE__) << "no control " << id;
    return w;
}

}  // namespace

wxFrame* test_frame()
{
    static wxFrame* frame = [] {
        auto* f =
            new wxFrame(nullptr, wxID_ANY, "velmor dialogs", wxPoint(0, 0), wxSize(1200, 900));
        f->Show();
        gui_pump(50);
        return f;
    }();
    hook();
    return frame;
}

void expect_dialogs(std::vector<DialogAction> actions)
{
    // New actions go behind those still waiting. With one left over from before, the next dialog
    // would run that older action.
    hook();
    for (auto& a : actions)
        s_actions.push_back(std::move(a));
}

std::vector<ShownMessage> take_messages()
{
    std::vector<ShownMessage> out;
    out.swap(s_messages);
    return out;
}

void answer_questions(int answer)
{
    s_answer = answer;
}

int take_unexpected()
{
    int n = s_unexpected;
    s_unexpected = 0;
    return n;
}

int run_dialog(int id, const DialogAction& action)
{
    expect_dialogs({action});
    return gui_dialog_open(id, test_frame());
}

void type(wxWindow* dialog, int id, const char* text)
{
    auto* e = dynamic_cast<wxTextCtrl*>(control(dialog, id));
    ASSERT_NE(e, nullptr) << id << " is no edit";
    e->SetFocus();
    // SetValue, unlike ChangeValue, sends the text event, so the dialog's handlers for a changed
    // edit run as they do for typing.
    e->SetValue(wxString::FromUTF8(text));
}

void type_all(wxWindow* dialog, std::initializer_list<std::pair<int, const char*>> fields)
{
    for (const auto& f : fields)
        type(dialog, f.first, f.second);
}

// Setting a control from code sends no click event, so each branch changes the state first and
// then sends the event with the new state as its integer. The order matters because a handler may
// read either the control or the event. The enabled check comes first, as a user cannot click a
// greyed control.
void click(wxWindow* dialog, int id)
{
    wxWindow* w = control(dialog, id);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->IsEnabled()) << id << " is greyed";
    if (auto* c = dynamic_cast<wxCheckBox*>(w)) {
        c->SetValue(!c->GetValue());
        wxCommandEvent ev(wxEVT_CHECKBOX, id);
        ev.SetEventObject(c);
        ev.SetInt(c->GetValue());
        c->ProcessWindowEvent(ev);
    } else if (auto* r = dynamic_cast<wxRadioButton*>(w)) {
        r->SetValue(true);
        wxCommandEvent ev(wxEVT_RADIOBUTTON, id);
        ev.SetEventObject(r);
        ev.SetInt(1);
        r->ProcessWindowEvent(ev);
    } else if (auto* t = dynamic_cast<wxToggleButton*>(w)) {
        t->SetValue(!t->GetValue());
        wxCommandEvent ev(wxEVT_TOGGLEBUTTON, id);
        ev.SetEventObject(t);
        ev.SetInt(t->GetValue());
        t->ProcessWindowEvent(ev);
    } else {
        // Whatever is not a check box, radio button or toggle gets a button event, which travels
        // up to the dialog as command events do.
        wxCommandEvent ev(wxEVT_BUTTON, id);
        ev.SetEventObject(w);
        w->ProcessWindowEvent(ev);
    }
}

void leave(wxWindow* dialog, int id)
{
    wxWindow* w = control(dialog, id);
    ASSERT_NE(w, nullptr);
    // A focus event is not passed on to parents, so only handlers attached to the control itself
    // see it. The real keyboard focus does not move.
    wxFocusEvent ev(wxEVT_KILL_FOCUS, id);
    ev.SetEventObject(w);
    w->ProcessWindowEvent(ev);
}

void press_ok(wxWindow* dialog)
{
    click(dialog, wxID_OK);
}

void press_cancel(wxWindow* dialog)
{
    // Unlike press_ok this does not go through click, so a missing or greyed Cancel button is no
    // failure. A dialog without one is ended directly with the same result, wxID_CANCEL.
    wxWindow* w = dialog->FindWindow(wxID_CANCEL);
    if (w) {
        wxCommandEvent ev(wxEVT_BUTTON, wxID_CANCEL);
        ev.SetEventObject(w);
        w->ProcessWindowEvent(ev);
    } else if (auto* d = dynamic_cast<wxDialog*>(dialog)) {
        d->EndModal(wxID_CANCEL);
    }
}

std::string text_of(wxWindow* dialog, int id)
{
    wxWindow* w = control(dialog, id);
    if (!w)
        return "";
    if (auto* e = dynamic_cast<wxTextCtrl*>(w))
        return e->GetValue().utf8_string();
    // GetLabel keeps the "&" of a shortcut key, so expected texts must include it.
    return w->GetLabel().utf8_string();
}

bool is_checked(wxWindow* dialog, int id)
{
    // Called only to report a missing control; the state itself comes from DlgBase. A dialog of
    // another class reads as not checked.
    control(dialog, id);
    auto* d = dynamic_cast<DlgBase*>(dialog);
    return d && d->checked(id);
}

bool is_enabled(wxWindow* dialog, int id)
{
    wxWindow* w = control(dialog, id);
    return w && w->IsEnabled();
}

std::string screenshot(wxWindow* window, const std::string& name)
{
    window->Raise();
    window->Refresh();
    window->Update();
    // Mapping and the first paint of a new window reach the X server asynchronously.
    gui_wait_for([window] { return window->IsShownOnScreen(); }, 2000);
    for (int i = 0; i < 3; i++) {
        wxTheApp->Yield(true);
        gui_pump(15);
    }
    const wxSize size = window->GetSize();
    wxBitmap bitmap(size.x, size.y);
    {
        // The memory context must be gone before the bitmap is converted, since a bitmap still
        // selected into one may not be read. The inner block ends its life in time.
        wxMemoryDC mem(bitmap);
        wxWindowDC from(window);
        mem.Blit(0, 0, size.x, size.y, &from, 0, 0);
    }
    // The handler is added once; wxImage takes ownership of it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const std::string path = (gui_shots_dir("screenshots") / (name + ".png")).string();
    bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
}

namespace {

// Walks the tree of visible windows and adds at most one finding for each. Positions are relative
// to the parent, so every level is compared with its own parent's client area. A hidden window is
// skipped together with its children.
void check_fits(wxWindow* w, const wxSize& client, std::vector<std::string>& out)
{
    for (wxWindow* child : w->GetChildren()) {
        if (!child->IsShown())
            continue;
        const wxSize size = child->GetSize();
        std::string what;
        if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxButton*>(child) ||
            dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxRadioButton*>(child)) {
            const wxSize best = child->GetBestSize();
            if (!child->GetLabel().empty() && (size.x < best.x || size.y < best.y))
                what = "text does not fit";
        } else if (auto* box = dynamic_cast<wxStaticBox*>(child)) {
            // A title 100 pixels wide needs a group box of at least 116.
            if (box->GetTextExtent(box->GetLabelText()).x + 16 > size.x)
                what = "group title does not fit";
        } else if (auto* edit = dynamic_cast<wxTextCtrl*>(child)) {
            if (edit->GetTextExtent(edit->GetValue()).x > edit->GetClientSize().x)
                what = "value does not fit";
        }
        // The bounds are tested only for direct children of a dialog. Later tests run only while
        // nothing was found, so a text that does not fit hides an overlap of the same control.
        const wxRect inside(wxPoint(0, 0), client);
        if (what.empty() && dynamic_cast<wxDialog*>(w) && !inside.Contains(child->GetRect()))
            what = "outside the dialog";
        // A control drawn over another hides part of it (a group's frame holds its controls).
        if (what.empty() && !dynamic_cast<wxStaticBox*>(child) && size.x > 0 && size.y > 0)
            for (wxWindow* other : w->GetChildren())
                if (other != child && other->IsShown() && !dynamic_cast<wxStaticBox*>(other) &&
                    other->GetSize().x > 0 && other->GetSize().y > 0 &&
                    other->GetRect().Intersects(child->GetRect()))
                    what = "overlaps " + std::to_string(other->GetId()) + " \"" +
                           other->GetLabel().utf8_string() + "\"";
        // Two overlapping controls give two findings, one from each side.
        if (!what.empty())
            out.push_back(std::to_string(child->GetId()) + " \"" +
                          child->GetLabel().utf8_string() + "\": " + what);
        // A notebook is checked as a whole, but the walk does not go into its pages.
        if (!dynamic_cast<wxNotebook*>(child))
            check_fits(child, child->GetClientSize(), out);
    }
}

}  // namespace

std::vector<std::string> clipped_controls(wxWindow* dialog)
{
    std::vector<std::string> out;
    check_fits(dialog, dialog->GetClientSize(), out);
    // The caption, in the bold face window managers draw it in, beside the frame's icon and
    // buttons (about 100 pixels).
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(dialog)) {
        const wxString caption = top->GetTitle();
        wxClientDC dc(dialog);
        dc.SetFont(dialog->GetFont().Bold());
        // A caption 180 pixels wide needs a dialog of at least 280.
        const int needed = dc.GetTextExtent(caption).x + 100;
        if (dialog->GetSize().x < needed)
            out.push_back("caption \"" + caption.utf8_string() + "\" needs " +
                          std::to_string(needed) + " pixels, the dialog is " +
                          std::to_string(dialog->GetSize().x));
    }
    const wxSize screen = wxGetDisplaySize();
    if (dialog->GetSize().x > screen.x || dialog->GetSize().y > screen.y)
        out.push_back("the dialog is larger than the screen");
    return out;
}
