// The tool table file reader. ttl_read reads the ".TTL" file named by g_ttl_path into
// the tool table (defs/tool.h), derives what the file does not give, applies the tool
// base point and makes the current tool current again (defs/tool_select.h). Called at
// start-up, from the menu and the tool display dialog, and by the reload of changed
// definition files. It shows no message: the outcome is the table and g_ttl_state.
//
// Lines: "#" comment; "I" initial tool; before the first MAGAZINE line only the default
// arbor ("ATL", "ARBOR3", "ARBOR2", "ARBOR"); "MAGAZINE n" opens tool n; any other line
// continues the tool opened last. Kind words and tool keywords are found anywhere in a
// tool line, without regard to case.
#pragma once

#include <cstdint>
#include <vector>

#include "defs/dxf.h"

// Reads the tool table.
void ttl_read();

// How the tool display pane pictures the current tool: 0 whole with its holder, 1 without the
// holder, 2 the tip only. A click on the picture steps it; every read of the tool table starts
// it again at 0.
extern int32_t g_tool_pane_zoom;

// Per-line readers used by ttl_read; cur is the index just after the matched word and
// comes back where the scan goes on.
struct TtlContext {
    int32_t tool;                         // the tool opened last
    std::vector<ToolOutline> dxf_scratch; // outline scratch area, one per reading
    bool refused = false;                 // the line holds a value tool_value_ok refuses
};
// Tries the kind words at line[*cur]; true when one matched (its values read).
bool ttl_read_kind(TtlContext& ctx, const char* line, int32_t* cur);
// Tries the tool keywords at line[*cur]; 1 matched, 2 matched and the line ends, 0 none.
int ttl_read_keyword(TtlContext& ctx, const char* line, int32_t* cur);
// Prefix test without regard to case (word in upper case).
bool ttl_prefix(const char* s, const char* word);
// Diameter of a taper ball whose ball of radius R meets a side of angle a (degrees).
double ttl_taper_ball_diameter(double R, double a_deg);
// The file name behind an "ATL" keyword: blanks, tabs, '=' and full-width blanks
// skipped, then the rest of the line without its line end. False when it does not fit.
bool ttl_file_name(const char* line, int32_t cur, char* out, int out_size);
