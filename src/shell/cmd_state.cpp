/*
 * Holds state shared between commands; everything but the save filter starts zero or null.
 */
#include "shell/cmd_state.h"

int32_t g_nc_selected;
char g_work_path[CMD_PATH_SIZE];
int32_t g_load_kind;
int32_t g_save_filter_index = 1;
int32_t g_works_made = 0;
int32_t g_pen_to_strip;
int (*g_work_placement_dialog)(int which);
