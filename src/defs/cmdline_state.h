// Values of the command line that the definition readers take over. The command line (ext/)
// writes them; the settings and tool table readers read them, so they sit with the definitions.
#pragma once

#include <cstdint>

// Start tool given after the tool table file ("file,number"); 0 when none. The tool
// table reader makes it the current and prepared tool when it is above 0.
extern int32_t g_cmdline_tool_no;

// Files and requests of the command line that the settings reader takes over.
enum { CMDLINE_PATH_SIZE = 256 };
// The settings file (".INI" or -I); "velmor.ini" when none was given.
extern char g_cmd_ini_name[CMDLINE_PATH_SIZE];
// 1 when the command line named the settings file.
extern int32_t g_cmd_ini_given;
// The colour file (".CTC" or -IC); empty when none was given.
extern char g_ctc_path[CMDLINE_PATH_SIZE];
// The basic model of the difference painting: the command line's (-K), else the settings'
// "BASIC MODEL" or "BASIC ZEV"; a script or the menu chooses another later. Empty: none.
extern char g_basic_model_path[CMDLINE_PATH_SIZE];
// 1 when the command line asked for a work to be loaded at start.
extern int32_t g_auto_load_work;
// 1 in an unattended batch run: no dialogs, no settings write-back at exit.
extern int32_t g_batch_quiet;
// Stock defined on the command line: 0 none or from a file, 1 box, 2 by size, 3 cylinder.
extern int32_t g_work_def_kind;
// 1 when the command line requested a difference (-XD) with its own settings.
extern int32_t g_auto_diff;
// 1 when the command line gave the start point (-S) or the window placement (-().
extern int32_t g_cmd_start_given;
extern int32_t g_cmd_window_given;
