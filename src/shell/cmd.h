// The command dispatcher: every action of the menus, keys, panel, dropped files, the command line
// and command scripts reaches its handler here as a command identifier with an optional argument
// (the window message's lParam). Both programs call cmd_dispatch, so a scripted run and a manual
// run take the same road. Handlers take file names and values from the automation requests
// (ext/script_state.h) when those are set and then open no dialog; a handler whose only road is
// a dialog says in the run log that it needs the window and does nothing.
//
// Commands that change the works, the definitions or the NC selection are refused with a run-log
// line while a run is active.
#pragma once

#include <atomic>
#include <cstdint>

// Command identifiers (their values are fixed: the menu resources, the accelerators, the plug-in
// menu items and scripts of other installations use them).
enum CmdId {
    ID_VERSION = 104,
    ID_EXIT = 105,
    ID_PITCH = 138,
    ID_CONTROL_POINT = 154,
    ID_STARTUP_STATE = 208,
    ID_COMMAND_MENU = 213,
    ID_HELP = 801,
    ID_NC_SELECT = 32771,
    ID_NC_SELECT_FIT = 32772,
    ID_NC_CHECK = 32773,
    ID_RUN_REAL = 32774,
    ID_RUN_SKIP = 32775,
    ID_RUN_RESULT = 32776,
    ID_PATH = 32777,
    ID_PATH_NOROT = 32778,
    ID_COLORS = 32779,
    ID_LOAD_TTL = 32781,
    ID_LOAD_CTL = 32782,
    ID_LOAD_MTL = 32783,
    ID_WORK_LOAD = 32784,
    ID_WORK_SAVE = 32786,
    ID_WORK_TWO_POINTS = 32787,
    ID_WORK_OFFSET = 32788,
    ID_WORK_PAINT = 32789,
    ID_WORK_PEEL = 32790,
    ID_SOUND = 32794,
    ID_PATH_POINTS = 32800,
    ID_ZOOM_RATE = 32812,
    ID_EDITOR = 32813,
    ID_TOOL_PANE = 32816,
    ID_DISCOLOR = 32819,
    ID_WORK_PEN = 32820,
    ID_WEB_PAGE = 32821,
    ID_WORK_ROTATE = 32826,
    ID_WORK_MOVE = 32827,
    ID_AXES = 32828,
    ID_D_OFFSETS = 32841,
    ID_H_OFFSETS = 32842,
    ID_BASIC_MODEL = 32851,
    ID_BLOCK_SKIP = 32852,
    ID_STOP_NONE = 32853,   // 32853..32857: stop modes 0..4
    ID_STOP_DEFINED = 32857,
    ID_WORK_STYLE = 32872,
    ID_OPTIMIZE_DRAWING = 32879,
    ID_POST_T = 32883,
    ID_WORK_COORDS = 32884,
    ID_SAVE_IMAGE = 32889,
    ID_DIFFERENCE = 32893,
    ID_CUT_CHECKS = 32894,
    ID_WORK_CYLINDER = 32896,
    ID_TCP_OFF = 32897,
    ID_TCP_MODE1 = 32898,
    ID_TCP_MODE2 = 32899,
    ID_DISPLAY_ONOFF = 32900,
    ID_PERSPECTIVE = 32901,
    ID_ROTARY_REAL = 32902,
    ID_VICE_MODEL = 32904,
    ID_WORK_ENABLE = 32905,
    ID_WORK_XYZ_CUT = 32906,
    ID_MOVIE = 32907,
    ID_RAPID_REAL = 32908,
    ID_WORK_BY_ORIGIN = 32911,
    ID_STRUCT_CHECKS = 32912,
    ID_NCCOM = 32931,
};

// Results of cmd_dispatch.
enum {
    CMD_DONE = 0,        // the handler ran (it reports its own failures)
    CMD_FAILED = 1,      // the handler's result 1: nothing was selected or loaded
    CMD_REFUSED = 2,     // refused during a run, or needs the window
    CMD_UNKNOWN = -1,    // no handler: the default procedure
};

// Runs the handler of id with its argument on the calling thread and returns when it is done.
int cmd_dispatch(int id, intptr_t lparam);

// Commands that change the works, the definitions or the NC selection, which the dispatcher
// refuses while a run is active.
bool cmd_locked_during_run(int id);
// Commands whose only road is a dialog, a window or the help browser: without a window the
// dispatcher refuses them.
bool cmd_needs_window(int id);
