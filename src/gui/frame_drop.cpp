// Files dropped on the main window or the view: definition files, colours, stocks and models,
// an NC program and a command script, each kind in its pass and the first file of a kind only.
#include "gui/frame.h"

#include "defs/cmdline_state.h"
#include "defs/colors.h"
#include "defs/lang.h"
#include "defs/run_state.h"
#include "defs/settings.h"
#include "ext/plugin.h"
#include "ext/plugin_state.h"
#include "script/script.h"
#include "ext/script_state.h"
#include "gui/frame_post.h"
#include "gui/view_window.h"
#include "plat/enc.h"
#include "plat/ui.h"
#include "shell/cmd.h"
#include "shell/colors_apply.h"
#include "shell/job.h"
#include "view/view_nav.h"
#include "work/work.h"

#include <wx/dnd.h>
#include <wx/utils.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

std::thread s_drop_thread;
// Set on the GUI thread before the script's thread starts and cleared by that thread as its last
// step but one. A cleared flag still leaves s_drop_thread joinable until somebody joins it.
std::atomic<int> s_drop_running{0};

bool ends_with(const std::string& name, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // The length test comes first because the subtraction is unsigned: "a.c" against ".DMFZ" would
    // otherwise wrap to a huge offset.
    return name.size() >= n && enc_stricmp(name.c_str() + name.size() - n, suffix) == 0;
}

bool load_plugin_suffix(const std::string& name)
{
    for (const PluginModule& m : g_plugin_load) {
        if (plugin_suffix_match(m.handle, name.c_str(), m.suffix))
            return true;
    }
    return false;
}

bool is_stock(const std::string& n)
{
    return ends_with(n, ".ZEV") || ends_with(n, ".DMF") || ends_with(n, ".DMEZ") ||
           ends_with(n, ".DMFZ") || ends_with(n, ".STL") || load_plugin_suffix(n);
}

// Recognised by exclusion: a name with no suffix, or one such as "part.txt", counts as an NC
// program unless a load plug-in claims it.
bool is_nc(const std::string& n)
{
    for (const char* s : {".TTL", ".CTL", ".MTL", ".CTC", ".MAC", ".STL", ".DMF", ".ZEV", ".DMFZ",
                          ".DMEZ"}) {
        if (ends_with(n, s))
            return false;
    }
    return !load_plugin_suffix(n);
}

// The result points into the caller's vector, so it holds only while that vector is unchanged.
const std::string* first(const std::vector<std::string>& names, bool (*match)(const std::string&))
{
    for (const std::string& n : names) {
        if (match(n))
            return &n;
    }
    return nullptr;
}

void definition(const std::vector<std::string>& names, const char* suffix, char* target, int id)
{
    for (const std::string& n : names) {
        if (ends_with(n, suffix)) {
            std::snprintf(target, SETTINGS_PATH_SIZE, "%s", n.c_str());
            // With the flag set, definition_file in frame_cmd.cpp passes the command on to the
            // shared dispatcher instead of asking for a file. It is cleared straight afterwards so
            // that the next menu command opens its dialog again.
            g_auto_path_given = 1;
            frame_command(id, 0);
            g_auto_path_given = 0;
            return;
        }
    }
}

void start_script(const std::string& name)
{
    if (frame_automation_running() || g_run_mode.load() > 0 || s_drop_running.load())
        return;
    // A finished script leaves its thread joinable, and assigning to a joinable std::thread ends
    // the program. The flag is already 0 here, so the script has returned and the join waits only
    // for the thread's last post.
    if (s_drop_thread.joinable())
        s_drop_thread.join();
    std::snprintf(g_script_path, SCRIPT_PATH_SIZE, "%s", name.c_str());
    // Set before the thread exists: set later, it could overwrite the 0 of a very short script and
    // block all further ones.
    s_drop_running = 1;
    s_drop_thread = std::thread([] {
        script_run();
        s_drop_running = 0;
        gui_post(g_exit_requested.load() ? frame_automation_end : frame_follow_state);
    });
}

class FileDrop : public wxFileDropTarget {
public:
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        std::vector<std::string> names;
        for (const wxString& f : files)
            names.push_back(f.utf8_string());
        frame_drop_files(names);
        return true;
    }
};

}  // namespace

void frame_drop_files(const std::vector<std::string>& dropped)
{
    // Names as the program keeps them (cp932 where they convert); a name longer than a path
    // buffer is refused, never cut into the name of another file, the reason below the name as
    // well as in the caption, which a window manager may shorten.
    std::vector<std::string> names;
    for (const std::string& utf8 : dropped) {
        std::string name;
        if (!enc_utf8_to_sjis(utf8.c_str(), &name))
            name = utf8;
        // Counted in bytes after the conversion, leaving one of 256 for the terminating zero: 100
        // kanji take 200 bytes in cp932 and pass, but 300 if the name stayed in UTF-8.
        if (name.size() > 255) {
            ui_alarm_box(name.c_str(), g_english_ui ? "The file name is too long."
                                                    : enc_sjis("ファイル名が長すぎます"));
            continue;
        }
        names.push_back(name);
    }
    // The definitions are handled before the stock and the NC program, whatever order the names
    // were dropped in.
    definition(names, ".MTL", g_mtl_path, ID_LOAD_MTL);
    definition(names, ".CTL", g_ctl_path, ID_LOAD_CTL);
    definition(names, ".TTL", g_ttl_path, ID_LOAD_TTL);
    for (const std::string& n : names) {
        if (ends_with(n, ".CTC")) {
            // The colours read are applied as the colour dialog's OK applies them: every
            // display that shows a changed colour is built anew.
            if (cfg_read_color_file(n.c_str()) > 0) {
                if (ui_colors_apply() & UI_COLORS_BACKGROUND)
                    ui_refresh(UI_PANEL);
                g_view_changed = 1;
                gui_view_redraw();
            }
            break;
        }
    }
    if (const std::string* n = first(names, is_stock)) {
        // Ctrl matters only when the first stock file is an STL. It then becomes the basic model,
        // and without a defined work it is ignored, not loaded as a stock.
        if (ends_with(*n, ".STL") && wxGetKeyState(WXK_CONTROL)) {
            if (g_work_defined && g_works[g_cur_work].nx > 0) {
                std::snprintf(g_basic_model_path, CMDLINE_PATH_SIZE, "%s", n->c_str());
                g_auto_path_given = 1;
                frame_command(ID_BASIC_MODEL, 0);
                g_auto_path_given = 0;
            }
        } else {
            std::snprintf(g_stock_path, SCRIPT_PATH_SIZE, "%s", n->c_str());
            g_auto_path_given = 1;
            frame_command(ID_WORK_LOAD, 0);
            g_auto_path_given = 0;
        }
    }
    if (const std::string* n = first(names, is_nc)) {
        std::snprintf(g_nc_path, RUN_PATH_SIZE, "%s", n->c_str());
        g_auto_path_given = 1;
        frame_command(ID_NC_SELECT, 0);
        g_auto_path_given = 0;
    }
    // Last, so that the other files of the same drop have been handed on before the script's first
    // command.
    for (const std::string& n : names) {
        if (ends_with(n, ".MAC")) {
            start_script(n);
            break;
        }
    }
}

void frame_drop_attach(wxWindow* window)
{
    // The window takes ownership of its drop target and deletes it, so each window gets an object
    // of its own.
    window->SetDropTarget(new FileDrop);
}

bool frame_drop_script_running()
{
    return s_drop_running.load() != 0;
}

// Call it on the GUI thread only once frame_drop_script_running is false, as close_when_idle does:
// a running script waits for the GUI thread to carry out its commands, and the two would block
// each other.
void frame_drop_script_join()
{
    if (s_drop_thread.joinable())
        s_drop_thread.join();
}
