// The work commands whose manual road starts in a file dialog: 32784 load the work, 32786 save
// it, 32851 choose the basic model, 32904 load a vice model, and the menus' opening of NC programs
// and definition files. The chosen name then takes the road
// a script's name takes (shell/cmd_handlers.h), so both end in the same handler; a script's
// request (a name already given) passes straight to the shared dispatcher.
#include "gui/dlg_file.h"

#include "defs/settings.h"
#include "defs/cmdline_state.h"
#include "ext/cmdline.h"
#include "ext/script_state.h"
#include "gui/gui_cmd.h"
#include "gui/gui_frame.h"
#include "plat/path.h"
#include "shell/cmd.h"
#include "shell/cmd_handlers.h"
#include "shell/cmd_state.h"

#include <wx/utils.h>

#include <cstdio>
#include <string>

namespace {

// The chosen file goes to the shared handler as a script's name does.
int dispatch_chosen(int id)
{
    g_auto_path_given = 1;
    int rc;
    {
        wxBusyCursor wait;
        rc = cmd_dispatch(id, 0);
    }
    g_auto_path_given = 0;
    return rc == CMD_DONE ? GUI_CMD_DONE : GUI_CMD_NOT_DONE;
}

int load_work(int, intptr_t)
{
    if (g_auto_path_given || g_auto_load_work)
        return 0;
    char name[DLG_PATH_SIZE];
    std::snprintf(name, sizeof name, "%s", g_work_path);
    const int chosen = dlg_open_file(gui_main_window(), DLG_OPEN_WORK, g_dir_zev, name);
    gui_frame_redraw_view();
    if (!chosen)
        return GUI_CMD_NOT_DONE;
    std::snprintf(g_stock_path, sizeof g_stock_path, "%s", name);
    return dispatch_chosen(ID_WORK_LOAD);
}

int save_work(int, intptr_t arg)
{
    if (arg > 0)
        return 0;
    // The proposed name is the loaded file's title without its extension.
    std::string title = g_work_path;
    if (const char* sep = plat_last_separator(g_work_path))
        title = sep + 1;
    const size_t dot = title.rfind('.');
    if (dot != std::string::npos)
        title.erase(dot);
    char name[DLG_PATH_SIZE];
    std::snprintf(name, sizeof name, "%s", title.c_str());
    // A suffix the save adds follows the loaded file's, so that the proposed name is that file.
    if (!dlg_save_file(gui_main_window(), DLG_SAVE_WORK, g_dir_zev, name, g_work_path))
        return GUI_CMD_NOT_DONE;
    std::snprintf(g_save_path, sizeof g_save_path, "%s", name);
    wxBusyCursor wait;
    return cmd_work_save_as(g_save_path, g_save_filter_index) == CMD_DONE ? GUI_CMD_DONE
                                                                           : GUI_CMD_NOT_DONE;
}

int basic_model(int, intptr_t)
{
    if (g_auto_path_given)
        return 0;
    g_basic_model_pick = 1;
    char name[DLG_PATH_SIZE];
    std::snprintf(name, sizeof name, "%s", g_basic_model_path);
    const int chosen = dlg_open_file(gui_main_window(), DLG_OPEN_BASIC, g_dir_zev, name);
    g_basic_model_pick = 0;
    if (!chosen)
        return GUI_CMD_NOT_DONE;
    std::snprintf(g_basic_model_path, sizeof g_basic_model_path, "%s", name);
    const int rc = dispatch_chosen(ID_BASIC_MODEL);
    // The status bar names the model read, as after a script's choice.
    if (rc == GUI_CMD_DONE)
        script_keep_basic_model_title();
    gui_frame_update_status();
    return rc;
}

int vice_model(int, intptr_t)
{
    char name[DLG_PATH_SIZE] = "";
    if (!dlg_open_file(gui_main_window(), DLG_OPEN_VICE, g_dir_zev, name))
        return GUI_CMD_NOT_DONE;
    int done;
    {
        wxBusyCursor wait;
        done = cmd_load_vice_model(name);
    }
    gui_frame_update_caption();
    gui_frame_redraw_view();
    return done == CMD_DONE ? GUI_CMD_DONE : GUI_CMD_NOT_DONE;
}

// The menus' definition and NC choices (the frame's file-dialog hook): each kind opens in the
// folder its files were last taken from, and the NC dialog starts on the user's pattern.
int menu_open_file(int kind, char* path)
{
    char name[DLG_PATH_SIZE] = "";
    if (kind < 0) {
        std::snprintf(name, sizeof name, "%s", g_settings.nc_file_pattern);
        if (!dlg_open_nc_file(gui_main_window(), g_dir_nc, name))
            return 0;
    } else {
        char* folder = kind == DLG_OPEN_TTL ? g_dir_ttl : kind == DLG_OPEN_CTL ? g_dir_ctl : g_dir_mtl;
        if (dlg_open_file(gui_main_window(), kind, folder, name) != 1)
            return 0;
    }
    std::snprintf(path, DLG_PATH_SIZE, "%s", name);
    return 1;
}

const int hooked = (g_gui_open_file = menu_open_file, 1);

const int registered = gui_cmd_register(ID_WORK_LOAD, load_work) +
                       gui_cmd_register(ID_WORK_SAVE, save_work) +
                       gui_cmd_register(ID_BASIC_MODEL, basic_model) +
                       gui_cmd_register(ID_VICE_MODEL, vice_model);

}  // namespace
