// The few values the definition readers hand to or take from the plug-ins. The plug-in manager
// (ext/plugin.h) sits above the definitions and sets them; the tool selection and the machine
// definition reader read them.
#pragma once

#include <cstdint>

// 1 while tool 0 holds a tool filled by the tool-data plug-in; tool_select clears it
// whenever it selects a tool number above 0.
extern int32_t g_plugin_tool_flag;

// The sync plug-in's VLSYNCGETNAME entry, null while the plug-in is not loaded: the
// machine definition reader hands it the machine name and g_sync_flag after a "NAME"
// line; the result is not used.
typedef void (*VlSyncGetNameFn)(const char* name, int32_t* flag);
extern VlSyncGetNameFn g_vlsync_getname;
extern int32_t g_sync_flag;  // initially 1
