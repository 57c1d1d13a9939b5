// velmor: the windowed program. The same core as velmor-batch, with the main window, its menus,
// panel, status bar and 3D view; command-line jobs and command scripts run through the window.
#include "defs/lang.h"
#include "gui/gui_app.h"
#include "plat/enc.h"
#include "plat/proc.h"
#include "shell/menu_msg.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/debug.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A failed check of the toolkit is reported, never shown as a dialog that would hold the
// window (or an unattended job) until someone answers it.
void report_assert(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg)
{
    std::fprintf(stderr, "velmor: toolkit check failed: %s:%d %s: %s %s\n",
                 file.utf8_str().data(), line, func.utf8_str().data(), cond.utf8_str().data(),
                 msg.utf8_str().data());
}

class VelmorApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv)
{
    // Key states, pane placement and the GL canvas need the X11 backend of the toolkit.
    setenv("GDK_BACKEND", "x11", 1);
    proc_writes_fail_at_file_size_limit();
    std::vector<std::string> args(argv + 1, argv + argc);
    wxSetAssertHandler(report_assert);
    wxApp::SetInstance(new VelmorApp);
    int wx_argc = argc;
    if (!wxEntryStart(wx_argc, argv)) {
        // The window's start-up has not chosen the language yet.
        menu_open_message_file();
        menu_close_message_file();
        std::fprintf(stderr, "%s\n",
                     enc_to_utf8(lang_text("velmor: the display cannot be opened (velmor-batch runs without one)",
                                           "velmor: ディスプレイを開けません (velmor-batch はディスプレイなしで動きます)"))
                         .c_str());
        return 1;
    }
    wxTheApp->CallOnInit();
    gui_app_start_up(args);
    int code = 0;
    if (gui_app_create_window(1)) {
        wxTheApp->OnRun();
        code = gui_app_shut_down();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return code;
}
