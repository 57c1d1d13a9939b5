#include "defs/plugin_flags.h"

int32_t g_plugin_tool_flag = 0;
VlSyncGetNameFn g_vlsync_getname = nullptr;
int32_t g_sync_flag = 1;
