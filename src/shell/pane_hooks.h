// What the definition readers ask of the information panel: rebuilding its column table
// from the current definitions after the machine definition was read.
#pragma once

void pane_build_columns();

struct ToolDef;
// The display name of a tool's kind in the current language (the tool pane and the tool-length
// report): the tool table's own name text when it gave one, "No Tool" for an undefined tool.
// out holds at least 64 bytes.
void ui_tool_kind_name(const ToolDef* tool, char* out);
