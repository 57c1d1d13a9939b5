/*
 * Holds the command line's values, starting as if no option were given.
 */
#include "defs/cmdline_state.h"

int32_t g_cmdline_tool_no = 0;

char g_cmd_ini_name[CMDLINE_PATH_SIZE] = "velmor.ini";
// Separate flag, because the default name given explicitly leaves the same text in g_cmd_ini_name.
int32_t g_cmd_ini_given = 0;
char g_ctc_path[CMDLINE_PATH_SIZE] = "";
char g_basic_model_path[CMDLINE_PATH_SIZE] = "";
int32_t g_auto_load_work = 0;
int32_t g_batch_quiet = 0;
int32_t g_work_def_kind = 0;
int32_t g_auto_diff = 0;
int32_t g_cmd_start_given = 0;
int32_t g_cmd_window_given = 0;
