// Arbor (holder) lines and arbor list files. An arbor is given on an "ARBOR",
// "ARBOR2" or "ARBOR3" line of the tool table, or in an arbor list file (".ATL") named
// by an "ATL" line, so that many tools can share one holder. The tool table reader
// calls these; an ATL line before the first tool fills the default arbor, whose file
// the reload of changed definition files watches through g_atl_state and g_atl_time
// (defs/tool.h).
#pragma once

#include <cstdint>

#include "defs/tool.h"

enum { ATL_PATH_SIZE = 256 };

// The default arbor's list file as named by the tool table (joined to its folder).
extern char g_atl_path[ATL_PATH_SIZE];

// Arbor line kinds, the ArborDef modes.
enum { ARBOR_CYLINDERS = 0, ARBOR_CONES = 1, ARBOR_CONES_FLAGGED = 2 };

// Fills arbor from the values of an arbor line of the given mode; cur is the index
// just after the keyword. Sets present = 1. false when the line holds a value that
// tool_value_ok refuses (a diameter or length below zero, a number out of range); the
// values are stored all the same, and the caller refuses the line.
bool atl_parse_arbor(int mode, const char* line, int32_t cur, ArborDef* arbor);

// If line begins with "ARBOR3", "ARBOR2" or "ARBOR" (any case) at index cur, returns
// the mode and sets *after to the index behind the word; else -1.
int atl_match_arbor(const char* line, int32_t cur, int32_t* after);

// Reads the first arbor line of the list file name into arbor (present = 0 when the
// file has none or does not open, and the file is refused, defs/refusal.h). A name without
// a folder is taken from the tool table's folder; name (ATL_PATH_SIZE bytes) receives the
// joined name. For the default arbor it records g_atl_time and g_atl_state.
void atl_read(char* name, ArborDef* arbor);
