// The version and environment dialog (103, command 104): the system's name and processors, the
// memory situation, the number of other top-level windows and the memory the current work holds,
// the changing figures refreshed every second. The system's figures come from /etc/os-release,
// /proc/meminfo and the processor count (shell/sys_env.h); the windows are those the X server
// keeps at the top of the screen.
#include "gui/dlg.h"
#include "gui/dlg_common.h"
#include "gui/gui_cmd.h"
#include "shell/sys_env.h"
#include "work/work.h"

#include <wx/timer.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>

namespace {

// Xlib is looked up in the process at run time: the toolkit has loaded it when it talks to an X
// server, and without one there is no window list to count.
template <typename F>
F xlib(const char* name)
{
    // Gives null when the symbol isn't loaded, so the caller must test each pointer before calling
    // it. Nothing checks F against the real function; it has to match the Xlib prototype.
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// The ids by which set_text finds the texts to fill after the layout is built.
enum { ID_OS = 1089, ID_PHYS_TOTAL = 1274, ID_PHYS_FREE = 1275, ID_SWAP_TOTAL = 1276,
       ID_SWAP_FREE = 1277, ID_WINDOWS = 1278, ID_WORK_SIZE = 1279 };

// The constructor lays out the controls, writes the figures that stay fixed while the dialog is
// open, calls refresh() once so that no placeholder is seen, and then starts the timer that
// repeats refresh().
class VersionDialog : public DlgBase {
public:
    explicit VersionDialog(wxWindow* parent)
        : DlgBase(parent, "Version/Environment", "バージョン/環境情報"), m_timer(this)
    {
        auto* body = new wxBoxSizer(wxVERTICAL);
        body->Add(new wxStaticText(this, wxID_ANY, "VELMOR5000"), 0, wxALL, 3);
        body->Add(new wxStaticText(this, wxID_ANY,
                                   dlg_tr("Version ", "バージョン ") + sys_version_number()),
                  0, wxALL, 3);
        // The 40 letters only reserve width for the layout; the system's name replaces them below.
        body->Add(new wxStaticText(this, ID_OS, wxString('M', 40)), 0, wxALL, 3);
        // Three columns, filled row by row, so each row must add exactly three cells. The window
        // count has no third figure, and a spacer takes its place.
        auto* grid = new wxFlexGridSizer(3, 4, 12);
        grid->Add(label(this, wxID_ANY, "Memory", "メモリ"));
        grid->Add(label(this, wxID_ANY, "Total(KB)", "合計(KB)"), 0, wxALIGN_RIGHT);
        grid->Add(label(this, wxID_ANY, "Free(KB)", "空き(KB)"), 0, wxALIGN_RIGHT);
        grid->Add(label(this, wxID_ANY, "Physical", "物理"));
        grid->Add(figure(ID_PHYS_TOTAL), 0, wxALIGN_RIGHT);
        grid->Add(figure(ID_PHYS_FREE), 0, wxALIGN_RIGHT);
        grid->Add(label(this, wxID_ANY, "Virtual", "仮想"));
        grid->Add(figure(ID_SWAP_TOTAL), 0, wxALIGN_RIGHT);
        grid->Add(figure(ID_SWAP_FREE), 0, wxALIGN_RIGHT);
        grid->Add(label(this, wxID_ANY, "Top Level Windows", "トップレベルウィンドウ"));
        grid->Add(figure(ID_WINDOWS), 0, wxALIGN_RIGHT);
        grid->AddSpacer(0);
        grid->Add(label(this, wxID_ANY, "Work Size", "被切削材のサイズ"));
        grid->Add(figure(ID_WORK_SIZE), 0, wxALIGN_RIGHT);
        grid->Add(label(this, wxID_ANY, "(KB)", "(KB)"));
        body->Add(grid, 0, wxALL, 6);
        finish(body);

        char name[68] = "";
        // A name already held in g_os_name is used first; otherwise it is built here, and the
        // other outputs of that call are dropped.
        if (g_os_name[0]) {
            std::snprintf(name, sizeof name, "%s", g_os_name);
        } else {
            int code = 0, build = 0;
            char sp[8];
            sys_build_os_name(&code, &build, name, sp);
        }
        int processors = 1, type = 0, level = 0, revision = 0;
        sys_get_processor_info(&processors, &type, &level, &revision);
        set_text(ID_OS, wxString::FromUTF8("OS: ") + wxString::FromUTF8(name) +
                            dlg_fmt_int("  (%d CPU)", processors));
        const WorkModel* w = &g_works[g_cur_work];
        // Whole KB, rounded down: 5,000,000 bytes give 4882. A result of 0 is shown as undefined.
        const long long kb = g_work_defined && w->nx > 0 ? work_memory_size(w) / 1024 : 0;
        set_text(ID_WORK_SIZE, kb ? dlg_thousands(kb) : dlg_tr("undefined ", "未定義 "));
        double figures[6];
        // The order is physical total, physical free, swap total, swap free; the last two values
        // are not shown. Only the totals are taken here, as refresh() writes the free figures.
        sys_memory_status(&figures[0], &figures[1], &figures[2], &figures[3], &figures[4],
                          &figures[5]);
        set_text(ID_PHYS_TOTAL, dlg_thousands((long long)figures[0]));
        set_text(ID_SWAP_TOTAL, dlg_thousands((long long)figures[2]));
        refresh();
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { refresh(); });
        m_timer.Start(1000);
        on_ok([this] {
            m_timer.Stop();
            return true;
        });
        // Skip() passes the event on, so the normal handling of Cancel still closes the dialog
        // after the timer has stopped.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            m_timer.Stop();
            e.Skip();
        }, wxID_CANCEL);
    }

private:
    wxStaticText* figure(int id)
    {
        // The text is as wide as a figure of twelve digits, so the columns are sized before the
        // real values arrive.
        return new wxStaticText(this, id, "000,000,000,000", wxDefaultPosition, wxDefaultSize,
                                wxALIGN_RIGHT);
    }

    // The figures that change while the dialog is open.
    void refresh()
    {
        double figures[6];
        sys_memory_status(&figures[0], &figures[1], &figures[2], &figures[3], &figures[4],
                          &figures[5]);
        set_text(ID_PHYS_FREE, dlg_thousands((long long)figures[1]));
        set_text(ID_SWAP_FREE, dlg_thousands((long long)figures[3]));
        set_text(ID_WINDOWS, dlg_fmt_int("%d", sys_list_other_windows(this)));
    }

    // Constructed with the dialog as its owner, which is why its events reach the handler bound in
    // the constructor.
    wxTimer m_timer;
};

int version_dialog(int, wxWindow* parent)
{
    VersionDialog d(parent);
    return d.run();
}

int version_command(int, intptr_t)
{
    gui_dialog_open(103, nullptr);
    return 1;
}

// Both calls run during static initialisation, in no fixed order between them; the sum itself is
// not used.
const int registered = gui_dialog_register(103, version_dialog) +
                       gui_cmd_register(104, version_command);

}  // namespace

int sys_list_other_windows(wxWindow* own)
{
    // DefaultRootWindow and IsViewable are macros and need no lookup.
    auto open = xlib<Display* (*)(const char*)>("XOpenDisplay");
    auto close = xlib<int (*)(Display*)>("XCloseDisplay");
    auto query = xlib<Status (*)(Display*, Window, Window*, Window*, Window**, unsigned*)>(
        "XQueryTree");
    auto attributes =
        xlib<Status (*)(Display*, Window, XWindowAttributes*)>("XGetWindowAttributes");
    auto release = xlib<int (*)(void*)>("XFree");
    if (!open || !close || !query || !attributes || !release)
        return 0;
    // A connection of its own to the default display, closed again before the function returns.
    Display* display = open(nullptr);
    if (!display)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int shown = 0;
    // Lists the direct children of the root window. Only those mapped and viewable count, so
    // hidden windows are left out.
    if (query(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; i++) {
            XWindowAttributes a;
            if (attributes(display, children[i], &a) && a.map_state == IsViewable)
                shown++;
        }
        if (children)
            release(children);
    }
    close(display);
    // Takes the caller's own window off: 5 viewable windows with the dialog on screen give 4.
    // During the constructor's refresh() the dialog is not yet shown, so nothing is subtracted.
    if (own && own->IsShownOnScreen() && shown > 0)
        shown--;
    return shown;
}
