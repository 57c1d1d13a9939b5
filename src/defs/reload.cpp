// Reload of changed definition files and the reading order of the definitions at start.
#include "defs/reload.h"

#include <string>

#include "defs/atl.h"
#include "defs/cfg_hooks.h"
#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/mtl.h"
#include "defs/settings.h"
#include "defs/tool.h"
#include "defs/tool_profile.h"
#include "defs/tool_select.h"
#include "defs/ttl.h"
#include "plat/enc.h"
#include "plat/file.h"
#include "plat/path.h"
#include "plat/ui.h"

int g_reload_state = 1;

namespace {

const char CAPTION[] = "VELMOR5000";

void tell(const char* english, const char* japanese_utf8) {
    ui_message_box(lang_text(english, japanese_utf8), CAPTION);
}

// A file whose time cannot be read any more counts as changed: its reader then finds it
// missing and the next check reports it.
bool changed(const char* path, int64_t remembered) {
    int64_t now = 0;
    return !cfg_file_time(path, &now) || now != remembered;
}

std::string without_trailing_separator(std::string dir) {
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
}

void mark_tool_redraw() {
    if (g_settings.tool_display > 0) g_tool_redraw = 1;
}

// The screen after a tool table or arbor list was read again.
void refresh_after_tools() {
    ui_refresh(UI_CAPTION);
    ui_play_sound("toolchg.wav", 0);
    ui_refresh(UI_TOOL_PANE | UI_WINDOW);
}

// Reading the controller definition again stops the view's rotary-table animation, whose
// table may have changed, and renames the panel's plate.
void before_controller_read() {
    ui_refresh(UI_VIEW_MOTION);
}

}  // namespace

bool cfg_file_time(const char* path, int64_t* t) {
    PlatFileTime ft;
    if (!plat_file_time(path, &ft)) return false;
    *t = ft.sec * 1000000000 + ft.nsec;
    return true;
}

void cfg_reload_changed_files() {
    // A file dialog may have moved the current folder; relative paths would then name
    // other files, so nothing is checked until it is back.
    std::string cwd = without_trailing_separator(plat_current_dir());
    std::string start = without_trailing_separator(g_start_dir);
    if (enc_stricmp(cwd.c_str(), start.c_str()) != 0) return;
    g_reload_state = 2;
    // The controller's reload reads the machine file too and takes its time; a machine
    // file changed as well still gets its own full reload after it.
    const bool mtl_changed = g_mtl_state == 1 && changed(g_mtl_path, g_mtl_time);

    if (g_ttl_state == 1) {
        if (changed(g_ttl_path, g_ttl_time)) {
            tell("Because the TTL-file has been update, it reads.",
                 "TTLファイルが更新されたので、読み込みます。");
            ttl_read();
            mark_tool_redraw();
            cfg_call(g_cfg_kin_to_machine);
            refresh_after_tools();
        }
    } else if (g_ttl_state == -1) {
        tell("The TTL-file is not found.", "TTLファイルが見つかりません。");
        g_ttl_state = 0;
    }

    if (g_atl_state == 1 && changed(g_atl_path, g_atl_time)) {
        tell("Because the ATL-file has been update, it reads.",
             "ATLファイルが更新されたので、読み込みます。");
        ttl_read();
        cfg_call(g_cfg_kin_to_machine);
        refresh_after_tools();
    }

    if (g_ctl_state == 1) {
        if (changed(g_ctl_path, g_ctl_time)) {
            tell("Because the CTL-file has been update, it reads.",
                 "CTLファイルが更新されたので、読み込みます。");
            before_controller_read();
            ctl_read();
            ui_refresh(UI_STATUS_BAR | UI_PANEL);
            mtl_read(0);
            ttl_read();
            ui_play_sound("workset.wav", 0);
            ui_refresh(UI_WINDOW);
        }
    } else if (g_ctl_state == -1) {
        tell("The CTL-file is not found.", "CTLファイルが見つかりません。");
        g_ctl_state = 0;
    }

    if (g_mtl_state == 1) {
        if (!mtl_changed) {
            g_reload_state = 1;
            return;
        }
        tell("Because the MTL-file has been update, it reads.",
             "MTLファイルが更新されたので、読み込みます。");
        before_controller_read();
        ctl_read();
        ui_refresh(UI_STATUS_BAR);
        mtl_read(1);
        tool_profile_build();
        mark_tool_redraw();
        ttl_read();
        cfg_call(g_cfg_kin_to_machine);
        ui_refresh(UI_PANEL | UI_CAPTION);
        ui_play_sound("workset.wav", 0);
        ui_refresh(UI_WINDOW | UI_TOOL_PANE);
    } else if (g_mtl_state == -1) {
        tell("The MTL-file is not found.", "MTLファイルが見つかりません。");
        g_mtl_state = 0;
    }
    g_reload_state = 1;
}

void cfg_read_definitions() {
    ini_read_settings();
    ttl_read();
    ctl_read();
    mtl_read(1);
    ttl_read();
}
