/*
 * Routes a command id to its handler on the caller's thread and hands the handler's result back.
 * The order of the tests decides the outcome: help, the run lock, ids with their own case, the
 * stop and tool-centre ranges, ids that need a window, display toggles, and last the work
 * operations. An id that two tests would accept goes to the earlier one. Only the exit flag and
 * the stop mode are set here directly; other changes of state are left to the handlers.
 */
#include "shell/cmd.h"

#include "defs/ctl.h"
#include "defs/lang.h"
#include "defs/run_state.h"
#include "plat/enc.h"
#include "plat/ui.h"
#include "shell/cmd_handlers.h"
#include "shell/job.h"

#include <cstdio>

// The worker cuts the work with these definitions, so they wait for the run's end.
bool cmd_locked_during_run(int id)
{
    // The run commands, stop modes and run toggles are not listed, so they reach their handlers
    // even while a run is active.
    switch (id) {
    case ID_NC_SELECT: case ID_NC_SELECT_FIT: case ID_NC_CHECK:
    case ID_LOAD_TTL: case ID_LOAD_CTL: case ID_LOAD_MTL:
    case ID_WORK_LOAD: case ID_WORK_SAVE: case ID_WORK_TWO_POINTS: case ID_WORK_OFFSET:
    case ID_WORK_PAINT: case ID_WORK_PEEL: case ID_WORK_PEN: case ID_WORK_ROTATE:
    case ID_WORK_MOVE: case ID_BASIC_MODEL: case ID_DIFFERENCE: case ID_WORK_CYLINDER:
    case ID_VICE_MODEL: case ID_WORK_ENABLE: case ID_WORK_XYZ_CUT: case ID_WORK_BY_ORIGIN:
    case ID_SAVE_IMAGE:
        return true;
    default:
        return false;
    }
}

// Consulted only after the dispatcher's switch and ranges, so an id that gains a case there is no
// longer refused by being listed here. 122 and 128 have no name in CmdId.
bool cmd_needs_window(int id)
{
    switch (id) {
    case ID_VERSION: case ID_PITCH: case ID_CONTROL_POINT: case ID_STARTUP_STATE:
    case ID_COMMAND_MENU: case ID_HELP: case ID_COLORS: case ID_ZOOM_RATE: case ID_EDITOR:
    case ID_TOOL_PANE: case ID_DISCOLOR: case ID_WEB_PAGE: case ID_D_OFFSETS:
    case ID_H_OFFSETS: case ID_BLOCK_SKIP: case ID_WORK_COORDS: case ID_CUT_CHECKS:
    case ID_DISPLAY_ONOFF: case ID_STRUCT_CHECKS: case ID_MOVIE: case 122: case 128:
        return true;
    default:
        return false;
    }
}

namespace {

// Display toggles: nothing to show without a window; the state they flip lives in the view.
bool display_only(int id)
{
    return id == ID_AXES ||
           id == ID_PERSPECTIVE || id == ID_WORK_STYLE || id == ID_OPTIMIZE_DRAWING ||
           id == ID_SOUND || id == ID_POST_T || (id >= 248 && id <= 257) ||
           id == 261 || (id >= 32951 && id <= 32953);
}

}  // namespace

int cmd_dispatch(int id, intptr_t lparam)
{
    if (id == ID_HELP) {
        job_needs_window(id);
        return CMD_REFUSED;
    }
    // Refusing before the switch means no handler has started: a request such as
    // g_auto_path_given, which a load handler clears, stays as the caller set it.
    if (cmd_locked_during_run(id) && g_run_mode.load() > 0) {
        char msg[96];
        std::snprintf(msg, sizeof msg,
                      g_english_ui ? "command %d refused: a run is active"
                                   : enc_sjis("コマンド %d は実行中のため受け付けません"),
                      id);
        ui_message_box(msg, g_ui_app_title);
        return CMD_REFUSED;
    }
    switch (id) {
    // Only raises the flag and returns; an active run does not block it.
    case ID_EXIT:
        g_exit_requested = 1;
        return CMD_DONE;
    case ID_NC_SELECT:
    case ID_NC_SELECT_FIT:
        return cmd_nc_select(id);
    case ID_NC_CHECK:
        return cmd_nc_check(lparam);
    case ID_NCCOM:
        return cmd_nccom_toggle();
    case ID_RUN_REAL:
    case ID_RUN_SKIP:
    case ID_RUN_RESULT:
        return cmd_run(id);
    case ID_LOAD_TTL:
    case ID_LOAD_CTL:
    case ID_LOAD_MTL:
        return cmd_load_definitions(id);
    case ID_WORK_LOAD:
        return cmd_work_load();
    case ID_WORK_SAVE:
        return cmd_work_save(lparam);
    case ID_SAVE_IMAGE:
        return cmd_save_image();
    case ID_PATH:
    case ID_PATH_NOROT:
    case ID_PATH_POINTS:
        return cmd_path_display(id);
    case ID_ROTARY_REAL:
    case ID_RAPID_REAL:
        return cmd_run_toggle(id);
    default:
        break;
    }
    // The ids are consecutive, so the offset is the mode: 32855 - 32853 gives stop mode 2.
    if (id >= ID_STOP_NONE && id <= ID_STOP_DEFINED) {
        g_stop_mode = id - ID_STOP_NONE;
        return CMD_DONE;
    }
    if (id >= ID_TCP_OFF && id <= ID_TCP_MODE2)
        return cmd_run_toggle(id);
    if (cmd_needs_window(id)) {
        job_needs_window(id);
        return CMD_REFUSED;
    }
    // Reported as done with nothing changed, so a script that sends a display toggle sees no
    // failure.
    if (display_only(id))
        return CMD_DONE;
    // Each of these ids is also in the run lock's list, so none gets here if a run was active at
    // that test.
    if (id == ID_WORK_PAINT || id == ID_WORK_PEEL || id == ID_WORK_PEN || id == ID_WORK_ROTATE ||
        id == ID_WORK_MOVE || id == ID_WORK_OFFSET || id == ID_WORK_XYZ_CUT ||
        id == ID_BASIC_MODEL || id == ID_DIFFERENCE || id == ID_WORK_TWO_POINTS ||
        id == ID_WORK_BY_ORIGIN || id == ID_WORK_CYLINDER || id == ID_WORK_ENABLE ||
        id == ID_VICE_MODEL)
        return cmd_work_operation(id, lparam);
    return CMD_UNKNOWN;
}
