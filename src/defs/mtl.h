// Machine definition reader: reads a ".MTL" file (g_mtl_path) into MachineDef
// (defs/mach.h) and the part model names (defs/mach_model.h), derives the rotary-axis
// geometry and the angle head, loads the part models the checks need, and refreshes
// the panel, the view centre and the work-offset matrices.
//
// Callers: start-up (full), the open-machine command and scripts (full), and the reload
// of changed files (full when the machine file changed, partial after a controller
// change, which keeps a vice chosen from the main window).
#pragma once

#include <cstdint>

extern int g_mtl_state;                   // 1 read, -1 could not be opened, 0 not watched
extern int64_t g_mtl_time;                // last write of the file when read

void mtl_read(int full);
// Fills g_machine_def.tool_change_route from up to 10 characters of route text.
void mtl_parse_tool_change_route(const char* text);
