// NC input through a reader plug-in: when g_reader_plugin selects a reader slot, the run
// drivers open the input with plugin_read_open_nc instead of opening the NC file, the block
// fetch takes one move per call with plugin_read_move, and the drivers close the input
// with plugin_read_close. The reader's tool becomes tool 0 of the tool table.
#pragma once

#include <cstdint>

#include "defs/tool.h"
#include "ext/plugin_state.h"
#include "nc/nc_reader.h"  // PluginMove

// Sets the interpreter's reader hooks (g_nc_reader) to the functions below; the plug-in
// manager calls it when it loads the plug-ins.
void plugin_read_install();

// The selected reader slot, or null when g_reader_plugin selects none that is loaded.
ReaderPlugin* plugin_read_selected();

// Opens g_nc_path through the selected reader and takes over its tool, tool length, arbor
// and start point. Does nothing when no reader is selected.
void plugin_read_open_nc();
// Fetches the next move: PATH when the reader has it, else PATHIJK. Returns 1 when a move
// was delivered, 0 at the end of the data (or when no reader is selected or it has
// neither entry).
int plugin_read_move(PluginMove* out);
// The progress callback: the reader's block count of file (at least 1); false when the
// reader has no VLREADTOTALBLOCK, so the progress is not driven by blocks.
bool plugin_read_total_blocks(const char* file, int32_t* total);
// VLREADCLOSE of the selected reader, when present.
void plugin_read_close();
// The move of the selected reader's data at line (the line the run counts: the reader's own
// number, or the one before plus 1 where it gives none), read through the reader from its
// start. A run halted on the reader's data (run_open) has its input closed for the look-up and
// opened and advanced again past the run_moves moves it had taken, so it goes on where it stood;
// the reader's tool and start point are not taken over again. False when no reader is selected
// or the line is not in the data.
bool plugin_read_find_line(int32_t line, bool run_open, int32_t run_moves, PluginMove* out);

// A module's tool text (terminated here at its last byte) becomes the record's name, a heap
// copy; an empty text leaves the record without one.
void plugin_take_tool_name(ToolDef& t, char (&text)[PLUGIN_TEXT_SIZE]);
// Places the extra values a tool module delivers into the record by position (a: second,
// third and sixth dimensions and the CUTTER sub-angle; b: side angle and upper diameter; c:
// vertical height and the T-THROW values) and maps its kind codes (1100 and 1000 to 0, 100 and
// above less 100); returns the kind. Shared by the reader and the NC comment tool module.
int32_t plugin_store_tool_values(ToolDef& t, int32_t kind, const float a[6], const float b[2],
                                 const float c[2]);

// Completes the derived dimensions of a tool record by its kind (also used for the tools
// of the NC comment tool module).
void plugin_complete_tool_shape(ToolDef* t);
