// The user-facing services on the window: placeholder message boxes until the frame exists.
#include "plat/enc.h"
#include "plat/ui.h"

#include <wx/msgdlg.h>

namespace {
wxString wx_text(const char* cp932)
{
    return wxString::FromUTF8(enc_to_utf8(cp932));
}
} // namespace

void ui_message_box(const char* text, const char* caption)
{
    wxMessageBox(wx_text(text), wx_text(caption), wxOK | wxSTAY_ON_TOP);
}

int ui_ask_yes_no(const char* text, const char* caption)
{
    return wxMessageBox(wx_text(text), wx_text(caption), wxYES_NO | wxSTAY_ON_TOP) == wxYES;
}

void ui_play_sound(const char*, int) {}

void ui_stop_sound() {}

void ui_refresh(int) {}
